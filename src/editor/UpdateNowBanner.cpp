/*
 * Shows a newer version as a translucent banner: a drawn badge, a title over a detail line, and a
 * button that asks the checker to install. The checker's changed signal drives refresh, which
 * rewrites the texts and the button from the checker's state and then resizes the banner to its
 * content. The constructor calls refresh once, so the first look already matches the checker. A
 * failure reported back to the button's request comes out as updateFailed.
 */
#include "editor/UpdateNowBanner.h"

#include "canvas/ChromeLook.h"
#include "canvas/ElidedLabel.h"
#include "canvas/PanelDecoration.h"
#include "canvas/PanelShape.h"
#include "canvas/SymbolIcon.h"
#include "update/AppUpdateChecker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The badge: the download symbol on a faint rounded square, 30 × 30.
class UpdateBadge : public QWidget
{
public:
    explicit UpdateBadge(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(30, 30);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // The badge's whole rect is filled through PanelShape's path in white at 0.12, and the
        // symbol is drawn on top.
        painter.fillPath(PanelShape::path(QRectF(rect()), 12), QColor::fromRgbF(1, 1, 1, 0.12f));
        const QPixmap icon = SymbolIcon::pixmap(QStringLiteral("arrow.down.app.fill"), 17,
                                                QColor::fromRgbF(1, 1, 1, 0.92f), devicePixelRatioF());
        // The pixmap's size is in device pixels, so it is divided by its ratio to centre it in
        // logical points: a 34 × 34 pixmap at ratio 2 is 17 × 17 and lands at 6.5, 6.5 in the 30 ×
        // 30 badge.
        const QSizeF size = QSizeF(icon.size()) / icon.devicePixelRatio();
        painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), icon);
    }
};

// Makes an eliding label with the given pixel size and weight, its text white at the given opacity
// through the palette's WindowText.
ElidedLabel *plainLabel(QWidget *parent, int pixelSize, QFont::Weight weight, qreal opacity)
{
    auto *label = new ElidedLabel(parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgbF(1, 1, 1, float(opacity)));
    label->setPalette(palette);
    return label;
}

} // namespace

QString UpdateNowBanner::readyDetail()
{
    return QStringLiteral("Installs over your current Velmorax app and reopens it.");
}

UpdateNowBanner::UpdateNowBanner(AppUpdateChecker *checker, QWidget *parent)
    : QFrame(parent)
    , m_checker(checker)
    , m_title(plainLabel(this, 13, QFont::Bold, 1))
    , m_detail(plainLabel(this, 11, QFont::Medium, 0.58))
    , m_button(new QPushButton(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 8, 8);
    row->setSpacing(12);
    row->addWidget(new UpdateBadge(this), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    // The text column sits between the badge and the button with no alignment of its own, taking
    // the width the row leaves for it.
    row->addLayout(texts);
    row->addWidget(m_button, 0, Qt::AlignVCenter);

    m_button->setFixedHeight(30);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: rgba(255,255,255,36); border: none; border-radius: 12px;"
        " padding: 0 13px; font-size: 12px; font-weight: bold; }"
        "QPushButton:pressed { background: rgba(255,255,255,56); }"
        "QPushButton:disabled { color: rgba(255,255,255,150); }"));
    softDepth(m_button, 12);
    connect(m_button, &QPushButton::clicked, this, [this] {
        // The callback can run after the banner is gone; the QPointer is then null and nothing is
        // emitted.
        m_checker->openUpdate([self = QPointer<UpdateNowBanner>(this)](const QString &reason) {
            if (self)
                emit self->updateFailed(reason);
        });
    });

    // The thin material over what lies under the banner in the editor
    // window, blurred, with the panels' rims and shadows.
    PanelDecoration *surface = glassPanel(this, 20);
    surface->setMaterial(ChromeLook::bannerMaterial());
    surface->setBlursBackdrop(true);
    connect(checker, &AppUpdateChecker::changed, this, &UpdateNowBanner::refresh);
    refresh();
}

void UpdateNowBanner::refresh()
{
    // While installing, the detail follows the checker's status and the button is disabled, so no
    // second click reaches openUpdate; otherwise the fixed hint returns.
    const bool installing = m_checker->isInstallingUpdate();
    m_title->setText(m_checker->latestVersionLabel());
    m_detail->setText(installing ? m_checker->status() : readyDetail());
    m_button->setText(installing ? QStringLiteral("Installing\u2026") : QStringLiteral("Update now"));
    m_button->setEnabled(!installing);
    // The new texts' sizes reach the layout only when it is activated again:
    // sized before that, the banner would keep the width of its old texts.
    layout()->activate();
    adjustSize();
}
