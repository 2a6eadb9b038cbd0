// The history overlay's shared state: the search filter, the merged list and
// its order, selection moves, restores and removals with the neighbour rule.
#include "support/FakeCaptureHistorySource.h"
#include "support/RecordingEditorPresenter.h"

#include "overlays/CaptureHistoryModel.h"
#include "overlays/CaptureHistoryNotifications.h"
#include "platform/NotificationHub.h"

#include <QTest>

namespace {

// A model over a fake store, counting dismissals.
struct Fixture
{
    FakeCaptureHistorySource source;
    RecordingEditorPresenter editor;
    int dismissed = 0;
    std::unique_ptr<CaptureHistoryModel> model;

    explicit Fixture(bool notch)
    {
        model = std::make_unique<CaptureHistoryModel>(notch, &source, &editor, [this] { ++dismissed; });
    }
    QStringList visibleTitles() const
    {
        QStringList titles;
        for (const CaptureItem &item : model->visibleItems())
            titles << item.title;
        return titles;
    }
    QString selectedTitle() const
    {
        if (const auto item = model->selectedCarouselItem()) {
            if (const auto *capture = item->capture())
                return capture->title;
            if (const auto *clip = item->clipboard())
                return clip->title;
            return item->quick()->fileURL.fileName();
        }
        return {};
    }
    // Three captures, newest first.
    void threeCaptures()
    {
        source.historyList = {FakeCaptureHistorySource::capture("one", CaptureMode::area, "one.png", 1),
                              FakeCaptureHistorySource::capture("two", CaptureMode::window, "two.png", 2),
                              FakeCaptureHistorySource::capture("three", CaptureMode::fullscreen, "three.png", 3)};
    }
};

QList<CaptureItem> searchFixture()
{
    return {FakeCaptureHistorySource::capture("Invoice draft", CaptureMode::area, "Velmorax-Area-1.png", 1),
            FakeCaptureHistorySource::capture("Dashboard", CaptureMode::fullscreen, "Velmorax-Full-2.png", 2),
            FakeCaptureHistorySource::capture("Login", CaptureMode::window, "shot.jpg", 3)};
}

} // namespace

class TestCaptureHistoryModel : public QObject
{
    Q_OBJECT

private slots:
    void searchFilter_data();
    void searchFilter();
    void mergedListAndOrder_data();
    void mergedListAndOrder();
    void moveSelection_data();
    void moveSelection();
    void carouselRemovalSelectsNeighbour_data();
    void carouselRemovalSelectsNeighbour();
    void classicDeleteWithFilterUsesWholeHistory();
    void classicTrashNeverDismisses();
    void defaultSelectionFollowsListChanges();
    void notificationsReachTheModel();
    void removalIsOneAnimatedChange_data();
    void removalIsOneAnimatedChange();
    void restoreAndCopyCallTheStoreByKind_data();
    void restoreAndCopyCallTheStoreByKind();
};

void TestCaptureHistoryModel::searchFilter_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("titles");

    const QStringList all{"Invoice draft", "Dashboard", "Login"};
    QTest::newRow("empty") << "" << all;
    QTest::newRow("spaces and line breaks only") << "  \n\t " << all;
    QTest::newRow("spaces around a word") << "  invoice  " << QStringList{"Invoice draft"};
    QTest::newRow("capitals match the mode name") << "AREA" << QStringList{"Invoice draft"};
    QTest::newRow("across the space of Full Screen") << "l scr" << QStringList{"Dashboard"};
    QTest::newRow("file extension") << ".png" << QStringList{"Invoice draft", "Dashboard"};
    QTest::newRow("file name only") << "shot" << QStringList{"Login"};
    QTest::newRow("one substring, not words") << "draft invoice" << QStringList{};
    QTest::newRow("no match") << "zebra" << QStringList{};
}

void TestCaptureHistoryModel::searchFilter()
{
    QFETCH(QString, query);
    QFETCH(QStringList, titles);
    QStringList got;
    for (const CaptureItem &item : CaptureHistoryModel::filtered(searchFixture(), query))
        got << item.title;
    QCOMPARE(got, titles);
}

