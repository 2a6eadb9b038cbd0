#pragma once

#include <QWidget>

#include <optional>

class QLabel;

// The header row of an inspector section: the title on the left (13 pt
// semibold, white 0.62) and, when set, a short text on the right (12 pt
// medium, white 0.5), both shown verbatim. An empty trailing text still
// takes its place. No padding of its own. The trailing text keeps its width;
// a title that does not fit beside it wraps onto a second line.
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
    QLabel *trailingLabel() const { return m_trailing; }

private:
    QLabel *m_title;
    QLabel *m_trailing = nullptr;
};
