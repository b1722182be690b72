#include "comsupportui/ComponentTreeTabs.h"

#include <algorithm>

#include "KRDynamicString.h"
#include "comsupportui/ComponentUIPart.h"
#include "lists/KFTabPart.h"
#include "sharedimplementation/ParameterComponent.h"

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
    tabs->SetBounds(TKRRect(bounds.left, bounds.top, bounds.left + std::max(a.x, b.x),
                            bounds.top + std::max(a.y, b.y) + stripHeight),
                    false, false);
    TDataComponent* data = TDataComponent::FromParameters(component);
    tabs->SetCurrentTab(data ? static_cast<int32_t>(data->GetStateWord() & 0xFu) : 1);
}
