// The annotation section and the capture history list of the inspector.
#include "InspectorFixture.h"

#include "canvas/SectionTitle.h"
#include "inspector/AnnotationControls.h"
#include "inspector/RecentCaptureRow.h"
#include "inspector/RecentCaptures.h"
#include "model/SignalLog.h"

#include <QBoxLayout>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

void addBox(EditorState &state, qreal x)
{
    state.commitAnnotation(AnnotationTool::rectangle, QRectF(x, 0.1, 0.2, 0.2), std::nullopt, {});
}

} // namespace

class TestSectionLists : public QObject
{
    Q_OBJECT

private slots:
    void toolRowFollowsTheTool_data();
    void toolRowFollowsTheTool();
    void textFieldWritesAsTyped();
    void undoAndClear();
    void emptyHistory();
    void fiveNewestRows();
    void rowRestoresItsCapture();
    void missingFileRestoresNothing();
    void thumbnailFillsItsFrame_data();
    void thumbnailFillsItsFrame();
};

void TestSectionLists::toolRowFollowsTheTool_data()
{
    QTest::addColumn<AnnotationTool>("tool");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("field");
    QTest::newRow("cursor") << AnnotationTool::cursor << "Select" << false;
    QTest::newRow("text") << AnnotationTool::text << "Text" << true;
    QTest::newRow("filled rectangle") << AnnotationTool::filledRectangle << "Fill" << false;
    QTest::newRow("counter") << AnnotationTool::counter << "Step" << false;
    QTest::newRow("highlighter") << AnnotationTool::highlighter << "Highlight" << false;
}

void TestSectionLists::toolRowFollowsTheTool()
{
    QFETCH(AnnotationTool, tool);
    InspectorFixture f;
    AnnotationControls section(f.context());
    // The field is made when the text tool is first chosen.
    const auto fieldShown = [&] { return section.textField() && !section.textField()->isHidden(); };
    QCOMPARE(section.toolLabel()->text(), QStringLiteral("Select"));
    QVERIFY(!fieldShown());

    f.state.selectTool(tool);
    QTEST(section.toolLabel()->text(), "label");
    QTEST(fieldShown(), "field");
    // Selecting an annotation on the canvas switches back to the cursor.
    addBox(f.state, 0.1);
    QCOMPARE(section.toolLabel()->text(), QStringLiteral("Select"));
    QVERIFY(!fieldShown());
}

void TestSectionLists::textFieldWritesAsTyped()
{
    InspectorFixture f;
    AnnotationControls section(f.context());
    QVERIFY(!section.textField());
    f.state.selectTool(AnnotationTool::text);
    QLineEdit *field = section.textField();
    QVERIFY(field);
    // Between the tool row and the buttons.
    QCOMPARE(static_cast<QBoxLayout *>(section.layout())->indexOf(field), 2);
    QCOMPARE(field->text(), QStringLiteral("Text"));
    QCOMPARE(field->placeholderText(), QStringLiteral("Text"));
    SignalLog log(&f.state);

    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, QStringLiteral("Hi"));
    QCOMPARE(f.state.annotationText(), QStringLiteral("Hi"));
    QCOMPARE(log.changes(), (QStringList{"annotationTextChanged", "annotationTextChanged", "annotationTextChanged"}));

    // Hidden with another tool, the text stays and shows again.
    f.state.selectTool(AnnotationTool::blur);
    QVERIFY(field->isHidden());
    f.state.setAnnotationText(QStringLiteral("<i>note</i>"));
    f.state.selectTool(AnnotationTool::text);
    QVERIFY(!field->isHidden());
    QCOMPARE(field->text(), QStringLiteral("<i>note</i>"));
    // Showing the model wrote nothing back.
    QCOMPARE(log.changes().count("annotationTextChanged"), 4);
}

void TestSectionLists::undoAndClear()
{
    InspectorFixture f;
    AnnotationControls section(f.context());
    QCOMPARE(section.undoButton()->text(), QStringLiteral("Undo"));
    QCOMPARE(section.clearButton()->text(), QStringLiteral("Clear"));
    const QString before = f.store->status();
    SignalLog log(&f.state);

    // With nothing to remove nothing changes.
    section.undoButton()->click();
    section.clearButton()->click();
    QVERIFY(!log.changes().contains("annotationsChanged"));

    addBox(f.state, 0.1);
    addBox(f.state, 0.4);
    addBox(f.state, 0.7);
    const QUuid oldest = f.state.annotations().first().id;
    section.undoButton()->click();
    QCOMPARE(f.state.annotations().size(), 2);
    QCOMPARE(f.state.annotations().first().id, oldest);
    QCOMPARE(f.state.selectedAnnotationID(), std::nullopt); // the newest was selected
    section.clearButton()->click();
    QVERIFY(f.state.annotations().isEmpty());
    QCOMPARE(f.store->status(), before);
}

