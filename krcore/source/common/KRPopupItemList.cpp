/*
 * Keeps the items of a pop-up menu, read from a menu resource or added by calls, and runs the
 * pop-up. PopUp opens a temporary window and has the handler measure, align and draw the menu. It
 * then follows the mouse in a hold-tracking loop or, given an event handler, runs the event loop
 * until fDone is set. In that second case KRPopupEventCallback works on a TKRPopupState living in
 * PopUp's frame, and its item becomes the result. The list owns its items and deletes them when
 * they are removed.
 */
#include "KRPopupItemList.h"

#include "KREvent.h"
#include "KREventLoop.h"
#include "KRGraphicContext.h"
#include "KRInterfaceDefaults.h"
#include "KRMenuItem.h"
#include "KRMenuResource.h"
#include "KRMouseHoldTracker.h"
#include "KRPlatformWindow.h"
#include "KRPopupMenuHandler.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"

namespace {

constexpr uint32_t kMenuType = 0x434D4E55; // 'CMNU'
constexpr uint16_t kNoMenuId = 65535;

constexpr uint32_t kTimer = 0;
constexpr uint32_t kButtonDown = 1;
constexpr uint32_t kButtonUp = 18;
constexpr uint32_t kPaint = 22;
constexpr uint32_t kMouseMoved = 26;
constexpr uint32_t kActivationRefused = 32;

const TKRString255& EmptyText()
{
    // Static, so GetItemText can return a reference to it for an index that has no item.
    static const TKRString255 empty;
    return empty;
}

bool IsSkippedName(const TKRString& name)
{
    return name.GetByteLength() == 1 && name.GetCString()[0] == '#';
}

// The signed difference stays right when the tick counter wraps: for a deadline of 5, a now of
// 0xFFFFFFFE gives -7, not yet past, and a now of 7 gives 2. Both times must lie within 2^31 ticks
// of each other.
bool IsPast(uint32_t now, uint32_t deadline) { return static_cast<int32_t>(now - deadline) >= 0; }

// The platform window and its context, given back on every way out.
class TPopupWindow {
public:
    TPopupWindow()
    {
        TKRWindowInfo info;
        info.kind = KRWindowKindMenu;
        // A placeholder size. Measuring needs the window's context, so PopUp sets the real bounds
        // afterwards.
        info.bounds = TKRRect(0, 0, 10, 10);
        fWindow = KRNewPlatformWindow(info);
        if (fWindow && !fWindow->IsCreated()) {
            delete fWindow;
            fWindow = nullptr;
        }
        if (fWindow)
            fWindow->GetGraphicContext(fContext);
    }
    ~TPopupWindow()
    {
        // Members are destroyed after this body has run, so the context is let go here, before its
        // window is deleted.
        fContext = nullptr;
        delete fWindow;
    }
    TPopupWindow(const TPopupWindow&) = delete;
    TPopupWindow& operator=(const TPopupWindow&) = delete;

    TKRPlatformWindow* fWindow;
    TKRCountedPtr<IKRGraphicContext> fContext;
};

// The handler compares the old and new point and item and may change state.item. The new values
// then become the old ones for the next call.
void Track(TKRPopupState& state)
{
    state.list->GetHandler()->TrackMouse(*state.list, state.context, state.menuBounds,
                                         state.previousPoint, state.currentPoint,
                                         state.previousItem, state.item);
    state.previousPoint = state.currentPoint;
    state.previousItem = state.item;
}

void PassOn(TKREvent* event, const TKRPopupState& state)
{
    if (state.callback)
        state.callback(event, state.callbackData);
}

void HandleTimer(TKRPlatformEvent* event, TKRPopupState& state)
{
    // The position is read from the input state, not from the event, and brought into window
    // coordinates to match menuBounds.
    TKRPoint where = KRInputMousePosition();
    state.window->ScreenToLocalPoint(where);
    state.currentPoint = where;
    const uint32_t now = event->time;
    // The first tick only sets the deadline. The first tick past it samples the button, and
    // hoverUsed keeps that from happening again. If the button is held at that moment, letting it
    // go closes the menu.
    if (!state.hoverStarted) {
        state.hoverStarted = true;
        state.hoverTime = now + KRPopupHoverTicks;
    } else if (!state.hoverUsed && IsPast(now, state.hoverTime)) {
        // A button held since the pop-up opened counts as its press.
        state.buttonDown = KRInputMouseButtonDown();
        state.hoverUsed = true;
    }
    if (state.autoClose) {
        // Each movement between ticks starts the waiting time again. Once the mouse has rested
        // long enough, item becomes -1, which PopUp reports as no choice.
        if (!state.autoCloseStarted || state.currentPoint != state.previousPoint) {
            state.autoCloseStarted = true;
            state.autoCloseTime = now + KRPopupAutoCloseTicks;
        } else if (IsPast(now, state.autoCloseTime)) {
            state.item = -1;
            state.list->SetDone(true);
        }
    }
    // The flag is set by a mouse move in the window, so a resting mouse is not tracked again on
    // each tick.
    if (state.menuBounds.Contains(state.currentPoint) && state.moved) {
        state.moved = false;
        Track(state);
    }
    // Needed even when Track did not run, because the next tick detects movement by comparing with
    // previousPoint.
    state.previousPoint = state.currentPoint;
    state.previousItem = state.item;
    PassOn(event, state);
}

} // namespace

