/*
 * Builds the classic capture-history card and keeps it in step with a CaptureHistoryModel. The
 * constructor assembles the header, a divider and a two-page stack: the empty state at index 0 and
 * the list-and-detail split at index 1. The build helpers fill the member pointers that the
 * connections and refresh methods use, so they run first. listsChanged either updates the rows in
 * place or rebuilds them, then picks the stack page. selectionChanged only restyles the rows and
 * the preview. Rows, Open, Copy and the trash button act only by calling the model, which signals
 * back; the first show tells the model it appeared.
 */
#include "overlays/ClassicCaptureHistoryView.h"

#include "canvas/PanelDecoration.h"
#include "canvas/SymbolIcon.h"
#include "overlays/CaptureHistoryModel.h"
#include "overlays/CaptureHistorySource.h"
#include "overlays/ClassicCaptureHistoryPreview.h"
#include "overlays/ClassicCaptureHistoryRow.h"
#include "overlays/OverlayLook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A 1-point separator line of white at opacity, inset at both ends.
class Divider : public QWidget
{
public:
    // Only the cross axis is fixed, at 1 point; the layout decides the length.
    Divider(Qt::Orientation orientation, qreal opacity, int inset)
        : m_orientation(orientation), m_opacity(opacity), m_inset(inset)
    {
        if (orientation == Qt::Horizontal)
            setFixedHeight(1);
        else
            setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The inset shortens the line at both ends along its length: a horizontal divider with
        // inset 18 in a 660-wide card covers x 18 to 641.
        const QRect line = m_orientation == Qt::Horizontal ? rect().adjusted(m_inset, 0, -m_inset, 0)
                                                           : rect().adjusted(0, m_inset, 0, -m_inset);
        painter.fillRect(line, OverlayLook::white(m_opacity));
    }

private:
    Qt::Orientation m_orientation;
    qreal m_opacity;
    int m_inset;
};

// The card: drawn at its own size where there is room, smaller where the
// view is (centred either way).
class Card : public QWidget
{
public:
    // Asking for exactly cardSize, together with the maximum size set in the view, makes 660 × 520
    // both the preferred and the largest size; the centred layout may still give it less.
    QSize sizeHint() const override { return ClassicCaptureHistoryView::cardSize; }
};

// The symbol is tinted white at the given opacity, so one name serves every shade used here.
QPixmap symbolPixmap(const QString &name, int size, qreal opacity)
{
    return SymbolIcon::pixmap(name, size, OverlayLook::white(opacity));
}

// A square button of side × side holding only the tinted symbol; with NoFocus a click on it does
// not take the keyboard focus.
QToolButton *symbolButton(const QString &name, int symbolSize, qreal opacity, int side)
{
    auto *button = new QToolButton;
    button->setAutoRaise(true);
    button->setIcon(SymbolIcon::icon(name, OverlayLook::white(opacity)));
    button->setIconSize(QSize(symbolSize, symbolSize));
    button->setFixedSize(side, side);
    button->setFocusPolicy(Qt::NoFocus);
    // Strips the tool button's own frame and fill so that only the symbol shows.
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    return button;
}

// A 34-high text button with a near-white symbol, given the same glass material as the card
// through glassPanel.
QPushButton *detailButton(const QString &text, const QString &symbol)
{
    auto *button = new QPushButton(SymbolIcon::icon(symbol, OverlayLook::white(0.9)), text);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedHeight(34);
    button->setFont(OverlayLook::font(13, QFont::Medium));
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: white;"
                                         " padding-left: 14px; padding-right: 14px; }"));
    glassPanel(button, 15, true);
    return button;
}

} // namespace

ClassicCaptureHistoryView::ClassicCaptureHistoryView(CaptureHistoryModel *model, std::function<QDateTime()> now,
                                                     QWidget *parent)
    : QWidget(parent), m_model(model)
{
    // The card sits 8 points inside the view on every side (676 × 536).
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(outerPadding, outerPadding, outerPadding, outerPadding);
    m_card = new Card;
    // As large as the card is drawn, or as the view lets it be where its
    // screen shows less: the capture's picture then gives way first.
    m_card->setMaximumSize(cardSize);
    // AlignCenter keeps the card centred in any spare space instead of stretching it past
    // cardSize.
    outer->addWidget(m_card, 0, Qt::AlignCenter);
    // Nothing glassy exists here to stand behind the text: the card takes the
    // panels' material so it stays readable over any background.
    glassPanel(m_card, 30, true);

    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(new Divider(Qt::Horizontal, 0.09, 18));
    // The page order matters: refreshContent and showsEmptyState take index 0 as the empty state
    // and index 1 as the split.
    m_content = new QStackedWidget;
    m_content->addWidget(buildEmptyState());
    m_content->addWidget(buildSplit(std::move(now)));
    column->addWidget(m_content, 1);

    // rebuildRows runs before refreshContent, so the refreshSelection at the end of refreshContent
    // styles the rows that now exist.
    connect(m_model, &CaptureHistoryModel::listsChanged, this, [this] {
        rebuildRows();
        refreshContent();
    });
    // A selection change restyles the existing rows and the preview without rebuilding the list.
    connect(m_model, &CaptureHistoryModel::selectionChanged, this, &ClassicCaptureHistoryView::refreshSelection);
    // Every keystroke is passed to the model as typed; the view filters nothing itself.
    connect(m_search, &QLineEdit::textChanged, m_model, &CaptureHistoryModel::setSearchText);
    // A copy that waits for the check for sensitive text, or was refused,
    // says so here, where the user is.
    connect(m_model, &CaptureHistoryModel::noticeChanged, this,
            [this] { m_preview->setNotice(m_model->notice()); });
    // The first fill takes the same path as a later listsChanged.
    rebuildRows();
    refreshContent();
}

