#pragma once

#include <QObject>

// What the editor window needs of the screen-recording permission: whether
// captures may be real, and a way to stop the permission polling.
class PermissionStore : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isReady() const = 0;
    // Stops the polling for the permission, if any runs; harmless otherwise.
    virtual void endPermissionMonitoring() = 0;

signals:
    // Announced on every assignment of isReady, also an unchanged one.
    void isReadyAssigned();
};
