// The multiple component chooser: a collapsible part whose header holds a family popup
// that adds a component of the chosen class, and a remove area; its content is a
// component list with one entry per component, reordered by the person and taking
// drops. Its value 'cmp#' is the list. Registered as "TMultipleComponentChooser", it
// answers its base's class name; its section is 'MuCh'. The form whose entries are
// single choosers, "TMultiCompChooserWithSCC", is here too.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "comsupportui/ComponentListPart.h"
#include "comsupportui/PopupFamilyID.h"
#include "lists/KFCollapsiblePart.h"
#include "parts/KFDropArea.h"

class IComponentParameters;
class TComponentClass;

constexpr KRInterfaceId IID_IMultipleComponentChooser =
    KRMakeInterfaceId(0x205979B2, 0x4845, 0x11D2, 0x84, 0x9F, 0x00, 0x60, 0x97, 0x0B, 0xC5, 0x21);

using TComponentParametersArray = TKRCountedPtrArray<IComponentParameters>;

// What Setup is given; the family comes first.
struct TMultipleChooserSettings {
    uint32_t family = 0;
};

class IMultipleComponentChooser : public IKRUnknown {
public:
    virtual void Setup(const TMultipleChooserSettings& settings) = 0;
    virtual uint32_t GetFamily() = 0;
    virtual void RebuildMenu() = 0;
    virtual void InsertComponent(IComponentParameters* component, int32_t index, bool notify) = 0;
    virtual void SetComponents(const TComponentParametersArray& components) = 0;
    // New copies.
    virtual void GetElementComponents(TComponentParametersArray* out) = 0;
    // The entries' components themselves.
    virtual void GetComponents(TComponentParametersArray* out) = 0;
    virtual void SetGroupsAsSubmenus(bool on) = 0;
    virtual void SetGroupByName(bool on) = 0;
    virtual void SetInclusionMask(uint32_t mask) = 0;
    virtual void SetExclusionMask(uint32_t mask) = 0;

protected:
    ~IMultipleComponentChooser() = default;
};

class TMultipleComponentChooser : public TKFCollapsiblePart, public IMultipleComponentChooser {
public:
    static const char kClassName[];

    TMultipleComponentChooser();
    ~TMultipleComponentChooser() override;
    static void Create(TKRCountedPtr<TMultipleComponentChooser>& out);

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    // ---- IMultipleComponentChooser
    void Setup(const TMultipleChooserSettings& settings) override;
    uint32_t GetFamily() override { return fFamily; }
    void RebuildMenu() override;
    void InsertComponent(IComponentParameters* component, int32_t index, bool notify) override;
    void SetComponents(const TComponentParametersArray& components) override;
    void GetElementComponents(TComponentParametersArray* out) override;
    void GetComponents(TComponentParametersArray* out) override;
    void SetGroupsAsSubmenus(bool on) override { fPopup->SetGroupsAsSubmenus(on); }
    void SetGroupByName(bool on) override { fPopup->SetGroupByName(on); }
    void SetInclusionMask(uint32_t mask) override { fPopup->SetInclusionMask(mask); }
    void SetExclusionMask(uint32_t mask) override { fPopup->SetExclusionMask(mask); }

    // ---- appended to the collapsible part's table
    // A list entry showing the component.
    virtual void MakeElement(TKRCountedPtr<TComponentListPartElement>& out,
                             IComponentParameters* component);
    virtual void EmptyHook();

    // ---- the components
    // The selected entries go; one 5103 when any went.
    void RemoveSelectedComponents();
    // The entry whose first component it is (an empty entry for null).
    void RemoveComponent(IComponentParameters* component);
    void RemoveAllComponents();
    // The index of the entry holding the component itself, -1 when none does.
    int32_t IndexOfComponent(IComponentParameters* component);
    TComponentListPartElement* ElementAt(int32_t index);
    int32_t CountElements();

    // A dropped component at the list position; a move from this chooser first leaves
    // its old place.
    void DropComponent(IComponentParameters* component, int32_t position, bool move);

    // ---- the part
    void GetValue(void* value, uint32_t type) override;
    bool StoreValue(const void* value, uint32_t type) override;
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    bool HandleContextClick(const TKRPoint& point, TKRPlatformEvent* event) override;
    void FindDropTarget(const TKRPoint& point, TKFDropArea* current, TKFDropCandidate* candidate,
                        uint32_t& flavor, TKRCountedPtr<TKFDropArea>* out, bool& accept) override;
    void ReadSubParts(TKRiostream& stream) override;
    // The header keeps the places Setup gave it.
    void ComputeHeaderLayout() override;
    // Round the popup, the header and the entries, with 'FilH' to the parent's right.
    void SizeToFit() override;

    // ---- the responder side
    using TKFCollapsiblePart::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    bool HandleCommandKey(TKRPlatformEvent* event) override;
    void Disconnect() override;

    // ---- the stream side: 'MuCh'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    TComponentListPart* GetList() const { return fList.Get(); }
    TPopupFamilyID* GetPopup() const { return fPopup.Get(); }
    bool GetMiniElements() const { return fMiniElements != 0; }
    const TKRRect& GetAddRect() const { return fAddRect; }
    const TKRRect& GetRemoveRect() const { return fRemoveRect; }

protected:
    void Send(uint32_t code);

private:
    void RemoveElement(TComponentListPartElement* element);
    // The class's compact interface ('Node' of the id) in the entry's header, bound to
    // the entry's component; the entry is expanded.
    void ShowCompactInterface(TComponentListPartElement* element, TComponentClass* record,
                              int16_t id);

    TKRCountedPtr<TComponentListPart> fList;
    TKRCountedPtr<TPopupFamilyID> fPopup;
    uint32_t fFamily;
    uint8_t fMiniElements;
    TKRRect fAddRect;
    TKRRect fRemoveRect;
    uint8_t fTree;
    uint8_t fFitting;
};

// The multiple chooser whose entries are single choosers.
class TMultiCompChooserWithSCC : public TMultipleComponentChooser {
public:
    static const char kClassName[];
    static void Create(TKRCountedPtr<TMultiCompChooserWithSCC>& out);
    void MakeElement(TKRCountedPtr<TComponentListPartElement>& out,
                     IComponentParameters* component) override;
};

class TMultipleChooserDropArea : public TKFDropArea {
public:
    TMultipleChooserDropArea(TMultipleComponentChooser* chooser, int32_t position);
    bool HasSameOwner(TKFDropArea* other) override;
    bool CanAccept(TKFDropCandidate* candidate, uint32_t flavor, const TKRPoint& point) override;
    void DropAreaAccept(TKFDropCandidate* candidate, uint32_t flavor, bool move,
                        const TKRPoint& point) override;
    int32_t GetPosition() const { return fPosition; }

private:
    TMultipleComponentChooser* fChooser; // the owner part: not counted
    int32_t fPosition;
};
