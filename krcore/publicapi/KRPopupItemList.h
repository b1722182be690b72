// The core's self-drawn pop-up menu: a title and an ordered list of items, optionally
// read from a 'CMNU' resource, shown in a borderless platform window of its own. How
// the items look and are hit is the handler's; the list only runs the pop-up.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRCountedPtrHelper.h"
#include "KRFixedString.h"
#include "KRRect.h"

class IKRGraphicContext;
class TKREvent;
class TKRMenuItem;
class TKRPlatformWindow;
class TKRPopupMenuHandler;

using KRPopupEventHandler = void (*)(TKREvent* event, void* callbackData);

class TKRPopupItemList {
public:
    // A menu id below 65535 fills the list from that 'CMNU' resource.
    TKRPopupItemList(uint16_t menuId, TKRPopupMenuHandler* handler);
    ~TKRPopupItemList();
    TKRPopupItemList(const TKRPopupItemList&) = delete;
    TKRPopupItemList& operator=(const TKRPopupItemList&) = delete;

    // A missing resource leaves the list as it is and not loaded. Items named "#" are
    // left out; each item record, added or not, takes the next enable bit.
    void LoadMenuResource(int16_t id);

    // The list takes ownership of the item.
    void AppendItem(TKRMenuItem* item);
    // An index past the end appends.
    void InsertItem(int32_t index, TKRMenuItem* item);
    void AppendSeparator();
    void InsertSeparator(int32_t index);
    void RemoveItem(int32_t index);
    void RemoveAllItems();

    int32_t CountItems() const;
    // -1 when no item has the command.
    int32_t FindCommand(int32_t command) const;
    // Out of range: an empty text, false, 0, -1.
    const TKRString& GetItemText(int32_t index) const;
    bool IsItemChecked(int32_t index) const;
    bool IsItemEnabled(int32_t index) const;
    int16_t GetItemIcon(int32_t index) const;
    // An item without a command (-1) answers its own index.
    int32_t GetItemCommand(int32_t index) const;
    // Out of range changes nothing.
    void SetItemText(int32_t index, const TKRString& text);
    void CheckItem(int32_t index, bool checked);
    void EnableItem(int32_t index, bool enabled);
    void SetItemIcon(int32_t index, int16_t id);
    void SetItemCommand(int32_t index, int32_t command);

    void SetHandler(TKRPopupMenuHandler* handler) { fHandler = handler; }
    TKRPopupMenuHandler* GetHandler() const { return fHandler; }
    void SetSize(const TKRPoint& size) { fSize = size; }
    const TKRPoint& GetSize() const { return fSize; }
    const TKRString255& GetTitle() const { return fTitle; }
    void SetTitle(const TKRString& title) { fTitle = title; }
    bool IsLoaded() const { return fLoaded; }

    // Shows the list at location (moved so that the initial item lies there) and lets
    // the mouse choose. Without an event handler the mouse is tracked from mousePoint
    // until a held press is released; with one a nested event loop runs and passes it
    // every event the pop-up does not take. True, with chosen set, only for an item
    // of the list; chosen is left alone otherwise.
    bool PopUp(uint32_t trackingParam, const TKRPoint& mousePoint, TKRPoint location,
               int32_t initialItem, int32_t& chosen, KRPopupEventHandler eventHandler,
               void* callbackData);

    // Ends a running event-driven pop-up.
    void SetDone(bool done) { fDone = done; }
    bool IsDone() const { return fDone; }

private:
    TKRMenuItem* ItemAt(int32_t index) const;

    TKRString255 fTitle;
    TKRArray<TKRMenuItem*> fItems; // owned
    TKRPopupMenuHandler* fHandler; // not owned
    bool fLoaded;
    TKRPoint fSize;
    bool fDone;
};

// What an event-driven pop-up keeps between events.
struct TKRPopupState {
    TKRPopupItemList* list = nullptr;
    IKRGraphicContext* context = nullptr;
    TKRRect menuBounds = TKRRect(0, 0, 0, 0);
    TKRPoint previousPoint = TKRPoint(0, 0);
    TKRPoint currentPoint = TKRPoint(0, 0);
    int32_t previousItem = -1;
    int32_t item = -1;
    TKRPlatformWindow* window = nullptr;
    KRPopupEventHandler callback = nullptr;
    void* callbackData = nullptr;
    uint32_t hoverTime = 0;
    bool hoverStarted = false;
    bool hoverUsed = false;
    bool buttonDown = false;
    bool autoClose = false;
    uint32_t autoCloseTime = 0;
    bool autoCloseStarted = false;
    bool moved = false;
};

// Event times are ticks: 50 ms and 600 ms, rounded up.
constexpr uint32_t KRPopupHoverTicks = 4;
constexpr uint32_t KRPopupAutoCloseTicks = 38;

// The nested loop's handler of an event-driven pop-up; userData is its TKRPopupState.
void KRPopupEventCallback(TKREvent* event, void* userData);
