// Account server load benchmark. 200 clients at once against the server
// program with its real password hashing (PBKDF2, 210,000 rounds): 40 sign
// in, 160 list their presets five times each, one request per connection.
// A failure is any request without its expected status (a reset, a refusal,
// a time-out of 30 s). The figure is the 95th percentile of the list
// requests' times; the same lists without the sign-ins are the baseline,
// measured first in the same run.
//
//   bench_account_load [--server path]
//
// All clients come from 127.0.0.1, so the server runs with a sign-in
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
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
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

// One HTTP/1.1 request on a connection of its own.
class Request : public QObject
{
public:
    Request(quint16 port, QByteArray text, std::function<void(const Outcome &)> done)
        : m_text(std::move(text)), m_done(std::move(done))
    {
        m_timer.start();
        connect(&m_socket, &QTcpSocket::connected, this, [this] { m_socket.write(m_text); });
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] { m_reply += m_socket.readAll(); });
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
        }
        m_socket.abort();
        auto done = std::move(m_done);
        deleteLater();
        done(outcome);
    }

    QTcpSocket m_socket;
    QByteArray m_text;
    QByteArray m_reply;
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption serverOption(QStringLiteral("server"), QStringLiteral("The server program."),
                                          QStringLiteral("path"),
                                          QStringLiteral(VELMORAX_RUNTIME_DIR "/velmorax-account-server"));
    parser.addOption(serverOption);
    parser.addHelpOption();
    parser.process(app);

    QTemporaryDir dir;
    const QString ready = dir.filePath(QStringLiteral("ready"));
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(parser.value(serverOption),
                 {QStringLiteral("--database"), dir.filePath(QStringLiteral("accounts.sqlite")),
                  QStringLiteral("--ready-file"), ready, QStringLiteral("--publishable-key"), QString::fromLatin1(kKey),
                  QStringLiteral("--sign-in-attempts-per-minute"), QStringLiteral("1000")});
    if (!server.waitForStarted())
        return fail("the server did not start");
    QElapsedTimer waiting;
    waiting.start();
    while (QFileInfo(ready).size() == 0 && waiting.elapsed() < 30000)
        server.waitForFinished(50);
    QFile readyFile(ready);
    if (!readyFile.open(QIODevice::ReadOnly))
        return fail("the server did not report its address");
    const quint16 port = quint16(QUrl(QString::fromUtf8(readyFile.readAll()).trimmed()).port());

    // The accounts: 40 to sign in, and one whose presets are listed.
    int setupFailures = 0;
    QByteArray token;
    {
        int running = kSignIns + 1;
        QEventLoop loop;
        for (int i = 0; i <= kSignIns; ++i) {
            new Request(port, post("/auth/v1/signup", credentials(i)), [&, i](const Outcome &o) {
                setupFailures += o.status != 200;
                if (i == kSignIns)
                    token = QJsonDocument::fromJson(o.body).object().value(QStringLiteral("access_token")).toString().toUtf8();
                if (--running == 0)
                    loop.quit();
            });
        }
        loop.exec();
    }
    if (setupFailures > 0 || token.isEmpty())
        return fail("the accounts could not be made");

    const Results baseline = crowd(port, token, 0, kClients - kSignIns);
    std::printf("account-load: baseline without sign-ins: %d failures, list p95 %lld ms\n", baseline.failures,
                static_cast<long long>(p95(baseline.listMs)));
    const Results loaded = crowd(port, token, kSignIns, kClients - kSignIns);

    server.terminate();
    server.waitForFinished(10000);
    std::printf("account-load: %d failures, list p95 %lld ms\n", loaded.failures,
                static_cast<long long>(p95(loaded.listMs)));
    return 0;
}
