// The editor's bars on a real capture store with fake outputs and recorded
// capture requests: the capture, test and edit groups, the tool strip and
// its instructions, the timer menu, the export controls, the strength slider
// and the bottom bar with its stored zoom.
#include "canvas/IconButtonStyle.h"
#include "canvas/StyledButton.h"
#include "editor/BottomQuickBar.h"
#include "editor/DoubleSlider.h"
#include "editor/EditorLayout.h"
#include "canvas/ElidedPushButton.h"
#include "editor/ExportControls.h"
#include "editor/SymbolButton.h"
#include "editor/TimerCaptureMenu.h"
#include "editor/ToolStrengthSlider.h"
#include "editor/TopEditorBar.h"
#include "editor/WorkspaceGeometry.h"

#include "EditorFixture.h"
#include "support/RestartedSettings.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <functional>
#include <limits>

// Registers AnnotationTool with Qt's meta-type system so QTest::addColumn<AnnotationTool> and
// QFETCH can store and read it in the data-driven rows below.
Q_DECLARE_METATYPE(AnnotationTool)

class TestEditorBars : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets a fresh fixture, so recorded actions, status text, annotations and settings
    // never carry over from an earlier test; m_redactions is cleared for the same reason because
    // the callback in makeTopBar appends to it.
    void init();
    // The widgets a test builds are locals, destroyed when the test function returns; cleanup runs
    // after that, so the fixture outlives every bar that holds pointers into it.
    void cleanup();

    void captureGroupRequestsItsModes();
    void areaLooksSelectedWhileCapturing();
    void testEditAndSettingsButtons();
    void instructions_data();
    void instructions();
    void toolStripSelectsAndInstructs();
    void redactRunsTheRedactionInsteadOfAnInstruction();
    void redactWithoutACaptureSaysSo();

    void timerChoiceStoresThenCaptures();

    void exportTooltip_data();
    void exportTooltip();
    void exportMenuHidesTheSlidersForMp4();
    void formatButtonsOnlyChangeTheFormat();
    void saveButtonSavesInTheChosenFormat();
    void exportSlidersNeverWriteBack();
    void keysStepTheEditorSliders_data();
    void keysStepTheEditorSliders();
    void exportButtonsHaveTheAccentLook();

    void strengthSliderFollowsTheActiveTool();
    void strengthOutsideTheRangeStaysStored();
    void strengthSliderEditsTheSelectedAnnotation();

    void zoomMenuStoresTheChosenString();
    void zoomSurvivesARestart();
    void unknownZoomShownAsStored();
    void quickButtons();
    void rowOneAtCommonWidths_data();
    void rowOneAtCommonWidths();

private:
    // Builds a top bar wired to the fixture, with a redaction callback that only records the state
    // it was given.
    std::unique_ptr<TopEditorBar> makeTopBar();

    // Owns the editor state, capture store, recorded actions, opener, dialogs, pasteboard, pins
    // and settings that every test reaches through.
    std::unique_ptr<EditorFixture> m_fixture;
    // Every EditorState handed to the redaction callback, in call order; an empty list means no
    // redaction was requested.
    QList<EditorState *> m_redactions;
};

void TestEditorBars::init()
{
    m_fixture = std::make_unique<EditorFixture>();
    m_redactions.clear();
}

void TestEditorBars::cleanup()
{
    m_fixture.reset();
}

std::unique_ptr<TopEditorBar> TestEditorBars::makeTopBar()
{
    // The lambda stands in for the redaction runner: instead of redacting, it records the state so
    // a test can check that the Smart Redact button called it, and with which state.
    auto bar = std::make_unique<TopEditorBar>(&m_fixture->state, m_fixture->store.get(), &m_fixture->actions,
                                              &m_fixture->opener,
                                              [this](EditorState *state) { m_redactions.append(state); });
    // A fixed 1100 by 124 size gives the bar's layout a known width before any button is looked
    // up.
    bar->resize(1100, 124);
    return bar;
}

void TestEditorBars::captureGroupRequestsItsModes()
{
    auto bar = makeTopBar();
    // Each capture mode the bar shows as a button, paired with the symbol name its button is
    // expected to draw; the order is also the click order checked below.
    const QList<std::pair<CaptureMode, QString>> modes = {{CaptureMode::area, "rectangle.dashed"},
                                                         {CaptureMode::app, "app.dashed"},
                                                         {CaptureMode::window, "macwindow"},
                                                         {CaptureMode::fullscreen, "display"}};
    for (const auto &[mode, symbol] : modes) {
        StyledButton *button = bar->captureButton(mode);
        QVERIFY(button);
        QCOMPARE(button->symbol(), symbol);
        // The tooltip is the mode's raw string value.
        QCOMPARE(button->toolTip(), rawValue(mode));
        // Clicking goes through the bar into the fixture's action recorder, so the next comparison
        // checks both that each button fired and that they fired in click order.
        button->click();
    }
    QCOMPARE(m_fixture->actions.calls,
             (QStringList{"capture Area", "capture App", "capture Window", "capture Full Screen"}));
    // The timer is reached through its own menu rather than a capture button, so only its tooltip
    // is checked here.
    QCOMPARE(bar->timerMenu()->toolTip(), QStringLiteral("Timer duration"));
}

void TestEditorBars::areaLooksSelectedWhileCapturing()
{
    auto bar = makeTopBar();
    const auto selected = [&](CaptureMode mode) {
        // The button's style is a variant; std::get expects the IconButtonStyle alternative and
        // reads its selected flag.
        return std::get<IconButtonStyle>(bar->captureButton(mode)->buttonStyle()).isSelected;
    };
    QVERIFY(!selected(CaptureMode::area));
    // The fixture's capture is simulated and never leaves the store capturing, so the area button
    // stays unmarked.
    m_fixture->capture(); // simulated: never capturing
    QVERIFY(!selected(CaptureMode::area));
    // A timed capture leaves the store capturing, and while it does the area button is marked even
    // though the timer, not the area button, started it; the app button stays unmarked.
    m_fixture->store->captureWithTimer(3);
    QVERIFY(m_fixture->store->isCapturing());
    QVERIFY(selected(CaptureMode::area));
    QVERIFY(!selected(CaptureMode::app));
}

