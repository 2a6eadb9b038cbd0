// Account server load benchmark, against the server program with its real
// password hashing (PBKDF2, 210,000 rounds), one request per connection, all
// on 127.0.0.1. A failure is any request of a measured client without its
// expected status (a reset, a refusal, a time-out of 30 s); the figure is the
// 95th percentile of those clients' list requests. Phases:
//
//   baseline  160 clients list one user's presets five times each.
//   loaded    the same, while 40 clients sign in. baseline and loaded run
//             alternately, three times each, on one server; their medians
//             are printed.
//   drip      a fresh server; 1000 connections from a second loopback address
//             (127.0.0.2, one attacker) send request heads without a token
//             (half to a table with a 1 MB body declared, half to sign-up with
//             60 kB) and then drip their bodies, a byte a second; meanwhile 50
//             clients from 127.0.0.1 list their presets five times each.
//   heavy     a fresh server; one user with 500 presets of 256 KiB settings
//             lists them in a loop on 4 connections at once while 50 other
//             users list their own (a few small presets) five times each. The
//             heavy user reads on a thread of its own, so its 128 MB replies
//             do not slow the measured clients' reading; its lists count as
//             failures when they do not complete.
//   drip and heavy set their accounts up with 1000 PBKDF2 rounds (set-up is
//   not measured; they sign no one in while measuring).
//
// Each phase prints its failures, list p95 and the server's peak resident
// memory; the last line gives the worst of every phase:
//   account-load: <n> failures, list p95 <ms> ms, peak <MB> MB
//
//   bench_account_load [--server path]
//
// All clients come from loopback addresses, so the server runs with a sign-in
// allowance that does not stand in the way of 40 sign-ins from one address.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <sys/resource.h>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kClients = 200;
constexpr int kSignIns = 40;
constexpr int kListLoops = 5;
constexpr int kTimeoutMs = 30000;
const QByteArray kKey = "bench-key";

struct Outcome
{
    int status = 0; // 0: no reply (reset, closed, timed out)
    QByteArray body;
    qint64 ms = 0;
};

// One HTTP/1.1 request on a connection of its own. A large reply can be
// skimmed: only its start and its end are kept.
class Request : public QObject
{
public:
    Request(quint16 port, QByteArray text, std::function<void(const Outcome &)> done, bool skim = false)
        : m_text(std::move(text)), m_done(std::move(done))
    {
        m_timer.start();
        connect(&m_socket, &QTcpSocket::connected, this, [this] { m_socket.write(m_text); });
        connect(&m_socket, &QTcpSocket::readyRead, this, [this, skim] {
            m_reply += m_socket.readAll();
            if (skim && m_reply.size() > 1024 * 1024) {
                m_skimmed += m_reply.size() - 64 * 1024;
                m_reply = m_reply.left(32 * 1024) + m_reply.right(32 * 1024);
            }
        });
        connect(&m_socket, &QTcpSocket::disconnected, this, [this] { finish(); });
        connect(&m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (error != QAbstractSocket::RemoteHostClosedError)
                finish();
        });
        m_timeout.setSingleShot(true);
        connect(&m_timeout, &QTimer::timeout, this, [this] { finish(); });
        m_timeout.start(kTimeoutMs);
        m_socket.connectToHost(QHostAddress::LocalHost, port);
    }

private:
    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        m_timeout.stop();
        m_reply += m_socket.readAll();
        Outcome outcome;
        outcome.ms = m_timer.elapsed();
        const qsizetype end = m_reply.indexOf("\r\n\r\n");
        if (m_reply.startsWith("HTTP/1.1 ") && end > 0) {
            outcome.status = m_reply.mid(9, 3).toInt();
            outcome.body = m_reply.mid(end + 4);
            // A chunked body must have come to its end.
            if (m_reply.left(end).contains("Transfer-Encoding: chunked") && !m_reply.endsWith("\r\n0\r\n\r\n"))
                outcome.status = 0;
        }
        m_socket.abort();
        auto done = std::move(m_done);
        deleteLater();
        done(outcome);
    }

    QTcpSocket m_socket;
    QByteArray m_text;
    QByteArray m_reply;
    qint64 m_skimmed = 0;
    QElapsedTimer m_timer;
    QTimer m_timeout;
    bool m_finished = false;
    std::function<void(const Outcome &)> m_done;
};

