// Icons made when first shown: the recipe runs once, on the first request
// that needs a picture, and the icon then draws exactly as the made icon
// would. The program's symbol icons and its look's menu-bar overflow arrow
// are made that way, and look as they did when made at once.
#include "app/ApplicationLook.h"
#include "canvas/DeferredIconEngine.h"
#include "canvas/SymbolIcon.h"

#include <QApplication>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

// A made icon with different pictures per size and for the disabled mode.
QIcon madeIcon()
{
    QIcon icon;
    for (const auto &[side, color] : {std::pair{16, Qt::red}, std::pair{32, Qt::blue}}) {
        QPixmap normal(side, side);
        normal.fill(color);
        icon.addPixmap(normal);
        QPixmap disabled(side, side);
        disabled.fill(Qt::gray);
        icon.addPixmap(disabled, QIcon::Disabled);
    }
    return icon;
}

// Converts to one premultiplied ARGB format so that two pictures compare equal by their pixels,
// whatever format each pixmap holds natively.
QImage picture(const QIcon &icon, int side, QIcon::Mode mode = QIcon::Normal)
{
    return icon.pixmap(QSize(side, side), mode).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Paints into a transparent canvas 10 pixels wider and taller, with the target rectangle inset by
// 5, so the comparison also covers where paint places and scales the icon. For example, side 24
// gives a 34x34 canvas with the icon drawn in (5,5)-(28,28).
QImage painted(const QIcon &icon, int side, QIcon::Mode mode)
{
    QImage canvas(side + 10, side + 10, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    icon.paint(&painter, QRect(5, 5, side, side), Qt::AlignCenter, mode);
    return canvas;
}

} // namespace

class TestDeferredIcons : public QObject
{
    Q_OBJECT

private slots:
    void recipeRunsOnceOnFirstUse_data();
    void recipeRunsOnceOnFirstUse();
    void drawsAsTheMadeIcon_data();
    void drawsAsTheMadeIcon();
    void symbolIconsLookAsMadeAtOnce();
    void overflowArrowIsTheStylesOwn();
};

// Each row gives whether the icon is declared non-null, one request to make, and whether that
// request alone must run the recipe. isNull and copying are answered without a picture when
// non-null is known. Pixmap, actualSize, availableSizes and paint need the made icon.
void TestDeferredIcons::recipeRunsOnceOnFirstUse_data()
{
    QTest::addColumn<bool>("knownNonNull");
    QTest::addColumn<std::function<void(const QIcon &)>>("ask");
    QTest::addColumn<bool>("runs");
    const std::function<void(const QIcon &)> isNull = [](const QIcon &icon) { (void)icon.isNull(); };
    QTest::newRow("isNull, known not null") << true << isNull << false;
    QTest::newRow("isNull, not known") << false << isNull << true;
    QTest::newRow("copied") << true << std::function<void(const QIcon &)>([](const QIcon &icon) {
        QIcon copy = icon;
        (void)copy.isNull();
    }) << false;
    QTest::newRow("pixmap") << true << std::function<void(const QIcon &)>([](const QIcon &icon) {
        (void)icon.pixmap(16);
    }) << true;
    QTest::newRow("actualSize") << true << std::function<void(const QIcon &)>([](const QIcon &icon) {
        (void)icon.actualSize(QSize(24, 24));
    }) << true;
    QTest::newRow("availableSizes") << true << std::function<void(const QIcon &)>([](const QIcon &icon) {
        (void)icon.availableSizes();
    }) << true;
    QTest::newRow("paint") << true << std::function<void(const QIcon &)>([](const QIcon &icon) {
        (void)painted(icon, 16, QIcon::Normal);
    }) << true;
}

// Runs once per row of recipeRunsOnceOnFirstUse_data.
void TestDeferredIcons::recipeRunsOnceOnFirstUse()
{
    QFETCH(bool, knownNonNull);
    QFETCH(std::function<void(const QIcon &)>, ask);
    QFETCH(bool, runs);
    // Counts recipe runs. The lambda captures it by reference, which holds because the icon lives
    // only within this function.
    int made = 0;
    const QIcon icon = DeferredIconEngine::icon(
        [&made] {
            ++made;
            return madeIcon();
        },
        knownNonNull);
    // Building the deferred icon must not run the recipe.
    QCOMPARE(made, 0);
    ask(icon);
    QCOMPARE(made, runs ? 1 : 0);
    // Whatever comes next uses what was made.
    (void)icon.pixmap(16);
    (void)icon.pixmap(32, QIcon::Disabled);
    (void)painted(icon, 24, QIcon::Normal);
    // After further pixmap, disabled and paint requests, the total is still one in every row. This
    // shows the made icon is kept and reused, whether or not the row's own request ran it.
    QCOMPARE(made, 1);
    QVERIFY(!icon.isNull());
}

void TestDeferredIcons::drawsAsTheMadeIcon_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<QIcon::Mode>("mode");
    QTest::newRow("16, a size it has") << 16 << QIcon::Normal;
    QTest::newRow("24, between sizes") << 24 << QIcon::Normal;
    QTest::newRow("48, larger than all") << 48 << QIcon::Normal;
    QTest::newRow("32 disabled") << 32 << QIcon::Disabled;
    QTest::newRow("20 selected") << 20 << QIcon::Selected;
}

