// Behaviours: small objects hung on a responder that see its keys, commands, command
// updates, messages, events and idle time before the responder does. The behaviours
// of one responder form a doubly linked chain; each call goes to the first enabled
// one, whose default hands it to the next enabled one and, at the end of the chain,
// to the owner responder's own operation. Deleting a behaviour deletes the rest of
// its chain.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"
#include "KRObject.h"
#include "core/KFCode.h"

class TKFLeafPart;
class TKFResponder;
class TKRPlatformEvent;

class TKFBehavior : public TKRObject {
public:
    TKFBehavior();
    explicit TKFBehavior(uint32_t kind);
    TKFBehavior(const TKFBehavior&) = delete;
    TKFBehavior& operator=(const TKFBehavior&) = delete;

    virtual ~TKFBehavior();
    virtual void SetIdleInterval(int32_t ticks);
    // KFNeverIdle when disabled or never idle; the current tick before the first call.
    virtual uint32_t GetNextIdleTime();
    // Idles this behaviour when due, then the next enabled one.
    virtual void RunIdle(int32_t phase);
    // True asks to be called again at the next pass.
    virtual bool HandleIdle(int32_t phase);
    virtual void SetNextBehavior(TKFBehavior* behavior);
    virtual void SetPreviousBehavior(TKFBehavior* behavior);
    virtual TKFBehavior* GetNextBehavior();
    virtual TKFBehavior* GetNextEnabledBehavior();
    virtual void SetOwner(TKFResponder* owner);
    virtual bool IsEnabled();
    virtual void SetEnabled(bool flag);
    // The chain operations walk forward from this behaviour to the one they name;
    // one that is not in the chain changes nothing.
    virtual void InsertBehaviorBefore(TKFBehavior* behavior, TKFBehavior* before);
    virtual void InsertBehaviorAfter(TKFBehavior* behavior, TKFBehavior* after);
    virtual void AddBehavior(TKFBehavior* behavior);
    // Unlinks it (next, previous and owner cleared); it is not deleted.
    virtual void RemoveBehavior(TKFBehavior* behavior);
    virtual bool HandleKeyDown(TKRPlatformEvent* event);
    virtual void HandleTwoValueRequest(int32_t a, int32_t b, int32_t c);
    virtual bool HandleCommandKey(TKRPlatformEvent* event);
    virtual void HandleKeyUp(TKRPlatformEvent* event);
    virtual bool DoCommand(int32_t command);
    // This behaviour's HandleMessage first, then the next enabled behaviour, else the
    // owner's ReceiveMessage. True when a behaviour handled it.
    virtual bool ReceiveMessage(uint32_t code, TKFResponder* sender, intptr_t data);
    virtual bool HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data);
    virtual void UpdateCommands();
    virtual bool ThreeValueHookA(int32_t a, int32_t b, int32_t c);
    virtual bool ThreeValueHookB(int32_t a, int32_t b, int32_t c);
    virtual bool HandleEvent(TKRPlatformEvent* event);

    uint32_t GetKind() const { return fKind; }
    TKFResponder* GetOwner() const { return fOwner; }
    TKFBehavior* GetPreviousBehavior() const { return fPrevious; }
    int32_t GetIdleInterval() const { return fIdleInterval; }
    uint32_t GetLastIdleTick() const { return fLastIdleTick; }

private:
    uint32_t fKind;
    TKFResponder* fOwner;
    uint8_t fEnabled;
    TKFBehavior* fPrevious;
    TKFBehavior* fNext;
    int32_t fIdleInterval;
    uint32_t fLastIdleTick;
};

constexpr uint32_t KFTabBehaviorKind = KFCode("TabB");

// Moves the key focus with Tab (Shift+Tab backwards) through the eligible parts below
// its owner, a window's responder side: enabled, visible parts that accept the
// first-responder role, in child order, each container met before its children. Past
// the last one it wraps to the first.
class TKFTabBehavior : public TKFBehavior {
public:
    TKFTabBehavior();
    // descends: the search enters the children of every part it meets.
    explicit TKFTabBehavior(bool descends);
    ~TKFTabBehavior() override;

    bool HandleCommandKey(TKRPlatformEvent* event) override;

    // What the last search found; a window clears them when the part leaves it.
    TKFLeafPart* GetFirstTarget() const;
    TKFLeafPart* GetNextTarget() const;
    void ClearFirstTarget();
    void ClearNextTarget();

    bool Descends() const { return fDescends != 0; }
    bool HasPassedCurrent() const { return fPassedCurrent != 0; }

private:
    void MoveFocus(bool backwards);
    void Search(TKFLeafPart* part, bool backwards);
    // Looks at one child; true when the search is over.
    bool Visit(TKFLeafPart* child, bool backwards);

    uint8_t fDescends;
    uint8_t fPassedCurrent;
    TKRCountedPtr<TKFLeafPart> fFirstTarget;
    TKRCountedPtr<TKFLeafPart> fNextTarget;
};
