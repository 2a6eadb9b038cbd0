/*
 * Reads and writes the preset record. A small Reader pulls each key out of a JSON object with a
 * strict type check and keeps only the first fault. fromJson fills every field through it and
 * reports failure once at the end. toOrderedJson writes the keys back in field order and leaves
 * out the two optional strings when they are absent. toJson turns that object into bytes unless a
 * number cannot be held.
 */
#include "model/EditorPresetSettings.h"

#include <QJsonValue>

namespace {

// Reads the fields of one record and remembers the first fault.
class Reader
{
public:
    // Holds a reference, so the object must outlive the reader; fromJson keeps both on its own
    // stack.
    explicit Reader(const QJsonObject &object)
        : m_object(object)
    {
    }

    bool failed() const { return !m_error.isEmpty(); }
    const QString &error() const { return m_error; }

    QString string(const char *key)
    {
        // On any fault, now or earlier, the string comes back empty, so the caller must ask
        // failed() rather than trust the value.
        if (!check(key, QJsonValue::String, "a string"))
            return {};
        return m_object.value(QLatin1String(key)).toString();
    }

    double number(const char *key)
    {
        // The type check only proves that the value is a JSON number. StrictJson::number then
        // decides whether it is accepted, and a refusal is reported with its own message asking
        // for a finite number.
        if (!check(key, QJsonValue::Double, "a number"))
            return 0;
        const std::optional<double> value = StrictJson::number(m_object, QLatin1String(key));
        if (!value) {
            fail(QStringLiteral("Wrong value for key \"%1\": expected a finite number.").arg(QLatin1String(key)));
            return 0;
        }
        return *value;
    }

    bool boolean(const char *key)
    {
        if (!check(key, QJsonValue::Bool, "a boolean"))
            return false;
        return m_object.value(QLatin1String(key)).toBool();
    }

    // Missing or null is absent; any other type than a string is a fault.
    std::optional<QString> optionalString(const char *key)
    {
        // Unlike the required readers, this one does not go through check(), so it stops here on
        // an earlier fault to keep the first message.
        if (failed())
            return std::nullopt;
        const QJsonValue value = m_object.value(QLatin1String(key));
        // Missing and null both mean absent, so a record written without the key reads the same as
        // one with an explicit null.
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        if (!value.isString()) {
            fail(QStringLiteral("Wrong type for key \"%1\": expected a string or null.").arg(QLatin1String(key)));
            return std::nullopt;
        }
        return value.toString();
    }

private:
    bool check(const char *key, QJsonValue::Type type, const char *expected)
    {
        // Once a read has failed, every later read returns its default without looking at the
        // object.
        if (failed())
            return false;
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (value.isUndefined()) {
            fail(QStringLiteral("Missing value for key \"%1\".").arg(QLatin1String(key)));
            return false;
        }
        if (value.isNull()) {
            fail(QStringLiteral("Null value for key \"%1\".").arg(QLatin1String(key)));
            return false;
        }
        // There is no conversion between JSON types. A number where a string is expected fails
        // here, and so does the string "true" where a boolean is expected.
        if (value.type() != type) {
            fail(QStringLiteral("Wrong type for key \"%1\": expected %2.")
                     .arg(QLatin1String(key), QLatin1String(expected)));
            return false;
        }
        return true;
    }

    void fail(const QString &message)
    {
        // Keeps the earliest message: if padding and inset are both missing, error() names
        // padding.
        if (m_error.isEmpty())
            m_error = message;
    }

    const QJsonObject &m_object;
    QString m_error;
};

} // namespace