void TestEditorBars::testEditAndSettingsButtons()
{
    auto bar = makeTopBar();
    QCOMPARE(bar->previewButton()->text(), QStringLiteral("Preview"));
    QCOMPARE(bar->previewButton()->toolTip(), QStringLiteral("Show simulated screenshot notch preview"));
    QCOMPARE(bar->historyButton()->toolTip(), QStringLiteral("Open simulated notch history"));
    QCOMPARE(bar->undoButton()->toolTip(), QStringLiteral("Undo annotation"));
    QCOMPARE(bar->clearButton()->toolTip(), QStringLiteral("Clear annotations"));
    QCOMPARE(bar->settingsButton()->toolTip(), QStringLiteral("Settings"));
    // Preview and history each record exactly one action, in click order, and touch nothing else.
    bar->previewButton()->click();
    bar->historyButton()->click();
    QCOMPARE(m_fixture->actions.calls, (QStringList{"simulateLocalCapture", "simulateLocalHistoryPopup"}));
    // Settings is clicked through QAbstractButton; the opener counts how many times it was asked
    // to open.
    static_cast<QAbstractButton *>(bar->settingsButton())->click();
    QCOMPARE(m_fixture->opener.opened, 1);

    // Undo takes the newest annotation; Clear empties the list and the selection.
    EditorState &state = m_fixture->state;
    // Undo on an empty list is harmless: the list stays empty.
    bar->undoButton()->click();
    QVERIFY(state.annotations().isEmpty());
    state.commitAnnotation(AnnotationTool::rectangle, QRectF(0.1, 0.1, 0.2, 0.2), std::nullopt, {});
    state.commitAnnotation(AnnotationTool::arrow, QRectF(0.5, 0.5, 0.2, 0.2), std::nullopt, {});
    // Two annotations are committed, rectangle first; one undo removes the arrow, the newest,
    // leaving the rectangle.
    bar->undoButton()->click();
    QCOMPARE(state.annotations().size(), 1);
    QCOMPARE(state.annotations().first().tool, AnnotationTool::rectangle);
    state.selectAnnotation(state.annotations().first().id);
    // The rectangle is selected first, so this also checks that Clear drops the selection id, not
    // just the list.
    bar->clearButton()->click();
    QVERIFY(state.annotations().isEmpty());
    QVERIFY(!state.selectedAnnotationID());
}

void TestEditorBars::instructions_data()
{
    // One row per tool with its exact status text; five tools share the pattern "Drag on the
    // screenshot to add <name>." with the name in lower case, the others have a sentence of their
    // own.
    QTest::addColumn<AnnotationTool>("tool");
    QTest::addColumn<QString>("text");
    QTest::newRow("cursor") << AnnotationTool::cursor << "Select a tool, then drag on the screenshot.";
    QTest::newRow("crop") << AnnotationTool::crop << "Drag the crop area. Release to crop the screenshot.";
    QTest::newRow("smart redact")
        << AnnotationTool::smartRedact << "Click Smart Redact to detect sensitive text, or drag to redact manually.";
    QTest::newRow("text") << AnnotationTool::text << "Drag where text should appear.";
    QTest::newRow("pixelate") << AnnotationTool::pixelate << "Drag over confidential information to pixelate it.";
    QTest::newRow("magnify") << AnnotationTool::magnify << "Drag over the detail to lift it into a magnified popout.";
    QTest::newRow("spotlight") << AnnotationTool::spotlight << "Drag an area to keep bright while dimming the rest.";
    QTest::newRow("cursor stamp") << AnnotationTool::cursorStamp << "Drag where the cleaned cursor should appear.";
    QTest::newRow("highlighter") << AnnotationTool::highlighter << "Drag across the area you want to highlight.";
    QTest::newRow("box stroke, lower case") << AnnotationTool::rectangle << "Drag on the screenshot to add box stroke.";
    QTest::newRow("blur") << AnnotationTool::blur << "Drag on the screenshot to add blur.";
    QTest::newRow("fill") << AnnotationTool::filledRectangle << "Drag on the screenshot to add fill.";
    QTest::newRow("step") << AnnotationTool::counter << "Drag on the screenshot to add step.";
    QTest::newRow("oval") << AnnotationTool::ellipse << "Drag on the screenshot to add oval.";
}

void TestEditorBars::instructions()
{
    QFETCH(AnnotationTool, tool);
    QFETCH(QString, text);
    // instruction is static, so the text can be checked without building a bar.
    QCOMPARE(TopEditorBar::instruction(tool), text);
}

void TestEditorBars::toolStripSelectsAndInstructs()
{
    auto bar = makeTopBar();
    // The strip holds exactly these five tools in this order, and AnnotationTools::toolbarTools
    // must return the same list, so adding a tool there changes this test.
    const QList<AnnotationTool> strip = {AnnotationTool::highlighter, AnnotationTool::smartRedact,
                                         AnnotationTool::pixelate, AnnotationTool::blur, AnnotationTool::rectangle};
    QCOMPARE(AnnotationTools::toolbarTools(), strip);
    for (const AnnotationTool tool : strip) {
        StyledButton *button = bar->toolButton(tool);
        QCOMPARE(button->text(), rawValue(tool));
        QCOMPARE(button->toolTip(), rawValue(tool));
        QCOMPARE(button->symbol(), symbol(tool));
        // Every tool button has the same 118-wide frame, whatever the length of its label.
        QCOMPARE(std::get<IconButtonStyle>(button->buttonStyle()).frameSize().width(), 118.0);
    }

    // A click both selects the tool in the state and writes its instruction into the store's
    // status line.
    bar->toolButton(AnnotationTool::pixelate)->click();
    QCOMPARE(m_fixture->state.selectedTool(), AnnotationTool::pixelate);
    QCOMPARE(m_fixture->store->status(), QStringLiteral("Drag over confidential information to pixelate it."));
    QVERIFY(std::get<IconButtonStyle>(bar->toolButton(AnnotationTool::pixelate)->buttonStyle()).isSelected);

    // Pressing the selected tool again writes its text again.
    m_fixture->store->setStatus(QStringLiteral("Something else"));
    // The status was overwritten in between, so this proves a click on the already selected tool
    // still rewrites its text rather than being ignored.
    bar->toolButton(AnnotationTool::pixelate)->click();
    QCOMPARE(m_fixture->store->status(), QStringLiteral("Drag over confidential information to pixelate it."));

    bar->toolButton(AnnotationTool::rectangle)->click();
    QCOMPARE(m_fixture->store->status(), QStringLiteral("Drag on the screenshot to add box stroke."));
    // Selecting the rectangle moves the mark away from pixelate: at most one strip button is
    // marked at a time.
    QVERIFY(!std::get<IconButtonStyle>(bar->toolButton(AnnotationTool::pixelate)->buttonStyle()).isSelected);

    // Choosing a tool elsewhere moves the mark; the cursor marks none.
    m_fixture->state.selectTool(AnnotationTool::cursor);
    // The tool is changed on the state, not through the bar, so this proves the bar follows state
    // changes; the cursor has no strip button, so none is marked.
    for (const AnnotationTool tool : strip)
        QVERIFY(!std::get<IconButtonStyle>(bar->toolButton(tool)->buttonStyle()).isSelected);
}