QByteArray post(const QByteArray &path, const QByteArray &body)
{
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + kKey
        + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray list(const QByteArray &token)
{
    return "GET /rest/v1/velmorax_presets?select=*&order=updated_at.desc HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: "
        + kKey + "\r\nAuthorization: Bearer " + token + "\r\nConnection: close\r\n\r\n";
}

QByteArray credentials(int user)
{
    return QStringLiteral(R"({"email":"bench%1@example.com","password":"password-%1"})").arg(user).toUtf8();
}

// Runs the requests one client makes, one after another.
void runClient(quint16 port, std::vector<QByteArray> texts, int expected,
               std::function<void(const Outcome &)> each, std::function<void()> done)
{
    if (texts.empty()) {
        done();
        return;
    }
    QByteArray text = texts.front();
    texts.erase(texts.begin());
    new Request(port, text, [=](const Outcome &outcome) {
        Outcome checked = outcome;
        if (checked.status != expected)
            checked.status = -std::max(1, checked.status);
        each(checked);
        runClient(port, texts, expected, each, done);
    });
}

struct Results
{
    int failures = 0;
    std::vector<qint64> listMs;
};

// Starts every client at once and returns when all are done.
Results crowd(quint16 port, const QByteArray &token, int signIns, int listers)
{
    Results results;
    int running = signIns + listers;
    QEventLoop loop;
    auto clientDone = [&] {
        if (--running == 0)
            loop.quit();
    };
    for (int i = 0; i < signIns; ++i) {
        runClient(port, {post("/auth/v1/token?grant_type=password", credentials(i))}, 200,
                  [&](const Outcome &o) { results.failures += o.status < 0; }, clientDone);
    }
    for (int i = 0; i < listers; ++i) {
        runClient(port, std::vector<QByteArray>(kListLoops, list(token)), 200,
                  [&](const Outcome &o) {
                      results.failures += o.status < 0;
                      if (o.status > 0)
                          results.listMs.push_back(o.ms);
                  },
                  clientDone);
    }
    if (running > 0)
        loop.exec();
    return results;
}

qint64 p95(std::vector<qint64> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, (values.size() * 95 + 99) / 100 - 1)];
}

int fail(const char *message)
{
    std::fprintf(stderr, "account-load: %s\n", message);
    return 1;
}

qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// The server program on a free loopback port with a database of its own.
struct Server
{
    bool start(const QString &program, const QStringList &extra)
    {
        const QString ready = dir.filePath(QStringLiteral("ready"));
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, QStringList{QStringLiteral("--database"), dir.filePath(QStringLiteral("accounts.sqlite")),
                                           QStringLiteral("--ready-file"), ready, QStringLiteral("--publishable-key"),
                                           QString::fromLatin1(kKey), QStringLiteral("--sign-in-attempts-per-minute"),
                                           QStringLiteral("100000")}
                                   + extra);
        if (!process.waitForStarted())
            return false;
        QElapsedTimer waiting;
        waiting.start();
        while (QFileInfo(ready).size() == 0 && waiting.elapsed() < 30000)
            process.waitForFinished(50);
        QFile readyFile(ready);
        if (!readyFile.open(QIODevice::ReadOnly))
            return false;
        port = quint16(QUrl(QString::fromUtf8(readyFile.readAll()).trimmed()).port());
        return port != 0;
    }
    // The peak resident memory so far, in MB.
    qint64 peakMB() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return (line.mid(6).trimmed().split(' ').first().toLongLong() + 1023) / 1024;
        }
        return -1;
    }
    ~Server()
    {
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
        process.waitForFinished();
    }

    QTemporaryDir dir;
    QProcess process;
    quint16 port = 0;
};

QByteArray accessToken(const Outcome &outcome)
{
    return QJsonDocument::fromJson(outcome.body).object().value(QStringLiteral("access_token")).toString().toUtf8();
}

// Signs up users first..last-1 at once; their access tokens, in order (empty
// for a failure).
std::vector<QByteArray> signUpAll(quint16 port, int first, int last)
{
    std::vector<QByteArray> tokens(last - first);
    int running = last - first;
    QEventLoop loop;
    for (int i = first; i < last; ++i) {
        new Request(port, post("/auth/v1/signup", credentials(i)), [&, i](const Outcome &o) {
            if (o.status == 200)
                tokens[i - first] = accessToken(o);
            if (--running == 0)
                loop.quit();
        });
    }
    if (running > 0)
        loop.exec();
    return tokens;
}

