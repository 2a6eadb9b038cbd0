#pragma once

#include "platform/MediaComponents.h"
#include "platform/MediaModule.h"

#include <QMutex>
#include <QString>

#include <memory>

// One service the media module makes, made once at its first use from any
// thread. The use waits for the module's load when it has not ended yet;
// without the module there is no service, and `error` says why
// (MediaModule::failureText()).
template <class Service>
class ModuleService
{
public:
    using Make = std::unique_ptr<Service> (MediaComponents::*)() const;

    ModuleService(MediaModule *module, Make make) : m_module(module), m_make(make) {}

    Service *wait(QString *error = nullptr)
    {
        const MediaModule::Loaded loaded = m_module->wait();
        if (!loaded.components) {
            if (error)
                *error = MediaModule::failureText(loaded.error);
            return nullptr;
        }
        QMutexLocker lock(&m_mutex);
        if (!m_made)
            m_made = (loaded.components->*m_make)();
        return m_made.get();
    }

private:
    MediaModule *m_module;
    Make m_make;
    QMutex m_mutex;
    std::unique_ptr<Service> m_made;
};