void TestCaptureHistoryModel::mergedListAndOrder_data()
{
    QTest::addColumn<QList<CaptureItem>>("history");
    QTest::addColumn<QList<QuickCapturePreviewItem>>("quick");
    QTest::addColumn<QList<ClipboardHistoryItem>>("clipboard");
    QTest::addColumn<QStringList>("expected"); // "badge:name"

    const auto capture = FakeCaptureHistorySource::capture;
    const auto quick = FakeCaptureHistorySource::quick;
    const auto clip = [](const QString &title, int minutes) { return FakeCaptureHistorySource::clip(title, minutes); };

    QTest::newRow("a capture in the shelf is listed once, as Last")
        << QList<CaptureItem>{capture("a", CaptureMode::area, "a.png", 1), capture("b", CaptureMode::app, "b.png", 5)}
        << QList<QuickCapturePreviewItem>{quick("a.png", 1)} << QList<ClipboardHistoryItem>{}
        << QStringList{"Last:a.png", ":b.png"};
    QTest::newRow("equal dates keep quick, history, clipboard")
        << QList<CaptureItem>{capture("h", CaptureMode::area, "h.png", 2)}
        << QList<QuickCapturePreviewItem>{quick("q.png", 2)} << QList<ClipboardHistoryItem>{clip("c", 2)}
        << QStringList{"Last:q.png", ":h.png", "Clip:"};
    QTest::newRow("sorted newest first across kinds")
        << QList<CaptureItem>{capture("h", CaptureMode::area, "h.png", 5)}
        << QList<QuickCapturePreviewItem>{quick("q.png", 9)} << QList<ClipboardHistoryItem>{clip("c", 1)}
        << QStringList{"Clip:", ":h.png", "Last:q.png"};
    QTest::newRow("empty") << QList<CaptureItem>{} << QList<QuickCapturePreviewItem>{}
                           << QList<ClipboardHistoryItem>{} << QStringList{};
}

void TestCaptureHistoryModel::mergedListAndOrder()
{
    QFETCH(QList<CaptureItem>, history);
    QFETCH(QList<QuickCapturePreviewItem>, quick);
    QFETCH(QList<ClipboardHistoryItem>, clipboard);
    QFETCH(QStringList, expected);
    QStringList got;
    for (const CaptureHistoryCarouselItem &item : CaptureHistoryModel::merged(quick, history, clipboard))
        got << item.badge() + ":" + item.fileURL().fileName();
    QCOMPARE(got, expected);
}

void TestCaptureHistoryModel::moveSelection_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("start"); // -1: no selection
    QTest::addColumn<bool>("next");
    QTest::addColumn<int>("expected"); // -1: none

    QTest::newRow("next in the middle") << 3 << 1 << true << 2;
    QTest::newRow("next on the last stays") << 3 << 2 << true << 2;
    QTest::newRow("previous on the first stays") << 3 << 0 << false << 0;
    QTest::newRow("no selection, next selects the second") << 3 << -1 << true << 1;
    QTest::newRow("no selection, previous selects the first") << 3 << -1 << false << 0;
    QTest::newRow("empty list clears") << 0 << -1 << true << -1;
}

void TestCaptureHistoryModel::moveSelection()
{
    QFETCH(int, entries);
    QFETCH(int, start);
    QFETCH(bool, next);
    QFETCH(int, expected);

    for (const bool notch : {false, true}) {
        Fixture f(notch);
        f.threeCaptures();
        f.source.historyList = f.source.historyList.mid(0, entries);
        if (start >= 0)
            f.model->setSelectedID(f.source.historyList.at(start).id);
        else if (entries > 0)
            f.model->setSelectedID(QUuid::createUuid()); // a selection not in the list
        f.model->moveSelection(next ? CaptureHistorySelectionDirection::next
                                    : CaptureHistorySelectionDirection::previous);
        if (expected < 0)
            QVERIFY(!f.model->selectedID());
        else
            QCOMPARE(f.model->selectedID(), std::optional<QUuid>(f.source.historyList.at(expected).id));
    }
}

void TestCaptureHistoryModel::carouselRemovalSelectsNeighbour_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("dismissed");

    QTest::newRow("middle selects the one after") << 3 << 1 << "three" << 0;
    QTest::newRow("last selects the new last") << 3 << 2 << "two" << 0;
    QTest::newRow("first selects the new first") << 3 << 0 << "two" << 0;
    QTest::newRow("only entry clears and dismisses") << 1 << 0 << "" << 1;
}

