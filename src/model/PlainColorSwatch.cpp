/*
 * Each construction draws a new random id through QUuid::createUuid.
 */
#include "model/PlainColorSwatch.h"

PlainColorSwatch::PlainColorSwatch(const QString &name, const QColor &color)
    : id(QUuid::createUuid())
    , name(name)
    , color(color)
{
}
