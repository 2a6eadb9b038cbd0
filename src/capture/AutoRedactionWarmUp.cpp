/*
 * Loads the text recogniser ahead of the first capture while automatic redaction is on. start()
 * reads the setting once and then reacts to changes of that one key. Switching the setting off
 * does not unload anything.
 */
#include "capture/AutoRedactionWarmUp.h"

#include "model/VelmoraxPrivacySettings.h"
#include "platform/SettingsStore.h"
#include "platform/TextRecognizer.h"

AutoRedactionWarmUp::AutoRedactionWarmUp(SettingsStore *settings, TextRecognizer *recognizer, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_recognizer(recognizer)
{
}

void AutoRedactionWarmUp::start()
{
    // A second call, or a missing settings store or recogniser, leaves it inert, so the signal is
    // never connected twice.
    if (m_started || !m_settings || !m_recognizer)
        return;
    m_started = true;
    connect(m_settings, &SettingsStore::valueChanged, this, [this](const QString &key) {
        if (key == VelmoraxPrivacySettings::autoRedactSensitiveTextKey)
            prepareIfOn();
    });
    prepareIfOn();
}

void AutoRedactionWarmUp::prepareIfOn()
{
    if (m_settings->boolValue(VelmoraxPrivacySettings::autoRedactSensitiveTextKey,
                              VelmoraxPrivacySettings::defaultAutoRedactSensitiveText))
        m_recognizer->prepare();
}
