// The shared looks: rims and shadows in the pixels, the panel material, hit
// shapes that leave cut corners out, the material drawn the same by the
// window's first paint (prepared beforehand) and later ones, the icon and test button sizes, radii,
// states and cut corners, and the section title. With VELMORAX_SHOTS=<folder>
// the suite also writes a picture of the looks to look at.
#include "canvas/ChromeLook.h"
#include "canvas/ElidedCheckBox.h"
#include "canvas/EmptyScreenshotPrompt.h"
#include "canvas/ElidedComboBox.h"
#include "canvas/ElidedLabel.h"
#include "canvas/PanelDecoration.h"
#include "canvas/SectionTitle.h"
#include "canvas/SoftDepth.h"
#include "canvas/StyledButton.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(PanelDecoration::Kind)

namespace {

const QColor kBackdrop(128, 128, 128);

// A grey host with one transparent panel child (which counts the presses
// that reach it).
class Panel : public QWidget
{
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

struct PanelFixture
{
    explicit PanelFixture(std::optional<PanelDecoration::Kind> kind, qreal radius = 20)
    {
        host.setAutoFillBackground(true);
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, kBackdrop);
        host.setPalette(palette);
        host.resize(300, 260);
        panel = new Panel(&host);
        panel->setGeometry(50, 50, 200, 120);
        if (kind)
            decoration = new PanelDecoration(panel, *kind, radius);
        host.show();
        QCoreApplication::processEvents();
    }

    QImage grab() { return host.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

    QWidget host;
    Panel *panel = nullptr;
    PanelDecoration *decoration = nullptr;
};

// A host painted with a pattern, so that a blend over it meets many colours.
class PatternHost : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        for (int y = 0; y < height(); y += 3) {
            for (int x = 0; x < width(); x += 3)
                painter.fillRect(x, y, 3, 3, QColor((x * 7 + y) % 256, (y * 5) % 256, (x * 3 + y * 11) % 256));
        }
    }
};

QImage grabButton(StyledButton &button)
{
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, QColor(30, 30, 34));
    host.setPalette(palette);
    button.setParent(&host);
    button.move(10, 10);
    button.resize(button.sizeHint());
    host.resize(button.width() + 20, button.height() + 20);
    const QImage image = host.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    button.setParent(nullptr);
    return image;
}

} // namespace

class LooksTest : public QObject
{
    Q_OBJECT

private slots:
    void rimPixels();
    void softDepthRimsAndShadows();
    void glassPanelMaterial();
    void preparedMaterialMatchesFill_data();
    void preparedMaterialMatchesFill();
    void cutCornersMissClicks_data();
    void cutCornersMissClicks();
    void buttonSizes_data();
    void buttonSizes();
    void buttonCornersMissClicks_data();
    void buttonCornersMissClicks();
    void iconButtonStates();
    void localTestButtonAlwaysShowsItsFill();
    void sectionTitle();
    void sectionTitleWrapsOnlyWhereBothDoNotFit_data();
    void sectionTitleWrapsOnlyWhereBothDoNotFit();
    void cutTextsKeepTheirFirstLetters_data();
    void cutTextsKeepTheirFirstLetters();
    void promptCutShortInALowRoom_data();
    void promptCutShortInALowRoom();
    void screenshot();
};

void LooksTest::rimPixels()
{
    // The rims alone on grey: a 200 × 100 panel at (50, 50), radius 20.
    QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(kBackdrop);
    {
        QPainter p(&image);
        SoftDepth::paintRims(p, QRectF(50, 50, 200, 100), 20);
    }
    const auto grey = [&](int x, int y) { return qGray(image.pixel(x, y)); };
    // The outer rim straddles the outline (rows 49 and 50 half each): white
    // near the top-left corner added on, about 0.17 × half a pixel.
    QVERIFY2(grey(80, 49) >= 145 && grey(80, 49) <= 155, qPrintable(QString::number(grey(80, 49))));
    // The inner rim covers 0.5 to 1.5 inside: half of row 51 multiplied by
    // 0.90 (row 50 also gets its other half, over the outer rim).
    QVERIFY2(grey(150, 51) >= 119 && grey(150, 51) <= 124, qPrintable(QString::number(grey(150, 51))));
    QCOMPARE(grey(150, 53), 128);
    // Far along the gradient it is black: adding black adds no light.
    QVERIFY(grey(240, 150) <= 128);
    // The rims follow the rounded corner: the corner pixel is untouched.
    QCOMPARE(grey(51, 51), 128);
}

