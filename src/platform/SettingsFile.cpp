#include "platform/SettingsFile.h"

#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSettingsFile, "velmorax.settings", QtWarningMsg)

namespace {

// True when this process may open the regular file at path this way. Only
// opens (never creates or truncates), and closes at once.
bool opens(const QString &path, int access)
{
    const int fd = ::open(QFile::encodeName(path).constData(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// True when entries can be made in the folder at path.
bool folderTakesFiles(const QString &path)
{
    return QFileInfo(path).isDir() && ::access(QFile::encodeName(path).constData(), W_OK | X_OK) == 0;
}

// QSettings writes a file whole into a new file beside it (beside the
// link's target, for a link) and renames that over the old one; the file
// itself must open for writing as well. For a file that is not there yet it
// makes the missing folders first, in the nearest one that exists.
bool canWrite(const QString &path, bool exists)
{
    if (exists)
        return opens(path, O_WRONLY) && folderTakesFiles(QFileInfo(QFileInfo(path).canonicalFilePath()).path());
    QString folder = QFileInfo(path).absolutePath();
    while (!QFileInfo::exists(folder)) {
        const QString up = QFileInfo(folder).path();
        if (up == folder)
            return false;
        folder = up;
    }
    return folderTakesFiles(folder);
}

// The settings of a run that keeps its changes in memory: QSettings writes
// what changed to its file, at the latest when it goes, but given a file
// that can never be made (its folder would be /dev/null) it reads nothing,
// writes nothing anywhere, and keeps every change in memory, where it is
// read back for the rest of the run.
std::unique_ptr<QSettings> settingsInMemory()
{
    return std::make_unique<QSettings>(QStringLiteral("/dev/null/Velmorax.ini"), QSettings::IniFormat);
}

// True when key=value text ends on its own line. The INI reader carries an
// open quote, or a backslash at the very end, on into the next line, which
// then becomes part of this value, and a rewrite keeps it only there. A ";"
// outside quotes starts a comment that ends the line.
bool endsOnItsLine(QStringView text)
{
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\')) {
            if (++i == text.size())
                return false;
        } else if (text[i] == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (text[i] == QLatin1Char(';') && !quoted) {
            return true;
        }
    }
    return !quoted;
}

// What a line of a settings file may be: blank, a comment (";" or "#"), a
// [section], or key=value with a key. Anything else is text the INI reader
// skips without a word, and that a rewrite of the file would drop.
bool isSettingsLine(QStringView line)
{
    const QStringView text = line.trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1Char(';')) || text.startsWith(QLatin1Char('#')))
        return true;
    if (text.startsWith(QLatin1Char('[')))
        return text.indexOf(QLatin1Char(']')) == text.size() - 1;
    return text.indexOf(QLatin1Char('=')) > 0 && endsOnItsLine(text);
}

// True when the file at path is wholly settings text: UTF-8 without control
// characters but tabs and line ends, every line of it a settings line. Qt's
// INI reader takes anything else without a word (random bytes as a few
// stray keys or none, prose as nothing at all, a stray line by skipping it),
// and the first change would write the file anew without it.
bool isSettingsText(const QString &path)
{
    RegularFile::Refusal refusal = RegularFile::Refusal::missing;
    const std::optional<QByteArray> bytes = RegularFile::read(path, SettingsFile::maximumBytes, &refusal);
    if (!bytes)
        return false;
    // DEL is no line break and QSettings writes it as it is in a text value.
    const bool controls = std::any_of(bytes->begin(), bytes->end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
    });
    if (controls)
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(*bytes);
    if (utf8.hasError())
        return false;
    // "\r\n", "\n" and a lone "\r" each end a line, as for the INI reader.
    for (const QStringView line : QStringView(text).tokenize(QLatin1Char('\n'))) {
        for (const QStringView part : line.tokenize(QLatin1Char('\r'))) {
            if (!isSettingsLine(part))
                return false;
        }
    }
    return true;
}

} // namespace

SettingsFile::SettingsFile(QString path)
{
    // Looked at just before QSettings reads it. A file swapped in between
    // would have to be swapped by someone who can write the user's config
    // folder, who could as well write the settings themselves.
    std::optional<RegularFile::Refusal> refusal = RegularFile::check(path, maximumBytes);
    const bool exists = !refusal;
    // A regular file QSettings cannot open reads as empty: the run would
    // look like a first start.
    if (exists && !opens(path, O_RDONLY))
        refusal = RegularFile::Refusal::unreadable;
    const QString shown = QDir::toNativeSeparators(path);
    if (refusal && *refusal != RegularFile::Refusal::missing) {
        qCWarning(lcSettingsFile, "%s %s; using the built-in settings for this run and leaving the file as it"
                  " is (changes made in this run are not kept).",
                  qPrintable(shown), RegularFile::describe(*refusal));
        m_usesFile = false;
        m_settings = settingsInMemory();
        return;
    }
    // A file of other bytes (random, binary, prose, or settings with a line
    // that is none) reads as empty or in part, and the first change would
    // write over it: it is left alone as well, and the run says so.
    if (exists && !isSettingsText(path)) {
        qCWarning(lcSettingsFile, "%s is not a settings file; using the built-in settings for this run and"
                  " leaving the file as it is (changes made in this run are not kept).",
                  qPrintable(shown));
        m_usesFile = false;
        m_settings = settingsInMemory();
        return;
    }
    if (canWrite(path, exists)) {
        m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
        return;
    }
    // QSettings would drop every change without a word. The file's
    // settings hold for the run, changed in memory only.
    m_usesFile = false;
    m_settings = settingsInMemory();
    if (!exists) {
        qCWarning(lcSettingsFile, "%s cannot be made; using the built-in settings for this run (changes made"
                  " in this run are not kept).",
                  qPrintable(shown));
        return;
    }
    qCWarning(lcSettingsFile, "%s cannot be written; using its settings for this run and leaving the file as"
              " it is (changes made in this run are not kept).",
              qPrintable(shown));
    const QSettings file(path, QSettings::IniFormat);
    const QStringList keys = file.allKeys();
    for (const QString &key : keys)
        m_settings->setValue(key, file.value(key));
}

SettingsFile::~SettingsFile() = default;

QString SettingsFile::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Velmorax/Velmorax.ini");
}
