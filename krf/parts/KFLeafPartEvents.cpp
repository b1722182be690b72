// The cursor, the mouse, clicks, the contextual menu, drag tracking, activation and
// the mouse-over part.
#include "parts/KFLeafPart.h"

#include "KRCursor.h"
#include "KRException.h"
#include "KRResourceFile.h"
#include "controls/KFWebLink.h"
#include "menus/KFContextualMenuAction.h"
#include "parts/KFDropArea.h"
#include "windows/KFWindow.h"

namespace {

// The cell is created on first use and holds a counted reference, so the part under the mouse
// stays alive until another part or null is stored.
TKRCountedPtr<TKFLeafPart>& MouseOverCell()
{
    static TKRCountedPtr<TKFLeafPart> part;
    return part;
}

} // namespace

// ---- the cursor and the mouse

int32_t TKFLeafPart::GetCursorAt(const TKRPoint&, int32_t& cursorID)
{
    // The part's own cursor wins over the link cursor, and 0 stands for no cursor. The answer
    // travels in cursorID; the return value is 0 in every case.
    if (fPartInfo.cursorID != 0)
        cursorID = fPartInfo.cursorID;
    else if (fWebLink && !fWebLink->IsEmpty())
        cursorID = KFLinkCursorID;
    else
        cursorID = 0;
    return 0;
}

bool TKFLeafPart::HasCursorAt(const TKRPoint& point, TKRPlatformEvent*)
{
    int32_t cursorID = 0;
    GetCursorAt(point, cursorID);
    return cursorID != 0;
}

void TKFLeafPart::SetCursorFrom(const TKRPoint& point)
{
    int32_t cursorID = 0;
    GetCursorAt(point, cursorID);
    // A part without a cursor gets the arrow, so the shape of the part the mouse came from does
    // not linger.
    KRSetCursorShape(cursorID != 0 ? cursorID : KRCursorArrow);
}

void TKFLeafPart::UpdateCursor()
{
    // The mouse position through the input source, which tests script.
    TKRPoint where = KRInputMousePosition();
    ScreenToLocalPoint(where);
    SetCursorFrom(where);
}

// The delegate is asked first, then the part's own cursor. This code makes no hit test of its own,
// and it leaves out untouched when it returns false.
bool TKFLeafPart::FindMouseTarget(const TKRPoint& point, TKRPlatformEvent* event,
                                  TKRCountedPtr<TKFLeafPart>& out)
{
    if (!IsEnabled() || !IsVisible())
        return false;
    bool found = fDelegate && fDelegate->HasCursorAt(this, point, event);
    if (!found)
        found = HasCursorAt(point, event);
    if (found)
        TKRCountedPtrOut<TKFLeafPart>(&out).Assign(this);
    return found;
}

void TKFLeafPart::MouseEnter(const TKRPoint& point, TKRPlatformEvent* event)
{
    // Registered before MouseEntered runs, so code called from there already finds this part
    // through KFGetMouseOverPart.
    KFSetMouseOverPart(this);
    MouseEntered(point, event);
}

void TKFLeafPart::MouseEntered(const TKRPoint& point, TKRPlatformEvent*) { SetCursorFrom(point); }

void TKFLeafPart::MouseMoved(const TKRPoint& point, TKRPlatformEvent*) { SetCursorFrom(point); }

void TKFLeafPart::MouseMove(const TKRPoint& point, TKRPlatformEvent* event)
{
    MouseMoved(point, event);
}

void TKFLeafPart::MouseExit(TKRPlatformEvent* event)
{
    // A delegate replaces MouseExited entirely, unlike a mouse down, which comes back to the part
    // when the delegate leaves it unhandled. The mouse-over cell is not cleared here.
    if (fDelegate)
        fDelegate->MouseExited(this, event);
    else
        MouseExited(event);
}

// ---- clicks

