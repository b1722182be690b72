// The tab part's construction, its tokens, how it finds its host and tab area, and its
// keys. Adding, removing and switching tabs are in KFTabPartTabs.cpp, the layouts in
// KFTabPartLayout.cpp.
#include "lists/KFTabPart.h"

#include "KREvent.h"
#include "KRException.h"
#include "KRTextStyle.h"
#include "KRTokenValues.h"

namespace {

constexpr int32_t kLineNamePart = 528;

// The name part of icon tabs: standard style 7, centred.
constexpr int32_t kNamePartStyle = 7;
constexpr uint32_t kNamePartJustification = 1;

// These match the ASCII control codes: 9 for Tab and 28 to 31 for the four arrows. They are
// compared with the event's character, not with a key position.
constexpr int16_t kTabCharacter = 9;
enum : int16_t { kKeyLeft = 28, kKeyRight = 29, kKeyUp = 30, kKeyDown = 31 };

} // namespace

const char TKFTabPart::kClassName[] = "TKFTabPart";

// The current tab starts as '****', which matches no record because tab ids count from 1. Icon
// tabs are off, so the name part is made here but joins no parent until SetIconTabs(true).
TKFTabPart::TKFTabPart()
    : fTabsID(0), fCurrentTab(KFNoTab), fKeyboardSwitching(0), fIconTabs(0), fNameBesideIcons(0),
      fMinimumTabWidth(50), fSide(KFTabSideTop), fHostID(KFTabHostID), fTabAreaID(KFTabAreaID),
      fFitWidth(0), fFitHeight(0)
{
    SetErasesBackground(false);
    try {
        TKFStaticTextPart::Create(fNamePart);
    } catch (const TKRException& e) {
        // Running out of memory while the name part is made is reported as a bad parameter. Other
        // codes go on unchanged through the bare throw.
        if (e.GetCode() == KRErrOutOfMemory)
            KRThrow(KRErrBadParameter, KFTabPartSourcePath, kLineNamePart);
        throw;
    }
    // Without the standard style the name part keeps the style it was created with.
    if (const TKRTextStyle* style = KRGetStandardTextStyle(kNamePartStyle))
        fNamePart->AssignTextStyle(*style);
    fNamePart->SetJustification(kNamePartJustification);
}

void TKFTabPart::Create(TKRCountedPtr<TKFTabPart>& out)
{
    TKRCountedPtrOut<TKFTabPart>(&out).AdoptNew(new TKFTabPart);
}

TKFTabPart::~TKFTabPart()
{
    // The tabs go first, while the host, the name part and the area are still held, since removal
    // uses them. Virtual calls made from a destructor reach this class's own versions, so a
    // derived PageHidden is not told of these pages.
    RemoveAllTabs();
    // An area someone else still holds must not lead back to this part.
    if (fTabArea && fTabArea->GetTabPart() == this)
        fTabArea->SetTabPart(nullptr);
    fNamePart = nullptr;
    fHost = nullptr;
    fTabArea = nullptr;
}

KRErr TKFTabPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return TKFNodePart::QueryInterface(id, slot);
}

// These overrides serve both the node part's table and that of IKFTabPart, so a reference taken
// through either interface counts on the same object.
uint32_t TKFTabPart::AddRef() { return TKFNodePart::AddRef(); }

uint32_t TKFTabPart::Release() { return TKFNodePart::Release(); }

const char* TKFTabPart::GetClassName() { return kClassName; }

// ---- the tree

void TKFTabPart::ReadSubParts(TKRiostream& stream)
{
    // The children must exist before the search below can find the host and the area among them.
    TKFNodePart::ReadSubParts(stream);
    BindHostAndTabArea();
}

// The children are asked in order and the first match for each ID is kept. It may be called again
// after the tree has changed: the old area is cut loose before the new one is bound, and a missing
// ID leaves a null pointer.
void TKFTabPart::BindHostAndTabArea()
{
    TKFLeafPart* host = nullptr;
    TKFLeafPart* area = nullptr;
    TKRCountedPtrArray<TKFLeafPart>& children = GetChildren();
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        if (!host)
            host = children[i]->FindPartByIDPtr(fHostID, nullptr);
        if (!area)
            area = children[i]->FindPartByIDPtr(fTabAreaID, nullptr);
    }
    fHost = host;
    if (fTabArea && fTabArea->GetTabPart() == this)
        fTabArea->SetTabPart(nullptr);
    // A part that carries the area's ID but has another class gives null here, and the part then
    // runs without a strip.
    fTabArea = dynamic_cast<TKFTabArea*>(area);
    if (fTabArea)
        fTabArea->SetTabPart(this);
}