void LooksTest::softDepthRimsAndShadows()
{
    PanelFixture f(PanelDecoration::Kind::softDepth);
    const QImage image = f.grab();
    const auto grey = [&](int x, int y) { return qGray(image.pixel(x, y)); };
    // Outer rim on the outline, both halves (the outer one painted on the
    // parent): white added near the top-left.
    QVERIFY2(grey(80, 49) > 128 && grey(80, 50) > 128, qPrintable(QString::number(grey(80, 49))));
    // Where the gradient reaches black, plus blending adds no light.
    QVERIFY(grey(249, 150) <= 128);
    // The wide shadow falls below the bottom edge, hardly above the top edge.
    QVERIFY(grey(150, 180) < 118);
    QCOMPARE(grey(150, 30), 128);
    // The contact shadow darkens the row just below the bottom edge most.
    QVERIFY(grey(150, 170) < grey(150, 200));
    // No hit shape: a click in a cut corner still reaches the widget.
    QTest::mouseClick(f.panel, Qt::LeftButton, {}, QPoint(1, 1));
    QCOMPARE(f.panel->presses, 1);
    // The shadows reach the parent only: the panel's own middle stays clear,
    // since the panel has no surface.
}

void LooksTest::glassPanelMaterial()
{
    PanelFixture glass(PanelDecoration::Kind::glassPanel);
    PanelFixture depth(PanelDecoration::Kind::softDepth);
    PanelFixture clear(PanelDecoration::Kind::clearNativeGlass);
    PanelFixture plain(std::nullopt);
    const QImage g = glass.grab(), c = clear.grab(), p = plain.grab();
    // The material: one translucent dark fill over what lies below (the
    // backdrop darkened by the panel's own shadows, as softDepth alone shows).
    const QColor material = ChromeLook::panelMaterial();
    const qreal a = material.alphaF();
    const int expected = qRound(material.red() * a + qRed(depth.grab().pixel(150, 110)) * (1 - a));
    QVERIFY2(std::abs(qRed(g.pixel(150, 110)) - expected) <= 2,
             qPrintable(QStringLiteral("%1 vs %2").arg(qRed(g.pixel(150, 110))).arg(expected)));
    // Not in the cut corner.
    QCOMPARE(qGray(g.pixel(51, 51)) > 110, true);
    // clearNativeGlass draws nothing at all.
    QCOMPARE(c, p);
}

void LooksTest::preparedMaterialMatchesFill_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("radius");
    QTest::newRow("wide panel") << QSize(260, 64) << qreal(12);
    QTest::newRow("tall panel") << QSize(120, 300) << qreal(16);
    QTest::newRow("capsule") << QSize(90, 30) << qreal(40);
    QTest::newRow("square corners") << QSize(70, 110) << qreal(0);
}

void LooksTest::preparedMaterialMatchesFill()
{
    QFETCH(QSize, size);
    QFETCH(qreal, radius);
    PatternHost host;
    host.resize(size + QSize(80, 80));
    auto *panel = new QWidget(&host);
    panel->setGeometry(QRect(QPoint(40, 40), size));
    glassPanel(panel, radius);
    // Shown but not yet on screen: the material is made on a worker thread
    // for the first paint, which draws it as a picture; later paints fill the
    // shape. Both give the same pixels.
    host.show();
    QThreadPool::globalInstance()->waitForDone();
    const QImage first = host.grab().toImage();
    const QImage later = host.grab().toImage();
    QCOMPARE(first, later);
}

