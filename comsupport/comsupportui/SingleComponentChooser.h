// The single component chooser: a component list entry whose header holds a family
// popup of the family's classes and whose content shows the chosen component's
// interface, with an optional panel of preset buttons. Choosing a class makes a
// component of it; the owner can set one, presets open and save it, and it is dragged
// out of the header and dropped onto other choosers. Every change goes up the chain as
// the component messages. Registered as "TSingleComponentChooser", it answers its
// base's class name; its section is 'SiCh'. The chooser with a preview part derives
// from it.
//
// The code is split by concern: SingleComponentChooser.cpp (construction, tokens, the
// interface, components and classes, values and passes), SingleComponentChooserEvents.cpp
// (messages, collapse, drag and drop, presets) and SingleComponentChooserLayout.cpp
// (the header, the popup's place and the preset panel).
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRFixedString.h"
#include "comsupportui/ComponentListPart.h"
#include "comsupportui/PopupFamilyID.h"
#include "parts/KFDragDrop.h"

class IComponentParameters;
class TComponentClass;
class TComponentUIPart;

constexpr KRInterfaceId IID_ISingleComponentChooser =
    KRMakeInterfaceId(0x205979B1, 0x4845, 0x11D2, 0x84, 0x9F, 0x00, 0x60, 0x97, 0x0B, 0xC5, 0x21);

class ISingleComponentChooser : public IKRUnknown {
public:
    // 3
    virtual void Setup(uint32_t family, bool offerNone, bool showFamilyName,
                       IComponentParameters* component, bool loadPresetPanel) = 0;
    // 4-6: the element's 'colp' flag; whether drops are refused.
    virtual void SetCollapsibleFlag(bool collapsible) = 0;
    virtual bool GetCollapsibleFlag() = 0;
    virtual void SetRefuseDrops(bool refuse) = 0;
    // 7
    virtual void SetComponent(IComponentParameters* component) = 0;
    // 8: a new copy of the first held component; answers the changed flag.
    virtual bool GetComponent(TKRCountedPtr<IComponentParameters>* out) = 0;
    // 9: new copies of the held components; one empty entry when none is held and one
    // source component was given.
    virtual void GetComponents(TKRCountedPtrArray<IComponentParameters>* out) = 0;
    // 10, 11: the first held (source) component itself; nothing in multiple-value mode.
    virtual bool GetFirstComponent(TKRCountedPtr<IComponentParameters>* out) = 0;
    virtual bool GetFirstSourceComponent(TKRCountedPtr<IComponentParameters>* out) = 0;
    // 12-17: 14 to 17 take effect at the next RebuildMenu or Setup.
    virtual uint32_t GetFamily() = 0;
    virtual void RebuildMenu(const KRClassIdFilter& filter) = 0;
    virtual void SetGroupsAsSubmenus(bool on) = 0;
    virtual void SetGroupByName(bool on) = 0;
    virtual void SetInclusionMask(uint32_t mask) = 0;
    virtual void SetExclusionMask(uint32_t mask) = 0;
    // 18-20
    virtual void ShowFamilyPopup(bool show) = 0;
    virtual bool IsFamilyPopupShown() = 0;
    virtual IKFCollapsiblePart* AsCollapsiblePart() = 0;

protected:
    ~ISingleComponentChooser() = default;
};

class TSingleComponentChooser : public TComponentListPartElement, public ISingleComponentChooser {
public:
    static const char kClassName[];

    TSingleComponentChooser();
    ~TSingleComponentChooser() override;
    static void Create(TKRCountedPtr<TSingleComponentChooser>& out);

