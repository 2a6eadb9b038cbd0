// The notch kit's moving parts: the outline and its top edge, the two timing
// curves, the presentation flags, and the shell view whose size, opacity and
// panel input shape follow the flags while they animate. Also renders the
// shell (open and halfway) to PNG files for a look.
#include "support/TestSupport.h"

#include "canvas/LevelRegistry.h"
#include "canvas/OverlayPanel.h"
#include "preview/DynamicNotchAnimation.h"
#include "preview/DynamicNotchOverlayGeometry.h"
#include "preview/DynamicNotchPresentationState.h"
#include "preview/DynamicNotchShape.h"
#include "preview/DynamicNotchShell.h"
#include "preview/DynamicNotchShellView.h"
#include "preview/SmoothAnimation.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

namespace {

// y of a cubic Bézier timing curve (0,0)-(x1,y1)-(x2,y2)-(1,1) at progress x.
qreal bezierAt(qreal x1, qreal y1, qreal x2, qreal y2, qreal x)
{
    auto coord = [](qreal a, qreal b, qreal t) {
        const qreal u = 1 - t;
        return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
    };
    qreal lo = 0, hi = 1;
    for (int i = 0; i < 60; ++i) {
        const qreal mid = (lo + hi) / 2;
        (coord(x1, x2, mid) < x ? lo : hi) = mid;
    }
    return coord(y1, y2, (lo + hi) / 2);
}

QString screenshotPath(const QString &name)
{
    const QString dir = qEnvironmentVariableIsSet("VELMORAX_SCREENSHOT_DIR")
        ? qEnvironmentVariable("VELMORAX_SCREENSHOT_DIR")
        : QDir::tempPath();
    return QDir(dir).filePath(name);
}

} // namespace

class TestNotchKit : public QObject
{
    Q_OBJECT

private slots:
    void shapeOutline_data();
    void shapeOutline();
    void shoulderLimits_data();
    void shoulderLimits();
    void pillIsARoundedRectangle();
    void timingCurves();
    void flagsChangeTogether();
    void shellFollowsTheFlags();
    void collapsedLayerFollowsBothFlags_data();
    void collapsedLayerFollowsBothFlags();
    void expandedLayerGrowsFromTheTop();
    void smoothCurve();
    void inputShapeFollowsTheDrawnShell();
    void renderedShell();
};

void TestNotchKit::shapeOutline_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("inside");

    // 500 x 212, radius 28, shoulders 36: body from x 50 to 450, the visible
    // top edge from 14 to 486.
    QTest::newRow("body centre") << QPointF(250, 100) << true;
    QTest::newRow("top edge inside the shoulders") << QPointF(30, 0.5) << true;
    QTest::newRow("top edge right shoulder") << QPointF(470, 0.5) << true;
    QTest::newRow("top edge left of the shoulder") << QPointF(10, 0.5) << false;
    QTest::newRow("top edge right of the shoulder") << QPointF(490, 0.5) << false;
    QTest::newRow("beside the body") << QPointF(30, 100) << false;
    QTest::newRow("body's left side") << QPointF(51, 100) << true;
    QTest::newRow("under the shoulder") << QPointF(40, 30) << false;
    QTest::newRow("lower left corner cut") << QPointF(52, 210) << false;
    QTest::newRow("bottom middle") << QPointF(250, 211) << true;
}

void TestNotchKit::shapeOutline()
{
    QFETCH(QPointF, point);
    QFETCH(bool, inside);
    const DynamicNotchShape shape{28, 36};
    const QPainterPath path = shape.path(QRectF(0, 0, 500, 212));
    QCOMPARE(path.fillRule(), Qt::WindingFill);
    QCOMPARE(path.contains(point), inside);
    // The top edge is traced across the whole width and back.
    QCOMPARE(QPointF(path.elementAt(0)), QPointF(0, 0));
    QCOMPARE(QPointF(path.elementAt(1)), QPointF(500, 0));
    QCOMPARE(QPointF(path.elementAt(2)), QPointF(486, 0));
    QCOMPARE(path.boundingRect(), QRectF(0, 0, 500, 212));
}

