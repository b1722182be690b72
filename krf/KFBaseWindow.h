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

class TKFBaseWindow : public TKFActionResponder, public TKFPrefsWriter {
public:
    // The current owner becomes the owner; the window enters the list of base windows.
    TKFBaseWindow();
    ~TKFBaseWindow() override;

    // The responder's disconnection, then the owner is released and the window leaves
    // the list of base windows.
    void Disconnect() override;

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
