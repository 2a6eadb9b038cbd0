/*
 * Tests the smart redactor end to end with a scripted text recogniser that holds each request
 * until `finish()` delivers its lines or its error. Each run goes through `apply`, which takes the
 * editor state, an automatic flag, the image, an optional still-current check and a callback. The
 * callback receives the outcome kind, the status text, the added rectangles and a stale flag, and
 * the run adds pixelations to the editor unless the capture changed or the editor or redactor is
 * gone. The tests also pin the cover rectangle's geometry, how overlapping runs see each other,
 * and when the background warm-up prepares the text engines.
 */
#include "support/FakeTextRecognizer.h"

#include "capture/AutoRedactionWarmUp.h"
#include "capture/SmartRedactor.h"
#include "model/EditorState.h"
#include "model/VelmoraxPrivacySettings.h"
#include "platform/SettingsStore.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Width and height default to 0.2 by 0.02, so most rows give only the text and position.
RecognizedTextRegion line(const QString &text, double x, double y, double w = 0.2, double h = 0.02)
{
    return {text, QRectF(x, y, w, h)};
}

QImage anImage()
{
    // A 64 × 48 white image is enough: the recogniser is scripted, so only the image being
    // non-null matters.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

Q_DECLARE_METATYPE(SmartRedactionOutcome::Kind)
Q_DECLARE_METATYPE(RecognizedTextRegion)
Q_DECLARE_METATYPE(AnnotationElement)

class SmartRedactionTest : public QObject
{
    Q_OBJECT

    struct Run
    {
        // Stays false when the callback is never invoked, which tests use to tell "no answer"
        // apart from an empty result.
        bool called = false;
        SmartRedactionResult result;
    };

    // One run on a scripted recogniser, delivered at once.
    static Run runOnce(SmartRedactor &redactor, FakeTextRecognizer &recognizer, EditorState &editor, bool automatic,
                       const QImage &image = anImage(), SmartRedactor::StillCurrent stillCurrent = {})
    {
        // The callback captures `run` by reference, so `finish()` must deliver before this
        // function returns the copy.
        Run run;
        redactor.apply(&editor, automatic, image, std::move(stillCurrent), [&run](const SmartRedactionResult &r) {
            run.called = true;
            run.result = r;
        });
        recognizer.finish();
        return run;
    }

private slots:
    void outcomes_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QList<RecognizedTextRegion>>("lines");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QList<AnnotationElement>>("before");
        QTest::addColumn<SmartRedactionOutcome::Kind>("outcome");
        QTest::addColumn<int>("added");
        QTest::addColumn<QString>("status");

        // Rows use these three lines in several combinations, and `mailCover` is the exact
        // rectangle the redactor would add for `mail`, so annotations placed on it test the
        // coverage rule.
        const QList<AnnotationElement> none;
        const RecognizedTextRegion mail = line("maria@example.com", 0.1, 0.1);
        const RecognizedTextRegion card = line("4111 1111 1111 1111", 0.1, 0.5);
        const RecognizedTextRegion token = line("sk-abcdefghijklmnop", 0.5, 0.8);
        const QRectF mailCover = SmartRedactor::redactionRect(mail.rect);

        QTest::newRow("one line, singular") << false << QList{mail} << QString() << none
                                            << SmartRedactionOutcome::Kind::added << 1
                                            << "Redacted 1 sensitive text area.";
        QTest::newRow("two lines, plural") << false << QList{mail, card} << QString() << none
                                           << SmartRedactionOutcome::Kind::added << 2
                                           << "Redacted 2 sensitive text areas.";
        QTest::newRow("automatic, three") << true << QList{mail, card, token} << QString() << none
                                          << SmartRedactionOutcome::Kind::added << 3
                                          << "Auto-pixelated 3 sensitive text areas.";
        QTest::newRow("nothing sensitive") << false << QList{line("import os", 0.1, 0.1)} << QString() << none
                                           << SmartRedactionOutcome::Kind::noneFound << 0
                                           << "No obvious sensitive text found.";
        QTest::newRow("automatic, nothing sensitive")
            << true << QList<RecognizedTextRegion>{} << QString() << none << SmartRedactionOutcome::Kind::noneFound << 0
            << "Checked capture. No sensitive text found.";
        // Cutting 20% from the width leaves a pixelation over 80% of the cover, which counts as
        // covered.
        QTest::newRow("covered by a hand-drawn pixelation")
            << false << QList{mail} << QString()
            << QList{AnnotationElement(AnnotationTool::pixelate, mailCover.adjusted(0, 0, -mailCover.width() * 0.2, 0),
                                       std::nullopt, 18)}
            << SmartRedactionOutcome::Kind::allCovered << 0 << "Those sensitive areas are already redacted.";
        QTest::newRow("automatic, covered") << true << QList{mail} << QString()
                                            << QList{AnnotationElement(AnnotationTool::smartRedact, mailCover,
                                                                       std::nullopt, 22)}
                                            << SmartRedactionOutcome::Kind::allCovered << 0
                                            << "Sensitive text was already pixelated.";
        // With 30% cut off, the 70% left is not enough, so a new redaction is added.
        QTest::newRow("pixelation covering only 70%")
            << false << QList{mail} << QString()
            << QList{AnnotationElement(AnnotationTool::pixelate, mailCover.adjusted(0, 0, -mailCover.width() * 0.3, 0),
                                       std::nullopt, 18)}
            << SmartRedactionOutcome::Kind::added << 1 << "Redacted 1 sensitive text area.";
        // A blur or a filled rectangle over the whole cover does not count as covering it.
        QTest::newRow("a blur never covers")
            << false << QList{mail} << QString()
            << QList{AnnotationElement(AnnotationTool::blur, mailCover, std::nullopt, 18),
                     AnnotationElement(AnnotationTool::filledRectangle, mailCover, std::nullopt, 1)}
            << SmartRedactionOutcome::Kind::added << 1 << "Redacted 1 sensitive text area.";
        // The second line sits 0.001 lower, so its cover overlaps the first one's and it is not
        // added.
        QTest::newRow("second of two overlapping lines skipped")
            << false << QList{mail, line("maria@example.org", 0.1, 0.101)} << QString() << none
            << SmartRedactionOutcome::Kind::added << 1 << "Redacted 1 sensitive text area.";
        // With an error scripted, the recogniser reports it instead of lines, and the status wraps
        // the engine's message.
        QTest::newRow("recognition fails") << false << QList<RecognizedTextRegion>{} << "Engine broke." << none
                                           << SmartRedactionOutcome::Kind::failed << 0
                                           << "Smart redact failed: Engine broke.";
        QTest::newRow("automatic, recognition fails") << true << QList<RecognizedTextRegion>{} << "Engine broke."
                                                      << none << SmartRedactionOutcome::Kind::failed << 0
                                                      << "Auto pixelate failed: Engine broke.";
    }

    void outcomes()
    {
        QFETCH(bool, automatic);
        QFETCH(QList<RecognizedTextRegion>, lines);
        QFETCH(QString, error);
        QFETCH(QList<AnnotationElement>, before);
        QFETCH(SmartRedactionOutcome::Kind, outcome);
        QFETCH(int, added);
        QFETCH(QString, status);

        FakeTextRecognizer recognizer;
        if (error.isEmpty())
            recognizer.setLines(lines);
        else
            recognizer.setError(error);
        SmartRedactor redactor(recognizer);
        EditorState editor(nullptr);
        // The annotations placed before the run must come through unchanged and still be first in
        // the list.
        editor.setAnnotations(before);
        // Starting with the smart-redact tool lets the end of the test see whether the run
        // switched it to the cursor.
        editor.setSelectedTool(AnnotationTool::smartRedact);

        const Run run = runOnce(redactor, recognizer, editor, automatic);
        QVERIFY(run.called);
        QCOMPARE(run.result.outcome, outcome);
        QCOMPARE(run.result.status, status);
        QCOMPARE(run.result.count(), added);
        QVERIFY(!run.result.stale);
        // New annotations go after the ones already present, and they equal the redactions
        // reported to the callback.
        QCOMPARE(editor.annotations().mid(0, before.size()), before);
        const QList<AnnotationElement> newOnes = editor.annotations().mid(before.size());
        QCOMPARE(newOnes, run.result.redactions);
        // The tool becomes the cursor whenever some line was selected, even if all were covered.
        const bool selected = outcome == SmartRedactionOutcome::Kind::added || outcome == SmartRedactionOutcome::Kind::allCovered;
        QCOMPARE(editor.selectedTool(), selected ? AnnotationTool::cursor : AnnotationTool::smartRedact);
    }

    void addedAnnotations_data()
    {
        QTest::addColumn<double>("pixelationScale");
        QTest::addColumn<double>("strength");
        // At scale 18 the added pixelations get strength 22, while at scale 30 they take 30.
        QTest::newRow("initial scale 18") << 18.0 << 22.0;
        QTest::newRow("scale 30") << 30.0 << 30.0;
    }

    void addedAnnotations()
    {
        QFETCH(double, pixelationScale);
        QFETCH(double, strength);
        FakeTextRecognizer recognizer;
        // The value starts 0.01 below the label's bottom at 0.12 with no indent, so both lines are
        // redacted.
        recognizer.setLines({line("Password:", 0.1, 0.1), line("hunter2-Velvet!", 0.1, 0.13)});
        SmartRedactor redactor(recognizer);
        EditorState editor(nullptr);
        editor.setPixelationScale(pixelationScale);
        runOnce(redactor, recognizer, editor, false);
        const QList<AnnotationElement> added = editor.annotations();
        QCOMPARE(added.size(), 2);
        QCOMPARE(added[0].text, QStringLiteral("Password:"));
        QCOMPARE(added[1].text, QStringLiteral("hunter2-Velvet!"));
        // Each added pixelation gets its own id, carries the recognised text and sequence 1, has
        // no pop-out rectangle, and none is left selected.
        QVERIFY(added[0].id != added[1].id);
        for (const AnnotationElement &e : added) {
            QCOMPARE(e.tool, AnnotationTool::smartRedact);
            QCOMPARE(e.strength, strength);
            QCOMPARE(e.sequence, 1);
            QVERIFY(!e.popoutRect);
        }
        QVERIFY(!editor.selectedAnnotationID());
    }

    void redactionRect_data()
    {
        QTest::addColumn<QRectF>("lineRect");
        QTest::addColumn<QRectF>("expected");
        // Trace: each side moves out by 0.008, so x = 0.25 − 0.008 = 0.242, width = 0.25 + 0.016 =
        // 0.266, and height = 0.0625 + 0.016 = 0.0785.
        QTest::newRow("grown by 0.008") << QRectF(0.25, 0.5, 0.25, 0.0625) << QRectF(0.242, 0.492, 0.266, 0.0785);
        // Grown by 0.016 the width would be 0.026; it is raised to the minimum of 0.03, while the
        // height stays at 0.026.
        QTest::newRow("tiny line gets the minimum size") << QRectF(0.5, 0.5, 0.01, 0.01)
                                                        << QRectF(0.492, 0.492, 0.03, 0.026);
        // Grown, the rectangle would reach 1.008, so its width is cut to 0.028 and it ends at the
        // image's right edge of 1.
        QTest::newRow("touching the right edge") << QRectF(0.98, 0.5, 0.02, 0.02) << QRectF(0.972, 0.492, 0.028, 0.036);
        // The start is held at 0, while the width 0.1 + 0.016 = 0.116 and the height 0.01 + 0.016
        // = 0.026 keep their full growth.
        QTest::newRow("top-left corner") << QRectF(0, 0, 0.1, 0.01) << QRectF(0, 0, 0.116, 0.026);
    }

    void redactionRect()
    {
        QFETCH(QRectF, lineRect);
        QFETCH(QRectF, expected);
        const QRectF r = SmartRedactor::redactionRect(lineRect);
        QCOMPARE(r.x(), expected.x());
        QCOMPARE(r.y(), expected.y());
        QCOMPARE(r.width(), expected.width());
        QCOMPARE(r.height(), expected.height());
    }

    void twiceAddsNothingTheSecondTime()
    {
        FakeTextRecognizer recognizer;
        recognizer.setLines({line("maria@example.com", 0.1, 0.1), line("4111 1111 1111 1111", 0.1, 0.5)});
        SmartRedactor redactor(recognizer);
        EditorState editor(nullptr);
        QCOMPARE(runOnce(redactor, recognizer, editor, false).result.count(), 2);
        // Setting the tool back shows that the second run, which adds nothing, still switches to
        // the cursor.
        editor.setSelectedTool(AnnotationTool::smartRedact);
        const Run second = runOnce(redactor, recognizer, editor, false);
        QCOMPARE(second.result.status, QStringLiteral("Those sensitive areas are already redacted."));
        QCOMPARE(editor.annotations().size(), 2);
        QCOMPARE(editor.selectedTool(), AnnotationTool::cursor);
    }

    // Two runs under way at once: the later one sees what the earlier one added.
    void concurrentRunsSeeEachOther()
    {
        FakeTextRecognizer recognizer;
        recognizer.setLines({line("maria@example.com", 0.1, 0.1)});
        SmartRedactor redactor(recognizer);
        EditorState editor(nullptr);
        QStringList statuses;
        // Both requests are pending before either finishes, so the second is judged against the
        // editor as the first one left it.
        for (int i = 0; i < 2; ++i)
            redactor.apply(&editor, false, anImage(), {},
                           [&](const SmartRedactionResult &r) { statuses << r.status; });
        QCOMPARE(recognizer.pending(), 2);
        recognizer.finish();
        QCOMPARE(statuses, (QStringList{"Redacted 1 sensitive text area.",
                                        "Those sensitive areas are already redacted."}));
    }

    // The capture changed while the text was being read: nothing lands on the
    // capture now shown, and the run still hands back its own rectangles.
    void staleRunAddsNothing()
    {
        FakeTextRecognizer recognizer;
        recognizer.setLines({line("maria@example.com", 0.1, 0.1), line("sk-abcdefghijklmnop", 0.1, 0.5)});
        SmartRedactor redactor(recognizer);
        EditorState editor(nullptr);
        // The next capture already carries a pixelation exactly where this run's first line lies.
        const AnnotationElement other(AnnotationTool::pixelate,
                                      SmartRedactor::redactionRect(QRectF(0.1, 0.1, 0.2, 0.02)), std::nullopt, 18);
        editor.setAnnotations({other});
        editor.setSelectedTool(AnnotationTool::arrow);
        bool current = true;
        Run run;
        redactor.apply(&editor, true, anImage(), [&] { return current; }, [&](const SmartRedactionResult &r) {
            run.called = true;
            run.result = r;
        });
        // The capture is marked as changed after the request is made but before the lines arrive.
        current = false;
        recognizer.finish();
        QVERIFY(run.called);
        QVERIFY(run.result.stale);
        QCOMPARE(run.result.count(), 2);
        // A stale run leaves the annotations and the selected tool untouched.
        QCOMPARE(editor.annotations(), QList<AnnotationElement>{other});
        QCOMPARE(editor.selectedTool(), AnnotationTool::arrow);
    }

    void nullImageFails()
    {
        FakeTextRecognizer recognizer;
        SmartRedactor redactor(recognizer);
        EditorState editor(nullptr);
        // A null image fails at once with the automatic wording, without reaching the recogniser.
        const Run run = runOnce(redactor, recognizer, editor, true, QImage());
        QCOMPARE(run.result.outcome, SmartRedactionOutcome::Kind::failed);
        QCOMPARE(run.result.status, QStringLiteral("Auto pixelate failed: The screenshot file could not be read."));
    }

    void goneEditorOrRedactorGetsNothing()
    {
        FakeTextRecognizer recognizer;
        recognizer.setLines({line("maria@example.com", 0.1, 0.1)});
        bool called = false;
        {
            SmartRedactor redactor(recognizer);
            auto editor = std::make_unique<EditorState>(nullptr);
            redactor.apply(editor.get(), false, anImage(), {}, [&](const SmartRedactionResult &) { called = true; });
            // The editor is destroyed before the lines arrive, so the callback is not invoked.
            editor.reset();
            recognizer.finish();
            QVERIFY(!called);
            EditorState kept(nullptr);
            redactor.apply(&kept, false, anImage(), {}, [&](const SmartRedactionResult &) { called = true; });
        }
        // This time the redactor has gone out of scope before `finish()`, so the pending run is
        // not answered either.
        recognizer.finish();
        QVERIFY(!called);
    }

    // The text engines load in the background exactly while automatic
    // redaction is on: at start when it is stored on, or when it is switched
    // on; never for the setting off or another setting.
    void enginesWarmedWhileAutomaticRedactionIsOn_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("changedKey");
        QTest::addColumn<QVariant>("changedTo");
        QTest::addColumn<int>("atStart");
        QTest::addColumn<int>("afterChange");

        const QString key = VelmoraxPrivacySettings::autoRedactSensitiveTextKey;
        QTest::newRow("never set") << QVariant() << QString() << QVariant() << 0 << 0;
        QTest::newRow("stored on") << QVariant(true) << QString() << QVariant() << 1 << 1;
        // An INI file stores the flag as the text "true", which must still read as on.
        QTest::newRow("stored on, as INI text") << QVariant(QStringLiteral("true")) << QString() << QVariant() << 1 << 1;
        QTest::newRow("switched on") << QVariant(false) << key << QVariant(true) << 0 << 1;
        // Switching the setting off does not add a prepare, and the count stays at the 1 from
        // start.
        QTest::newRow("switched off") << QVariant(true) << key << QVariant(false) << 1 << 1;
        QTest::newRow("another setting") << QVariant(false) << QStringLiteral("canvasZoom") << QVariant(QStringLiteral("50%"))
                                         << 0 << 0;
    }

    void enginesWarmedWhileAutomaticRedactionIsOn()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, changedKey);
        QFETCH(QVariant, changedTo);
        QFETCH(int, atStart);
        QFETCH(int, afterChange);
        QTemporaryDir dir;
        QSettings settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        if (stored.isValid())
            settings.setValue(VelmoraxPrivacySettings::autoRedactSensitiveTextKey, stored);
        SettingsStore store(&settings);
        FakeTextRecognizer recognizer;

        // Constructing the warm-up alone prepares nothing; only `start()` checks the stored value.
        AutoRedactionWarmUp warmUp(&store, &recognizer);
        // Nothing before the program is up.
        QCOMPARE(recognizer.prepares, 0);
        warmUp.start();
        QCOMPARE(recognizer.prepares, atStart);
        if (!changedKey.isEmpty())
            store.setValue(changedKey, changedTo);
        QCOMPARE(recognizer.prepares, afterChange);
        // Warming up only prepares the engines; no image is ever sent for recognition.
        QCOMPARE(recognizer.images.size(), 0);
    }

    void statusTexts()
    {
        QCOMPARE(SmartRedactor::noScreenshotStatus(), QStringLiteral("No screenshot to redact yet."));
        QCOMPARE(SmartRedactor::checkingStatus(), QStringLiteral("Checking capture for sensitive text..."));
        // The automatic wording is singular for a count of 1.
        QCOMPARE(SmartRedactor::addedStatus(true, 1), QStringLiteral("Auto-pixelated 1 sensitive text area."));
    }
};

// Unlike the detector test, this one creates an application object before running the slots.
QTEST_MAIN(SmartRedactionTest)
#include "tst_smart_redaction.moc"
