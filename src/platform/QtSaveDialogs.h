#pragma once

#include "platform/SaveDialogs.h"

#include <QPointer>

class QWidget;

// SaveDialogs on Qt's own file dialog (never the desktop's native one, which
// ignores the accept label and cannot show the message).
class QtSaveDialogs : public SaveDialogs
{
public:
    // Dialogs belong to `parent` when it is given and still alive, else to
    // the window they are opened from (DialogLayer::ownerForNewDialog()).
    explicit QtSaveDialogs(QWidget *parent = nullptr);

    std::optional<QString> savePath(const SaveRequest &request) override;
    std::optional<QString> chooseFolder(const QString &title, const QString &message, const QString &acceptLabel,
                                        const QString &startFolder) override;
    void setBusy(bool busy) override;

private:
    QWidget *owner() const;

    QPointer<QWidget> m_parent;
    bool m_busy = false;
};
