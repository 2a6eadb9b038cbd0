/*
 * Builds the countdown badge's floating panel around a TimerCountdownView and places it on screen.
 * The constructor sizes the panel to the badge plus shadow room, limits pointer input to the badge
 * square and gives the panel the disc's outline. show() centres the panel and then raises it,
 * update() passes the count to the view, and close() only hides the panel.
 */
#include "overlays/TimerCountdownOverlayController.h"

#include "canvas/OverlayPanel.h"
#include "overlays/TimerCountdownView.h"
#include "platform/ScreenInfo.h"

#include <QPainterPath>

#include <cmath>

TimerCountdownOverlayController::TimerCountdownOverlayController(int initialCount, const ScreenInfo *screens,
                                                                 LevelRegistry *levels, QObject *parent)
    : TimerCountdownOverlay(parent), m_screens(screens)
{
    OverlayPanel::Recipe recipe;
    recipe.title = QStringLiteral("Velmorax Timer");
    recipe.level = OverlayPanel::floatingLevel;
    recipe.initialSize = QSize(TimerCountdownView::side, TimerCountdownView::side);
    m_panel = std::make_unique<OverlayPanel>(recipe, levels);
    // The window leaves room around the badge for its shadows; the badge
    // alone takes the pointer, as it did without the room.
    m_panel->setFrameMargins(TimerCountdownView::shadowRoom());
    // Pins the panel at its size as it stands once the margins are set.
    m_panel->setFixedSize(m_panel->size());
    // The input shape is the badge square offset by the left and top margins, which is where the
    // view's badge sits inside the larger window.
    QPainterPath badge;
    badge.addRect(QRectF(QPointF(m_panel->frameMargins().left(), m_panel->frameMargins().top()),
                         QSizeF(recipe.initialSize)));
    m_panel->setInputShape(badge);
    m_view = new TimerCountdownView(initialCount);
    m_panel->setContent(m_view);
    m_panel->setOutline([view = m_view] { return view->discOutline(); });
    if (m_screens) {
        // Only a visible badge is moved; a hidden one is centred again by show().
        m_screens->watchChanges(this, [this] {
            if (m_panel->isVisible())
                centre();
        });
    }
}

TimerCountdownOverlayController::~TimerCountdownOverlayController() = default;

OverlayPanel *TimerCountdownOverlayController::panel() const
{
    return m_panel.get();
}

int TimerCountdownOverlayController::count() const
{
    return m_view->count();
}

void TimerCountdownOverlayController::show()
{
    centre();
    m_panel->orderFrontRegardless();
}

void TimerCountdownOverlayController::centre()
{
    // The main screen's available area, else the first screen's, else none.
    QRectF reference;
    if (m_screens) {
        const QList<ScreenDescription> screens = m_screens->screens();
        const int main = m_screens->mainScreenIndex();
        if (main >= 0 && main < screens.size())
            reference = screens.at(main).visibleFrame;
        else if (!screens.isEmpty())
            reference = screens.first().visibleFrame;
    }
    // With no screens, reference stays a null rect whose centre is (0, 0), so the badge is centred
    // on the origin.
    const QPointF centre = reference.center();
    const QSizeF badge = m_panel->frame().size();
    // floor keeps the origin on whole pixels. For example, a centre x of 960 and a frame width of
    // 181 give 960 - 90.5 = 869.5, which floors to 869.
    m_panel->setFrameOrigin(
        QPointF(std::floor(centre.x() - badge.width() / 2.0), std::floor(centre.y() - badge.height() / 2.0)));
}

void TimerCountdownOverlayController::update(int count)
{
    m_view->setCount(count);
}

void TimerCountdownOverlayController::close()
{
    m_panel->orderOut();
}
