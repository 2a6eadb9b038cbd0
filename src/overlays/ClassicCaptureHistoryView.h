#pragma once

#include <QWidget>

#include <functional>

class CaptureHistoryModel;
class ClassicCaptureHistoryPreview;
class ClassicCaptureHistoryRow;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The classic form of the capture-history overlay: a 660 × 520 card with the
// header ("Captures", the count, the search field, the close button), then
// either an empty state or the list of saved captures (254 wide) beside the
// selected capture's detail with "Open", "Copy" and the trash button. The
// card has 8 points of clear space around it: the view is 676 × 536. A view
// given less (a screen that shows less) makes the card smaller, the capture's
// picture and the list first; the buttons stay.
//
// On first show it selects the newest visible capture and puts the keyboard
// focus in the search field. A row click only selects; "Open" and "Copy" act
// and close; the trash button only removes.
class ClassicCaptureHistoryView : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize cardSize{660, 520};
    static constexpr int outerPadding = 8;
    static constexpr QSize naturalSize{cardSize.width() + 2 * outerPadding, cardSize.height() + 2 * outerPadding};

    explicit ClassicCaptureHistoryView(CaptureHistoryModel *model, std::function<QDateTime()> now = {},
                                       QWidget *parent = nullptr);

    QWidget *card() const { return m_card; }
    QLineEdit *searchField() const { return m_search; }
    QLabel *countLabel() const { return m_count; }
    QList<ClassicCaptureHistoryRow *> rows() const { return m_rows; }
    ClassicCaptureHistoryPreview *preview() const { return m_preview; }
    QPushButton *openButton() const { return m_open; }
    QPushButton *copyButton() const { return m_copy; }
    QToolButton *trashButton() const { return m_trash; }
    QToolButton *closeButton() const { return m_close; }
    bool showsEmptyState() const;
    QString emptyStateText() const;
    QString emptyStateSymbol() const { return m_emptySymbolName; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildEmptyState();
    QWidget *buildSplit(std::function<QDateTime()> now);
    void rebuildRows();
    void refreshSelection(int animationMs = 0);
    void refreshContent();

    CaptureHistoryModel *m_model;
    QWidget *m_card = nullptr;
    QLabel *m_count = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_close = nullptr;
    QStackedWidget *m_content = nullptr;
    QLabel *m_emptySymbol = nullptr;
    QLabel *m_emptyText = nullptr;
    QString m_emptySymbolName;
    QWidget *m_rowsHost = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<ClassicCaptureHistoryRow *> m_rows;
    ClassicCaptureHistoryPreview *m_preview = nullptr;
    QPushButton *m_open = nullptr;
    QPushButton *m_copy = nullptr;
    QToolButton *m_trash = nullptr;
    bool m_appeared = false;
};
