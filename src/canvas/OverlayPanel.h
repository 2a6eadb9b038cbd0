#pragma once

#include <QMargins>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class LevelRegistry;
class PanelCutout;
class QPropertyAnimation;
class QEasingCurve;
class QTimer;

// A floating overlay panel: the one window recipe of every quick preview,
// shelf, history overlay, launcher and countdown badge.
//
// A frameless, translucent tool window that stays above other windows, is
// shown on every desktop (sticky, and _NET_WM_DESKTOP for every desktop),
// stays out of the task bar and pager, and is never released by a close: the
// owner keeps it and may show it again.
// Panels that never take keys (previews, shelf, badge) are shown without
// activating and refuse the keyboard focus; a notch panel also bypasses the
// window manager so it can hang over the desktop's top panel at exactly its
// frame. Panels that can become key (history, launcher) accept the focus and
// are never bypassed, since an override-redirect window gets no keyboard
// focus from a window manager.
//
// The panel's frame is the panel as it is drawn: the card, pill or shell
// the user sees. A window may leave room around it for what the content
// draws outside the panel (a clear margin, the shadows): its frame margins
// (setFrameMargins()). The window is the frame grown by them, so that room
// never moves the drawn panel off the place the controller gives it, with a
// compositor and without (where the window is cut to its outline and the
// room shows nothing). The content fills the whole window, margins
// included.
//
// Use: a controller builds its panel from a Recipe, sets its content with
// setContent(), places it with setFrame() / animateFrame(), shows it with
// orderFrontRegardless() (and makeKey() when it takes keys), hides it with
// orderOut() and closes it with closePanel(). A panel stays at the frame it
// was given where a window manager would place it off by the decorations it
// adds (AskedPlacement). A close request from the window
// system goes to the close handler when one is set, so the controller's own
// closing steps run. Frames are in Qt's global top-left coordinates
// (device-independent pixels).
//
// Without a compositing manager (the level registry's compositor watch says
// so) a panel with an outline is cut to it (PanelCutout): its transparent
// parts would otherwise show black. The controller or the content gives the
// outline with setOutline() and calls updateOutline() when it moves.
//
// Every panel shows its controls' tooltips, though most never become the
// active window. isPointerInside() follows the pointer over the panel's
// whole hit area (its rectangle, or its input shape), also over the parts a
// cut leaves out.
class OverlayPanel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal alpha READ alpha WRITE setAlpha)

public:
    struct Recipe
    {
        QString title;           // identifies the panel to other code; never shown
        int level = 3;           // floatingLevel or statusBarLevel (+ a stack index)
        bool canBecomeKey = false;
        // Placed exactly by the program, not the window manager (notch
        // panels). Ignored for panels that can become key.
        bool bypassWindowManager = false;
        QSize initialSize;       // the content rectangle's size at construction
    };

    static constexpr int floatingLevel = 3;
    static constexpr int statusBarLevel = 25;

    OverlayPanel(const Recipe &recipe, LevelRegistry *levels, QWidget *parent = nullptr);
    ~OverlayPanel() override;

    QString title() const { return windowTitle(); }
    bool canBecomeKey() const { return m_canBecomeKey; }
    bool bypassesWindowManager() const { return m_bypass; }

    int level() const { return m_level; }
    // Restacks our panels when the level changes while shown.
    void setLevel(int level);

    // The hosted view, filling the panel. The panel takes ownership; a
    // previous content widget is deleted.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    // Shows the panel without activating the program and puts it on top of
    // its level.
    void orderFrontRegardless();
    // Hides the panel without closing it.
    void orderOut();
    // Gives the panel the keyboard focus (activateWindow + raise). Does
    // nothing for panels that cannot become key.
    void makeKey();
    // Hides the panel; it is kept for a later show. Emits closed().
    void closePanel();
    // Runs instead of the plain close when the window system asks the panel to
    // close, so that the owner's closing steps run.
    void setCloseRequestHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }

    // The window's opacity, 0 ... 1 (shown only with a compositor).
    qreal alpha() const { return windowOpacity(); }
    void setAlpha(qreal alpha);

    // The drawn panel's rectangle: the window less its frame margins.
    QRectF frame() const { return QRectF(geometry().marginsRemoved(m_frameMargins)); }
    QMargins frameMargins() const { return m_frameMargins; }
    // Sets the window's room around the frame: the frame stays where it is
    // and the window grows (or shrinks) around it.
    void setFrameMargins(const QMargins &margins);
    // Stops a running frame animation and moves the panel at once.
    void setFrame(const QRectF &frame);
    void setFrameOrigin(const QPointF &origin);
    // Moves the panel to frame over msecs along curve. Replaces a running
    // frame animation.
    void animateFrame(const QRectF &frame, int msecs, const QEasingCurve &curve);
    QPropertyAnimation *frameAnimation() const { return m_frameAnimation; }

    // Where the panel takes pointer input, in its own coordinates: clicks
    // elsewhere fall through to the windows behind (X SHAPE input region).
    // Drawing is not clipped. None: the whole panel.
    void setInputShape(const std::optional<QPainterPath> &shape);
    std::optional<QPainterPath> inputShape() const { return m_inputShape; }
    bool acceptsInputAt(const QPointF &localPoint) const;

    // Whether the pointer is over the panel's hit area: its rectangle, or
    // its input shape when it has one. A cut to the outline does not shrink
    // it: the pointer over a part cut away still counts, though the window
    // no longer sees it there (the panel then asks the pointer's position
    // every pointerWatchMs until it leaves).
    bool isPointerInside() const { return m_pointerInside; }
    static constexpr int pointerWatchMs = 30;

    // The drawn outline of the panel, in its own coordinates, asked anew on
    // every show and resize and on updateOutline(). None: never cut.
    void setOutline(std::function<QPainterPath()> outline);
    void updateOutline();
    // The shape of a widget inside the panel (its PanelDecoration's shape, or
    // its rectangle), in the panel's coordinates; empty while it is hidden.
    QPainterPath outlineOf(const QWidget *descendant) const;
    PanelCutout *cutout() const { return m_cutout; }

    // True once the panel has been shown: a panel never shown is on no screen.
    bool hasBeenShown() const { return m_hasBeenShown; }
    int closeCount() const { return m_closeCount; }

signals:
    void closed();
    void pointerInsideChanged(bool inside);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The window's rectangle for a frame: whole pixels, grown by the margins.
    QRect windowRect(const QRectF &frame) const;
    void applyInputShape();
    void setPointerInside(bool inside);
    // Whether the pointer, wherever it is now, lies in the hit area.
    bool pointerInHitArea() const;
    void followPointer();

    QPointer<LevelRegistry> m_levels;
    int m_level = floatingLevel;
    bool m_canBecomeKey = false;
    bool m_bypass = false;
    QMargins m_frameMargins;
    bool m_hasBeenShown = false;
    bool m_closingItself = false;
    int m_closeCount = 0;
    std::function<void()> m_closeHandler;
    QWidget *m_content = nullptr;
    QPropertyAnimation *m_frameAnimation = nullptr;
    std::optional<QPainterPath> m_inputShape;
    PanelCutout *m_cutout;
    bool m_pointerInside = false;
    QTimer *m_pointerWatch;
};
