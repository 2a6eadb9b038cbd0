/*
 * Holds an icon recipe and runs it once, at the first request that needs a picture, a size or a
 * name; made() is the one gate every query goes through, and afterwards the made icon answers
 * everything. A clone taken before the recipe has run gets the recipe and makes its own icon on
 * first use. A clone taken after gets the made icon.
 */
#include "canvas/DeferredIconEngine.h"

#include <QPainter>

#include <utility>

DeferredIconEngine::DeferredIconEngine(Recipe recipe, bool knownNonNull)
    : m_recipe(std::move(recipe)), m_knownNonNull(knownNonNull)
{
}

QIcon DeferredIconEngine::icon(Recipe recipe, bool knownNonNull)
{
    return QIcon(new DeferredIconEngine(std::move(recipe), knownNonNull));
}

// The recipe runs at most once: after the exchange m_recipe is empty, so every later call returns
// m_icon at once. A recipe that gives a null icon leaves the icon null from then on.
const QIcon &DeferredIconEngine::made()
{
    if (m_recipe) {
        // Taken out first: a recipe that asks this icon again finds it made.
        const Recipe recipe = std::exchange(m_recipe, nullptr);
        m_icon = recipe();
    }
    return m_icon;
}

void DeferredIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    // The rectangle is already fitted to actualSize(); centring keeps it.
    made().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize DeferredIconEngine::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return made().actualSize(size, mode, state);
}

QPixmap DeferredIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    // At ratio 1 the made icon hands the request to its own engine as is.
    return made().pixmap(size, 1.0, mode, state);
}

// The icon is made first because made() assigns the recipe's result to m_icon, which would replace
// a pixmap added to a still-unmade icon.
void DeferredIconEngine::addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state)
{
    made();
    m_icon.addPixmap(pixmap, mode, state);
}

void DeferredIconEngine::addFile(const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    made();
    m_icon.addFile(fileName, size, mode, state);
}

QString DeferredIconEngine::key() const
{
    return QStringLiteral("DeferredIconEngine");
}

QIconEngine *DeferredIconEngine::clone() const
{
    // Before the recipe has run, m_icon is still empty and the copy holds the recipe. After it has
    // run, m_recipe is empty and the copy holds the made icon.
    auto *copy = new DeferredIconEngine(m_recipe, m_knownNonNull);
    copy->m_icon = m_icon;
    return copy;
}

QList<QSize> DeferredIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    return made().availableSizes(mode, state);
}

QString DeferredIconEngine::iconName()
{
    return made().name();
}

// Making is skipped only while the recipe is still pending and knownNonNull is set; in every other
// case answering runs the recipe.
bool DeferredIconEngine::isNull()
{
    if (m_recipe && m_knownNonNull)
        return false;
    return made().isNull();
}
