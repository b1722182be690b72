// The nestable event loop, the dispatcher of every window procedure, the
// message-range hooks and the loop's timer.
#include <windows.h>

#include "KRMemMgr.h"
#include "KRPlatform.h"
#include "TWIN_KRPlatformEvent.h"

namespace {

// What the innermost running loop installed.
struct KRInstalledLoop {
    KREventCallback handler;
    void* userData;
    TKRPlatformWindow* modalWindow;
};

KRInstalledLoop g_installed = {nullptr, nullptr, nullptr};
uint32_t g_depth = 0;
// Set by the pump and stamped on the records that window procedures dispatch.
uint32_t g_lastMessageTime = 0;
// Newest first; the list owns its nodes.
KRMessageHook* g_hooks = nullptr;

// Only zero or not matters to the pump: zero polls, anything else waits for a message. It is not
// the timer's interval.
uint32_t g_idlePeriod = 10;
bool g_timerRunning = false;
// The timer is timer 1 of the main frame; while no frame exists a thread timer
// keeps the loop turning instead.
HWND g_timerWindow = nullptr;
UINT_PTR g_threadTimer = 0;
constexpr UINT_PTR KRLoopTimerId = 1;

constexpr uint32_t KRFirstKeyMessage = 256;
constexpr uint32_t KRLastKeyMessage = 264;
constexpr uint32_t KRFirstMouseMessage = 512;
constexpr uint32_t KRLastMouseMessage = 521;
constexpr uint32_t KRSwallowedKind = 0x80000000u;

void Deliver(KREventCallback handler, void* userData, TKREvent* event)
{
    if (handler)
        handler(event, userData);
}

// Puts the outer loop's state back also when a handler breaks its promise and
// throws.
class KRLoopScope {
public:
    // fSaved copies the outer loop's state before the body replaces it. Only the outermost loop
    // starts the timer, and a timer already running keeps its idle period.
    KRLoopScope(KREventCallback handler, void* userData, TKRPlatformWindow* modal, bool* running)
        : fSaved(g_installed), fRunning(running)
    {
        ++g_depth;
        if (g_depth == 1 && !g_timerRunning)
            KRStartEventTimer(10);
        g_installed = {handler, userData, modal};
        if (fRunning)
            *fRunning = true;
    }
    // Leaving the outermost loop stops the timer even if it was started before the loop.
    ~KRLoopScope()
    {
        if (fRunning)
            *fRunning = false;
        if (g_depth == 1)
            KRStopEventTimer();
        g_installed = fSaved;
        --g_depth;
    }
    KRLoopScope(const KRLoopScope&) = delete;
    KRLoopScope& operator=(const KRLoopScope&) = delete;

private:
    KRInstalledLoop fSaved;
    bool* fRunning;
};

} // namespace

void KRRunEventLoopUntil(KREventCallback handler, void* userData, const bool* done, bool* running,
                         TKRPlatformWindow* modalWindow)
{
    KRLoopScope scope(handler, userData, modalWindow, running);
    // The quit message ends the loop through the caller's flag, which is therefore
    // never a constant however the caller sees it.
    bool* flag = const_cast<bool*>(done);
    while (!*flag) {
        // Posted events go before system messages, one per turn, so the flag is checked again
        // after each. The loop owns an event it has taken and deletes it after delivery.
        if (TKREvent* posted = KRTakePostedEvent()) {
            Deliver(handler, userData, posted);
            delete posted;
        } else {
            KRPumpOneMessage(handler, userData, flag);
        }
    }
}

