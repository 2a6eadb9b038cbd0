#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The modal "open file" panels of the background choices (a photo, a video).
// Each runs modally and blocks until answered.
class OpenPanels
{
public:
    struct Request
    {
        QString title;
        // The text of the confirming button.
        QString acceptLabel;
        // The name of the file filter ("Images", "Videos").
        QString filterName;
        // The MIME types a file may have; the panel offers their file patterns.
        QStringList mimeTypes;
        // The folder the panel opens in; empty or missing: the home folder.
        QString startFolder;
    };

    virtual ~OpenPanels() = default;

    // The one chosen file's absolute path, or nothing when cancelled.
    virtual std::optional<QString> chooseFile(const Request &request) = 0;
};
