// The editor in narrow and small windows (a tiling window manager's columns,
// a 1080p screen at twice the scale, a netbook screen): every control of the
// top bar's two rows is either in view whole or brought into view whole by
// the row's chevrons (pressed as a user presses them, no wheel), and then
// does what it does (the strength slider, wider than a narrow row, comes
// into view part by part, nothing skipped); a row that fits shows no
// chevrons. The gear, the export
// controls and the bottom bar's buttons stay whole in the window, and no
// text of the editor is cut off: it fits, or it ends in an ellipsis after
// its first letter and its tooltip gives the whole text. Tab and Shift+Tab
// stop only at controls that show whole and wear the focus ring, and the
// sidebar's section titles share their row with their right-hand texts
// wherever both fit.
#include "ProgramWindows.h"

#include "app/KeyboardFocusFrame.h"

#include "canvas/ChromeLook.h"
#include "canvas/ElidedCheckBox.h"
#include "canvas/ElidedComboBox.h"
#include "canvas/ElidedLabel.h"
#include "canvas/ElidedPushButton.h"
#include "canvas/SectionTitle.h"
#include "canvas/StyledButton.h"
#include "editor/BottomQuickBar.h"
#include "editor/DoubleSlider.h"
#include "editor/ExportControls.h"
#include "editor/SidewaysStrip.h"
#include "editor/SymbolButton.h"
#include "editor/TimerCaptureMenu.h"
#include "editor/ToolStrengthSlider.h"
#include "editor/TopEditorBar.h"
#include "inspector/AlignmentGlyph.h"
#include "inspector/GlassButton.h"
#include "inspector/InspectorSidebar.h"
#include "inspector/MotionBackgroundSection.h"
#include "inspector/PresetHeader.h"
#include "inspector/PresetMenuButton.h"
#include "inspector/RecentCaptureRow.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolButton>

#include <QtMath>

#include <algorithm>
#include <tuple>

Q_DECLARE_METATYPE(AnnotationTool)
Q_DECLARE_METATYPE(ExportFormat)

namespace {

QRect placeIn(const QWidget *root, const QWidget *widget)
{
    return QRect(widget->mapTo(root, QPoint(0, 0)), widget->size());
}

// `control` shows whole: inside the window and inside every scroll area it
// lies in, and it is what a click on its centre reaches.
bool showsWhole(const QWidget *root, QWidget *control)
{
    if (!control->isVisibleTo(root))
        return false;
    const QRect place = placeIn(root, control);
    if (!root->rect().contains(place))
        return false;
    for (QWidget *w = control->parentWidget(); w && w != root; w = w->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(w->parentWidget());
        if (area && area->viewport() == w && !placeIn(root, w).contains(place))
            return false;
    }
    QWidget *hit = root->childAt(place.center());
    return hit == control || control->isAncestorOf(hit);
}

// The chrome's ring shows on each side of `control` in `root`: ring-blue
// pixels in the middle of the band just outside each of its edges.
bool ringShowsAllRound(QWidget *root, const QWidget *control)
{
    const QImage picture = root->grab().toImage();
    const qreal scale = picture.devicePixelRatio();
    const QColor ring = ChromeLook::focusRing();
    const QRect r = placeIn(root, control);
    const auto ringPixels = [&](const QRect &band) {
        int count = 0;
        const QRect pixels(QPoint(qFloor(band.left() * scale), qFloor(band.top() * scale)),
                           QPoint(qCeil((band.right() + 1) * scale) - 1, qCeil((band.bottom() + 1) * scale) - 1));
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                if (!picture.rect().contains(x, y))
                    continue;
                const QColor c = picture.pixelColor(x, y);
                if (std::abs(c.red() - ring.red()) < 40 && std::abs(c.green() - ring.green()) < 40
                    && std::abs(c.blue() - ring.blue()) < 40)
                    ++count;
            }
        }
        return count;
    };
    const int thirdW = r.width() / 3;
    const int thirdH = r.height() / 3;
    return ringPixels(QRect(r.left() - 5, r.top() + thirdH, 5, thirdH)) > 0
        && ringPixels(QRect(r.right() + 1, r.top() + thirdH, 5, thirdH)) > 0
        && ringPixels(QRect(r.left() + thirdW, r.top() - 5, thirdW, 5)) > 0
        && ringPixels(QRect(r.left() + thirdW, r.bottom() + 1, thirdW, 5)) > 0;
}

} // namespace

class NarrowEditorTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyControlOfTheRowsIsReachable_data();
    void everyControlOfTheRowsIsReachable();
    void cutTextsEndInAnEllipsisWithTheirTooltip_data();
    void cutTextsEndInAnEllipsisWithTheirTooltip();
    void tabStopsShowTheFocusedControl_data();
    void tabStopsShowTheFocusedControl();
    void sectionTitlesShareTheirRowWhereTheyFit_data();
    void sectionTitlesShareTheirRowWhereTheyFit();
    void cutRowsEndOnAWholeControl_data();
    void cutRowsEndOnAWholeControl();

private:
    void showAt(const QSize &size);
    // Presses `strip`'s chevrons until `control` shows whole: first back to
    // the start (or forward to the end), then the other way. False when
    // the chevrons never bring it.
    bool reach(SidewaysStrip *strip, QWidget *control, bool fromTheEnd);
    // Presses the control as a user does and checks what it did.
    void pressAndCheck(QWidget *control);

    std::unique_ptr<ProgramWindows> m_windows;
    // The application's font as the suite found it.
    const QFont m_font = QApplication::font();
};

void NarrowEditorTest::init()
{
    m_windows = std::make_unique<ProgramWindows>();
}

void NarrowEditorTest::cleanup()
{
    m_windows.reset();
    QApplication::setFont(m_font);
}

void NarrowEditorTest::showAt(const QSize &size)
{
    ContentView *editor = m_windows->editor.get();
    editor->resize(size);
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    // The lower sidebar sections come on the next turn, and sizes travel up
    // the layouts in posted events.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QTRY_COMPARE(editor->size(), size);
}

bool NarrowEditorTest::reach(SidewaysStrip *strip, QWidget *control, bool fromTheEnd)
{
    QWidget *root = m_windows->editor.get();
    SymbolButton *toStart = fromTheEnd ? strip->forwardButton() : strip->backButton();
    SymbolButton *toControl = fromTheEnd ? strip->backButton() : strip->forwardButton();
    // A row that scrolls shows its chevrons, whole and where a click lands.
    if (!strip->overflows())
        return showsWhole(root, control);
    if (!showsWhole(root, toStart) || !showsWhole(root, toControl))
        return false;
    for (int i = 0; i < 20 && toStart->isEnabled(); ++i)
        QTest::mouseClick(toStart, Qt::LeftButton);
    const QRect viewport = placeIn(root, strip->viewport());
    if (control->width() <= viewport.width()) {
        for (int i = 0; i < 20 && !showsWhole(root, control) && toControl->isEnabled(); ++i)
            QTest::mouseClick(toControl, Qt::LeftButton);
        return showsWhole(root, control);
    }
    // Wider than the strip: every part of it comes into view on the way,
    // with nothing skipped between two presses.
    QList<std::pair<int, int>> shown;
    for (int i = 0; i < 40; ++i) {
        const QRect part = placeIn(root, control).intersected(viewport).translated(-placeIn(root, control).topLeft());
        if (!part.isEmpty())
            shown.append({part.left(), part.right() + 1});
        if (!toControl->isEnabled())
            break;
        QTest::mouseClick(toControl, Qt::LeftButton);
    }
    std::sort(shown.begin(), shown.end());
    int reached = 0;
    for (const auto &[from, to] : shown) {
        if (from > reached)
            return false;
        reached = std::max(reached, to);
    }
    return reached >= control->width();
}

