// The responder chain: every object that takes keys, commands, command-status updates,
// idle time or messages is a responder. Responders are linked by their next-responder
// links up to the root responder (the application); the first responder is where keys
// and commands start. Behaviours hung on a responder see what reaches it first, and an
// optional handler object gets the first word on messages and commands. Everything
// here runs on the user-interface thread: nothing is locked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "KRArray.h"
#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRRect.h"

class IKFPart;
class IKFToolbarPart;
class TKFAction;
class TKFBehavior;
class TKFResponder;
class TKRPlatformEvent;

constexpr int32_t KFNeverIdle = 32767;                 // idle interval: no idle calls
constexpr uint32_t KFBringToFrontMessage = 0x42465265; // 'BFRe'
constexpr uint32_t KFBlankTag = 0x20202020;            // '    '

// The responder as other parts of the framework see it.
class IKFResponder : public IKRUnknown {
public:
    virtual void AddListener(IKFResponder* listener) = 0;
    virtual void RemoveListener(IKFResponder* listener) = 0;
    virtual uint32_t GetTag() = 0;
    virtual void SetNextResponder(IKFResponder* responder) = 0;
    virtual void SetAcceptsFirstResponder(bool flag) = 0;
    virtual void RequestBringToFront(bool flag) = 0;
    // True when the responder answered exactly 1.
    virtual bool HandleMessage(uint32_t code, IKFResponder* sender, intptr_t data) = 0;
    virtual void PassMessage(uint32_t code, IKFResponder* sender, intptr_t data) = 0;
    virtual void NotifyListeners(uint32_t code, IKFResponder* sender, intptr_t data) = 0;
    virtual void ListenerMessage(uint32_t code, IKFResponder* sender, intptr_t data) = 0;
    virtual bool BecomeFirstResponder() = 0;
    virtual bool IsFirstResponder() = 0;

protected:
    ~IKFResponder() = default;
};

// An object a responder consults before doing its own work. The responder never calls
// UnusedSlot.
class IKFResponderHandler : public IKRUnknown {
public:
    virtual uint8_t HandleMessage(uint32_t code, IKFResponder* sender, intptr_t data) = 0;
    virtual bool DoCommand(int32_t command) = 0;
    virtual void DoUpdateCommands() = 0;
    virtual bool HandleCommandKey(TKRPlatformEvent* event) = 0;
    virtual void HandleKeyUp(TKRPlatformEvent* event) = 0;
    virtual bool HandleTwoValueRequest(int32_t a, int32_t b) = 0;
    virtual bool RequestToolPart(TKRCountedPtr<IKFPart>& part, int32_t toolCommand,
                                 IKFToolbarPart* toolbar) = 0;
    virtual void UnusedSlot() = 0;
    virtual void FirstResponderChanged(bool becameFirst) = 0;

protected:
    ~IKFResponderHandler() = default;
};

class TKFResponder : public TKRCountedObject, public IKFResponder {
public:
    TKFResponder();
    // A plain responder; its first reference goes to out.
    static void Create(TKRCountedPtr<TKFResponder>& out);

    // The class behind an interface pointer (every IKFResponder is a TKFResponder).
    static TKFResponder* FromInterface(IKFResponder* responder);
    IKFResponder* AsInterface() { return this; }

