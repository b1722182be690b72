// Change notification: changes (a kind, as a rule a four-character code, and an
// optional counted data object) are posted to channels, whose listeners hear them at
// once on the main thread or later from the change manager's queue.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRClassArray.h"
#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRPlatform.h"

class IChangeChannel;

class IChangeListener : public IKRUnknown {
public:
    virtual void ChannelChanged(IChangeChannel* channel, uint32_t kind, IKRUnknown* data) = 0;

protected:
    ~IChangeListener() = default;
};

extern const KRInterfaceId KRIID_IChangeChannel;
extern const KRInterfaceId KRIID_IChangeManager;

constexpr int32_t KRAnonymousChannel = -1;

class IChangeChannel : public IKRUnknown {
public:
    // Listeners are not held: one must be removed before it is destroyed.
    virtual void AddListener(IChangeListener* listener) = 0;
    // Removes every occurrence. Once this returns the listener is not called again,
    // also not by a delivery running on another thread.
    virtual void RemoveListener(IChangeListener* listener) = 0;
    virtual int32_t GetID() = 0;

protected:
    ~IChangeChannel() = default;
};

class IChangeManager : public IKRUnknown {
public:
    // The registered channel with the id, made and registered when there is none; an
    // anonymous channel (-1) is new every time and never registered.
    virtual void GetChannel(TKRCountedPtr<IChangeChannel>* slot, int32_t id) = 0;
    // The registered channel with the id, or an empty slot; -1 leaves the slot alone.
    virtual void FindChannel(TKRCountedPtr<IChangeChannel>* slot, int32_t id) = 0;
    virtual void SuspendNotifications() = 0;
    // The last resume delivers what was queued meanwhile.
    virtual void ResumeNotifications() = 0;
    // Delivered at once on the main thread while not suspended, otherwise queued.
    virtual void PostChange(IChangeChannel* channel, uint32_t kind, IKRUnknown* data) = 0;
    virtual void PostChangeToID(int32_t id, uint32_t kind, IKRUnknown* data) = 0;
    virtual void CancelPendingFor(IChangeChannel* channel) = 0;
    virtual void ClearPending() = 0;
    // Delivers the queue on the calling thread, unless notifications are suspended.
    virtual void FlushPending() = 0;

protected:
    ~IChangeManager() = default;
};

class TChangeChannel : public TKRSMPCountedObject, public IChangeChannel {
public:
    explicit TChangeChannel(int32_t id);
    ~TChangeChannel() override;

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override { return TKRSMPCountedObject::AddRef(); }
    uint32_t Release() override { return TKRSMPCountedObject::Release(); }

    void AddListener(IChangeListener* listener) override;
    void RemoveListener(IChangeListener* listener) override;
    int32_t GetID() override { return fId; }

    bool HasListeners();
    void Broadcast(uint32_t kind, IKRUnknown* data);

private:
    // Where a running delivery goes on; a removal in front of it moves it back.
    struct Delivery {
        uint32_t next;
        Delivery* outer;
    };

    TKRArray<IChangeListener*> fListeners;
    KRCriticalSection* fLock;
    int32_t fId;
    Delivery* fDeliveries; // the innermost running delivery, under the lock
};

struct KRPendingChange {
    TKRCountedPtr<IChangeChannel> channel; // null: an empty entry
    uint32_t kind = 0;
    TKRCountedPtr<IKRUnknown> data;
};

class TChangeManager : public TKRCountedObject, public IChangeManager {
public:
    TChangeManager();
    ~TChangeManager() override;

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override { return TKRCountedObject::AddRef(); }
    uint32_t Release() override { return TKRCountedObject::Release(); }

    void GetChannel(TKRCountedPtr<IChangeChannel>* slot, int32_t id) override;
    void FindChannel(TKRCountedPtr<IChangeChannel>* slot, int32_t id) override;
    void SuspendNotifications() override;
    void ResumeNotifications() override;
    void PostChange(IChangeChannel* channel, uint32_t kind, IKRUnknown* data) override;
    void PostChangeToID(int32_t id, uint32_t kind, IKRUnknown* data) override;
    void CancelPendingFor(IChangeChannel* channel) override;
    void ClearPending() override;
    void FlushPending() override;

    int32_t GetSuspendCount() const { return fSuspendCount; }
    uint32_t CountPending();

private:
    void Append(IChangeChannel* channel, uint32_t kind, IKRUnknown* data);

    volatile int32_t fSuspendCount;
    TKRClassArray<KRPendingChange> fQueue;
    TKRClassArray<KRPendingChange> fDelivery;
    TKRCountedPtrArray<IChangeChannel> fChannels;
    KRCriticalSection* fQueueLock;
    KRCriticalSection* fChannelLock;
};

// The process-wide manager, made on first use.
IChangeManager* KRGetChangeManager();
void KRNewChangeChannel(TKRCountedPtr<IChangeChannel>* slot, int32_t id);
// Calls every listener of the channel, in the order they were added, under the
// channel's lock.
void KRBroadcastChange(IChangeChannel* channel, uint32_t kind, IKRUnknown* data);
