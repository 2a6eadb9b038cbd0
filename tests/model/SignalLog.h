#pragma once

#include <QMetaMethod>
#include <QObject>
#include <QStringList>

// Records, in order, the names of every signal a store emits that it declares
// itself (willChange and each ...Changed), so tests can check the order of
// notifications against the order of writes.
class SignalLog : public QObject
{
    Q_OBJECT

public:
    explicit SignalLog(QObject *store)
    {
        const QMetaObject *mo = store->metaObject();
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("hit()"));
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
            const QMetaMethod m = mo->method(i);
            if (m.methodType() == QMetaMethod::Signal && m.parameterCount() == 0)
                connect(store, m, this, slot);
        }
    }

    QStringList entries;

    // The ...Changed entries only.
    QStringList changes() const
    {
        QStringList out;
        for (const QString &e : entries) {
            if (e != QLatin1String("willChange"))
                out << e;
        }
        return out;
    }
    int writes() const { return int(entries.count(QStringLiteral("willChange"))); }
    void clear() { entries.clear(); }

public slots:
    void hit() { entries << QString::fromLatin1(sender()->metaObject()->method(senderSignalIndex()).name()); }
};