// ---- the list

TKRPopupItemList::TKRPopupItemList(uint16_t menuId, TKRPopupMenuHandler* handler)
    : fHandler(handler), fLoaded(false), fSize(0, 0), fDone(false)
{
    // 65535 stands for no resource: the list starts empty but counts as loaded. Other ids are
    // reinterpreted as signed, so 40000 asks for -25536.
    if (menuId < kNoMenuId)
        LoadMenuResource(static_cast<int16_t>(menuId));
    else
        fLoaded = true;
}

TKRPopupItemList::~TKRPopupItemList() { RemoveAllItems(); }

void TKRPopupItemList::LoadMenuResource(int16_t id)
{
    TKRResourceHandle* handle = nullptr;
    // A missing resource leaves the list empty and fLoaded false.
    if (KRGetResource(kMenuType, id, handle, true) != KRNoErr || !handle)
        return;
    TKRMenuResource record;
    try {
        TKRResourceStream stream(handle, 1);
        KRReadMenuResource(stream, record);
    } catch (...) {
        // The handle is given back on the failing path too, before the exception travels on.
        handle->Release();
        throw;
    }
    handle->Release();
    fTitle = record.title;
    // Bit 0 belongs to the menu itself.
    uint32_t flags = record.enableFlags >> 1;
    // The flags shift for skipped entries as well, which keeps them in step with the resource.
    // With enableFlags 0b1011, entries 0, 1 and 2 are on, off and on; if entry 1 is named "#",
    // entry 2 becomes list item 1 and is still enabled.
    for (uint32_t i = 0; i < record.items.GetCount(); ++i, flags >>= 1) {
        const TKRMenuResourceItem& entry = record.items[i];
        if (IsSkippedName(entry.name))
            continue;
        // Going through uint8_t keeps an icon byte of 200 at 200; as a signed byte it would become
        // -56.
        AppendItem(new TKRMenuItem(entry.name, false, (flags & 1) != 0,
                                   static_cast<int16_t>(static_cast<uint8_t>(entry.icon)),
                                   entry.command));
    }
    fLoaded = true;
}

// Gives null for an index outside the list, which lets the accessors below accept -1 or a stale
// index.
TKRMenuItem* TKRPopupItemList::ItemAt(int32_t index) const
{
    if (index < 0 || static_cast<uint32_t>(index) >= fItems.GetCount())
        return nullptr;
    return fItems[static_cast<uint32_t>(index)];
}

void TKRPopupItemList::AppendItem(TKRMenuItem* item) { InsertItem(CountItems(), item); }

// Takes ownership of the item. A negative or too large index appends. If the array cannot grow,
// the item is deleted before the throw, so the caller must not touch it afterwards.
void TKRPopupItemList::InsertItem(int32_t index, TKRMenuItem* item)
{
    if (!item)
        return;
    const uint32_t count = fItems.GetCount();
    const uint32_t at =
        index < 0 || static_cast<uint32_t>(index) > count ? count : static_cast<uint32_t>(index);
    if (!fItems.InsertAt(at, item)) {
        delete item;
        KR_THROW(KRErrOutOfMemory);
    }
}

