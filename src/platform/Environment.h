#pragma once

#include <QHash>
#include <QString>

// The process environment. An empty value counts as unset.
class Environment
{
public:
    virtual ~Environment() = default;
    // The variable's value, or an empty string when it is unset or empty.
    virtual QString value(const QString &name) const = 0;

    // The running process's environment.
    static const Environment &system();
};

class SystemEnvironment : public Environment
{
public:
    QString value(const QString &name) const override;
};

// Fixed variables, for tests.
class StaticEnvironment : public Environment
{
public:
    StaticEnvironment() = default;
    explicit StaticEnvironment(QHash<QString, QString> values) : m_values(std::move(values)) {}
    QString value(const QString &name) const override { return m_values.value(name); }
    void setValue(const QString &name, const QString &value) { m_values.insert(name, value); }

private:
    QHash<QString, QString> m_values;
};