void TestNotchKit::shoulderLimits_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<double>("depth");
    QTest::addColumn<double>("shoulder");
    QTest::newRow("quick preview") << QRectF(0, 0, 500, 212) << 36.0 << 36.0;
    QTest::newRow("history") << QRectF(0, 0, 620, 168) << 36.0 << 36.0;
    QTest::newRow("short: 24 % of the height") << QRectF(0, 0, 500, 50) << 36.0 << 12.0;
    QTest::newRow("narrow: 74 % of the inset") << QRectF(0, 0, 300, 212) << 36.0 << 38 * 0.74;
    QTest::newRow("shallow") << QRectF(0, 0, 500, 212) << 5.0 << 5.0;
}

void TestNotchKit::shoulderLimits()
{
    QFETCH(QRectF, rect);
    QFETCH(double, depth);
    QFETCH(double, shoulder);
    const DynamicNotchShape shape{28, depth};
    QCOMPARE(shape.shoulderSize(rect), shoulder);
    // The shoulder's end on the top edge, right of the body.
    const qreal right = rect.right() - DynamicNotchOverlayGeometry::expandedBodyInset(rect.width());
    QCOMPARE(QPointF(shape.path(rect).elementAt(2)), QPointF(right + shoulder, rect.top()));
}

void TestNotchKit::pillIsARoundedRectangle()
{
    const QRectF pill(0, 0, 126, 8);
    QPainterPath expected;
    expected.addRoundedRect(pill, 4, 4);
    QCOMPARE(DynamicNotchShape({4, 0}).path(pill).toFillPolygon(), expected.toFillPolygon());
    // The radius never exceeds half the smaller side.
    QPainterPath capped;
    capped.addRoundedRect(pill, 4, 4);
    QCOMPARE(DynamicNotchShape({28, 0}).path(pill).toFillPolygon(), capped.toFillPolygon());
    // Any depth above 0 is already the shouldered body.
    const QPainterPath begun = DynamicNotchShape({4.1, 0.01}).path(QRectF(0, 0, 130, 9));
    QCOMPARE(QPointF(begun.elementAt(1)), QPointF(130, 0));
    QCOMPARE(DynamicNotchShape::interpolated({4, 0}, {28, 36}, 0.5), (DynamicNotchShape{16, 18}));
}

void TestNotchKit::timingCurves()
{
    const auto &open = DynamicNotchAnimation::open();
    const auto &close = DynamicNotchAnimation::close();
    QCOMPARE(open.durationMs, 360);
    QCOMPARE(close.durationMs, 280);
    QCOMPARE(DynamicNotchAnimation::closeDurationMs, 280);
    QCOMPARE(&DynamicNotchAnimation::forChangeTo(true), &open);
    QCOMPARE(&DynamicNotchAnimation::forChangeTo(false), &close);
    for (qreal x : {0.1, 0.25, 0.5, 0.75, 0.9}) {
        QVERIFY(qAbs(open.curve.valueForProgress(x) - bezierAt(0.45, 0, 0.2, 1, x)) < 0.01);
        QVERIFY(qAbs(close.curve.valueForProgress(x) - bezierAt(0.4, 0, 0.2, 1, x)) < 0.01);
    }
    QCOMPARE(open.curve.valueForProgress(1), 1.0);
}

void TestNotchKit::flagsChangeTogether()
{
    DynamicNotchPresentationState state;
    QVERIFY(!state.isVisible());
    QVERIFY(!state.isExpanded());
    QStringList changes;
    connect(&state, &DynamicNotchPresentationState::isVisibleChanged, this,
            [&](bool v, DynamicNotchTransition t) { changes << QStringLiteral("visible %1 %2").arg(int(v)).arg(int(t)); });
    connect(&state, &DynamicNotchPresentationState::isExpandedChanged, this,
            [&](bool v, DynamicNotchTransition t) { changes << QStringLiteral("expanded %1 %2").arg(int(v)).arg(int(t)); });
    state.setFlags(false, false, DynamicNotchTransition::immediate); // placing: no change
    state.setFlags(true, true, DynamicNotchTransition::open);
    state.setFlags(false, false, DynamicNotchTransition::close);
    QCOMPARE(changes, QStringList({"visible 1 1", "expanded 1 1", "visible 0 2", "expanded 0 2"}));
}

