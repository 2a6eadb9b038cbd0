#include "platform/BundleInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

JsonBundleInfo::JsonBundleInfo(const QString &path)
{
    QFile file(path);
    // Info.json is a few hundred bytes; anything large is not ours.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024)
        return;
    m_values = parse(file.readAll());
}

QVariantHash JsonBundleInfo::parse(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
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
    static const JsonBundleInfo info(JsonBundleInfo::defaultPath());
    return info;
}
