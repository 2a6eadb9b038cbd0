// The layout block: sliders that show the model without writing it back,
// "Auto-balance", the ratio picker, the alignment grid and its placement
// beside or below the picker.
#include "InspectorFixture.h"

#include "editor/DoubleSlider.h"
#include "inspector/AlignmentGlyph.h"
#include "inspector/AlignmentGrid.h"
#include "inspector/FitsWidthRow.h"
#include "inspector/LayoutControls.h"
#include "model/SignalLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Getter = double (EditorState::*)() const;

// Bundles, for one slider, the LayoutControls accessor, the EditorState getter it drives, the end
// of its track and the change signal SignalLog should record, so one test body can serve all four
// sliders through member pointers.
struct SliderCase
{
    DoubleSlider *(LayoutControls::*slider)() const;
    Getter get;
    double maximum;
    QString changed;
};

// Any name other than Padding, Inset or Shadow falls through to the corner-radius case, so a row
// with a mistyped name would quietly test Corners.
SliderCase sliderCase(const QString &name)
{
    if (name == "Padding")
        return {&LayoutControls::paddingSlider, &EditorState::padding, 180, "paddingChanged"};
    if (name == "Inset")
        return {&LayoutControls::insetSlider, &EditorState::inset, 80, "insetChanged"};
    if (name == "Shadow")
        return {&LayoutControls::shadowSlider, &EditorState::shadow, 120, "shadowChanged"};
    return {&LayoutControls::cornersSlider, &EditorState::cornerRadius, 90, "cornerRadiusChanged"};
}

// Keeps the grid's cell order, so the result can be compared with a one-element list or its first
// entry read as the single selection.
QList<AlignmentGlyph *> selectedCells(const LayoutControls &controls)
{
    QList<AlignmentGlyph *> out;
    for (AlignmentGlyph *cell : controls.alignmentGrid()->cells()) {
        if (cell->isSelected())
            out << cell;
    }
    return out;
}

} // namespace

// QtTest runs each slot once per row that the matching _data slot adds; slots without _data run
// once.
class TestLayoutControls : public QObject
{
    Q_OBJECT

private slots:
    void sliderMovesWriteTheirPropertyOnly_data();
    void sliderMovesWriteTheirPropertyOnly();
    void keysStepTheSliders_data();
    void keysStepTheSliders();
    void valuesOutsideTheRangesAreKept_data();
    void valuesOutsideTheRangesAreKept();
    void autoBalanceAndRatio();
    void noneResetsTheControls();
    void alignmentAndRatioFitTheWidth_data();
    void alignmentAndRatioFitTheWidth();
    void alignmentCells_data();
    void alignmentCells();
    void highlightMovesOverTheAnimation();
    void markerAnchors_data();
    void markerAnchors();
};

