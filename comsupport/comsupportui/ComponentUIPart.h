// The component user-interface part: shows the interface of one component, or of
// several components of one class at once. It finds the component's own interface (a
// 'Node' tree of the component's module, a part the caller gives, or its own first
// child), binds the parameters to the interface's sub-parts, relays the person's edits
// to the components and lets each component's implementation follow the interface's
// events. Registered as "TComponentUIPart"; it answers its node base's class name.
//
// The code is split by concern: ComponentUIPart.cpp (fields, tokens, values, the host
// interface, installing and collecting components) and ComponentUIPartEvents.cpp (the
// messages of the sub-parts, the events of the implementations and the dialog).
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "componentserver/ComponentInterfaces.h"
#include "comsupportui/ComponentDataPart.h"

class IComponentClone;
class IComponentParameters;
class TDataComponent;

constexpr const char* KRComponentUIPartSourceFile = "comsupport/comsupportui/ComponentUIPart";
enum : int32_t {
    KRComponentUIPartLineNoInterface = 601,
    KRComponentUIPartLineNoCompanionTarget = 712,
    KRComponentUIPartLineNoDialogTarget = 838,
    KRComponentUIPartLineNoDialogPart = 878,
};

constexpr KRInterfaceId IID_IComponentUIHost =
    KRMakeInterfaceId(0x205979A7, 0x4845, 0x11D2, 0x84, 0x9F, 0x00, 0x60, 0x97, 0x0B, 0xC5, 0x21);
// Asked of the object that message 5106 attaches: it learns the shown component.
constexpr KRInterfaceId IID_IComponentUICompanion =
    KRMakeInterfaceId(0x205979A8, 0x4845, 0x11D2, 0x84, 0x9F, 0x00, 0x60, 0x97, 0x0B, 0xC5, 0x21);

constexpr uint32_t KRUseFirstChildKey = 0x75736543; // 'useC'
// The component hears of its companion as a value of this key.
constexpr uint32_t KRCompanionKey = 0x636D706E; // 'cmpn'

// The messages the part sends up its chain and to its listeners (the sub-part as data),
// and those it hears from its sub-parts.
enum : uint32_t {
    KRComponentUIMessageParameterChanged = 5111,
    KRComponentUIMessageTrackingPassed = 5112,
    KRComponentUIMessageCommitPassed = 5117,
    KRComponentUIMessageCompanionAttached = 5119,
    KRComponentUIMessageEditBegins = 5120,
    KRComponentUIMessageTrackedUnchanged = 5122,
    // To the implementations: the interface is attached (5110 the single entry only).
    KRComponentUIEventAttached = 5109,
    KRComponentUIEventAttachedToPart = 5110,
    // From the sub-parts: a dialog of the 'Node' id in the data, a companion object.
    KRComponentUIMessageRunDialog = 51,
    KRComponentUIMessageAttachCompanion = 5106,
    KRComponentUIMessageCommit = 14,
    KRComponentUIMessageImplementation = 126,
};

class IComponentUICompanion : public IKRUnknown {
public:
    virtual void SetComponent(IComponentParameters* component) = 0;

protected:
    ~IComponentUICompanion() = default;
};

class IComponentUIHost : public IKRUnknown {
public:
    // Installs (or, in multiple-value mode, collects) the component; see
    // TComponentUIPart::SetComponent.
    virtual bool SetComponent(IComponentParameters* component, bool notify, IKFPart* part) = 0;
    // The main component with a reference, or null (also in multiple-value mode).
    virtual void GetComponent(TKRCountedPtr<IComponentParameters>* out) = 0;
    // Every shown component, in order.
    virtual void GetComponents(TKRCountedPtrArray<IComponentParameters>* out) = 0;
    virtual bool UpdateDataFromParts() = 0;
    virtual void UpdatePartsFromData(bool notify) = 0;
    virtual void SetUse32BitIDs(bool flag) = 0;
    virtual bool GetUse32BitIDs() = 0;

protected:
    ~IComponentUIHost() = default;
};

class TComponentUIPart : public TComponentDataPart, public IComponentUIHost {
public:
    // The name it is registered under.
    static const char kClassName[];

    // Takes part in multiple-value passes and keeps taking values after a pass turned
    // mixed; the first child is waited for.
    TComponentUIPart();
    ~TComponentUIPart() override;

    static void Create(TKRCountedPtr<TComponentUIPart>& out);

    // The live part one of whose shown components holds the block (the first made of
    // them), or null; not counted. A component finds the part that shows its data so.
    static TComponentUIPart* FindOwnerOfData(const void* block);
    // The update operation: the parts shown again from the data, redrawn.
    void Update();

    // ---- IKRUnknown of both sides: IID_IComponentUIHost answers the host side
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    // ---- the components
    // Outside multiple-value mode InstallComponent; in it the component is collected
    // for the pass and the answer is true.
    bool SetComponent(IComponentParameters* component, bool notify, IKFPart* part, bool fit);
    // Shows the component: its interface loaded or kept (the same class keeps it), its
    // parameters bound, its implementation told. False in multiple-value mode. A class
    // without a 'Node' interface gets one built from its parameter map; false when that
    // holds only the placeholder text. No interface at all raises KRErrBadParameter
    // (line 601).
    bool InstallComponent(IComponentParameters* component, bool notify, IKFPart* part, bool fit);
    // Leaves every shown component's listeners; no components, no handlers.
    void DetachFromComponents();
    // A component dialog: the component's interface in a dialogoid of its own, run
    // modally; a cancel gives the component back the parameters it had. Whether the
    // person confirmed.
    bool RunComponentDialog(IComponentParameters* component, IKFPart* part, TKFResponder* listener,
                            TKRCountedPtr<TComponentUIPart>* dialogPart);
    // The attribute texts of the parameter map of the id, each read by the sub-part
    // that shows its parameter.
    static void ApplyMapAttributes(TKFLeafPart* interfacePart, int16_t id);