    // IID_ISingleComponentChooser answers the chooser side; the part's counting on both.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    // ---- ISingleComponentChooser
    void Setup(uint32_t family, bool offerNone, bool showFamilyName,
               IComponentParameters* component, bool loadPresetPanel) override;
    void SetCollapsibleFlag(bool collapsible) override;
    bool GetCollapsibleFlag() override;
    void SetRefuseDrops(bool refuse) override { fRefuseDrops = refuse; }
    // Outside multiple-value mode SetSingleComponent; in it the component is collected
    // for the pass.
    void SetComponent(IComponentParameters* component) override;
    using TComponentListPartElement::GetComponent;
    bool GetComponent(TKRCountedPtr<IComponentParameters>* out) override;
    void GetComponents(TKRCountedPtrArray<IComponentParameters>* out) override;
    bool GetFirstComponent(TKRCountedPtr<IComponentParameters>* out) override;
    bool GetFirstSourceComponent(TKRCountedPtr<IComponentParameters>* out) override;
    uint32_t GetFamily() override { return fFamily; }
    void RebuildMenu(const KRClassIdFilter& filter) override;
    void SetGroupsAsSubmenus(bool on) override;
    void SetGroupByName(bool on) override;
    void SetInclusionMask(uint32_t mask) override;
    void SetExclusionMask(uint32_t mask) override;
    void ShowFamilyPopup(bool show) override;
    bool IsFamilyPopupShown() override;
    IKFCollapsiblePart* AsCollapsiblePart() override { return AsCollapsible(); }

    // ---- appended to the element's table
    virtual void ChooseClass(TComponentClass* record, bool keepCount);
    virtual void SetSingleComponent(IComponentParameters* component);
    // A single chooser has no preview: a part raises -1.
    virtual void SetPreviewPart(IKFPart* part);
    virtual void LayoutPopup();
    virtual void UpdateComponentUI();
    virtual void ComponentUnchanged();
    virtual void MakeComponents(TComponentClass* record, IComponentParameters* source,
                                bool keepCount);
    virtual void GetNoneTitle(TKRString& title);
    virtual void GetContentUIPart(TKRCountedPtr<TComponentUIPart>& out);

    // String 2 of the chooser's string list.
    static void GetTitleSuffix(TKRString& suffix);

    // ---- the collapsible part
    // Ignored while busy; 5105 after a change.
    void SetCollapseState(int32_t state, bool redraw) override;
    void SetHeaderSelected(bool selected) override;
    void ComputeHeaderLayout() override;
    // The title rectangle widened by the popup's width, so that a column of headers
    // leaves room for the popups.
    void GetHeaderRects(TKRRect& header, TKRRect& title) override;
    void SizeToFit() override;

    // ---- IKFPart and the leaf part
    void GetValue(void* value, uint32_t type) override;
    void ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify) override;
    bool StoreValue(const void* value, uint32_t type) override;
    void ValueChanged(uint32_t type, bool invalidate, bool notify) override;
    void EndMultipleValuePass(uint32_t type) override;
    void ReadSubParts(TKRiostream& stream) override;
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // A click the children left starts a drag of the component.
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    void FindDropTarget(const TKRPoint& point, TKFDropArea* current, TKFDropCandidate* candidate,
                        uint32_t& flavor, TKRCountedPtr<TKFDropArea>* out, bool& accept) override;

    // ---- the responder side
    using TComponentListPartElement::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    void Disconnect() override;

    // ---- the stream side: 'SiCh'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    // ---- the preset panel's buttons
    virtual void SavePreset();
    virtual void OpenPreset();
    virtual void ChoosePreset();

    // ---- plain members
    TPopupFamilyID* GetPopup() const { return fPopup.Get(); }
    TKFLeafPart* GetPresetPanel() const { return fPresetPanel.Get(); }
    TComponentClass* GetCurrentClass() const { return fCurrentClass; }
    bool GetOfferNone() const { return fOfferNone != 0; }
    bool ShowsFamilyName() const { return fShowFamilyName != 0; }
    bool IsChanged() const { return fChanged != 0; }
    void ClearChanged() { fChanged = 0; }
    bool GetMiniHeader() const { return fMiniHeader != 0; }
    void SetMiniHeader(bool on) { fMiniHeader = on; }
    bool RefusesDrops() const { return fRefuseDrops != 0; }
    uint32_t GetSelectionHostID() const { return fSelectionHostID; }
    TKFLeafPart* GetSelectionHost() const { return fSelectionHost; }
    int32_t GetMinimumWidth() const { return fMinimumWidth; }
    uint32_t CountSourceComponents() const { return fSources.GetCount(); }
    // The dropped or opened component, as a drop hands it over.
    void AcceptComponent(IComponentParameters* component);

