// Channels, listeners and the change manager.
#include <new>

#include "KRChangeNotification.h"
#include "KRCriticalSectionLock.h"
#include "KRException.h"

const KRInterfaceId KRIID_IChangeChannel = {{0x43686E6C, 0x7C1A4E02, 0x9B3D5F61, 0x0A17C4E9}};
const KRInterfaceId KRIID_IChangeManager = {{0x43686D67, 0x5E2B4F13, 0x8A4C6E72, 0x1B28D5FA}};

namespace {

// The queues' storage is taken up front, so posting rarely allocates.
constexpr uint32_t KRPendingReserve = 20000;

TKRCountedPtr<IChangeManager> g_changeManager;

} // namespace

// ---- channels

TChangeChannel::TChangeChannel(int32_t id)
    : fLock(KRNewCriticalSection()), fId(id), fDeliveries(nullptr)
{
}

TChangeChannel::~TChangeChannel() { KRFreeCriticalSection(fLock); }

// The slot must point to a TKRCountedPtr of the interface asked for, since the untyped pointer is
// cast to that type unchecked.
KRErr TChangeChannel::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != KRIID_IChangeChannel)
        return TKRSMPCountedObject::QueryInterface(id, slot);
    TKRCountedPtrOut<IChangeChannel>(static_cast<TKRCountedPtr<IChangeChannel>*>(slot))
        .Assign(this);
    return KRNoErr;
}

// The same listener may be added more than once and is then called once per entry; RemoveListener
// takes out all of its entries.
void TChangeChannel::AddListener(IChangeListener* listener)
{
    if (!listener)
        return;
    TKRCriticalSectionLock lock(fLock);
    fListeners.Append(listener);
}

void TChangeChannel::RemoveListener(IChangeListener* listener)
{
    TKRCriticalSectionLock lock(fLock);
    uint32_t i = 0;
    while (i < fListeners.GetCount()) {
        if (fListeners[i] != listener) {
            ++i;
            continue;
        }
        // The index stays where it is, because the next entry has moved into this place. With
        // listeners A, B, C and a delivery calling B (next is 2), removing A leaves B, C and sets
        // next to 1, so C is still called.
        fListeners.RemoveElements(i, 1);
        // A delivery of this thread that had passed the removed entry would skip the
        // listener that moved into its place.
        for (Delivery* d = fDeliveries; d; d = d->outer)
            if (i < d->next)
                --d->next;
    }
}

bool TChangeChannel::HasListeners()
{
    TKRCriticalSectionLock lock(fLock);
    return fListeners.GetCount() != 0;
}

// The lock is held while listeners run, so it has to let the same thread enter again, and other
// threads wait to change the list. Every running call links a Delivery from its own stack into
// fDeliveries, so nested broadcasts are all corrected by RemoveListener.
void TChangeChannel::Broadcast(uint32_t kind, IKRUnknown* data)
{
    TKRCriticalSectionLock lock(fLock);
    Delivery self = {0, fDeliveries};
    fDeliveries = &self;
    // Unlinks on a throw as well, since fDeliveries would otherwise point into a dead stack frame.
    // It is declared after the lock and so runs before the lock is released.
    struct Unlink {
        Delivery** head;
        Delivery* outer;
        ~Unlink() { *head = outer; }
    } unlink = {&fDeliveries, self.outer};
    // The count is read again after every call: listeners may add or remove listeners.
    while (self.next < fListeners.GetCount()) {
        // next moves on before the call, so a listener that removes itself counts as passed: next
        // goes from 1 back to 0, where its successor now is.
        IChangeListener* listener = fListeners[self.next++];
        listener->ChannelChanged(this, kind, data);
    }
}

void KRNewChangeChannel(TKRCountedPtr<IChangeChannel>* slot, int32_t id)
{
    TKRCountedPtrOut<IChangeChannel>(slot).AdoptNew(new TChangeChannel(id));
}

// The cast requires every IChangeChannel handed in to be a TChangeChannel.
void KRBroadcastChange(IChangeChannel* channel, uint32_t kind, IKRUnknown* data)
{
    if (channel)
        static_cast<TChangeChannel*>(channel)->Broadcast(kind, data);
}

// ---- the manager

TChangeManager::TChangeManager()
    : fSuspendCount(0), fQueueLock(KRNewCriticalSection()), fChannelLock(KRNewCriticalSection())
{
    // Both arrays are reserved because FlushPending swaps them, so each in turn serves as the
    // queue.
    fQueue.SetCapacity(KRPendingReserve);
    fDelivery.SetCapacity(KRPendingReserve);
}

TChangeManager::~TChangeManager()
{
    KRFreeCriticalSection(fQueueLock);
    KRFreeCriticalSection(fChannelLock);
}

KRErr TChangeManager::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != KRIID_IChangeManager)
        return TKRCountedObject::QueryInterface(id, slot);
    TKRCountedPtrOut<IChangeManager>(static_cast<TKRCountedPtr<IChangeManager>*>(slot))
        .Assign(this);
    return KRNoErr;
}

// The lock spans the search and the append, so two threads asking for one new id get the same
// channel. KRAnonymousChannel is neither searched for nor recorded: each call makes a new channel.
void TChangeManager::GetChannel(TKRCountedPtr<IChangeChannel>* slot, int32_t id)
{
    TKRCriticalSectionLock lock(fChannelLock);
    TKRCountedPtrOut<IChangeChannel> out(slot);
    FindChannel(slot, id);
    if (*slot)
        return;
    KRNewChangeChannel(slot, id);
    if (id != KRAnonymousChannel && !fChannels.Append(*slot))
        KR_THROW(KRErrOutOfMemory);
}

