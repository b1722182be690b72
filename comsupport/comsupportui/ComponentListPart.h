// The pieces the component choosers are built from: one entry of a component list (a
// selectable collapsible part over the interface of the component it holds, its own
// copy) and the list that stacks the entries and hands the drops onto it to its owner.
// Registered as "TComponentListPartElement" and "TComponentListPart"; the list answers
// its base's class name.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "lists/KFEditableCollapsibleListPart.h"
#include "lists/KFSelectableCollapsiblePart.h"
#include "parts/KFDropArea.h"

class IComponentParameters;
class TComponentUIPart;

// Whether the part shows the values of several edited objects at once.
bool KRInMultipleValueMode(TKFLeafPart* part);

class TComponentListPartElement : public TKFSelectableCollapsiblePart {
public:
    static const char kClassName[];

    TComponentListPartElement();
    ~TComponentListPartElement() override;
    static void Create(TKRCountedPtr<TComponentListPartElement>& out);

    const char* GetClassName() override;

    // ---- appended to the collapsible part's table
    // A copy of the component becomes the only one held and goes to the content's
    // interface part; null or multiple-value mode leaves the element empty.
    virtual void SetComponent(IComponentParameters* component);
    // A new copy of the first held component; nothing in multiple-value mode.
    virtual void GetComponent(TKRCountedPtr<IComponentParameters>& out);

    // Every held component's interface-shown state follows the new state first.
    void SetCollapseState(int32_t state, bool redraw) override;

    uint32_t CountComponents() const { return fComponents.GetCount(); }
    // The held component itself, null past the end.
    IComponentParameters* ComponentAt(uint32_t index) const;
    // The content part when it is an interface part.
    TComponentUIPart* GetContentUIPartPtr() const;

protected:
    TKRCountedPtrArray<IComponentParameters> fComponents;
};

class TComponentListPart : public TKFEditableCollapsibleListPart {
public:
    static const char kClassName[];

    TComponentListPart();
    ~TComponentListPart() override;
    static void Create(TKRCountedPtr<TComponentListPart>& out);

    // Answers the base's name: the class is only registered under its own.

    // Without a drop owner no drop; otherwise the owner's hook, the point in its
    // coordinates.
    void FindDropTarget(const TKRPoint& point, TKFDropArea* current, TKFDropCandidate* candidate,
                        uint32_t& flavor, TKRCountedPtr<TKFDropArea>* out, bool& accept) override;

    void SetDropOwner(TKFLeafPart* owner) { fDropOwner = owner; }
    TKFLeafPart* GetDropOwner() const { return fDropOwner.Get(); }

private:
    TKRCountedPtr<TKFLeafPart> fDropOwner;
};