void LooksTest::cutCornersMissClicks_data()
{
    QTest::addColumn<PanelDecoration::Kind>("kind");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<bool>("reaches");
    for (auto kind : {PanelDecoration::Kind::glassPanel, PanelDecoration::Kind::clearNativeGlass}) {
        const QString name = kind == PanelDecoration::Kind::glassPanel ? QStringLiteral("glass") : QStringLiteral("clear");
        QTest::newRow(qPrintable(name + QStringLiteral(", top-left corner"))) << kind << QPoint(2, 2) << false;
        QTest::newRow(qPrintable(name + QStringLiteral(", bottom-right corner"))) << kind << QPoint(197, 117) << false;
        QTest::newRow(qPrintable(name + QStringLiteral(", edge beside the corner"))) << kind << QPoint(25, 1) << true;
        QTest::newRow(qPrintable(name + QStringLiteral(", transparent middle"))) << kind << QPoint(100, 60) << true;
    }
}

void LooksTest::cutCornersMissClicks()
{
    QFETCH(PanelDecoration::Kind, kind);
    QFETCH(QPoint, position);
    QFETCH(bool, reaches);
    PanelFixture f(kind);
    QTest::mouseClick(f.panel, Qt::LeftButton, {}, position);
    QCOMPARE(f.panel->presses, reaches ? 1 : 0);
    QCOMPARE(f.decoration->hits(QPointF(position) + QPointF(0.5, 0.5)), reaches);
}

void LooksTest::buttonSizes_data()
{
    QTest::addColumn<qreal>("width");
    QTest::addColumn<qreal>("height");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<qreal>("radius");
    QTest::newRow("defaults") << 42.0 << 38.0 << QSize(42, 38) << 19.0;
    QTest::newRow("30 x 30 grows to 40 x 36, radius of the height asked") << 30.0 << 30.0 << QSize(40, 36) << 15.0;
    QTest::newRow("wide and tall, radius capped") << 64.0 << 48.0 << QSize(64, 48) << 19.0;
    QTest::newRow("height 20") << 50.0 << 20.0 << QSize(50, 36) << 10.0;
}

void LooksTest::buttonSizes()
{
    QFETCH(qreal, width);
    QFETCH(qreal, height);
    QFETCH(QSize, frame);
    QFETCH(qreal, radius);
    const IconButtonStyle style{false, width, height};
    QCOMPARE(style.frameSize(), QSizeF(frame));
    QCOMPARE(style.cornerRadius(), radius);
    StyledButton button(style);
    QCOMPARE(button.sizeHint(), frame);
    // The default style is 42 × 38, radius 19.
    QCOMPARE(IconButtonStyle().frameSize(), QSizeF(42, 38));
    QCOMPARE(IconButtonStyle().cornerRadius(), 19.0);
}

void LooksTest::buttonCornersMissClicks_data()
{
    QTest::addColumn<bool>("iconStyle");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<bool>("clicks");
    QTest::newRow("icon: centre") << true << QPoint(21, 19) << true;
    QTest::newRow("icon: top-left corner") << true << QPoint(1, 1) << false;
    QTest::newRow("icon: bottom-right corner") << true << QPoint(40, 36) << false;
    QTest::newRow("icon: left edge middle") << true << QPoint(0, 19) << true;
    QTest::newRow("test: centre") << false << QPoint(40, 9) << true;
    // (QTest clicks the centre for the point 0, 0.)
    QTest::newRow("test: top-left corner") << false << QPoint(1, 0) << false;
}

void LooksTest::buttonCornersMissClicks()
{
    QFETCH(bool, iconStyle);
    QFETCH(QPoint, position);
    QFETCH(bool, clicks);
    StyledButton button(iconStyle ? StyledButton::Style(IconButtonStyle()) : StyledButton::Style(LocalTestButtonStyle()));
    button.setText(iconStyle ? QString() : QStringLiteral("Test capture"));
    if (iconStyle)
        button.setSymbol(QStringLiteral("crop"));
    button.resize(button.sizeHint());
    button.show();
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton, {}, position);
    QCOMPARE(clicked.size(), clicks ? 1 : 0);
}

