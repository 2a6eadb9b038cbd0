// Every text of the program's windows is readable: for each visible, enabled
// widget that draws text from its palette (labels, buttons, tabs, combo
// boxes, check boxes, fields and the custom-painted rows and pills), the
// contrast between the colour its text is drawn in and the pixels actually
// rendered behind that text is at least 4.5 : 1.
//
// How a text is found and measured: the window is rendered three times over
// the widget's area, as it is, with the widget's text colours (window text,
// button text, text) made transparent, and with them set to a marker colour.
// Where the marker render differs from the transparent one, the widget draws
// text; the transparent render there is what lies behind it, the normal
// render is the text as drawn. Pixels of the widget's own children are left
// to the children. Translucent windows (the overlays) are laid over a black
// and over a white desktop, and the worse of the two counts.
//
// Texts drawn in the program look's own colours must reach 4.5 : 1 on a dark
// fill (no light default is left behind them). Texts in a colour their
// section sets itself (secondary lines at a set opacity) keep that colour and
// must reach 3 : 1.
#include "ProgramWindows.h"

#include "account/BackendFixture.h"
#include "account/LoopbackAccountServer.h"

#include "inspector/AnnotationControls.h"
#include "inspector/LayoutControls.h"
#include "inspector/PresetHeader.h"
#include "inspector/RecentCaptures.h"
#include "editor/BottomQuickBar.h"
#include "editor/ExportControls.h"
#include "editor/TimerCaptureMenu.h"
#include "settings/ShortcutRow.h"
#include "settings/ShortcutSettingsView.h"
#include "settings/VelmoraxSettingsView.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

constexpr double minimumContrast = 4.5;
constexpr double minimumContrastOfOwnColours = 3.0;
// The relative luminance of a dark fill: about a 0x59 grey.
constexpr double darkestLightFill = 0.1;

double channel(double value)
{
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(double r, double g, double b)
{
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

double contrast(double l1, double l2)
{
    return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

// A premultiplied pixel laid over an opaque grey desktop.
double luminanceOver(QRgb pixel, int desktop)
{
    const double a = qAlpha(pixel);
    auto over = [&](int c) { return c + (255.0 - a) * desktop / 255.0; };
    return luminance(over(qRed(pixel)), over(qGreen(pixel)), over(qBlue(pixel)));
}

QImage render(QWidget *window, const QRect &area)
{
    return window->grab(area).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

const QList<QPalette::ColorRole> textRoles{QPalette::WindowText, QPalette::ButtonText, QPalette::Text};

void setTextColour(QWidget *widget, const QPalette &original, const QColor &colour)
{
    QPalette palette = original;
    for (QPalette::ColorRole role : textRoles)
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, role, colour);
    widget->setPalette(palette);
}

QString describe(const QWidget *widget)
{
    QString text;
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    else if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        text = combo->currentText();
    else if (const auto *field = qobject_cast<const QLineEdit *>(widget))
        text = field->text();
    else if (!widget->accessibleName().isEmpty())
        text = widget->accessibleName();
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()), text.left(40));
}

struct Measure
{
    bool drawsText = false;
    double contrast = 0;
    double background = 0; // relative luminance behind the text
    bool ownColour = false;
};

// Whether widget draws its text in a colour other than the look's.
bool hasOwnTextColour(const QWidget *widget)
{
    const QPalette look = QApplication::palette(widget);
    const QPalette::ColorGroup group = widget->palette().currentColorGroup();
    for (QPalette::ColorRole role : textRoles)
        if (widget->palette().color(group, role) != look.color(group, role))
            return true;
    return !widget->styleSheet().isEmpty();
}

template<typename T>
T median(QList<T> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values.at(values.size() / 2);
}

// Measures widget's text inside window as described at the top.
Measure measure(QWidget *window, QWidget *widget)
{
    Measure result;
    QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    // What a scroll area's viewport or a parent cuts off is not shown.
    for (QWidget *p = widget == window ? nullptr : widget->parentWidget(); p && p != window; p = p->parentWidget())
        area &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    area &= window->rect();
    if (area.isEmpty())
        return result;

    QRegion own(area);
    for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->isVisible() && !child->isWindow())
            own -= QRect(child->mapTo(window, QPoint(0, 0)), child->size());

    const bool ownPalette = widget->testAttribute(Qt::WA_SetPalette);
    const QPalette original = widget->palette();
    const QImage drawn = render(window, area);
    setTextColour(widget, original, Qt::transparent);
    const QImage behind = render(window, area);
    const QColor marker(255, 0, 255);
    setTextColour(widget, original, marker);
    const QImage marked = render(window, area);
    widget->setPalette(ownPalette ? original : QPalette());

    result.ownColour = hasOwnTextColour(widget);
    QList<double> contrasts;
    QList<double> backgrounds;
    for (int y = 0; y < behind.height(); ++y) {
        for (int x = 0; x < behind.width(); ++x) {
            if (!own.contains(area.topLeft() + QPoint(x, y)))
                continue;
            const QRgb b = behind.pixel(x, y);
            const QRgb m = marked.pixel(x, y);
            // How much of the pixel the text covers: the marker's share.
            const int spread = std::max({std::abs(qRed(m) - qRed(b)), std::abs(qGreen(m) - qGreen(b)),
                                         std::abs(qBlue(m) - qBlue(b))});
            const int full = std::max({std::abs(255 - qRed(b)), std::abs(qGreen(b)), std::abs(255 - qBlue(b))});
            if (full == 0 || spread < 0.9 * full)
                continue;
            const QRgb d = drawn.pixel(x, y);
            double worst = 1e9;
            for (int desktop : {0, 255})
                worst = std::min(worst, contrast(luminanceOver(d, desktop), luminanceOver(b, desktop)));
            contrasts.append(worst);
            backgrounds.append(std::max(luminanceOver(b, 0), luminanceOver(b, 255)));
        }
    }
    if (contrasts.size() < 3)
        return result;
    // The median over the pixels the text fully covers: the text's colour
    // against its background, free of the odd pixel of a neighbouring stroke.
    result.drawsText = true;
    result.contrast = median(contrasts);
    result.background = median(backgrounds);
    return result;
}

