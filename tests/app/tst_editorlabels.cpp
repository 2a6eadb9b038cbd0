// Every text of the editor fits its box: at the narrowest, the default and a
// wide window, and with every tool chosen (the strength slider's title
// changes with the tool) and with a video backdrop, no visible label, section title, button or picker
// is narrower (or, wrapped, lower) than its text needs.
#include "ProgramWindows.h"

#include "model/AnnotationTool.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

namespace {

QString describe(const QWidget *widget, const QString &text, const QSize &needed)
{
    return QStringLiteral("%1 \"%2\": %3×%4, needs %5×%6")
        .arg(QString::fromLatin1(widget->metaObject()->className()), text)
        .arg(widget->width())
        .arg(widget->height())
        .arg(needed.width())
        .arg(needed.height());
}

// The texts under `root` that do not fit their widgets.
QStringList cutTexts(QWidget *root)
{
    QStringList cut;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(root) || widget->size().isEmpty())
            continue;
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            if (label->text().isEmpty())
                continue;
            if (label->wordWrap()) {
                const int needed = label->heightForWidth(label->width());
                if (needed > label->height())
                    cut << describe(label, label->text(), QSize(label->width(), needed));
            } else {
                const QSize needed = label->minimumSizeHint();
                if (needed.width() > label->width() || needed.height() > label->height())
                    cut << describe(label, label->text(), needed);
            }
        } else if (auto *check = qobject_cast<QCheckBox *>(widget)) {
            // The hint holds a few spare points; the text needs its own
            // width beside the box.
            if (check->text().isEmpty())
                continue;
            QStyleOptionButton option;
            option.initFrom(check);
            option.text = check->text();
            const QRect contents = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
            const int needed = check->fontMetrics().horizontalAdvance(check->text());
            if (needed > contents.width())
                cut << describe(check, check->text(), QSize(needed, contents.height()));
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            if (button->text().isEmpty())
                continue;
            const QSize needed = button->minimumSizeHint().expandedTo(button->sizeHint());
            if (needed.width() > button->width())
                cut << describe(button, button->text(), needed);
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            const QSize needed = combo->sizeHint();
            if (needed.width() > combo->width())
                cut << describe(combo, combo->currentText(), needed);
        }
    }
    return cut;
}

} // namespace

class TestEditorLabels : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_windows = std::make_unique<ProgramWindows>(); }
    void cleanup() { m_windows.reset(); }

    void everyTextFitsItsBox_data();
    void everyTextFitsItsBox();

private:
    std::unique_ptr<ProgramWindows> m_windows;
};

void TestEditorLabels::everyTextFitsItsBox_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("920, the minimum") << 920;
    QTest::newRow("1280, the default") << 1280;
    QTest::newRow("1900") << 1900;
}

void TestEditorLabels::everyTextFitsItsBox()
{
    QFETCH(int, width);
    ProgramWindows &w = *m_windows;
    w.editor->resize(width, 800);
    w.editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.editor.get()));
    QCoreApplication::processEvents();

    QStringList cut = cutTexts(w.editor.get());
    const auto walkAgain = [&] {
        QCoreApplication::processEvents();
        for (const QString &text : cutTexts(w.editor.get())) {
            if (!cut.contains(text))
                cut << text;
        }
    };
    for (const AnnotationTool tool : allCases<AnnotationTool>()) {
        w.state.setSelectedTool(tool);
        walkAgain();
    }
    // A video backdrop: "Video ready", "Change video" and the remove button.
    w.state.setCustomBackgroundVideoPath(QStringLiteral("/videos/loop.mp4"));
    walkAgain();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestEditorLabels)
#include "tst_editorlabels.moc"
