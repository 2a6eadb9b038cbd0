/*
 * Exercises EditorState's annotation editing in unit coordinates, where the image spans 0 to 1 on
 * both axes. The tests cover committing and drafting new elements, text and step-number defaults,
 * undo and delete with their selection rules, and moving or resizing by a translation given in
 * points against a displayed size. kDisplayed and unitsToPoints convert each unit delta into
 * points, so expected rectangles can be written in units. Several tests count willChange with a
 * QSignalSpy, because each write of the list or of the selection emits it once, even when the
 * value stays the same.
 */
#include "model/EditorState.h"

#include "support/TestSupport.h"

#include <QtTest>

#include <cmath>

namespace {
// The 1e-9 tolerance absorbs rounding from the trip through points: a unit delta is multiplied by
// the displayed size and divided back.
bool near(const QRectF &a, const QRectF &b)
{
    auto eq = [](double x, double y) { return std::abs(x - y) < 1e-9; };
    return eq(a.x(), b.x()) && eq(a.y(), b.y()) && eq(a.width(), b.width()) && eq(a.height(), b.height());
}

QString show(const QRectF &r)
{
    // Prints the rectangle as (x, y, width, height) for QVERIFY2 failure messages.
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Not square, so the two axes scale differently and a swapped width and height would change
// results.
const QSizeF kDisplayed(1000, 500);

// A translation in points that moves by (dx, dy) in unit coordinates.
QSizeF unitsToPoints(double dx, double dy)
{
    // Example: (0.1, 0.2) becomes (100, 100) points on the 1000 × 500 display.
    return QSizeF(dx * kDisplayed.width(), dy * kDisplayed.height());
}
} // namespace

class AnnotationEditingTest : public QObject
{
    Q_OBJECT

private slots:
    void commitClampsAndSelects_data();
    void commitClampsAndSelects();
    void cropHandsRectToCallback();
    void draftMatchesCommitWithoutWriting();
    void textFallback_data();
    void textFallback();
    void stepNumbering();
    void undoSelectionRule_data();
    void undoSelectionRule();
    void deleteSelected();
    void selectionAndToolRules();
    void move_data();
    void move();
    void resize_data();
    void resize();
    void popoutTargetWritesPopout();
    void nonPositiveDisplaySizeChangesNothing();
    void strengthUpdate();
    void dragDirectionKeptAndTurnedByResize_data();
    void dragDirectionKeptAndTurnedByResize();
};

void AnnotationEditingTest::commitClampsAndSelects_data()
{
    QTest::addColumn<QRectF>("drag");
    QTest::addColumn<QRectF>("stored");
    // Tiny rectangles grow to a 0.035 minimum on each side.
    QTest::newRow("tiny grows to minimum") << QRectF(0.4, 0.4, 0.001, 0.001) << QRectF(0.4, 0.4, 0.035, 0.035);
    // The right edge clamps to 1, so x 0.98 with width 0.1 keeps width 0.02 and is not pushed
    // left.
    QTest::newRow("right edge keeps what remains") << QRectF(0.98, 0.2, 0.1, 0.1) << QRectF(0.98, 0.2, 0.02, 0.1);
    // A negative size is normalised: (0.5, 0.5, -0.2, -0.1) spans x 0.3 to 0.5 and y 0.4 to 0.5.
    QTest::newRow("drag up-left standardised") << QRectF(0.5, 0.5, -0.2, -0.1) << QRectF(0.3, 0.4, 0.2, 0.1);
    QTest::newRow("inside unchanged") << QRectF(0.1, 0.2, 0.3, 0.4) << QRectF(0.1, 0.2, 0.3, 0.4);
}

void AnnotationEditingTest::commitClampsAndSelects()
{
    QFETCH(QRectF, drag);
    QFETCH(QRectF, stored);
    EditorState state(nullptr);
    state.selectTool(AnnotationTool::ellipse);
    // Committing uses the tool's stored strength, selects the new element, switches the tool to
    // the cursor, and leaves the slider showing the element's tool.
    state.commitAnnotation(AnnotationTool::ellipse, drag, std::nullopt, {});
    QCOMPARE(state.annotations().size(), 1);
    const AnnotationElement &e = state.annotations().first();
    QVERIFY2(near(e.rect, stored), qPrintable(show(e.rect)));
    QCOMPARE(e.tool, AnnotationTool::ellipse);
    QCOMPARE(e.strength, 5.0); // annotationStroke
    QCOMPARE(state.selectedAnnotationID(), std::optional<QUuid>(e.id));
    QCOMPARE(state.selectedTool(), AnnotationTool::cursor);
    QCOMPARE(state.activeSliderTool(), AnnotationTool::ellipse);
}

void AnnotationEditingTest::cropHandsRectToCallback()
{
    EditorState state(nullptr);
    state.commitAnnotation(AnnotationTool::rectangle, QRectF(0.2, 0.2, 0.2, 0.2), std::nullopt, {});
    const QList<AnnotationElement> before = state.annotations();
    // Crop must be the selected tool at commit time, so the test restores it after selecting an
    // element switches to the cursor.
    state.selectTool(AnnotationTool::crop);
    state.selectAnnotation(before.first().id); // switches to the cursor ...
    state.setSelectedTool(AnnotationTool::crop); // ... so put the crop tool back directly

    QList<QRectF> received;
    // A crop commit passes its rectangle to the callback exactly once and stores nothing; it also
    // clears the selection and keeps the crop tool.
    state.commitAnnotation(AnnotationTool::crop, QRectF(0.1, 0.1, 0.5, 0.5), std::nullopt,
                           [&](const QRectF &r) { received << r; });
    QCOMPARE(received.size(), 1);
    QVERIFY(near(received.first(), QRectF(0.1, 0.1, 0.5, 0.5)));
    QCOMPARE(state.selectedAnnotationID(), std::nullopt);
    QCOMPARE(state.annotations(), before);
    QCOMPARE(state.selectedTool(), AnnotationTool::crop);

    // The crop rectangle is clamped like any new rectangle.
    received.clear();
    state.commitAnnotation(AnnotationTool::crop, QRectF(0.99, 0.5, 0.001, 0.001), std::nullopt,
                           [&](const QRectF &r) { received << r; });
    // Width stays 0.01, the space left to the right edge, while height grows to 0.035; x is not
    // moved left to fit the minimum.
    QVERIFY2(near(received.first(), QRectF(0.99, 0.5, 0.01, 0.035)), qPrintable(show(received.first())));
}

void AnnotationEditingTest::draftMatchesCommitWithoutWriting()
{
    EditorState state(nullptr);
    // The magnification scale becomes the strength of a magnify draft, 2.5 here.
    state.setMagnificationScale(2.5);
    int writes = 0;
    connect(&state, &EditorState::willChange, this, [&] { ++writes; });
    const AnnotationElement a = state.draftAnnotation(AnnotationTool::magnify, QRectF(0.1, 0.1, 0.2, 0.2),
                                                      QRectF(0.9, 0.9, 0.5, 0.001));
    const AnnotationElement b = state.draftAnnotation(AnnotationTool::magnify, QRectF(0.1, 0.1, 0.2, 0.2),
                                                      QRectF(0.9, 0.9, 0.5, 0.001));
    // Drafting writes no state, so no willChange fires, yet each draft gets its own fresh id.
    QCOMPARE(writes, 0);
    QVERIFY(a.id != b.id);
    QCOMPARE(a.strength, 2.5);
    QVERIFY(a.popoutRect.has_value());
    // The popout clamps like the main rectangle: width 0.5 at x 0.9 is cut to 0.1, and height
    // 0.001 grows to 0.035.
    QVERIFY2(near(*a.popoutRect, QRectF(0.9, 0.9, 0.1, 0.035)), qPrintable(show(*a.popoutRect)));
    const AnnotationElement crop = state.draftAnnotation(AnnotationTool::crop, QRectF(0.1, 0.1, 0.2, 0.2), std::nullopt);
    QCOMPARE(crop.tool, AnnotationTool::crop);
    QCOMPARE(crop.strength, 0.0); // padding

    // Committing with the same inputs stores exactly what the draft produced. The sequence equals
    // the draft's, so drafting did not use up a number.
    state.commitAnnotation(AnnotationTool::magnify, QRectF(0.1, 0.1, 0.2, 0.2), QRectF(0.9, 0.9, 0.5, 0.001), {});
    const AnnotationElement stored = state.annotations().first();
    QVERIFY(exactlyEqual(stored.rect, a.rect));
    QVERIFY(exactlyEqual(*stored.popoutRect, *a.popoutRect));
    QCOMPARE(stored.strength, a.strength);
    QCOMPARE(stored.sequence, a.sequence);
}

void AnnotationEditingTest::textFallback_data()
{
    QTest::addColumn<QString>("annotationText");
    QTest::addColumn<QString>("stored");
    // Only the empty string falls back to Text; whitespace and words are stored as typed.
    QTest::newRow("empty falls back") << "" << "Text";
    QTest::newRow("single space kept") << " " << " ";
    QTest::newRow("words kept") << "Look here" << "Look here";
}

void AnnotationEditingTest::textFallback()
{
    QFETCH(QString, annotationText);
    QFETCH(QString, stored);
    EditorState state(nullptr);
    state.setAnnotationText(annotationText);
    state.commitAnnotation(AnnotationTool::text, QRectF(0.1, 0.1, 0.2, 0.1), std::nullopt, {});
    QCOMPARE(state.annotations().first().text, stored);
    // Text elements take 48 as their strength.
    QCOMPARE(state.annotations().first().strength, 48.0);
}

void AnnotationEditingTest::stepNumbering()
{
    EditorState state(nullptr);
    const QRectF r(0.1, 0.1, 0.1, 0.1);
    for (int i = 0; i < 3; ++i)
        state.commitAnnotation(AnnotationTool::counter, r, std::nullopt, {});
    QList<qint64> seqs;
    for (const auto &e : state.annotations())
        seqs << e.sequence;
    // Each counter takes the next number, starting from 1.
    QCOMPARE(seqs, QList<qint64>({1, 2, 3}));

    // A rectangle after the markers carries the next number too.
    EditorState other(nullptr);
    other.commitAnnotation(AnnotationTool::counter, r, std::nullopt, {});
    other.commitAnnotation(AnnotationTool::counter, r, std::nullopt, {});
    other.commitAnnotation(AnnotationTool::rectangle, r, std::nullopt, {});
    // Sequence numbers are assigned to every element, not only to counters, so the rectangle after
    // two markers gets 3.
    QCOMPARE(other.annotations().last().sequence, qint64(3));

    // Deleting the first marker renumbers nothing: the next marker repeats 3.
    state.selectAnnotation(state.annotations().first().id);
    state.deleteSelectedAnnotation();
    state.commitAnnotation(AnnotationTool::counter, r, std::nullopt, {});
    seqs.clear();
    for (const auto &e : state.annotations())
        seqs << e.sequence;
    // The new marker is not numbered from the highest remaining number: with 2 and 3 left, it
    // still gets 3.
    QCOMPARE(seqs, QList<qint64>({2, 3, 3}));
}

void AnnotationEditingTest::undoSelectionRule_data()
{
    // Rows: the newest element selected is cleared with one selection write; an older one is kept
    // with no write; no selection gives no write. On an empty list, though, no selection is
    // written once more, and a stale id is kept.
    QTest::addColumn<int>("count");      // annotations before the undo
    QTest::addColumn<int>("selected");   // index selected, -1 none, -2 an id not in the list
    QTest::addColumn<int>("remaining");
    QTest::addColumn<int>("selectedAfter"); // index, -1 none, -2 the unknown id
    QTest::addColumn<int>("selectionWrites");
    QTest::newRow("newest selected: cleared") << 2 << 1 << 1 << -1 << 1;
    QTest::newRow("older selected: kept") << 2 << 0 << 1 << 0 << 0;
    QTest::newRow("nothing selected: stays absent, not written") << 2 << -1 << 1 << -1 << 0;
    QTest::newRow("empty list, nothing selected: written again") << 0 << -1 << 0 << -1 << 1;
    QTest::newRow("empty list, stale id kept") << 0 << -2 << 0 << -2 << 0;
}

void AnnotationEditingTest::undoSelectionRule()
{
    QFETCH(int, count);
    QFETCH(int, selected);
    QFETCH(int, remaining);
    QFETCH(int, selectedAfter);
    QFETCH(int, selectionWrites);
    EditorState state(nullptr);
    for (int i = 0; i < count; ++i)
        state.commitAnnotation(AnnotationTool::rectangle, QRectF(0.1 * i, 0.1, 0.1, 0.1), std::nullopt, {});
    const QList<AnnotationElement> before = state.annotations();
    const QUuid stale = QUuid::createUuid();
    if (selected >= 0)
        state.selectAnnotation(before[selected].id);
    else if (selected == -2)
        state.selectAnnotation(stale);
    else
        state.selectAnnotation(std::nullopt);

    // Every write notifies, even of an unchanged value: the list is written
    // once when it had an element, the rest are writes of the selection.
    QSignalSpy spy(&state, &EditorState::willChange);
    // Undo removes the last element, as the mid(0, remaining) comparison shows.
    state.undoAnnotation();
    QCOMPARE(state.annotations().size(), remaining);
    QCOMPARE(state.annotations(), before.mid(0, remaining));
    if (selectedAfter >= 0)
        QCOMPARE(state.selectedAnnotationID(), std::optional<QUuid>(before[selectedAfter].id));
    else if (selectedAfter == -2)
        QCOMPARE(state.selectedAnnotationID(), std::optional<QUuid>(stale));
    else
        QCOMPARE(state.selectedAnnotationID(), std::nullopt);
    // One willChange belongs to the list write when there was an element to remove; the rest are
    // selection writes.
    QCOMPARE(spy.count() - (count > 0 ? 1 : 0), selectionWrites);
}

void AnnotationEditingTest::deleteSelected()
{
    EditorState state(nullptr);
    state.commitAnnotation(AnnotationTool::rectangle, QRectF(0.1, 0.1, 0.1, 0.1), std::nullopt, {});
    state.commitAnnotation(AnnotationTool::ellipse, QRectF(0.3, 0.1, 0.1, 0.1), std::nullopt, {});
    const QList<AnnotationElement> two = state.annotations();

    // Nothing selected: no write at all.
    state.selectAnnotation(std::nullopt);
    QSignalSpy spy(&state, &EditorState::willChange);
    state.deleteSelectedAnnotation();
    QCOMPARE(spy.count(), 0);
    QCOMPARE(state.annotations(), two);

    // The selected element goes; the selection is cleared.
    state.selectAnnotation(two.first().id);
    spy.clear();
    state.deleteSelectedAnnotation();
    // Two writes: the list and the selection.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(state.annotations(), two.mid(1));
    QCOMPARE(state.selectedAnnotationID(), std::nullopt);

    // A selection whose element is gone: both writes still happen, the selection clears.
    state.selectAnnotation(two.first().id);
    spy.clear();
    state.deleteSelectedAnnotation();
    // The list comes out equal, yet still counts as a write.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(state.annotations(), two.mid(1));
    QCOMPARE(state.selectedAnnotationID(), std::nullopt);
}

void AnnotationEditingTest::selectionAndToolRules()
{
    EditorState state(nullptr);
    state.commitAnnotation(AnnotationTool::rectangle, QRectF(0.1, 0.1, 0.1, 0.1), std::nullopt, {});
    const QUuid id = state.annotations().first().id;

    state.setSelectedTool(AnnotationTool::blur);
    state.selectAnnotation(std::nullopt);
    // Selecting nothing leaves the tool alone; selecting an element switches to the cursor and
    // points the slider at that element's tool.
    QCOMPARE(state.selectedTool(), AnnotationTool::blur); // nothing chosen: tool stays
    state.selectAnnotation(id);
    QCOMPARE(state.selectedTool(), AnnotationTool::cursor);
    QCOMPARE(state.activeSliderTool(), AnnotationTool::rectangle);

    state.selectTool(AnnotationTool::cursor);
    QCOMPARE(state.selectedAnnotationID(), std::optional<QUuid>(id)); // cursor keeps the selection
    // Choosing any tool other than the cursor drops the selection, and the slider then follows the
    // chosen tool.
    state.selectTool(AnnotationTool::text);
    QCOMPARE(state.selectedAnnotationID(), std::nullopt);
    QCOMPARE(state.activeSliderTool(), AnnotationTool::text);

    // An id that names nothing is stored as given; the slider follows the tool.
    state.selectAnnotation(QUuid::createUuid());
    // With no matching element, the slider falls back to the current tool, the cursor.
    QCOMPARE(state.activeSliderTool(), AnnotationTool::cursor);
    // annotation() gives an empty optional both for an id with no element and for no id.
    QVERIFY(!state.annotation(state.selectedAnnotationID()).has_value());
    QVERIFY(!state.annotation(std::nullopt).has_value());
    QCOMPARE(state.annotation(id)->tool, AnnotationTool::rectangle);
}

void AnnotationEditingTest::move_data()
{
    QTest::addColumn<QRectF>("from");
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("inside") << QRectF(0.1, 0.1, 0.2, 0.2) << 0.1 << 0.2 << QRectF(0.2, 0.3, 0.2, 0.2);
    // A move clamps by shifting, keeping the size: 0.7 + 0.25 would end at 1.15, so x stops at 1 -
    // 0.2 = 0.8.
    QTest::newRow("stops at the far corner, size kept") << QRectF(0.7, 0.7, 0.2, 0.2) << 0.25 << 0.25
                                                         << QRectF(0.8, 0.8, 0.2, 0.2);
    QTest::newRow("stops at the origin") << QRectF(0.1, 0.2, 0.3, 0.3) << -0.5 << -0.5 << QRectF(0, 0, 0.3, 0.3);
    // Even a zero move applies the 0.035 minimum to the rectangle it writes.
    QTest::newRow("a thin rect grows to the minimum") << QRectF(0.5, 0.5, 0.01, 0.2) << 0.0 << 0.0
                                                      << QRectF(0.5, 0.5, 0.035, 0.2);
}

void AnnotationEditingTest::move()
{
    QFETCH(QRectF, from);
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(QRectF, expected);
    EditorState state(nullptr);
    state.appendAnnotation(AnnotationElement(AnnotationTool::rectangle, from, std::nullopt));
    const QUuid id = state.annotations().first().id;
    // Repeated steps of one drag: the translation is the total, from stays.
    state.moveAnnotation(id, from, unitsToPoints(dx / 2, dy / 2), kDisplayed);
    state.moveAnnotation(id, from, unitsToPoints(dx, dy), kDisplayed);
    const QRectF got = state.annotations().first().rect;
    QVERIFY2(near(got, expected), qPrintable(show(got)));
}

void AnnotationEditingTest::resize_data()
{
    QTest::addColumn<QRectF>("from");
    QTest::addColumn<int>("handle");
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<QRectF>("expected");
    using H = AnnotationResizeHandle;
    // Dragging bottomRight to 1.2 overshoots by 0.2, so the opposite corner moves back by 0.2: the
    // rect becomes x 0.4 to 1.0 and keeps the full growth of 0.3.
    QTest::newRow("bottomRight past the edge: opposite corner moves")
        << QRectF(0.6, 0.6, 0.3, 0.3) << int(H::bottomRight) << 0.3 << 0.3 << QRectF(0.4, 0.4, 0.6, 0.6);
    // The left edge moves from 0.2 to 0.6, past the right edge at 0.5, so the rect becomes x 0.5
    // to 0.6.
    QTest::newRow("topLeft flips the rect") << QRectF(0.2, 0.2, 0.3, 0.3) << int(H::topLeft) << 0.4 << 0.0
                                            << QRectF(0.5, 0.2, 0.1, 0.3);
    // The left edge at 0.49 leaves 0.01 of width, below the minimum, so the right edge is pushed
    // out to 0.525.
    QTest::newRow("topLeft to below minimum: right edge moves out")
        << QRectF(0.2, 0.2, 0.3, 0.3) << int(H::topLeft) << 0.29 << 0.0 << QRectF(0.49, 0.2, 0.035, 0.3);
    QTest::newRow("topRight") << QRectF(0.2, 0.2, 0.3, 0.3) << int(H::topRight) << 0.1 << -0.1
                              << QRectF(0.2, 0.1, 0.4, 0.4);
    QTest::newRow("bottomLeft") << QRectF(0.2, 0.2, 0.3, 0.3) << int(H::bottomLeft) << -0.1 << 0.1
                                << QRectF(0.1, 0.2, 0.4, 0.4);
    // A width of 2.3 cannot fit, so the rect takes the full width from 0 to 1 instead.
    QTest::newRow("wider than the square") << QRectF(0.2, 0.2, 0.3, 0.3) << int(H::bottomRight) << 2.0 << 0.0
                                           << QRectF(0, 0.2, 1, 0.3);
}

void AnnotationEditingTest::resize()
{
    QFETCH(QRectF, from);
    QFETCH(int, handle);
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(QRectF, expected);
    EditorState state(nullptr);
    state.appendAnnotation(AnnotationElement(AnnotationTool::rectangle, from, std::nullopt));
    const QUuid id = state.annotations().first().id;
    // The handle travels through the data table as an int and is converted back here.
    state.resizeAnnotation(id, from, AnnotationResizeHandle(handle), unitsToPoints(dx, dy), kDisplayed);
    const QRectF got = state.annotations().first().rect;
    QVERIFY2(near(got, expected), qPrintable(show(got)));
}

void AnnotationEditingTest::popoutTargetWritesPopout()
{
    EditorState state(nullptr);
    const QRectF rect(0.1, 0.1, 0.2, 0.2);
    state.appendAnnotation(AnnotationElement(AnnotationTool::magnify, rect, std::nullopt, 2));
    const QUuid id = state.annotations().first().id;
    // With the popout target, the move starts from the rectangle passed in, not the stored one:
    // 0.5 + 0.1 puts the popout at x 0.6, and the main rect is left untouched.
    state.moveAnnotation(id, QRectF(0.5, 0.5, 0.2, 0.2), unitsToPoints(0.1, 0), kDisplayed, AnnotationRectTarget::popout);
    QVERIFY(state.annotations().first().popoutRect.has_value());
    QVERIFY(near(*state.annotations().first().popoutRect, QRectF(0.6, 0.5, 0.2, 0.2)));
    QVERIFY(exactlyEqual(state.annotations().first().rect, rect));

    // The resize also acts on the popout only: bottomRight grows it by 0.1 in each direction.
    state.resizeAnnotation(id, QRectF(0.6, 0.5, 0.2, 0.2), AnnotationResizeHandle::bottomRight,
                           unitsToPoints(0.1, 0.1), kDisplayed, AnnotationRectTarget::popout);
    QVERIFY(near(*state.annotations().first().popoutRect, QRectF(0.6, 0.5, 0.3, 0.3)));
    QVERIFY(exactlyEqual(state.annotations().first().rect, rect));
}

void AnnotationEditingTest::nonPositiveDisplaySizeChangesNothing()
{
    EditorState state(nullptr);
    state.appendAnnotation(AnnotationElement(AnnotationTool::rectangle, QRectF(0.1, 0.1, 0.2, 0.2), std::nullopt));
    const QList<AnnotationElement> before = state.annotations();
    const QUuid id = before.first().id;
    QSignalSpy spy(&state, &EditorState::willChange);
    // A zero width or negative height in the displayed size, or an id that matches no element,
    // makes the call write nothing and emit nothing.
    state.moveAnnotation(id, before.first().rect, QSizeF(10, 10), QSizeF(0, 100));
    state.resizeAnnotation(id, before.first().rect, AnnotationResizeHandle::topLeft, QSizeF(10, 10), QSizeF(100, -1));
    state.moveAnnotation(QUuid::createUuid(), before.first().rect, QSizeF(10, 10), QSizeF(100, 100));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(state.annotations(), before);
}

void AnnotationEditingTest::strengthUpdate()
{
    EditorState state(nullptr);
    state.commitAnnotation(AnnotationTool::blur, QRectF(0.1, 0.1, 0.2, 0.2), std::nullopt, {});
    state.commitAnnotation(AnnotationTool::blur, QRectF(0.4, 0.1, 0.2, 0.2), std::nullopt, {});
    const QList<AnnotationElement> before = state.annotations();

    QSignalSpy spy(&state, &EditorState::willChange);
    // An unknown id changes nothing and emits nothing.
    state.updateAnnotationStrength(QUuid::createUuid(), 20);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(state.annotations(), before);

    state.updateAnnotationStrength(before.first().id, 20);
    QCOMPARE(state.annotations().first().strength, 20.0);
    QCOMPARE(state.annotations().last(), before.last());
    // Only the chosen element changes; the blur tool's own strength stays at 9.
    QCOMPARE(state.strength(AnnotationTool::blur), 9.0);
}

// Lines and arrows run the way they were dragged; a resize that turns the
// rectangle over turns the direction with it, counted from the gesture's start.
void AnnotationEditingTest::dragDirectionKeptAndTurnedByResize_data()
{
    QTest::addColumn<int>("dragStart");
    QTest::addColumn<int>("handle");
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<int>("after");
    using H = AnnotationResizeHandle;
    // Trace with from at 0.3 to 0.6: moving the topLeft handle by 0.5 puts the left edge at 0.8,
    // past the right edge, which mirrors horizontally, so bottomLeft becomes bottomRight. Crossing
    // on both axes mirrors topLeft to bottomRight.
    QTest::newRow("up-right drag, no flip") << int(H::bottomLeft) << int(H::bottomRight) << 0.1 << 0.1
                                            << int(H::bottomLeft);
    QTest::newRow("across horizontally") << int(H::bottomLeft) << int(H::topLeft) << 0.5 << 0.0
                                         << int(H::bottomRight);
    QTest::newRow("across both ways") << int(H::topLeft) << int(H::bottomRight) << -0.5 << -0.5
                                      << int(H::bottomRight);
    QTest::newRow("across vertically") << int(H::topRight) << int(H::bottomLeft) << 0.0 << -0.5
                                       << int(H::bottomRight);
}

void AnnotationEditingTest::dragDirectionKeptAndTurnedByResize()
{
    QFETCH(int, dragStart);
    QFETCH(int, handle);
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(int, after);
    EditorState state(nullptr);
    const QRectF from(0.3, 0.3, 0.3, 0.3);
    // The last argument records the corner the drag started from.
    state.commitAnnotation(AnnotationTool::arrow, from, std::nullopt, {}, AnnotationResizeHandle(dragStart));
    QCOMPARE(int(state.annotations().first().dragStart), dragStart);
    const QUuid id = state.annotations().first().id;

    // Several steps of one gesture: the flip is decided from the start, not step by step.
    for (int step = 1; step <= 4; ++step) {
        state.resizeAnnotation(id, from, AnnotationResizeHandle(handle), unitsToPoints(dx * step / 4, dy * step / 4),
                               kDisplayed);
    }
    QCOMPARE(int(state.annotations().first().dragStart), after);

    // Moving never changes the direction.
    state.moveAnnotation(id, state.annotations().first().rect, unitsToPoints(0.05, 0.05), kDisplayed);
    QCOMPARE(int(state.annotations().first().dragStart), after);

    // Elements made elsewhere keep the default direction.
    state.appendAnnotation(AnnotationElement(AnnotationTool::smartRedact, QRectF(0.1, 0.1, 0.1, 0.1), std::nullopt));
    QCOMPARE(state.annotations().last().dragStart, AnnotationResizeHandle::topLeft);
}

QTEST_GUILESS_MAIN(AnnotationEditingTest)
#include "tst_annotation_editing.moc"