void TestEditorBars::redactRunsTheRedactionInsteadOfAnInstruction()
{
    auto bar = makeTopBar();
    m_fixture->store->setStatus(QStringLiteral("Ready"));
    // Unlike the other tools, Smart Redact calls the redaction callback once with the editor state
    // and writes no instruction, so the earlier "Ready" status stays.
    bar->toolButton(AnnotationTool::smartRedact)->click();
    QCOMPARE(m_fixture->state.selectedTool(), AnnotationTool::smartRedact);
    QCOMPARE(m_redactions, (QList<EditorState *>{&m_fixture->state}));
    QCOMPARE(m_fixture->store->status(), QStringLiteral("Ready"));
}

void TestEditorBars::redactWithoutACaptureSaysSo()
{
    // Built with an empty callback and no capture taken; the click still selects and marks the
    // tool, and the status reports there is nothing to redact.
    TopEditorBar bar(&m_fixture->state, m_fixture->store.get(), &m_fixture->actions, &m_fixture->opener, {});
    bar.toolButton(AnnotationTool::smartRedact)->click();
    QCOMPARE(m_fixture->state.selectedTool(), AnnotationTool::smartRedact);
    QVERIFY(std::get<IconButtonStyle>(bar.toolButton(AnnotationTool::smartRedact)->buttonStyle()).isSelected);
    QCOMPARE(m_fixture->store->status(), QStringLiteral("No screenshot to redact yet."));
}

void TestEditorBars::timerChoiceStoresThenCaptures()
{
    // The timer menu keeps a fixed 56 by 38 size and labels itself with the store's duration in
    // seconds, 5 at start.
    TimerCaptureMenu menu(m_fixture->store.get(), &m_fixture->actions);
    QCOMPARE(menu.size(), QSize(56, 38));
    QCOMPARE(menu.labelText(), QStringLiteral("5s"));
    const QList<QAction *> items = menu.items();
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.at(0)->text(), QStringLiteral("3 seconds"));
    QCOMPARE(items.at(1)->text(), QStringLiteral("5 seconds"));
    QCOMPARE(items.at(2)->text(), QStringLiteral("10 seconds"));
    // markSymbol gives the checkmark for the item matching the stored duration and an empty string
    // for every other item.
    QCOMPARE(TimerCaptureMenu::markSymbol(items.at(1)), QStringLiteral("checkmark"));
    QVERIFY(TimerCaptureMenu::markSymbol(items.at(0)).isEmpty());

    QList<int> durationAtCapture;
    // The hook runs on each recorded action and samples the store's duration then, which shows the
    // new duration is stored before the capture is requested.
    m_fixture->actions.onCall = [&](const QString &) { durationAtCapture.append(m_fixture->store->timerDuration()); };
    // Choosing 10 seconds stores 10, relabels the menu "10s", moves the checkmark, and starts a
    // timed capture.
    items.at(2)->trigger();
    QCOMPARE(m_fixture->store->timerDuration(), 10);
    QCOMPARE(menu.labelText(), QStringLiteral("10s"));
    QCOMPARE(TimerCaptureMenu::markSymbol(items.at(2)), QStringLiteral("checkmark"));
    QVERIFY(TimerCaptureMenu::markSymbol(items.at(1)).isEmpty());
    // The same value again still captures.
    items.at(2)->trigger();
    // Triggering the same value a second time still records a capture, and both captures saw 10.
    QCOMPARE(m_fixture->actions.calls, (QStringList{"capture Timer", "capture Timer"}));
    QCOMPARE(durationAtCapture, (QList<int>{10, 10}));
    // The longer "10s" label does not change the menu's size.
    QCOMPARE(menu.size(), QSize(56, 38));
}

void TestEditorBars::exportTooltip_data()
{
    // Rows show how the percentages are formatted: truncation toward zero (199.6 gives 199, -0.9
    // gives 0, -1.5 gives -1), NaN gives 0, and infinities or values past the signed 64-bit range
    // clamp to its ends.
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<int>("format");
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("quality");
    QTest::addColumn<QString>("text");
    QTest::newRow("launch") << int(ExportFormat::png) << 100.0 << 92.0
                            << "Export settings: PNG, 100% size, 92% quality";
    QTest::newRow("199.6 truncates to 199, 40.9 to 40")
        << int(ExportFormat::jpeg) << 199.6 << 40.9 << "Export settings: JPEG, 199% size, 40% quality";
    QTest::newRow("MP4 still shows both") << int(ExportFormat::mp4) << 25.0 << 100.0
                                          << "Export settings: MP4, 25% size, 100% quality";
    QTest::newRow("toward zero below zero") << int(ExportFormat::velmorax) << -0.9 << -1.5
                                            << "Export settings: Velmorax, 0% size, -1% quality";
    QTest::newRow("NaN shows 0") << int(ExportFormat::tiff) << std::numeric_limits<double>::quiet_NaN() << 92.0
                                 << "Export settings: TIFF, 0% size, 92% quality";
    QTest::newRow("infinities saturate")
        << int(ExportFormat::png) << inf << -inf
        << "Export settings: PNG, 9223372036854775807% size, -9223372036854775808% quality";
    // 9223372036854775808.0 is 2 to the 63rd, one past the largest signed 64-bit value, so it
    // clamps to 9223372036854775807 like 1e30 does.
    QTest::newRow("beyond 64 bits saturates") << int(ExportFormat::png) << 1e30 << 9223372036854775808.0
                                              << "Export settings: PNG, 9223372036854775807% size, "
                                                 "9223372036854775807% quality";
}

void TestEditorBars::exportTooltip()
{
    QFETCH(int, format);
    QFETCH(double, size);
    QFETCH(double, quality);
    QFETCH(QString, text);
    // The column holds the format as an int, so it is cast back to ExportFormat here.
    QCOMPARE(ExportControls::exportTooltip(ExportFormat(format), size, quality), text);
}

