// Whether the desktop has a tray is asked in the two places a tray can be:
// a StatusNotifier watcher with a host registered on the session bus, or an
// XEmbed host owning the X tray selection. The question is put early and
// answered at the next isAvailable(); anything else is no tray. From then on
// both places are followed: a tray that comes later (a panel started after
// the program) or goes is announced, and the answer follows it.
//
// The suite runs its own session bus (dbus-daemon) and serves the watcher
// from a thread of its own, as another program would.
#include "platform/SystemTray.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

// The part of a StatusNotifier watcher the question reads. From the
// `holdFrom`th question on (0: never) its answer waits until release(); once
// such an answer has gone out, the watcher says so on the bus (AnswerSent).
class WatcherObject : public QObject
{
    Q_OBJECT
public:
    WatcherObject(bool hostRegistered, int holdFrom) : m_hostRegistered(hostRegistered), m_holdFrom(holdFrom) {}
    // On the watcher's thread, for every question.
    bool answer()
    {
        const int asked = ++m_asked;
        if (m_holdFrom > 0 && asked >= m_holdFrom) {
            m_release.acquire();
            // After the answer: it goes out before the thread turns again.
            QMetaObject::invokeMethod(this, &WatcherObject::answerSent, Qt::QueuedConnection);
        }
        return m_hostRegistered;
    }
    int asked() const { return m_asked; }
    void release() { m_release.release(); }
    void registerHost()
    {
        m_hostRegistered = true;
        emit hostAdded();
    }

signals:
    void hostAdded();
    void answerSent();

private:
    bool m_hostRegistered;
    const int m_holdFrom;
    std::atomic<int> m_asked{0};
    QSemaphore m_release;
};

class WatcherAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isStatusNotifierHostRegistered)

public:
    explicit WatcherAdaptor(WatcherObject *watcher) : QDBusAbstractAdaptor(watcher), m_watcher(watcher)
    {
        connect(watcher, &WatcherObject::hostAdded, this, &WatcherAdaptor::StatusNotifierHostRegistered);
        connect(watcher, &WatcherObject::answerSent, this, &WatcherAdaptor::AnswerSent);
    }
    bool isStatusNotifierHostRegistered() const { return m_watcher->answer(); }

signals:
    void StatusNotifierHostRegistered();
    void AnswerSent();

private:
    WatcherObject *m_watcher;
};

// A watcher on the bus, answering from its own thread (the main thread is
// the one waiting for the answer).
class Watcher
{
public:
    Watcher(const QString &address, bool hostRegistered, int holdFrom = 0)
    {
        m_thread.start();
        m_object = new WatcherObject(hostRegistered, holdFrom);
        new WatcherAdaptor(m_object);
        m_object->moveToThread(&m_thread);
        m_bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, QStringLiteral("watcher")));
        m_ok = m_bus->isConnected() && m_bus->registerObject(QStringLiteral("/StatusNotifierWatcher"), m_object)
            && m_bus->registerService(watcherService);
    }
    ~Watcher()
    {
        m_object->release();
        m_bus->unregisterService(watcherService);
        m_bus->unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        m_bus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
        QMetaObject::invokeMethod(m_object, &QObject::deleteLater);
        m_thread.quit();
        m_thread.wait();
    }
    bool ok() const { return m_ok; }
    // A host (a panel's tray) registers with the watcher, which says so on the bus.
    void registerHost() { QMetaObject::invokeMethod(m_object, &WatcherObject::registerHost); }
    int asked() const { return m_object->asked(); }
    // Lets a held answer go.
    void release() { m_object->release(); }
    // Gives its name up on the bus (as a panel that quits does), even while
    // an answer is held.
    bool leave() { return m_bus->interface()->unregisterService(watcherService).value(); }

private:
    QThread m_thread;
    WatcherObject *m_object = nullptr;
    std::unique_ptr<QDBusConnection> m_bus;
    bool m_ok = false;
};

// Counts a signal.
class Counter : public QObject
{
    Q_OBJECT
public:
    int count = 0;
public slots:
    void add() { ++count; }
};

// Holds the X tray selection of screen 0 for as long as it lives.
class XTraySelection
{
public:
    XTraySelection() : m_c(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_c))
            return;
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const QByteArray name = "_NET_SYSTEM_TRAY_S0";
        auto *atom = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, quint16(name.size()), name.constData()),
                                           nullptr);
        if (!atom)
            return;
        xcb_set_selection_owner(m_c, m_window, atom->atom, XCB_CURRENT_TIME);
        auto *owner = xcb_get_selection_owner_reply(m_c, xcb_get_selection_owner(m_c, atom->atom), nullptr);
        m_ok = owner && owner->owner == m_window;
        std::free(owner);
        std::free(atom);
    }
    ~XTraySelection() { xcb_disconnect(m_c); } // the selection goes with its window
    bool ok() const { return m_ok; }

private:
    xcb_connection_t *m_c;
    xcb_window_t m_window = 0;
    bool m_ok = false;
};

} // namespace

class TestSystemTray : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void answersWhereATrayIs_data();
    void answersWhereATrayIs();
    void followsTraysThatComeAndGo_data();
    void followsTraysThatComeAndGo();
    void answerFromAWatcherThatWentCountsNot();

private:
    QProcess m_bus;
    QString m_address;
};