struct Walk
{
    QStringList unreadable;
    QStringList measured;
};

Walk walk(QWidget *window)
{
    Walk result;
    QList<QWidget *> widgets{window};
    widgets += window->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (!widget->isVisibleTo(window) || !widget->isEnabled() || widget->isWindow() != (widget == window))
            continue;
        // A column's content is scrolled into view before it is measured.
        for (QWidget *p = widget->parentWidget(); p; p = p->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(p); area && area->widget() && area->widget()->isAncestorOf(widget))
                area->ensureWidgetVisible(widget, 0, 0);
        const Measure m = measure(window, widget);
        if (!m.drawsText)
            continue;
        result.measured << describe(widget);
        const double minimum = m.ownColour ? minimumContrastOfOwnColours : minimumContrast;
        if (m.contrast < minimum)
            result.unreadable << QStringLiteral("%1 at %2 : 1").arg(describe(widget)).arg(m.contrast, 0, 'f', 2);
        if (!m.ownColour && m.background > darkestLightFill)
            result.unreadable << QStringLiteral("%1 on a light fill (luminance %2)")
                                     .arg(describe(widget))
                                     .arg(m.background, 0, 'f', 2);
    }
    return result;
}

bool measuredOne(const Walk &walked, const QString &fragment)
{
    return std::any_of(walked.measured.begin(), walked.measured.end(),
                       [&](const QString &m) { return m.contains(fragment); });
}


// How a menu item's mark (its symbol, or the style's check mark) stands out
// from what lies behind it: the item is rendered as it is and without its
// mark (its symbol swapped for a blank one of the same size, its check
// handed to another item of its group, or taken away); where the two
// differ the mark is drawn, and the highest contrast there is the mark's
// colour against the menu's fill (the strokes are thin: the other pixels
// are only partly covered).
struct MarkMeasure
{
    int pixels = 0;
    double contrast = 0;
};