void TestEditorBars::exportMenuHidesTheSlidersForMp4()
{
    // The save button shows the current format's name; the export button opens the menu and its
    // tooltip sums up format, size and quality.
    ExportControls controls(&m_fixture->state, m_fixture->store.get());
    QCOMPARE(controls.saveButton()->text(), QStringLiteral("PNG"));
    QCOMPARE(controls.saveButton()->toolTip(), QStringLiteral("Save screenshot"));
    QCOMPARE(controls.exportButton()->text(), QStringLiteral("Export"));
    QCOMPARE(controls.exportButton()->toolTip(), QStringLiteral("Export settings: PNG, 100% size, 92% quality"));
    QCOMPARE(controls.typeMenu()->title(), QStringLiteral("Type"));
    // The type picker is exclusive and starts with its first entry, PNG, checked.
    QVERIFY(controls.typeGroup()->isExclusive());
    QStringList entries;
    for (QAction *entry : controls.typeGroup()->actions())
        entries.append(entry->text());
    QCOMPARE(entries, (QStringList{"PNG", "JPEG", "TIFF", "MP4", "Velmorax"}));
    QVERIFY(controls.typeGroup()->checkedAction() == controls.typeGroup()->actions().first());
    QVERIFY(controls.sizeDivider()->isVisible() && controls.sizeAction()->isVisible()
            && controls.qualityAction()->isVisible());

    // The size is set to 150 before switching, so the tooltip checked after the switch must show a
    // value the hidden slider never displayed.
    m_fixture->state.setExportSize(150);
    // Index 3 is MP4 in the entry order checked above; choosing it hides the divider and both
    // slider rows.
    controls.typeGroup()->actions().at(3)->trigger(); // MP4 in the picker
    QCOMPARE(m_fixture->state.exportFormat(), ExportFormat::mp4);
    QVERIFY(!controls.sizeDivider()->isVisible());
    QVERIFY(!controls.sizeAction()->isVisible());
    QVERIFY(!controls.qualityAction()->isVisible());
    // No empty rows where the sliders were: the menu is as tall as one
    // holding only the picker, a divider and the five buttons.
    {
        // A reference menu holds the same kinds of rows with no sliders: a Type submenu, a
        // separator and the five format actions; equal heights prove the hidden rows take no
        // space.
        QMenu reference(&controls);
        reference.addMenu(QStringLiteral("Type"))->addAction(QStringLiteral("PNG"));
        reference.addSeparator();
        for (const char *name : {"PNG", "JPEG", "TIFF", "MP4", "Velmorax"})
            reference.addAction(name);
        // The menu must be popped up and exposed for its height and action geometry to be laid out
        // for real.
        controls.menu()->popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(controls.menu()));
        QCOMPARE(controls.menu()->height(), reference.sizeHint().height());
        const QRect type = controls.menu()->actionGeometry(controls.typeMenu()->menuAction());
        const QRect png = controls.menu()->actionGeometry(controls.formatActions().first());
        // The first format button sits less than 20 px below the Type row, so no blank band is
        // left where the sliders were; on failure the gap is printed.
        QVERIFY2(png.top() - type.bottom() < 20, qPrintable(QString::number(png.top() - type.bottom())));
        controls.menu()->hide();
    }
    // With MP4 the tooltip still lists size and quality, including the stored 150.
    QCOMPARE(controls.exportButton()->toolTip(), QStringLiteral("Export settings: MP4, 150% size, 92% quality"));
    QCOMPARE(controls.saveButton()->text(), QStringLiteral("MP4"));

    // Index 1 of the format buttons is JPEG; leaving MP4 brings the slider rows back.
    controls.formatActions().at(1)->trigger(); // JPEG with its button
    QVERIFY(controls.sizeDivider()->isVisible() && controls.sizeAction()->isVisible()
            && controls.qualityAction()->isVisible());
    // Back in their place: after the picker, before the format buttons.
    const QList<QAction *> rows = controls.menu()->actions();
    // The rows are reinserted at fixed places: divider at 1, size at 2, quality at 3, just after
    // the picker at 0, with the first format button at 5.
    QCOMPARE(rows.indexOf(controls.sizeDivider()), 1);
    QCOMPARE(rows.indexOf(controls.sizeAction()), 2);
    QCOMPARE(rows.indexOf(controls.qualityAction()), 3);
    QCOMPARE(rows.indexOf(controls.formatActions().first()), 5);
    // The stored size shows as stored, not as the knob's nearest step.
    QCOMPARE(controls.sizeSlider()->value(), 150.0);
    QCOMPARE(m_fixture->state.exportSize(), 150.0);
    QCOMPARE(controls.typeGroup()->checkedAction()->text(), QStringLiteral("JPEG"));
}

void TestEditorBars::formatButtonsOnlyChangeTheFormat()
{
    ExportControls controls(&m_fixture->state, m_fixture->store.get());
    QStringList names;
    for (QAction *button : controls.formatActions())
        names.append(button->text());
    QCOMPARE(names, (QStringList{"PNG", "JPEG", "TIFF", "MP4", "Velmorax"}));
    // A capture is taken first so that saving would be possible, yet choosing Velmorax only
    // changes the format and the save button's label: the status stays and no save dialog is
    // requested.
    m_fixture->capture();
    m_fixture->store->setStatus(QStringLiteral("Unchanged"));
    controls.formatActions().at(4)->trigger();
    QCOMPARE(m_fixture->state.exportFormat(), ExportFormat::velmorax);
    QCOMPARE(controls.saveButton()->text(), QStringLiteral("Velmorax"));
    QCOMPARE(m_fixture->store->status(), QStringLiteral("Unchanged"));
    QVERIFY(m_fixture->dialogs.saveRequests.isEmpty());
}

void TestEditorBars::saveButtonSavesInTheChosenFormat()
{
    ExportControls controls(&m_fixture->state, m_fixture->store.get());
    // With no capture the save button only reports that there is nothing to save; no dialog is
    // asked for.
    controls.saveButton()->click();
    QCOMPARE(m_fixture->store->status(), QStringLiteral("No screenshot to save yet."));
    QVERIFY(m_fixture->dialogs.saveRequests.isEmpty());

    m_fixture->capture();
    m_fixture->state.setExportFormat(ExportFormat::jpeg);
    // The fake dialog answers its one request with nullopt, the cancelled case.
    m_fixture->dialogs.saveAnswers = {std::nullopt}; // cancelled
    m_fixture->store->setStatus(QStringLiteral("Before"));
    controls.saveButton()->click();
    QCOMPARE(m_fixture->dialogs.saveRequests.size(), 1);
    // The proposed file name carries the extension of the chosen format, .jpg for JPEG.
    QVERIFY(m_fixture->dialogs.saveRequests.first().proposedName.endsWith(QStringLiteral(".jpg")));
    // Cancelling leaves the status as it was.
    QCOMPARE(m_fixture->store->status(), QStringLiteral("Before"));
}

