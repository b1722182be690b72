// The windoid's children as its record is read: the content and controller the record
// names take the defaults' places.
#include "windows/KFWindoidPart.h"

#include "KRException.h"
#include "lists/KFWindowControllerPart.h"
#include "windows/KFWindoidAdornments.h"

namespace {

// The content's target modes after reading: a content that erases its background
// before it draws is told apart from one that does not.
constexpr uint8_t kTargetPlain = 1;
constexpr uint8_t kTargetErasing = 2;

// A window read among the children keeps what is below it: its content taken for this
// windoid's would hold the window whose content it still is, and every change of bounds
// would pass between the two for ever.
class TOtherWindowsLeftOut : public IKFPartFilter {
public:
    bool Excludes(IKFPart* part) override { return IsWindow(TKFLeafPart::FromPart(part)); }
    static bool IsWindow(TKFLeafPart* part) { return dynamic_cast<TKFBaseWindow*>(part); }
};

} // namespace

TKFLeafPart* TKFWindoidPart::FindReadPart(int32_t partID)
{
    // The windoid itself is no candidate: made its own content, it would take the
    // default content's children back into that content for ever. Nor is another
    // window, or a part of one.
    TOtherWindowsLeftOut filter;
    TKRCountedPtrArray<TKFLeafPart>& children = GetChildren();
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        TKFLeafPart* found = children[i]->FindPartByIDPtr(partID, &filter);
        if (found && !TOtherWindowsLeftOut::IsWindow(found))
            return found;
    }
    return nullptr;
}

void TKFWindoidPart::PlaceBeside(TKFLeafPart* old, TKFLeafPart* replacement)
{
    TKRCountedPtr<TKFLeafPart> keep(replacement);
    if (TKFLeafPart* parent = replacement->GetParentLeafPtr()) {
        if (parent->IsNodePart())
            static_cast<TKFNodePart*>(parent)->TKFNodePart::RemoveChild(replacement);
    }
    TKFNodePart::InsertChild(replacement, old);
}

void TKFWindoidPart::TakeOverFoundController(TKFLeafPart* found)
{
    TKRCountedPtr<TKFWindowControllerPart> old = fController;
    auto* controller = dynamic_cast<TKFWindowControllerPart*>(found);
    if (!controller) {
        // Not a controller: it stays where it was read.
        old->SetPartID(KFWindoidControllerID);
        return;
    }
    PlaceBeside(old, found);
    fController = controller;
    old->Close();
    TKFNodePart::RemoveChild(old);
}

void TKFWindoidPart::TakeOverFoundContent(TKFLeafPart* found)
{
    TKRCountedPtr<TKFNodePart> old = fContent;
    // An adornment places itself around the windoid whatever bounds it is given: as the
    // content it would move the windoid at every load. It stays where it was read.
    const bool adornment =
        dynamic_cast<TKFWindoidAdornment*>(found) || dynamic_cast<TKFFrameAdornment*>(found);
    if (!found->IsNodePart() || adornment) {
        old->SetPartID(KFWindoidContentID);
        return;
    }
    // Out of the default's tree first, so that it never becomes its own descendant.
    PlaceBeside(old, found);
    auto* content = static_cast<TKFNodePart*>(found);
    // The default's children move in their order; the list taken before bounds the
    // loop whatever a move does.
    TKRCountedPtrArray<TKFLeafPart> moving;
    TKRCountedPtrArray<TKFLeafPart>& rest = old->TKFNodePart::GetChildren();
    for (uint32_t i = 0; i < rest.GetCount(); ++i)
        if (!moving.Append(rest[i]))
            KR_THROW(KRErrOutOfMemory);
    // What the windoid built itself (a background) goes to the back, before what the
    // content read, and what was read after that: the next load, which reads those
    // into the content first, then comes out in the same order.
    TKFLeafPart* afterBuilt = content;
    for (uint32_t i = 0; i < moving.GetCount(); ++i) {
        old->TKFNodePart::RemoveChild(moving[i]);
        if (moving[i]->IsPersistent()) {
            content->AddChild(moving[i]);
        } else {
            content->InsertChild(moving[i], afterBuilt);
            afterBuilt = moving[i];
        }
    }
    fContent = content;
    old->Close();
    TKFNodePart::RemoveChild(old);
    if (!fController)
        KRThrow(KRErrBadParameter, KFWindoidPartSourcePath, KFWindoidLineContentWithoutController);
    TKRRect bounds;
    fContent->GetBoundsInParent(bounds);
    fController->SetBounds(bounds, false, false);
}

void TKFWindoidPart::ReadSubParts(TKRiostream& stream)
{
    TKFBaseWindow::ReadSubParts(stream);
    if (fStreamVersion >= 1) {
        if (fController) {
            fController->SetPartID(0);
            TKRCountedPtr<TKFLeafPart> found(fControllerID ? FindReadPart(fControllerID) : nullptr);
            if (found && found.Get() != fController.Get())
                TakeOverFoundController(found);
            else
                fController->SetPartID(KFWindoidControllerID);
        }
        TKRCountedPtr<TKFResponder> firstResponder(GetFirstResponderPart());
        if (fContent) {
            fContent->SetPartID(0);
            TKRCountedPtr<TKFLeafPart> found(fContentID ? FindReadPart(fContentID) : nullptr);
            if (found && found.Get() != fContent.Get())
                TakeOverFoundContent(found);
            else
                fContent->SetPartID(KFWindoidContentID);
        }
        SetFirstResponderPart(firstResponder.Get());
    }
    fReadingOwnParts = 0;
    KeepContentSizeAboveZero();
    fSavedResizeLimits = GetWindowInfo().resizeLimits;
    EnterNormalState();
    RefreshKind();
    switch (fKind) {
    case KFWindoidKindDecoration:
    case KFWindoidKindMenu:
        SetKeepsOnScreen(false);
        break;
    case KFWindoidKindTool:
        SetKeepsOnScreen(true);
        break;
    case KFWindoidKindDocument:
    case KFWindoidKindFloating:
    case KFWindoidKindDialog:
        if (fContent)
            fContent->SetTargetMode(fContent->ErasesBackground() ? kTargetErasing : kTargetPlain);
        SetKeepsOnScreen(true);
        break;
    default:
        break;
    }
    if (fController && !fBackgroundIDs[0]) {
        fController->Close();
        TKFNodePart::RemoveChild(fController);
        fController = nullptr;
    }
    if (GetWindowInfo().initiallyVisible)
        Show(true, false);
}