void LooksTest::iconButtonStates()
{
    StyledButton button{IconButtonStyle()};
    button.setSymbol(QStringLiteral("pencil"));
    // At rest: no background at all, only the label.
    const QImage rest = grabButton(button);
    const QPoint fillSpot(10 + 5, 10 + 19); // left of the label, inside the shape
    QCOMPARE(QColor(rest.pixel(fillSpot)), QColor(30, 30, 34));
    // Selected: the background, pressed or not.
    button.setSelected(true);
    const QImage selected = grabButton(button);
    QVERIFY(qGray(selected.pixel(fillSpot)) > 45);
    // Label colours: white 0.82 at rest, 0.94 pressed, white when selected.
    QCOMPARE(IconButtonStyle{false}.labelColor(false).alphaF(), 0.82f);
    QCOMPARE(IconButtonStyle{false}.labelColor(true).alphaF(), 0.94f);
    QCOMPARE(IconButtonStyle{true}.labelColor(true), QColor(Qt::white));
}

void LooksTest::localTestButtonAlwaysShowsItsFill()
{
    StyledButton button{LocalTestButtonStyle()};
    button.setText(QStringLiteral("Test capture"));
    const QImage image = grabButton(button);
    // Padding 10 each side of the label, no vertical padding.
    const QFontMetricsF metrics(button.font());
    QCOMPARE(button.frameRect().width(), metrics.horizontalAdvance(button.text()) + 20);
    const QPoint fillSpot(10 + 5, 10 + button.height() / 2);
    QVERIFY(qGray(image.pixel(fillSpot)) > 33);
    QCOMPARE(LocalTestButtonStyle().labelColor(false).alphaF(), 0.84f);
    QCOMPARE(LocalTestButtonStyle().labelColor(true).alphaF(), 0.98f);
}

void LooksTest::sectionTitle()
{
    SectionTitle plain(QStringLiteral("<b>Backdrop</b>"));
    QCOMPARE(plain.titleLabel()->text(), QStringLiteral("<b>Backdrop</b>"));
    QCOMPARE(plain.titleLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(plain.titleLabel()->font().pixelSize(), 13);
    QCOMPARE(plain.titleLabel()->font().weight(), QFont::DemiBold);
    QVERIFY(!plain.trailingLabel());
    QVERIFY(!plain.trailing().has_value());

    SectionTitle empty(QStringLiteral("Padding"), QString());
    QVERIFY(empty.trailingLabel());
    QCOMPARE(empty.trailing(), std::optional<QString>(QString()));

    SectionTitle value(QStringLiteral("Padding"), QStringLiteral("96"));
    QCOMPARE(value.trailingLabel()->font().pixelSize(), 12);
    QCOMPARE(value.trailingLabel()->font().weight(), QFont::Medium);
    value.resize(240, 20);
    value.show();
    QCoreApplication::processEvents();
    // Title on the left, trailing text pushed to the right.
    QCOMPARE(value.titleLabel()->x(), 0);
    QCOMPARE(value.trailingLabel()->geometry().right(), 239);

    // A title stays on one line where the row has room for it, and goes on
    // over a second line beside a trailing text it cannot stand next to;
    // neither text is cut.
    const QString title = QStringLiteral("Motion background");
    const int titleWidth = QFontMetrics(plain.titleLabel()->font()).horizontalAdvance(title);
    for (const bool withTrailing : {false, true}) {
        SectionTitle row(title, withTrailing ? std::optional<QString>(QStringLiteral("Video ready")) : std::nullopt);
        const int width = withTrailing ? titleWidth + 20 : titleWidth + 4;
        row.resize(width, row.heightForWidth(width));
        row.show();
        QCoreApplication::processEvents();
        const QLabel *label = row.titleLabel();
        const int lines = label->height() / QFontMetrics(label->font()).lineSpacing();
        QCOMPARE(lines, withTrailing ? 2 : 1);
        QVERIFY(label->heightForWidth(label->width()) <= label->height());
        if (withTrailing)
            QVERIFY(row.trailingLabel()->width() >= row.trailingLabel()->minimumSizeHint().width());
    }
}

void LooksTest::sectionTitleWrapsOnlyWhereBothDoNotFit_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("trailing");
    QTest::addColumn<int>("narrower");
    QTest::addColumn<int>("lines");
    // The sidebar's titles with a text on their right, in rows as wide as
    // both need side by side, a little narrower, and as wide as the
    // sidebar's column at the default size (310 less its margins).
    const std::pair<const char *, const char *> rows[] = {
        {"Capture history", "3"}, {"Motion background", "Video ready"}, {"Gradients", "Show less"}};
    for (const auto &[title, trailing] : rows) {
        QTest::addRow("%s, room for both", title) << title << trailing << 0 << 1;
        // Only a title of more than one word can wrap.
        if (QByteArray(title).contains(' '))
            QTest::addRow("%s, 8 short", title) << title << trailing << 8 << 2;
        QTest::addRow("%s, default column", title) << title << trailing << -1 << 1;
    }
}

