// The component tree's previews and its class popup: the small and large pictures of the
// nodes' components, and the family popup that replaces a slot's component or inserts one.
#include <cstring>

#include "KREvent.h"
#include "KRException.h"
#include "KRResourceFile.h"
#include "componentserver/ComponentClass.h"
#include "comsupportui/ComponentChooser.h"
#include "comsupportui/ComponentPreviewQueue.h"
#include "comsupportui/ComponentTreePartCommon.h"
#include "comsupportui/PopupFamilyID.h"
#include "core/KFResponder.h"
#include "menus/KFMenu.h"
#include "sharedimplementation/ParameterComponent.h"

namespace {

// Hands out the pictures of the tree's rows and turns a choice in one shared class popup into an
// edit of the tree. The picture getters return at once with whatever image there is and leave the
// making to the preview queue. The popup's path starts in OpenClassPopupIn, which records the row
// and the mode in fPopupNode and fPopupInsertMode; the popup's message then reaches HandleMessage,
// and ApplyPopupChoice uses both to remove, replace or insert a component. fPopupNode points into
// the node array, so it means something only until the next rebuild.
constexpr uint32_t kMessageValueChanged = 5;
constexpr uint32_t kPopupID = 0x63747070;    // 'ctpp'
constexpr uint32_t kVoidChoice = 0x766F6964; // 'void'
constexpr uint32_t kPopupOption = 17;
constexpr int32_t kPopupTextStyle = 7;
constexpr int32_t kPartTextStyle = 6;

} // namespace

// ---- previews

void TComponentTreePartCommon::SetPreviewRenderer(IComponentPreviewRenderer* renderer)
{
    fPreviewRenderer = renderer;
}

IComponentPreviewRenderer* TComponentTreePartCommon::GetPreviewRenderer() const
{
    return fPreviewRenderer.Get();
}

// The picture and its done flag are read apart. An old picture whose flag was cleared is still
// returned while a new one is queued, so a row does not go blank; a set flag without a picture
// means the making gave none, and nothing is queued again.
TKRUIImage* TComponentTreePartCommon::GetSmallPreview(TComponentTreeNode* node, bool request)
{
    if (!node)
        return fSmallNoneImage.Get();
    const bool ask = request && fPreviewQueue && (!node->smallPreview || !node->smallPreviewDone);
    if (node->smallPreview || !node->smallPreviewDone) {
        if (ask) {
            fPreviewQueue->Enqueue(this, fPreviewRenderer.Get(), node, KRSmallPreviewSize, false);
            fPreviewQueue->Kick();
        }
        return node->smallPreview ? node->smallPreview.Get() : fSmallPendingImage.Get();
    }
    return fSmallNoneImage.Get();
}

// Unlike the small preview this queues without being asked, but only once a positive size has been
// set. Nothing is queued while a rebuild is pending, because the queue is handed the node pointer
// and the rebuild would leave it dangling.
TKRUIImage* TComponentTreePartCommon::GetLargePreview(TComponentTreeNode* node)
{
    if (node && node->largePreview && node->largePreviewDone)
        return node->largePreview.Get();
    if (node && !node->largePreviewDone && fLargePreviewSize > 0) {
        if (!fRebuildPending && fPreviewQueue) {
            fPreviewQueue->Enqueue(this, fPreviewRenderer.Get(), node, fLargePreviewSize, true);
            fPreviewQueue->Kick();
        }
        return node->largePreview ? node->largePreview.Get() : fLargePendingImage.Get();
    }
    // Reached for a null node, for a finished node without a picture, and for an unfinished one
    // while no size is set; in that last case an older picture still wins over the no-preview
    // image.
    return node && node->largePreview ? node->largePreview.Get() : fLargeNoneImage.Get();
}

void TComponentTreePartCommon::DropPreviews(bool redraw)
{
    if (!fPreviewRenderer)
        return;
    if (fPreviewQueue)
        fPreviewQueue->DropTree(this);
    for (uint32_t i = 0; i < fNodes.GetCount(); ++i) {
        // Only the flags are cleared. The old pictures stay on show until the getters have queued
        // new ones and those are made.
        fNodes[i].smallPreviewDone = 0;
        fNodes[i].largePreviewDone = 0;
    }
    if (redraw)
        Invalidate();
}

void TComponentTreePartCommon::DropNodePreview(TComponentTreeNode* node)
{
    // Withdraws the queued request only; the node's pictures and done flags keep their state.
    if (fPreviewQueue)
        fPreviewQueue->DropNode(this, node);
}

// ---- the class popup

bool TComponentTreePartCommon::ListsWholeFamily(const TKRPlatformEvent* event) const
{
    if (!fFilterPopups)
        return true;
    return event && (event->modifiers.control || event->modifiers.shift || event->modifiers.alt);
}