void TestNotchKit::shellFollowsTheFlags()
{
    DynamicNotchPresentationState state;
    DynamicNotchShellView view(&state, DynamicNotchOverlayGeometry::quickPreviewSize, 28);
    view.resize(500, 212);
    QCOMPARE(view.shellOpacity(), 0.0);
    QCOMPARE(view.shellRect(), QRectF(187, 0, 126, 8));
    QCOMPARE(view.shellRadius(), 4.0);

    state.setFlags(true, true, DynamicNotchTransition::open);
    QVariantAnimation *grow = view.expansionAnimation();
    QCOMPARE(grow->state(), QAbstractAnimation::Running);
    QCOMPARE(grow->duration(), 360);
    QCOMPARE(grow->easingCurve(), DynamicNotchAnimation::open().curve);
    QCOMPARE(view.opacityAnimation()->duration(), 360);
    grow->pause();
    grow->setCurrentTime(180);
    const qreal halfway = DynamicNotchAnimation::open().curve.valueForProgress(0.5);
    QCOMPARE(view.expansion(), halfway);
    QCOMPARE(view.shellSize(), QSizeF(126 + (500 - 126) * halfway, 8 + (212 - 8) * halfway));
    QCOMPARE(view.shellShape().shoulderDepth, 36 * halfway);
    grow->setCurrentTime(360);
    QCOMPARE(view.shellRect(), QRectF(0, 0, 500, 212));
    QCOMPARE(view.shellShape(), (DynamicNotchShape{28, 36}));

    // Closing from halfway back: from where it is, along the close curve.
    grow->setCurrentTime(180);
    state.setFlags(false, false, DynamicNotchTransition::close);
    QCOMPARE(grow->duration(), 280);
    QCOMPARE(grow->startValue().toReal(), halfway);
    QCOMPARE(grow->endValue().toReal(), 0.0);
    QCOMPARE(grow->easingCurve(), DynamicNotchAnimation::close().curve);
    // A change without animation lands at once.
    state.setFlags(true, true, DynamicNotchTransition::immediate);
    QCOMPARE(view.expansion(), 1.0);
    QCOMPARE(view.shellOpacity(), 1.0);
}

void TestNotchKit::collapsedLayerFollowsBothFlags_data()
{
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("expanded");
    QTest::addColumn<int>("transition");
    QTest::addColumn<double>("target");
    QTest::addColumn<int>("duration");
    // From both flags false: only "visible, not expanded" shows the layer.
    QTest::newRow("pill shown") << true << false << int(DynamicNotchTransition::open) << 1.0 << 360;
    QTest::newRow("pill shown, closing curve") << true << false << int(DynamicNotchTransition::close) << 1.0 << 280;
    QTest::newRow("opened together: never shows") << true << true << int(DynamicNotchTransition::open) << 0.0 << 0;
    QTest::newRow("expanded while hidden") << false << true << int(DynamicNotchTransition::open) << 0.0 << 0;
}

// The collapsed layer has a value of its own: the controllers change both
// flags together, and then it stays hidden all through the animation instead
// of flashing up half way.
void TestNotchKit::collapsedLayerFollowsBothFlags()
{
    QFETCH(bool, visible);
    QFETCH(bool, expanded);
    QFETCH(int, transition);
    QFETCH(double, target);
    QFETCH(int, duration);
    DynamicNotchPresentationState state;
    DynamicNotchShellView view(&state, DynamicNotchOverlayGeometry::quickPreviewSize, 28);
    view.resize(500, 212);
    view.showCollapsedLayer(true);
    QVariantAnimation *fade = view.collapsedAnimation();
    state.setFlags(visible, expanded, DynamicNotchTransition(transition));
    if (duration == 0) {
        QCOMPARE(fade->state(), QAbstractAnimation::Stopped);
        view.expansionAnimation()->setCurrentTime(view.expansionAnimation()->duration() / 2);
        QCOMPARE(view.collapsedOpacity(), 0.0);
        return;
    }
    QCOMPARE(fade->state(), QAbstractAnimation::Running);
    QCOMPARE(fade->duration(), duration);
    QCOMPARE(fade->easingCurve(), DynamicNotchAnimation::forChangeTo(transition == int(DynamicNotchTransition::open)).curve);
    fade->setCurrentTime(duration);
    QCOMPARE(view.collapsedOpacity(), target);
    // Expanding from the pill fades it out with the opening curve.
    state.setIsExpanded(true, DynamicNotchTransition::open);
    QCOMPARE(fade->state(), QAbstractAnimation::Running);
    QCOMPARE(fade->duration(), 360);
    QCOMPARE(fade->endValue().toReal(), 0.0);
    fade->setCurrentTime(360);
    QCOMPARE(view.collapsedOpacity(), 0.0);
}