void TestEditorBars::exportButtonsHaveTheAccentLook()
{
    ExportControls controls(&m_fixture->state, m_fixture->store.get());
    // The controls are shown and exposed so that grab() paints them with their real style and
    // size.
    controls.show();
    QVERIFY(QTest::qWaitForWindowExposed(&controls));
    for (QAbstractButton *button : QList<QAbstractButton *>{controls.exportButton(), controls.saveButton()}) {
        // The accent fill from edge to edge (past the rounded corners), 13 px
        // semibold text, at least 32 px high.
        const QImage picture = button->grab().toImage();
        // Pixels 3 in from the left and 4 in from the right are sampled at mid height, clear of
        // the corner arcs, so both edges must carry the fill colour.
        QCOMPARE(QColor(picture.pixel(3, picture.height() / 2)), QColor(0x0a84ff));
        QCOMPARE(QColor(picture.pixel(picture.width() - 4, picture.height() / 2)), QColor(0x0a84ff));
        QVERIFY(button->height() >= 32);
        QCOMPARE(button->font().pixelSize(), 13);
        QCOMPARE(button->font().weight(), QFont::DemiBold);
    }
}

void TestEditorBars::exportSlidersNeverWriteBack()
{
    ExportControls controls(&m_fixture->state, m_fixture->store.get());
    // The spy counts every exportSizeChanged, whether it comes from the setter or from the slider
    // writing back.
    QSignalSpy writes(&m_fixture->state, &EditorState::exportSizeChanged);
    // 500 lies above the slider's 200 maximum; the setter emits once.
    m_fixture->state.setExportSize(500); // outside 25...200
    QCOMPARE(writes.size(), 1);
    // The slider shows its clamped end, 200, but the model keeps 500 and no second write happens,
    // so displaying a clamped value never writes back.
    QCOMPARE(controls.sizeSlider()->value(), 200.0);
    QCOMPARE(m_fixture->state.exportSize(), 500.0);
    QCOMPARE(writes.size(), 1);

    // The user moves it: the model takes the slider's value.
    controls.sizeSlider()->triggerAction(QAbstractSlider::SliderPageStepSub);
    QVERIFY(m_fixture->state.exportSize() < 200 && m_fixture->state.exportSize() >= 25);
    QCOMPARE(writes.size(), 2);
}

// A key moves the export and strength sliders by a step a user sees, and
// the state takes it as from a drag: an arrow one percent of size or
// quality, one point of padding, else a hundredth of the range (landing on
// a whole step); a Page key a tenth of the range; Home and End the ends.
void TestEditorBars::keysStepTheEditorSliders_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("to");
    // Each row is named "kind key" and carries the key as an int, since the key column is declared
    // as int.
    const auto row = [](const char *kind, const char *key, double from, Qt::Key k, double to) {
        QTest::addRow("%s %s", kind, key) << QString::fromLatin1(kind) << from << int(k) << to;
    };
    // Size runs 25 to 200, a span of 175: an arrow moves 1, a Page key a tenth of the span, 17.5,
    // made up to 18, so 100 goes to 118 or 82; End goes to 200.
    row("size", "right", 100, Qt::Key_Right, 101);
    row("size", "left", 100, Qt::Key_Left, 99);
    row("size", "page up (a tenth, made up to whole percent)", 100, Qt::Key_PageUp, 118);
    row("size", "page down", 100, Qt::Key_PageDown, 82);
    row("size", "end", 100, Qt::Key_End, 200);
    // Quality runs 40 to 100, a span of 60: a Page key moves 6, so 92 goes to 98, and 97 stops at
    // 100; Home goes to 40.
    row("quality", "right", 92, Qt::Key_Right, 93);
    row("quality", "down", 92, Qt::Key_Down, 91);
    row("quality", "page up", 92, Qt::Key_PageUp, 98);
    row("quality", "page up near the end", 97, Qt::Key_PageUp, 100);
    row("quality", "home", 92, Qt::Key_Home, 40);
    // Padding runs 0 to 180: an arrow moves one point, a Page key 18; from 40.6 a left arrow lands
    // on the whole step 40, not on 39.6.
    row("padding", "right", 40, Qt::Key_Right, 41);
    row("padding", "left from between", 40.6, Qt::Key_Left, 40);
    row("padding", "page up", 40, Qt::Key_PageUp, 58);
    row("padding", "page down", 40, Qt::Key_PageDown, 22);
    // Stroke moves a hundredth of its span per arrow; 0.12 means a span of 12, so a Page key moves
    // 1.2, 5 to 6.2 or 3.8.
    row("stroke", "right", 5, Qt::Key_Right, 5.12);
    row("stroke", "page up", 5, Qt::Key_PageUp, 6.2);
    row("stroke", "page down", 5, Qt::Key_PageDown, 3.8);
    // Zoom runs 1.4 to 3.2, a span of 1.8: an arrow moves 0.018 (2.3 to 2.318) and a Page key 0.18
    // (2.3 to 2.12).
    row("zoom", "up", 2.3, Qt::Key_Up, 2.318);
    row("zoom", "page down", 2.3, Qt::Key_PageDown, 2.12);
}

void TestEditorBars::keysStepTheEditorSliders()
{
    QFETCH(QString, kind);
    QFETCH(double, from);
    QFETCH(int, key);
    QFETCH(double, to);
    EditorState &state = m_fixture->state;
    // Both slider owners exist in every row; the strength slider is the default target, replaced
    // by the export sliders for size and quality.
    ExportControls controls(&state, m_fixture->store.get());
    ToolStrengthSlider strength(&state);
    DoubleSlider *slider = strength.slider();
    std::function<double()> stored;
    std::unique_ptr<QSignalSpy> writes;
    // Padding, stroke and zoom each pick a tool first because the strength slider binds whichever
    // setting belongs to the active tool.
    if (kind == "size") {
        state.setExportSize(from);
        slider = controls.sizeSlider();
        stored = [&] { return state.exportSize(); };
        // The spy is made after the starting value is set, so it counts only the write caused by
        // the key.
        writes = std::make_unique<QSignalSpy>(&state, &EditorState::exportSizeChanged);
    } else if (kind == "quality") {
        state.setExportQuality(from);
        slider = controls.qualitySlider();
        stored = [&] { return state.exportQuality(); };
        writes = std::make_unique<QSignalSpy>(&state, &EditorState::exportQualityChanged);
    } else if (kind == "padding") {
        state.selectTool(AnnotationTool::crop);
        state.setPadding(from);
        stored = [&] { return state.padding(); };
        writes = std::make_unique<QSignalSpy>(&state, &EditorState::paddingChanged);
    } else if (kind == "stroke") {
        state.selectTool(AnnotationTool::arrow);
        state.setAnnotationStroke(from);
        stored = [&] { return state.annotationStroke(); };
        writes = std::make_unique<QSignalSpy>(&state, &EditorState::annotationStrokeChanged);
    } else {
        state.selectTool(AnnotationTool::magnify);
        state.setMagnificationScale(from);
        stored = [&] { return state.magnificationScale(); };
        writes = std::make_unique<QSignalSpy>(&state, &EditorState::magnificationScaleChanged);
    }
    QCOMPARE(stored(), from);

    QTest::keyClick(slider, Qt::Key(key));
    // Each step is compared with a 1e-9 tolerance since fractional steps are not exact in floating
    // point; the message prints the stored value to 12 digits.
    QVERIFY2(qAbs(stored() - to) < 1e-9, qPrintable(QString::number(stored(), 'g', 12)));
    QVERIFY(qAbs(slider->value() - to) < 1e-9);
    // One key press gives exactly one write, as a drag would.
    QCOMPARE(writes->size(), 1);
}