void TestLayoutControls::sliderMovesWriteTheirPropertyOnly_data()
{
    QTest::addColumn<QString>("name");
    // The row name is also the accessible name each slider must carry.
    for (const char *name : {"Padding", "Inset", "Shadow", "Corners"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestLayoutControls::sliderMovesWriteTheirPropertyOnly()
{
    QFETCH(QString, name);
    const SliderCase c = sliderCase(name);
    InspectorFixture f;
    LayoutControls controls(f.context());
    // Calls the accessor through the member pointer to reach the slider this row tests.
    DoubleSlider *slider = (controls.*c.slider)();
    QCOMPARE(slider->accessibleName(), name);
    // The log is attached only after the controls are built, so whatever they write while starting
    // up is not counted.
    SignalLog log(&f.state);

    // One step of 1000 is written unrounded; the end of the track is the maximum.
    slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Padding's maximum is 180, so one single step must give 180 / 1000 = 0.18, not a value
    // rounded to a whole point.
    QCOMPARE((f.state.*c.get)(), c.maximum / 1000);
    slider->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE((f.state.*c.get)(), c.maximum);
    // Two moves give two writes, both of this slider's own property; no other property may change.
    QCOMPARE(log.changes(), (QStringList{c.changed, c.changed}));
    QCOMPARE(log.writes(), 2);
}

// A key moves a slider by a step a user sees, as a drag would move it: one
// point of padding, inset, shadow or corner radius per arrow (to the next
// whole point from between two), a tenth of the range per Page key.
void TestLayoutControls::keysStepTheSliders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("to");
    // Every slider gets the same eleven rows, named like "Padding page up".
    for (const char *name : {"Padding", "Inset", "Shadow", "Corners"}) {
        const double maximum = sliderCase(QString::fromLatin1(name)).maximum;
        const auto row = [&](const char *key, double from, Qt::Key k, double to) {
            // The key is stored as an int and cast back to Qt::Key when the test uses it.
            QTest::addRow("%s %s", name, key) << QString::fromLatin1(name) << from << int(k) << to;
        };
        row("right", 40, Qt::Key_Right, 41);
        row("left", 40, Qt::Key_Left, 39);
        row("up", 40, Qt::Key_Up, 41);
        row("down", 40, Qt::Key_Down, 39);
        // From 40.4 an arrow goes to the next whole point in its direction, 41 or 40, not 41.4 or
        // 39.4.
        row("right from between", 40.4, Qt::Key_Right, 41);
        row("left from between", 40.4, Qt::Key_Left, 40);
        // A tenth of the range: Padding from 40 goes to 58 or 22, Inset (maximum 80) to 48 or 32.
        row("page up", 40, Qt::Key_PageUp, 40 + maximum / 10);
        row("page down", 40, Qt::Key_PageDown, 40 - maximum / 10);
        row("home", 40, Qt::Key_Home, 0);
        row("end", 40, Qt::Key_End, maximum);
        // Already at the start, Left does not move, so the test expects no write and no change
        // signal at all.
        row("left at the start", 0, Qt::Key_Left, 0);
    }
}

void TestLayoutControls::keysStepTheSliders()
{
    QFETCH(QString, name);
    QFETCH(double, from);
    QFETCH(int, key);
    QFETCH(double, to);
    const SliderCase c = sliderCase(name);
    InspectorFixture f;
    LayoutControls controls(f.context());
    DoubleSlider *slider = (controls.*c.slider)();
    EditorPresetSettings look = f.state.presetSettings();
    // All four properties are set to the row's start value in one preset, before the log exists,
    // so whichever slider is tested starts there.
    look.padding = look.inset = look.shadow = look.cornerRadius = from;
    f.state.applyPresetSettings(look);
    QCOMPARE((f.state.*c.get)(), from);
    SignalLog log(&f.state);

    QTest::keyClick(slider, Qt::Key(key));
    // Compared within 1e-9 rather than exactly; on failure the message shows the value reached.
    QVERIFY2(qAbs((f.state.*c.get)() - to) < 1e-9, qPrintable(QString::number((f.state.*c.get)())));
    // The slider's own value is in the same units as the model, so it must land on the same
    // number.
    QVERIFY(qAbs(slider->value() - to) < 1e-9);
    const bool moves = to != from;
    // A key that leaves the value where it was must not write even the same value again.
    QCOMPARE(log.changes(), moves ? QStringList{c.changed} : QStringList{});
    QCOMPARE(log.writes(), moves ? 1 : 0);
}

void TestLayoutControls::valuesOutsideTheRangesAreKept_data()
{
    QTest::addColumn<double>("padding");
    QTest::addColumn<double>("inset");
    QTest::addColumn<double>("shadow");
    QTest::addColumn<double>("corners");
    QTest::addColumn<QString>("ratio");
    // Each value lies past its slider's end (250 > 180, 96.5 > 80, 500 > 120, 91 > 90), and
    // neither ratio string is one of the picker's entries.
    QTest::newRow("above") << 250.0 << 96.5 << 500.0 << 91.0 << "21:9";
    QTest::newRow("below") << -20.0 << -1.0 << -0.5 << -90.0 << "auto";
}

void TestLayoutControls::valuesOutsideTheRangesAreKept()
{
    QFETCH(double, padding);
    QFETCH(double, inset);
    QFETCH(double, shadow);
    QFETCH(double, corners);
    QFETCH(QString, ratio);
    InspectorFixture f;
    LayoutControls controls(f.context());
    // 282 is the column width in a window 1400 wide, as in the width rows further down.
    controls.resize(282, controls.sizeHint().height());
    controls.show();
    QVERIFY(QTest::qWaitForWindowExposed(&controls));

    EditorPresetSettings look = f.state.presetSettings();
    look.padding = padding;
    look.inset = inset;
    look.shadow = shadow;
    look.cornerRadius = corners;
    look.ratio = ratio;
    f.state.applyPresetSettings(look);
    SignalLog log(&f.state);

    // Tool changes (the strength slider's range follows them) and another
    // preset that leaves these values as they are.
    for (AnnotationTool tool : {AnnotationTool::text, AnnotationTool::crop, AnnotationTool::pixelate, AnnotationTool::cursor})
        f.state.selectTool(tool);
    EditorPresetSettings other = look;
    other.exportFormat = QStringLiteral("JPEG");
    other.blurRadius = 3;
    f.state.applyPresetSettings(other);
    // Lets pending events and timers run before the values are checked.
    QTest::qWait(20);

    QCOMPARE(f.state.padding(), padding);
    QCOMPARE(f.state.inset(), inset);
    QCOMPARE(f.state.shadow(), shadow);
    QCOMPARE(f.state.cornerRadius(), corners);
    QCOMPARE(f.state.ratio(), ratio);
    // None of the five values changed, so none of their change signals may have been sent.
    for (const char *changed : {"paddingChanged", "insetChanged", "shadowChanged", "cornerRadiusChanged", "ratioChanged"})
        QVERIFY2(!log.changes().contains(changed), qPrintable(changed));
    // The knobs stand at the nearer end; the picker marks no entry.
    const int end = padding > 0 ? controls.paddingSlider()->QSlider::maximum() : 0;
    QCOMPARE(controls.paddingSlider()->QSlider::value(), end);
    QCOMPARE(controls.cornersSlider()->QSlider::value(), end);
    QCOMPARE(controls.ratioPicker()->currentIndex(), -1);
}

void TestLayoutControls::autoBalanceAndRatio()
{
    InspectorFixture f;
    LayoutControls controls(f.context());
    QCOMPARE(controls.autoBalanceBox()->text(), QStringLiteral("Auto-balance"));
    QVERIFY(controls.autoBalanceBox()->isChecked());
    QCOMPARE(controls.ratioPicker()->currentText(), QStringLiteral("Auto"));
    // The picker is capped at 142 wide, the same cap the side-by-side layout applies.
    QCOMPARE(controls.ratioPicker()->maximumWidth(), 142);
    QStringList entries;
    for (int i = 0; i < controls.ratioPicker()->count(); ++i)
        entries << controls.ratioPicker()->itemText(i);
    // Index 3 in this order is "1:1", which the activation below picks.
    QCOMPARE(entries, (QStringList{"Auto", "16:9", "4:3", "1:1", "9:16"}));
    SignalLog log(&f.state);

    controls.autoBalanceBox()->click();
    QCOMPARE(f.state.autoBalance(), false);
    // Emits the picker's activated signal directly, as a choice from its popup would, without
    // opening the popup.
    controls.ratioPicker()->activated(3);
    QCOMPARE(f.state.ratio(), QStringLiteral("1:1"));
    // Exactly these two changes, in this order, one per user action.
    QCOMPARE(log.changes(), (QStringList{"autoBalanceChanged", "ratioChanged"}));

    // Written elsewhere: the controls follow and write nothing back.
    log.clear();
    f.state.setAutoBalance(true);
    // The three writes counted below are these three setter calls; the controls add none of their
    // own.
    f.state.setRatio(QStringLiteral("9:16"));
    QVERIFY(controls.autoBalanceBox()->isChecked());
    QCOMPARE(controls.ratioPicker()->currentText(), QStringLiteral("9:16"));
    f.state.setRatio(QStringLiteral("16:10"));
    // A ratio outside the list leaves the picker with no current entry, while the model keeps the
    // value as written.
    QCOMPARE(controls.ratioPicker()->currentIndex(), -1);
    QCOMPARE(log.writes(), 3);
    QCOMPARE(f.state.ratio(), QStringLiteral("16:10"));
}

void TestLayoutControls::noneResetsTheControls()
{
    InspectorFixture f;
    LayoutControls controls(f.context());
    // Set from the model side so that the reset below has something to undo in every control.
    f.state.setPadding(90);
    f.state.setShadow(60);
    f.state.setRatio(QStringLiteral("4:3"));
    f.state.setAlignment(Alignment::bottomTrailing);
    QCOMPARE(controls.paddingSlider()->value(), 90.0);
    QCOMPARE(selectedCells(controls).first()->toolTip(), QStringLiteral("Bottom right"));

    // The bare preset must bring padding and shadow to 0, the ratio to the one shown as Auto, and
    // the alignment to the centre.
    f.state.applyBareScreenshotPreset();
    QCOMPARE(controls.paddingSlider()->value(), 0.0);
    QCOMPARE(controls.shadowSlider()->value(), 0.0);
    QCOMPARE(controls.ratioPicker()->currentText(), QStringLiteral("Auto"));
    QCOMPARE(selectedCells(controls).size(), 1);
    QCOMPARE(selectedCells(controls).first()->toolTip(), QStringLiteral("Centre"));
    // Changes from elsewhere are not animated.
    QCOMPARE(selectedCells(controls).first()->selection(), 1.0);
}

void TestLayoutControls::alignmentAndRatioFitTheWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("sideBySide");
    // Narrower than the grid itself; too narrow for the grid and the
    // picker's own width; then the column's
    // content in windows 920, 1280 and 1400 points wide: side by side, the
    // picker grows up to 142 points as far as the column allows.
    QTest::newRow("54, the column in a window 480 wide") << 54 << false;
    QTest::newRow("100") << 100 << false;
    QTest::newRow("180") << 180 << false;
    QTest::newRow("196") << 196 << true;
    QTest::newRow("266") << 266 << true;
    QTest::newRow("282") << 282 << true;
}

void TestLayoutControls::alignmentAndRatioFitTheWidth()
{
    QFETCH(int, width);
    QFETCH(bool, sideBySide);
    InspectorFixture f;
    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    // As wide as given, as the sidebar's column is.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    auto *controls = new LayoutControls(f.context());
    layout->addWidget(controls);
    // The stretch takes the spare height, so the controls keep their own height at the top.
    layout->addStretch(1);
    column.resize(width, 600);
    column.show();
    QVERIFY(QTest::qWaitForWindowExposed(&column));

    QCOMPARE(controls->alignmentAndRatio()->isSideBySide(), sideBySide);
    const QRect grid = controls->alignmentControls()->geometry();
    const QRect ratio = controls->ratioControls()->geometry();
    // The grid as wide as the column allows, its cells in view side by
    // side: 32 × 28 and 8 apart where there is room, narrower (each 13 at
    // least, 4 apart at least) where there is not.
    AlignmentGrid *alignment = controls->alignmentGrid();
    // Three 32-wide cells with two gaps of 8 make 112; three 28-high rows with two gaps of 8 make
    // 100.
    QCOMPARE(alignment->size(), QSize(std::min(112, width), 100));
    const QList<AlignmentGlyph *> &cells = alignment->cells();
    for (int i = 0; i < cells.size(); ++i) {
        const QRect cell = cells.at(i)->geometry();
        QVERIFY2(alignment->rect().contains(cell), qPrintable(cells.at(i)->toolTip()));
        QCOMPARE(cell.height(), 28);
        QVERIFY(cell.width() >= 13 && cell.width() <= 32);
        // Cells keep their full 32 only when the column fits the whole 112; at 54 they shrink,
        // which 3 × 13 + 2 × 4 = 47 allows.
        QCOMPARE(cell.width() == 32, width >= 112);
        // Cells i and i - 1 share a row unless i starts one; QRect::right is left + width - 1,
        // hence the extra 1 in the gap.
        if (i % 3 > 0) {
            const QRect before = cells.at(i - 1)->geometry();
            QCOMPARE(cell.top(), before.top());
            QVERIFY(cell.left() - before.right() - 1 >= 4);
            QVERIFY(cell.left() - before.right() - 1 <= 8);
        }
        // Rows stay 8 apart even where the columns of cells are squeezed.
        if (i >= 3)
            QCOMPARE(cell.top(), cells.at(i - 3)->geometry().bottom() + 1 + 8);
    }
    if (sideBySide) {
        // Beside the grid the picker starts 22 points after it, on the same top line.
        QCOMPARE(ratio.left(), grid.right() + 1 + 22);
        QCOMPARE(ratio.top(), grid.top());
        // Up to 142 points wide, as far as the column allows.
        QCOMPARE(ratio.width(), std::min(142, width - 112 - 22));
        QVERIFY(controls->ratioPicker()->width() >= controls->ratioPicker()->sizeHint().width());
    } else {
        QCOMPARE(ratio.left(), grid.left());
        // Below the grid the picker shares its left edge, 14 points under it.
        QCOMPARE(ratio.top(), grid.bottom() + 1 + 14);
    }
    // Nothing sticks out of the column.
    QVERIFY(controls->geometry().right() < width);
    QVERIFY(ratio.right() < controls->alignmentAndRatio()->width());
}

void TestLayoutControls::alignmentCells_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("key");
    // Cells run row by row from the top, left to right, so index 4 is the centre; keys are the
    // names storageKey gives each alignment.
    const QStringList labels = {"Top left", "Top", "Top right", "Left", "Centre",
                                "Right", "Bottom left", "Bottom", "Bottom right"};
    const QStringList keys = {"topLeading", "top", "topTrailing", "leading", "center",
                              "trailing", "bottomLeading", "bottom", "bottomTrailing"};
    for (int i = 0; i < 9; ++i)
        QTest::newRow(qPrintable(labels.at(i))) << i << labels.at(i) << keys.at(i);
}