// Compares a deferred icon against an eagerly made one for each row's size and mode. This includes
// 24, which the made icon lacks, and 48, above its largest. It also includes Selected, which has
// no pictures of its own, so whatever the made icon picks there the deferred one must match.
void TestDeferredIcons::drawsAsTheMadeIcon()
{
    QFETCH(int, side);
    QFETCH(QIcon::Mode, mode);
    const QIcon made = madeIcon();
    // The free function madeIcon serves directly as the recipe.
    const QIcon deferred = DeferredIconEngine::icon(madeIcon, true);
    QCOMPARE(deferred.actualSize(QSize(side, side), mode), made.actualSize(QSize(side, side), mode));
    QCOMPARE(picture(deferred, side, mode), picture(made, side, mode));
    QCOMPARE(painted(deferred, side, mode), painted(made, side, mode));
    QCOMPARE(deferred.availableSizes(mode), made.availableSizes(mode));
}

void TestDeferredIcons::symbolIconsLookAsMadeAtOnce()
{
    const QColor color(40, 200, 120);
    const QIcon icon = SymbolIcon::icon(QStringLiteral("chevron.down"), color);
    QVERIFY(!icon.isNull());
    // The symbol icon announces these four sizes.
    QCOMPARE(icon.availableSizes(), QList<QSize>({QSize(16, 16), QSize(18, 18), QSize(24, 24), QSize(32, 32)}));
    // For each side it has, the icon's picture must equal the image SymbolIcon::image draws at
    // that side and color.
    for (int side : {16, 24, 32}) {
        const QImage drawn = SymbolIcon::image(QStringLiteral("chevron.down"), side, color)
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(picture(icon, side), drawn);
    }
    // An unknown symbol name yields a null icon.
    QVERIFY(SymbolIcon::icon(QStringLiteral("no.such.symbol"), color).isNull());
}

void TestDeferredIcons::overflowArrowIsTheStylesOwn()
{
    // Needs a QApplication, which QTEST_MAIN creates here because widgets are in use.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    QVERIFY(app);
    ApplicationLook::apply(*app);
    // A separate Fusion style serves as the reference, owned here and deleted at the end of the
    // test.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QVERIFY(fusion);

    // The overflow button a menu bar makes for itself carries the arrow.
    QMenuBar bar;
    // Finds the menu bar's own extension button by its internal object name. If that button is
    // missing, the test stops here.
    auto *overflow = bar.findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
    QVERIFY(overflow);
    // Both extension arrows must match Fusion in their sizes and in their normal and disabled
    // pictures at 16.
    for (QStyle::StandardPixmap arrow :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon ours = app->style()->standardIcon(arrow);
        const QIcon theirs = fusion->standardIcon(arrow);
        QVERIFY(!ours.isNull());
        QCOMPARE(ours.availableSizes(), theirs.availableSizes());
        QCOMPARE(picture(ours, 16), picture(theirs, 16));
        QCOMPARE(picture(ours, 16, QIcon::Disabled), picture(theirs, 16, QIcon::Disabled));
    }
    // The button the menu bar already made shows Fusion's horizontal arrow.
    QCOMPARE(picture(overflow->icon(), 16),
             picture(fusion->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton), 16));
    // Everything else still comes from the style as it is.
    QCOMPARE(picture(app->style()->standardIcon(QStyle::SP_DialogOkButton), 16),
             picture(fusion->standardIcon(QStyle::SP_DialogOkButton), 16));
}

QTEST_MAIN(TestDeferredIcons)
#include "tst_deferredicons.moc"
