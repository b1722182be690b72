// The dialogoid: a modal dialog the framework draws itself, a windoid of kind 'dlog'
// with a button bar under its content. Its OK and Cancel buttons are known by part id;
// further buttons come from its list of titles and ids. A run shows it, makes it the
// desktop's modal part and nests the event pump until a button, a key or the close box
// ends it; the run can offer a check box for not showing the dialogoid again. Callers
// drive it through IKFDialogPart. Its section is 'DdPt'.
//
// The code is split by concern: KFDialogoidPart.cpp (fields, tokens, the buttons and
// adornments) and KFDialogoidRun.cpp (messages, keys, the modal run and the wrapping
// functions).
#pragma once

#include <cstdint>
#include <vector>

#include "KRFixedString.h"
#include "windows/KFWindoidPart.h"

class TKFButtonBarAdornment;

// Where the dialogoid's errors are raised from, and the lines they name.
constexpr const char* KFDialogoidPartSourcePath = "krf/KFDialogoidPart";
enum : int32_t {
    KFDialogoidLineNoPartOut = 549,
    KFDialogoidLineNoPart = 557,
    KFDialogoidLineNoFrame = 560,
    KFDialogoidLineNoButtonBar = 612,
};

// The standard frame a part is wrapped in, the titles of the standard buttons and the
// message a dialogoid swallows.
constexpr int16_t KFDialogoidFrameID = 10051;
constexpr int16_t KFDialogoidButtonTitlesID = 10004;
constexpr uint32_t KFDialogoidSwallowedMessage = 5111;

// The dialog side of a dialogoid, taken directly from the object.
class IKFDialogPart : public IKRUnknown {
public:
    // The check box starts as skip says and its value goes back there; the run's
    // result id goes to resultID. Whether it was accepted.
    virtual bool RunModalWithSuppressFlag(int32_t& resultID, uint8_t& skip) = 0;
    virtual bool RunModal(int32_t& resultID) = 0;
    virtual bool Run() = 0;
    // Closes the dialogoid unless its close box is already closing it. (Not named
    // Close: one name in both bases would replace the window's own Close too.)
    virtual void CloseDialog() = 0;
    virtual IKFWindow* AsWindow() = 0;

protected:
    ~IKFDialogPart() = default;
};

class TKFDialogoidPart : public TKFWindoidPart, public IKFDialogPart {
public:
    static const char kClassName[];

    // Made through the windoid's constructors as a document windoid, then given the
    // dialog kind directly: the desktop learns it when the tree is read.
    TKFDialogoidPart();
    explicit TKFDialogoidPart(const TKRWindowInfo& info);
    ~TKFDialogoidPart() override;

    static void Create(TKRCountedPtr<TKFDialogoidPart>& out);
    static void Create(TKRCountedPtr<TKFDialogoidPart>& out, const TKRWindowInfo& info);

    // ---- IKRUnknown, the windoid's for both sides
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    const char* GetClassName() override;

    // ---- IKFDialogPart
    bool RunModalWithSuppressFlag(int32_t& resultID, uint8_t& skip) override;
    bool RunModal(int32_t& resultID) override;
    bool Run() override;
    void CloseDialog() override;
    IKFWindow* AsWindow() override;

    // ---- added operations, in slot order
    // Subclasses refuse OK by answering false.
    virtual bool ValidateOK();
    virtual void HandleOK();
    virtual void HandleCancel();
    virtual void HandleButton(int32_t id);

    // ---- the buttons
    // Clears the OK and Cancel ids, takes the lists and makes those buttons anew, also
    // when the standard buttons are on.
    void SetButtons(const TKRArray<TKRString*>& titles, const TKRArray<uint32_t>& ids);
    // Turning the standard buttons off throws away the bar's buttons.
    void SetUseDefaultButtons(bool flag);
    // Makes the buttons once: the standard pair ('STR#' 10004) or the listed ones.
    void MakeButtons();
    // Grows the dialogoid so that the part fits under the current content.
    void AppendPartBelow(TKFLeafPart* part);