void TestCaptureHistoryModel::carouselRemovalSelectsNeighbour()
{
    QFETCH(int, entries);
    QFETCH(int, removed);
    QFETCH(QString, selected);
    QFETCH(int, dismissed);

    Fixture f(true);
    f.threeCaptures();
    f.source.historyList = f.source.historyList.mid(0, entries);
    f.model->appear();
    f.model->setSelectedID(f.source.historyList.at(removed).id);
    f.model->removeSelectedItem();
    QCOMPARE(f.selectedTitle(), selected);
    QCOMPARE(f.model->selectedID().has_value(), !selected.isEmpty());
    QCOMPARE(f.dismissed, dismissed);
    QCOMPARE(f.source.historyList.size(), entries - 1);
}

void TestCaptureHistoryModel::classicDeleteWithFilterUsesWholeHistory()
{
    Fixture f(false);
    f.threeCaptures();
    f.model->appear();
    f.model->setSearchText("two");
    QCOMPARE(f.visibleTitles(), QStringList{"two"});
    f.model->removeSelectedItem();
    // The neighbour in the whole history is "three", which the filter hides:
    // the list is empty and the overlay stays open.
    QCOMPARE(f.source.calls, QStringList{"remove capture two"});
    QCOMPARE(f.visibleTitles(), QStringList{});
    QCOMPARE(f.dismissed, 0);
    f.model->setSearchText("");
    QCOMPARE(f.model->selectedItem()->title, QString("three"));

    // Removing the last capture of the whole history by the keyboard closes.
    f.source.historyList = f.source.historyList.mid(0, 1);
    f.source.changed();
    f.model->removeSelectedItem();
    QCOMPARE(f.dismissed, 1);
}

void TestCaptureHistoryModel::removalIsOneAnimatedChange_data()
{
    QTest::addColumn<bool>("notch");
    QTest::addColumn<bool>("trash");
    QTest::addColumn<int>("listMs");
    QTest::addColumn<QStringList>("selections");

    // The removed entry's list change reaches the bodies inside the step,
    // which then shows one selection change to the neighbour, animated with
    // it; the interim pick of the default rule is never shown on its own.
    QTest::newRow("carousel removal") << true << false << 180 << QStringList{"three 180"};
    QTest::newRow("classic Delete") << false << false << 180 << QStringList{"three 180"};
    // The trash button removes without animation; the default rule selects.
    QTest::newRow("classic trash") << false << true << 0 << QStringList{"one 0"};
}

void TestCaptureHistoryModel::removalIsOneAnimatedChange()
{
    QFETCH(bool, notch);
    QFETCH(bool, trash);
    QFETCH(int, listMs);
    QFETCH(QStringList, selections);
    Fixture f(notch);
    f.threeCaptures();
    f.model->appear();
    f.model->setSelectedID(f.source.historyList.at(1).id);
    QList<int> listChanges;
    QStringList seen;
    connect(f.model.get(), &CaptureHistoryModel::listsChanged, this,
            [&] { listChanges << f.model->listAnimationMs(); });
    connect(f.model.get(), &CaptureHistoryModel::selectionChanged, this,
            [&](int ms) { seen << f.selectedTitle() + " " + QString::number(ms); });
    if (trash)
        f.model->trashCapture(*f.model->selectedItem());
    else
        f.model->removeSelectedItem();
    QCOMPARE(listChanges, QList<int>{listMs});
    QCOMPARE(seen, selections);
    QCOMPARE(f.model->listAnimationMs(), 0);
}

void TestCaptureHistoryModel::classicTrashNeverDismisses()
{
    Fixture f(false);
    f.threeCaptures();
    f.model->appear();
    f.model->setSelectedID(f.source.historyList.at(1).id);
    f.model->trashCapture(*f.model->selectedItem());
    // The default rule picks the first remaining entry, not the neighbour.
    QCOMPARE(f.model->selectedItem()->title, QString("one"));
    f.source.historyList = f.source.historyList.mid(0, 1);
    f.source.changed();
    f.model->trashCapture(*f.model->selectedItem());
    QVERIFY(f.source.historyList.isEmpty());
    QVERIFY(!f.model->selectedID());
    QCOMPARE(f.dismissed, 0);
}