    // ---- IKRUnknown (both bases share the counted object's)
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    // ---- the responder's own operations
    ~TKFResponder() override;
    // The handler's answer when there is one, else 0.
    virtual uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data);
    virtual void Disconnect();
    virtual void Close();
    // The supervisor when one is set, else the next responder.
    virtual TKFResponder* GetNextResponderPtr();
    virtual void GetNextResponder(TKRCountedPtr<TKFResponder>& out);
    // True asks to be called again at the next pass.
    virtual bool HandleIdle(int32_t phase);
    virtual bool IsEnabled();
    virtual void UpdateCommands();
    virtual bool HandleTwoValueRequest(int32_t a, int32_t b);
    virtual bool HandleCommandKey(TKRPlatformEvent* event);
    virtual void HandleKeyUp(TKRPlatformEvent* event);
    virtual bool HandleKeyDown(TKRPlatformEvent* event);
    virtual bool DoCommand(int32_t command);
    virtual void DoUpdateCommands();
    virtual void ReceiveMessage(uint32_t code, TKFResponder* sender, intptr_t data);
    virtual void ListenerMessage(uint32_t code, TKFResponder* sender, intptr_t data);
    virtual bool AcceptsFirstResponder();
    // What keeps the responder from resigning; 0 for nothing.
    virtual int32_t GetResignObstacle();
    virtual void ReportResignObstacle(int32_t obstacle);
    virtual bool ResignFirstResponder();
    virtual void SetNextResponder(TKFResponder* responder);
    virtual void HookSlot25(int32_t value);
    virtual void HandleEvent(TKRPlatformEvent* event);
    virtual void HookSlot27(TKRCountedPtr<IKRUnknown>& out);
    // Up the chain to the root, which queues it; at the end of a chain without a root
    // the action is deleted when it says so.
    virtual void PostAction(TKFAction* action);
    virtual bool IsCommandEnabled(int32_t command);
    // Told by actions that changed the responder's data.
    virtual void NoteChange(int32_t command);
    // The tab behaviour has just moved the key focus here.
    virtual void TabFocusReceived(bool received);

    // The accepts-first-responder byte itself, the part's target mode: 0 and 1 as
    // SetAcceptsFirstResponder stores them, or 2 for a windoid's content that erases
    // its background. Every mode but 0 accepts the role.
    uint8_t GetTargetMode() const { return fAcceptsFirstResponder; }
    void SetTargetMode(uint8_t mode) { fAcceptsFirstResponder = mode; }

    // The part a toolbar drags off for a tool's command, made by the handler; false
    // (and out empty) without a handler.
    bool MakeToolDropCandidate(TKRCountedPtr<IKFPart>& out, int32_t command,
                               IKFToolbarPart* toolbar);

    // A null sender reads as a null responder, not as one of the interface forms.
    uint8_t HandleMessage(uint32_t code, std::nullptr_t, intptr_t data)
    {
        return HandleMessage(code, static_cast<TKFResponder*>(nullptr), data);
    }
    void SetNextResponder(std::nullptr_t) { SetNextResponder(static_cast<TKFResponder*>(nullptr)); }

    // ---- IKFResponder
    void AddListener(IKFResponder* listener) override;
    void RemoveListener(IKFResponder* listener) override;
    uint32_t GetTag() override;
    void SetNextResponder(IKFResponder* responder) override;
    void SetAcceptsFirstResponder(bool flag) override;
    void RequestBringToFront(bool flag) override;
    bool HandleMessage(uint32_t code, IKFResponder* sender, intptr_t data) override;
    void PassMessage(uint32_t code, IKFResponder* sender, intptr_t data) override;
    void NotifyListeners(uint32_t code, IKFResponder* sender, intptr_t data) override;
    void ListenerMessage(uint32_t code, IKFResponder* sender, intptr_t data) override;
    bool BecomeFirstResponder() override;
    bool IsFirstResponder() override;

    // ---- plain members
    void SetEnabled(bool flag) { fEnabled = flag; }
    void SetTag(uint32_t tag) { fTag = tag; }
    int32_t GetIdleInterval() const { return fIdleInterval; }
    void SetIdleInterval(int32_t ticks) { fIdleInterval = ticks; }
    uint32_t GetLastIdleTime() const { return fLastIdleTime; }
    // The earliest tick at which this responder or one of its behaviours wants idle
    // time; KFNeverIdle when none does.
    uint32_t GetNextIdleTime();
    // Phase 0 when an idle period begins, 1 while it goes on, 2 when it ends.
    void RunIdle(int32_t phase);

    void AddBehavior(TKFBehavior* behavior);
    void RemoveBehavior(TKFBehavior* behavior);
    TKFBehavior* FindBehavior(uint32_t kind);
    TKFBehavior* GetFirstBehavior() const { return fBehaviors; }

    // The supervisor stands in the chain in place of the next responder.
    void SetSupervisor(TKFResponder* supervisor);
    TKFResponder* GetSupervisor() const { return fSupervisor; }
    TKFResponder* GetOwnNextResponder() const { return fNextResponder; }

    IKFResponderHandler* GetHandler() const { return fHandler; }
    // The handler is not counted: whoever installs it keeps it alive meanwhile.
    void SetHandler(IKFResponderHandler* handler) { fHandler = handler; }

    const TKRArray<TKFResponder*>& GetListeners() const { return fListeners; }

    // Asked along the chain; its last responder compares with the tolerance (1, 1).
    bool IsWithinDoubleClickDistance(const TKRPoint& first, const TKRPoint& second);

private:
    uint32_t fTag;
    TKRCountedPtr<TKFResponder> fNextResponder;
    TKRCountedPtr<TKFResponder> fSupervisor;
    TKRArray<TKFResponder*> fListeners;
    TKFBehavior* fBehaviors;
    int32_t fIdleInterval;
    uint32_t fLastIdleTime;
    uint8_t fEnabled;
    uint8_t fAcceptsFirstResponder;
    IKFResponderHandler* fHandler;
};

// ---- the process-wide chain anchors

void KFSetRootResponder(TKFResponder* responder);
void KFGetRootResponder(TKRCountedPtr<TKFResponder>& out);
TKFResponder* KFGetRootResponderPtr();
// The first responder; the root responder while none is set.
void KFGetFirstResponder(TKRCountedPtr<TKFResponder>& out);
TKFResponder* KFGetFirstResponderPtr();
// Null means the root responder. The old first responder is told false, the new one
// true (through its handler, else through RequestBringToFront).
void KFSetFirstResponder(TKFResponder* responder);
// When the responder agrees to resign, the root responder becomes first responder.
bool KFAskFirstResponderToResign(TKFResponder* responder);

// The point within which two clicks make a double click: (1, 1).
TKRPoint KFGetDoubleClickTolerance();

// ---- routing

// The responder's first enabled behaviour, or null.
TKFBehavior* KFGetActiveBehavior(TKFResponder* responder);
bool KFDispatchCommand(TKFResponder* responder, int32_t command);
// The handler first: true when it agrees; else the responder's own answer.
bool KFDispatchTwoValueRequest(TKFResponder* responder, int32_t a, int32_t b);
bool KFDispatchKeyDown(TKFResponder* responder, TKRPlatformEvent* event);
bool KFDispatchCommandKey(TKFResponder* responder, TKRPlatformEvent* event);
void KFDispatchKeyUp(TKFResponder* responder, TKRPlatformEvent* event);
// To the responder's next responder (dropped when there is none); a null sender
// reads as the first responder.
void KFPassMessageToNext(TKFResponder* responder, uint32_t code, TKFResponder* sender,
                         intptr_t data);
// HandleMessage on every listener, in list order; nothing travels up from there.
void KFNotifyListeners(TKFResponder* responder, uint32_t code, TKFResponder* sender, intptr_t data);