    int32_t GetOKID() const { return fOKID; }
    int32_t GetCancelID() const { return fCancelID; }
    // A caller's ids are also the ones written back.
    void SetOKID(int32_t id);
    void SetCancelID(int32_t id);
    bool UsesDefaultButtons() const { return fUseDefaultButtons != 0; }
    bool OffersSkipBox() const { return fOfferSkipBox != 0; }
    void SetOffersSkipBox(bool flag) { fOfferSkipBox = flag; }
    bool IsDone() const { return fDone != 0; }
    bool WasAccepted() const { return fAccepted != 0; }
    bool AreButtonsMade() const { return fButtonsMade != 0; }
    int32_t GetResultID() const { return fResultID; }
    uint32_t CountButtonTitles() const { return static_cast<uint32_t>(fTitles.size()); }
    const TKRString255& GetButtonTitle(uint32_t index) const { return fTitles[index]; }
    const TKRValueArray<int32_t>& GetButtonIDs() const { return fButtonIDs; }
    TKFButtonBarAdornment* GetButtonBar() const { return fButtonBar.Get(); }

    // ---- replaced windoid operations
    void LayoutAdornments() override;
    void CollectAdornments(TKRCountedPtrArray<TKFLeafPart>& list) override;
    // A click outside the dialogoid is swallowed.
    void DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point,
                           TKRPlatformEvent* event) override;
    // Becoming active keeps the first responder it takes over.
    void SetActiveState(bool active) override;
    // Ends a running loop; the close action that follows closes the dialogoid.
    bool CanClose() override;
    // The windoid's, then the buttons.
    void ReadSubParts(TKRiostream& stream) override;
    TKFLeafPart* GetButtonBarPart() override;

    // ---- the responder side
    using TKFWindoidPart::HandleMessage;
    // 5 from the OK, the Cancel or a listed button ends the run; 5111 is swallowed.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    void Disconnect() override;
    // 3 and 13 press OK, 27 presses Cancel; those three answer false.
    bool HandleCommandKey(TKRPlatformEvent* event) override;
    // 46 presses Cancel and answers false.
    bool HandleKeyDown(TKRPlatformEvent* event) override;
    // Only the application's command states.
    void DoUpdateCommands() override;

    // ---- the stream side: the windoid's tokens, then 'OkID', 'CnID', 'UDft', 'SkpD',
    // every 'BtnS', every 'BtnI'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

private:
    void InitialiseDialogoid();
    // The old bar closed and a new one put in its place, without buttons.
    void RebuildButtonBar();
    // The buttons of the lists; the first ids not preset become OK and Cancel.
    void MakeListedButtons();
    void PressButton(int32_t partID);
    // Steps that end every run, also one an exception leaves.
    void FinishRun(TKFLeafPart* previousModal);

    int32_t fOKID;
    int32_t fCancelID;
    std::vector<TKRString255> fTitles;
    TKRValueArray<int32_t> fButtonIDs;
    uint8_t fUseDefaultButtons;
    uint8_t fOfferSkipBox;
    // The pump watches it.
    bool fDone;
    uint8_t fAccepted;
    uint8_t fCloseRequested;
    uint8_t fButtonsMade;
    uint8_t fSkipBoxAdded;
    uint8_t fSkipValue;
    int32_t fResultID;
    TKRCountedPtr<TKFResponder> fSavedFirstResponder;
    TKRCountedPtr<TKFButtonBarAdornment> fButtonBar;
    // The ids as read or set by a caller: what is written back, whatever the buttons
    // made of them.
    int32_t fWrittenOKID;
    int32_t fWrittenCancelID;
};

// Puts the part into the standard dialogoid frame ('Dlog' 10051), sized to the part and
// centred; a part with constraints makes it resizable, never below its first size.
void KFWrapPartInDialogoid(TKFLeafPart* part, TKRCountedPtr<TKFDialogoidPart>* out);
// The 'Node' part tree of the id into part, wrapped into dialogoid; not run.
void KFRunNodeDialog(int16_t resourceID, TKRCountedPtr<TKFLeafPart>* part,
                     TKRCountedPtr<TKFDialogoidPart>* dialogoid);
