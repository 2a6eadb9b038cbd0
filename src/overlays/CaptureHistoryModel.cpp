/*
 * Sits between a CaptureHistorySource and the overlay views. It reads the source's three lists
 * (quick previews, history, clipboard history) and either merges them newest first for the notch
 * carousel or filters history by search text for the list form. It keeps the selected ID and a
 * notice line, and sends restore, copy, remove and drag to the source according to which record an
 * entry holds. After appear(), each list change re-checks the default selection before
 * listsChanged goes out. Removals run inside animatedChange so views see one selectionChanged
 * carrying the removal's duration, and a Copy closes the overlay only once its callback reports
 * success.
 */
#include "overlays/CaptureHistoryModel.h"

#include "overlays/CaptureHistoryNotifications.h"
#include "overlays/CaptureHistorySource.h"
#include "platform/EditorPresenter.h"
#include "platform/NotificationHub.h"

#include <QSet>

#include <algorithm>

// A null source leaves every list empty; the connections below are made only when a source is
// given.
CaptureHistoryModel::CaptureHistoryModel(bool usesDynamicNotch, CaptureHistorySource *source, EditorPresenter *editor,
                                         std::function<void()> onDismiss, QObject *parent)
    : QObject(parent), m_usesDynamicNotch(usesDynamicNotch), m_source(source), m_editor(editor),
      m_onDismiss(std::move(onDismiss))
{
    if (source) {
        connect(source, &CaptureHistorySource::listsChanged, this, &CaptureHistoryModel::followListChange);
        // While a Copy waits, what the source says of it shows here.
        connect(source, &CaptureHistorySource::statusChanged, this, [this] {
            // m_copyWaiting is set by copyThenClose and cleared by the copy's callback, so status
            // text shows only between the two.
            if (m_copyWaiting && m_source)
                setNotice(m_source->status());
        });
        // A copy or drag made here that waits or is refused says why here.
        connect(source, &CaptureHistorySource::handOutHeld, this, &CaptureHistoryModel::setNotice);
    }
}

QString CaptureHistoryModel::placeholderText(const CaptureHistoryCarouselItem &item) const
{
    // Empty when the entry has a picture or there is no source; the source is asked only for
    // entries without one.
    return m_source && item.image().isNull() ? m_source->placeholderText(item.fileURL()) : QString();
}

QString CaptureHistoryModel::placeholderText(const CaptureItem &item) const
{
    return m_source && item.thumbnail.isNull() ? m_source->placeholderText(item.url) : QString();
}

QString CaptureHistoryModel::placeholderCaption(const CaptureHistoryCarouselItem &item) const
{
    return m_source && item.image().isNull() ? m_source->placeholderCaption(item.fileURL()) : QString();
}

QString CaptureHistoryModel::placeholderCaption(const CaptureItem &item) const
{
    return m_source && item.thumbnail.isNull() ? m_source->placeholderCaption(item.url) : QString();
}

QList<CaptureItem> CaptureHistoryModel::filtered(const QList<CaptureItem> &items, const QString &searchText)
{
    // Surrounding spaces are ignored and an empty query returns the list unchanged; otherwise an
    // item matches case-insensitively on its title, its mode's raw value or its file name. For
    // example, " png " becomes "png" and keeps an item whose file is "shot.png".
    const QString query = searchText.trimmed();
    if (query.isEmpty())
        return items;
    QList<CaptureItem> result;
    for (const CaptureItem &item : items) {
        if (item.title.contains(query, Qt::CaseInsensitive) || rawValue(item.mode).contains(query, Qt::CaseInsensitive)
            || item.url.fileName().contains(query, Qt::CaseInsensitive))
            result.append(item);
    }
    return result;
}

QList<CaptureHistoryCarouselItem> CaptureHistoryModel::merged(const QList<QuickCapturePreviewItem> &quick,
                                                              const QList<CaptureItem> &history,
                                                              const QList<ClipboardHistoryItem> &clipboard)
{
    // A history entry whose URL is also a quick preview's is dropped, so each file appears once,
    // as its quick preview; clipboard entries are never deduplicated.
    QSet<QUrl> quickURLs;
    QList<CaptureHistoryCarouselItem> result;
    for (const QuickCapturePreviewItem &item : quick) {
        quickURLs.insert(item.fileURL);
        result.append(CaptureHistoryCarouselItem(item));
    }
    for (const CaptureItem &item : history) {
        if (!quickURLs.contains(item.url))
            result.append(CaptureHistoryCarouselItem(item));
    }
    for (const ClipboardHistoryItem &item : clipboard)
        result.append(CaptureHistoryCarouselItem(item));
    // A stable sort, so entries with equal dates keep the append order: quick, then history, then
    // clipboard.
    std::stable_sort(result.begin(), result.end(),
                     [](const CaptureHistoryCarouselItem &a, const CaptureHistoryCarouselItem &b) {
                         return a.date() > b.date();
                     });
    return result;
}

