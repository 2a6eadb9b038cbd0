#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

class QSettings;

// The program's own settings with a change signal per key (QSettings has
// none). Values written here are written through to the QSettings given at
// construction, which the caller owns and which outlives the store. Main
// thread only.
class SettingsStore : public QObject
{
    Q_OBJECT

public:
    explicit SettingsStore(QSettings *settings, QObject *parent = nullptr);

    QVariant value(const QString &key, const QVariant &fallback = {}) const;
    bool contains(const QString &key) const;
    QString stringValue(const QString &key, const QString &fallback = {}) const;
    bool boolValue(const QString &key, bool fallback = false) const;

    // Stores value and emits valueChanged(key) when it differs from what was stored.
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);

    QSettings *settings() const { return m_settings; }

signals:
    void valueChanged(const QString &key);

private:
    QSettings *m_settings;
};