void LooksTest::sectionTitleWrapsOnlyWhereBothDoNotFit()
{
    QFETCH(QString, title);
    QFETCH(QString, trailing);
    QFETCH(int, narrower);
    QFETCH(int, lines);
    SectionTitle row(title, trailing);
    const int width = narrower < 0 ? 310 - 2 * 14 : row.sizeHint().width() - narrower;
    row.resize(width, row.heightForWidth(width));
    row.show();
    QCoreApplication::processEvents();
    const QLabel *label = row.titleLabel();
    QCOMPARE(label->height() / QFontMetrics(label->font()).lineSpacing(), lines);
    // Neither text is cut, and they do not overlap.
    QCOMPARE(row.trailingLabel()->shownText(), trailing);
    QVERIFY(label->geometry().right() < row.trailingLabel()->geometry().left());
}

void LooksTest::cutTextsKeepTheirFirstLetters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("least");
    QTest::newRow("long text") << "Show less" << QStringLiteral("S\u2026");
    QTest::newRow("a space after the letter") << "A preset" << QStringLiteral("A\u2026");
    QTest::newRow("one letter more is shown whole") << "96" << "96";
    QTest::newRow("letters of two code units") << QStringLiteral("\U0001D400\U0001D401\U0001D402")
                                               << QStringLiteral("\U0001D400\u2026");
}

// Squeezed as narrow as they let themselves be, and narrower still, cut
// texts show their first letter and an ellipsis, never the ellipsis alone.
void LooksTest::cutTextsKeepTheirFirstLetters()
{
    QFETCH(QString, text);
    QFETCH(QString, least);
    QCOMPARE(ElidedLabel::leastText(text), least);

    ElidedLabel label(text);
    ElidedCheckBox box(text);
    // A pull-down showing it, with a shorter item beside it, in a window
    // (its tooltip follows its width as it is drawn).
    QWidget window;
    window.resize(400, 100);
    ElidedComboBox combo(&window);
    combo.addItems({QStringLiteral("1"), text});
    combo.setCurrentIndex(1);
    window.show();
    // The least, or a little more where the box's room for its text is
    // rounded up.
    const auto keepsTheLeast = [&](const QString &shown) {
        return least == text ? shown == text : shown.startsWith(least.chopped(1)) && shown.endsWith(least.back());
    };
    for (const int squeeze : {0, 10}) {
        label.resize(std::max(0, label.minimumSizeHint().width() - squeeze), label.sizeHint().height());
        QCOMPARE(label.shownText(), least);
        box.resize(std::max(0, box.minimumSizeHint().width() - squeeze), box.sizeHint().height());
        QVERIFY2(keepsTheLeast(box.shownText()), qPrintable(box.shownText()));
        combo.resize(std::max(0, combo.minimumSizeHint().width() - squeeze), combo.sizeHint().height());
        QVERIFY2(keepsTheLeast(combo.shownText()), qPrintable(combo.shownText()));
        // At its least, what it shows fits beside the arrow.
        if (squeeze == 0)
            QVERIFY(QFontMetricsF(combo.font()).horizontalAdvance(combo.shownText()) <= combo.textRoom() + 0.5);
        QCOMPARE(combo.toolTip(), least == text ? QString() : text);
    }
    // Whole where it has its width.
    label.resize(label.sizeHint());
    QCOMPARE(label.shownText(), text);
    QVERIFY(!label.isElided());
    box.resize(box.sizeHint());
    QCOMPARE(box.shownText(), text);
    combo.resize(combo.sizeHint());
    QCOMPARE(combo.shownText(), text);
    QVERIFY(combo.toolTip().isEmpty());
    // The items and the current text stay whole.
    QCOMPARE(combo.currentText(), text);
    QCOMPARE(combo.itemText(1), text);
}