void TestEditorBars::strengthSliderFollowsTheActiveTool()
{
    ToolStrengthSlider slider(&m_fixture->state);
    // With the default tool the slider is bound to padding.
    QCOMPARE(slider.titleLabel()->text(), QStringLiteral("Padding"));
    // At least 54 points, wider where the font needs it for the longest
    // title; the same box for every tool, so the titles end together.
    const int box = slider.titleLabel()->width();
    // The title box is at least titleWidth and has the same width for every tool, so right-aligned
    // titles end at the same x.
    QVERIFY(box >= ToolStrengthSlider::titleWidth);
    QVERIFY(slider.titleLabel()->alignment() & Qt::AlignRight);
    QCOMPARE(slider.slider()->width(), 136);
    QCOMPARE(slider.toolTip(), QStringLiteral("Screenshot padding"));
    QCOMPARE(slider.slider()->minimum(), 0.0);
    QCOMPARE(slider.slider()->maximum(), 180.0);
    QCOMPARE(slider.slider()->value(), 0.0);

    // Moving it sets the composition's padding.
    slider.slider()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QVERIFY(m_fixture->state.padding() > 0);

    // Selecting magnify rebinds the slider: new title, tooltip and 1.4 to 3.2 range, while the
    // title box keeps its width.
    m_fixture->state.selectTool(AnnotationTool::magnify);
    QCOMPARE(slider.titleLabel()->text(), QStringLiteral("Zoom"));
    QCOMPARE(slider.titleLabel()->width(), box);
    QCOMPARE(slider.toolTip(), QStringLiteral("Magnification amount"));
    QCOMPARE(slider.slider()->minimum(), 1.4);
    QCOMPARE(slider.slider()->maximum(), 3.2);
    // The shown zoom is compared within 0.002 of 2.0, not exactly.
    QVERIFY(qAbs(slider.slider()->value() - 2.0) < 0.002);

    // Redact and Pixelate share one setting with one range.
    m_fixture->state.selectTool(AnnotationTool::smartRedact);
    QCOMPARE(slider.titleLabel()->text(), QStringLiteral("Redact"));
    // Smart Redact and Pixelate read the same value, so switching between them leaves the slider
    // where it is.
    const double redact = slider.slider()->value();
    m_fixture->state.selectTool(AnnotationTool::pixelate);
    QCOMPARE(slider.titleLabel()->text(), QStringLiteral("Pixelate"));
    QCOMPARE(slider.slider()->value(), redact);
}

void TestEditorBars::strengthOutsideTheRangeStaysStored()
{
    ToolStrengthSlider slider(&m_fixture->state);
    EditorState &state = m_fixture->state;
    state.selectTool(AnnotationTool::text);
    // The text scale is set to 70 while the text tool is active; the spy made next counts later
    // writes only.
    state.setTextScale(70);
    QSignalSpy writes(&state, &EditorState::textScaleChanged);
    // The step tool's slider runs 24 to 56; it shows 56, its top, while the stored text scale
    // stays 70.
    state.selectTool(AnnotationTool::counter); // 24...56
    QCOMPARE(slider.titleLabel()->text(), QStringLiteral("Step"));
    QCOMPARE(slider.slider()->value(), 56.0);
    QCOMPARE(state.textScale(), 70.0);
    // Padding 500 is far beyond the padding slider's 180 maximum; selecting the cursor binds that
    // slider, yet padding stays 500.
    state.setPadding(500);
    state.selectTool(AnnotationTool::cursor);
    QCOMPARE(state.padding(), 500.0);
    // No tool switch wrote the text scale: a clamped display never writes back.
    QCOMPARE(writes.size(), 0);
    state.selectTool(AnnotationTool::text);
    QCOMPARE(state.textScale(), 70.0);
    // Back on the text tool the slider shows about 70 again, within 0.05.
    QVERIFY(qAbs(slider.slider()->value() - 70) < 0.05);
}

void TestEditorBars::strengthSliderEditsTheSelectedAnnotation()
{
    ToolStrengthSlider slider(&m_fixture->state);
    EditorState &state = m_fixture->state;
    state.commitAnnotation(AnnotationTool::arrow, QRectF(0.1, 0.1, 0.3, 0.3), std::nullopt, {});
    const QUuid id = state.annotations().first().id;
    // Selecting an annotation switches the tool to the cursor and binds the slider to that
    // annotation's own strength, titled Stroke for an arrow.
    state.selectAnnotation(id);
    QCOMPARE(state.selectedTool(), AnnotationTool::cursor);
    QCOMPARE(slider.titleLabel()->text(), QStringLiteral("Stroke"));
    QCOMPARE(slider.boundValue(), state.annotations().first().strength);

    const double stroke = state.annotationStroke();
    const double padding = state.padding();
    // Dragging to the maximum sets only the annotation's strength, 14; the global stroke and
    // padding are left as they were.
    slider.slider()->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(state.annotations().first().strength, 14.0);
    QCOMPARE(state.annotationStroke(), stroke);
    QCOMPARE(state.padding(), padding);

    // A selection that matches nothing behaves as no selection.
    state.setSelectedAnnotationID(QUuid::createUuid());
    QCOMPARE(slider.titleLabel()->text(), QStringLiteral("Padding"));
    state.selectAnnotation(std::nullopt);
    QCOMPARE(slider.titleLabel()->text(), QStringLiteral("Padding"));
    QCOMPARE(slider.boundValue(), state.padding());
}

