// The window's commands: the clipboard, deletion, duplication, the display options and
// a new part of each part kind.
#include <string>

#include "KRDynamicString.h"
#include "KRErrors.h"
#include "KRException.h"
#include "KRMenuBar.h"
#include "core/KFApplication.h"
#include "core/QMWindow.h"
#include "editors/parteditors/QMPartKind.h"
#include "editors/support/QMPartHierarchyWindow.h"
#include "editors/visual/QMPartDragDrop.h"
#include "editors/visual/QMPartReader.h"
#include "editors/visual/QMPartTreeActions.h"
#include "editors/visual/QMVisualEditorPanels.h"
#include "editors/visual/QMWindowPartEditor.h"
#include "parts/KFClipboard.h"
#include "parts/KFNodePart.h"
#include "parts/KFPartClipping.h"

namespace {

constexpr uint32_t kPartFlavor = 0x70617274; // 'part'

// Null while there is no application, so callers must check: CopyToClipboard raises on null, while
// Paste just returns.
IKFClipboard* Clipboard()
{
    TKFApplication* application = KFGetApplication();
    return application ? application->GetClipboard() : nullptr;
}

} // namespace

void TQMWindowPartEditorInterface::FindPartByIDCommand()
{
    if (!fEditedRoot)
        return;
    // 0 means no answer, so a part whose own ID is 0 cannot be reached this way.
    const int32_t id = QMAskPartID(this);
    if (id == 0)
        return;
    TKRCountedPtr<TKFLeafPart> found;
    fEditedRoot->FindPartByID(id, found, nullptr);
    if (!found)
        return;
    // The found part replaces the selection rather than joining it; when nothing is found the old
    // selection stays as it was.
    QMPartSelection alone;
    alone.Add(QMSelectionEntry(found.Get()));
    SetSelection(alone);
    RefreshPropertyDrawer();
    RefreshFontPalette();
}

void TQMWindowPartEditorInterface::DeleteSelection()
{
    // An empty selection posts no action, which would otherwise clear the redo steps for no
    // change.
    if (fSelection->GetCount() > 0)
        PostAction(new QMDeletePartsAction(this, *fSelection));
}

void TQMWindowPartEditorInterface::CopySelectionParts(TKRCountedPtrArray<TKFLeafPart>& list)
{
    // This test comes before the list is cleared, so without a selection the caller's list keeps
    // its contents; with one, the list is replaced, not extended.
    if (fSelection->GetCount() == 0)
        return;
    list.Clear();
    for (uint32_t i = 0; i < fSelection->GetCount(); ++i) {
        const QMSelectionEntry& entry = (*fSelection)[i];
        // A part below a selected ancestor is represented by that ancestor. With a group and a
        // button inside it both selected, only the group is cloned, and the button does not arrive
        // a second time as a separate part. This relies on the entries' ancestor flags being up to
        // date.
        if (entry.ancestorSelected || !entry.part)
            continue;
        TKRCountedPtr<TKFLeafPart> clone;
        QMClonePart(entry.part.Get(), clone);
        if (!clone)
            continue;
        // In the editor window's coordinates, which the root's are not once it stands apart.
        TKRRect bounds = QMScreenBounds(entry.part.Get());
        ScreenToLocalRect(bounds);
        clone->SetBounds(bounds, true, true);
        list.Append(clone.Get());
    }
}

// Makes the clipping from clones, so later edits of the selected parts do not reach it. The line
// argument only tells the raised error whether a cut or a copy failed.
void TQMWindowPartEditorInterface::CopyToClipboard(int32_t line)
{
    TKRCountedPtrArray<TKFLeafPart> parts;
    CopySelectionParts(parts);
    TKRCountedPtr<IKFClipping> clipping;
    KFNewPartClipping(clipping, parts);
    IKFClipboard* clipboard = Clipboard();
    if (!clipping || !clipboard)
        KRThrow(KRErrOutOfMemory, QMWindowPartEditorSourcePath, line);
    // The old contents are cleared only once the new clipping exists, so a failure above leaves
    // the clipboard as it was.
    clipboard->Clear();
    clipboard->SetClipping(clipping.Get(), 0);
}