// Handles at most one message. The handler passed here gets only the empty event of an idle poll;
// dispatched messages reach the installed handler through KRDispatchPlatformMessage.
void KRPumpOneMessage(KREventCallback handler, void* userData, bool* done)
{
    MSG message;
    if (g_idlePeriod != 0) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        // Zero is the quit message and -1 an error that leaves no message to dispatch, so both end
        // the loop.
        if (got == 0 || got == -1) {
            *done = true;
            return;
        }
    } else if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        MSG cleared = {};
        TWIN_KRPlatformEvent empty(cleared, false);
        Deliver(handler, userData, &empty);
        return;
    } else if (message.message == WM_QUIT) {
        // Dispatching it would drop it; it ends this loop as in the waiting pump.
        *done = true;
        return;
    }
    // Must precede the dispatch, since the window procedure it runs may build a record with this
    // time.
    g_lastMessageTime = message.time;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

// Returns true when default processing is wanted or no handler is installed. The result stays 0
// unless the message gets as far as the framework handler.
bool KRDispatchPlatformMessage(int32_t* result, HWND window, uint32_t message, uint32_t wParam,
                               int32_t lParam)
{
    *result = 0;
    // These messages are answered at once, without hooks or handler.
    switch (message) {
    case WM_ERASEBKGND:
    case WM_GETMINMAXINFO:
        return false;
    case WM_NCCALCSIZE:
    case WM_MDIDESTROY:
        return true;
    default:
        break;
    }
    MSG record = {};
    record.hwnd = window;
    record.message = message;
    record.wParam = wParam;
    record.lParam = lParam;
    record.time = g_lastMessageTime;
    TWIN_KRPlatformEvent event(record, false);
    bool verdict = event.defaultProcessing != 0;
    // Only the first hook whose range holds the message is called, so the newest wins. With 256 to
    // 264 added first and 256 to 256 later, message 256 reaches only the later hook and 260 the
    // earlier. Nothing reads the hook after its callback returns, so a callback may remove its own
    // hook.
    for (KRMessageHook* hook = g_hooks; hook; hook = hook->next) {
        if (hook->firstMessage <= message && message <= hook->lastMessage) {
            verdict = hook->callback(&event.record, &event, hook->userData) != 0;
            // A swallowed message skips the framework handler and leaves the result 0.
            if (event.kind & KRSwallowedKind)
                return false;
            break;
        }
    }
    const bool handled = KRCallFrameworkHandler(&event);
    *result = event.result;
    return verdict || !handled;
}

// Uses the innermost loop's handler; false means that no loop has installed one.
bool KRCallFrameworkHandler(TKRPlatformEvent* event)
{
    if (!g_installed.handler)
        return false;
    g_installed.handler(event, g_installed.userData);
    return true;
}

// Takes at most one waiting message, keys before mouse, and never blocks. It goes straight to the
// handler, past the hooks, the window procedure and TranslateMessage.
void KRHandleOneInputEvent()
{
    MSG message;
    if (!PeekMessageW(&message, nullptr, KRFirstKeyMessage, KRLastKeyMessage, PM_REMOVE) &&
        !PeekMessageW(&message, nullptr, KRFirstMouseMessage, KRLastMouseMessage, PM_REMOVE))
        return;
    TWIN_KRPlatformEvent event(message, false);
    KRCallFrameworkHandler(&event);
}

// The new hook goes to the front and so takes precedence over older ones with overlapping ranges.
// The user data stays the caller's to free.
KRMessageHook* KRAddMessageHook(KRMessageHookCallback callback, uint32_t firstMessage,
                                uint32_t lastMessage, void* userData)
{
    auto* hook = static_cast<KRMessageHook*>(KRAllocate(sizeof(KRMessageHook)));
    hook->next = g_hooks;
    hook->callback = callback;
    hook->firstMessage = firstMessage;
    hook->lastMessage = lastMessage;
    hook->userData = userData;
    g_hooks = hook;
    return hook;
}

// Removes only the newest match, so a pair added twice must be removed twice. Walking the links
// rather than the nodes lets the head be unlinked like any other. The pointer KRAddMessageHook
// returned is dead afterwards.
void KRRemoveMessageHook(KRMessageHookCallback callback, void* userData)
{
    for (KRMessageHook** link = &g_hooks; *link; link = &(*link)->next) {
        KRMessageHook* hook = *link;
        if (hook->callback == callback && hook->userData == userData) {
            *link = hook->next;
            KRFree(hook);
            return;
        }
    }
}

