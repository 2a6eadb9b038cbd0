#pragma once

#include "capture/PinWindowFactory.h"

#include <QList>

// Records every pin window made and how often each was presented; close()
// closes one as its user would.
class RecordingPinWindowFactory : public PinWindowFactory
{
public:
    struct Record
    {
        Picture image;
        int presented = 0;
        bool destroyed = false;
        std::function<void()> onClose;
    };

    std::unique_ptr<PinWindow> makePinWindow(const Picture &image, std::function<void()> onClose) override
    {
        m_records.append({image, 0, false, std::move(onClose)});
        return std::make_unique<Window>(&m_records, m_records.size() - 1);
    }
    const QList<Record> &made() const { return m_records; }
    // The user closes window `index` (the window stays until its owner lets it go).
    void close(qsizetype index)
    {
        if (const std::function<void()> onClose = m_records.at(index).onClose)
            onClose();
    }

private:
    class Window : public PinWindow
    {
    public:
        Window(QList<Record> *records, qsizetype index) : m_records(records), m_index(index) {}
        ~Window() override { (*m_records)[m_index].destroyed = true; }
        void present() override { ++(*m_records)[m_index].presented; }

    private:
        QList<Record> *m_records;
        qsizetype m_index;
    };
    QList<Record> m_records;
};
