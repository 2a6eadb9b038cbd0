#pragma once

#include <QObject>

class SettingsStore;
class TextRecognizer;

// With automatic redaction on, every capture is read for sensitive text
// before its preview shows. This gets the text engines loaded in the
// background while the setting is on (from start(), or from the moment it is
// switched on), so the first capture does not wait for them; with the setting
// off nothing is loaded. Main thread.
class AutoRedactionWarmUp : public QObject
{
    Q_OBJECT

public:
    AutoRedactionWarmUp(SettingsStore *settings, TextRecognizer *recognizer, QObject *parent = nullptr);

    // Looks at the stored setting now (once the program is up), and follows
    // its changes from then on.
    void start();

private:
    void prepareIfOn();

    SettingsStore *m_settings;
    TextRecognizer *m_recognizer;
    bool m_started = false;
};