void TestEditorBars::zoomMenuStoresTheChosenString()
{
    // The zoom menu starts on Fit, offers four fixed strings, and checks the entry equal to the
    // current string.
    BottomQuickBar bar(&m_fixture->state, m_fixture->store.get(), &m_fixture->settingsStore);
    QCOMPARE(bar.zoomMenu()->text(), QStringLiteral("Fit"));
    QStringList options;
    for (QAction *item : bar.zoomItems())
        options.append(item->text());
    QCOMPARE(options, (QStringList{"50%", "79%", "100%", "Fit"}));
    QCOMPARE(BottomQuickBar::markSymbol(bar.zoomItems().last()), QStringLiteral("checkmark"));

    // Choosing "79%" stores that exact string under "canvasZoom", relabels the menu, and moves the
    // checkmark from Fit to it.
    bar.zoomItems().at(1)->trigger();
    QCOMPARE(m_fixture->settings.settings()->value(QStringLiteral("canvasZoom")).toString(), QStringLiteral("79%"));
    QCOMPARE(bar.zoomMenu()->text(), QStringLiteral("79%"));
    QCOMPARE(BottomQuickBar::markSymbol(bar.zoomItems().at(1)), QStringLiteral("checkmark"));
    QVERIFY(BottomQuickBar::markSymbol(bar.zoomItems().last()).isEmpty());
}

void TestEditorBars::zoomSurvivesARestart()
{
    {
        BottomQuickBar bar(&m_fixture->state, m_fixture->store.get(), &m_fixture->settingsStore);
        bar.zoomItems().at(1)->trigger();
    }
    testsupport::RestartedSettings restarted(m_fixture->settings.settings());
    SettingsStore store(restarted.settings());
    BottomQuickBar bar(&m_fixture->state, m_fixture->store.get(), &store);
    QCOMPARE(bar.zoomMenu()->text(), QStringLiteral("79%"));
    // zoomScale turns the stored "79%" into a factor of 0.79.
    QCOMPARE(WorkspaceGeometry::zoomScale(bar.canvasZoom()), 0.79);
}

void TestEditorBars::unknownZoomShownAsStored()
{
    // A string matching no menu item is stored directly, before the bar is built.
    m_fixture->settingsStore.setValue(QStringLiteral("canvasZoom"), QStringLiteral("R&D 120%"));
    BottomQuickBar bar(&m_fixture->state, m_fixture->store.get(), &m_fixture->settingsStore);
    QCOMPARE(bar.canvasZoom(), QStringLiteral("R&D 120%"));
    // The menu shows the string as it is; the "&" is doubled so Qt draws it rather than taking it
    // as a mnemonic marker.
    QCOMPARE(bar.zoomMenu()->text(), QStringLiteral("R&&D 120%")); // shown with its "&", no mnemonic
    // No item matches, so none carries the checkmark, and the stored string is left unchanged.
    for (QAction *item : bar.zoomItems())
        QVERIFY(BottomQuickBar::markSymbol(item).isEmpty());
    QCOMPARE(m_fixture->settingsStore.stringValue(QStringLiteral("canvasZoom")), QStringLiteral("R&D 120%"));
}

void TestEditorBars::quickButtons()
{
    BottomQuickBar bar(&m_fixture->state, m_fixture->store.get(), &m_fixture->settingsStore);
    // Four buttons in this order, each 42 by 34 with no tooltip.
    const QList<SymbolButton *> buttons = bar.quickButtons();
    QStringList symbols;
    for (SymbolButton *button : buttons) {
        symbols.append(button->symbol());
        QVERIFY(button->toolTip().isEmpty());
        QCOMPARE(button->size(), QSize(42, 34));
    }
    QCOMPARE(symbols, (QStringList{"square.and.arrow.up", "pin.fill", "doc.on.doc.fill", "icloud.and.arrow.up.fill"}));

    // Without a capture, buttons 0 and 1 each report that there is nothing to copy or pin; button
    // 3 always gives the same stub message.
    buttons.at(0)->click();
    QCOMPARE(m_fixture->store->status(), QStringLiteral("No screenshot to copy yet."));
    buttons.at(1)->click();
    QCOMPARE(m_fixture->store->status(), QStringLiteral("No screenshot to pin yet."));
    buttons.at(3)->click();
    QCOMPARE(m_fixture->store->status(), QStringLiteral("Cloud-style sharing is stubbed for local-first export."));

    m_fixture->capture();
    // Buttons 0 and 2 both copy the captured image to the pasteboard: the second copy holds the
    // same image and the pasteboard counts two writes.
    buttons.at(0)->click();
    QCOMPARE(m_fixture->store->status(), QStringLiteral("Copied screenshot to clipboard."));
    const QImage first = std::get<QImage>(m_fixture->pasteboard.content);
    buttons.at(2)->click();
    QCOMPARE(std::get<QImage>(m_fixture->pasteboard.content), first);
    QCOMPARE(m_fixture->pasteboard.writes, 2);
    buttons.at(1)->click();
    // Each pin click makes a new pin, so two clicks give two; the cloud button makes none.
    buttons.at(1)->click();
    QCOMPARE(m_fixture->pins.made().size(), 2);
    QCOMPARE(m_fixture->store->status(), QStringLiteral("Pinned screenshot above other windows."));
    buttons.at(3)->click();
    QCOMPARE(m_fixture->store->status(), QStringLiteral("Cloud-style sharing is stubbed for local-first export."));
    QCOMPARE(m_fixture->pins.made().size(), 2);
}

void TestEditorBars::rowOneAtCommonWidths_data()
{
    // The editor's width; the bar gets the column right of the sidebar.
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("allInView"); // every control visible without scrolling
    QTest::addColumn<bool>("sliderInView"); // the strength slider's title and track start in view unscrolled
    // The save button's longest name may be cut short (the strip at its
    // least already) rather than the bar's least width following it.
    QTest::addColumn<bool>("longNameMayBeCut");
    // At 640 the bar is narrower than the strip at its least, so the save button may show a
    // shortened name there.
    QTest::newRow("640, tiled narrower than the minimum") << 640 << false << false << true;
    QTest::newRow("920, the minimum: the strip scrolls") << 920 << false << false << false;
    QTest::newRow("1280, the default") << 1280 << false << true << false;
    QTest::newRow("1900") << 1900 << true << true << false;
}

