/*
 * Keeps the program's windows in one shared list, front to back, and ties each window to an owner.
 * A window enters the list when it is constructed and leaves it when it is disconnected or
 * destroyed. As the list holds plain pointers, that removal is what keeps deleted windows out of
 * it. Close first takes the window from its owner and then disconnects it.
 */
#include "KFBaseWindow.h"

#include "KFApplicationLink.h"
#include "KFOwner.h"
#include "KRException.h"

namespace {

// Front (index 0) to back; user-interface thread only. The list holds no references.
TKRArray<TKFBaseWindow*>& WindowList()
{
    // Built at the first call, so a window constructed during static initialisation already finds
    // the list.
    static TKRArray<TKFBaseWindow*> list;
    return list;
}

int32_t FindInList(TKFBaseWindow* window)
{
    TKRArray<TKFBaseWindow*>& list = WindowList();
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        if (list[i] == window)
            return static_cast<int32_t>(i);
    return -1;
}

} // namespace

TKFBaseWindow::TKFBaseWindow() : fPrefsKeptByApplication(1), fOwner(KFGetCurrentOwner())
{
    SetPrefsKey(0, 0);
    EnterWindowList(this);
}

TKFBaseWindow::~TKFBaseWindow()
{
    // A window deleted without being disconnected must not stay listed.
    RemoveFromWindowList(this);
}

void TKFBaseWindow::Disconnect()
{
    TKFActionResponder::Disconnect();
    fOwner = nullptr;
    // The destructor removes the window again, which is harmless: a window that is not listed is
    // ignored.
    RemoveFromWindowList(this);
}

uint8_t TKFBaseWindow::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    // The data is the address of the sender's counted pointer, which receives this window. The
    // document message is answered only where IsDocumentWindow returns true; otherwise, or with
    // null data, the message goes on to the base class.
    if (data && (code == KFFrontWindowMessage ||
                 (code == KFFrontDocumentWindowMessage && IsDocumentWindow()))) {
        *reinterpret_cast<TKRCountedPtr<TKFBaseWindow>*>(data) = this;
        return 1;
    }
    return TKFActionResponder::HandleMessage(code, sender, data);
}

bool TKFBaseWindow::IsDocumentWindow() { return false; }

bool TKFBaseWindow::CanClose() { return true; }

void TKFBaseWindow::InstallMenuBar(TKRMenuBar*) {}

void TKFBaseWindow::Close()
{
    // The owner's list may hold the last reference.
    TKRCountedPtr<TKFBaseWindow> keep(this);
    if (TKFOwner* owner = fOwner.Get())
        owner->RemoveWindow(this);
    Disconnect();
}

TKFOwner* TKFBaseWindow::GetPrefsOwner()
{
    return fPrefsKeptByApplication ? KFGetApplicationOwner() : fOwner.Get();
}

TKFOwner* TKFBaseWindow::GetOwner() { return fOwner.Get(); }

void TKFBaseWindow::GetOwnerRef(TKRCountedPtr<TKFOwner>& out)
{
    TKRCountedPtrOut<TKFOwner>(&out).Assign(fOwner.Get());
}

void TKFBaseWindow::SetOwner(TKFOwner* owner) { fOwner = owner; }

void TKFBaseWindow::EnterWindowList(TKFBaseWindow* window)
{
    // A window is listed at most once, so one removal is enough. New windows go to the back.
    if (!window || FindInList(window) >= 0)
        return;
    if (!WindowList().Append(window))
        KR_THROW(KRErrOutOfMemory);
}

void TKFBaseWindow::RemoveFromWindowList(TKFBaseWindow* window)
{
    const int32_t at = FindInList(window);
    if (at >= 0)
        WindowList().RemoveElements(static_cast<uint32_t>(at), 1);
}

void TKFBaseWindow::MoveToFrontOfWindowList(TKFBaseWindow* window)
{
    // Null and the front window both give 0 and change nothing. A window not listed gives -1 and
    // is only inserted. From A, B, C, moving C gives C, A, B.
    const int32_t at = window ? FindInList(window) : 0;
    if (at == 0)
        return;
    // Held meanwhile, as the window might otherwise go while it is out of the list.
    TKRCountedPtr<TKFBaseWindow> held(window);
    TKRArray<TKFBaseWindow*>& list = WindowList();
    if (at > 0)
        list.RemoveElements(static_cast<uint32_t>(at), 1);
    if (!list.InsertAt(0, window))
        KR_THROW(KRErrOutOfMemory);
}

uint32_t TKFBaseWindow::CountWindowList() { return WindowList().GetCount(); }

TKFBaseWindow* TKFBaseWindow::GetWindowListEntry(uint32_t index)
{
    TKRArray<TKFBaseWindow*>& list = WindowList();
    return index < list.GetCount() ? list[index] : nullptr;
}

// Only the entries go; the windows live on, and their later removal finds nothing to do.
void KFClearWindowList()
{
    TKRArray<TKFBaseWindow*>& list = WindowList();
    list.SetCount(0);
    list.SetCapacity(0);
}