// The expanded layer grows out of the notch: at expansion e it is scaled by
// 0.34 + 0.66e across and 0.06 + 0.94e down about the top centre and lifted
// 20(1 - e) points; its widgets show only once the shell is fully open.
void TestNotchKit::expandedLayerGrowsFromTheTop()
{
    DynamicNotchPresentationState state;
    DynamicNotchShellView view(&state, DynamicNotchOverlayGeometry::quickPreviewSize, 28);
    view.resize(500, 212);
    QCOMPARE(view.expandedLayerTransform().map(QPointF(250, 0)), QPointF(250, -20));
    QCOMPARE(view.expandedLayerTransform().map(QPointF(500, 100)), QPointF(250 + 250 * 0.34, -20 + 100 * 0.06));
    state.setFlags(true, true, DynamicNotchTransition::open);
    QVERIFY(!view.isFullyOpen());
    view.expansionAnimation()->setCurrentTime(180);
    view.opacityAnimation()->setCurrentTime(180);
    const qreal e = view.expansion();
    QVERIFY(e > 0 && e < 1);
    QVERIFY(!view.isFullyOpen());
    const QPointF corner = view.expandedLayerTransform().map(QPointF(500, 212));
    QCOMPARE(corner.x(), 250 + 250 * (0.34 + 0.66 * e));
    QCOMPARE(corner.y(), -20 * (1 - e) + 212 * (0.06 + 0.94 * e));
    view.expansionAnimation()->setCurrentTime(360);
    view.opacityAnimation()->setCurrentTime(360);
    QVERIFY(view.isFullyOpen());
    QVERIFY(view.expandedLayerTransform().isIdentity());
}

// The smooth curve rises without overshoot and lands exactly on its end.
void TestNotchKit::smoothCurve()
{
    const QEasingCurve curve = SmoothAnimation::curve();
    QCOMPARE(curve.valueForProgress(0), 0.0);
    QCOMPARE(curve.valueForProgress(1), 1.0);
    qreal previous = 0;
    for (int i = 1; i <= 100; ++i) {
        const qreal value = curve.valueForProgress(i / 100.0);
        QVERIFY(value >= previous);
        QVERIFY(value <= 1.0);
        previous = value;
    }
    // A spring: most of the way there by half time.
    QVERIFY(curve.valueForProgress(0.5) > 0.8);
    QVariantAnimation animation;
    SmoothAnimation::start(&animation, 0, 10, SmoothAnimation::listChangeMs);
    QCOMPARE(animation.duration(), 180);
    QCOMPARE(animation.state(), QAbstractAnimation::Running);
    animation.setCurrentTime(180);
    QCOMPARE(animation.currentValue().toReal(), 10.0);
}

