#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

// Read-only facts about the installed program: the keys of Info.json, which
// ships beside the executable (or in resources/ next to it).
class BundleInfo
{
public:
    virtual ~BundleInfo() = default;

    // The value stored under key, exactly as typed in Info.json (a string,
    // number, bool, ...), or an invalid QVariant when the key is absent.
    virtual QVariant value(const QString &key) const = 0;

    // The program's Info.json, read once from next to the executable.
    static const BundleInfo &main();
};

// Info.json read from a file. A missing file has no keys; so has one that is
// not a regular file of at most 1 MB or not a JSON object, with one warning
// that the built-in settings are used. Reading never blocks (a FIFO in its
// place is not opened).
class JsonBundleInfo : public BundleInfo
{
public:
    explicit JsonBundleInfo(const QString &path);
    QVariant value(const QString &key) const override;

    // The keys of an Info.json text; none when it is not a JSON object.
    static QVariantHash parse(const QByteArray &bytes);

    // Where the running program keeps its Info.json: the executable's folder,
    // else resources/ beside it.
    static QString defaultPath();

private:
    QVariantHash m_values;
};

// Fixed keys, for tests and for tools that run without an install.
class StaticBundleInfo : public BundleInfo
{
public:
    StaticBundleInfo() = default;
    explicit StaticBundleInfo(QVariantHash values) : m_values(std::move(values)) {}
    QVariant value(const QString &key) const override { return m_values.value(key); }
    void setValue(const QString &key, const QVariant &value) { m_values.insert(key, value); }
    void remove(const QString &key) { m_values.remove(key); }

private:
    QVariantHash m_values;
};