void LooksTest::promptCutShortInALowRoom_data()
{
    QTest::addColumn<QSize>("room");
    QTest::addColumn<bool>("whole");
    QTest::newRow("room for every line") << QSize(300, 200) << true;
    QTest::newRow("one line") << QSize(200, 24) << false;
    QTest::newRow("two lines") << QSize(130, 50) << false;
    QTest::newRow("narrower than a word") << QSize(12, 24) << false;
}

// The prompt in a preview too low for its lines (a small window at twice
// the scale) shows the lines that fit, the last ending in an ellipsis after
// the text's own letters, and the whole text as its tooltip; nothing is
// drawn sliced.
void LooksTest::promptCutShortInALowRoom()
{
    QFETCH(QSize, room);
    QFETCH(bool, whole);
    EmptyScreenshotPrompt prompt;
    prompt.resize(room);
    prompt.show();
    QVERIFY(QTest::qWaitForWindowExposed(&prompt));
    const QString text = EmptyScreenshotPrompt::promptText();
    const QStringList lines = prompt.shownLines();
    QVERIFY(!lines.isEmpty());
    const qreal lineHeight = QFontMetricsF(prompt.font()).lineSpacing();
    QVERIFY(lines.size() == 1 || lines.size() * lineHeight <= room.height());
    if (whole) {
        QCOMPARE(lines.join(QLatin1Char(' ')), text);
        QVERIFY(prompt.toolTip().isEmpty());
        return;
    }
    QVERIFY2(lines.constLast().endsWith(QChar(0x2026)), qPrintable(lines.join(QLatin1Char('|'))));
    QString shown = lines.join(QLatin1Char(' '));
    shown.chop(1);
    QVERIFY2(!shown.trimmed().isEmpty() && text.startsWith(shown.trimmed()), qPrintable(shown));
    QCOMPARE(prompt.toolTip(), text);
}

void LooksTest::screenshot()
{
    const QString folder = qEnvironmentVariable("VELMORAX_SHOTS");
    if (folder.isEmpty())
        QSKIP("set VELMORAX_SHOTS to a folder to write the screenshot");
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, QColor(92, 110, 150));
    host.setPalette(palette);
    host.resize(640, 420);
    auto *panel = new QWidget(&host);
    panel->setGeometry(40, 30, 360, 300);
    glassPanel(panel, 22);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 14, 16, 14);
    column->addWidget(new SectionTitle(QStringLiteral("Tools"), QStringLiteral("17")));
    auto *row = new QHBoxLayout;
    const char *symbols[] = {"cursorarrow", "crop", "rectangle", "arrow.down.left", "textformat", "pencil"};
    for (int i = 0; i < 6; ++i) {
        auto *b = new StyledButton(IconButtonStyle{i == 1});
        b->setSymbol(QString::fromLatin1(symbols[i]));
        row->addWidget(b);
    }
    column->addLayout(row);
    column->addWidget(new SectionTitle(QStringLiteral("Local tests")));
    auto *test = new StyledButton(LocalTestButtonStyle());
    test->setText(QStringLiteral("Test capture"));
    column->addWidget(test, 0, Qt::AlignLeft);
    column->addStretch(1);
    auto *card = new QWidget(&host);
    card->setAutoFillBackground(true);
    QPalette cardPalette = card->palette();
    cardPalette.setColor(QPalette::Window, QColor(240, 240, 244));
    card->setPalette(cardPalette);
    card->setGeometry(440, 60, 150, 110);
    softDepth(card, 0);
    auto *clear = new QLabel(QStringLiteral("clear glass"), &host);
    clear->setGeometry(440, 230, 150, 60);
    clearNativeGlass(clear, 16);
    host.show();
    QCoreApplication::processEvents();
    QDir().mkpath(folder);
    QVERIFY(host.grab().save(QDir(folder).filePath(QStringLiteral("looks.png"))));
}

QTEST_MAIN(LooksTest)
#include "tst_looks.moc"
