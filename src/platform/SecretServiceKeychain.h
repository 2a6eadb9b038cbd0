#pragma once

#include "platform/Keychain.h"

#include <memory>

// The desktop's Secret Service (GNOME Keyring, KWallet, KeePassXC, ...) over
// D-Bus, through libsecret. Items go to the default collection, found by the
// attributes "service" and "account".
//
// Every call runs on a worker thread of its own, one after another in the
// order they were made, and has a time limit: a keyring that is locked,
// prompting or hung cannot hold up the caller for longer. A call past its
// limit is cancelled: a load then reads as no item, a write reports `kept`
// false, as does a write the keyring refuses. The waiting forms wait at most
// the limit, counted from the call; the ...Later() forms return at once and
// their limit counts from when the call reaches the keyring, so a call
// queued behind one that waits for its user is not given up unmade.
//
// A keyring may ask its user first (to unlock it, or to choose a password
// for a new keyring when there is none): the ...Later() lookups and stores,
// which nobody waits on, leave them the time a person takes. A removal
// supersedes the stores of the same item before it: they are dropped, or
// cancelled (with the question they asked) when already under way.
//
// The worker thread (and libsecret with its own bus connection) can wait:
// made with Start::onStart, the keychain queues the ...Later() calls until
// start(); a waiting call starts it at once.
class SecretServiceKeychain : public Keychain
{
public:
    // The waiting writes and every removal; a keyring that answers at all
    // does so in well under a second.
    static constexpr int defaultWriteLimitMs = 5000;
    // Lookups, and the stores of saveLater(): the keyring may ask its user
    // for a password first, and nobody waits on them.
    static constexpr int defaultPromptLimitMs = 120000;

    enum class Start { now, onStart };

    explicit SecretServiceKeychain(int writeLimitMs = defaultWriteLimitMs, int promptLimitMs = defaultPromptLimitMs,
                                   Start start = Start::now);
    ~SecretServiceKeychain() override;

    // Makes the worker thread, which takes the queued calls; later calls do nothing.
    void start();
    bool isStarted() const { return m_started; }

    std::optional<QByteArray> load(const QString &service, const QString &account) override;
    void save(const QString &service, const QString &account, const QByteArray &data) override;
    void remove(const QString &service, const QString &account) override;

    void loadLater(const QString &service, const QString &account, QObject *context, Loaded done) override;
    void saveLater(const QString &service, const QString &account, const QByteArray &data, QObject *context,
                   Written done) override;
    void removeLater(const QString &service, const QString &account) override;

private:
    struct Worker;
    std::shared_ptr<Worker> m_worker;
    bool m_started = false;
    int m_writeLimitMs;
    int m_promptLimitMs;
};