void CaptureHistoryModel::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit searchTextChanged();
    // The search decides the visible list in the list form, so the selection rule and listsChanged
    // run as for any list change.
    followListChange();
}

void CaptureHistoryModel::setSelectedID(const std::optional<QUuid> &id, int animationMs)
{
    if (id == m_selectedID)
        return;
    m_selectedID = id;
    // Inside an animated change the new ID is stored but the signal is deferred; animatedChange
    // emits it once the outermost change ends.
    if (m_inAnimatedChange) {
        m_selectionHeld = true;
        return;
    }
    emit selectionChanged(animationMs);
}

QList<CaptureItem> CaptureHistoryModel::items() const
{
    return m_source ? m_source->history() : QList<CaptureItem>();
}

QList<CaptureItem> CaptureHistoryModel::visibleItems() const
{
    return filtered(items(), m_searchText);
}

QList<CaptureItem> CaptureHistoryModel::activeItems() const
{
    // The notch form ignores the search text and uses the whole history.
    return m_usesDynamicNotch ? items() : visibleItems();
}

QList<CaptureHistoryCarouselItem> CaptureHistoryModel::carouselItems() const
{
    if (!m_source)
        return {};
    return merged(m_source->quickPreviewItems(), m_source->history(), m_source->clipboardHistory());
}

QList<QUuid> CaptureHistoryModel::activeSelectionIDs() const
{
    QList<QUuid> ids;
    if (m_usesDynamicNotch) {
        for (const CaptureHistoryCarouselItem &item : carouselItems())
            ids.append(item.id());
    } else {
        for (const CaptureItem &item : activeItems())
            ids.append(item.id);
    }
    return ids;
}

std::optional<CaptureItem> CaptureHistoryModel::selectedItem() const
{
    const QList<CaptureItem> active = activeItems();
    if (active.isEmpty())
        return std::nullopt;
    // With no selected ID, or one no longer in the list, the first active item counts as selected.
    if (m_selectedID) {
        for (const CaptureItem &item : active) {
            if (item.id == *m_selectedID)
                return item;
        }
    }
    return active.first();
}

std::optional<CaptureHistoryCarouselItem> CaptureHistoryModel::selectedCarouselItem() const
{
    const QList<CaptureHistoryCarouselItem> all = carouselItems();
    if (all.isEmpty())
        return std::nullopt;
    if (m_selectedID) {
        for (const CaptureHistoryCarouselItem &item : all) {
            if (item.id() == *m_selectedID)
                return item;
        }
    }
    return all.first();
}

std::optional<CaptureHistoryCarouselItem> CaptureHistoryModel::entry(const QUuid &id) const
{
    if (!m_source)
        return std::nullopt;
    // Searched in the order quick previews, history, clipboard; the first matching ID wins.
    for (const QuickCapturePreviewItem &item : m_source->quickPreviewItems()) {
        if (item.id == id)
            return CaptureHistoryCarouselItem(item);
    }
    for (const CaptureItem &item : m_source->history()) {
        if (item.id == id)
            return CaptureHistoryCarouselItem(item);
    }
    for (const ClipboardHistoryItem &item : m_source->clipboardHistory()) {
        if (item.id == id)
            return CaptureHistoryCarouselItem(item);
    }
    return std::nullopt;
}

void CaptureHistoryModel::appear()
{
    // Until this runs, applyDefaultSelection does nothing; the IDs recorded here are the baseline
    // later list changes compare against.
    m_appeared = true;
    m_lastActiveIDs = activeSelectionIDs();
    if (m_usesDynamicNotch) {
        const QList<CaptureHistoryCarouselItem> all = carouselItems();
        setSelectedID(all.isEmpty() ? std::nullopt : std::optional<QUuid>(all.first().id()));
    } else {
        const QList<CaptureItem> visible = visibleItems();
        setSelectedID(visible.isEmpty() ? std::nullopt : std::optional<QUuid>(visible.first().id));
    }
}

void CaptureHistoryModel::followListChange()
{
    applyDefaultSelection();
    emit listsChanged();
}

void CaptureHistoryModel::applyDefaultSelection()
{
    // Acts only when the ID list really changed. The selection is kept if still present, else it
    // moves to the first ID. For example, [A,B,C] with B selected becoming [D,A,C] selects D.
    if (m_appeared) {
        const QList<QUuid> ids = activeSelectionIDs();
        if (ids != m_lastActiveIDs) {
            m_lastActiveIDs = ids;
            if (!m_selectedID || !ids.contains(*m_selectedID))
                setSelectedID(ids.isEmpty() ? std::nullopt : std::optional<QUuid>(ids.first()));
            emit activeIDsChanged();
        }
    }
}

