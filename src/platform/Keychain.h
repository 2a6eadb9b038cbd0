#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

// One secret item per service and account name in the user's keyring. A
// failed load reads as no item, a failed save or removal leaves things as
// they were; saveLater() says through `kept` whether the keyring took the
// item.
//
// load(), save() and remove() wait for their answer. The ...Later() forms
// are for the GUI thread, which must never wait on a keyring: they return at
// once and answer on the context object's thread, or never when the context
// is gone. A keyring may answer late or not at all (locked, prompting, hung);
// an implementation that talks to one gives up after a time limit and says
// so. The base forms below answer at once through the waiting calls, which
// suits keyrings that answer at once.
class Keychain
{
public:
    // How a write ended: `kept` is false when the keyring did not answer
    // within the time limit (the write was given up and may not have landed)
    // or answered that it did not take the item.
    using Written = std::function<void(bool kept)>;
    using Loaded = std::function<void(std::optional<QByteArray>)>;

    virtual ~Keychain() = default;

    virtual std::optional<QByteArray> load(const QString &service, const QString &account) = 0;
    // Replaces the item's data, or adds the item when there is none.
    virtual void save(const QString &service, const QString &account, const QByteArray &data) = 0;
    // Removing an item that does not exist is not an error.
    virtual void remove(const QString &service, const QString &account) = 0;

    // Calls made through the ...Later() forms reach the keyring in the order
    // they were made.
    virtual void loadLater(const QString &service, const QString &account, QObject *context, Loaded done)
    {
        const QPointer<QObject> guard(context);
        const std::optional<QByteArray> value = load(service, account);
        if (guard && done)
            done(value);
    }
    virtual void saveLater(const QString &service, const QString &account, const QByteArray &data,
                           QObject *context, Written done)
    {
        const QPointer<QObject> guard(context);
        save(service, account, data);
        if (guard && done)
            done(true);
    }
    virtual void removeLater(const QString &service, const QString &account) { remove(service, account); }
};
