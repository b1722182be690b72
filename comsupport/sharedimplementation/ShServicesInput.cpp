// The cursor, object, network, menu, window and input services.
#include "KRCursor.h"
#include "KRDynamicString.h"
#include "KREvent.h"
#include "KRException.h"
#include "KRIdleTimer.h"
#include "KRMenuBar.h"
#include "KRPlatform.h"
#include "KRSocket.h"
#include "core/KFApplication.h"
#include "core/KFCode.h"
#include "menus/KFMenu.h"
#include "parts/KFLeafPart.h"
#include "parts/KFPartRegistry.h"
#include "sharedimplementation/ShAction.h"
#include "sharedimplementation/ShServices.h"
#include "toolbars/KFToolbarPart.h"
#include "windows/KFAlert.h"

namespace {

// Has no fields of its own, and its calls go straight to KR functions. Two instances therefore do
// not track separately which of them hid the cursor.
class ShCursorServices final : public TShService<IShCursorServices> {
public:
    using TShService::TShService;
    void HideCursor() override { KRHideCursor(); }
    void ShowCursor() override { KRShowCursor(); }
    void ResetCursor() override { KRResetCursorVisibility(); }
    void SetCursorPosition(const TKRPoint& where) override { KRSetCursorPosition(where); }
    void SetCursor(int32_t kind) override { KRSetCursorShape(kind); }
    // Hands out a raw pointer and keeps no reference to it. Any null from KRNewCursor is reported
    // as KRErrOutOfMemory, whatever its cause.
    KRErr NewCursor(int32_t id, TKRCursor** out) override
    {
        if (!out)
            return KRErrInvalidArgument;
        *out = KRNewCursor(id);
        return *out ? KRNoErr : KRErrOutOfMemory;
    }
};

class ShObjectServices final : public TShService<IShObjectServices> {
public:
    using TShService::TShService;
    // Success is judged by whether out was filled, since the result of KFCreateDefaultPart is not
    // used. A caller that passes mustExist as false still has to expect KRErrNoImplementation.
    KRErr MakeObject(const TKRString& className, int32_t extension, TKRCountedPtr<TKFLeafPart>* out,
                     bool mustExist) override
    {
        if (!out)
            return KRErrInvalidArgument;
        KFCreateDefaultPart(className, extension, out, mustExist);
        return *out ? KRNoErr : KRErrNoImplementation;
    }
};

class ShNetworkServices final : public TShService<IShNetworkServices> {
public:
    using TShService::TShService;
    // Winsock requires a startup before its other calls, and neither GetHostName nor NewSocket
    // here performs one, so call this first. KRNoErr means that the startup was attempted, not
    // that it worked.
    KRErr StartNetwork() override
    {
        KRStartWinsock();
        return KRNoErr;
    }
    KRErr GetHostName(TKRString& name) override
    {
        KRGetHostName(name);
        return KRNoErr;
    }
    // The return value covers just the null check on out; test *out before using the socket.
    KRErr NewSocket(TKRCountedPtr<IKRSocket>* out) override
    {
        if (!out)
            return KRErrInvalidArgument;
        KRNewSocket(*out);
        return KRNoErr;
    }
};

// Most methods forward to the KR menu functions, the tool command methods to the toolbar code, and
// the two that return counted menu objects to Sh helpers. Menus are addressed by id and position,
// commands by number.
class ShMenuServices final : public TShService<IShMenuServices> {
public:
    using TShService::TShService;
    void SetCommandState(int32_t command, bool enabled, bool marked) override
    {
        KRSetCommandState(command, enabled, marked);
    }
    void EnableCommand(int32_t command, bool enabled) override
    {
        KREnableCommand(command, enabled);
    }
    KRErr MakeMenuItem(const TKRMenuItemInfo& info, TKRCountedPtr<TKFMenu>* out) override
    {
        return ShMakeMenuItem(Self(), info, out);
    }
    void FindMenuCommand(int32_t command, int16_t* menuId, int16_t* index) override
    {
        // Locals receive the answer, so a caller interested in one half may pass null for the
        // other. Starting them at 0 gives a defined 0, 0 if the lookup writes nothing.
        int16_t id = 0, position = 0;
        KRFindMenuCommand(command, id, position);
        if (menuId)
            *menuId = id;
        if (index)
            *index = position;
    }
    int32_t GetItemCommand(int16_t menuId, int16_t position) override
    {
        return KRGetItemCommand(menuId, position);
    }
    void RemoveMenuItem(int16_t menuId, int16_t position) override
    {
        KRRemoveMenuItem(menuId, position);
    }
    void InsertMenuItem(int16_t menuId, const TKRString& text, int16_t position, int32_t command,
                        uint8_t flags) override
    {
        KRInsertMenuItem(menuId, text, position, command, flags);
    }
    int16_t InsertMenuFromResource(int16_t parentId, const TKRString& text, int16_t resourceId,
                                   int16_t position) override
    {
        // The core asks the registered bars in turn until one has the parent.
        return KRInsertMenuFromResource(parentId, text, resourceId, position);
    }
    int16_t CountMenuItems(int16_t menuId) override { return KRCountMenuItems(menuId); }
    KRErr FindMenu(int16_t menuId, TKRCountedPtr<TKRMenu>* out) override
    {
        return ShFindMenu(Self(), menuId, out);
    }
    // Does nothing when there is no application object, and the caller is not told.
    void MarkMenusDirty() override
    {
        if (TKFApplication* application = KFGetApplication())
            application->SetMenusDirty();
    }
    void EnableToolCommand(int32_t command, bool enabled) override
    {
        KFEnableToolbarCommand(command, enabled);
    }
    int32_t GetSelectedToolCommand() override { return KFGetGlobalSelectedCommand(); }
    void SelectToolCommand(int32_t command, bool redraw) override
    {
        KFSelectGlobalCommand(command, redraw);
    }
    // As with MarkMenusDirty, the request is silently dropped when no application object exists.
    void PostRebuildMenus() override
    {
        if (TKFApplication* application = KFGetApplication())
            application->PostRebuildMenus();
    }
};

// The creating methods differ in what KRNoErr promises. LoadPart and CreateRegisteredPart turn a
// missing part into KRErrNoImplementation, while LoadPartTree and ReadPart return KRNoErr once out
// is non-null, so their callers must look at *out themselves.
class ShWindowServices final : public TShService<IShWindowServices> {
public:
    using TShService::TShService;
    // Loads a part from a resource, gives it an initial integer value and returns it through its
    // IKFPart interface. When nothing loads, *out stays null and the value is not used.
    KRErr LoadPart(uint32_t type, int16_t id, int32_t value, TKRCountedPtr<IKFPart>* out) override
    {
        if (!out)
            return KRErrInvalidArgument;
        *out = nullptr;
        TKRCountedPtr<TKFLeafPart> part;
        KFLoadPartFromResource(type, id, &part, false);
        if (!part)
            return KRErrNoImplementation;
        // The value is passed by address, so the type constant must match the int32_t that the
        // pointer refers to.
        part->SetValue(&value, KFValueTypeInt32, false, false);
        *out = part->AsPart();
        return KRNoErr;
    }
    KRErr LoadPartTree(uint32_t type, int16_t id, TKRCountedPtr<TKFLeafPart>* out) override
    {
        if (!out)
            return KRErrInvalidArgument;
        ShLoadPartTree(type, id, out);
        return KRNoErr;
    }
    KRErr MakeDialog(TKRCountedPtr<IKFDialogPart>* out, int16_t dialogId, bool floating,
                     const void* initialData, const void* items, uint32_t itemCount) override
    {
        return ShMakeDialog(Self(), out, dialogId, floating, initialData, items, itemCount);
    }
    KRErr MakeToolGroup(TKRCountedPtr<TKFToolGroup>* out, int16_t resourceId, uint32_t resourceType,
                        uint32_t prefsKey, float scale) override
    {
        return ShMakeToolGroup(Self(), out, resourceId, resourceType, prefsKey, scale);
    }
    KRErr ReadPart(TKRiostream& stream, TKRCountedPtr<TKFLeafPart>* out) override
    {
        if (!out)
            return KRErrInvalidArgument;
        KFReadPartFromStream(stream, *out);
        return KRNoErr;
    }
    KRErr CreateRegisteredPart(const TKRString& className, TKRiostream& stream,
                               TKRCountedPtr<TKFLeafPart>* out) override
    {
        if (!out)
            return KRErrInvalidArgument;
        // The extension argument is fixed at 0 here, whereas MakeObject lets its caller choose
        // one.
        KFCreateRegisteredPart(className, 0, stream, out);
        return *out ? KRNoErr : KRErrNoImplementation;
    }
    int32_t ShowAlert(const TKRString& message) override { return KFShowAlert(message); }
};

// How a watched press ended.
struct TPressOutcome {
    // The starting values describe a press that lasts the full time in place. A release clears
    // stillDown and a move clears stayed; the loop stops at either, so both are not false
    // together.
    bool stillDown = true;
    bool stayed = true;
};

// Polls while a button is down, until the time passes or the mouse leaves the one-pixel
// square around where it was.
TPressOutcome WatchPress(uint32_t ticks)
{
    TPressOutcome outcome;
    // The tick source: the system's count unless a script replaced it.
    const uint32_t start = KRCurrentTick();
    // The reference point is the mouse position when the watch begins, which may differ from where
    // the button went down.
    const TKRPoint at = KRInputMousePosition();
    // With the mouse at (10, 20) the corners are (9, 19) and (11, 21).
    const TKRRect square(at.x - 1, at.y - 1, at.x + 1, at.y + 1);
    // The loop has no wait in it and keeps the calling thread here until one of the three exits is
    // taken.
    for (;;) {
        // The release is tested first, so a button already up counts as released even if the time
        // has also run out or the mouse has moved.
        if (!KRIsStillDown()) {
            outcome.stillDown = false;
            break;
        }
        // Unsigned subtraction keeps the elapsed time right when the tick count wraps: from
        // 0xFFFFFFF0 to 0x00000010 is 0x20, or 32 ticks. With ticks at 0 a button still down ends
        // the watch here on the first pass.
        if (KRCurrentTick() - start >= ticks)
            break;
        if (!square.Contains(KRInputMousePosition())) {
            outcome.stayed = false;
            break;
        }
    }
    return outcome;
}

// The three press tests block while WatchPress polls, and a call starts its own watch at the
// current time and position. Asking a second question about the same press therefore measures from
// the later moment, not from the original button press.
class ShInputServices final : public TShService<IShInputServices> {
public:
    using TShService::TShService;
    // Wraps the component's action in a new ShAction and hands it to the application's PostAction;
    // no pointer to it is kept here. Without an application nothing is created, and a null action
    // returns the plain value 1.
    KRErr PostComponentAction(IShComponentAction* action, int32_t command,
                              TKFActionResponder* target) override
    {
        if (!action)
            return 1;
        TKFApplication* application = KFGetApplication();
        if (!application)
            return KRErrBadParameter;
        application->PostAction(new ShAction(action, command, target));
        return KRNoErr;
    }
    KRErr StartTrackingAction(IShTrackingObject* tracker, int32_t command,
                              TKFActionResponder* target, IKFPart* part, int32_t value) override
    {
        return ShStartTrackingAction(Self(), tracker, command, target, part, value);
    }
    uint8_t IsAltDown() override { return KRInputModifierState().alt; }
    uint8_t IsShiftDown() override { return KRInputModifierState().shift; }
    // Packs two keys into one number, control in the low byte and shift in the high byte. With
    // flags of 1, control alone gives 0x0001, shift alone 0x0100 and both 0x0101, so a caller that
    // wants control by itself must mask the low byte.
    uint16_t IsControlDown() override
    {
        const KRModifierState state = KRInputModifierState();
        return static_cast<uint16_t>(state.control | (state.shift << 8));
    }
    uint8_t GetExtraModifier() override { return KRInputModifierState().reserved; }
    // True when ShHeldInPlaceTicks pass with the button down and the mouse still inside the
    // square. A non-zero extra modifier answers false at once, without polling.
    bool IsHeldInPlace() override
    {
        if (GetExtraModifier())
            return false;
        const TPressOutcome outcome = WatchPress(ShHeldInPlaceTicks);
        return outcome.stillDown && outcome.stayed;
    }
    // True when the button comes up before the time limit and before the mouse leaves the square.
    // Here a non-zero extra modifier answers true at once, the reverse of the other two press
    // tests.
    bool IsClick() override
    {
        if (GetExtraModifier())
            return true;
        const TPressOutcome outcome = WatchPress(ShClickTicks);
        return !outcome.stillDown && outcome.stayed;
    }
    // True when the mouse leaves the square with the button still down before ShDragStartTicks
    // pass. Holding still until the limit gives false, so a slow drag that begins later is not
    // recognised by this call.
    bool IsDragStart() override
    {
        if (GetExtraModifier())
            return false;
        const TPressOutcome outcome = WatchPress(ShDragStartTicks);
        return outcome.stillDown && !outcome.stayed;
    }
};

} // namespace

// This and the functions below are how other source files get at the classes above, which are
// hidden in the unnamed namespace.
void ShMakeCursorServices(TKRCountedPtr<IShCursorServices>& out, ShUtilities* host)
{
    ShMakeService<ShCursorServices>(out, host);
}

void ShMakeObjectServices(TKRCountedPtr<IShObjectServices>& out, ShUtilities* host)
{
    ShMakeService<ShObjectServices>(out, host);
}

void ShMakeNetworkServices(TKRCountedPtr<IShNetworkServices>& out, ShUtilities* host)
{
    ShMakeService<ShNetworkServices>(out, host);
}

void ShMakeMenuServices(TKRCountedPtr<IShMenuServices>& out, ShUtilities* host)
{
    ShMakeService<ShMenuServices>(out, host);
}

void ShMakeWindowServices(TKRCountedPtr<IShWindowServices>& out, ShUtilities* host)
{
    ShMakeService<ShWindowServices>(out, host);
}

// The host is passed to the new service; the caller receives the interface through out, not
// through a return value.
void ShMakeInputServices(TKRCountedPtr<IShInputServices>& out, ShUtilities* host)
{
    ShMakeService<ShInputServices>(out, host);
}
