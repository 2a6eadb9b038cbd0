#include "platform/Environment.h"

QString SystemEnvironment::value(const QString &name) const
{
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

const Environment &Environment::system()
{
    static const SystemEnvironment environment;
    return environment;
}
