#pragma once

#include <QIcon>
#include <QIconEngine>

#include <functional>

// An icon whose pictures are made the first time something asks for one:
// a size, a pixmap, a paint. Until then it holds only the recipe, so a
// widget can be given its icon while the window is built and pay for the
// drawing when the icon is first shown, if ever. Once made, every request
// goes to the made icon unchanged, so it draws exactly as that icon would.
// Main thread only, like the recipes it runs.
class DeferredIconEngine : public QIconEngine
{
public:
    using Recipe = std::function<QIcon()>;

    // knownNonNull: the recipe is known to give an icon, so isNull() can
    // answer without making it (layouts ask before anything is shown).
    explicit DeferredIconEngine(Recipe recipe, bool knownNonNull = false);

    // The deferred icon as a QIcon.
    static QIcon icon(Recipe recipe, bool knownNonNull = false);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override;
    void addFile(const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine *clone() const override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString iconName() override;
    bool isNull() override;

private:
    const QIcon &made();

    Recipe m_recipe;
    QIcon m_icon;
    bool m_knownNonNull = false;
};
