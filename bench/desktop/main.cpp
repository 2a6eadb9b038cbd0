// Desktop benchmark: what a user of velmorax waits for and what it costs the
// machine, measured from outside the program, each figure against the peer
// a user could pick instead, in the same run.
//
// The desktop: a private Xvfb (2880 x 1800, and 5120 x 2880 for the 5K
// figures) whose root window shows the shared desktop fixture, openbox
// managing it, a session bus of its own with an unlocked keyring, private
// home and XDG folders, the local account server with a user signed up and
// the session in the keyring, so every capture is a real one. The program is
// a copy of the built one (its update check goes to a closed loopback port),
// started as a user starts it: no tray here, so its editor shows at start.
// Before each start its capture cache is emptied, so every start begins from
// the same state. Keys and pointer go through XTest; windows are seen as the
// X server sees them: shown when mapped in their window manager's frame,
// drawing through the Damage extension (every rectangle drawn into a window,
// as it is drawn), pixels through GetImage. Times run on one steady clock; every
// figure is a median of at least --rounds (5) samples, peers alternating with
// our side round by round. Lines, in this order:
//
// first-capture: start the program, wait until its editor is painted and 3 s
//   more, press the full-screen hot key (Control+Shift+3): the time from the
//   key to the quick preview ("Velmorax Quick Capture") shown, against
//   5 later captures of the same process (one every 0.7 s after the previous
//   preview). One start per round.
// full-screen: in one process signed in and idle before, 60 captures by the
//   hot key; after every 6th, scrot -p and maim (both with the pointer drawn
//   in, as ours) each write the screen to a new PNG, timed from the start of
//   their process to its exit with the file written (their order alternates).
//   Ours: key to preview mapped for the 10 captures right before the peers.
// export: a real 2880 x 1800 capture in the editor; the first gradient
//   backdrop with some padding, the browser frame and five annotations
//   (highlight, pixelate, blur, box, blur) chosen by clicks and drags. Ours:
//   the click on Save to the save dialog's map (the render starts on the
//   export thread as the dialog opens) plus the Return in the dialog (a new
//   path typed into it) to the PNG in place whole (inotify), the typing left
//   out. Peer: `convert
//   in.png out.png` (ImageMagick) of our first saved export, so the same size
//   and pixels, start to exit. The first save of the process is among the
//   samples.
// resize: the 5120 x 2880 desktop; one capture in the editor, two blurs, two
//   pixelations, a redaction (Redact chosen and dragged over a patch at
//   once, then its check for sensitive text on the capture awaited, which
//   adds redactions of its own) and a box drawn on it, the last blur
//   selected. The box stands where a magnifier would: the
//   magnifier has no button in the tool strip, so a user cannot draw one.
//   Its corner handle is dragged for 2 s by motion events 8 ms apart (125 Hz,
//   out and back at an even pace, each event a pixel or two), five times,
//   alternating with moving the same patch along the same path. A frame is a
//   burst of drawing into the editor window (gaps under 3 ms); the intervals
//   run from the press through each frame to the release. Printed: p99 and
//   worst of all resize intervals (the moves' on stderr).
// idle: the resident process above, 10 s after its editor painted, then 60 s
//   without any input: the times its threads were put on a CPU (each wake-up
//   is one; /proc/<pid>/task/*/schedstat) and the process's CPU time (its CPU
//   clock), every thread of the minute counted whole: the program is followed
//   with ptrace for the minute, so a thread that ends is read at its end and
//   one that starts from its start (ThreadTrace). The program ending in the
//   minute fails the bench, saying how it ended.
// memory: its resident set (VmRSS) at the end of that idle minute, after the
//   60 captures, and on the 5K desktop after the resize drags with the 5K
//   capture still in the editor.
// redaction: the setting "Velmorax.autoRedactSensitiveText" on before start;
//   the first capture after start (as first-capture does) and later captures,
//   one start per round; the last round takes 60 captures, then the resident
//   set right after the 60th (0.7 s after its preview; the program hands
//   freed memory back after 2 s without activity, so the figure 3 s later is
//   on stderr).
// startup: from starting the program to the first complete paint of its
//   window under openbox, against the same for a bare Qt 6 Widgets program
//   (bench_desktop_bare_qt: one empty window of the editor's opening size,
//   1280 x 820, so both sides have as many pixels to fill and hand to the
//   X server), alternating, after
//   one untimed start of each (the same disk cache warmth). Complete: the
//   window's pixels stop changing. After each burst of drawing into the
//   window its pixels are grabbed; the time is the end of the burst that
//   first drew what the window finally shows (a grab differing in under 0.1%
//   of the pixels, a blinking text cursor, counts as the same), once nothing
//   was drawn for 2 s.
//
// Usage: bench_desktop [--only first-capture,full-screen,...] [--rounds N]
//                      [--display :N (the 2880 x 1800 desktop; :N+1 the 5K one)]
//                      [--shots FOLDER (the screen after each set-up)]
//                      [--keep (the work folder with the program's log stays)]
// Needs Xvfb, openbox, dbus, gnome-keyring, secret-tool, xdotool, scrot, maim
// and ImageMagick's convert.
#include "BenchSupport.h"
#include "DesktopRig.h"
#include "DesktopX.h"
#include "EditorDriver.h"
#include "ProcessMeter.h"
#include "ThreadTrace.h"
#include "WindowTiming.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSettings>
#include <QStandardPaths>

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

