#pragma once

#include "platform/OpenPanels.h"

#include <QPointer>

class QWidget;

// OpenPanels on Qt's own file dialog: the desktop's native one ignores the
// accept label. One file, no folders; it opens in the request's folder, and
// in the home folder when that is not given or no longer there (never in
// the folder the program was started from).
class QtOpenPanels : public OpenPanels
{
public:
    // The panel belongs to `parent` when it is given and still alive, else
    // to the window it is opened from (DialogLayer::ownerForNewDialog()).
    explicit QtOpenPanels(QWidget *parent = nullptr);

    std::optional<QString> chooseFile(const Request &request) override;

    // "Images (*.png *.jpg …)": the file patterns of every MIME type in one
    // filter, each pattern once, in the order of the types.
    static QString nameFilter(const QString &filterName, const QStringList &mimeTypes);
    // The MIME types of the pictures this program decodes.
    static QStringList imageMimeTypes();
    // Every video MIME type the system knows, MPEG-4 and QuickTime first.
    static QStringList videoMimeTypes();

private:
    QPointer<QWidget> m_parent;
};
