#pragma once

#include "overlays/CaptureHistoryCarouselItem.h"
#include "overlays/CaptureHistorySource.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

class CaptureHistorySource;
class EditorPresenter;
class NotificationHub;

// The state and operations both bodies of the capture-history overlay share:
// the classic form's search filter, the top-centre form's merged list, the
// selection with its default rule and keyboard moves, and the restore, copy
// and remove of entries with the selection following a removal.
//
// Use: the overlay builds one per opening (form fixed), calls appear() when
// its body is first shown (the selection starts on the first entry and the
// default rule starts to follow list changes) and observe() with the hub the
// key routing posts on. The bodies read the derived lists, write the search
// text and the selection and call the operations. onDismiss asks the overlay
// to close. Nothing is cached: each read derives from the source's lists.
class CaptureHistoryModel : public QObject
{
    Q_OBJECT

public:
    // How long a selection change is animated.
    static constexpr int moveAnimationMs = 160;
    static constexpr int removeAnimationMs = 180;

    CaptureHistoryModel(bool usesDynamicNotch, CaptureHistorySource *source, EditorPresenter *editor,
                        std::function<void()> onDismiss, QObject *parent = nullptr);

    bool usesDynamicNotch() const { return m_usesDynamicNotch; }
    CaptureHistorySource *source() const { return m_source; }

    // ---- Pure rules ----
    // Captures whose title, mode name or file name contains the trimmed query
    // (any case); all of them for a blank query.
    static QList<CaptureItem> filtered(const QList<CaptureItem> &items, const QString &searchText);
    // Shelf entries, then captures not in the shelf (by file URL), then
    // clipboard entries, sorted newest first; equal dates keep that order.
    static QList<CaptureHistoryCarouselItem> merged(const QList<QuickCapturePreviewItem> &quick,
                                                    const QList<CaptureItem> &history,
                                                    const QList<ClipboardHistoryItem> &clipboard);

    // ---- State ----
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    std::optional<QUuid> selectedID() const { return m_selectedID; }
    // animationMs: how the bodies show the change (0: at once).
    void setSelectedID(const std::optional<QUuid> &id, int animationMs = 0);

    // ---- Derived lists ----
    QList<CaptureItem> items() const;
    QList<CaptureItem> visibleItems() const;
    // Top-centre form: every capture; classic form: the filtered ones.
    QList<CaptureItem> activeItems() const;
    QList<CaptureHistoryCarouselItem> carouselItems() const;
    // Top-centre form: the merged list's ids; classic form: the active captures'.
    QList<QUuid> activeSelectionIDs() const;
    // The selected entry, else the first, else none.
    std::optional<CaptureItem> selectedItem() const;
    std::optional<CaptureHistoryCarouselItem> selectedCarouselItem() const;
    // The entry with this id as its list holds it now, whether or not the
    // merged list shows it (a shelf entry hides its capture's history
    // entry); none once it left its list.
    std::optional<CaptureHistoryCarouselItem> entry(const QUuid &id) const;

    // ---- Lifecycle ----
    void appear();
    bool hasAppeared() const { return m_appeared; }
    // Follows the overlay's three keyboard notifications on hub.
    void observe(NotificationHub *hub);

    // ---- Operations ----
    void moveSelection(CaptureHistorySelectionDirection direction);
    // Return / keypad Enter: the selected entry becomes the editor's capture
    // and the editor comes forward (the overlay closes itself afterwards).
    void restoreSelection();
    void removeSelectedItem();
    void restore(const CaptureHistoryCarouselItem &item);
    void copy(const CaptureHistoryCarouselItem &item);
    // The file a drag-out of the entry carries; empty refuses the drag.
    QUrl dragFile(const CaptureHistoryCarouselItem &item) const;
    void removeItem(const CaptureHistoryCarouselItem &item);
    void removeItem(const CaptureItem &item);

    // Why the entry shows no picture (see CaptureHistorySource); empty when it has one.
    QString placeholderText(const CaptureHistoryCarouselItem &item) const;
    QString placeholderText(const CaptureItem &item) const;
    // The same in a few words, for its card (or a small detail).
    QString placeholderCaption(const CaptureHistoryCarouselItem &item) const;
    QString placeholderCaption(const CaptureItem &item) const;
    // Pointer actions of the bodies. A copy that waits or is refused keeps
    // the overlay open: its body says why.
    void openCarouselItem(const CaptureHistoryCarouselItem &item);   // restore, editor, close
    void copyCarouselItem(const CaptureHistoryCarouselItem &item);   // copy, close
    void openCapture(const CaptureItem &item);                       // restore, editor, close
    void copyCapture(const CaptureItem &item);                       // copy, close
    // The classic detail's trash: removes only; the overlay stays open.
    void trashCapture(const CaptureItem &item);
    void dismiss();

    // What the overlay tells about a copy or drag made in it that is not
    // done: why it was refused, or that it waits for the capture's reading
    // (the source's words). Empty otherwise. A Copy that is done closes the
    // overlay; one that is not leaves it open with this notice.
    QString notice() const { return m_notice; }
    bool isCopyWaiting() const { return m_copyWaiting; }

signals:
    void searchTextChanged();
    void selectionChanged(int animationMs);
    // Any of the lists (or the filtered one) may have changed.
    void listsChanged();
    // The list of selectable ids changed (after the default rule ran).
    void activeIDsChanged();
    void noticeChanged();

public:
    // While listsChanged is being emitted: how long the bodies animate the
    // change (a removal's 0.18 s, selection included), or 0 for a change
    // shown at once.
    int listAnimationMs() const { return m_listAnimationMs; }

private:
    void followListChange();
    void applyDefaultSelection();
    // Runs change as one animated step: the bodies see its list change with
    // msecs and one selection change with msecs once it is over.
    void animatedChange(int msecs, const std::function<void()> &change);
    void showEditor();
    // Runs copy (given the reply the source calls once the copy is over)
    // and closes the overlay once the clipboard took it.
    void copyThenClose(const std::function<void(std::function<void(bool copied)>)> &copy);
    void setNotice(const QString &notice);

    bool m_usesDynamicNotch;
    QPointer<CaptureHistorySource> m_source;
    EditorPresenter *m_editor;
    std::function<void()> m_onDismiss;
    QString m_searchText;
    std::optional<QUuid> m_selectedID;
    bool m_appeared = false;
    QList<QUuid> m_lastActiveIDs;
    int m_listAnimationMs = 0;
    bool m_inAnimatedChange = false;
    bool m_selectionHeld = false;
    QString m_notice;
    bool m_copyWaiting = false;
    quint64 m_copyTicket = 0;
};
