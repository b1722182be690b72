// The base of every framework window: an action responder whose owner is a document
// or the application, with the preference side that keeps its placement. Only what
// the responder, action and owner classes use is here so far; the part tree, the
// window interface and placement join it with the windows themselves.
#pragma once

#include <cstdint>

#include "KFAction.h"
#include "KFPrefsWriter.h"
#include "KRArray.h"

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

    // Whether the window agrees to close now; true in the base.
    virtual bool CanClose();
    // Leaves its owner's window list (and the application's) and disconnects; the
    // window goes once its last reference does.
    void Close() override;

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
};

// Empties the list of base windows (framework shutdown).
void KFClearWindowList();