void TQMWindowPartEditorInterface::Paste()
{
    IKFClipboard* clipboard = Clipboard();
    if (!clipboard)
        return;
    // The offered flavours are scanned first, and the clipping is requested only when the part
    // flavour is among them. A result other than 0 from GetClipping ends the paste quietly, as
    // does a clipping of another class.
    TKRArray<uint32_t> flavors;
    clipboard->GetFlavors(flavors, false);
    bool offered = false;
    for (uint32_t i = 0; i < flavors.GetCount(); ++i)
        offered = offered || flavors[i] == kPartFlavor;
    TKRCountedPtr<IKFClipping> clipping;
    if (!offered || clipboard->GetClipping(kPartFlavor, clipping, 0) != 0 || !clipping)
        return;
    auto* parts = dynamic_cast<TKFPartClipping*>(clipping.Get());
    if (!parts)
        return;
    TKRCountedPtrArray<TKFLeafPart> list;
    {
        // The global reader factory is replaced only while the clipping's parts are read, so that
        // they are made of classes the editor knows. The guard takes the previous factory before
        // the assignment; swapping these two lines would make it hold the editor's factory
        // instead.
        QMRestorePartReaderFactory restore(g_KFPartReaderFactory);
        g_KFPartReaderFactory = &QMCreatePartReader;
        parts->GetParts(list);
    }
    auto* target = dynamic_cast<TKFNodePart*>(fEditedRoot.Get());
    if (list.GetCount() == 0 || !target)
        return;
    // The duplicate action takes a selection, so the parts read are wrapped as entries and null
    // ones left out. Paste thus runs through the same undoable action as the Duplicate command,
    // with the edited root as the target.
    QMPartSelection sources;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        if (list[i])
            sources.Add(QMSelectionEntry(list[i]));
    PostAction(new QMDuplicatePartsAction(this, target, sources, {}));
}

// The index is the command's offset from QMNewPartCommandBase and is also the position in
// QMGetPartKinds, so the menu, the enabling and this lookup must all use that list's order.
void TQMWindowPartEditorInterface::AddNewPartOfKind(uint32_t index)
{
    const TKRArray<QMPartKind*>& kinds = QMGetPartKinds();
    if (index >= kinds.GetCount() || !fEditedRoot)
        return;
    TKRCountedPtr<TKFLeafPart> part;
    kinds[index]->CreateNewPart(0, &part);
    if (!part)
        return;
    // For a window root the new part goes into its content part; any other root takes it directly.
    // If the chosen part is not a TKFNodePart, the new part is dropped and nothing is posted.
    TKFLeafPart* into = RootContentPart() ? RootContentPart() : fEditedRoot.Get();
    auto* target = dynamic_cast<TKFNodePart*>(into);
    if (!target)
        return;
    TKRCountedPtrArray<TKFLeafPart> parts;
    parts.Append(part.Get());
    PostAction(new QMAddPartsAction(this, target, parts, {}));
}

namespace {

// Duplicate and Select All are not in this group, so the editor still answers them in test mode.
bool IsClipboardEdit(int32_t command)
{
    return command == QMCutCommand || command == QMCopyCommand || command == QMPasteCommand ||
           command == QMClearCommand;
}

} // namespace

