#pragma once

#include "model/StrictJson.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// One editor look as a cloud preset stores it: the backdrop, wallpaper or
// background picture, the surface measures, the default tool strengths, a few
// carried switches, the export format, the ratio and the alignment.
//
// JSON form: one object whose keys are the field names. The 23 required keys
// must be present with the right JSON type (no defaults; null is a failure);
// the two optional strings read as absent when missing or null and are
// written only when present. Unknown keys are ignored. Members are written in
// field order.
struct EditorPresetSettings
{
    QString selectedPresetName;
    std::optional<QString> selectedWallpaperID;
    std::optional<QString> customBackgroundImagePath;
    double padding = 0;
    double inset = 0;
    double shadow = 0;
    double cornerRadius = 0;
    double imageCornerRadius = 0;
    double pixelationScale = 0;
    double blurRadius = 0;
    double annotationStroke = 0;
    double spotlightDim = 0;
    double fillOpacity = 0;
    double textScale = 0;
    bool autoBalance = false;
    bool showCursor = false;
    bool showClicks = false;
    bool showKeystrokes = false;
    bool hideDesktopClutter = false;
    double clickSize = 0;
    QString exportFormat;
    QString ratio;
    QString alignmentKey;
    QString quickOverlayPosition;
    double overlayAutoClose = 0;

    friend bool operator==(const EditorPresetSettings &, const EditorPresetSettings &) = default;

    // Reads a record; on failure returns nothing and, when error is given,
    // names the faulty key.
    static std::optional<EditorPresetSettings> fromJson(const QJsonObject &object, QString *error = nullptr);
    static std::optional<EditorPresetSettings> fromJson(const QByteArray &bytes, QString *error = nullptr);

    // The ordered JSON object, for embedding in a larger record. Not valid
    // (isValid() false) when a number is not finite.
    StrictJson::OrderedJsonObject toOrderedJson() const;
    // Compact JSON bytes in field order; nothing when a number is not finite,
    // since JSON cannot hold it.
    std::optional<QByteArray> toJson() const;
};