    uint32_t CountComponents() const { return fComponents.GetCount(); }
    TDataComponent* GetShownComponent(uint32_t index) const { return fComponents[index]; }
    TKFLeafPart* GetInterfacePart() const { return fInterfacePart.Get(); }
    bool UsesFirstChild() const { return fUseFirstChild != 0; }
    void SetUsesFirstChild(bool flag) { fUseFirstChild = flag; }
    bool WasBuiltAutomatically() const { return fBuiltAutomatically != 0; }
    uint32_t GetPendingClassID() const { return fPendingClassID; }
    // The event entries of the main component's implementation.
    bool HasUIHandler() const { return fHandlerFunction != nullptr; }
    bool AnswersNotifyUIEvent() const { return fNotifiesEvents != 0; }
    bool AnswersHandleEvent() const { return fHandlesEvents != 0; }

    // ---- IComponentUIHost
    bool SetComponent(IComponentParameters* component, bool notify, IKFPart* part) override;
    void GetComponent(TKRCountedPtr<IComponentParameters>* out) override;
    void GetComponents(TKRCountedPtrArray<IComponentParameters>* out) override;
    // The base's transfer, and a change tells every shown component (Notify(true, false)).
    bool UpdateDataFromParts() override;
    void UpdatePartsFromData(bool notify) override;
    void SetUse32BitIDs(bool flag) override { fUse32BitIDs = flag; }
    bool GetUse32BitIDs() override { return fUse32BitIDs != 0; }

    // ---- values: 'comp' is the main component's IComponentParameters
    void GetValue(void* value, uint32_t type) override;
    void ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify) override;
    // In a pass: collected, and the part counts as changed when the value differs from
    // what it shows.
    bool StoreValue(const void* value, uint32_t type) override;
    // The end of a pass for 'comp' applies the collected components, then the base's.
    void EndMultipleValuePass(uint32_t type) override;

    // ---- the responder side
    using TComponentDataPart::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    // Detached from the components; the dialog part, the companion and the interface
    // let go.
    void Disconnect() override;

    // ---- the stream side: the node's tokens, then 'useC' (always written)
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;

private:
    // The event entries that the implementation answers: its handler function, and
    // whether NotifyUIEvent and HandleEvent answer something else than "not
    // implemented"; all cleared without one.
    void QueryCapabilities(IComponentClone* handler);
    bool HasCapabilities() const;
    // The handlers told of the interface (5109), the single entry also of this part
    // (5110) when asked.
    void AnnounceInterface(bool toPart);
    // Every handler's entries in order, then the handler function.
    void DispatchEvent(uint32_t message, IKRUnknown* sender, intptr_t data);
    // SetComponent in multiple-value mode.
    void CollectComponent(IComponentParameters* component, bool fit);
    // The first component collected or installed.
    TDataComponent* MainComponent() const;
    // 'useC': the first child once, as the interface part.
    void TakeFirstChild(IKFPart*& part);
    // The old interface part out of the tree, closed.
    void DropInterfacePart();
    // The given part (or none) becomes the interface; the old one goes unless it is it.
    void TakeInterface(TKFLeafPart* given);
    // A loaded interface for the component when none is there; exceptions swallowed.
    void LoadInterface(TDataComponent* component);
    // The automatic interface from the parameter map of the id; the builder's answer.
    bool BuildInterface(TDataComponent* component);
    // The fit and the child of a new interface.
    void AdoptInterface(bool fit);
    void TellInterfaceHandler(IComponentParameters* component);
    void TellCompanion(IComponentParameters* component);
    // The messages 51 and 5106.
    void RunDialogFromMessage(intptr_t data);
    void AttachCompanion(intptr_t data);
    TKFResponder* InterfaceResponder() const;

    TKRCountedPtrArray<TDataComponent> fComponents;
    // Each component's implementation, not counted: the component holds it.
    TKRArray<IComponentClone*> fHandlers;
    KRComponentUIHandler fHandlerFunction;
    uint8_t fNotifiesEvents;
    uint8_t fHandlesEvents;
    uint32_t fPendingClassID;
    uint32_t fPreviousClassID;
    uint8_t fFirstValueEqualsShown;
    uint8_t fAllValuesEqual;
    uint8_t fFit;
    uint8_t fBuiltAutomatically;
    // Told how a dialog run for this part ended; not counted.
    TKFResponder* fDialogListener;
    TKRCountedPtr<TComponentUIPart> fDialogPart;
    TKRCountedPtr<IKRUnknown> fCompanion;
    TKRCountedPtr<TKFLeafPart> fInterfacePart;
    uint8_t fChangeAnnounced;
    uint8_t fTracking;
    uint8_t fUse32BitIDs;
    uint8_t fUseFirstChild;
    uint8_t fFirstChildPending;
};