void TestLayoutControls::alignmentCells()
{
    QFETCH(int, index);
    QFETCH(QString, label);
    QFETCH(QString, key);
    InspectorFixture f;
    LayoutControls controls(f.context());
    AlignmentGlyph *cell = controls.alignmentGrid()->cells().at(index);
    QCOMPARE(cell->toolTip(), label);
    QCOMPARE(cell->size(), QSize(32, 28));
    SignalLog log(&f.state);

    cell->click();
    // storageKey turns the chosen alignment into the stored name this row expects.
    QCOMPARE(storageKey(f.state.alignment()), key);
    // One write of the alignment and nothing else (the centre is already set).
    QCOMPARE(log.writes(), 1);
    // The fixture starts at the centre, so clicking it writes once but sends no change signal.
    QCOMPARE(log.changes(), key == "center" ? QStringList{} : QStringList{"alignmentChanged"});
    QCOMPARE(selectedCells(controls), QList<AlignmentGlyph *>{cell});
}

void TestLayoutControls::highlightMovesOverTheAnimation()
{
    InspectorFixture f;
    LayoutControls controls(f.context());
    const QList<AlignmentGlyph *> &cells = controls.alignmentGrid()->cells();
    // Index 4 is the centre, selected at start; index 0 is the top-left cell.
    AlignmentGlyph *centre = cells.at(4);
    AlignmentGlyph *topLeft = cells.at(0);
    QCOMPARE(centre->selection(), 1.0);

    topLeft->click();
    // One click starts both animations, 160 ms long: the new cell's highlight grows while the old
    // one's fades.
    QCOMPARE(topLeft->animation()->duration(), 160);
    QCOMPARE(topLeft->animation()->state(), QAbstractAnimation::Running);
    QCOMPARE(centre->animation()->state(), QAbstractAnimation::Running);
    QVERIFY(topLeft->selection() < 1.0);
    // Polls until the value is reached or QtTest's default timeout runs out.
    QTRY_COMPARE(topLeft->selection(), 1.0);
    QCOMPARE(centre->selection(), 0.0);
    QCOMPARE(topLeft->animation()->state(), QAbstractAnimation::Stopped);
}