QByteArray postWith(const QByteArray &path, const QByteArray &token, const QByteArray &body)
{
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + kKey + "\r\nAuthorization: Bearer " + token
        + "\r\nContent-Type: application/json\r\nPrefer: return=minimal\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Runs one request and waits for it.
Outcome once(quint16 port, const QByteArray &text)
{
    Outcome result;
    QEventLoop loop;
    new Request(port, text, [&](const Outcome &o) {
        result = o;
        loop.quit();
    });
    loop.exec();
    return result;
}

// Clients that each list their own presets kListLoops times, all at once.
Results listEach(quint16 port, const std::vector<QByteArray> &tokens)
{
    Results results;
    int running = int(tokens.size());
    QEventLoop loop;
    for (const QByteArray &token : tokens) {
        runClient(port, std::vector<QByteArray>(kListLoops, list(token)), 200,
                  [&](const Outcome &o) {
                      results.failures += o.status < 0;
                      if (o.status < 0)
                          std::fprintf(stderr, "account-load: a list failed with status %d after %lld ms\n", -o.status,
                                       static_cast<long long>(o.ms));
                      if (o.status > 0)
                          results.listMs.push_back(o.ms);
                  },
                  [&] {
                      if (--running == 0)
                          loop.quit();
                  });
    }
    if (running > 0)
        loop.exec();
    return results;
}

// A connection that sends a request head without a token and then its body a
// byte a second, from another loopback address.
class Drip : public QObject
{
public:
    Drip(quint16 port, int index)
    {
        m_head = index % 2 == 0
            ? "POST /rest/v1/velmorax_presets HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + kKey
                + "\r\nContent-Type: application/json\r\nContent-Length: 1000000\r\n\r\n"
            : "POST /auth/v1/signup HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + kKey
                + "\r\nContent-Type: application/json\r\nContent-Length: 60000\r\n\r\n";
        m_socket.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0);
        connect(&m_socket, &QTcpSocket::connected, this, [this] { m_socket.write(m_head); });
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] { m_socket.readAll(); });
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_socket.state() == QAbstractSocket::ConnectedState)
                m_socket.write("{");
        });
        m_timer.start(1000);
        m_socket.connectToHost(QHostAddress::LocalHost, port);
    }

private:
    QByteArray m_head;
    QTcpSocket m_socket;
    QTimer m_timer;
};

struct Phase
{
    const char *name;
    Results results;
    qint64 peakMB = -1;
};

void report(const Phase &phase)
{
    std::printf("account-load: %s: %d failures, list p95 %lld ms, peak %lld MB\n", phase.name, phase.results.failures,
                static_cast<long long>(p95(phase.results.listMs)), static_cast<long long>(phase.peakMB));
    std::fflush(stdout);
}

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