void TKFLeafPart::DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                    TKRPlatformEvent* event)
{
    // Reset first, so a disabled part reports the default pair and not the caller's old value.
    result = TKFFlagPair();
    if (!IsEnabled())
        return;
    // A first responder that will not resign takes the click.
    if (AcceptsFirstResponder() && !BecomeFirstResponder()) {
        result = TKFFlagPair(true, true);
        return;
    }
    TKRCountedPtr<IKRGraphicContext> context;
    GetDrawingContextRef(context);
    // Binding changes the origin and clip, so they are saved beforehand and restored when this
    // pointer goes out of scope. It stays null when there is no context to save.
    TKROwnedPtr<TKRSaveOriginAndClip> saved;
    if (context)
        saved = new TKRSaveOriginAndClip(context);
    BindGraphicContext(context);
    if (fDelegate)
        result = fDelegate->MouseDown(this, point, event);
    if (!result.IsHandled())
        HandleMouseDown(result, point, event);
}

void TKFLeafPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint&, TKRPlatformEvent*)
{
    if (fWebLink && !fWebLink->IsEmpty()) {
        // Only web and mail links reach the shell; the click counts as taken either way.
        KFOpenWebLink(*fWebLink);
        result = TKFFlagPair(true, true);
        return;
    }
    result = TKFFlagPair();
}

bool TKFLeafPart::HandleContextClick(const TKRPoint& point, TKRPlatformEvent* event)
{
    if (fDelegate && fDelegate->ContextClick(this, point, event))
        return true;
    return ShowContextualMenu(point, event);
}

namespace {

// Puts the thread's current resource file back, and closes a file that was opened
// only for the menu, on every path out.
class TKFMenuFileScope {
public:
    explicit TKFMenuFileScope(int32_t fileReference) : fOpened(nullptr)
    {
        // A reference of -1 means no file: the current resource file then stays as it is.
        if (fileReference == -1)
            return;
        bool wasOpen = false;
        TKRResourceFile* file = KRReopenRecordedFile(static_cast<uint32_t>(fileReference), wasOpen);
        if (!file)
            return;
        // A file that had to be reopened is current by being opened.
        if (wasOpen)
            KRSetCurrentResourceFile(file);
        else
            fOpened = file;
    }
    void CloseOpened()
    {
        // Clearing the pointer lets the destructor call this again after an explicit close without
        // deleting the file twice.
        delete fOpened;
        fOpened = nullptr;
    }
    // The file opened for the menu closes before the saved one is current again.
    ~TKFMenuFileScope() { CloseOpened(); }
    TKFMenuFileScope(const TKFMenuFileScope&) = delete;
    TKFMenuFileScope& operator=(const TKFMenuFileScope&) = delete;

private:
    // Declared first so that it is constructed before the constructor body switches files, and
    // destroyed after the destructor body has closed the opened one. Reordering the work would
    // lose the saved file.
    TKRSaveResourceFile fRestore;
    TKRResourceFile* fOpened;
};

} // namespace

// Returns false only when the part has no menu. A mouse position outside the bounds, or a menu
// that could not be loaded, still counts as a handled click.
bool TKFLeafPart::ShowContextualMenu(const TKRPoint&, TKRPlatformEvent*)
{
    const int16_t menuID = fPartInfo.contextualMenuID;
    if (menuID == -1)
        return false;
    // The mouse position through the input source, which tests script.
    TKRPoint where = KRInputMousePosition();
    ScreenToLocalPoint(where);
    TKRRect bounds;
    GetLocalBounds(bounds);
    if (!bounds.Contains(where))
        return true;
    TKRCountedPtr<TKFLeafPart> window;
    GetBaseWindow(window);
    if (window)
        if (IKFWindow* windowSide = window->GetWindowInterface())
            windowSide->BringToFront();
    TKRCountedPtr<TKFMenu> menu;
    {
        TKFMenuFileScope files(fSourceFileRef);
        if (fMenuIsFrameworkDrawn) {
            // A TKRException from the framework menu only leads to the ordinary loader below. An
            // exception from that second load leaves the method, and the file scope cleans up on
            // the way.
            try {
                KFLoadFrameworkMenu(menuID, menu);
            } catch (const TKRException&) {
                menu = nullptr;
            }
        }
        if (!menu)
            KFLoadMenuBarMenu(menuID, menu);
        files.CloseOpened();
        if (menu) {
            // The point was made local for the bounds test; the action is given screen
            // coordinates, so it is converted back.
            LocalToScreenPoint(where);
            // The queue takes the new action's first reference.
            PostAction(new TKFContextualMenuAction(menu, this, where));
        }
    }
    return true;
}