MarkMeasure measureMark(QMenu *menu, QAction *action, bool highlighted)
{
    const auto render = [&] {
        menu->setActiveAction(highlighted ? action : nullptr);
        QCoreApplication::processEvents();
        return menu->grab(menu->actionGeometry(action)).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage drawn = render();

    const QIcon icon = action->icon();
    QAction *checkedInstead = nullptr;
    if (!icon.isNull()) {
        QPixmap blank(64, 64);
        blank.fill(Qt::transparent);
        action->setIcon(QIcon(blank));
    } else if (action->isChecked()) {
        QActionGroup *group = action->actionGroup();
        const QList<QAction *> others = group ? group->actions() : QList<QAction *>();
        for (QAction *other : others)
            if (other != action && !checkedInstead)
                checkedInstead = other;
        if (checkedInstead)
            checkedInstead->setChecked(true);
        else
            action->setChecked(false);
    }
    const QImage behind = render();
    if (!icon.isNull())
        action->setIcon(icon);
    else
        action->setChecked(true);
    menu->setActiveAction(nullptr);

    MarkMeasure result;
    for (int y = 0; y < drawn.height() && y < behind.height(); ++y) {
        for (int x = 0; x < drawn.width() && x < behind.width(); ++x) {
            const QRgb d = drawn.pixel(x, y);
            const QRgb b = behind.pixel(x, y);
            if (d == b)
                continue;
            ++result.pixels;
            result.contrast = std::max(result.contrast, contrast(luminance(qRed(d), qGreen(d), qBlue(d)),
                                                                 luminance(qRed(b), qGreen(b), qBlue(b))));
        }
    }
    return result;
}

// Signs the windows' account client up on `server` and saves two presets
// through it, so that the preset menus list them with their symbols.
bool signUpWithTwoPresets(ProgramWindows &w, const LoopbackAccountServer &server)
{
    w.environment.setValue("VELMORAX_SUPABASE_URL", server.url());
    w.environment.setValue("VELMORAX_SUPABASE_PUBLISHABLE_KEY", "test-key");
    VelmoraxBackend &backend = *w.backend;
    backend.setAuthEmail(QStringLiteral("ada@example.com"));
    backend.setAuthPassword(QStringLiteral("correct horse"));
    if (!accounttest::await([&](auto done) { backend.signUp(done); }) || !backend.isSignedIn())
        return false;
    for (const QString &name : {QStringLiteral("Bright"), QStringLiteral("Dark")}) {
        if (!accounttest::await([&](auto done) { backend.savePreset(name, w.state.presetSettings(), done); }))
            return false;
    }
    return backend.presets().size() == 2;
}

} // namespace

class TestReadability : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the X server scripts/test starts");
        m_windows = std::make_unique<ProgramWindows>();
    }
    void cleanup() { m_windows.reset(); }

    void everyTextIsReadable_data();
    void everyTextIsReadable();
    void editorMenusAreReadable();
    void menuMarksAreReadable_data();
    void menuMarksAreReadable();

private:
    std::unique_ptr<ProgramWindows> m_windows;
};

void TestReadability::everyTextIsReadable_data()
{
    QTest::addColumn<QString>("window");
    // Texts that fell back to the desktop's light look before: each must be
    // among those measured.
    QTest::addColumn<QStringList>("mustMeasure");

    QTest::newRow("editor and inspector column")
        << "editor"
        << QStringList{"PresetMenuButton", "\"Auto-balance\"", "\"Select\"", "\"Undo\"", "\"Clear\"", "RecentCaptureRow"};
    QTest::newRow("settings: Account") << "settings 0" << QStringList{"QTabBar"};
    QTest::newRow("settings: Privacy") << "settings 1" << QStringList{"QTabBar"};
    QTest::newRow("settings: Shortcuts") << "settings 2" << QStringList{"QTabBar"};
    QTest::newRow("settings: Permissions") << "settings 3" << QStringList{"QTabBar"};
    QTest::newRow("settings: Updates") << "settings 4" << QStringList{"QTabBar"};
    QTest::newRow("classic history") << "history classic" << QStringList{"\"Captures\""};
    QTest::newRow("top-centre history") << "history notch" << QStringList{};
    QTest::newRow("capture launcher") << "launcher" << QStringList{};
    QTest::newRow("quick preview") << "quick preview" << QStringList{};
}

void TestReadability::everyTextIsReadable()
{
    QFETCH(QString, window);
    QFETCH(QStringList, mustMeasure);

    ProgramWindows &w = *m_windows;
    QWidget *shown = nullptr;
    if (window == "editor") {
        w.editor->show();
        shown = w.editor.get();
    } else if (window.startsWith("settings")) {
        w.settingsWindow->openSettings();
        w.settingsWindow->view()->setCurrentIndex(window.section(' ', 1).toInt());
        shown = w.settingsWindow.get();
    } else if (window.startsWith("history")) {
        shown = w.showHistory(window.endsWith("notch"));
    } else if (window == "launcher") {
        shown = w.showLauncher();
    } else {
        shown = w.showQuickPreview();
    }
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    QTest::qWait(50);

    // The overlays paint most of their texts in their own colours, which the
    // walk leaves alone; every text drawn from a palette is measured.
    const Walk walked = walk(shown);
    for (const QString &fragment : mustMeasure)
        QVERIFY2(measuredOne(walked, fragment), qPrintable(fragment + " not measured; measured: "
                                                           + walked.measured.join(", ")));
    QVERIFY2(walked.unreadable.isEmpty(), qPrintable(walked.unreadable.join("\n")));
}

