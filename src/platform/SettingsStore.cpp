/*
 * Reads and writes straight through the borrowed QSettings and adds one thing: valueChanged(key)
 * is emitted only when a write or removal actually changes what is stored. The typed readers
 * return their fallback only when the key reads back as an invalid QVariant, so a stored empty
 * string is returned as it is.
 */
#include "platform/SettingsStore.h"

#include <QSettings>

SettingsStore::SettingsStore(QSettings *settings, QObject *parent)
    : QObject(parent), m_settings(settings)
{
}

QVariant SettingsStore::value(const QString &key, const QVariant &fallback) const
{
    return m_settings->value(key, fallback);
}

bool SettingsStore::contains(const QString &key) const
{
    return m_settings->contains(key);
}

QString SettingsStore::stringValue(const QString &key, const QString &fallback) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return fallback;
    return v.toString();
}

bool SettingsStore::boolValue(const QString &key, bool fallback) const
{
    const QVariant v = m_settings->value(key);
    // Strings other than "true" and "false" fall through to QVariant::toBool.
    if (!v.isValid())
        return fallback;
    // INI files give back "true"/"false" as text after a restart.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        if (s == QLatin1String("true"))
            return true;
        if (s == QLatin1String("false"))
            return false;
    }
    return v.toBool();
}

void SettingsStore::setValue(const QString &key, const QVariant &value)
{
    // Checked apart from the old value so that a first write always emits, even setValue(key,
    // QVariant()), whose value equals the invalid QVariant that a missing key reads as.
    const bool had = m_settings->contains(key);
    const QVariant old = m_settings->value(key);
    m_settings->setValue(key, value);
    if (!had || old != value)
        emit valueChanged(key);
}

void SettingsStore::remove(const QString &key)
{
    // Removing an absent key emits nothing.
    if (!m_settings->contains(key))
        return;
    m_settings->remove(key);
    emit valueChanged(key);
}