void TestSectionLists::emptyHistory()
{
    InspectorFixture f;
    RecentCaptures section(f.context());
    QCOMPARE(section.header()->title(), QStringLiteral("Capture history"));
    QCOMPARE(section.header()->trailing(), std::optional<QString>("0"));
    QCOMPARE(section.emptyText()->text(), QStringLiteral("New captures appear here for quick restore."));
    QVERIFY(!section.emptyText()->isHidden());
    QVERIFY(section.rows().isEmpty());
}

void TestSectionLists::fiveNewestRows()
{
    InspectorFixture f;
    RecentCaptures section(f.context());
    const QList<CaptureMode> modes = {CaptureMode::area, CaptureMode::window, CaptureMode::fullscreen,
                                      CaptureMode::app, CaptureMode::area, CaptureMode::window, CaptureMode::timer};
    for (CaptureMode mode : modes) {
        f.store->simulateCapture(mode);
        f.scheduler.runAll();
    }
    QCOMPARE(f.store->history().size(), 7);
    QCOMPARE(section.header()->trailing(), std::optional<QString>("7"));
    QVERIFY(section.emptyText()->isHidden());
    QCOMPARE(section.rows().size(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(section.rows().at(i)->item().id, f.store->history().at(i).id);
        QCOMPARE(section.rows().at(i)->toolTip(), QStringLiteral("Restore this capture"));
    }
    QCOMPARE(section.rows().first()->item().mode, CaptureMode::timer);
}

void TestSectionLists::rowRestoresItsCapture()
{
    InspectorFixture f;
    RecentCaptures section(f.context());
    f.store->simulateCapture(CaptureMode::fullscreen);
    f.scheduler.runAll();
    f.store->simulateCapture(CaptureMode::area);
    f.scheduler.runAll();
    addBox(f.state, 0.2);
    const QList<AnnotationElement> annotations = f.state.annotations();

    QTest::mouseClick(section.rows().at(1), Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(f.store->status(), QStringLiteral("Restored full screen capture."));
    QCOMPARE(f.store->currentURL(), f.store->history().at(1).url);
    QCOMPARE(f.state.annotations(), annotations);
}

void TestSectionLists::missingFileRestoresNothing()
{
    InspectorFixture f;
    RecentCaptures section(f.context());
    f.store->simulateCapture(CaptureMode::area);
    f.scheduler.runAll();
    f.store->simulateCapture(CaptureMode::window);
    f.scheduler.runAll();
    const QUrl current = f.store->currentURL();
    QVERIFY(QFile::remove(f.store->history().at(1).url.toLocalFile()));

    section.rows().at(1)->click();
    QCOMPARE(f.store->status(), QStringLiteral("That screenshot is no longer available."));
    QCOMPARE(f.store->currentURL(), current);
    QCOMPARE(f.store->history().size(), 2);
    QCOMPARE(section.rows().size(), 2);
}

void TestSectionLists::thumbnailFillsItsFrame_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(400, 40);
    QTest::newRow("tall") << QSize(30, 300);
    QTest::newRow("small") << QSize(23, 16);
}

void TestSectionLists::thumbnailFillsItsFrame()
{
    QFETCH(QSize, size);
    QImage thumbnail(size, QImage::Format_ARGB32_Premultiplied);
    thumbnail.fill(QColor(255, 0, 0));
    RecentCaptureRow row(CaptureItem(QStringLiteral("<b>Shot</b>"), QUrl(), QDateTime(), thumbnail, CaptureMode::area));
    row.resize(196, row.sizeHint().height());
    QCOMPARE(row.height(), 46);
    const QImage shot = row.grab().toImage();
    const QRectF frame = RecentCaptureRow::thumbnailFrame();
    // Filled to every edge of the 46 × 32 frame (inside the rounded corners).
    for (const QPointF &p : {QPointF(frame.center().x(), frame.top() + 1), QPointF(frame.center().x(), frame.bottom() - 1),
                             QPointF(frame.left() + 1, frame.center().y()), QPointF(frame.right() - 1, frame.center().y())}) {
        const QColor c = shot.pixelColor(p.toPoint());
        QVERIFY2(c.red() > 200 && c.green() < 60, qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    }
    // Nothing drawn beyond it.
    const QColor outside = shot.pixelColor(QPoint(int(frame.right()) + 4, int(frame.center().y())));
    QVERIFY(outside.red() < 200 || outside.green() > 60);
}

QTEST_MAIN(TestSectionLists)
#include "tst_sectionlists.moc"