void TestNotchKit::inputShapeFollowsTheDrawnShell()
{
    LevelRegistry levels;
    OverlayPanel panel(OverlayPanel::Recipe{"Velmorax Quick Capture Shelf", 25, false, true, QSize(500, 212)},
                       &levels);
    DynamicNotchPresentationState state;
    auto *view = new DynamicNotchShellView(&state, DynamicNotchOverlayGeometry::quickPreviewSize, 26);
    panel.setContent(view);
    view->followWithInputShape(&panel);
    // Invisible: no click is taken.
    QVERIFY(panel.inputShape().has_value());
    QVERIFY(panel.inputShape()->isEmpty());
    QVERIFY(!panel.acceptsInputAt(QPointF(250, 4)));

    state.setFlags(true, true, DynamicNotchTransition::open);
    view->expansionAnimation()->pause();
    view->opacityAnimation()->pause();
    view->opacityAnimation()->setCurrentTime(100);
    for (int ms : {60, 180, 300, 360}) {
        view->expansionAnimation()->setCurrentTime(ms);
        QVERIFY(panel.inputShape().has_value());
        QCOMPARE(panel.inputShape()->boundingRect(), view->shellRect());
        QCOMPARE(*panel.inputShape(), view->hitShape());
    }
    QVERIFY(panel.acceptsInputAt(QPointF(250, 150)));
    QVERIFY(!panel.acceptsInputAt(QPointF(20, 150)));

    state.setFlags(false, false, DynamicNotchTransition::close);
    view->expansionAnimation()->pause();
    view->expansionAnimation()->setCurrentTime(140);
    QVERIFY(view->shellRect().width() < 500);
    QCOMPARE(panel.inputShape()->boundingRect(), view->shellRect());
    QTRY_VERIFY(panel.inputShape()->isEmpty()); // the fade reaches 0
}

void TestNotchKit::renderedShell()
{
    DynamicNotchPresentationState state;
    DynamicNotchShellView view(&state, DynamicNotchOverlayGeometry::quickPreviewSize, 28);
    view.resize(560, 290);
    auto render = [&](const QString &name) -> QImage {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0xd8, 0xdc, 0xe4)); // a light desktop behind
        QPainter painter(&image);
        view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.end();
        if (!image.save(screenshotPath(name)))
            qWarning("could not save %s", qPrintable(screenshotPath(name)));
        return image;
    };
    state.setFlags(true, true, DynamicNotchTransition::immediate);
    const QImage open = render(QStringLiteral("velmorax-notch-shell-open.png"));
    // Dark inside the body, the desktop beside it and under the shoulders'
    // outer ends, dark along the top between the shoulders.
    QVERIFY(qGray(open.pixel(280, 100)) < 20);
    QVERIFY(qGray(open.pixel(280, 1)) < 30);
    QVERIFY(qGray(open.pixel(62, 1)) < 30);   // inside the left shoulder (it starts at 44)
    QVERIFY(qGray(open.pixel(20, 1)) > 150);  // left of the top edge
    QVERIFY(qGray(open.pixel(60, 150)) > 100); // beside the body (body from 80)
    // The shadow darkens the desktop under the body's bottom edge.
    QVERIFY(qGray(open.pixel(280, 222)) < qGray(open.pixel(280, 285)));

    state.setFlags(false, false, DynamicNotchTransition::immediate);
    state.setFlags(true, true, DynamicNotchTransition::open);
    view.expansionAnimation()->pause();
    view.opacityAnimation()->pause();
    view.expansionAnimation()->setCurrentTime(150);
    view.opacityAnimation()->setCurrentTime(150);
    const QImage halfway = render(QStringLiteral("velmorax-notch-shell-opening.png"));
    const QRectF shell = view.shellRect();
    QVERIFY(shell.width() > 126 && shell.width() < 560);
    // Half faded in: darker than the desktop, lighter than the open body.
    const int middle = qGray(halfway.pixel(int(shell.center().x()), int(shell.center().y())));
    QVERIFY(middle < 180 && middle > 20);
    QVERIFY(qGray(halfway.pixel(int(shell.left()) - 30, 2)) > 150);

    state.setFlags(false, false, DynamicNotchTransition::immediate);
    state.setFlags(true, false, DynamicNotchTransition::immediate);
    const QImage pill = render(QStringLiteral("velmorax-notch-shell-pill.png"));
    QCOMPARE(view.shellRect(), QRectF(217, 0, 126, 8));
    QVERIFY(qGray(pill.pixel(280, 4)) < 30);
    QVERIFY(qGray(pill.pixel(280, 100)) > 150);
}

QTEST_MAIN(TestNotchKit)
#include "tst_notchkit.moc"