QWidget *ClassicCaptureHistoryView::buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(18, 14, 18, 14);
    row->setSpacing(12);

    auto *icon = new QLabel;
    icon->setPixmap(symbolPixmap(QStringLiteral("photo.stack"), 20, 0.86));
    icon->setFixedSize(38, 38);
    icon->setAlignment(Qt::AlignCenter);
    row->addWidget(icon);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(OverlayLook::label(QStringLiteral("Captures"), 18, QFont::Medium, OverlayLook::white(0.92)));
    // Starts empty; rebuildRows writes the count on every list change.
    m_count = OverlayLook::label(QString(), 12, QFont::Medium, OverlayLook::white(0.72 * 0.6));
    titles->addWidget(m_count);
    row->addLayout(titles);
    row->addStretch(1);

    auto *field = new QWidget;
    field->setFixedSize(210, 34);
    // Lets the style sheet's rounded background paint on this plain QWidget.
    field->setAttribute(Qt::WA_StyledBackground);
    // The object name limits the rule to the field itself, so the line edit inside does not take
    // on the rounded background.
    field->setObjectName(QStringLiteral("searchField"));
    field->setStyleSheet(QStringLiteral("#searchField { background: rgba(255, 255, 255, 26); border-radius: 15px; }"));
    auto *fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(11, 0, 11, 0);
    fieldRow->setSpacing(7);
    auto *glass = new QLabel;
    glass->setPixmap(symbolPixmap(QStringLiteral("magnifyingglass"), 13, 0.72 * 0.6));
    fieldRow->addWidget(glass);
    m_search = new QLineEdit;
    m_search->setFrame(false);
    m_search->setPlaceholderText(QStringLiteral("Search"));
    m_search->setFont(OverlayLook::font(13, QFont::Medium));
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: white; }"));
    fieldRow->addWidget(m_search, 1);
    row->addWidget(field);

    m_close = symbolButton(QStringLiteral("xmark"), 13, 0.58, 34);
    // The close button only asks the model to dismiss; the view does not hide itself.
    connect(m_close, &QToolButton::clicked, m_model, &CaptureHistoryModel::dismiss);
    row->addWidget(m_close);
    return header;
}

// The stretches above and below centre the symbol and the text vertically; refreshContent fills
// both later.
QWidget *ClassicCaptureHistoryView::buildEmptyState()
{
    auto *empty = new QWidget;
    auto *column = new QVBoxLayout(empty);
    column->setSpacing(12);
    column->addStretch(1);
    m_emptySymbol = new QLabel;
    m_emptySymbol->setAlignment(Qt::AlignCenter);
    column->addWidget(m_emptySymbol);
    m_emptyText = OverlayLook::label(QString(), 15, QFont::Medium, OverlayLook::white(0.82));
    m_emptyText->setAlignment(Qt::AlignCenter);
    column->addWidget(m_emptyText);
    column->addStretch(1);
    return empty;
}