bool TQMWindowPartEditorInterface::DoCommand(int32_t command)
{
    // Tested before anything that depends on the mode, so the same command both enters and leaves
    // test mode.
    if (command == QMTestModeCommand) {
        ToggleTestMode();
        return true;
    }
    // In test mode the clipboard edits are the live tree's; the editor's own commands,
    // its options and windows answer in both modes, as their menu items say.
    if (!fEditing && IsClipboardEdit(command))
        return TQMEditorWindow::DoCommand(command);
    // A command of QMNewPartCommandBase + 7 asks for kind 7. The whole range of 1000 counts as
    // handled, and AddNewPartOfKind ignores an index beyond the last kind.
    if (command >= QMNewPartCommandBase && command < QMNewPartCommandBase + 1000) {
        AddNewPartOfKind(uint32_t(command - QMNewPartCommandBase));
        return true;
    }
    // Cases that set this pointer break out to the shared toggle after the switch; the others
    // return by themselves, so it is never null there.
    uint8_t* option = nullptr;
    switch (command) {
    case QMCutCommand:
        // The copy must come first: it raises when it fails, and the parts are then not deleted.
        CopyToClipboard(QMWindowPartEditorLineCut);
        DeleteSelection();
        return true;
    case QMCopyCommand:
        CopyToClipboard(QMWindowPartEditorLineCopy);
        return true;
    case QMPasteCommand:
        Paste();
        return true;
    case QMClearCommand:
        DeleteSelection();
        return true;
    case QMSelectAllPartsCommand:
        SelectAll();
        RefreshPropertyDrawer();
        RefreshFontPalette();
        return true;
    case QMDuplicateCommand:
        if (fSelection->GetCount() > 0)
            if (auto* target = dynamic_cast<TKFNodePart*>(fEditedRoot.Get()))
                PostAction(new QMDuplicatePartsAction(this, target, *fSelection, {}));
        return true;
    case QMShowRootCommand:
        QMShowPartInDrawer(fEditedRoot.Get(), this);
        return true;
    case QMOpenDrawerCommand:
        if (QMOpenPropertyDrawer())
            RefreshPropertyDrawer();
        return true;
    case QMOpenFontPaletteCommand:
        QMOpenFontPalette();
        RefreshFontPalette();
        return true;
    case QMFindPartByIDCommand:
        FindPartByIDCommand();
        return true;
    // Answered without any effect, and so not passed on to the base class; DoUpdateCommands keeps
    // both disabled.
    case 22009:
    case 22010:
        return true;
    case QMOpenHierarchyCommand:
        QMOpenPartHierarchy(this);
        return true;
    case QMTogglePaletteCommand:
        QMOpenPartPalette(true);
        return true;
    case QMShowPartIDsCommand:
        option = &fShowPartIDs;
        break;
    case QMOption22004Command:
        option = &fOption22004;
        break;
    case QMOption22005Command:
        option = &fOption22005;
        break;
    case QMShowFramesCommand:
        option = &fShowFrames;
        break;
    default:
        return TQMEditorWindow::DoCommand(command);
    }
    *option = *option ? 0 : 1;
    Invalidate();
    return true;
}

// The root's active state is kept opposite to fEditing. When the flag goes from 1 to 0 the tree is
// activated, and the next toggle deactivates it again.
void TQMWindowPartEditorInterface::ToggleTestMode()
{
    fEditing = fEditing ? 0 : 1;
    Invalidate();
    // The tree answers the mouse and keys as a live one only in test mode.
    if (fEditedRoot)
        fEditedRoot->SetActiveState(!fEditing);
}

void TQMWindowPartEditorInterface::DoUpdateCommands()
{
    TQMEditorWindow::DoUpdateCommands();
    // These are enabled whatever the selection holds, so their handlers must cope with an empty
    // one.
    static const int32_t kEnabled[] = {
        QMCutCommand,           QMCopyCommand,       QMPasteCommand,
        QMClearCommand,         QMDuplicateCommand,  QMSelectAllPartsCommand,
        QMShowRootCommand,      QMOpenDrawerCommand, QMOpenFontPaletteCommand,
        QMOpenHierarchyCommand,
    };
    // In test mode the clipboard edits are left to the live tree, which enables its own.
    for (int32_t command : kEnabled)
        if (fEditing || !IsClipboardEdit(command))
            KREnableCommand(command, true);
    // Commands of the support windows, which answer them themselves.
    for (int32_t command = 22014; command <= 22022; ++command)
        KREnableCommand(command, true);
    // One command per kind, numbered as InstallMenuBar numbers the items.
    const uint32_t kinds = QMGetPartKinds().GetCount();
    for (uint32_t n = 0; n < kinds; ++n)
        KREnableCommand(QMNewPartCommandBase + int32_t(n), true);
    KRSetCommandState(QMShowPartIDsCommand, true, fShowPartIDs != 0);
    KRSetCommandState(QMOption22004Command, true, fOption22004 != 0);
    KRSetCommandState(QMOption22005Command, true, fOption22005 != 0);
    KRSetCommandState(QMShowFramesCommand, true, fShowFrames != 0);
    // Depends on the window having children, not on fEditedRoot, which FindPartByIDCommand checks
    // for itself.
    KREnableCommand(QMFindPartByIDCommand, GetChildren().GetCount() > 0);
    KREnableCommand(22009, false);
    KREnableCommand(22010, false);
    // The item is checked in test mode, hence the negated editing flag.
    KRSetCommandState(QMTestModeCommand, true, !fEditing);
    // Enabled also while the palette is hidden or not yet made: the command is the only
    // way to show it again.
    TQMPartPalette* palette = g_QMPartPalette.Get();
    KRSetCommandState(QMTogglePaletteCommand, true, palette && palette->IsShownOpen());
}

