// The two tabs of a component with a secondary component, as the component tree and the
// explorer's area show them.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"

class IComponentParameters;
class IKFPart;
class TComponentUIPart;
class TKFLeafPart;
class TKFTabPart;

// 'Node' 5001 loaded, with its tab part ('TbsX') and tab strip ('TabA'); false, nothing
// kept, when the tree or one of the two is missing.
bool KRLoadComponentTabsTree(TKRCountedPtr<TKFLeafPart>& tree, TKFTabPart*& tabs,
                             TKFLeafPart*& strip);
// The loaded tree grown to hold its tab part.
void KRGrowAroundTabs(TKFLeafPart* tree, TKFTabPart* tabs);

// The component's own interface (own, shown in ownUI) first and its secondary
// component's (in secondUI) second, each under its component's name; the tab part as
// wide as the wider interface and as high as the higher one plus the tab strip, opened
// on the tab the component remembers.
void KRFillComponentTabs(TKFTabPart* tabs, int32_t stripHeight, IComponentParameters* component,
                         IKFPart* own, TComponentUIPart* ownUI, TComponentUIPart* secondUI);