void TKRPopupItemList::AppendSeparator() { InsertSeparator(CountItems()); }

void TKRPopupItemList::InsertSeparator(int32_t index)
{
    // The single dash is what marks a separator, and the icon handler tests for the same text.
    // Disabled, with command -1.
    TKRMenuItem* separator = new TKRMenuItem(TKRString255("-"), false, true, 0, -1);
    separator->SetEnabled(false);
    InsertItem(index, separator);
}

void TKRPopupItemList::RemoveItem(int32_t index)
{
    TKRMenuItem* item = ItemAt(index);
    if (!item)
        return;
    fItems.RemoveElements(static_cast<uint32_t>(index), 1);
    delete item;
}

void TKRPopupItemList::RemoveAllItems()
{
    for (uint32_t i = 0; i < fItems.GetCount(); ++i)
        delete fItems[i];
    fItems.SetCount(0);
}

int32_t TKRPopupItemList::CountItems() const { return static_cast<int32_t>(fItems.GetCount()); }

// The first match wins. Stored commands are compared, so an item holding -1 is not found under the
// index that GetItemCommand reports for it.
int32_t TKRPopupItemList::FindCommand(int32_t command) const
{
    for (uint32_t i = 0; i < fItems.GetCount(); ++i)
        if (fItems[i]->GetCommand() == command)
            return static_cast<int32_t>(i);
    return -1;
}

const TKRString& TKRPopupItemList::GetItemText(int32_t index) const
{
    const TKRMenuItem* item = ItemAt(index);
    return item ? item->GetText() : EmptyText();
}

bool TKRPopupItemList::IsItemChecked(int32_t index) const
{
    TKRMenuItem* item = ItemAt(index);
    return item && item->IsChecked();
}

bool TKRPopupItemList::IsItemEnabled(int32_t index) const
{
    TKRMenuItem* item = ItemAt(index);
    return item && item->IsEnabled();
}

int16_t TKRPopupItemList::GetItemIcon(int32_t index) const
{
    const TKRMenuItem* item = ItemAt(index);
    return item ? item->GetIconID() : int16_t(0);
}

int32_t TKRPopupItemList::GetItemCommand(int32_t index) const
{
    TKRMenuItem* item = ItemAt(index);
    if (!item)
        return -1;
    const int32_t command = item->GetCommand();
    // An item without a command of its own answers with its position: item 3 holding -1 gives 3.
    // An index outside the list gives -1.
    return command == -1 ? index : command;
}

void TKRPopupItemList::SetItemText(int32_t index, const TKRString& text)
{
    if (TKRMenuItem* item = ItemAt(index))
        item->SetText(text);
}

void TKRPopupItemList::CheckItem(int32_t index, bool checked)
{
    if (TKRMenuItem* item = ItemAt(index))
        item->SetChecked(checked);
}

void TKRPopupItemList::EnableItem(int32_t index, bool enabled)
{
    if (TKRMenuItem* item = ItemAt(index))
        item->SetEnabled(enabled);
}

void TKRPopupItemList::SetItemIcon(int32_t index, int16_t id)
{
    if (TKRMenuItem* item = ItemAt(index))
        item->SetIconID(id);
}

void TKRPopupItemList::SetItemCommand(int32_t index, int32_t command)
{
    if (TKRMenuItem* item = ItemAt(index))
        item->SetCommand(command);
}

// ---- the pop-up