// With 12 kinds the loop starts groups at 0, 5 and 10: "Plugin Group#2", "#3" and "#4" with ids
// 1201, 1202 and 1203, holding 5, 5 and 2 items. No kinds gives no submenus.
bool TQMWindowPartEditorInterface::InstallMenuBar(TKRMenuBar* bar)
{
    if (!TQMEditorWindow::InstallMenuBar(bar))
        return false;
    const TKRArray<QMPartKind*>& kinds = QMGetPartKinds();
    for (uint32_t first = 0; first < kinds.GetCount(); first += QMPartKindsPerGroup) {
        const uint32_t group = first / QMPartKindsPerGroup;
        const std::string title = QMPartGroupTitle + std::to_string(group + 2);
        const int16_t id = bar->InsertMenuFromResource(
            QMWindowPartEditorMenuBarID, TKRDynamicString(title.c_str()),
            int16_t(QMWindowPartEditorMenuBarID + 1 + int32_t(group)), -1);
        // A submenu that cannot be inserted ends the loop, leaving out the later groups too, but
        // the menu bar still counts as installed.
        if (id == -1)
            break;
        for (uint32_t n = first; n < first + QMPartKindsPerGroup && n < kinds.GetCount(); ++n)
            bar->InsertItemInMenu(id, kinds[n]->GetDisplayName(), -1,
                                  QMNewPartCommandBase + int32_t(n), 0);
    }
    return true;
}

uint8_t TQMWindowPartEditorInterface::HandleMessage(uint32_t code, TKFResponder* sender,
                                                    intptr_t data)
{
    switch (code) {
    case QMHierarchySelectionMessage: {
        // The hierarchy window's rows as the selection; the message goes on.
        const auto* parts = reinterpret_cast<const TKRArray<TKFLeafPart*>*>(data);
        // Null data or an empty array leaves this empty, which clears the window's selection.
        QMPartSelection entries;
        for (uint32_t i = 0; parts && i < parts->GetCount(); ++i)
            if ((*parts)[i])
                entries.Add(QMSelectionEntry((*parts)[i]));
        // The rows can include both a container and parts inside it; CopySelectionParts needs
        // these flags to copy such parts once.
        entries.UpdateAncestorFlags();
        SetSelection(entries);
        RefreshPropertyDrawer();
        RefreshFontPalette();
        Invalidate();
        return 0;
    }
    case QMHierarchyNoticeMessage:
        return 0;
    case QMHierarchyReparentMessage: {
        const auto* request = reinterpret_cast<const QMReparentRequest*>(data);
        // A refused place is not posted: it would clear the redo steps for nothing.
        if (request &&
            QMReparentPartsAction::Accepts(request->parts, request->target, request->into != 0))
            PostAction(new QMReparentPartsAction(this, request->parts, request->target,
                                                 request->into != 0));
        // The message counts as handled even when the move was refused.
        return 1;
    }
    case QMHierarchyClosingMessage:
        // The sender is unregistered before the held reference is let go, since that reference
        // could be the last one keeping it alive.
        if (sender)
            RemoveListener(sender);
        // Another hierarchy window's closing must not drop the one held here, so the sender is
        // compared first.
        if (sender && static_cast<TKFResponder*>(fHierarchyWindow.Get()) == sender)
            fHierarchyWindow = nullptr;
        return 1;
    case QMFontPaletteStyleMessage: {
        TQMFontPalette* palette = QMShownFontPalette();
        const auto* style = reinterpret_cast<const TKRTextStyle*>(data);
        // The style is applied only when it comes from the shown palette and this window is
        // active, so that one choice does not restyle the selections of other open editors.
        if (palette && sender == palette && IsActive() && style && fSelection->GetCount() > 0)
            PostAction(new QMTextStyleAction(this, *fSelection, *style));
        return 1;
    }
    default:
        return TQMEditorWindow::HandleMessage(code, sender, data);
    }
}
