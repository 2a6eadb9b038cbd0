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
    // `caption`: the same in a few words, shown instead where the detail
    // is too small for both the whole text and a notice (which then says
    // it all).
    void setPlaceholder(const QString &text, const QString &caption = QString());
    QString placeholder() const { return m_placeholder; }
    // What the plate says now: the placeholder, or its caption.
    QString shownPlaceholder() const;
    // A line under the plate: what a copy or drag made here is waiting for,
    // or why it was refused; empty: none. It is wrapped to the detail's
    // width and always shown whole: the plate gives way to it.
    void setNotice(const QString &text);
    QString notice() const { return m_notice; }
    QString ageText() const;

    // Where the parts lie now (widget coordinates): the plate, the notice
    // at its foot (empty without one) with its font (the largest of 12 down
    // to 9 points that leaves the plate room for its words), and the
    // placeholder's words on the plate with the font they take (the largest
    // of 13 down to 9 points in which they fit).
    QRectF plateRect() const;
    QRectF noticeRect() const;
    QRectF placeholderRect() const;
    QFont placeholderFont() const;
    QFont noticeFont() const;

    // Room for the header, the whole notice and a small plate.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    qreal headerHeight() const;
    qreal layoutWidth() const;
    // The notice's height in a font of `pixels` at the current width, its
    // gap above included; 0 without one.
    qreal noticeHeight(int pixels) const;
    int noticePixels() const;
    // The plate shows the placeholder's words (no picture), and the height
    // `words` need there at the smallest size.
    bool showsPlaceholder() const;
    qreal plateNeed(const QString &words) const;
    // The caption beside a notice, else the placeholder.
    QString shortestPlaceholder() const;

    std::function<QDateTime()> m_now;
    std::optional<CaptureItem> m_item;
    QString m_placeholder;
    QString m_caption;
    QString m_notice;
    QTimer *m_ageTimer;
};