bool TKRPopupItemList::PopUp(uint32_t trackingParam, const TKRPoint& mousePoint, TKRPoint location,
                             int32_t initialItem, int32_t& chosen, KRPopupEventHandler eventHandler,
                             void* callbackData)
{
    if (!fHandler)
        return false;
    int32_t item = -1;
    {
        TPopupWindow popup;
        if (!popup.fWindow || !popup.fContext)
            return false;
        TKRPlatformWindow* window = popup.fWindow;
        IKRGraphicContext* context = popup.fContext.Get();
        // The order matters: the handler is told first, then measures, and only then aligns, since
        // alignment may use the measured cells. With 20-pixel cells stacked vertically, the icon
        // handler moves the menu up by 60 for item 3, placing that item at the requested location.
        fHandler->OnPopupShown(*this, context);
        TKRPoint size = fSize;
        fHandler->MeasureMenu(*this, context, size);
        fHandler->AlignToItem(*this, context, initialItem, location);
        window->SetBounds(TKRRect(location.x, location.y, location.x + size.x, location.y + size.y),
                          0);
        window->ShowWindow(true, false);
        const TKRRect menuBounds(0, 0, size.x, size.y);
        item = initialItem;
        if (!eventHandler) {
            // No event reaches the window while the mouse is tracked: draw it now.
            fHandler->DrawMenu(*this, context, menuBounds, item);
            TKRMouseHoldTracker tracker(trackingParam, mousePoint);
            TKRPoint previous = mousePoint;
            window->ScreenToLocalPoint(previous);
            int32_t previousItem = initialItem;
            // Stays in screen coordinates for the tracker; each pass converts a copy for the
            // handler.
            TKRPoint last = mousePoint;
            while (tracker.ContinueTracking(last)) {
                TKRPoint point = last;
                window->ScreenToLocalPoint(point);
                fHandler->TrackMouse(*this, context, menuBounds, previous, point, previousItem,
                                     item);
                previous = point;
                previousItem = item;
            }
            // When the tracker reports a rest, whatever item the tracking reached is dropped in
            // favour of the initial one.
            if (tracker.HasRested())
                item = initialItem;
        } else {
            // Cleared first, because an earlier pop-up may have left it true and the loop would
            // end at once.
            fDone = false;
            TKRPopupState state;
            state.list = this;
            state.context = context;
            state.menuBounds = menuBounds;
            TKRPoint start = mousePoint;
            window->ScreenToLocalPoint(start);
            state.previousPoint = start;
            state.currentPoint = start;
            state.previousItem = initialItem;
            state.item = initialItem;
            state.window = window;
            state.callback = eventHandler;
            state.callbackData = callbackData;
            state.autoClose = g_KRInterfaceDefaults.popupMenusCloseThemselves;
            KRRunEventLoopUntil(&KRPopupEventCallback, &state, &fDone, nullptr, nullptr);
            item = state.item;
        }
        fHandler->OnPopupHidden(*this, context);
    }
    // Only an item of the list is a choice.
    if (item < 0 || item >= CountItems())
        return false;
    // Written only on success, so a cancelled pop-up leaves the caller's value as it was.
    chosen = item;
    return true;
}

// Drives the menu from events and hands those it does not use to the caller's handler. Timer
// events do both: HandleTimer acts on them and then passes them on.
void KRPopupEventCallback(TKREvent* event, void* userData)
{
    TKRPopupState& state = *static_cast<TKRPopupState*>(userData);
    TKRPlatformEvent* platform = dynamic_cast<TKRPlatformEvent*>(event);
    if (!platform) {
        PassOn(event, state);
        return;
    }
    const bool own = event->window == state.window;
    switch (event->kind) {
    case kTimer:
        HandleTimer(platform, state);
        break;
    case kButtonDown:
        state.buttonDown = true;
        break;
    case kButtonUp:
        // A release counts only after a press was seen here or sampled by HandleTimer. The release
        // of a quick click that opened the menu therefore does not close it.
        if (state.buttonDown)
            state.list->SetDone(true);
        break;
    case kPaint:
        if (own) {
            TKRRect area;
            state.window->BeginPaint(area);
            state.list->GetHandler()->DrawMenu(*state.list, state.context, state.menuBounds,
                                               state.item);
            state.window->EndPaint();
        } else {
            // Paint events for other windows go to the caller, so those windows can still be
            // redrawn while the menu is open.
            PassOn(event, state);
        }
        break;
    case kMouseMoved:
        if (own) {
            state.moved = true;
            state.currentPoint = platform->where;
            Track(state);
        } else {
            PassOn(event, state);
        }
        break;
    case kActivationRefused:
        state.list->SetDone(true);
        break;
    default:
        PassOn(event, state);
        break;
    }
}