QWidget *ClassicCaptureHistoryView::buildSplit(std::function<QDateTime()> now)
{
    auto *split = new QWidget;
    auto *row = new QHBoxLayout(split);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *scroll = new QScrollArea;
    scroll->setFixedWidth(254);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A resizable widget keeps the rows host as wide as the viewport, so rows span the 254-point
    // column less the 10-point margins.
    scroll->setWidgetResizable(true);
    // No Tab stop: the arrow keys and Return drive the rows from the search
    // field, and a stop here would show nothing.
    scroll->setFocusPolicy(Qt::NoFocus);
    // The second selector reaches the viewport's child, the rows host, so the card's glass shows
    // through the whole list.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_rowsHost = new QWidget;
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    m_rowsLayout->setContentsMargins(10, 10, 10, 10);
    m_rowsLayout->setSpacing(4);
    // The trailing stretch packs the rows at the top; rebuildRows inserts every row before it.
    m_rowsLayout->addStretch(1);
    scroll->setWidget(m_rowsHost);
    row->addWidget(scroll);
    row->addWidget(new Divider(Qt::Vertical, 0.08, 12));

    auto *detail = new QWidget;
    auto *column = new QVBoxLayout(detail);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    m_preview = new ClassicCaptureHistoryPreview(std::move(now));
    column->addWidget(m_preview, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_open = detailButton(QStringLiteral("Open"), QStringLiteral("arrow.up.left.and.arrow.down.right"));
    m_copy = detailButton(QStringLiteral("Copy"), QStringLiteral("doc.on.clipboard"));
    m_trash = symbolButton(QStringLiteral("trash"), 15, 0.72 * 0.6, 34);
    m_trash->setToolTip(QStringLiteral("Remove"));
    glassPanel(m_trash, 15, true);
    buttons->addWidget(m_open);
    buttons->addWidget(m_copy);
    buttons->addStretch(1);
    buttons->addWidget(m_trash);
    column->addLayout(buttons);
    row->addWidget(detail, 1);

    // Each detail action works on the model's current selection; with nothing selected the click
    // does nothing.
    connect(m_open, &QPushButton::clicked, this, [this] {
        if (const auto item = m_model->selectedItem())
            m_model->openCapture(*item);
    });
    connect(m_copy, &QPushButton::clicked, this, [this] {
        if (const auto item = m_model->selectedItem())
            m_model->copyCapture(*item);
    });
    connect(m_trash, &QToolButton::clicked, this, [this] {
        if (const auto item = m_model->selectedItem())
            m_model->trashCapture(*item);
    });
    return split;
}

void ClassicCaptureHistoryView::rebuildRows()
{
    const QList<CaptureItem> entries = m_model->visibleItems();
    // The count uses all items, not only the visible ones: with 12 captures and a search matching
    // 3, it reads "12 recent" over 3 rows.
    m_count->setText(QString::number(m_model->items().size()) + QStringLiteral(" recent"));
    // The same entries in the same order (one got its picture, say): the
    // rows stay, so a press or the pointer on one is not lost to a new row.
    const bool sameRows = entries.size() == m_rows.size()
        && std::equal(entries.cbegin(), entries.cend(), m_rows.cbegin(),
                      [](const CaptureItem &item, const ClassicCaptureHistoryRow *row) {
                          return row->item().id == item.id;
                      });
    if (sameRows) {
        for (qsizetype i = 0; i < entries.size(); ++i)
            m_rows.at(i)->setItem(entries.at(i));
        return;
    }
    for (ClassicCaptureHistoryRow *row : std::as_const(m_rows)) {
        row->hide();
        // deleteLater leaves the deletion to the event loop, so a row whose signal is still being
        // handled is not destroyed during it; hide takes it off screen in the meantime.
        row->deleteLater();
    }
    m_rows.clear();
    const std::optional<CaptureItem> selected = m_model->selectedItem();
    for (const CaptureItem &item : entries) {
        // Each new row starts in its selection state with no animation, so a rebuild does not
        // flash the plate.
        auto *row = new ClassicCaptureHistoryRow(item, selected && selected->id == item.id);
        // Only the id is captured: the item is refreshed through setItem, and the click selects by
        // id through the model.
        const QUuid id = item.id;
        connect(row, &ClassicCaptureHistoryRow::clicked, this,
                [this, id] { m_model->setSelectedID(id, CaptureHistoryModel::moveAnimationMs); });
        m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, row);
        m_rows.append(row);
    }
}

void ClassicCaptureHistoryView::refreshSelection(int animationMs)
{
    // With no selection every row is unselected, and the preview gets an empty item and empty
    // placeholder strings.
    const std::optional<CaptureItem> selected = m_model->selectedItem();
    for (ClassicCaptureHistoryRow *row : std::as_const(m_rows))
        row->setSelected(selected && row->item().id == selected->id, animationMs);
    m_preview->setItem(selected);
    m_preview->setPlaceholder(selected ? m_model->placeholderText(*selected) : QString(),
                              selected ? m_model->placeholderCaption(*selected) : QString());
}

void ClassicCaptureHistoryView::refreshContent()
{
    const bool empty = m_model->visibleItems().isEmpty();
    // The empty state reads the search text as typed: spaces count.
    const bool searching = !m_model->searchText().isEmpty();
    // The symbol and text are set even when the list page is shown, and the name is kept for
    // emptyStateSymbol().
    m_emptySymbolName = searching ? QStringLiteral("magnifyingglass") : QStringLiteral("photo.stack");
    m_emptySymbol->setPixmap(symbolPixmap(m_emptySymbolName, 28, 0.55 * 0.6));
    m_emptyText->setText(searching ? QStringLiteral("No matches") : QStringLiteral("No captures yet"));
    m_content->setCurrentIndex(empty ? 0 : 1);
    // Called with no animation time, so a list change snaps the selection into place.
    refreshSelection();
}

bool ClassicCaptureHistoryView::showsEmptyState() const
{
    return m_content->currentIndex() == 0;
}

QString ClassicCaptureHistoryView::emptyStateText() const
{
    return m_emptyText->text();
}

void ClassicCaptureHistoryView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // After the first show, hiding and showing again neither calls appear() a second time nor
    // moves the focus.
    if (m_appeared)
        return;
    m_appeared = true;
    m_model->appear();
    m_search->setFocus(Qt::OtherFocusReason);
}
