#pragma once

#include "model/CaptureMode.h"

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>

class CaptureLauncherOptionView;
class NotificationHub;

// The capture launcher, 318 × 68: a pill of five round mode buttons (Area,
// App, Window, Full, Timer) and a dismiss button, as large as its row and
// centred in the view; the rest of the view is clear room around the pill.
// The highlighted option follows the pointer and the launcher's move
// notification (wrapping at both ends); the confirm notification captures
// the highlighted mode. Pulling the pill 14 points or more drags it
// (reported as the translation from the press, y down); shorter moves leave
// the buttons' clicks working.
class CaptureLauncherView : public QWidget
{
    Q_OBJECT

public:
    struct Option
    {
        CaptureMode mode;
        QString title;
        QString symbol;
        QString key;
    };
    static const QList<Option> &options();
    static constexpr int dragThreshold = 14;
    static constexpr QSize viewSize{318, 68};
    // The pill: six 38-point buttons 6 apart, 11 in from its sides and 7
    // from its top and bottom (280 × 52) ...
    static constexpr QSize pillSize{6 * 38 + 5 * 6 + 2 * 11, 38 + 2 * 7};
    // ... in the middle of the view: the room around it (19, 8, 19, 8).
    static constexpr QMargins pillMargins{(viewSize.width() - pillSize.width()) / 2,
                                          (viewSize.height() - pillSize.height()) / 2,
                                          viewSize.width() - pillSize.width() - (viewSize.width() - pillSize.width()) / 2,
                                          viewSize.height() - pillSize.height()
                                              - (viewSize.height() - pillSize.height()) / 2};

    CaptureLauncherView(NotificationHub *hub, std::function<void(CaptureMode)> onCapture,
                        std::function<void()> onDismiss, std::function<void(QSizeF)> onDragChanged,
                        std::function<void(QSizeF)> onDragEnded, QWidget *parent = nullptr);

    int selectedIndex() const { return m_selectedIndex; }
    // animationMs 0: at once (pointer and keys use 0.14 s).
    void setSelectedIndex(int index, int animationMs = 0);
    QList<CaptureLauncherOptionView *> optionButtons() const { return m_buttons; }
    CaptureLauncherOptionView *dismissButton() const { return m_dismiss; }
    QWidget *pill() const { return m_pill; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(CaptureMode)> m_onCapture;
    std::function<void()> m_onDismiss;
    std::function<void(QSizeF)> m_onDragChanged;
    std::function<void(QSizeF)> m_onDragEnded;
    QWidget *m_pill;
    QList<CaptureLauncherOptionView *> m_buttons;
    CaptureLauncherOptionView *m_dismiss;
    int m_selectedIndex = 0;
    std::optional<QPointF> m_pressGlobal;
    bool m_dragging = false;
};
