/*
 * Loads the program's Info.json into a key hash once, for BundleInfo::main(), from the path
 * defaultPath() picks. The constructor reads through RegularFile with a 1 MB cap. A missing file
 * leaves the hash empty quietly; any other refusal, or text that is not a JSON object, logs one
 * warning and also leaves it empty. parse() does the same conversion on given bytes, without
 * warnings.
 */
#include "platform/BundleInfo.h"

#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLoggingCategory>

#include <optional>

Q_LOGGING_CATEGORY(lcBundle, "velmorax.bundle", QtWarningMsg)

namespace {

// Info.json is a few hundred bytes; anything larger is not ours.
constexpr qint64 maximumBytes = 1024 * 1024;

void warn(const QString &path, const char *why)
{
    qCWarning(lcBundle, "%s %s; using the built-in settings.", qPrintable(QDir::toNativeSeparators(path)), why);
}

} // namespace

JsonBundleInfo::JsonBundleInfo(const QString &path)
{
    RegularFile::Refusal refusal{};
    const std::optional<QByteArray> bytes = RegularFile::read(path, maximumBytes, &refusal);
    if (!bytes) {
        // A missing file is a run without an install (a test, a tool): no keys, quietly.
        if (refusal != RegularFile::Refusal::missing)
            warn(path, RegularFile::describe(refusal));
        return;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    // Valid JSON that is an array or a bare value fails here too, so every value() stays invalid.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        warn(path, "is not a JSON object");
        return;
    }
    m_values = document.object().toVariantHash();
}

QVariantHash JsonBundleInfo::parse(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    // Unparsable bytes give a null document, so they end here like a non-object.
    if (!document.isObject())
        return {};
    return document.object().toVariantHash();
}

QVariant JsonBundleInfo::value(const QString &key) const
{
    return m_values.value(key);
}

QString JsonBundleInfo::defaultPath()
{
    const QString dir = QCoreApplication::applicationDirPath();
    const QString beside = dir + QStringLiteral("/Info.json");
    if (QFileInfo::exists(beside))
        return beside;
    return dir + QStringLiteral("/resources/Info.json");
}

const BundleInfo &BundleInfo::main()
{
    // Built on the first call, thread-safe as a function-local static, and never read again.
    static const JsonBundleInfo info(JsonBundleInfo::defaultPath());
    return info;
}