namespace {

// A public range hook: its callback and user data ride as the platform hook's user data.
struct KRRangeHookRecord {
    KRMessageRangeCallback callback;
    void* userData;
};

// A nonzero answer from the callback swallows the message through the kind bit that the dispatcher
// tests; zero lets it go on with the event's own default-processing flag.
uint8_t CallRangeHook(const MSG* record, TWIN_KRPlatformEvent* event, void* userData)
{
    const auto* hook = static_cast<const KRRangeHookRecord*>(userData);
    if (!hook->callback(record->message, record->wParam, record->lParam, hook->userData))
        return event->defaultProcessing;
    event->kind |= KRSwallowedKind;
    return 0;
}

} // namespace

// The record lives until KRRemoveMessageRangeHook frees it; KRRemoveMessageHook alone frees just
// the node.
void KRAddMessageRangeHook(KRMessageRangeCallback callback, uint32_t first, uint32_t last,
                           void* userData)
{
    auto* record = static_cast<KRRangeHookRecord*>(KRAllocate(sizeof(KRRangeHookRecord)));
    record->callback = callback;
    record->userData = userData;
    KRAddMessageHook(CallRangeHook, first, last, record);
}

void KRRemoveMessageRangeHook(KRMessageRangeCallback callback, void* userData)
{
    for (KRMessageHook* hook = g_hooks; hook; hook = hook->next) {
        // Other hooks' user data is not a KRRangeHookRecord and must not be read as one.
        if (hook->callback != CallRangeHook)
            continue;
        auto* record = static_cast<KRRangeHookRecord*>(hook->userData);
        if (record->callback == callback && record->userData == userData) {
            // The record's address is unique to this hook, so exactly this node goes. It is
            // unlinked before the record is freed, and the return keeps the loop from reading the
            // freed node.
            KRRemoveMessageHook(CallRangeHook, record);
            KRFree(record);
            return;
        }
    }
}

TKRPlatformWindow* KRGetModalWindow() { return g_installed.modalWindow; }
uint32_t KRGetEventLoopDepth() { return g_depth; }
uint32_t KRGetLastMessageTime() { return g_lastMessageTime; }
bool KRIsEventTimerRunning() { return g_timerRunning; }

// May be called again while running, to change the idle period or to move the timer to the main
// frame once one exists. The timer itself is always asked for at 1 millisecond, and its messages
// wake a waiting pump.
void KRStartEventTimer(uint32_t idlePeriod)
{
    g_idlePeriod = idlePeriod;
    if (HWND frame = KRGetMainFrameWindow()) {
        if (g_threadTimer) {
            KillTimer(nullptr, g_threadTimer);
            g_threadTimer = 0;
        }
        if (g_timerWindow && g_timerWindow != frame)
            KillTimer(g_timerWindow, KRLoopTimerId);
        // Setting an existing timer again restarts it.
        if (SetTimer(frame, KRLoopTimerId, 1, nullptr))
            g_timerWindow = frame;
    } else {
        // Passing the old id replaces that timer instead of adding a second; 0 makes a new one.
        g_threadTimer = SetTimer(nullptr, g_threadTimer, 1, nullptr);
    }
    g_timerRunning = true;
}

// Ends whichever timer exists and does nothing without one. The idle period is kept, so the pump's
// choice between waiting and polling does not change.
void KRStopEventTimer()
{
    if (g_timerWindow) {
        KillTimer(g_timerWindow, KRLoopTimerId);
        g_timerWindow = nullptr;
    }
    if (g_threadTimer) {
        KillTimer(nullptr, g_threadTimer);
        g_threadTimer = 0;
    }
    g_timerRunning = false;
}

uint32_t KRGetIdlePeriod() { return g_idlePeriod; }
