#pragma once

#include "model/PlainColorSwatch.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// A backdrop behind the capture: one flat colour, or the colours of a
// gradient in drawing order. Every construction takes a fresh id, and the id
// takes part in equality, so a backdrop equals only copies of itself.
// Stored presets refer to a backdrop by its name, never by its id.
struct BackdropPreset
{
    BackdropPreset(const QString &name, const QList<QColor> &colors, bool isPlain);
    // A copy of none(): the absence of a backdrop.
    BackdropPreset();

    QUuid id;
    QString name;
    QList<QColor> colors;
    bool isPlain = true;

    // "None": one clear colour, plain. Made once; its id is the same for the
    // whole run.
    static const BackdropPreset &none();
    // The sixteen built-in backdrops in display order, made once.
    static const QList<BackdropPreset> &gradients();
    // The sixteen named plain colours in display order, made once.
    static const QList<PlainColorSwatch> &plainSwatches();

    // A new flat backdrop of one colour, with a fresh id on every call.
    static BackdropPreset plain(const QString &name, const QColor &color);

    // The backdrop a stored preset names (exact, case-sensitive): "None" gives
    // none() itself, then the first built-in backdrop of that name (the
    // catalogue's own value), then a new plain backdrop made from the first
    // swatch of that name. Nothing when no name matches.
    static std::optional<BackdropPreset> preset(const QString &name);

    friend bool operator==(const BackdropPreset &a, const BackdropPreset &b)
    {
        return a.id == b.id && a.name == b.name && a.colors == b.colors && a.isPlain == b.isPlain;
    }
    friend bool operator!=(const BackdropPreset &a, const BackdropPreset &b) { return !(a == b); }
};