void CaptureHistoryModel::animatedChange(int msecs, const std::function<void()> &change)
{
    // The bodies see one selection change, with the step's duration, once
    // the step is over: a selection the default rule makes in between (the
    // removed entry's list change comes before the neighbour is chosen) is
    // not shown on its own.
    const bool outer = !m_inAnimatedChange;
    // The duration is saved and restored so a nested call leaves the outer step's duration in
    // place; only the outermost call clears the flag and emits.
    const int previousMs = m_listAnimationMs;
    m_inAnimatedChange = true;
    m_listAnimationMs = msecs;
    change();
    m_listAnimationMs = previousMs;
    if (outer) {
        m_inAnimatedChange = false;
        if (m_selectionHeld) {
            m_selectionHeld = false;
            emit selectionChanged(msecs);
        }
    }
}

void CaptureHistoryModel::observe(NotificationHub *hub)
{
    if (!hub)
        return;
    hub->observe(CaptureHistoryNotifications::moveSelection, this, [this](const QVariant &payload) {
        // Payloads of any other type are ignored.
        if (payload.metaType() == QMetaType::fromType<CaptureHistorySelectionDirection>())
            moveSelection(payload.value<CaptureHistorySelectionDirection>());
    });
    hub->observe(CaptureHistoryNotifications::restoreSelection, this,
                 [this](const QVariant &) { restoreSelection(); });
    hub->observe(CaptureHistoryNotifications::removeSelection, this,
                 [this](const QVariant &) { removeSelectedItem(); });
}

void CaptureHistoryModel::moveSelection(CaptureHistorySelectionDirection direction)
{
    const QList<QUuid> ids = activeSelectionIDs();
    if (ids.isEmpty()) {
        setSelectedID(std::nullopt);
        return;
    }
    // An unknown selection counts as index 0, and the target is clamped to the ends. With [A,B,C]
    // and C selected, next stays on C (min(2,3)); with an unknown selection, previous picks A
    // (max(0,-1)).
    const qsizetype current = m_selectedID ? std::max<qsizetype>(0, ids.indexOf(*m_selectedID)) : 0;
    const qsizetype target = direction == CaptureHistorySelectionDirection::next
                                 ? std::min<qsizetype>(ids.size() - 1, current + 1)
                                 : std::max<qsizetype>(0, current - 1);
    setSelectedID(ids.at(target), moveAnimationMs);
}

void CaptureHistoryModel::showEditor()
{
    if (m_editor)
        m_editor->showEditor();
}

void CaptureHistoryModel::restoreSelection()
{
    // If the carousel is empty in the notch form, this falls through to the history path, which in
    // that form uses the whole history.
    if (m_usesDynamicNotch) {
        if (const auto entry = selectedCarouselItem()) {
            restore(*entry);
            showEditor();
            return;
        }
    }
    if (const auto capture = selectedItem()) {
        if (m_source)
            m_source->restore(*capture);
        showEditor();
    }
}

void CaptureHistoryModel::removeSelectedItem()
{
    if (m_usesDynamicNotch) {
        if (const auto entry = selectedCarouselItem()) {
            removeItem(*entry);
            return;
        }
    }
    if (const auto capture = selectedItem())
        removeItem(*capture);
}

void CaptureHistoryModel::restore(const CaptureHistoryCarouselItem &item)
{
    if (!m_source)
        return;
    // Dispatches on which record the entry holds; an entry holding none does nothing.
    if (const auto *record = item.quick())
        m_source->restore(*record);
    else if (const auto *record = item.capture())
        m_source->restore(*record);
    else if (const auto *record = item.clipboard())
        m_source->restore(*record);
}

void CaptureHistoryModel::copy(const CaptureHistoryCarouselItem &item)
{
    if (!m_source)
        return;
    if (const auto *record = item.quick())
        m_source->copyToClipboard(*record);
    else if (const auto *record = item.capture())
        m_source->copyToClipboard(*record);
    else if (const auto *record = item.clipboard())
        m_source->copyToClipboard(*record);
}

QUrl CaptureHistoryModel::dragFile(const CaptureHistoryCarouselItem &item) const
{
    if (!m_source)
        return QUrl();
    if (const auto *record = item.quick())
        return m_source->dragFile(*record);
    if (const auto *record = item.capture())
        return m_source->dragFile(*record);
    if (const auto *record = item.clipboard())
        return m_source->dragFile(*record);
    // Used only when the entry holds none of the three records.
    return item.fileURL();
}