void TChangeManager::FindChannel(TKRCountedPtr<IChangeChannel>* slot, int32_t id)
{
    if (id == KRAnonymousChannel)
        return;
    TKRCriticalSectionLock lock(fChannelLock);
    TKRCountedPtrOut<IChangeChannel> out(slot);
    for (uint32_t i = 0; i < fChannels.GetCount(); ++i)
        if (fChannels[i] && fChannels[i]->GetID() == id) {
            out.Assign(fChannels[i]);
            return;
        }
}

void TChangeManager::SuspendNotifications()
{
    TKRCriticalSectionLock lock(fQueueLock);
    KRInterlockedIncrement(&fSuspendCount);
}

// Calls nest, and only the one that brings the count to 0 delivers. It does so on the calling
// thread with fQueueLock still held, so posts from other threads wait meanwhile.
void TChangeManager::ResumeNotifications()
{
    TKRCriticalSectionLock lock(fQueueLock);
    if (KRInterlockedDecrement(&fSuspendCount) == 0 && fQueue.GetCount() != 0)
        FlushPending();
}

// The callers hold fQueueLock.
void TChangeManager::Append(IChangeChannel* channel, uint32_t kind, IKRUnknown* data)
{
    KRPendingChange entry;
    entry.channel = channel;
    entry.kind = kind;
    entry.data = data;
    if (!fQueue.Append(entry))
        KR_THROW(KRErrOutOfMemory);
}

// A change for a channel without listeners is dropped at once, even if one is added before the
// next flush. Off the main thread a change is only queued; it goes out with a later flush.
void TChangeManager::PostChange(IChangeChannel* channel, uint32_t kind, IKRUnknown* data)
{
    // The listener array is read under its lock: another thread may be changing it.
    if (!channel || !static_cast<TChangeChannel*>(channel)->HasListeners())
        return;
    if (!KRIsMainThread()) {
        TKRCriticalSectionLock lock(fQueueLock);
        Append(channel, kind, data);
        return;
    }
    {
        TKRCriticalSectionLock lock(fQueueLock);
        if (fSuspendCount != 0) {
            Append(channel, kind, data);
            return;
        }
        // Suspending during the broadcast makes changes posted by listeners queue up behind this
        // one. The test and the increment share one hold of the lock, so the state cannot change
        // between them.
        SuspendNotifications();
    }
    // Hold the channel and the data: a listener may drop the caller's last reference.
    TKRCountedPtr<IChangeChannel> holdChannel(channel);
    TKRCountedPtr<IKRUnknown> holdData(data);
    try {
        KRBroadcastChange(channel, kind, data);
    } catch (...) {
        // Without this the count would stay raised and every later change would only be queued.
        ResumeNotifications();
        throw;
    }
    ResumeNotifications();
}

void TChangeManager::PostChangeToID(int32_t id, uint32_t kind, IKRUnknown* data)
{
    TKRCountedPtr<IChangeChannel> channel;
    FindChannel(&channel, id);
    if (channel)
        PostChange(channel, kind, data);
}

// Reaches only the waiting queue; entries that a running flush has already moved to fDelivery are
// still delivered.
void TChangeManager::CancelPendingFor(IChangeChannel* channel)
{
    TKRCriticalSectionLock lock(fQueueLock);
    uint32_t i = 0;
    while (i < fQueue.GetCount()) {
        if (fQueue[i].channel.Get() == channel)
            fQueue.RemoveElements(i, 1);
        else
            ++i;
    }
}

void TChangeManager::ClearPending()
{
    TKRCriticalSectionLock lock(fQueueLock);
    fQueue.FreeStorage();
}

uint32_t TChangeManager::CountPending()
{
    TKRCriticalSectionLock lock(fQueueLock);
    return fQueue.GetCount();
}

void TChangeManager::FlushPending()
{
    if (fSuspendCount != 0)
        return;
    // The raised count sends new posts to fQueue and makes a nested flush return, so fDelivery is
    // not swapped while the loop walks it.
    SuspendNotifications();
    {
        TKRCriticalSectionLock lock(fQueueLock);
        fQueue.Swap(fDelivery);
        // What an interrupted flush left undelivered goes here.
        fQueue.SetCount(0);
    }
    try {
        for (uint32_t i = 0; i < fDelivery.GetCount(); ++i) {
            const KRPendingChange& e = fDelivery[i];
            if (e.channel)
                KRBroadcastChange(e.channel, e.kind, e.data);
        }
    } catch (...) {
        // The entries after the one that threw stay in fDelivery until the next flush swaps them
        // out and discards them.
        ResumeNotifications();
        throw;
    }
    fDelivery.SetCount(0);
    // If listeners posted more during the loop, this starts another flush, and so on until a round
    // leaves the queue empty.
    ResumeNotifications();
}

// Creates the manager on the first call; the global pointer keeps it alive, and callers get a
// plain pointer.
IChangeManager* KRGetChangeManager()
{
    if (!g_changeManager)
        TKRCountedPtrOut<IChangeManager>(&g_changeManager).AdoptNew(new TChangeManager);
    return g_changeManager;
}