TKFLeafPart* TKFTabPart::GetHost() { return fHost.Get(); }

void TKFTabPart::Disconnect()
{
    TKFNodePart::Disconnect();
    // The records stay in the list, so the tab ids and the count remain valid after the pages are
    // given up.
    for (uint32_t i = 0; i < fTabs.GetCount(); ++i)
        fTabs[i]->ReleasePage();
}

// ---- keys

int32_t TKFTabPart::NextTabID()
{
    // The unsigned cast turns '****' and negative ids into numbers past the count, so one test
    // covers them and the last tab. With three tabs, 1 goes to 2, while 3 and '****' go to 1. The
    // result is a tab id, which relies on ids running from 1 to the count.
    const uint32_t current = static_cast<uint32_t>(fCurrentTab);
    return current >= fTabs.GetCount() ? 1 : fCurrentTab + 1;
}

int32_t TKFTabPart::PreviousTabID()
{
    // With three tabs, 3 goes to 2, while 1, 0 and '****' go to 3.
    const uint32_t current = static_cast<uint32_t>(fCurrentTab);
    // No tab current ('****' lies past the count) goes to the last one too.
    if (current <= 1 || current > fTabs.GetCount())
        return GetTabCount();
    return fCurrentTab - 1;
}

bool TKFTabPart::HandleCommandKey(TKRPlatformEvent* event)
{
    if (!fKeyboardSwitching || !event)
        return TKFNodePart::HandleCommandKey(event);
    const int16_t key = event->character;
    int32_t step = 0;
    if (key == kTabCharacter) {
        // A plain Tab is left to the node part; Shift counts only together with Control.
        if (!event->modifiers.control)
            return TKFNodePart::HandleCommandKey(event);
        step = event->modifiers.shift ? -1 : 1;
    } else if (key == kKeyLeft || key == kKeyRight) {
        if (!IsVertical())
            step = key == kKeyLeft ? -1 : 1;
    } else if (key == kKeyUp || key == kKeyDown) {
        if (IsVertical())
            step = key == kKeyUp ? -1 : 1;
    } else {
        return TKFNodePart::HandleCommandKey(event);
    }
    // The arrows across the strip are swallowed; with no tab there is nothing to go to.
    if (step != 0 && fTabs.GetCount() > 0)
        SetCurrentTab(step > 0 ? NextTabID() : PreviousTabID());
    return true;
}

// ---- tokens

void TKFTabPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("alNI"):
        fNameBesideIcons = KRReadTokenBool(stream);
        return;
    case KFCode("icoT"):
        fIconTabs = KRReadTokenBool(stream);
        return;
    case KFCode("TabA"):
        fSide = KRReadTokenLong(stream);
        return;
    case KFCode("FitH"): {
        // A point carries the two flags: (1, 0) fits the width alone, and any value but zero
        // counts as set.
        const TKRPoint fit = KRReadTokenPoint(stream);
        fFitWidth = fit.x != 0;
        fFitHeight = fit.y != 0;
        return;
    }
    case KFCode("Page"):
        // Stored without SetCurrentTab, so reading shows no page and sends no message.
        fCurrentTab = KRReadTokenLong(stream);
        return;
    case KFCode("TABS"):
        fTabsID = KRReadTokenShort(stream);
        return;
    default:
        TKFNodePart::ReadToken(key, stream);
        return;
    }
}

void TKFTabPart::WriteTokens(TKRiostream& stream)
{
    TKFNodePart::WriteTokens(stream);
    KRWriteBoolToken(stream, KFCode("icoT"), fIconTabs != 0);
    KRWriteBoolToken(stream, KFCode("alNI"), fNameBesideIcons != 0);
    // The id is widened with its sign before the cast, so -2 goes out as 0xFFFFFFFE and not as
    // 0x0000FFFE.
    KRWriteULongToken(stream, KFCode("TABS"), static_cast<uint32_t>(static_cast<int32_t>(fTabsID)));
    KRWriteULongToken(stream, KFCode("TabA"), static_cast<uint32_t>(fSide));
    KRWriteLongToken(stream, KFCode("Page"), fCurrentTab);
    // Both flags start at zero, so leaving the token out reads back as the same state.
    if (fFitWidth || fFitHeight)
        KRWritePointToken(stream, KFCode("FitH"), TKRPoint(fFitWidth, fFitHeight));
}