std::optional<EditorPresetSettings> EditorPresetSettings::fromJson(const QJsonObject &object, QString *error)
{
    // Every key is read even after a fault. The reader turns later reads into no-ops, so the
    // single check below covers all 25 fields.
    Reader read(object);
    EditorPresetSettings settings;
    settings.selectedPresetName = read.string("selectedPresetName");
    settings.selectedWallpaperID = read.optionalString("selectedWallpaperID");
    settings.customBackgroundImagePath = read.optionalString("customBackgroundImagePath");
    settings.padding = read.number("padding");
    settings.inset = read.number("inset");
    settings.shadow = read.number("shadow");
    settings.cornerRadius = read.number("cornerRadius");
    settings.imageCornerRadius = read.number("imageCornerRadius");
    settings.pixelationScale = read.number("pixelationScale");
    settings.blurRadius = read.number("blurRadius");
    settings.annotationStroke = read.number("annotationStroke");
    settings.spotlightDim = read.number("spotlightDim");
    settings.fillOpacity = read.number("fillOpacity");
    settings.textScale = read.number("textScale");
    settings.autoBalance = read.boolean("autoBalance");
    settings.showCursor = read.boolean("showCursor");
    settings.showClicks = read.boolean("showClicks");
    settings.showKeystrokes = read.boolean("showKeystrokes");
    settings.hideDesktopClutter = read.boolean("hideDesktopClutter");
    settings.clickSize = read.number("clickSize");
    settings.exportFormat = read.string("exportFormat");
    settings.ratio = read.string("ratio");
    settings.alignmentKey = read.string("alignmentKey");
    settings.quickOverlayPosition = read.string("quickOverlayPosition");
    settings.overlayAutoClose = read.number("overlayAutoClose");
    // A partly filled settings value is dropped here, so callers never see defaults mixed with
    // fields that were read.
    if (read.failed()) {
        if (error)
            *error = read.error();
        return std::nullopt;
    }
    return settings;
}

std::optional<EditorPresetSettings> EditorPresetSettings::fromJson(const QByteArray &bytes, QString *error)
{
    // When StrictJson::parseObject gives nothing, the error names no key, only that the bytes are
    // not a JSON object.
    const std::optional<QJsonObject> object = StrictJson::parseObject(bytes);
    if (!object) {
        if (error)
            *error = QStringLiteral("The preset settings are not a JSON object.");
        return std::nullopt;
    }
    return fromJson(*object, error);
}

StrictJson::OrderedJsonObject EditorPresetSettings::toOrderedJson() const
{
    StrictJson::OrderedJsonObject json;
    json.insert(QStringLiteral("selectedPresetName"), selectedPresetName);
    // An absent optional is left out rather than written as null. fromJson reads both forms the
    // same, so a round trip keeps it absent.
    if (selectedWallpaperID)
        json.insert(QStringLiteral("selectedWallpaperID"), *selectedWallpaperID);
    if (customBackgroundImagePath)
        json.insert(QStringLiteral("customBackgroundImagePath"), *customBackgroundImagePath);
    json.insert(QStringLiteral("padding"), padding);
    json.insert(QStringLiteral("inset"), inset);
    json.insert(QStringLiteral("shadow"), shadow);
    json.insert(QStringLiteral("cornerRadius"), cornerRadius);
    json.insert(QStringLiteral("imageCornerRadius"), imageCornerRadius);
    json.insert(QStringLiteral("pixelationScale"), pixelationScale);
    json.insert(QStringLiteral("blurRadius"), blurRadius);
    json.insert(QStringLiteral("annotationStroke"), annotationStroke);
    json.insert(QStringLiteral("spotlightDim"), spotlightDim);
    json.insert(QStringLiteral("fillOpacity"), fillOpacity);
    json.insert(QStringLiteral("textScale"), textScale);
    json.insert(QStringLiteral("autoBalance"), autoBalance);
    json.insert(QStringLiteral("showCursor"), showCursor);
    json.insert(QStringLiteral("showClicks"), showClicks);
    json.insert(QStringLiteral("showKeystrokes"), showKeystrokes);
    json.insert(QStringLiteral("hideDesktopClutter"), hideDesktopClutter);
    json.insert(QStringLiteral("clickSize"), clickSize);
    json.insert(QStringLiteral("exportFormat"), exportFormat);
    json.insert(QStringLiteral("ratio"), ratio);
    json.insert(QStringLiteral("alignmentKey"), alignmentKey);
    json.insert(QStringLiteral("quickOverlayPosition"), quickOverlayPosition);
    json.insert(QStringLiteral("overlayAutoClose"), overlayAutoClose);
    return json;
}

std::optional<QByteArray> EditorPresetSettings::toJson() const
{
    const StrictJson::OrderedJsonObject json = toOrderedJson();
    // A NaN or infinite measure makes the whole record unwritable, so no partial bytes are ever
    // returned.
    if (!json.isValid())
        return std::nullopt;
    return json.toJson();
}