void NarrowEditorTest::pressAndCheck(QWidget *control)
{
    ProgramWindows &w = *m_windows;
    TopEditorBar *bar = w.editor->topBar();
    const auto press = [control] { QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center()); };
    for (const CaptureMode mode : CaptureModes::toolbarModes()) {
        if (mode != CaptureMode::timer && control == bar->captureButton(mode)) {
            press();
            QCOMPARE(w.actions.calls.value(w.actions.calls.size() - 1), QStringLiteral("capture ") + rawValue(mode));
            return;
        }
    }
    for (const AnnotationTool tool : AnnotationTools::toolbarTools()) {
        if (control == bar->toolButton(tool)) {
            w.state.selectTool(AnnotationTool::cursor);
            press();
            QCOMPARE(w.state.selectedTool(), tool);
            return;
        }
    }
    if (control == bar->previewButton() || control == bar->historyButton()) {
        press();
        QCOMPARE(w.actions.calls.value(w.actions.calls.size() - 1),
                 control == bar->previewButton() ? QStringLiteral("simulateLocalCapture")
                                                 : QStringLiteral("simulateLocalHistoryPopup"));
    } else if (control == bar->undoButton() || control == bar->clearButton()) {
        w.state.setAnnotations({});
        for (int i = 0; i < 2; ++i)
            w.state.appendAnnotation(AnnotationElement(AnnotationTool::rectangle, QRectF(0.1, 0.1, 0.2, 0.2),
                                                       std::nullopt));
        press();
        QCOMPARE(w.state.annotations().size(), control == bar->undoButton() ? 1 : 0);
    }
    // The timer menu and the strength slider: in view whole is what counts
    // (the menu's own test presses it).
}

void NarrowEditorTest::everyControlOfTheRowsIsReachable_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("480 wide, an i3 column of three") << QSize(480, 760);
    QTest::newRow("640 wide, an i3 column of two") << QSize(640, 760);
    QTest::newRow("960 x 540, 1920 x 1080 at twice the scale") << QSize(960, 540);
    QTest::newRow("1024 x 600") << QSize(1024, 600);
    QTest::newRow("1900 wide: all in view") << QSize(1900, 900);
}

