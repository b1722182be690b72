/*
 * Builds the two-tab view of a component and its secondary one in steps the caller runs itself.
 * The resource tree is loaded first, its tab part then filled and sized to the larger interface,
 * and the tree grown last, since growing reads the bounds that filling has set.
 */
#include "comsupportui/ComponentTreeTabs.h"

#include <algorithm>

#include "KRDynamicString.h"
#include "comsupportui/ComponentTreePart.h"
#include "comsupportui/ComponentUIPart.h"
#include "core/KFCode.h"
#include "lists/KFTabPart.h"
#include "parts/KFPartRegistry.h"
#include "sharedimplementation/ParameterComponent.h"

bool KRLoadComponentTabsTree(TKRCountedPtr<TKFLeafPart>& tree, TKFTabPart*& tabs,
                             TKFLeafPart*& strip)
{
    tree = nullptr;
    tabs = nullptr;
    strip = nullptr;
    KFLoadPartFromResource(KFCode("Node"), KRComponentTreeTabsNodeID, &tree, false);
    if (!tree)
        return false;
    // Both pointers are borrowed from tree and are good only while it lives; a tab part of another
    // type casts to null and counts as missing.
    tabs = dynamic_cast<TKFTabPart*>(tree->FindPartByIDPtr(int32_t(KFCode("TbsX")), nullptr));
    strip = tree->FindPartByIDPtr(int32_t(KFCode("TabA")), nullptr);
    if (tabs && strip)
        return true;
    tree->Close();
    tree = nullptr;
    tabs = nullptr;
    strip = nullptr;
    return false;
}

void KRGrowAroundTabs(TKFLeafPart* tree, TKFTabPart* tabs)
{
    // The tree only grows: one 300 wide at 0 stays so for a tab edge at 260 and becomes 340 wide
    // for one at 340.
    TKRRect whole, bounds;
    tree->GetBoundsInParent(whole);
    tabs->GetBoundsInParent(bounds);
    tree->SetBounds(TKRRect(whole.left, whole.top,
                            whole.left + std::max(whole.right - whole.left, bounds.right),
                            whole.top + std::max(whole.bottom - whole.top, bounds.bottom)),
                    false, false);
}

void KRFillComponentTabs(TKFTabPart* tabs, int32_t stripHeight, IComponentParameters* component,
                         IKFPart* own, TComponentUIPart* ownUI, TComponentUIPart* secondUI)
{
    auto* secondary = static_cast<IComponentParameters*>(component->GetSecondaryComponent());
    TKRCountedPtr<IKFPart> second;
    if (secondary)
        secondary->LoadUI(&second);
    if (secondary && second)
        secondUI->SetComponent(secondary, false, second.Get(), true);
    if (own)
        ownUI->SetComponent(component, false, own, true);
    TKRDynamicString name, secondName;
    component->GetName(name);
    if (secondary)
        secondary->GetName(secondName);
    tabs->AddTab(ownUI->AsPart(), name, 0, false, true, false, true);
    tabs->AddTab(secondUI->AsPart(), secondName, 0, true, true, false, true);
    TKRPoint a, b;
    ownUI->GetSize(a);
    secondUI->GetSize(b);
    TKRRect bounds;
    tabs->GetBoundsInParent(bounds);
    // Interfaces of 200 by 120 and 260 by 90 with a strip of 20 give 260 by 140.
    tabs->SetBounds(TKRRect(bounds.left, bounds.top, bounds.left + std::max(a.x, b.x),
                            bounds.top + std::max(a.y, b.y) + stripHeight),
                    false, false);
    // The low four bits of the state word pick the tab, so 0x32 gives 2; without a data component
    // it is 1.
    TDataComponent* data = TDataComponent::FromParameters(component);
    tabs->SetCurrentTab(data ? static_cast<int32_t>(data->GetStateWord() & 0xFu) : 1);
}
