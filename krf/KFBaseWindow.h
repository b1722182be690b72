// The base of every framework window: an action responder whose owner is a document
// or the application, with the preference side that keeps its placement. Only what
// the responder, action, owner and document classes and the windows menu use is here
// so far: its name and title template, whether it is shown, its place in the windows
// menu. The part tree, drawing and placement join it with the windows themselves.
#pragma once

#include <cstdint>

#include "KFAction.h"
#include "KFPrefsWriter.h"
#include "KRArray.h"
#include "KRFixedString.h"

class TKFOwner;
class TKRMenuBar;

// Sent up the chain from the first responder: the first window on the way (for 12 the
// first document window) stores itself into the data, a TKRCountedPtr<TKFBaseWindow>*.
constexpr uint32_t KFFrontWindowMessage = 7;
constexpr uint32_t KFFrontDocumentWindowMessage = 12;

class TKFBaseWindow : public TKFActionResponder, public TKFPrefsWriter {
public:
    // The current owner becomes the owner; the window enters the list of base windows.
    TKFBaseWindow();
    ~TKFBaseWindow() override;

    // The responder's disconnection, then the owner is released and the window leaves
    // the list of base windows.
    void Disconnect() override;

    // Answers the front-window messages; everything else goes to the responder.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    using TKFResponder::HandleMessage;
    // A window of window kind 3; the base window has no kind and answers false.
    virtual bool IsDocumentWindow();

    // Whether the window agrees to close now: a window that closes its document asks
    // its owner (the document asks about saving); any other window agrees.
    virtual bool CanClose();
    // Hands itself to its owner's CloseOwnedWindow (which takes it out of the owner's
    // window list and the application's) and disconnects; the window goes once its
    // last reference does.
    void Close() override;
    // Whether closing this window closes its document; false in the base.
    virtual bool ClosesDocument();

    // ---- name, title, showing
    // The name the window shows.
    virtual void CopyName(TKRString& out);
    virtual void SetName(const TKRString& name);
    // The title template: "<<<" ... ">>>" marks where a document's name goes.
    virtual void CopyTitle(TKRString& out);
    void SetTitle(const TKRString& title) { fTitle = title; }
    virtual bool IsShown();
    virtual void Show(bool visible);
    // Shows a window not shown yet (placement joins this with the windows).
    virtual void ShowAtOpen();
    // To the front of the window list.
    virtual void BringToFront();
    // Brought forward and shown.
    virtual void Activate();
    bool GetShowAtOpenFlag() const { return fShowAtOpen != 0; }
    void SetShowAtOpenFlag(bool flag) { fShowAtOpen = flag; }

    // ---- the windows menu
    // Whether the window asks to be listed in the windows menu; false in the base.
    virtual bool GetWindowMenuFlag();
    void SetWindowMenuFlag(bool flag) { fWindowMenuFlag = flag; }
    // The index of the window's item in the windows menu, -1 for none.
    int16_t GetWindowMenuIndex() const { return fWindowMenuIndex; }
    void SetWindowMenuIndex(int16_t index) { fWindowMenuIndex = index; }
    // The shortcut character of its item, 0 for none.
    uint16_t GetWindowMenuShortcut() const { return fWindowMenuShortcut; }
    void SetWindowMenuShortcut(uint16_t character) { fWindowMenuShortcut = character; }
    // The platform window the window's queued events name; null until windows have one.
    virtual void* GetOwnerPtr();
    void SetPlatformWindow(void* platformWindow) { fPlatformWindow = platformWindow; }

    // Adds the window's own menus to a main menu bar being built; none in the base.
    virtual void InstallMenuBar(TKRMenuBar* bar);

    // The application while the preferences are kept there, else the owner.
    TKFOwner* GetPrefsOwner() override;

    virtual TKFOwner* GetOwner();
    virtual void GetOwnerRef(TKRCountedPtr<TKFOwner>& out);
    // Counted; null leaves the window without owner.
    virtual void SetOwner(TKFOwner* owner);

    bool ArePrefsKeptByApplication() const { return fPrefsKeptByApplication != 0; }

    // ---- the process-wide list of base windows, front (index 0) to back
    // Enters a window that is not listed yet, at the back.
    static void EnterWindowList(TKFBaseWindow* window);
    static void RemoveFromWindowList(TKFBaseWindow* window);
    static void MoveToFrontOfWindowList(TKFBaseWindow* window);
    static uint32_t CountWindowList();
    // Null past the end.
    static TKFBaseWindow* GetWindowListEntry(uint32_t index);

private:
    uint8_t fPrefsKeptByApplication;
    TKRCountedPtr<TKFOwner> fOwner;
    TKRString255 fName;
    TKRString255 fTitle;
    uint8_t fShown;
    uint8_t fShowAtOpen;
    uint8_t fWindowMenuFlag;
    int16_t fWindowMenuIndex;
    uint16_t fWindowMenuShortcut;
    void* fPlatformWindow;
};

// Empties the list of base windows (framework shutdown).
void KFClearWindowList();