void TestSystemTray::initTestCase()
{
    VELMORAX_REQUIRE_X11();
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        QSKIP("needs dbus-daemon (scripts/install-deps)");
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QVERIFY(m_bus.waitForStarted(5000));
    QVERIFY(m_bus.waitForReadyRead(5000));
    m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
    QVERIFY(!m_address.isEmpty());
    // Before anything in this process reaches for the session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    QVERIFY(QDBusConnection::sessionBus().isConnected());
}

void TestSystemTray::cleanupTestCase()
{
    m_bus.terminate();
    m_bus.waitForFinished(5000);
}

void TestSystemTray::answersWhereATrayIs_data()
{
    QTest::addColumn<int>("watcher"); // 0: none, 1: without a host, 2: with a host
    QTest::addColumn<bool>("xTray");
    QTest::addColumn<bool>("available");
    QTest::newRow("nothing") << 0 << false << false;
    QTest::newRow("watcher without a host") << 1 << false << false;
    QTest::newRow("watcher with a host") << 2 << false << true;
    QTest::newRow("X tray selection owned") << 0 << true << true;
    QTest::newRow("X tray beside a hostless watcher") << 1 << true << true;
}

void TestSystemTray::answersWhereATrayIs()
{
    QFETCH(int, watcher);
    QFETCH(bool, xTray);
    QFETCH(bool, available);
    std::unique_ptr<Watcher> bus;
    if (watcher > 0) {
        bus = std::make_unique<Watcher>(m_address, watcher == 2);
        QVERIFY(bus->ok());
    }
    std::unique_ptr<XTraySelection> selection;
    if (xTray) {
        selection = std::make_unique<XTraySelection>();
        QVERIFY(selection->ok());
    }

    // A busy bus may answer the first question late: the tray is then
    // found when the answer comes.
    QtSystemTray tray;
    QTRY_COMPARE(tray.isAvailable(), available);
}

namespace {

enum class Change { watcherWithHostComes, hostRegistersWithTheWatcher, watcherGoes, xTrayComes, xTrayGoes };

} // namespace

Q_DECLARE_METATYPE(Change)

void TestSystemTray::followsTraysThatComeAndGo_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("available");
    QTest::newRow("a watcher with a host comes") << Change::watcherWithHostComes << true;
    QTest::newRow("a host registers with the watcher") << Change::hostRegistersWithTheWatcher << true;
    QTest::newRow("the watcher goes") << Change::watcherGoes << false;
    QTest::newRow("an X tray comes") << Change::xTrayComes << true;
    QTest::newRow("the X tray goes") << Change::xTrayGoes << false;
}

// A tray that comes after the program, or goes, is announced, and the
// answer follows it.
void TestSystemTray::followsTraysThatComeAndGo()
{
    QFETCH(Change, change);
    QFETCH(bool, available);
    std::unique_ptr<Watcher> bus;
    std::unique_ptr<XTraySelection> selection;
    if (change == Change::hostRegistersWithTheWatcher || change == Change::watcherGoes) {
        bus = std::make_unique<Watcher>(m_address, change == Change::watcherGoes);
        QVERIFY(bus->ok());
    }
    if (change == Change::xTrayGoes) {
        selection = std::make_unique<XTraySelection>();
        QVERIFY(selection->ok());
    }

    QtSystemTray tray;
    QTRY_COMPARE(tray.isAvailable(), !available);
    QSignalSpy changed(&tray, &SystemTray::trayChanged);
    switch (change) {
    case Change::watcherWithHostComes:
        bus = std::make_unique<Watcher>(m_address, true);
        QVERIFY(bus->ok());
        break;
    case Change::hostRegistersWithTheWatcher:
        bus->registerHost();
        break;
    case Change::watcherGoes:
        bus.reset();
        break;
    case Change::xTrayComes:
        selection = std::make_unique<XTraySelection>();
        QVERIFY(selection->ok());
        break;
    case Change::xTrayGoes:
        selection.reset();
        break;
    }
    QTRY_VERIFY(!changed.isEmpty());
    QTRY_COMPARE(tray.isAvailable(), available);
}

// The watcher answers that a host is there and then leaves the bus; its
// answer reaches the program after the news of its leaving. The answer,
// older than that news, changes nothing: there is no tray.
void TestSystemTray::answerFromAWatcherThatWentCountsNot()
{
    Counter answerSent;
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY(bus.connect(QString(), QStringLiteral("/StatusNotifierWatcher"), watcherService,
                        QStringLiteral("AnswerSent"), &answerSent, SLOT(add())));
    // The bus has taken the match in before anything is sent.
    QVERIFY(bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus")).value());

    // The first question is answered at once, the next one (as the
    // program starts to follow the bus) only when released.
    Watcher watcher(m_address, true, 2);
    QVERIFY(watcher.ok());
    QtSystemTray tray;
    QTRY_VERIFY(tray.isAvailable());
    QSignalSpy changed(&tray, &SystemTray::trayChanged);
    QTRY_VERIFY(watcher.asked() >= 2);
    QVERIFY(watcher.leave());
    QTRY_VERIFY(!changed.isEmpty());
    QVERIFY(!tray.isAvailable());

    // The held answer ("a host is there") goes out and reaches the program
    // before the watcher's next word does.
    watcher.release();
    QTRY_VERIFY(answerSent.count > 0);
    QVERIFY2(!tray.isAvailable(), "a watcher that left is taken for a tray");
}

QTEST_MAIN(TestSystemTray)
#include "tst_systemtray_x11.moc"