void TestEditorBars::rowOneAtCommonWidths()
{
    QFETCH(int, width);
    QFETCH(bool, allInView);
    QFETCH(bool, sliderInView);
    QFETCH(bool, longNameMayBeCut);
    // In a window, as in the editor's root (a bar that is a window of its
    // own would be held at its layout's minimum width).
    QWidget window;
    window.resize(1900, 124);
    // The bar is made with new and parented to the window, which deletes it; it has no opener and
    // an empty redaction callback.
    TopEditorBar &bar = *new TopEditorBar(&m_fixture->state, m_fixture->store.get(), &m_fixture->actions, nullptr,
                                          {}, &window);
    const int column = width - qRound(EditorLayout::sidebarWidth(width));
    // From another width, as a user resizing the window comes.
    bar.resize(920 - 224, 124);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bar.resize(column, 124);
    // The wait lets posted layout events run before positions are read.
    QTest::qWait(20);
    // The usable area is the bar inset 18 points on each side.
    const QRect inside = bar.rect().adjusted(18, 0, -18, 0);
    // Maps a control into the bar's coordinates so controls nested in the strip and in the export
    // controls can be compared directly.
    const auto place = [&bar](QWidget *w) { return QRect(w->mapTo(&bar, QPoint(0, 0)), w->size()); };

    // The gear and the export controls: whole (never squeezed: the strip
    // gives way), in the bar, at the trailing edge (18 points in), the gear
    // 10 points before the export controls; the strip starts at the leading
    // edge and keeps at least 12 points before the gear. Also once the save
    // button carries the longest format name, unless that name may be cut:
    // then it keeps its first letter and an ellipsis, and its tooltip gives
    // the whole name.
    const auto checkTrailingControls = [&](bool saveMayBeCut) {
        const QRect gear = place(bar.settingsButton());
        const QRect exports = place(bar.exportControls());
        QVERIFY2(inside.contains(gear) && inside.contains(exports), qPrintable(QStringLiteral("%1").arg(exports.right())));
        // The export controls end at the inset's right edge, and the gear sits exactly 10 points
        // before them; right() is inclusive, hence the minus one.
        QCOMPARE(exports.right(), inside.right());
        QCOMPARE(exports.left() - gear.right() - 1, 10);
        auto *save = qobject_cast<ElidedPushButton *>(bar.exportControls()->saveButton());
        QVERIFY(save);
        QList<const QWidget *> whole{bar.settingsButton(), bar.exportControls()->exportButton()};
        // A shortened save button must keep at least its first letter plus an ellipsis (U+2026),
        // give the full name in its tooltip, and not be narrower than its minimum size hint.
        if (saveMayBeCut && save->isElided()) {
            const QString shown = save->shownText();
            QVERIFY2(shown.endsWith(QChar(0x2026)) && shown.size() > 1 && save->text().startsWith(shown.chopped(1)),
                     qPrintable(shown));
            QCOMPARE(save->toolTip(), save->text());
            QVERIFY(save->width() >= save->minimumSizeHint().width());
        } else {
            // Otherwise the save button and the whole export controls must get their full size
            // hint, and the tooltip stays "Save screenshot".
            whole << bar.exportControls() << save;
            QCOMPARE(save->toolTip(), QStringLiteral("Save screenshot"));
        }
        for (const QWidget *control : whole)
            QVERIFY2(control->width() >= control->sizeHint().width(),
                     qPrintable(QStringLiteral("%1 wide, asks for %2").arg(control->width()).arg(control->sizeHint().width())));
        const QRect strip = place(bar.controlStrip());
        QCOMPARE(strip.left(), 18);
        // The strip starts at the leading inset and stops at least 12 points before the gear.
        QVERIFY(gear.left() - strip.right() - 1 >= 12);
    };
    checkTrailingControls(false);
    // A QVERIFY inside the lambda returns only from the lambda, so the test checks for failure
    // itself and stops before later steps pile on errors.
    if (QTest::currentTestFailed())
        return;
    // Velmorax is the longest format name; switching to it grows the save button, and the wait
    // lets the new size pass up through the layouts.
    m_fixture->state.setExportFormat(ExportFormat::velmorax);
    // The new size goes up the layouts through posted events.
    QTest::qWait(20);
    checkTrailingControls(longNameMayBeCut);
    if (QTest::currentTestFailed())
        return;
    // Back to PNG so the strip checks below run with the launch layout.
    m_fixture->state.setExportFormat(ExportFormat::png);
    QTest::qWait(20);
    const QRect strip = place(bar.controlStrip());

    if (sliderInView) {
        // Unscrolled, the slider's title and the start of its track show.
        const QRect slider = place(bar.strengthSlider());
        // The left half of the strength slider, its title and the start of its track, must lie
        // inside the unscrolled strip.
        QVERIFY2(strip.contains(QRect(slider.topLeft(), QSize(slider.width() / 2, slider.height()))),
                 qPrintable(QStringLiteral("slider from %1 to %2, strip to %3").arg(slider.left()).arg(slider.right()).arg(strip.right())));
    }

    // Every control of the strip: visible where it stands, or brought into
    // view by scrolling the strip (as much of it as the strip holds, in a
    // strip narrower than the control).
    QList<QWidget *> controls{bar.previewButton(), bar.historyButton(), bar.undoButton(), bar.clearButton(),
                              bar.strengthSlider(), bar.timerMenu()};
    // The timer entry is skipped because the timer is reached through timerMenu, already in the
    // list.
    for (const CaptureMode mode : CaptureModes::toolbarModes()) {
        if (mode != CaptureMode::timer)
            controls.append(bar.captureButton(mode));
    }
    for (QWidget *control : controls) {
        // Where not everything fits, the strip is scrolled to each control with no margins before
        // it is measured.
        if (!allInView)
            bar.controlStrip()->ensureWidgetVisible(control, 0, 0);
        const QRect r = place(control);
        const QRect shown = strip.intersected(r);
        // The visible part must be the whole control, or as much as the strip's width allows when
        // the control is wider than the strip, and its full height.
        QVERIFY2(shown.width() == std::min(r.width(), strip.width()) && shown.height() == r.height(), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 outside the strip (%6 wide)")
                                                  .arg(QString::fromLatin1(control->metaObject()->className()))
                                                  .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                                                  .arg(strip.width())));
        // A control no wider than the strip must also lie entirely inside the bar once scrolled
        // into view.
        QVERIFY(r.width() > strip.width() || bar.rect().contains(r));
        // Never squeezed below what it asks for.
        QVERIFY2(r.width() >= control->sizeHint().width(), control->metaObject()->className());
    }
    if (allInView)
        QCOMPARE(bar.controlStrip()->horizontalScrollBar()->value(), 0);
}

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestEditorBars)
#include "tst_editorbars.moc"