void TestLayoutControls::markerAnchors_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QSizeF>("plate");
    QTest::addColumn<QRectF>("marker");
    // Plate 32 × 28: 4 points in from the edges, or centred.
    const QSizeF plate(32, 28);
    // Marker 9 × 7; x = 4 + px × (32 - 8 - 9) gives 4, 11.5, 19, and y = 4 + py × (28 - 8 - 7)
    // gives 4, 10.5, 17.
    QTest::newRow("top left") << QPointF(0, 0) << plate << QRectF(4, 4, 9, 7);
    QTest::newRow("top") << QPointF(0.5, 0) << plate << QRectF(11.5, 4, 9, 7);
    QTest::newRow("top right") << QPointF(1, 0) << plate << QRectF(19, 4, 9, 7);
    QTest::newRow("left") << QPointF(0, 0.5) << plate << QRectF(4, 10.5, 9, 7);
    QTest::newRow("centre") << QPointF(0.5, 0.5) << plate << QRectF(11.5, 10.5, 9, 7);
    QTest::newRow("right") << QPointF(1, 0.5) << plate << QRectF(19, 10.5, 9, 7);
    QTest::newRow("bottom left") << QPointF(0, 1) << plate << QRectF(4, 17, 9, 7);
    QTest::newRow("bottom") << QPointF(0.5, 1) << plate << QRectF(11.5, 17, 9, 7);
    QTest::newRow("bottom right") << QPointF(1, 1) << plate << QRectF(19, 17, 9, 7);
    // A point not exactly on 0, 0.5 or 1 is placed as the centre in both directions, even 0.999
    // down.
    QTest::newRow("nearly left is centred") << QPointF(1e-9, 0.999) << plate << QRectF(11.5, 10.5, 9, 7);
    // A narrow plate keeps the marker whole, with what room there is
    // beside it.
    QTest::newRow("15 wide, left") << QPointF(0, 0.5) << QSizeF(15, 28) << QRectF(3, 10.5, 9, 7);
    QTest::newRow("15 wide, right") << QPointF(1, 1) << QSizeF(15, 28) << QRectF(3, 17, 9, 7);
    QTest::newRow("13 wide, left") << QPointF(0, 0) << QSizeF(13, 28) << QRectF(2, 4, 9, 7);
}

void TestLayoutControls::markerAnchors()
{
    QFETCH(QPointF, point);
    QFETCH(QSizeF, plate);
    QFETCH(QRectF, marker);
    // The plate sits at the origin, so the result is the marker's offset within the plate.
    const QRectF got = AlignmentGlyph::markerRect(point, QRectF(QPointF(0, 0), plate));
    // Compared coordinate by coordinate so that a failure names the one that differs.
    QCOMPARE(got.x(), marker.x());
    QCOMPARE(got.y(), marker.y());
    QCOMPARE(got.width(), marker.width());
    QCOMPARE(got.height(), marker.height());
}

QTEST_MAIN(TestLayoutControls)
#include "tst_layoutcontrols.moc"