protected:
    // The message to the next responder, the chooser as sender.
    void Send(uint32_t code);
    // The content interface takes its sub-parts' values into the component.
    void UpdateComponentFromUI();
    // The popup shows the current class ('void' without one).
    void ShowCurrentClass();
    // The panel of 'Node' 10012 or 10013 as a child.
    void LoadPresetPanel();
    void PlacePresetPanel();
    // The found host takes the chooser into the selection it keeps.
    void RegisterWithSelectionHost();
    bool HeldShownState() const;

private:
    TKRCountedPtrArray<IComponentParameters> fSources;
    TKRCountedPtr<TPopupFamilyID> fPopup;
    TKRCountedPtr<TKFLeafPart> fPresetPanel;
    TComponentClass* fCurrentClass; // the server's
    uint8_t fOfferNone;
    uint8_t fShowFamilyName;
    uint32_t fFamily;
    uint8_t fChanged;
    uint8_t fMiniHeader;
    int16_t fNoneTitleList;
    int16_t fNoneTitleIndex;
    uint8_t fBusy;
    uint8_t fInMessage;
    uint32_t fSelectionHostID;
    uint32_t fWrittenHostID;
    TKFLeafPart* fSelectionHost; // an ancestor: not counted
    uint8_t fRefuseDrops;
    int32_t fMinimumWidth;
    uint8_t fLayingOut;
};

// What a drag out of a chooser's header carries: the component, offered under its
// family's id; a move hands out the component itself, a copy otherwise.
class TChooserDragItem : public TKFDropCandidate {
public:
    TChooserDragItem(IComponentParameters* component, TSingleComponentChooser* chooser);
    ~TChooserDragItem() override;

    int32_t GetFlavorData(uint32_t flavor, int32_t reserved, void*& data) override;
    IKRUnknown* GetSource(IKRUnknown*& source) override;
    // Set by the drag when it knows whether it moves.
    void SetMove(bool move) { fMove = move; }
    bool IsMove() const { return fMove != 0; }
    IComponentParameters* GetComponentPtr() const { return fComponent.Get(); }
    TSingleComponentChooser* GetChooser() const { return fChooser.Get(); }
    // The component out of a dragged item of a chooser, with a reference; null for any
    // other candidate.
    static void TakeComponent(TKFDropCandidate* candidate, bool move,
                              TKRCountedPtr<IComponentParameters>& out);

private:
    TKRCountedPtr<IComponentParameters> fComponent;
    TKRCountedPtr<TSingleComponentChooser> fChooser;
    TKRCountedPtr<IComponentParameters> fHandedOut;
    uint8_t fMove;
};

class TSingleChooserDropArea : public TKFDropArea {
public:
    explicit TSingleChooserDropArea(TSingleComponentChooser* chooser);
    bool HasSameOwner(TKFDropArea* other) override;
    bool CanAccept(TKFDropCandidate* candidate, uint32_t flavor, const TKRPoint& point) override;
    void DropAreaAccept(TKFDropCandidate* candidate, uint32_t flavor, bool move,
                        const TKRPoint& point) override;
    TSingleComponentChooser* GetChooser() const { return fChooser; }

private:
    TSingleComponentChooser* fChooser; // the owner part: not counted
};

// Whether the family of the id finds a class for one of the flavours.
bool KRFamilyAcceptsFlavors(uint32_t family, const TKRArray<uint32_t>& flavors);
