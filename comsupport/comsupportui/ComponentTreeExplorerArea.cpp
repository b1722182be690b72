// The explorer's area pane: the header of the shown node, the body built for it (the
// component's own interface, a row per slot with separators between), its buttons'
// messages, the edit service, clicks, drop places and drawing.
#include <algorithm>

#include "KREvent.h"
#include "KRException.h"
#include "KRGraphicContext.h"
#include "KRResourceFile.h"
#include "KRUIImageDisplay.h"
#include "componentserver/ComponentModule.h"
#include "comsupportui/ComponentChooser.h"
#include "comsupportui/ComponentTreeExplorerPart.h"
#include "comsupportui/ComponentTreePart.h"
#include "comsupportui/ComponentTreePartDragDrop.h"
#include "comsupportui/ComponentTreeTabs.h"
#include "comsupportui/ComponentUIPart.h"
#include "core/KFCode.h"
#include "core/KFResponder.h"
#include "lists/KFScrollPart.h"
#include "lists/KFStackingPart.h"
#include "lists/KFTabPart.h"
#include "parts/KFPartRegistry.h"
#include "parts/KFSchemeColor.h"
#include "sharedimplementation/ParameterComponent.h"

namespace {

constexpr uint32_t kNodeType = KFCode("Node");
constexpr int16_t kSeparatorNodeID = 20001;
constexpr int16_t kRowNodeID = 20002;
constexpr int16_t kAddRowNodeID = 20003;
constexpr uint32_t kMessageValueChanged = 5;
constexpr uint32_t kMessageTabChanged = 36;
constexpr int32_t kBackgroundRole = 22; // 'BkLi'
constexpr int32_t kSeparatorRole = 24;  // 'BkDa'
constexpr int32_t kDropRole = 26;       // 'DNDC'
constexpr float kInsertMarkTransparency = 0.3f;
constexpr float kReplaceMarkTransparency = 0.5f;

// These numbers go to KRThrow together with the source file name, so each missing resource or part
// reports a place of its own.
enum : int32_t {
    kLineNoSeparator = 1568,
    kLineNoRow = 1586,
    kLineNoRowPopup = 1592,
    kLineNoRowPreview = 1599,
    kLineNoRowDelete = 1606,
    kLineNoRowName = 1614,
    kLineNoRowMini = 1622,
    kLineNoRowEdit = 1642,
    kLineNoRowWizard = 1651,
    kLineNoRowSlotName = 1657,
    kLineNoAddRow = 1692,
    kLineNoInterfacePart = 1729,
    kLineNoInterfaceComponent = 1739,
    kLineNoSecondaryTab = 1788,
    kLineNoMainTab = 1789,
};

// A null part is passed over, so the header's cached pointers can be handed in without a test.
void SetText(TKFLeafPart* part, const TKRString& text)
{
    if (part)
        part->SetValue(&text, KFValueTypeString, true, false);
}

// An empty slot has no component to ask, so it takes the first string of the chooser's list; rows
// and the header then still have a name to show.
void ComponentName(IComponentParameters* c, TKRDynamicString& name)
{
    if (c)
        c->GetName(name);
    else
        KRGetIndexedStringCurrent(name, KRChooserStringList, 1);
}

// Goes through screen coordinates, so the part may sit at whatever depth below the pane. The
// result is in the local coordinates of "in", which lets it be compared directly with mouse points
// and update rectangles.
TKRRect BoundsIn(TKFLeafPart* part, TKFLeafPart* in)
{
    TKRRect r;
    part->GetLocalBounds(r);
    part->LocalToScreenRect(r);
    in->ScreenToLocalRect(r);
    return r;
}

// Edges that merely touch do not count: 0 to 10 and 10 to 20 fail because 10 < 10 is false.
bool Meets(const TKRRect& a, const TKRRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

const char TComponentTreeExplorerAreaPart::kClassName[] = "TComponentTreeExplorerAreaPart";

// Loads the header and looks up the four parts the pane uses later; a missing one makes
// construction fail. The looked-up pointers are plain pointers into the header's tree, so they are
// valid just as long as fHeader is open.
TComponentTreeExplorerAreaPart::TComponentTreeExplorerAreaPart()
    : fExplorer(nullptr), fComponentNameText(nullptr), fLabelText(nullptr), fEditButton(nullptr),
      fPreviewPart(nullptr), fNode(nullptr), fInMessage(0)
{
    TKRCountedPtr<TKFLeafPart> loaded;
    KFLoadPartFromResource(kNodeType, KRExplorerHeaderNodeID, &loaded, false);
    fHeader = dynamic_cast<TKFNodePart*>(loaded.Get());
    if (!fHeader) {
        // A resource that loaded but is not a node part is held by nobody else, so it is closed
        // here before the throw.
        if (loaded)
            loaded->Close();
        KRThrow(KRErrBadParameter, KRComponentTreeExplorerSourceFile, KRExplorerLineNoHeader);
    }
    fComponentNameText = HeaderPart(KFCode("cmpn"), KRExplorerLineNoComponentName);
    fLabelText = HeaderPart(KFCode("name"), KRExplorerLineNoLabel);
    fEditButton = HeaderPart(KFCode("wizB"), KRExplorerLineNoEditButton);
    fPreviewPart = HeaderPart(KFCode("prev"), KRExplorerLineNoPreview);
    // This is the header's size as the resource gives it. ShowNode and UpdateHeader widen the
    // header for wide bodies, and ShowNode goes back to this size before it measures the next
    // node.
    fHeader->GetSize(fHeaderSize);
    fContentSize = fHeaderSize;
    // Made by the pane, never written with it.
    fHeader->SetPersistent(false);
    AddChild(fHeader.Get());
}

// Runs during construction, where a throw means the destructor does not run. The header is
// therefore closed here first, and the failure carries the line number of the part that was not
// found.
TKFLeafPart* TComponentTreeExplorerAreaPart::HeaderPart(uint32_t id, int32_t line)
{
    TKFLeafPart* part = fHeader->FindPartByIDPtr(static_cast<int32_t>(id), nullptr);
    if (!part) {
        fHeader->Close();
        fHeader = nullptr;
        KRThrow(KRErrBadParameter, KRComponentTreeExplorerSourceFile, line);
    }
    return part;
}

// Just drops the references. Taking the header and body out of the pane and closing them is the
// work of Close, which has to come before this.
TComponentTreeExplorerAreaPart::~TComponentTreeExplorerAreaPart()
{
    fBody = nullptr;
    fHeader = nullptr;
}

void TComponentTreeExplorerAreaPart::Create(TKRCountedPtr<TComponentTreeExplorerAreaPart>& out)
{
    TKRCountedPtrOut<TComponentTreeExplorerAreaPart>(&out).AdoptNew(
        new TComponentTreeExplorerAreaPart);
}

// The base call may have changed the header's size, so it is measured again before
// ShowNode(nullptr) resets the pane to an empty one based on that size.
void TComponentTreeExplorerAreaPart::ReadSubParts(TKRiostream& stream)
{
    TKFNodePart::ReadSubParts(stream);
    if (fHeader)
        fHeader->GetSize(fHeaderSize);
    ShowNode(nullptr);
    UpdateHeader();
    Invalidate();
}

// Clears fExplorer first, so a handler still running sees that the pane is shut down. Setting
// fInMessage to zero before RemoveBody makes it close the current body and the retired ones at
// once instead of putting them aside. The cached header pointers are dropped before the header
// they point into is closed.
void TComponentTreeExplorerAreaPart::Close()
{
    fExplorer = nullptr;
    fInMessage = 0;
    RemoveBody();
    fNode = nullptr;
    fComponentNameText = fLabelText = fEditButton = fPreviewPart = nullptr;
    if (fHeader) {
        RemoveChild(fHeader.Get());
        fHeader->Close();
        fHeader = nullptr;
    }
    TKFNodePart::Close();
}

// The pane may be wider than its content but not narrower, and its height is the content's
// whatever the caller asks. With content of 400 by 260, a request for 300 by 500 becomes 400 by
// 260. Update fContentSize before resizing, or the old limits apply.
void TComponentTreeExplorerAreaPart::SetBounds(const TKRRect& bounds, bool invalidate, bool notify)
{
    TKRRect wanted = bounds;
    wanted.right = std::max(wanted.right, wanted.left + fContentSize.x);
    wanted.bottom = wanted.top + fContentSize.y;
    TKFNodePart::SetBounds(wanted, invalidate, notify);
}

// A node below the root can change its class; the root can do so just when the explorer permits
// it. UpdateHeader and the click on the header's name both rely on this test, so what the header
// shows agrees with what a click does.
bool TComponentTreeExplorerAreaPart::ClassMayChange() const
{
    return fExplorer && fNode && (fNode->GetParentNode() || fExplorer->GetCanChangeRoot());
}

// ---- showing a node

void TComponentTreeExplorerAreaPart::RemoveBody()
{
    // The rows hold plain pointers to parts inside the body, so they go before the body does.
    fRows.clear();
    // Bodies put aside during an earlier message are closed here, once no handler is on the stack.
    if (fInMessage == 0)
        CloseRetired();
    if (!fBody)
        return;
    RemoveChild(fBody.Get());
    // During a message the sender may be a button in this very body, and closing it would pull the
    // part out from under its own call. The counted reference in fRetired keeps it until a later
    // RemoveBody outside messages, or Close.
    if (fInMessage != 0)
        fRetired.push_back(TKRCountedPtr<TKFLeafPart>(fBody.Get()));
    else
        fBody->Close();
    fBody = nullptr;
}

void TComponentTreeExplorerAreaPart::CloseRetired()
{
    for (TKRCountedPtr<TKFLeafPart>& body : fRetired)
        body->Close();
    fRetired.clear();
}

// Replaces what the pane shows: drops the old body, builds the new one below the header, then fits
// header, pane and scroller to the result. A null node leaves the pane with a hidden header and no
// body; without an explorer every node is treated as null.
void TComponentTreeExplorerAreaPart::ShowNode(TComponentTreeNode* node)
{
    RemoveBody();
    fNode = fExplorer ? node : nullptr;
    if (fNode)
        fSettings = fNode->own;
    if (!fHeader)
        return;
    fHeader->SetSize(fHeaderSize, false, false);
    fContentSize = fHeaderSize;
    // An add row stands for a place to add a component and an empty slot has none, so neither gets
    // a body.
    if (fNode && fNode->component && !fNode->isAddRow) {
        BuildBody(fNode->component);
        if (fBody) {
            TKRPoint body;
            fBody->GetSize(body);
            // Header and body share the larger width. A header of 320 by 60 with a body of 400 by
            // 200 puts the body at 0, 60, 400, 260 and makes the content 400 by 260.
            const int32_t width = std::max(body.x, fHeaderSize.x);
            fBody->SetBounds(TKRRect(0, fHeaderSize.y, width, fHeaderSize.y + body.y), false,
                             false);
            fHeader->SetSize(TKRPoint(width, fHeaderSize.y), false, false);
            AddChild(fBody.Get());
            fContentSize = TKRPoint(width, fHeaderSize.y + body.y);
        }
    }
    UpdateHeader();
    Invalidate();
    TKRPoint size = fContentSize;
    TKRCountedPtr<TKFLeafPart> scroller;
    GetEnclosingScroller(scroller, false);
    // Inside a scroller the pane is at least as wide as the visible part, so the background fills
    // it: content 400 wide in a view of 450 gives 450. The height stays that of the content.
    if (scroller && scroller.Get() != this) {
        TKRPoint visible;
        scroller->GetSize(visible);
        size.x = std::max(size.x, visible.x);
    }
    SetSize(size, true, false);
    if (auto* scroll = dynamic_cast<TKFScrollPart*>(scroller.Get())) {
        // The content bounds depend on the pane's size, so this has to follow SetSize.
        scroll->RecalcContentBounds(true);
        scroll->Invalidate();
    }
}

// Wraps a loaded part in a TComponentUIPart tied to the component. Without content "out" stays
// null, which callers read as no interface to add. The wrapper is not persistent because the body
// is rebuilt for each node shown.
void TComponentTreeExplorerAreaPart::Bind(IComponentParameters* component, TKFLeafPart* content,
                                          TKRCountedPtr<TKFLeafPart>& out)
{
    out = nullptr;
    if (!content)
        return;
    TKRCountedPtr<TComponentUIPart> ui;
    TComponentUIPart::Create(ui);
    if (!ui)
        KRThrow(KRErrOutOfMemory, KRComponentTreeExplorerSourceFile, kLineNoInterfacePart);
    ui->SetComponent(component, false, content->AsPart(), true);
    ui->SetPersistent(false);
    out = ui.Get();
}

void TComponentTreeExplorerAreaPart::MakeInterface(IComponentParameters* component, int32_t id,
                                                   TKRCountedPtr<TKFLeafPart>& out)
{
    TKRCountedPtr<TKFLeafPart> content;
    MakeContent(component, id, content);
    Bind(component, content.Get(), out);
}

// Finds the component's interface by id. A positive id tries the node resource first and falls
// back to LoadUI when that gives nothing; a negative id goes straight to LoadUI; zero means no
// interface, and content stays null. A null component throws.
void TComponentTreeExplorerAreaPart::MakeContent(IComponentParameters* component, int32_t id,
                                                 TKRCountedPtr<TKFLeafPart>& content)
{
    content = nullptr;
    if (!component)
        KRThrow(KRErrBadParameter, KRComponentTreeExplorerSourceFile, kLineNoInterfaceComponent);
    if (id > 0) {
        // The scope must outlive the load call, since it is what ties the resource lookup to this
        // component.
        TModuleResourceScope scope(TDataComponent::FromParameters(component));
        KFLoadPartFromResource(kNodeType, static_cast<int16_t>(id), &content, false);
    }
    if (!content && id != 0) {
        TKRCountedPtr<IKFPart> own;
        component->LoadUI(&own);
        content = own ? dynamic_cast<TKFLeafPart*>(own.Get()) : nullptr;
    }
}

// Like MakeInterface, but the content goes into a tab tree. When that tree cannot be loaded, "out"
// stays null and BuildBody goes on without an interface of the component's own.
void TComponentTreeExplorerAreaPart::MakeTabbedInterface(IComponentParameters* c, int32_t id,
                                                         TKRCountedPtr<TKFLeafPart>& out)
{
    out = nullptr;
    TKRCountedPtr<TKFLeafPart> tree;
    TKFTabPart* tabs = nullptr;
    TKFLeafPart* strip = nullptr;
    if (!KRLoadComponentTabsTree(tree, tabs, strip))
        return;
    // A tree that fails half way is nobody's: it is closed before the failure goes on.
    try {
        FillTabs(c, id, tabs, strip);
    } catch (...) {
        tree->Close();
        throw;
    }
    // The loaded tree holds the tab part: it grows with it.
    KRGrowAroundTabs(tree.Get(), tabs);
    tree->SetPersistent(false);
    out = tree.Get();
}

// Makes one interface part for each of the two tabs and hands both over with the strip's height.
// The main content may be null, as with an id of zero, and is passed on as null. Throws are
// cleaned up by MakeTabbedInterface, which owns the tree.
void TComponentTreeExplorerAreaPart::FillTabs(IComponentParameters* c, int32_t id, TKFTabPart* tabs,
                                              TKFLeafPart* strip)
{
    TKRPoint stripSize;
    strip->GetSize(stripSize);
    TKRCountedPtr<TKFLeafPart> main;
    MakeContent(c, id, main);
    TKRCountedPtr<TComponentUIPart> secondUI, mainUI;
    TComponentUIPart::Create(secondUI);
    if (!secondUI)
        KRThrow(KRErrOutOfMemory, KRComponentTreeExplorerSourceFile, kLineNoSecondaryTab);
    TComponentUIPart::Create(mainUI);
    if (!mainUI)
        KRThrow(KRErrOutOfMemory, KRComponentTreeExplorerSourceFile, kLineNoMainTab);
    KRFillComponentTabs(tabs, stripSize.y, c, main ? main->AsPart() : nullptr, mainUI.Get(),
                        secondUI.Get());
}

// Stacks the body in a column: the component's own interface, then for each child a separator, its
// row and the interfaces belonging to it. If interfaceAfterChildren is set, the own interface goes
// last. fRows is filled in step with the column, and fBody is set at the end, once everything has
// been built.
void TComponentTreeExplorerAreaPart::BuildBody(IComponentParameters* c)
{
    TKRCountedPtr<TKFStackingPart> column;
    TKFStackingPart::Create(column);
    if (!column)
        KR_THROW(KRErrOutOfMemory);
    column->SetPersistent(false);
    TKRPoint mine;
    GetSize(mine);
    // The column starts with the pane's width and no height; ShowNode reads its size after the
    // children are in.
    column->SetBounds(TKRRect(0, 0, mine.x, 0), false, false);

    // Index 0 asks for the component's own interface here, while the loop below passes slot ids. A
    // negative answer means the alternative id is used instead.
    int32_t id = c->GetParameterUINodeID(0);
    if (id < 0)
        id = static_cast<int32_t>(c->GetAlternativeUINodeID());
    TKRCountedPtr<TKFLeafPart> own;
    if (c->HasTabbedUI())
        MakeTabbedInterface(c, id, own);
    else
        MakeInterface(c, id, own);
    const bool after = fNode->interfaceAfterChildren != 0;
    bool any = false;
    if (own && !after) {
        column->AddChild(own.Get());
        any = true;
    }
    int32_t index = 0;
    for (TComponentTreeNode* child = fNode->GetFirstChild(); child;
         child = child->GetNextSibling(), ++index) {
        TExplorerAreaRow row;
        row.node = child;
        // A separator goes between entries, so the first row has one just when the own interface
        // stands above it. Its pointer is kept in the row because it is also the place for
        // inserting before a list element.
        if (any) {
            TKRCountedPtr<TKFLeafPart> separator;
            KFLoadPartFromResource(kNodeType, kSeparatorNodeID, &separator, false);
            if (!separator)
                KRThrow(KRErrBadParameter, KRComponentTreeExplorerSourceFile, kLineNoSeparator);
            separator->SetPersistent(false);
            column->AddChild(separator.Get());
            row.separator = separator.Get();
        }
        // Must come before AddRow, which fills in the last entry of fRows. One entry is pushed per
        // child, so index equals the entry's position.
        fRows.push_back(row);
        AddRow(column.Get(), child, index);
        any = true;
        IComponentParameters* sub = child->component;
        // A child with components of its own shows its interface below its row; one without them
        // gets it inside the row, in AddRow. The two tests exclude each other, so an interface
        // does not appear twice.
        if (sub && sub->HasSubComponents() && sub->GetUINodeID() > 0) {
            TKRCountedPtr<TKFLeafPart> ui;
            MakeInterface(sub, sub->GetUINodeID(), ui);
            if (ui)
                column->AddChild(ui.Get());
        }
        // The parent may also give an interface for this slot. It is bound to the parent component
        // c, not to the child, and follows the child's own.
        const int16_t slotUI = c->GetParameterUINodeID(static_cast<int32_t>(child->slotId));
        if (slotUI > 0) {
            TKRCountedPtr<TKFLeafPart> ui;
            MakeInterface(c, slotUI, ui);
            if (ui)
                column->AddChild(ui.Get());
        }
    }
    if (own && after) {
        // With no children there is nothing above the interface, so the separator is left out.
        if (any) {
            TKRCountedPtr<TKFLeafPart> separator;
            KFLoadPartFromResource(kNodeType, kSeparatorNodeID, &separator, false);
            if (!separator)
                KRThrow(KRErrBadParameter, KRComponentTreeExplorerSourceFile, kLineNoSeparator);
            separator->SetPersistent(false);
            column->AddChild(separator.Get());
        }
        column->AddChild(own.Get());
    }
    fBody = column.Get();
}

// Loads the row for a child, fills it and completes the entry BuildBody has just pushed. An add
// row has just a popup; its preview stays unset, so drawing skips it. The row's pointers refer to
// parts owned by the column.
void TComponentTreeExplorerAreaPart::AddRow(TKFNodePart* container, TComponentTreeNode* child,
                                            int32_t index)
{
    TExplorerAreaRow& row = fRows.back();
    TKRCountedPtr<TKFLeafPart> part;
    // Looks up a part the row cannot do without. The row is not in the container yet, so it is
    // closed here before the throw.
    auto need = [&](uint32_t id, int32_t line) {
        TKFLeafPart* found = part->FindPartByIDPtr(static_cast<int32_t>(id), nullptr);
        if (!found) {
            part->Close();
            KRThrow(KRErrBadParameter, KRComponentTreeExplorerSourceFile, line);
        }
        return found;
    };
    if (child->isAddRow) {
        KFLoadPartFromResource(kNodeType, kAddRowNodeID, &part, false);
        if (!part)
            KRThrow(KRErrBadParameter, KRComponentTreeExplorerSourceFile, kLineNoAddRow);
        // RowOfSender reads this id back as the index into fRows, so it has to match the entry's
        // position.
        part->SetPartID(index);
        row.popup = need(KFCode("popI"), kLineNoRowPopup);
    } else {
        KFLoadPartFromResource(kNodeType, kRowNodeID, &part, false);
        if (!part)
            KRThrow(KRErrBadParameter, KRComponentTreeExplorerSourceFile, kLineNoRow);
        part->SetPartID(index);
        row.popup = need(KFCode("popI"), kLineNoRowPopup);
        row.preview = need(KFCode("prei"), kLineNoRowPreview);
        TKFLeafPart* remove = need(KFCode("delB"), kLineNoRowDelete);
        TKFLeafPart* name = need(KFCode("name"), kLineNoRowName);
        TKFLeafPart* mini = need(KFCode("mini"), kLineNoRowMini);
        TKFLeafPart* enter = need(KFCode("ediB"), kLineNoRowEdit);
        TKFLeafPart* wizard = need(KFCode("wizI"), kLineNoRowWizard);
        TKFLeafPart* slotName = need(KFCode("snam"), kLineNoRowSlotName);
        TComponentTreeNode* owner = child->GetParentNode();
        // Only list elements can be removed from their slot.
        remove->SetShown(owner && owner->listParamId && child->listIndex >= 0, false);
        SetText(name, child->own.label);
        IComponentParameters* sub = child->component;
        bool filled = false;
        // A component without sub-components is edited in place: its interface is put into the
        // row's "mini" part. If there is no interface, or "mini" is not a node part, filled stays
        // false and the name is shown instead.
        if (sub && !sub->HasSubComponents()) {
            TKRCountedPtr<IKFPart> content;
            sub->LoadUI(&content);
            TKRCountedPtr<TKFLeafPart> ui;
            Bind(sub, content ? dynamic_cast<TKFLeafPart*>(content.Get()) : nullptr, ui);
            if (auto* holder = dynamic_cast<TKFNodePart*>(mini))
                if (ui) {
                    holder->AddChild(ui.Get());
                    filled = true;
                }
        }
        // An empty slot counts as a leaf. With leaf rows hidden in the tree, a leaf could not be
        // entered, so its enter button goes and the wizard button stays if there is an edit
        // service. All other rows keep the enter button and lose the wizard button.
        const bool leaf = !sub || !sub->HasSubComponents();
        if (fExplorer && fExplorer->GetHideLeafRows() && leaf) {
            enter->SetShown(false, false);
            if (!fExplorer->GetEditService())
                wizard->SetShown(false, false);
        } else {
            wizard->SetShown(false, false);
        }
        if (filled) {
            slotName->SetShown(false, false);
        } else {
            TKRDynamicString text;
            ComponentName(sub, text);
            SetText(slotName, text);
            slotName->SetShown(true, false);
        }
    }
    part->SetPersistent(false);
    container->AddChild(part.Get());
    row.part = part.Get();
}

// ---- the header

void TComponentTreeExplorerAreaPart::UpdateHeader()
{
    if (!fHeader)
        return;
    if (fEditButton)
        fEditButton->SetShown(fExplorer && fExplorer->GetEditService(), false);
    // With no node, or an add row, the header is hidden and its label emptied. The mouse, drop and
    // drawing code test IsShown, so a hidden header takes no part in them.
    if (!fNode || fNode->isAddRow) {
        SetText(fLabelText, TKRDynamicString());
        fHeader->SetShown(false, false);
        return;
    }
    TKRDynamicString name;
    ComponentName(fNode->component, name);
    SetText(fComponentNameText, name);
    SetText(fLabelText, fNode->own.label);
    TKFLeafPart* arrow = fHeader->FindPartByIDPtr(static_cast<int32_t>(KFCode("arro")), nullptr);
    if (!arrow)
        KRThrow(KRErrBadParameter, KRComponentTreeExplorerSourceFile, KRExplorerLineNoArrow);
    // A root of a fixed class shows the arrow and the link cursor over its name.
    const bool fixedRoot = !ClassMayChange();
    arrow->SetShown(fixedRoot, false);
    if (fComponentNameText)
        fComponentNameText->SetCursorID(fixedRoot ? KRExplorerChooseClassCursor : -1);
    fHeader->SetShown(true, false);
    TKFLeafPart* parent = fHeader->FindPartByIDPtr(static_cast<int32_t>(KFCode("parB")), nullptr);
    if (!parent)
        KRThrow(KRErrBadParameter, KRComponentTreeExplorerSourceFile, KRExplorerLineNoParentButton);
    // The root has no parent to go up to, so the button is hidden there.
    parent->SetShown(fNode->GetParentNode() != nullptr, false);
    TKRPoint size;
    GetSize(size);
    // The pane may have been widened to the scroller's view, and the header follows it, but it
    // does not go below its own width.
    fHeader->SetSize(TKRPoint(std::max(size.x, fHeaderSize.x), fHeaderSize.y), false, false);
    fHeader->Invalidate();
}

// Redraws just the place where a node appears: the header for the shown node, otherwise its row. A
// node that is in neither changes nothing.
void TComponentTreeExplorerAreaPart::InvalidateNodeArea(TComponentTreeNode* node)
{
    if (!node)
        return;
    if (node == fNode && fHeader) {
        TKRRect r;
        fHeader->GetBoundsInParent(r);
        InvalidateRect(r);
        return;
    }
    for (const TExplorerAreaRow& row : fRows)
        if (row.node == node && row.part)
            InvalidateRect(BoundsIn(row.part, this));
}

// ---- messages

int32_t TComponentTreeExplorerAreaPart::RowOfSender(TKFLeafPart* sender)
{
    // The sender is usually a button deep inside a row, so each row is tested as the sender itself
    // and as its ancestor.
    for (size_t i = 0; i < fRows.size(); ++i) {
        TKFLeafPart* part = fRows[i].part;
        if (!part || (part != sender && !part->IsAncestorOf(sender)))
            continue;
        // The row part's id is its index; an id outside the rows names none.
        const int32_t index = part->GetPartID();
        return index >= 0 && static_cast<size_t>(index) < fRows.size() ? index : -1;
    }
    return -1;
}

// Handles tab changes and the header's and rows' buttons, and passes everything else to the base
// class. Buttons are told apart by part id. A return of 1 means the message was dealt with, also
// when the button had nothing to do.
uint8_t TComponentTreeExplorerAreaPart::HandleMessage(uint32_t code, TKFResponder* sender,
                                                      intptr_t data)
{
    // The sender may sit in the body the handling rebuilds.
    struct Scope {
        int32_t& depth;
        explicit Scope(int32_t& d) : depth(d) { ++depth; }
        // Close can set the count to zero while a message is still being handled. Without this
        // test the count would drop to -1, and RemoveBody would take that for a running message
        // and go on putting bodies aside.
        ~Scope()
        {
            if (depth > 0)
                --depth;
        }
    } scope(fInMessage);

    auto* from = dynamic_cast<TKFLeafPart*>(sender);
    if (code == kMessageTabChanged && fExplorer && fNode) {
        // The chosen tab is kept in the low four bits of the state word and the rest is preserved:
        // 0x0125 with tab 2 becomes 0x0122. Tabs above 15 would wrap.
        if (TDataComponent* c = TDataComponent::FromParameters(fNode->component))
            c->SetStateWord(static_cast<uint16_t>((c->GetStateWord() & ~0xFu) |
                                                  (static_cast<uint32_t>(data) & 0xFu)));
        fExplorer->SetChanged();
        return 1;
    }
    if (code != kMessageValueChanged || !from || !fExplorer)
        return TKFNodePart::HandleMessage(code, sender, data);
    const uint32_t id = static_cast<uint32_t>(from->GetPartID());
    TComponentTreePartCommon* tree = fExplorer;
    if (id == KFCode("parB")) {
        if (fNode && fNode->GetParentNode()) {
            // The parent is fetched before the selection changes, because the calls below may lead
            // to another node being shown and fNode being replaced.
            TComponentTreeNode* parent = fNode->GetParentNode();
            tree->DeselectAll();
            tree->SelectNode(parent, true);
            tree->MarkRebuild();
            tree->Rebuild();
        }
        return 1;
    }
    if (id == KFCode("wizB")) {
        EditNode(fNode);
        return 1;
    }
    if (id != KFCode("delB") && id != KFCode("ediB") && id != KFCode("wizI"))
        return TKFNodePart::HandleMessage(code, sender, data);
    const int32_t index = RowOfSender(from);
    if (index < 0)
        return 1;
    // Taken out of fRows now, since a rebuild that shows a node again clears the rows.
    TComponentTreeNode* node = fRows[static_cast<size_t>(index)].node;
    if (id == KFCode("delB")) {
        // The tree is rebuilt just when Remove reports success, so a refused removal leaves the
        // pane as it is.
        if (tree->Remove(node)) {
            tree->MarkRebuild();
            tree->Rebuild();
        }
    } else if (id == KFCode("ediB")) {
        tree->DeselectAll();
        tree->SelectNode(node, true);
        TComponentTreeNode* parent = node->GetParentNode();
        if (parent && parent->component) {
            tree->MarkRebuild();
            // Option0 of the parent is switched on before the rebuild, and the explorer is marked
            // changed just when this really altered it. An enter on a parent that already has it
            // set leaves the document unmarked.
            if (!parent->component->GetOption0()) {
                parent->component->SetOption0(true);
                fExplorer->SetChanged();
            }
            tree->Rebuild();
        }
        // Close sets fExplorer to null, so it is tested again after the rebuild. The node to show
        // is read back from the selection, not taken from the local pointer.
        if (fExplorer)
            ShowNode(fExplorer->FirstSelected());
    } else {
        EditNode(node);
    }
    return 1;
}

// Hands the node's path to the edit service and puts the component it returns in the node's place.
// Without a service or a node nothing happens.
void TComponentTreeExplorerAreaPart::EditNode(TComponentTreeNode* node)
{
    IComponentEditService* service = fExplorer ? fExplorer->GetEditService() : nullptr;
    if (!service || !node)
        return;
    // The steps after the edit use this copy, because Close may clear fExplorer in the meantime.
    TComponentTreeExplorerPart* explorer = fExplorer;
    TKRCountedPtr<IComponentParameters> edited;
    // A result other than zero ends the edit with the tree unchanged. Zero without a component
    // breaks the service's contract and throws.
    if (service->Edit(TComponentPreviewQueue::PathOf(node), &edited) != 0)
        return;
    if (!edited)
        KRThrow(KRErrBadParameter, KRComponentTreeExplorerSourceFile,
                KRExplorerLineNoEditedComponent);
    // The order matters: the tree takes the new component, is rebuilt around it, and then the
    // change is announced, so whoever receives the message finds the finished tree.
    explorer->Replace(node, edited.Get(), false);
    explorer->Rebuild();
    KFPassMessageToNext(explorer, kMessageValueChanged, explorer, 0);
}

// ---- the mouse and drops

void TComponentTreeExplorerAreaPart::DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                                       TKRPlatformEvent* event)
{
    // Child parts get the click first; popups and drags are considered just for clicks that no
    // control has handled.
    TKFNodePart::DispatchMouseDown(result, point, event);
    if (!fNode || !fExplorer || result.IsHandled())
        return;
    const bool unfiltered = fExplorer->ListsWholeFamily(event);
    // The explorer expects the point in its own coordinates, so it is converted by way of the
    // screen. The click counts as handled just when a drag really starts.
    auto startDrag = [&](TComponentTreeNode* node) {
        TKRPoint at = point;
        LocalToScreenPoint(at);
        fExplorer->ScreenToLocalPoint(at);
        if (fExplorer->StartDrag(at, node, event))
            result = TKFFlagPair(true, true);
    };
    if (fHeader && fHeader->IsShown()) {
        TKRRect header;
        fHeader->GetBoundsInParent(header);
        if (!header.Contains(point)) {
            // Below the header: the rows.
        } else if (fComponentNameText && BoundsIn(fComponentNameText, this).Contains(point)) {
            if (ClassMayChange())
                fExplorer->OpenClassPopupIn(
                    this, fNode, false, unfiltered, point, BoundsIn(fComponentNameText, this),
                    event, KRComponentTreeExplorerSourceFile, KRExplorerLineNoAreaPopup);
            // A click on the name is used up even if the class may not change, so it does not turn
            // into a drag of the root.
            result = TKFFlagPair(true, true);
            return;
        } else {
            startDrag(fNode);
            return;
        }
    }
    for (const TExplorerAreaRow& row : fRows) {
        // The popup lies within the row, so it is tested before the row's whole area; the other
        // way round, a click on it would start a drag.
        if (row.popup && BoundsIn(row.popup, this).Contains(point)) {
            // An add row is no component itself, so the popup works on its parent, with the flag
            // set to say that something is to be added.
            TComponentTreeNode* target = row.node->isAddRow ? row.node->GetParentNode() : row.node;
            fExplorer->OpenClassPopupIn(
                this, target, row.node->isAddRow != 0, unfiltered, point, BoundsIn(row.popup, this),
                event, KRComponentTreeExplorerSourceFile, KRExplorerLineNoAreaPopup);
            result = TKFFlagPair(true, true);
            return;
        }
        if (row.part && BoundsIn(row.part, this).Contains(point)) {
            // An add row cannot be dragged, but the search still ends here because the click lies
            // in it.
            if (!row.node->isAddRow)
                startDrag(row.node);
            return;
        }
    }
}

// Turns a point into a drop target: the header or a row stands for its node, and the separator
// above a list element stands for inserting there. The target is given out just when the candidate
// carries the explorer's family as a flavor; otherwise "out" is null and flavor is left alone.
void TComponentTreeExplorerAreaPart::FindDropTarget(const TKRPoint& point, TKFDropArea*,
                                                    TKFDropCandidate* candidate, uint32_t& flavor,
                                                    TKRCountedPtr<TKFDropArea>* out, bool&)
{
    if (!out)
        return;
    *out = nullptr;
    if (!fExplorer || !fNode || !candidate)
        return;
    TComponentTreeNode* node = nullptr;
    bool insert = false;
    if (fHeader && fHeader->IsShown() && BoundsIn(fHeader.Get(), this).Contains(point))
        node = fNode;
    // A hit on the header has already set node, so the loop does not run. Otherwise it stops at
    // the first row or separator that fits.
    for (size_t i = 0; i < fRows.size() && !node; ++i) {
        const TExplorerAreaRow& row = fRows[i];
        // Inserting makes sense just between list elements, so the separators of fixed slots and
        // add rows are no drop place.
        if (row.separator && row.node->listIndex >= 0 && !row.node->isAddRow &&
            BoundsIn(row.separator, this).Contains(point)) {
            node = row.node;
            insert = true;
        } else if (row.part && BoundsIn(row.part, this).Contains(point)) {
            node = row.node;
        }
    }
    if (!node)
        return;
    TKRCountedPtr<TComponentTreeDropTarget> target;
    TKRCountedPtrOut<TComponentTreeDropTarget>(&target).AdoptNew(
        new TComponentTreeDropTarget(fExplorer, node, insert));
    if (!target)
        KRThrow(KRErrBadParameter, KRComponentTreeExplorerSourceFile,
                KRExplorerLineNoAreaDropTarget);
    TKRArray<uint32_t> flavors;
    candidate->GetFlavors(flavors);
    for (uint32_t i = 0; i < flavors.GetCount(); ++i)
        if (flavors[i] == fExplorer->GetFamily()) {
            flavor = flavors[i];
            *out = target.Get();
            return;
        }
}

// ---- drawing

void TComponentTreeExplorerAreaPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    if (!context)
        return;
    context->FillRectWithColor(update, KFSchemeRoleColor(kBackgroundRole));
    if (!fExplorer)
        return;
    // Centres an image as DrawImageCentred does: 20 wide between 10 and 41 starts at 16, so the
    // odd pixel falls before it. A null image is skipped, so a preview that is not there leaves
    // the place blank.
    auto drawImage = [&](TKRUIImage* image, const TKRRect& at) {
        if (!image || !Meets(at, update))
            return;
        TKRUIImageDisplay display;
        display.SetImage(image);
        TKRRect bounds;
        display.GetImageBounds(bounds);
        const int32_t w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
        const int32_t left = (at.left + at.right - w + 1) / 2;
        const int32_t top = (at.top + at.bottom - h + 1) / 2;
        display.Draw(context, TKRRect(left, top, left + w, top + h), &update);
    };
    // The drop marks change the context's transparency, so the caller's value is kept here and put
    // back below.
    const float transparency = context->GetTransparency();
    for (const TExplorerAreaRow& row : fRows) {
        if (row.preview)
            drawImage(fExplorer->GetSmallPreview(row.node, true), BoundsIn(row.preview, this));
        // Mark 1 colours the separator and mark 2 the whole row. A first row without a separator
        // shows nothing for mark 1.
        if (row.node->dropMark == 1 && row.separator) {
            context->SetTransparency(kInsertMarkTransparency);
            context->FillRectWithColor(BoundsIn(row.separator, this), KFSchemeRoleColor(kDropRole));
        } else if (row.node->dropMark == 2 && row.part) {
            context->SetTransparency(kReplaceMarkTransparency);
            context->FillRectWithColor(BoundsIn(row.part, this), KFSchemeRoleColor(kDropRole));
        }
    }
    // The last row's mark may have left its transparency behind, and the header's fill is meant to
    // be opaque.
    context->SetTransparency(0);
    if (fHeader && fHeader->IsShown())
        context->FillRectWithColor(BoundsIn(fHeader.Get(), this),
                                   KFSchemeRoleColor(kSeparatorRole));
    // The shown node has no row here, so its replace mark covers the whole pane, header included.
    if (fNode && fNode->dropMark == 2) {
        TKRRect local;
        GetLocalBounds(local);
        context->SetTransparency(kReplaceMarkTransparency);
        context->FillRectWithColor(local, KFSchemeRoleColor(kDropRole));
    }
    context->SetTransparency(transparency);
    // Drawn last, after the header's fill and with the transparency restored; earlier it would be
    // painted over.
    if (fNode && fPreviewPart && fHeader && fHeader->IsShown())
        drawImage(fExplorer->GetLargePreview(fNode), BoundsIn(fPreviewPart, this));
}