bool TKFLeafPart::HandleMiddleClick(const TKRPoint& point, TKRPlatformEvent* event)
{
    if (fDelegate && fDelegate->MiddleClick(this, point, event))
        return true;
    return DoMiddleClick(point, event);
}

void TKFLeafPart::HandleMouseWheel(const TKRPoint& point, const TKRPoint& globalPoint,
                                   int16_t delta)
{
    if (!IsEnabled() || !IsVisible())
        return;
    // A delegate that returns true ends the handling; otherwise the wheel turns into a part
    // message.
    if (fDelegate && fDelegate->MouseWheel(this, point, globalPoint, delta))
        return;
    SendWheelMessage(point, globalPoint, delta);
}

void TKFLeafPart::SendWheelMessage(const TKRPoint&, const TKRPoint&, int16_t delta)
{
    // The message carries the address of this local value, which is valid only until
    // SendPartMessage returns. A receiver must copy what it wants to keep. The delta is widened to
    // match the int32 tag.
    TKFTypedValue value = {KFValueTypeInt32, static_cast<int32_t>(delta)};
    SendPartMessage(KFPartMessageWheel, reinterpret_cast<intptr_t>(&value));
}

// ---- drag tracking

void TKFLeafPart::TrackDragOver(const TKRPoint& point, const TKRPoint& previousPoint,
                                const TKRArray<uint32_t>& flavors, int32_t phase)
{
    if (!IsVisible())
        return;
    if (phase == 0) {
        DragEntered(point, flavors);
        return;
    }
    if (phase == 1) {
        DragExited(flavors);
        return;
    }
    // Phases other than 0 and 1 are moves, sorted by comparing two points. With bounds (0, 0, 100,
    // 50), going from (120, 10) to (90, 10) is an entry. The last branch also takes a move with
    // both points outside.
    TKRRect bounds;
    GetLocalBounds(bounds);
    const bool inNow = bounds.Contains(point);
    const bool inBefore = bounds.Contains(previousPoint);
    if (inNow && !inBefore)
        DragEntered(point, flavors);
    else if (!inNow && inBefore)
        DragExited(flavors);
    else
        DragMoved(point, flavors);
}

// Without out nothing happens at all. When command 0 is disabled, *out is cleared, but flavor and
// accept keep the caller's values.
void TKFLeafPart::FindDropTarget(const TKRPoint& point, TKFDropArea*, TKFDropCandidate* candidate,
                                 uint32_t& flavor, TKRCountedPtr<TKFDropArea>* out, bool& accept)
{
    if (!out)
        return;
    if (IsCommandEnabled(0))
        OfferDropArea(point, candidate, flavor, out, accept);
    else
        *out = nullptr;
}

// ---- activation and focus

void TKFLeafPart::SetWindowActive(bool active)
{
    // The delegate hears of the change before the part's own active state is set; here both steps
    // run.
    if (fDelegate)
        fDelegate->WindowActivated(this, active);
    SetActiveState(active);
}

// Focus is recorded twice, globally and in the window. Each record is tested on its own, since the
// window may remember this part while the global responder is another. Where this part holds one,
// the window takes over; without a window the global record becomes null.
void TKFLeafPart::ReleaseFocus()
{
    TKFLeafPart* window = GetTopBaseWindowPtr();
    if (KFGetFirstResponderPtr() == AsResponder())
        KFSetFirstResponder(window ? window->AsResponder() : nullptr);
    if (!window)
        return;
    IKFWindow* windowSide = window->GetWindowInterface();
    if (windowSide && windowSide->GetFirstResponderPart() == AsResponder())
        windowSide->SetFirstResponderPart(window->AsResponder());
}

IKFResponder* TKFLeafPart::GetResponder() { return AsResponder()->AsInterface(); }

// ---- the mouse-over part

void KFSetMouseOverPart(TKFLeafPart* part) { MouseOverCell() = part; }

void KFGetMouseOverPart(TKRCountedPtr<TKFLeafPart>& out)
{
    TKRCountedPtrOut<TKFLeafPart>(&out).Assign(MouseOverCell().Get());
}

// Hands out a plain pointer without a reference: it may dangle once the cell is set to another
// part. Callers that keep the part should use KFGetMouseOverPart.
TKFLeafPart* KFGetMouseOverPartPtr() { return MouseOverCell().Get(); }