void NarrowEditorTest::everyControlOfTheRowsIsReachable()
{
    QFETCH(QSize, size);
    showAt(size);
    ContentView *editor = m_windows->editor.get();
    TopEditorBar *bar = editor->topBar();

    QList<QWidget *> rowOne;
    for (const CaptureMode mode : CaptureModes::toolbarModes())
        rowOne.append(mode == CaptureMode::timer ? static_cast<QWidget *>(bar->timerMenu()) : bar->captureButton(mode));
    rowOne << bar->previewButton() << bar->historyButton() << bar->undoButton() << bar->clearButton()
           << bar->strengthSlider();
    QList<QWidget *> tools;
    for (const AnnotationTool tool : AnnotationTools::toolbarTools())
        tools.append(bar->toolButton(tool));

    for (const auto &[strip, controls] : {std::pair{bar->controlStrip(), rowOne}, std::pair{bar->toolStrip(), tools}}) {
        // Chevrons exactly when something does not show whole unscrolled.
        strip->horizontalScrollBar()->setValue(0);
        bool allWhole = true;
        for (QWidget *control : controls)
            allWhole = allWhole && showsWhole(editor, control);
        QCOMPARE(strip->overflows(), !allWhole);
        QCOMPARE(strip->forwardButton()->isVisible(), !allWhole);
        QCOMPARE(strip->backButton()->isVisible(), !allWhole);
        if (!allWhole) {
            QVERIFY(!strip->backButton()->isEnabled());
            QVERIFY(strip->forwardButton()->isEnabled());
        }
        for (QWidget *control : controls) {
            for (const bool fromTheEnd : {false, true}) {
                QVERIFY2(reach(strip, control, fromTheEnd),
                         qPrintable(QStringLiteral("%1 (%2) not brought into view%3")
                                        .arg(QString::fromLatin1(control->metaObject()->className()),
                                             control->toolTip(), fromTheEnd ? " from the end" : "")));
            }
            pressAndCheck(control);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // The bars' fixed controls: whole in the window.
    QList<QWidget *> fixed{bar->settingsButton(), bar->exportControls()->exportButton(),
                           bar->exportControls()->saveButton(), editor->bottomBar()->zoomMenu()};
    for (QWidget *button : editor->bottomBar()->quickButtons())
        fixed.append(button);
    for (QWidget *control : fixed)
        QVERIFY2(showsWhole(editor, control), control->metaObject()->className());
}

void NarrowEditorTest::cutTextsEndInAnEllipsisWithTheirTooltip_data()
{
    QTest::addColumn<QSize>("size");
    // The desktop's font in points, where it is not Qt's own.
    QTest::addColumn<qreal>("fontPoints");
    // The save button shows the chosen format's name; the longest of them
    // takes no room from the sidebar.
    QTest::addColumn<ExportFormat>("format");
    QTest::newRow("480 wide") << QSize(480, 760) << 0.0 << ExportFormat::png;
    QTest::newRow("480 wide, an 11-point desktop font") << QSize(480, 760) << 11.0 << ExportFormat::png;
    QTest::newRow("480 wide, saving as Velmorax") << QSize(480, 760) << 0.0 << ExportFormat::velmorax;
    QTest::newRow("640 wide") << QSize(640, 760) << 0.0 << ExportFormat::png;
    QTest::newRow("960 x 540") << QSize(960, 540) << 0.0 << ExportFormat::png;
    QTest::newRow("683 x 384, 1366 x 768 at twice the scale") << QSize(683, 384) << 0.0 << ExportFormat::png;
}

void NarrowEditorTest::cutTextsEndInAnEllipsisWithTheirTooltip()
{
    QFETCH(QSize, size);
    QFETCH(qreal, fontPoints);
    QFETCH(ExportFormat, format);
    ProgramWindows &w = *m_windows;
    w.state.setExportFormat(format);
    // The texts the sidebar shows with a video backdrop too.
    w.state.setCustomBackgroundVideoPath(QStringLiteral("/videos/loop.mp4"));
    if (fontPoints > 0) {
        QFont font = QApplication::font();
        font.setPointSizeF(fontPoints);
        QApplication::setFont(font);
    }
    showAt(size);
    ContentView *editor = w.editor.get();

    QStringList cut;
    int elided = 0;
    const auto describe = [](QWidget *widget, const QString &text, const QString &shown) {
        return QStringLiteral("%1 \"%2\" shown as \"%3\" (%4 wide, tooltip \"%5\")")
            .arg(QString::fromLatin1(widget->metaObject()->className()), text, shown)
            .arg(widget->width())
            .arg(widget->toolTip());
    };
    // A cut text keeps something to read: a letter at least before the
    // ellipsis, the text's own.
    const auto readable = [](const QString &text, const QString &shown) {
        const QString kept = shown.chopped(1).trimmed();
        return shown.endsWith(QChar(0x2026)) && !kept.isEmpty() && text.startsWith(kept);
    };
    // `shown` is the text as drawn, where the widget tells it; such a
    // widget is never squeezed below the width that shows it.
    const auto check = [&](QWidget *widget, const QString &text, bool doesNotFit, bool endsInEllipsis,
                           const QString &shown = QString()) {
        if (!doesNotFit)
            return;
        const bool squeezed = !shown.isNull() && widget->width() < widget->minimumSizeHint().width();
        if (!endsInEllipsis || widget->toolTip() != text || (!shown.isNull() && !readable(text, shown)) || squeezed)
            cut << describe(widget, text, shown);
        else
            ++elided;
    };
    for (QWidget *widget : editor->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(editor) || widget->size().isEmpty())
            continue;
        if (auto *row = qobject_cast<SectionTitle *>(widget); row && row->width() < row->minimumSizeHint().width())
            cut << describe(row, row->title(), QStringLiteral("(squeezed)"));
        if (auto *label = qobject_cast<ElidedLabel *>(widget)) {
            check(label, label->text(), label->isElided(), label->shownText().endsWith(QChar(0x2026)),
                  label->shownText());
        } else if (auto *label = qobject_cast<QLabel *>(widget)) {
            if (label->text().isEmpty())
                continue;
            const QFontMetrics metrics(label->font());
            if (label->wordWrap()) {
                // Wrapped over more lines, or cut on one line when a word
                // is longer than the label.
                const bool wordTooLong = [&] {
                    for (const QString &word : label->text().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                        if (metrics.horizontalAdvance(word) > label->contentsRect().width())
                            return true;
                    }
                    return false;
                }();
                const bool tooLow = !wordTooLong && label->heightForWidth(label->width()) > label->height();
                // Cut on one line, it is drawn as a cut label is.
                check(label, label->text(), wordTooLong || tooLow, wordTooLong && !tooLow,
                      ElidedLabel::elide(label->font(), label->text(), label->contentsRect().width()));
            } else {
                check(label, label->text(), label->minimumSizeHint().width() > label->width(), false);
            }
        } else if (auto *box = qobject_cast<ElidedCheckBox *>(widget)) {
            check(box, box->text(), box->isElided(), true, box->shownText());
        } else if (auto *button = qobject_cast<GlassButton *>(widget)) {
            // Or its symbol alone, with the label as tooltip.
            check(button, button->label(), button->isLabelCut(), true,
                  button->showsSymbolAlone() ? button->label().left(1) + QChar(0x2026) : button->shownLabel());
        } else if (auto *button = qobject_cast<PresetMenuButton *>(widget)) {
            check(button, button->title(), button->shownTitle() != button->title(), true, button->shownTitle());
        } else if (auto *row = qobject_cast<RecentCaptureRow *>(widget)) {
            // The row's tooltip names what it does; its cut texts keep
            // their first letter, or, in a row too narrow for a letter
            // beside the thumbnail, the thumbnail shows alone, whole.
            const QString mode = rawValue(row->item().mode);
            const bool thumbnailAlone = row->shownTitle().isEmpty() && row->shownMode().isEmpty()
                && row->width() >= RecentCaptureRow::thumbnailFrame().right();
            for (const auto &[text, shown] : {std::pair{row->item().title, row->shownTitle()},
                                              std::pair{mode, row->shownMode()}}) {
                if (shown != text && !readable(text, shown) && !thumbnailAlone)
                    cut << describe(row, text, shown);
            }
        } else if (auto *box = qobject_cast<QCheckBox *>(widget)) {
            check(box, box->text(), box->minimumSizeHint().width() > box->width(), false);
        } else if (auto *box = qobject_cast<ElidedComboBox *>(widget)) {
            check(box, box->currentText(), box->isElided(), true, box->shownText());
        } else if (auto *box = qobject_cast<QComboBox *>(widget)) {
            // A stock box clips its text at the arrow.
            QStyleOptionComboBox option;
            option.initFrom(box);
            option.editable = box->isEditable();
            const QRect room = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                            QStyle::SC_ComboBoxEditField, box);
            // A stock box draws its text a point in from either side of
            // its field and clips it there.
            check(box, box->currentText(),
                  box->fontMetrics().horizontalAdvance(box->currentText()) > room.width() - 2, false);
        } else if (auto *button = qobject_cast<ElidedPushButton *>(widget)) {
            check(button, button->text(), button->isElided(), true, button->shownText());
        } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            check(button, button->text(), button->fontMetrics().horizontalAdvance(button->text()) > room.width(),
                  false);
        } else if (auto *button = qobject_cast<QToolButton *>(widget)) {
            // A stock tool button clips a text it has no width for.
            if (!button->text().isEmpty() && button->toolButtonStyle() != Qt::ToolButtonIconOnly)
                check(button, button->text(), button->width() < button->sizeHint().width(), false);
        }
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    // At 480 the sidebar is too narrow for some of its texts: they are the
    // ones shortened above.
    if (size.width() <= 480)
        QVERIFY(elided > 0);
}