void TestCaptureHistoryModel::defaultSelectionFollowsListChanges()
{
    Fixture f(true);
    f.threeCaptures();
    f.model->appear();
    QCOMPARE(f.selectedTitle(), QString("one"));
    f.model->setSelectedID(f.source.historyList.at(1).id);
    // A newer entry arrives: a selection still present stays.
    f.source.clipboardList = {FakeCaptureHistorySource::clip("fresh", 0)};
    f.source.changed();
    QCOMPARE(f.selectedTitle(), QString("two"));
    // The selected entry goes elsewhere: the first entry is selected.
    f.source.historyList.removeAt(1);
    f.source.changed();
    QCOMPARE(f.selectedTitle(), QString("fresh"));
    // The notch form ignores a search text left over.
    f.model->setSearchText("zzz");
    QCOMPARE(f.model->carouselItems().size(), 3);
}

void TestCaptureHistoryModel::notificationsReachTheModel()
{
    NotificationHub hub;
    Fixture f(true);
    f.threeCaptures();
    f.model->observe(&hub);
    f.model->appear();
    hub.post(CaptureHistoryNotifications::moveSelection, QVariant::fromValue(CaptureHistorySelectionDirection::next));
    QCOMPARE(f.selectedTitle(), QString("two"));
    // A move that carries no direction, or something else, is ignored.
    hub.post(CaptureHistoryNotifications::moveSelection);
    hub.post(CaptureHistoryNotifications::moveSelection, QVariant(1));
    QCOMPARE(f.selectedTitle(), QString("two"));
    hub.post(CaptureHistoryNotifications::restoreSelection);
    QCOMPARE(f.source.calls, QStringList{"restore capture two"});
    QCOMPARE(f.editor.shown, 1);
    hub.post(CaptureHistoryNotifications::removeSelection);
    QCOMPARE(f.source.calls.last(), QString("remove capture two"));
    QCOMPARE(f.selectedTitle(), QString("three"));
}

void TestCaptureHistoryModel::restoreAndCopyCallTheStoreByKind_data()
{
    QTest::addColumn<int>("kind"); // 0 quick, 1 capture, 2 clipboard text
    QTest::addColumn<QStringList>("openCalls");
    QTest::addColumn<QStringList>("copyCalls");

    QTest::newRow("quick") << 0 << QStringList{"restore quick q.png"} << QStringList{"copy quick q.png"};
    QTest::newRow("capture") << 1 << QStringList{"restore capture h"} << QStringList{"copy capture h"};
    QTest::newRow("clipboard text") << 2 << QStringList{"restore clip c"} << QStringList{"copy clip c"};
}

void TestCaptureHistoryModel::restoreAndCopyCallTheStoreByKind()
{
    QFETCH(int, kind);
    QFETCH(QStringList, openCalls);
    QFETCH(QStringList, copyCalls);

    Fixture f(true);
    const CaptureHistoryCarouselItem item =
        kind == 0   ? CaptureHistoryCarouselItem(FakeCaptureHistorySource::quick("q.png", 1))
        : kind == 1 ? CaptureHistoryCarouselItem(FakeCaptureHistorySource::capture("h", CaptureMode::area, "h.png", 1))
                    : CaptureHistoryCarouselItem(FakeCaptureHistorySource::clip("c", 1));
    // A clipboard text has no file, so no drag-out.
    QCOMPARE(item.fileURL().isEmpty(), kind == 2);
    f.model->openCarouselItem(item);
    QCOMPARE(f.source.calls, openCalls);
    QCOMPARE(f.editor.shown, 1); // the editor is shown even for a text entry
    QCOMPARE(f.dismissed, 1);
    f.source.calls.clear();
    f.model->copyCarouselItem(item);
    QCOMPARE(f.source.calls, copyCalls);
    QCOMPARE(f.editor.shown, 1);
    QCOMPARE(f.dismissed, 2);
}

QTEST_GUILESS_MAIN(TestCaptureHistoryModel)
#include "tst_capturehistorymodel.moc"
