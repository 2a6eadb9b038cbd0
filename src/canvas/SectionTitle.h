#pragma once

#include "canvas/ElidedLabel.h"

#include <QWidget>

#include <optional>


// The header row of an inspector section: the title on the left (13 pt
// semibold, white 0.62) and, when set, a short text on the right (12 pt
// medium, white 0.5), both shown verbatim. An empty trailing text still
// takes its place. No padding of its own.
// In a narrow row the texts give way in this order: the title goes on over
// a second line (at word breaks) beside the trailing text; then the
// trailing text is cut short with an ellipsis, so that the title's longest
// word stays whole; then the title is cut too, on one line; in a row too
// narrow for the first letter of both, the trailing text goes under the
// title. A text cut short keeps at least its first letter, and has the
// whole text as its tooltip.
class SectionTitle : public QWidget
{
    Q_OBJECT

public:
    explicit SectionTitle(const QString &title, const std::optional<QString> &trailing = std::nullopt,
                          QWidget *parent = nullptr);

    QString title() const;
    std::optional<QString> trailing() const;
    void setTrailing(const std::optional<QString> &trailing);

    QLabel *titleLabel() const { return m_title; }
    // Null while there is no trailing text.
    ElidedLabel *trailingLabel() const { return m_trailing; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The widths of the title and the trailing text in a row `width` wide.
    std::pair<int, int> share(int width) const;
    // Too narrow for the first letter of both texts side by side: the
    // trailing text goes under the title.
    bool stacks(int width) const;
    void arrange();

    QLabel *m_title;
    ElidedLabel *m_trailing = nullptr;
};
