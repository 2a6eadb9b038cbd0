#pragma once

#include <QColor>
#include <QString>
#include <QUuid>

// A named flat colour of the plain-colour grid. Every construction takes a
// fresh id; swatches have no equality of their own.
struct PlainColorSwatch
{
    PlainColorSwatch(const QString &name, const QColor &color);

    QUuid id;
    QString name;
    QColor color;
};
