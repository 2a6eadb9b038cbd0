/*
 * Keeps the capture-history section in step with the capture store: every historyChanged rebuilds
 * the header count, the empty-state line and up to five rows from the store's current history.
 * Without a store, the section shows a count of 0 and the empty line.
 */
#include "inspector/RecentCaptures.h"

#include "canvas/ChromeLook.h"
#include "canvas/SectionTitle.h"
#include "capture/CaptureStore.h"
#include "inspector/RecentCaptureRow.h"

#include <QLabel>
#include <QVBoxLayout>

RecentCaptures::RecentCaptures(const InspectorContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_column(new QVBoxLayout(this))
    , m_header(new SectionTitle(QStringLiteral("Capture history"), QStringLiteral("0")))
    , m_empty(new QLabel(QStringLiteral("New captures appear here for quick restore.")))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    m_column->addWidget(m_header);

    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setWordWrap(true);
    QFont f = m_empty->font();
    f.setPixelSize(12);
    f.setWeight(QFont::Medium);
    m_empty->setFont(f);
    QPalette palette = m_empty->palette();
    palette.setColor(QPalette::WindowText, ChromeLook::white(0.45));
    m_empty->setPalette(palette);
    m_column->addWidget(m_empty);

    if (m_context.captureStore)
        connect(m_context.captureStore, &CaptureStore::historyChanged, this, &RecentCaptures::rebuild);
    // Rebuilt once now, after connecting, so the section starts with the store's present history.
    rebuild();
}

void RecentCaptures::rebuild()
{
    const QList<CaptureItem> history = m_context.captureStore ? m_context.captureStore->history() : QList<CaptureItem>{};
    // The count is the whole history, even when only the first five entries get rows.
    m_header->setTrailing(QString::number(history.size()));

    // Rows hold their entry; a click may come while the history changes, so
    // old rows go on the next turn.
    for (RecentCaptureRow *row : std::as_const(m_rows)) {
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();

    m_empty->setVisible(history.isEmpty());
    CaptureStore *store = m_context.captureStore;
    for (qsizetype i = 0; i < history.size() && i < shownRows; ++i) {
        auto *row = new RecentCaptureRow(history.at(i), this);
        // The lambda reads the entry from the row, which holds its own copy, so a click restores
        // what the row shows.
        connect(row, &QAbstractButton::clicked, this, [store, row] {
            if (store)
                store->restore(row->item());
        });
        m_column->addWidget(row);
        m_rows.append(row);
    }
}