Phase heavyPhase(const QString &program)
{
    Phase phase{"heavy", {}, -1};
    Server server;
    if (!server.start(program, {QStringLiteral("--pbkdf2-iterations"), QStringLiteral("1000")})) {
        phase.results.failures = -1;
        return phase;
    }
    std::vector<QByteArray> tokens = signUpAll(server.port, 200, 251);
    const QByteArray heavy = tokens.front();
    tokens.erase(tokens.begin());
    // 500 presets of 256 KiB settings, three to a request.
    const QString blob(256 * 1024 - 16, QLatin1Char('x'));
    for (int i = 0; i < 500; i += 3) {
        QByteArray rows = "[";
        for (int j = i; j < std::min(i + 3, 500); ++j) {
            if (j > i)
                rows += ",";
            rows += QStringLiteral("{\"name\":\"heavy %1\",\"settings\":{\"blob\":\"%2\"}}").arg(j).arg(blob).toUtf8();
        }
        rows += "]";
        if (once(server.port, postWith("/rest/v1/velmorax_presets", heavy, rows)).status != 201) {
            phase.results.failures = -1;
            return phase;
        }
    }
    for (const QByteArray &token : tokens) {
        for (int j = 0; j < 3; ++j)
            once(server.port, postWith("/rest/v1/velmorax_presets", token, "{\"name\":\"small\",\"settings\":{\"a\":1}}"));
    }
    // The heavy user lists in a loop, 4 at a time, until the others are done:
    // a client of its own, on a thread of its own, so that reading its large
    // replies does not delay the measured clients.
    QThread heavyThread;
    QObject heavyContext;
    heavyContext.moveToThread(&heavyThread);
    heavyThread.start();
    std::atomic<bool> stop = false;
    std::atomic<int> heavyFailures = 0;
    std::atomic<int> heavyLists = 0;
    std::atomic<int> heavyRunning = 0;
    std::atomic<qint64> heavySlowest = 0;
    const quint16 port = server.port;
    std::function<void()> heavyLoop = [&] {
        if (stop)
            return;
        ++heavyRunning;
        new Request(
            port, list(heavy),
            [&](const Outcome &o) {
                ++heavyLists;
                heavyFailures += o.status != 200;
                heavySlowest = std::max<qint64>(heavySlowest, o.ms);
                --heavyRunning;
                heavyLoop();
            },
            true);
    };
    for (int i = 0; i < 4; ++i)
        QMetaObject::invokeMethod(&heavyContext, heavyLoop, Qt::QueuedConnection);
    wait(1000); // the heavy lists are under way
    phase.results = listEach(server.port, tokens);
    stop = true;
    // The heavy lists under way end too, and count.
    while (heavyRunning > 0)
        wait(50);
    phase.results.failures += heavyFailures;
    phase.peakMB = server.peakMB();
    std::printf("account-load: heavy: %d lists of 500 x 256 KiB, %d failed, the slowest took %lld ms\n",
                int(heavyLists), int(heavyFailures), static_cast<long long>(heavySlowest));
    heavyThread.quit();
    heavyThread.wait();
    return phase;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption serverOption(QStringLiteral("server"), QStringLiteral("The server program."),
                                          QStringLiteral("path"),
                                          QStringLiteral(VELMORAX_RUNTIME_DIR "/velmorax-account-server"));
    const QCommandLineOption onlyOption(QStringLiteral("only"), QStringLiteral("Run only this phase (crowd, drip or heavy)."),
                                        QStringLiteral("phase"));
    parser.addOptions({serverOption, onlyOption});
    parser.addHelpOption();
    parser.process(app);
    const QString program = parser.value(serverOption);
    const QString only = parser.value(onlyOption);

    // The drip phase holds over a thousand sockets in this process.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < 4096) {
        files.rlim_cur = std::min<rlim_t>(4096, files.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &files);
    }

    std::vector<Phase> phases;

    // baseline and loaded, alternately, on one server.
    if (only.isEmpty() || only == QLatin1String("crowd")) {
        Server server;
        if (!server.start(program, {}))
            return fail("the server did not start");
        const std::vector<QByteArray> tokens = signUpAll(server.port, 0, kSignIns + 1);
        if (std::count(tokens.begin(), tokens.end(), QByteArray()) > 0)
            return fail("the accounts could not be made");
        const QByteArray token = tokens.back();
        std::vector<qint64> baseP95;
        std::vector<qint64> loadedP95;
        Phase baseline{"baseline (median of 3)", {}, -1};
        Phase loaded{"loaded (median of 3)", {}, -1};
        for (int sample = 0; sample < 3; ++sample) {
            const Results b = crowd(server.port, token, 0, kClients - kSignIns);
            const Results l = crowd(server.port, token, kSignIns, kClients - kSignIns);
            baseline.results.failures += b.failures;
            loaded.results.failures += l.failures;
            baseP95.push_back(p95(b.listMs));
            loadedP95.push_back(p95(l.listMs));
        }
        // The p95 of a single value is that value: the median of the samples.
        baseline.results.listMs = {median(baseP95)};
        loaded.results.listMs = {median(loadedP95)};
        baseline.peakMB = loaded.peakMB = server.peakMB();
        report(baseline);
        report(loaded);
        phases.push_back(baseline);
        phases.push_back(loaded);
    }

    // drip: a fresh server.
    if (only.isEmpty() || only == QLatin1String("drip")) {
        Server server;
        if (!server.start(program, {QStringLiteral("--pbkdf2-iterations"), QStringLiteral("1000")}))
            return fail("the server did not start");
        const std::vector<QByteArray> tokens = signUpAll(server.port, 100, 150);
        if (std::count(tokens.begin(), tokens.end(), QByteArray()) > 0)
            return fail("the accounts could not be made");
        for (const QByteArray &token : tokens)
            once(server.port, postWith("/rest/v1/velmorax_presets", token, "{\"name\":\"mine\",\"settings\":{\"a\":1}}"));
        std::vector<std::unique_ptr<Drip>> drips;
        for (int i = 0; i < 1000; ++i)
            drips.push_back(std::make_unique<Drip>(server.port, i));
        wait(3000); // connected and dripping
        Phase drip{"drip", listEach(server.port, tokens), -1};
        drip.peakMB = server.peakMB();
        drips.clear();
        report(drip);
        phases.push_back(drip);
    }

    if (only.isEmpty() || only == QLatin1String("heavy")) {
        const Phase heavy = heavyPhase(program);
        if (heavy.results.failures < 0)
            return fail("the heavy user's presets could not be stored");
        report(heavy);
        phases.push_back(heavy);
    }

    int failures = 0;
    qint64 worstP95 = 0;
    qint64 worstPeak = 0;
    for (const Phase &phase : phases) {
        failures = std::max(failures, phase.results.failures);
        worstP95 = std::max(worstP95, p95(phase.results.listMs));
        worstPeak = std::max(worstPeak, phase.peakMB);
    }
    std::printf("account-load: %d failures, list p95 %lld ms, peak %lld MB\n", failures, static_cast<long long>(worstP95),
                static_cast<long long>(worstPeak));
    return 0;
}