namespace {

// The entry after the removed one, or the new last when it was last.
template<typename Id>
std::optional<QUuid> neighbourAfterRemoval(const QList<Id> &ids, const QUuid &removed)
{
    // A missing ID gives index 0. With [A,B,C]: removing C leaves [A,B], and min(2,1) picks B;
    // removing B picks C at index 1.
    const qsizetype index = std::max<qsizetype>(0, ids.indexOf(removed));
    QList<Id> remaining = ids;
    remaining.removeAll(removed);
    if (remaining.isEmpty())
        return std::nullopt;
    return remaining.at(std::min(index, remaining.size() - 1));
}

} // namespace

void CaptureHistoryModel::removeItem(const CaptureHistoryCarouselItem &item)
{
    // The IDs are read before the removal so the neighbour is chosen from the list as the user saw
    // it.
    QList<QUuid> ids;
    for (const CaptureHistoryCarouselItem &entry : carouselItems())
        ids.append(entry.id());
    const std::optional<QUuid> next = neighbourAfterRemoval(ids, item.id());
    // The source's removal emits listsChanged, whose default rule may pick an entry; the
    // setSelectedID below then overrides it, and only the final choice is emitted, with
    // removeAnimationMs.
    animatedChange(removeAnimationMs, [&] {
        if (m_source) {
            if (const auto *record = item.quick())
                m_source->removeFromQuickPreviews(*record);
            else if (const auto *record = item.capture())
                m_source->removeFromHistory(*record);
            else if (const auto *record = item.clipboard())
                m_source->removeFromClipboardHistory(*record);
        }
        setSelectedID(next, removeAnimationMs);
    });
    // Removing the last entry closes the overlay after the change has run.
    if (!next)
        dismiss();
}

void CaptureHistoryModel::removeItem(const CaptureItem &item)
{
    QList<QUuid> ids;
    // The neighbour comes from the unfiltered history, not from the filtered list.
    for (const CaptureItem &entry : items())
        ids.append(entry.id);
    const std::optional<QUuid> next = neighbourAfterRemoval(ids, item.id);
    animatedChange(removeAnimationMs, [&] {
        if (m_source)
            m_source->removeFromHistory(item);
        setSelectedID(next, removeAnimationMs);
    });
    if (!next)
        dismiss();
}

void CaptureHistoryModel::openCarouselItem(const CaptureHistoryCarouselItem &item)
{
    // The entry is restored before the editor is shown, and the overlay closes last.
    restore(item);
    showEditor();
    dismiss();
}

void CaptureHistoryModel::copyCarouselItem(const CaptureHistoryCarouselItem &item)
{
    // copyThenClose calls this only when a source exists, so m_source is not checked here.
    copyThenClose([this, item](std::function<void(bool copied)> copied) {
        if (const auto *record = item.quick())
            m_source->copyReporting(*record, std::move(copied));
        else if (const auto *record = item.capture())
            m_source->copyReporting(*record, std::move(copied));
        else if (const auto *record = item.clipboard())
            m_source->copyReporting(*record, std::move(copied));
    });
}

void CaptureHistoryModel::copyThenClose(const std::function<void(std::function<void(bool copied)>)> &copy)
{
    if (!m_source) {
        dismiss();
        return;
    }
    // Only the last Copy pressed speaks here.
    const quint64 ticket = ++m_copyTicket;
    m_copyWaiting = true;
    // Clears any notice left by an earlier Copy or drag before this one waits.
    setNotice(QString());
    QPointer<CaptureHistoryModel> self(this);
    copy([self, ticket](bool copied) {
        if (!self || ticket != self->m_copyTicket)
            return;
        self->m_copyWaiting = false;
        if (copied) {
            self->setNotice(QString());
            self->dismiss();
            return;
        }
        // On failure the overlay stays open and shows the source's status as the reason.
        self->setNotice(self->m_source ? self->m_source->status() : QString());
    });
}

void CaptureHistoryModel::setNotice(const QString &notice)
{
    // noticeChanged is emitted only for a real change, so repeated equal notices reach the views
    // once.
    if (notice == m_notice)
        return;
    m_notice = notice;
    emit noticeChanged();
}

void CaptureHistoryModel::openCapture(const CaptureItem &item)
{
    if (m_source)
        m_source->restore(item);
    showEditor();
    dismiss();
}

void CaptureHistoryModel::copyCapture(const CaptureItem &item)
{
    copyThenClose([this, item](std::function<void(bool copied)> copied) {
        m_source->copyReporting(item, std::move(copied));
    });
}

void CaptureHistoryModel::trashCapture(const CaptureItem &item)
{
    // Unlike removeItem, this neither animates nor chooses a neighbour; the selection follows only
    // through listsChanged and the default rule.
    if (m_source)
        m_source->removeFromHistory(item);
}

void CaptureHistoryModel::dismiss()
{
    // With no callback given, dismissing does nothing.
    if (m_onDismiss)
        m_onDismiss();
}
