// The dialog: a framework window that runs modally. It shows itself, runs a nested
// event loop until its OK or Cancel button (known by their part ids, kept in its
// 'Dlog' section) or its close box ends it, hides itself and tells the caller whether
// the person accepted. Return and Enter press OK, Escape and Control with the full
// stop press Cancel.
#pragma once

#include <cstdint>

#include "windows/KFWindow.h"

class TKFDialog : public TKFWindow {
public:
    static const char kClassName[];

    // Both ids 0, neither done nor accepted.
    TKFDialog();
    explicit TKFDialog(const TKRWindowInfo& info);

    // The registry's factory: a dialog of the default record.
    static void Create(TKRCountedPtr<TKFDialog>& out);
    // The part tree of the 'Dlog' resource of the id, from the resource chain.
    static void CreateFromResource(int16_t resourceID, TKRCountedPtr<TKFLeafPart>& out);

    // ---- added operations
    virtual bool WasAccepted();
    virtual void SetAccepted(bool accepted);
    // True ends the modal loop at its next turn.
    virtual void SetDone(bool done);
    // Shows the dialog, runs the loop until it is done and hides it (it stays open);
    // whether it was accepted. A dialog still done from an earlier run returns at once.
    virtual bool RunModal();
    virtual void EndModal();
    // Asked before OK, Return, Enter or the close box ends the dialog.
    virtual bool ValidateOK();

    // ---- replaced operations
    const char* GetClassName() override;
    // The close box ends the loop when OK is valid; accepted stays as it was.
    bool CanClose() override;
    using TKFWindow::HandleMessage;
    // A value change of the OK or the Cancel button ends the dialog.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    // 3 and 13 press OK, 27 presses Cancel; all three answer false so the menus see
    // them too.
    bool HandleCommandKey(TKRPlatformEvent* event) override;
    // 46 (the full stop; the application offers it here with Control) presses Cancel
    // and answers false.
    bool HandleKeyDown(TKRPlatformEvent* event) override;
    // A dialog enables no commands and passes the update on to no one.
    void DoUpdateCommands() override;

    // ---- the stream side: the 'Dlog' section, the window's tokens then 'OkID', 'CnID'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    // ---- plain members
    int32_t GetOKID() const { return fOKID; }
    void SetOKID(int32_t id) { fOKID = id; }
    int32_t GetCancelID() const { return fCancelID; }
    void SetCancelID(int32_t id) { fCancelID = id; }
    bool IsDone() const { return fDone; }

private:
    // Message 5 to the part of the id, with the dialog as sender; nothing for id 0 or
    // an id no part has.
    void PressButton(int32_t partID);

    int32_t fOKID;
    int32_t fCancelID;
    bool fDone;
    bool fAccepted;
};

// Message 5 to the part of the id under root, with root as sender: how a dialog's
// Return and Escape press its buttons. Nothing for id 0 or an id no part has.
void KFPressButtonPart(TKFLeafPart* root, int32_t partID);
