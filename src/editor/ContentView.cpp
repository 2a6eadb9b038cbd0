#include "editor/ContentView.h"

#include "capture/CaptureStore.h"
#include "editor/BottomQuickBar.h"
#include "editor/EditorLayout.h"
#include "editor/ExportControls.h"
#include "editor/PermissionStore.h"
#include "editor/UpdateNowBanner.h"
#include "model/ColorHex.h"
#include "update/AppUpdateChecker.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

ContentView::ContentView(const Services &services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_sidebar(new QWidget(this))
{
    // 920 × 620 is the size the window asks for (minimumSizeHint()), not a
    // hard limit: a tiling window manager gives the window the size it
    // chooses, and the panes are then laid out in what there is.
    // The gradient covers the whole root: the window's own background is
    // not drawn under it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Drawn back to front: bottom bar, canvas, top bar.
    m_bottomBar = new BottomQuickBar(services.editorState, services.captureStore, services.settings, this);
    m_workspace = new CanvasWorkspace(services.editorState, services.captureStore, services.settings,
                                      services.notifications, services.videoPlayers, this);
    m_topBar = new TopEditorBar(services.editorState, services.captureStore, services.captureActions,
                                services.settingsOpener, services.smartRedact, this);
    // The banner keeps clear of the gear and the export controls wherever
    // they go (a resize, another format's name on the save button).
    m_topBar->settingsButton()->installEventFilter(this);
    m_topBar->exportControls()->installEventFilter(this);
    m_sidebar->setAttribute(Qt::WA_TranslucentBackground);

    if (PermissionStore *permission = services.permission) {
        m_lastReady = permission->isReady();
        connect(permission, &PermissionStore::isReadyAssigned, this, [this, permission] {
            const bool ready = permission->isReady();
            const bool becameReady = ready && !m_lastReady;
            m_lastReady = ready;
            if (becameReady)
                permission->endPermissionMonitoring();
        });
    }
    if (AppUpdateChecker *checker = services.updateChecker) {
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [checker](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                checker->refreshUnlessFresh();
        });
        connect(checker, &AppUpdateChecker::changed, this, &ContentView::updateBanner);
    }
    updateBanner();
    relayout();
}

ContentView::~ContentView() = default;

void ContentView::setSidebar(QWidget *sidebar)
{
    delete m_sidebar;
    m_sidebar = sidebar;
    m_sidebar->setParent(this);
    m_sidebar->lower();
    m_sidebar->show();
    relayout();
}

void ContentView::updateBanner()
{
    const bool available = m_services.updateChecker && m_services.updateChecker->isUpdateAvailable();
    if (!available) {
        delete m_banner;
        return;
    }
    if (!m_banner) {
        m_banner = new UpdateNowBanner(m_services.updateChecker, this);
        // The banner sizes itself to its texts as the checker changes them;
        // each new size is placed anew.
        m_banner->installEventFilter(this);
        connect(m_banner, &UpdateNowBanner::updateFailed, this, [this](const QString &reason) {
            if (m_services.captureStore)
                m_services.captureStore->setStatus(reason);
        });
        m_banner->show();
    }
    m_banner->raise();
    fitBanner();
    placeBanner();
}

QRect ContentView::topBarFixedControls() const
{
    QRect controls;
    for (const QWidget *control : {m_topBar->settingsButton(), static_cast<QWidget *>(m_topBar->exportControls())})
        controls |= QRect(control->mapTo(this, QPoint(0, 0)), control->size());
    return controls;
}

void ContentView::fitBanner()
{
    if (!m_banner)
        return;
    // In a root narrower than its content the banner keeps its button on
    // screen: it takes the root's width less the margins, and its texts are
    // cut short.
    m_banner->setMaximumWidth(std::max(0, width() - 2 * int(EditorLayout::bannerSideMargin)));
    m_banner->resize(m_banner->sizeHint().boundedTo(m_banner->maximumSize()));
}

void ContentView::placeBanner()
{
    if (!m_banner)
        return;
    QRect place(QPoint((width() - m_banner->width()) / 2, int(EditorLayout::bannerTopPadding)), m_banner->size());
    // In a root too narrow for the banner beside the gear and the export
    // controls, it would hide them: it moves down to just below the top bar,
    // as far below it as it otherwise stands below the top, still centred.
    if (place.intersects(topBarFixedControls()))
        place.moveTop(m_topBar->geometry().bottom() + 1 + int(EditorLayout::bannerTopPadding));
    m_banner->move(place.topLeft());
}

bool ContentView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == m_banner)
        placeBanner();
    else if ((event->type() == QEvent::Move || event->type() == QEvent::Resize)
             && (watched == m_topBar->settingsButton() || watched == m_topBar->exportControls()))
        placeBanner();
    return QWidget::eventFilter(watched, event);
}

void ContentView::resizeEvent(QResizeEvent *)
{
    relayout();
}

bool ContentView::event(QEvent *event)
{
    // A bar whose controls changed width may need another share of a
    // narrow root.
    if (event->type() == QEvent::LayoutRequest && rightColumnMinimum() != m_rightMinimum)
        relayout();
    return QWidget::event(event);
}

int ContentView::rightColumnMinimum() const
{
    return std::max(m_topBar->minimumSizeHint().width(), m_bottomBar->minimumSizeHint().width());
}

void ContentView::relayout()
{
    const qreal w = width();
    // Below the minimum width the sidebar gives way before the bars'
    // controls do; too narrow to show its own controls whole, it goes.
    m_rightMinimum = rightColumnMinimum();
    const qreal sidebar = EditorLayout::sidebarWidth(w, m_rightMinimum, std::max(0, m_sidebar->minimumSizeHint().width()));
    const qreal topBar = EditorLayout::topBarHeight(w);
    const qreal bottomBar = EditorLayout::bottomBarHeight;
    const int left = qRound(sidebar);
    const int right = width() - left;
    m_sidebar->setGeometry(0, 0, left, height());
    m_sidebar->setVisible(left > 0);
    // The bar's two rows need 123 points; in a 116-point frame they reach
    // over the top of the canvas, in front of it.
    m_topBar->setGeometry(left, 0, right, std::max(int(topBar), m_topBar->sizeHint().height()));
    m_bottomBar->setGeometry(left, height() - int(bottomBar), right, int(bottomBar));
    m_workspace->setGeometry(left, int(topBar), right, std::max(height() - int(topBar) - int(bottomBar), 0));
    m_bottomBar->raise();
    m_workspace->raise();
    m_topBar->raise();
    if (m_banner)
        m_banner->raise();
    fitBanner();
    placeBanner();
}

void ContentView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, colorFromHex(0x151617));
    gradient.setColorAt(1, colorFromHex(0x202124));
    painter.fillRect(rect(), gradient);
    // The monitor's first check opens a network connection (and its thread):
    // it begins once the window's frame is painted, not before.
    if (m_monitorOnPaint) {
        m_monitorOnPaint = false;
        if (AppUpdateChecker *checker = m_services.updateChecker)
            QTimer::singleShot(0, checker, [checker] { checker->beginUpdateMonitoring(); });
    }
}

void ContentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_monitorOnPaint = true;
}

void ContentView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_services.permission)
        m_services.permission->endPermissionMonitoring();
}