void NarrowEditorTest::tabStopsShowTheFocusedControl_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<ExportFormat>("format");
    const std::tuple<const char *, QSize, ExportFormat> sizes[] = {
        {"480 wide", QSize(480, 760), ExportFormat::png},
        {"480 wide, saving as Velmorax", QSize(480, 760), ExportFormat::velmorax},
        {"640 wide", QSize(640, 760), ExportFormat::png},
        {"default size", QSize(1280, 800), ExportFormat::png}};
    for (const auto &[name, size, format] : sizes) {
        QTest::addRow("%s, Tab", name) << size << false << format;
        QTest::addRow("%s, Shift+Tab", name) << size << true << format;
    }
}

// Round the window once with Tab (or Shift+Tab): every stop in the top bar
// and the sidebar is a control that shows whole (scrolled into view in its
// row or in the sidebar's column) and wears the focus ring, or draws its
// own; in the bar the ring shows whole too.
void NarrowEditorTest::tabStopsShowTheFocusedControl()
{
    QFETCH(QSize, size);
    QFETCH(bool, backwards);
    QFETCH(ExportFormat, format);
    m_windows->state.setExportFormat(format);
    showAt(size);
    ContentView *editor = m_windows->editor.get();
    editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(editor));
    const auto *frame = qApp->findChild<KeyboardFocusFrame *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(frame);
    TopEditorBar *bar = editor->topBar();
    QWidget *sidebar = editor->sidebar();

    QList<QWidget *> stops;
    QStringList faults;
    for (int i = 0; i < 200; ++i) {
        QWidget *from = QApplication::focusWidget() ? QApplication::focusWidget() : editor;
        if (backwards)
            QTest::keyClick(from, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(from, Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY2(focus, "the focus left the window");
        if (stops.contains(focus))
            break;
        stops.append(focus);
        const bool inBar = focus == bar || bar->isAncestorOf(focus);
        if (!inBar && focus != sidebar && !sidebar->isAncestorOf(focus))
            continue;
        // The chrome's ring, or the one a control or its style draws (a
        // combo box wears Fusion's keyboard frame).
        const bool control = qobject_cast<QAbstractButton *>(focus) || qobject_cast<QAbstractSlider *>(focus)
            || qobject_cast<QComboBox *>(focus);
        const bool ringed = frame->ringed() == focus || (control && !KeyboardFocusFrame::wantsRing(focus));
        const bool whole = showsWhole(editor, focus);
        // In the bar, the chrome's ring shows on all four sides: nothing
        // around the control cuts it.
        const bool ringWhole = !inBar || frame->ringed() != focus || ringShowsAllRound(editor, focus);
        if (!ringed || !whole || !ringWhole) {
            faults << QStringLiteral("stop %1: %2 \"%3\"%4%5%6")
                          .arg(stops.size())
                          .arg(QString::fromLatin1(focus->metaObject()->className()),
                               focus->toolTip().isEmpty() ? focus->accessibleName() : focus->toolTip(),
                               ringed ? "" : ", not ringed", whole ? "" : ", not whole in view",
                               ringWhole ? "" : ", its ring cut");
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // The walk went through both rows of the bar and into the sidebar.
    QVERIFY(stops.contains(bar->strengthSlider()->slider()));
    for (const AnnotationTool tool : AnnotationTools::toolbarTools())
        QVERIFY(stops.contains(bar->toolButton(tool)));
    auto *sidebarView = qobject_cast<InspectorSidebar *>(sidebar);
    QVERIFY(sidebarView);
    QVERIFY(stops.contains(sidebarView->presetHeader()->menuButton()));
    // The alignment grid is one stop, at its selected cell (the arrow keys
    // move to the others).
    const QList<AlignmentGlyph *> cells = sidebar->findChildren<AlignmentGlyph *>();
    QCOMPARE(cells.size(), 9);
    QList<AlignmentGlyph *> cellStops;
    for (AlignmentGlyph *cell : cells) {
        if (stops.contains(cell))
            cellStops << cell;
    }
    QCOMPARE(cellStops.size(), 1);
    QVERIFY(cellStops.first()->isSelected());
}

void NarrowEditorTest::sectionTitlesShareTheirRowWhereTheyFit_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("allFit");
    QTest::newRow("default size") << QSize(1280, 800) << true;
    QTest::newRow("1024 x 600") << QSize(1024, 600) << false;
    QTest::newRow("480 wide") << QSize(480, 760) << false;
}

// The sidebar's section titles with a text on their right: on one line
// beside it where the row holds both, over more lines only where it does
// not, or cut short where a word of the title is wider than the row leaves
// it (at the default size, all of them fit).
void NarrowEditorTest::sectionTitlesShareTheirRowWhereTheyFit()
{
    QFETCH(QSize, size);
    QFETCH(bool, allFit);
    ProgramWindows &w = *m_windows;
    // "Motion background" with "Video ready" beside it.
    w.state.setCustomBackgroundVideoPath(QStringLiteral("/videos/loop.mp4"));
    showAt(size);

    QStringList titles;
    QStringList wrong;
    for (SectionTitle *row : w.editor->sidebar()->findChildren<SectionTitle *>()) {
        if (!row->isVisibleTo(w.editor.get()) || !row->trailingLabel())
            continue;
        const QLabel *title = row->titleLabel();
        const QFontMetricsF metrics(title->font());
        const bool oneLine = title->height() < 2 * metrics.lineSpacing();
        // Title, the room between and the right-hand text, side by side.
        const bool fits = row->sizeHint().width() <= row->width();
        bool cut = false;
        for (const QString &word : row->title().split(QLatin1Char(' ')))
            cut = cut || metrics.horizontalAdvance(word) > title->contentsRect().width();
        titles << row->title();
        if ((fits ? !oneLine : oneLine && !cut) || (allFit && !fits))
            wrong << QStringLiteral("\"%1\" beside \"%2\": %3 wide, needs %4, %5 high")
                         .arg(row->title(), *row->trailing())
                         .arg(row->width())
                         .arg(row->sizeHint().width())
                         .arg(title->height());
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    for (const char *title : {"Gradients", "Motion background", "Capture history"})
        QVERIFY2(titles.contains(QLatin1String(title)), title);
}

void NarrowEditorTest::cutRowsEndOnAWholeControl_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("480 wide, an i3 column of three") << QSize(480, 760);
    QTest::newRow("640 wide, an i3 column of two") << QSize(640, 760);
    QTest::newRow("960 x 540, 1920 x 1080 at twice the scale") << QSize(960, 540);
    QTest::newRow("1093 x 614, 1366 x 768 at 1.25 times the scale") << QSize(1093, 614);
    QTest::newRow("1280 x 800, the default") << QSize(1280, 800);
}

// Wherever a row's chevrons leave it, the row ends on a whole control: a
// control its edge cuts is not drawn (nor its group's panel where it is the
// group's first or last), and between the last whole one and the chevron
// nothing of it shows; the same where Tab brings a control into view. The
// pixels are read too, at the scale the suite runs at (it runs again at 1.25
// and 2 times).
void NarrowEditorTest::cutRowsEndOnAWholeControl()
{
    QFETCH(QSize, size);
    showAt(size);
    ContentView *editor = m_windows->editor.get();
    TopEditorBar *bar = editor->topBar();
    QList<QWidget *> rowOne;
    for (const CaptureMode mode : CaptureModes::toolbarModes())
        rowOne.append(mode == CaptureMode::timer ? static_cast<QWidget *>(bar->timerMenu()) : bar->captureButton(mode));
    rowOne << bar->previewButton() << bar->historyButton() << bar->undoButton() << bar->clearButton()
           << bar->strengthSlider()->slider();
    // Its texts: the "Local test" caption and the slider's title.
    for (QLabel *label : bar->controlStrip()->widget()->findChildren<QLabel *>())
        rowOne << label;
    QList<QWidget *> tools;
    for (const AnnotationTool tool : AnnotationTools::toolbarTools())
        tools.append(bar->toolButton(tool));

    int cutRows = 0;
    for (const auto &[strip, controls] : {std::pair{bar->controlStrip(), rowOne}, std::pair{bar->toolStrip(), tools}}) {
        if (!strip->overflows())
            continue;
        ++cutRows;
        const auto check = [&, strip = strip, controls = controls](const char *where) {
            QCoreApplication::processEvents();
            QWidget *view = strip->viewport();
            const QRect viewRect(QPoint(0, 0), view->size());
            const QRegion drawn = view->mask().isEmpty() ? QRegion(viewRect) : view->mask();
            QStringList faults;
            for (QWidget *control : controls) {
                if (!control->isVisibleTo(editor))
                    continue;
                const QRect place(control->mapTo(view, QPoint(0, 0)), control->size());
                const bool cut = place.intersects(viewRect) && !viewRect.contains(place);
                if (cut && place.width() <= viewRect.width() && drawn.intersects(place))
                    faults << QStringLiteral("%1 \"%2\" is drawn cut at %3")
                                  .arg(QString::fromLatin1(control->metaObject()->className()),
                                       control->toolTip().isEmpty() ? control->property("text").toString()
                                                                    : control->toolTip())
                                  .arg(place.left());
            }
            // A text that names the control after it (the caption, the
            // slider's title) shows only with that control, where the row
            // has room for both.
            for (QLabel *label : strip->widget()->findChildren<QLabel *>()) {
                QWidget *named = label == bar->strengthSlider()->titleLabel()
                    ? static_cast<QWidget *>(bar->strengthSlider()->slider())
                    : bar->previewButton();
                const QRect labelPlace(label->mapTo(view, QPoint(0, 0)), label->size());
                const QRect namedPlace(named->mapTo(view, QPoint(0, 0)), named->size());
                // (Where the row cannot show both, each comes into view on its own.)
                const bool together = (labelPlace | namedPlace).width() <= viewRect.width();
                if (together && label->isVisibleTo(editor) && drawn.intersects(labelPlace.intersected(viewRect))
                    && !drawn.intersects(namedPlace.intersected(viewRect)))
                    faults << QStringLiteral("\"%1\" shows without what it names").arg(label->text());
            }
            // Beside the drawn part, the row shows what is under it only:
            // each line of pixels there, at the controls' height, is of one
            // colour.
            const QImage picture = strip->grab().toImage();
            const qreal scale = picture.devicePixelRatio();
            const QRect viewInStrip(view->mapTo(strip, QPoint(0, 0)), view->size());
            QRect controlsBand;
            for (QWidget *control : controls) {
                if (control->isVisibleTo(editor))
                    controlsBand |= QRect(control->mapTo(strip, QPoint(0, 0)), control->size());
            }
            const QRect band(viewInStrip.left(), controlsBand.top(), viewInStrip.width(), controlsBand.height());
            const QRegion bare = QRegion(band) - drawn.translated(viewInStrip.topLeft());
            for (const QRect &part : bare) {
                const QRect pixels(QPoint(qCeil(part.left() * scale), qCeil(part.top() * scale)),
                                   QPoint(qFloor((part.right() + 1) * scale) - 2, qFloor((part.bottom() + 1) * scale) - 1));
                for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
                    const QColor first = picture.pixelColor(pixels.left(), y);
                    for (int x = pixels.left(); x <= pixels.right(); ++x) {
                        const QColor c = picture.pixelColor(x, y);
                        if (std::abs(c.red() - first.red()) + std::abs(c.green() - first.green())
                                + std::abs(c.blue() - first.blue()) > 12) {
                            faults << QStringLiteral("something drawn beside the row's end at %1, %2").arg(x).arg(y);
                            y = pixels.bottom();
                            break;
                        }
                    }
                }
            }
            if (!faults.isEmpty() && !qEnvironmentVariable("VELMORAX_SHOTS").isEmpty())
                editor->grab().save(qEnvironmentVariable("VELMORAX_SHOTS") + QStringLiteral("/cut-row-%1.png").arg(where));
            QVERIFY2(faults.isEmpty(), qPrintable(QString::fromLatin1(where) + QLatin1String(": ") + faults.join(QLatin1Char('\n'))));
        };
        strip->horizontalScrollBar()->setValue(0);
        check("at the start");
        for (int i = 0; i < 30 && strip->forwardButton()->isEnabled() && !QTest::currentTestFailed(); ++i) {
            QTest::mouseClick(strip->forwardButton(), Qt::LeftButton);
            check("forward");
        }
        for (int i = 0; i < 30 && strip->backButton()->isEnabled() && !QTest::currentTestFailed(); ++i) {
            QTest::mouseClick(strip->backButton(), Qt::LeftButton);
            check("back");
        }
        // And where the keyboard brings each control into view.
        for (QWidget *control : controls) {
            if (QTest::currentTestFailed())
                break;
            if (control->focusPolicy() & Qt::TabFocus) {
                control->setFocus(Qt::TabFocusReason);
                check("focused");
            }
        }
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY(cutRows > 0);
}

QTEST_MAIN(NarrowEditorTest)
#include "tst_narroweditor.moc"