using namespace desk;

namespace {

const QString kEditorTitle = QStringLiteral("Velmorax");
const QString kPreviewTitle = QStringLiteral("Velmorax Quick Capture");
const QString kSaveTitle = QStringLiteral("Save Velmorax");
constexpr int kPreviewTimeoutMs = 15000;

// ---------------------------------------------------------------------------
// Captures.

// Presses the full-screen hot key; the time to the quick preview's map, or
// nothing. Then waits 0.7 s, as a user pausing between captures.
std::optional<double> capture(DesktopX &x, int pauseMs = 700)
{
    x.pump(0);
    const qint64 start = nowNs();
    x.pressHotKey(XK_3);
    const std::optional<DesktopX::Map> map = x.waitForMap(kPreviewTitle, start, kPreviewTimeoutMs);
    std::optional<double> ms;
    if (map)
        ms = msBetween(start, map->ns);
    x.idle(pauseMs);
    x.forgetDamage();
    return ms;
}

// The newest capture file in the program's cache folder, or empty.
QString newestCapture(const DesktopRig &rig)
{
    const QFileInfoList files = QDir(rig.path(QStringLiteral("cache/Velmorax")))
                                    .entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

// Pumps until nothing was drawn into `window` for `quietMs`; false when it
// still draws after `timeoutMs`.
bool waitUntilQuiet(DesktopX &x, xcb_window_t window, int quietMs, int timeoutMs)
{
    const qint64 deadline = nowNs() + qint64(timeoutMs) * 1000000;
    while (nowNs() < deadline) {
        x.forgetDamage();
        x.idle(quietMs);
        const auto &drawn = x.damage();
        if (std::none_of(drawn.begin(), drawn.end(), [&](const DesktopX::Damage &d) { return d.window == window; }))
            return true;
    }
    return false;
}

void clearCaptures(const DesktopRig &rig)
{
    QDir(rig.path(QStringLiteral("cache/Velmorax"))).removeRecursively();
}

// A real capture has the screen's size and shows the fixture where no window is.
void checkRealCapture(const DesktopRig &rig, const QImage &wallpaper)
{
    const QString path = newestCapture(rig);
    const QImage taken = QImage(path).convertToFormat(QImage::Format_RGB32);
    const QImage expected = wallpaper.convertToFormat(QImage::Format_RGB32);
    const QPoint probe(expected.width() - 300, 120);
    if (taken.size() != expected.size() || taken.pixel(probe) != expected.pixel(probe))
        fail(QStringLiteral("the captures are not real screen captures (not signed in?): \"%1\" is %2 x %3")
                 .arg(path)
                 .arg(taken.width())
                 .arg(taken.height()));
}

// ---------------------------------------------------------------------------
// The phases.

struct Results
{
    std::optional<QString> firstCapture, fullScreen, exportLine, resize, idle, memory, redaction, startup;
    double rssIdle = -1, rss60 = -1, rss5k = -1;
};

struct Context
{
    DesktopRig &rig;
    DesktopX &x;
    QString display;
    QImage wallpaper;
    int rounds = 5;
    QString fiveKDisplay;
    QString shots; // where screenshots of the set-up go (--shots), or empty
    Results results;
};

// Keeps what the screen shows, for checking the clicks found their controls.
void shot(const Context &c, DesktopX &x, const QString &name)
{
    if (c.shots.isEmpty())
        return;
    QDir().mkpath(c.shots);
    const QString path = c.shots + QLatin1Char('/') + name + QStringLiteral(".png");
    if (x.grab(x.root()).save(path))
        note("screenshot %s", qPrintable(path));
}

QString programLog(const DesktopRig &rig)
{
    return rig.path(QStringLiteral("velmorax.log"));
}

// startup and first-capture: one start of each side per round.
void startsPhase(Context &c, bool wantStartup, bool wantFirstCapture)
{
    const QString bare = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_desktop_bare_qt");
    const QProcessEnvironment environment = c.rig.environment(c.display);
    std::vector<double> bareMs, oursMs, oursMapMs, bareMapMs, firsts, laters;
    auto bareStart = [&](bool timed) {
        if (!wantStartup)
            return;
        Launched peer(bare, environment);
        const Painted painted = startAndPaint(c.x, peer, QStringLiteral("bare-qt"));
        if (timed) {
            bareMs.push_back(painted.paintMs);
            bareMapMs.push_back(painted.mapMs);
        }
        peer.stop();
        c.x.idle(300);
    };
    auto ourStart = [&](bool timed) {
        clearCaptures(c.rig);
        Launched program(c.rig.program(), environment, programLog(c.rig));
        const Painted painted = startAndPaint(c.x, program, kEditorTitle);
        if (timed) {
            oursMs.push_back(painted.paintMs);
            oursMapMs.push_back(painted.mapMs);
        }
        QString states;
        for (const double ms : painted.stateMs)
            states += QStringLiteral(" %1").arg(ms, 0, 'f', 0);
        note("velmorax: mapped %.0f ms, painted %.0f ms (pictures at%s ms)", painted.mapMs, painted.paintMs,
             qPrintable(states));
        if (wantFirstCapture && timed) {
            c.x.idle(int(std::max(0.0, painted.paintMs + 3000 - msBetween(painted.startNs, nowNs()))));
            const std::optional<double> first = capture(c.x);
            if (!first)
                fail(QStringLiteral("the first capture showed no preview within 15 s"));
            firsts.push_back(*first);
            QString later;
            for (int i = 0; i < 5; ++i) {
                if (const std::optional<double> ms = capture(c.x)) {
                    laters.push_back(*ms);
                    later += QStringLiteral(" %1").arg(*ms, 0, 'f', 0);
                }
            }
            note("first capture %.0f ms, later%s", *first, qPrintable(later));
            if (firsts.size() == 1)
                checkRealCapture(c.rig, c.wallpaper);
        }
        program.stop();
        c.x.idle(300);
    };

    bareStart(false);
    ourStart(false);
    for (int round = 0; round < c.rounds; ++round) {
        if (round % 2 == 0) {
            bareStart(true);
            ourStart(true);
        } else {
            ourStart(true);
            bareStart(true);
        }
        if (wantStartup)
            note("round %d: bare-qt painted %.0f ms, velmorax painted %.0f ms", round + 1, bareMs.back(),
                 oursMs.back());
    }
    if (wantStartup) {
        const double ours = bench::median(oursMs), peer = bench::median(bareMs);
        note("mapped: velmorax %.0f ms, bare-qt %.0f ms", bench::median(oursMapMs), bench::median(bareMapMs));
        c.results.startup =
            QStringLiteral("startup: %1 ms = %2x bare-qt").arg(ours, 0, 'f', 0).arg(ours / peer, 0, 'f', 2);
    }
    if (wantFirstCapture) {
        const double first = bench::median(firsts), later = bench::median(laters);
        c.results.firstCapture = QStringLiteral("first-capture: %1 ms = %2x later captures")
                                     .arg(first, 0, 'f', 0)
                                     .arg(first / later, 0, 'f', 2);
    }
}

// idle, memory (the first two), full-screen: one resident process.
void residentPhase(Context &c, bool wantFullScreen, bool wantIdle)
{
    clearCaptures(c.rig);
    Launched program(c.rig.program(), c.rig.environment(c.display), programLog(c.rig));
    const Painted painted = startAndPaint(c.x, program, kEditorTitle);
    c.x.idle(int(std::max(0.0, painted.paintMs + 10000 - msBetween(painted.startNs, nowNs()))));

    c.x.forgetDamage();
    ThreadTrace trace(program.pid());
    c.x.idle(60000);
    const ProcessMeter::Activity activity = trace.finish();
    const QString ending = program.ending();
    if (activity.processEnded || !ending.isEmpty())
        fail(QStringLiteral("the program ended in the idle minute (%1; %2 rectangles drawn meanwhile)")
                 .arg(ending.isEmpty() ? QStringLiteral("its threads ended") : ending)
                 .arg(c.x.damage().size()));
    c.results.rssIdle = ProcessMeter::residentMb(program.pid());
    note("idle minute: %lld wake-ups of %d threads seen, %d of them ended (%s), %.1f ms CPU, %zu rectangles drawn%s",
         static_cast<long long>(activity.wakeUps), activity.threadsSeen, activity.threadsEnded,
         qPrintable(activity.busiest), activity.cpuMs, c.x.damage().size(),
         activity.exact ? "" : "; ptrace not allowed: threads that ended are counted from 20 ms samples");
    if (wantIdle)
        c.results.idle = QStringLiteral("idle: %1 wake-ups (%2 of them in %3 threads that ended), %4 ms CPU in 60 s%5")
                             .arg(activity.wakeUps)
                             .arg(activity.endedWakeUps)
                             .arg(activity.threadsEnded)
                             .arg(activity.cpuMs, 0, 'f', 1)
                             .arg(activity.exact ? QString() : QStringLiteral(" (sampled)"));

    std::vector<double> all, paired, scrot, maim;
    for (int i = 1; i <= 60; ++i) {
        const std::optional<double> ms = capture(c.x);
        if (!ms)
            fail(QStringLiteral("capture %1 showed no preview within 15 s").arg(i));
        all.push_back(*ms);
        if (i == 1)
            checkRealCapture(c.rig, c.wallpaper);
        if (wantFullScreen && i % 6 == 0) {
            paired.push_back(*ms);
            const QString out = c.rig.path(QStringLiteral("out/peer-%1").arg(i));
            auto runScrot = [&] {
                const Run run = c.rig.run(QStringLiteral("scrot"),
                                          {QStringLiteral("-p"), out + QStringLiteral("-scrot.png")}, c.display);
                if (!run.ok || QFileInfo(out + QStringLiteral("-scrot.png")).size() == 0)
                    fail(QStringLiteral("scrot failed"));
                scrot.push_back(run.ms);
            };
            auto runMaim = [&] {
                const Run run = c.rig.run(QStringLiteral("maim"), {out + QStringLiteral("-maim.png")}, c.display);
                if (!run.ok || QFileInfo(out + QStringLiteral("-maim.png")).size() == 0)
                    fail(QStringLiteral("maim failed"));
                maim.push_back(run.ms);
            };
            if ((i / 6) % 2 == 0) {
                runScrot();
                runMaim();
            } else {
                runMaim();
                runScrot();
            }
            c.x.idle(300);
            note("capture %d: %.0f ms; scrot %.0f ms, maim %.0f ms", i, *ms, scrot.back(), maim.back());
        }
    }
    c.results.rss60 = ProcessMeter::residentMb(program.pid());
    note("60 captures: median %.0f ms, p95 %.0f ms; rss %.0f MB, peak %.0f MB", bench::median(all),
         bench::percentile(all, 0.95), c.results.rss60, ProcessMeter::peakResidentMb(program.pid()));
    if (wantFullScreen) {
        const double ours = bench::median(paired), peer = bench::median(scrot);
        note("full-screen against maim: %.0f ms = %.2fx maim (maim %.0f ms, scrot %.0f ms)", ours,
             ours / bench::median(maim), bench::median(maim), peer);
        c.results.fullScreen =
            QStringLiteral("full-screen: %1 ms = %2x scrot").arg(ours, 0, 'f', 0).arg(ours / peer, 0, 'f', 2);
    }
    program.stop();
}

void exportPhase(Context &c)
{
    if (QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty())
        fail(QStringLiteral("ImageMagick's convert is missing (apt-get install imagemagick)"));
    clearCaptures(c.rig);
    Launched program(c.rig.program(), c.rig.environment(c.display), programLog(c.rig));
    const Painted painted = startAndPaint(c.x, program, kEditorTitle);
    c.x.idle(2000);
    if (!capture(c.x, 1500))
        fail(QStringLiteral("the capture for the export showed no preview"));
    checkRealCapture(c.rig, c.wallpaper);
    const Editor editor = editorOf(c.x, painted.window);
    c.x.click(editor.firstGradient());
    c.x.idle(500);
    const QPoint padding = editor.paddingHandle(c.x.grab(painted.window));
    c.x.drag(padding, padding + QPoint(45, 0));
    c.x.idle(500);
    c.x.click(editor.browserFrame());
    c.x.idle(800);
    useTool(c.x, editor.highlightTool(), editor.patch(-1, -1));
    useTool(c.x, editor.pixelateTool(), editor.patch(0, -1));
    useTool(c.x, editor.blurTool(), editor.patch(1, -1));
    useTool(c.x, editor.boxTool(), editor.patch(-1, 1));
    useTool(c.x, editor.blurTool(), editor.patch(1, 1));
    shot(c, c.x, QStringLiteral("export-set-up"));

    const QString outFolder = c.rig.path(QStringLiteral("out"));
    const QString input = outFolder + QStringLiteral("/export-0.png");
    std::vector<double> ours, convert;
    auto save = [&](int round) {
        const QString name = QStringLiteral("export-%1.png").arg(round);
        FolderWatch watch(outFolder);
        c.x.movePointer(editor.save());
        c.x.idle(200);
        c.x.pump(0);
        const qint64 clicked = nowNs();
        c.x.button(true);
        c.x.button(false);
        const std::optional<DesktopX::Map> dialog = c.x.waitForMap(kSaveTitle, clicked, 60000);
        if (!dialog)
            fail(QStringLiteral("no save dialog after the click on Save"));
        const double render = msBetween(clicked, dialog->ns);
        c.x.idle(400);
        xdotool(c.display, {QStringLiteral("key"), QStringLiteral("ctrl+a")});
        xdotool(c.display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("4"),
                            outFolder + QLatin1Char('/') + name});
        c.x.idle(300);
        if (round == 0)
            shot(c, c.x, QStringLiteral("export-save-dialog"));
        watch.written(name);
        const qint64 confirmed = nowNs();
        c.x.tapKey(XK_Return);
        qint64 writtenNs = 0;
        c.x.pumpUntil(
            [&] {
                if (watch.written(name))
                    writtenNs = nowNs();
                return writtenNs != 0;
            },
            60000);
        if (!writtenNs)
            fail(QStringLiteral("the saved file %1 did not appear").arg(name));
        const double encode = msBetween(confirmed, writtenNs);
        ours.push_back(render + encode);
        note("save %d: %.0f ms (to the dialog %.0f ms, Return to the file %.0f ms)", round + 1, render + encode, render,
             encode);
        c.x.idle(1000);
    };
    auto runConvert = [&](int round) {
        const Run run = c.rig.run(QStringLiteral("convert"),
                                  {input, outFolder + QStringLiteral("/convert-%1.png").arg(round)}, c.display);
        if (!run.ok)
            fail(QStringLiteral("convert failed"));
        convert.push_back(run.ms);
        note("convert %d: %.0f ms", round + 1, run.ms);
    };
    for (int round = 0; round < c.rounds; ++round) {
        if (round % 2 == 0) {
            save(round);
            runConvert(round);
        } else {
            runConvert(round);
            save(round);
        }
    }
    const QImage written(input);
    note("export: %d x %d", written.width(), written.height());
    // A backdrop around the frame covers the corners; the frame alone leaves them clear.
    if (written.width() <= c.wallpaper.width() || written.height() <= c.wallpaper.height()
        || qAlpha(written.pixel(0, 0)) != 255)
        fail(QStringLiteral("the export has no backdrop or frame (%1 x %2): the editor's controls moved?")
                 .arg(written.width())
                 .arg(written.height()));
    const double mine = bench::median(ours), peer = bench::median(convert);
    c.results.exportLine =
        QStringLiteral("export: %1 ms = %2x convert").arg(mine, 0, 'f', 0).arg(mine / peer, 0, 'f', 2);
    program.stop();
}

void redactionPhase(Context &c)
{
    const QString settingsPath = c.rig.path(QStringLiteral("config/Velmorax/Velmorax.ini"));
    const QString key = QStringLiteral("Velmorax.autoRedactSensitiveText");
    {
        QSettings settings(settingsPath, QSettings::IniFormat);
        settings.setValue(key, true);
    }
    std::vector<double> firsts, laters;
    double rss60 = -1;
    for (int round = 0; round < c.rounds; ++round) {
        clearCaptures(c.rig);
        Launched program(c.rig.program(), c.rig.environment(c.display), programLog(c.rig));
        const Painted painted = startAndPaint(c.x, program, kEditorTitle);
        c.x.idle(int(std::max(0.0, painted.paintMs + 3000 - msBetween(painted.startNs, nowNs()))));
        const std::optional<double> first = capture(c.x);
        if (!first)
            fail(QStringLiteral("the first capture with redaction showed no preview within 15 s"));
        firsts.push_back(*first);
        const bool last = round == c.rounds - 1;
        std::vector<double> mine;
        for (int i = 1; i < (last ? 60 : 5); ++i) {
            const std::optional<double> ms = capture(c.x);
            if (!ms)
                fail(QStringLiteral("a capture with redaction showed no preview within 15 s"));
            laters.push_back(*ms);
            mine.push_back(*ms);
        }
        if (last) {
            rss60 = ProcessMeter::residentMb(program.pid());
            // Quiet for 2 s, the program hands back what the burst freed;
            // the line keeps the figure a user meets at once.
            c.x.idle(3000);
            note("rss right after the 60th capture %.0f MB, 3 s later %.0f MB", rss60,
                 ProcessMeter::residentMb(program.pid()));
        }
        note("redaction round %d: first %.0f ms, later median %.0f ms", round + 1, *first, bench::median(mine));
        program.stop();
    }
    {
        QSettings settings(settingsPath, QSettings::IniFormat);
        settings.remove(key);
    }
    c.results.redaction = QStringLiteral("redaction: first %1 ms, later %2 ms, rss60 %3 MB")
                              .arg(bench::median(firsts), 0, 'f', 0)
                              .arg(bench::median(laters), 0, 'f', 0)
                              .arg(rss60, 0, 'f', 0);
}

void fiveKPhase(Context &c, bool wantResize)
{
    const QImage wallpaper = c.wallpaper.scaled(5120, 2880, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString display = c.rig.startDesktop(QStringLiteral("5120x2880"), wallpaper, c.fiveKDisplay);
    DesktopX x(display.toUtf8());
    if (!x.ok())
        fail(QStringLiteral("cannot reach the 5K display"));
    clearCaptures(c.rig);
    Launched program(c.rig.program(), c.rig.environment(display), programLog(c.rig));
    const Painted painted = startAndPaint(x, program, kEditorTitle);
    x.idle(2000);
    if (!capture(x, 3000))
        fail(QStringLiteral("the 5K capture showed no preview"));
    checkRealCapture(c.rig, wallpaper);
    note("5K capture in the editor: rss %.0f MB", ProcessMeter::residentMb(program.pid()));

    const Editor editor = editorOf(x, painted.window);
    useTool(x, editor.blurTool(), editor.patch(-1, -1));
    useTool(x, editor.pixelateTool(), editor.patch(0, -1));
    useTool(x, editor.pixelateTool(), editor.patch(1, -1));
    // Choosing Redact looks for sensitive text on the whole capture and
    // chooses the select tool once that check answers: the drag over the
    // patch comes at once, as a user drags over what they want covered, and
    // the check's own redactions are awaited before going on.
    useTool(x, editor.redactTool(), editor.patch(-1, 1));
    shot(c, x, QStringLiteral("5k-redaction-drawn"));
    if (!waitUntilQuiet(x, painted.window, 2000, 60000))
        fail(QStringLiteral("the editor kept drawing for a minute after Redact was chosen"));
    useTool(x, editor.boxTool(), editor.patch(1, 1));
    useTool(x, editor.blurTool(), editor.patch(0, 0)); // the one dragged; selected as the last drawn
    shot(c, x, QStringLiteral("5k-set-up"));
    const auto [topLeft, corner] = editor.patch(0, 0);
    const QPoint centre = (topLeft + corner) / 2;
    // At least a pixel across per motion event (250 of them, out and back).
    const QPoint reach(std::max(editor.canvas().width() * 3 / 20, 130), editor.canvas().height() / 8);

    if (!c.shots.isEmpty()) {
        // Untimed: the patch half-way through a resize, to see it follows.
        x.movePointer(corner);
        x.idle(300);
        x.button(true);
        for (int i = 1; i <= 20; ++i) {
            x.movePointer(corner + reach * i / 20);
            x.idle(8);
        }
        x.idle(300);
        shot(c, x, QStringLiteral("5k-resizing"));
        x.movePointer(corner);
        x.idle(100);
        x.button(false);
        x.idle(600);
    }
    std::vector<double> resizing, moving;
    for (int round = 0; round < c.rounds; ++round) {
        double resizeRate = 0, moveRate = 0;
        const std::vector<double> resize = dragFrames(x, painted.window, corner, reach, &resizeRate);
        const std::vector<double> move = dragFrames(x, painted.window, centre, reach, &moveRate);
        resizing.insert(resizing.end(), resize.begin(), resize.end());
        moving.insert(moving.end(), move.begin(), move.end());
        const auto worst = [](const std::vector<double> &intervals) {
            return *std::max_element(intervals.begin(), intervals.end());
        };
        note("drag %d: resize %.0f frames/s, p99 %.0f ms, worst %.0f ms; move %.0f frames/s, p99 %.0f ms, "
             "worst %.0f ms",
             round + 1, resizeRate, bench::percentile(resize, 0.99), worst(resize), moveRate,
             bench::percentile(move, 0.99), worst(move));
    }
    x.idle(2000);
    c.results.rss5k = ProcessMeter::residentMb(program.pid());
    note("5K in the editor after the drags: rss %.0f MB", c.results.rss5k);
    note("move (the peer): p99 %.0f ms, worst %.0f ms", bench::percentile(moving, 0.99),
         *std::max_element(moving.begin(), moving.end()));
    if (wantResize)
        c.results.resize = QStringLiteral("resize: p99 %1 ms, worst %2 ms")
                               .arg(bench::percentile(resizing, 0.99), 0, 'f', 0)
                               .arg(*std::max_element(resizing.begin(), resizing.end()), 0, 'f', 0);
    program.stop();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QStringList all{QStringLiteral("first-capture"), QStringLiteral("full-screen"), QStringLiteral("export"),
                          QStringLiteral("resize"),        QStringLiteral("idle"),        QStringLiteral("memory"),
                          QStringLiteral("redaction"),     QStringLiteral("startup")};
    QStringList wanted = all;
    int rounds = 5;
    QString fixedDisplay;
    QString shots;
    bool keep = false;
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i) == QStringLiteral("--only") && i + 1 < arguments.size())
            wanted = arguments.at(++i).split(QLatin1Char(','));
        else if (arguments.at(i) == QStringLiteral("--rounds") && i + 1 < arguments.size())
            rounds = std::max(5, arguments.at(++i).toInt());
        else if (arguments.at(i) == QStringLiteral("--display") && i + 1 < arguments.size())
            fixedDisplay = arguments.at(++i);
        else if (arguments.at(i) == QStringLiteral("--shots") && i + 1 < arguments.size())
            shots = arguments.at(++i);
        else if (arguments.at(i) == QStringLiteral("--keep"))
            keep = true;
        else {
            std::fprintf(stderr,
                         "usage: bench_desktop [--only %s] [--rounds N (at least 5)] [--display :N] "
                         "[--shots FOLDER] [--keep]\n",
                         qPrintable(all.join(QLatin1Char(','))));
            return 2;
        }
    }
    for (const QString &name : wanted) {
        if (!all.contains(name))
            fail(QStringLiteral("no figure named %1").arg(name));
    }
    for (const char *tool : {"xdotool", "scrot", "maim"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            fail(QStringLiteral("%1 is missing (scripts/install-deps installs it)").arg(QLatin1String(tool)));
    }
    const QString fixture = bench::fixturePath(QStringLiteral(VELMORAX_SOURCE_DIR));
    const QImage wallpaper(fixture);
    if (wallpaper.isNull())
        fail(QStringLiteral("the desktop fixture was not found (set VELMORAX_FIXTURES)"));

    DesktopRig rig;
    if (keep)
        rig.keepWorkFolder();
    const QString display = rig.startDesktop(QStringLiteral("2880x1800"), wallpaper, fixedDisplay);
    rig.startSession();
    DesktopX x(display.toUtf8());
    if (!x.ok())
        fail(QStringLiteral("cannot reach %1 or it has no Damage extension").arg(display));
    note("work folder %s (the program's output: velmorax.log)", qPrintable(rig.path(QString())));
    Context c{rig, x, display, wallpaper, rounds, {}, shots, {}};
    if (!fixedDisplay.isEmpty())
        c.fiveKDisplay = QStringLiteral(":%1").arg(fixedDisplay.mid(1).toInt() + 1);

    const auto want = [&](const char *name) { return wanted.contains(QLatin1String(name)); };
    if (want("startup") || want("first-capture"))
        startsPhase(c, want("startup"), want("first-capture"));
    if (want("full-screen") || want("idle") || want("memory"))
        residentPhase(c, want("full-screen"), want("idle"));
    if (want("export"))
        exportPhase(c);
    if (want("redaction"))
        redactionPhase(c);
    if (want("resize") || want("memory"))
        fiveKPhase(c, want("resize"));
    if (want("memory"))
        c.results.memory = QStringLiteral("memory: idle %1 MB, after 60 captures %2 MB, 5K in the editor %3 MB")
                               .arg(c.results.rssIdle, 0, 'f', 0)
                               .arg(c.results.rss60, 0, 'f', 0)
                               .arg(c.results.rss5k, 0, 'f', 0);
    rig.stopAll();

    const Results &r = c.results;
    for (const std::optional<QString> *line : {&r.firstCapture, &r.fullScreen, &r.exportLine, &r.resize, &r.idle,
                                               &r.memory, &r.redaction, &r.startup}) {
        if (*line)
            std::printf("%s\n", qPrintable(**line));
    }
    return 0;
}
