#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// Application-wide notifications by name. post() delivers synchronously to
// every receiver connected at that moment, in connection order, before it
// returns. Main thread only.
class NotificationHub : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void post(const QString &name, const QVariant &payload = {}) { emit posted(name, payload); }

    // Connects fn to the notifications called name for as long as receiver lives.
    template<typename Fn>
    QMetaObject::Connection observe(const QString &name, const QObject *receiver, Fn fn)
    {
        return connect(this, &NotificationHub::posted, receiver,
                       [name, fn = std::move(fn)](const QString &posted, const QVariant &payload) {
                           if (posted == name)
                               fn(payload);
                       });
    }

signals:
    void posted(const QString &name, const QVariant &payload);
};