void TComponentTreePartCommon::OpenClassPopupIn(TKFNodePart* host, TComponentTreeNode* node,
                                                bool insert, bool unfiltered, const TKRPoint& point,
                                                const TKRRect& rect, TKRPlatformEvent* event,
                                                const char* file, int32_t line)
{
    if (!node || !host)
        return;
    fPopupNode = node;
    // A popup that is still shown is reused as it is. A hidden one is closed and made anew, which
    // also makes it a child of the host passed this time.
    if (!fPopup || !fPopup->IsShown()) {
        if (fPopup) {
            fPopup->RemoveFromParent();
            fPopup->Close();
            fPopup = nullptr;
        }
        TPopupFamilyID::Create(fPopup);
        if (!fPopup)
            KRThrow(KRErrBadParameter, file, line);
        fPopup->SetPartID(static_cast<int32_t>(kPopupID));
        host->AddChild(fPopup.Get());
        TKRTextStyle style;
        style.standardStyle = kPopupTextStyle;
        fPopup->SetTextStyle(style);
        TKRDynamicString none;
        KRGetIndexedStringCurrent(none, KRChooserStringList, 1);
        fPopup->SetNoneTitle(none);
        fPopup->SetTextStyle(kPartTextStyle, TKRString63(), 0, 0);
        fPopup->SetPositionFlags(kPopupOption);
        fPopup->SetPersistent(false);
        fPopup->SetBounds(TKRRect(0, 0, 0, 0), false, false);
        fPopup->SetShown(false, false);
    }
    TKRRect at = rect;
    at.Offset(-4, 0);
    fPopup->SetBounds(at, false, false);
    fPopupInsertMode = insert;

    // In insert mode the choice becomes an element of the node's list, so the limits for elements
    // apply and not those of the node's own slot.
    const TComponentSlotSettings& s = insert ? node->elements : node->own;
    uint32_t include = s.includeMask, exclude = s.excludeMask, fixed = s.fixedClass;
    bool byName = s.groupByName, submenus = s.submenus, offerNone = s.offerNone;
    // Zero masks and no fixed class lift the slot's limits, and the none entry is offered even
    // where the slot does not. The family stays the slot's.
    if (unfiltered) {
        include = exclude = fixed = 0;
        byName = submenus = offerNone = true;
    }
    // Rebuilding the menu is skipped when it was built from the same settings. A popup without a
    // menu, or with an empty one, fails the last two tests and is built in any case.
    const bool same = fPopup->GetFamily() == s.family && fPopup->GetInclusionMask() == include &&
                      fPopup->GetExclusionMask() == exclude && fPopup->GetFixedClass() == fixed &&
                      fPopup->GetGroupByName() == byName &&
                      fPopup->GetGroupsAsSubmenus() == submenus &&
                      fPopup->GetOfferNone() == offerNone && fPopup->GetMenu() &&
                      fPopup->GetMenu()->CountItems() > 0;
    if (!same) {
        fPopup->SetFamily(s.family);
        fPopup->SetInclusionMask(include);
        fPopup->SetExclusionMask(exclude);
        fPopup->SetFixedClass(fixed);
        fPopup->SetGroupByName(byName);
        fPopup->SetGroupsAsSubmenus(submenus);
        fPopup->SetOfferNone(offerNone);
        fPopup->Rebuild();
    }
    if (event) {
        TKFFlagPair handled;
        // Point and rect share the host's coordinates, the popup wants its own. With rect.left 100
        // the popup sits at 96, so a click at x 110 is passed on as 14.
        TKRPoint inside = point;
        inside.x -= at.left;
        inside.y -= at.top;
        fPopup->HandleMouseDown(handled, inside, event);
    }
}

void TComponentTreePartCommon::Close()
{
    // The popup is a child of whichever host it was opened in, so it is detached and closed here
    // by hand before the node part closes.
    if (fPopup) {
        fPopup->RemoveFromParent();
        fPopup->Close();
        fPopup = nullptr;
    }
    TKFNodePart::Close();
}

uint8_t TComponentTreePartCommon::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    auto* popup = dynamic_cast<TKFLeafPart*>(sender);
    if (code == kMessageValueChanged && popup &&
        static_cast<uint32_t>(popup->GetPartID()) == kPopupID) {
        ApplyPopupChoice(popup);
        return 1;
    }
    return TKFNodePart::HandleMessage(code, sender, data);
}

void TComponentTreePartCommon::ApplyPopupChoice(TKFLeafPart* popup)
{
    uint32_t choice = 0;
    popup->GetValue(&choice, KRParameterAction);
    // Without a recorded node the first selected one in array order is taken; with no selection
    // either, the choice has no effect.
    TComponentTreeNode* node = fPopupNode;
    if (!node)
        for (uint32_t i = 0; i < fNodes.GetCount() && !node; ++i)
            if (fNodes[i].selected)
                node = &fNodes[i];
    if (!node)
        return;
    if (choice == kVoidChoice) {
        // Remove is not told to notify, so the rebuild and the value message follow here, and only
        // when something was removed. The two edits further down are called with notify set
        // instead.
        if (Remove(node)) {
            Rebuild();
            KFPassMessageToNext(this, kMessageValueChanged, this, 0);
        }
        fPopupNode = nullptr;
        return;
    }
    auto* family = dynamic_cast<TPopupFamilyID*>(popup);
    TComponentClass* record = family ? family->SelectClass(static_cast<int32_t>(choice)) : nullptr;
    if (!record)
        KRThrow(KRErrBadParameter, KRComponentTreeSourceFile, KRComponentTreeLineNoClass);
    // The test is against the tree's family, not the slot's. A class of another family is dropped
    // quietly, whereas a choice that yields no class throws.
    if (record->GetFamilyID() != fSettings.family) {
        fPopupNode = nullptr;
        return;
    }
    TKRCountedPtr<TComponent> made;
    record->CreateInstance(made, nullptr);
    TKRCountedPtr<IComponentParameters> fresh;
    if (made)
        made->QueryInterface(IID_IComponentParameters, &fresh);
    if (!fresh)
        KRThrow(KRErrBadParameter, KRComponentTreeSourceFile, KRComponentTreeLineNoInstance);
    // Must come before the component goes into the tree, so that whoever hears of the edit sees it
    // initialised.
    fresh->InitAfterCreation();
    // Insert mode alone is not enough: a node without a list parameter has its component replaced.
    if (fPopupInsertMode && node->listParamId)
        InsertIntoList(node, fresh.Get(), nullptr, true);
    else
        ReplaceAndRebuild(node, fresh.Get(), true);
    fPopupNode = nullptr;
}
