#include "overlays/TimerCountdownOverlayController.h"

#include "overlays/TimerCountdownView.h"
#include "platform/ScreenInfo.h"

#include <QVBoxLayout>

#include <cmath>
#include <QWidget>

TimerCountdownOverlayController::TimerCountdownOverlayController(int initialCount, const ScreenInfo *screens,
                                                                 QObject *parent)
    : TimerCountdownOverlay(parent), m_screens(screens)
{
    m_panel = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                                     | Qt::WindowDoesNotAcceptFocus);
    m_panel->setWindowTitle(QStringLiteral("Velmorax Timer"));
    m_panel->setAttribute(Qt::WA_ShowWithoutActivating);
    m_panel->setAttribute(Qt::WA_TranslucentBackground);
    m_panel->setFixedSize(TimerCountdownView::side, TimerCountdownView::side);
    auto *layout = new QVBoxLayout(m_panel.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new TimerCountdownView(initialCount, m_panel.get());
    layout->addWidget(m_view);
}

TimerCountdownOverlayController::~TimerCountdownOverlayController() = default;

QWidget *TimerCountdownOverlayController::panel() const
{
    return m_panel.get();
}

int TimerCountdownOverlayController::count() const
{
    return m_view->count();
}

void TimerCountdownOverlayController::show()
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
    const QPointF centre = reference.center();
    m_panel->move(int(std::floor(centre.x() - m_panel->width() / 2.0)),
                  int(std::floor(centre.y() - m_panel->height() / 2.0)));
    m_panel->show();
    m_panel->raise();
}

void TimerCountdownOverlayController::update(int count)
{
    m_view->setCount(count);
}

void TimerCountdownOverlayController::close()
{
    m_panel->hide();
}
