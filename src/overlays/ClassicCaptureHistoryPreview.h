#pragma once

#include "model/CaptureItem.h"

#include <QWidget>

#include <QDateTime>

#include <functional>
#include <optional>

class QTimer;

// The classic history's detail: the mode's symbol, the title and the live
// age of the capture, above the stored thumbnail scaled to fit on a rounded
// plate. The capture's file is never read. now() gives the current time
// (tests pass their own).
class ClassicCaptureHistoryPreview : public QWidget
{
    Q_OBJECT

public:
    explicit ClassicCaptureHistoryPreview(std::function<QDateTime()> now = {}, QWidget *parent = nullptr);

    void setItem(const std::optional<CaptureItem> &item);
    const std::optional<CaptureItem> &item() const { return m_item; }
    // The line shown on the plate of an entry without a thumbnail (why it
    // has none); empty: an empty plate.
    void setPlaceholder(const QString &text);
    QString placeholder() const { return m_placeholder; }
    // A line under the plate: what a copy or drag made here is waiting for,
    // or why it was refused; empty: none.
    void setNotice(const QString &text);
    QString notice() const { return m_notice; }
    QString ageText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<QDateTime()> m_now;
    std::optional<CaptureItem> m_item;
    QString m_placeholder;
    QString m_notice;
    QTimer *m_ageTimer;
};