void TestReadability::editorMenusAreReadable()
{
    ProgramWindows &w = *m_windows;
    w.editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.editor.get()));
    QStringList unreadable;
    QStringList shown;
    // A menu may rebuild its submenus while it opens: each is looked up anew.
    QList<QPointer<QMenu>> menus;
    for (QMenu *menu : w.editor->findChildren<QMenu *>())
        menus << menu;
    for (const QPointer<QMenu> &menu : menus) {
        if (!menu)
            continue;
        menu->popup(w.editor->mapToGlobal(QPoint(200, 200)));
        if (!QTest::qWaitForWindowExposed(menu) || !menu || menu->actions().isEmpty()) {
            if (menu)
                menu->hide();
            continue;
        }
        const Walk walked = walk(menu);
        shown += walked.measured;
        unreadable += walked.unreadable;
        menu->hide();
    }
    // The export menu and the preset menu at least.
    QVERIFY2(shown.size() >= 2, qPrintable(shown.join(", ")));
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join("\n")));
}

void TestReadability::menuMarksAreReadable_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<bool>("highlighted");
    for (const char *menu : {"timer", "zoom", "export type", "editor presets", "editor preset's own menu",
                             "shortcut presets, default chosen", "shortcut presets, a preset chosen"}) {
        QTest::addRow("%s", menu) << QString::fromLatin1(menu) << false;
        QTest::addRow("%s, highlighted", menu) << QString::fromLatin1(menu) << true;
    }
}

void TestReadability::menuMarksAreReadable()
{
    QFETCH(QString, menu);
    QFETCH(bool, highlighted);
    ProgramWindows &w = *m_windows;
    LoopbackAccountServer server;
    QVERIFY(server.opened);
    QVERIFY(signUpWithTwoPresets(w, server));
    const QList<VelmoraxCloudPreset> presets = w.backend->presets();

    QWidget *from = nullptr;
    QMenu *shown = nullptr;
    if (menu.startsWith("shortcut")) {
        w.settingsWindow->openSettings();
        w.settingsWindow->view()->setCurrentIndex(2);
        from = w.settingsWindow.get();
        ShortcutRow *row = w.settingsWindow->view()->shortcutsPane()->row(ScreenshotShortcutTarget::area);
        // The row as the pane sets it for a preset chosen for the target.
        ShortcutRow::State state;
        state.presets = presets;
        const bool chosen = menu.endsWith("a preset chosen");
        if (chosen)
            state.selectedPresetID = presets.last().id;
        state.presetTitle = chosen ? presets.last().name : QStringLiteral("Default preset");
        state.isPresetPickerEnabled = true;
        row->setState(state);
        shown = row->presetMenu();
    } else {
        w.editor->show();
        from = w.editor.get();
        if (menu == "timer")
            shown = w.editor->findChild<TimerCaptureMenu *>()->menu();
        else if (menu == "zoom")
            shown = qobject_cast<QMenu *>(w.editor->findChild<BottomQuickBar *>()->zoomItems().first()->parent());
        else if (menu == "export type")
            shown = w.editor->findChild<ExportControls *>()->typeMenu();
        else
            shown = w.editor->findChild<PresetHeader *>()->menu();
        if (menu == "editor preset's own menu" && shown)
            shown = shown->actions().first()->menu();
    }
    QVERIFY(shown);
    QVERIFY(QTest::qWaitForWindowExposed(from));
    // The pointer stays off the menu: only the item asked for is highlighted.
    QCursor::setPos(from->mapToGlobal(QPoint(from->width() - 5, from->height() - 5)));
    shown->popup(from->mapToGlobal(QPoint(20, 20)));
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    const auto hide = qScopeGuard([shown] { shown->hide(); });

    QStringList unreadable;
    int marks = 0;
    for (QAction *action : shown->actions()) {
        if (action->isSeparator() || !action->isVisible() || !action->isEnabled())
            continue;
        const bool marked = (!action->icon().isNull() && action->isIconVisibleInMenu()) || action->isChecked();
        if (!marked)
            continue;
        const MarkMeasure m = measureMark(shown, action, highlighted);
        ++marks;
        if (m.pixels < 6 || m.contrast < minimumContrast)
            unreadable << QStringLiteral("\"%1\": %2 pixels, %3 : 1")
                              .arg(action->text())
                              .arg(m.pixels)
                              .arg(m.contrast, 0, 'f', 2);
    }
    QVERIFY2(marks > 0, "no item with a symbol or check mark");
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join("\n")));
}

QTEST_MAIN(TestReadability)
#include "tst_readability.moc"
