#pragma once

#include "model/CaptureItem.h"

#include <QAbstractButton>

// One row of the capture history: the thumbnail filling 46 × 32 points
// (cropped, never letterboxed; rounded 8), the title (12 pt semibold) over
// the mode's name (11 pt medium, white 0.45), 7 points of padding, on the
// interactive glass panel of radius 11. Texts are drawn as plain text.
class RecentCaptureRow : public QAbstractButton
{
    Q_OBJECT

public:
    explicit RecentCaptureRow(const CaptureItem &item, QWidget *parent = nullptr);

    const CaptureItem &item() const { return m_item; }

    // Where an image of `imageSize` is drawn to fill `frame` (centred; the
    // overflow falls outside the frame and is clipped).
    static QRectF fillRect(const QSizeF &imageSize, const QRectF &frame);
    // The thumbnail's frame in the row.
    static QRectF thumbnailFrame();
    // The title and the mode's name as they are drawn: whole, or cut short
    // to the row's width; none in a row too narrow for a letter beside the
    // thumbnail.
    QString shownTitle() const;
    QString shownMode() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont titleFont() const;
    QFont modeFont() const;
    // The width the texts may take beside the thumbnail.
    qreal textRoom() const;

    CaptureItem m_item;
};
