#pragma once

#include <QList>
#include <QWidget>

#include "inspector/InspectorContext.h"

class QLabel;
class QVBoxLayout;
class RecentCaptureRow;
class SectionTitle;

// The "Capture history" section at the foot of the inspector: the number of
// captures in the history, and the five newest as rows (10 points apart); a
// click hands the row's entry to CaptureStore::restore. With no captures, a
// line saying where they will appear.
class RecentCaptures : public QWidget
{
    Q_OBJECT

public:
    static constexpr int shownRows = 5;

    explicit RecentCaptures(const InspectorContext &context, QWidget *parent = nullptr);

    SectionTitle *header() const { return m_header; }
    QLabel *emptyText() const { return m_empty; }
    const QList<RecentCaptureRow *> &rows() const { return m_rows; }

private:
    void rebuild();

    InspectorContext m_context;
    QVBoxLayout *m_column;
    SectionTitle *m_header;
    QLabel *m_empty;
    QList<RecentCaptureRow *> m_rows;
};
