// The registrations in their table order; the editor's own classes join at their rows
// as they are built. Every window alias makes a windoid of the document kind. The table
// opens with the user-interface libraries' classes, the image library's panel and the
// browser's seven: they register in their own libraries' modules, which the editor
// links whole ahead of the framework.
#include "core/QMClassRegistrations.h"

#include <vector>

#include "KRResourceFile.h"
#include "KRString.h"
#include "core/KFApplication.h"
#include "core/QMDialogs.h"
#include "core/QMTextEditor.h"
#include "core/QMWindow.h"
#include "editors/forms/MappedStringResEditor.h"
#include "editors/forms/QMBodyPartEditor.h"
#include "editors/forms/QMBodyPartImageDisplay.h"
#include "editors/forms/QMCOMPEditor.h"
#include "editors/forms/QMFileTypeEditor.h"
#include "editors/forms/QMTextualResourceEditor.h"
#include "editors/hex/QMBinaryDisplayPart.h"
#include "editors/hex/QMHexEditor.h"
#include "editors/images/QMPixelEditPart.h"
#include "editors/images/QMUIImageEditor.h"
#include "editors/menus/QMMenuEditor.h"
#include "editors/menus/QMMenubarEditor.h"
#include "editors/parteditors/QMHierarchicalListPEP.h"
#include "editors/strings/QMStringEditor.h"
#include "editors/support/QMFontPalette.h"
#include "editors/support/QMImageDropOnPart.h"
#include "editors/support/QMImageInfoNode.h"
#include "editors/support/QMPartEditorWindow.h"
#include "editors/support/QMPartHierarchyPart.h"
#include "editors/support/QMPartHierarchyWindow.h"
#include "editors/support/QMPartPalette.h"
#include "editors/support/QMUpdateMembersInterface.h"
#include "editors/visual/QMPartIDDialog.h"
#include "editors/visual/QMWindowPartEditor.h"
#include "parts/KFNodePart.h"
#include "parts/KFPartRegistry.h"
#include "windows/KFDialogoidPart.h"
#include "windows/KFWindoidPart.h"

namespace {

using DialogAlias = TClassRegister<TKFDialogoidPart>;
using WindowAlias = TClassRegister<TKFWindoidPart>;
using NodeAlias = TClassRegister<TKFNodePart>;

// Objects in one source file are constructed in the order they are written, so moving a line moves
// its registration. Most classes come in pairs: the editor's own class, switched off, and an alias
// of the same name, switched on, that makes a plain framework part. Loading by name therefore
// gives the plain part until one of the functions below switches the pair.
TClassRegister<TQMInfoDlg> gOwnInfoDlg(false);
DialogAlias gInfoDlg("TQMInfoDlg", true);
TClassRegister<TQMNewDlg> gOwnNewDlg(false);
DialogAlias gNewDlg("TQMNewDlg", true);
TClassRegister<TQMWindow> gOwnWindow(false);
WindowAlias gWindow("TQMWindow", true);
TClassRegister<TQMStringInfoDialog> gOwnStringInfoDialog(false);
DialogAlias gStringInfoDialog("TQMStringInfoDialog", true);
// A class with a single registration is on from the start and has no alias, so QMFindClassAlias
// returns null for it and the switching functions leave its flags alone.
TClassRegister<TQMPreferences> gOwnPreferences(true);
TClassRegister<TQMTextEditorWindow> gOwnTextEditorWindow(true);
TClassRegister<TQMBodyPartWindow> gOwnBodyPartWindow(false);
WindowAlias gBodyPartWindow("TQMBodyPartWindow", true);
TClassRegister<TQMBodyPartImageDisplay> gOwnBodyPartImageDisplay(true);
TClassRegister<TQMCOMPWindow> gOwnCOMPWindow(false);
WindowAlias gCOMPWindow("TQMCOMPWindow", true);
TClassRegister<TQMFileTypeEditorWindow> gOwnFileTypeEditorWindow(true);
TClassRegister<TQMHexWindow> gOwnHexWindow(false);
WindowAlias gHexWindow("TQMHexWindow", true);
TClassRegister<TQMBinaryDisplayPart> gOwnBinaryDisplayPart(true);
// Node classes pair with TKFNodePart, as dialogs do with TKFDialogoidPart, so that the alias still
// makes a part of the kind its name calls for.
TClassRegister<TQMMenuEntryNodePart> gOwnMenuEntryNodePart(false);
NodeAlias gMenuEntryNodePart("TQMMenuEntryNodePart", true);
TClassRegister<TQMMenubarWindow> gOwnMenubarWindow(false);
WindowAlias gMenubarWindow("TQMMenubarWindow", true);
TClassRegister<TQMMenuWindow> gOwnMenuWindow(false);
WindowAlias gMenuWindow("TQMMenuWindow", true);
TClassRegister<TQMStringEntryNodePart> gOwnStringEntryNodePart(false);
NodeAlias gStringEntryNodePart("TQMStringEntryNodePart", true);
TClassRegister<TQMStringWindow> gOwnStringWindow(false);
WindowAlias gStringWindow("TQMStringWindow", true);
TClassRegister<TQMTextualResourceEditorInterface> gOwnTextualInterface(false);
WindowAlias gTextualInterface("TQMTextualResourceEditorInterface", true);
TClassRegister<TGetCICNResIDDialog> gOwnCICNDialog(false);
DialogAlias gCICNDialog("TGetCICNResIDDialog", true);
TClassRegister<TQMUIImageEditorInterface> gOwnUIImageInterface(false);
WindowAlias gUIImageInterface("TQMUIImageEditorInterface", true);
TClassRegister<TQMPixelEditPart> gOwnPixelEditPart(true);
TClassRegister<TQMWindowPartEditorInterface> gOwnWindowPartInterface(false);
WindowAlias gWindowPartInterface("TQMWindowPartEditorInterface", true);
// The framework's own window class stays first: the visual editor switches the pair.
WindowAlias gFrameworkWindow("TKFWindow", false);
TClassRegister<TQMPartIDDialog> gOwnPartIDDialog(false);
DialogAlias gPartIDDialog("TQMPartIDDialog", true);
TClassRegister<TMappedStringResWindow> gOwnMappedStringWindow(false);
WindowAlias gMappedStringWindow("TMappedStringResWindow", true);
TClassRegister<TQMColumnInfoNode> gOwnColumnInfoNode(false);
NodeAlias gColumnInfoNode("TQMColumnInfoNode", true);
TClassRegister<TQMFontPalette> gOwnFontPalette(false);
WindowAlias gFontPalette("TQMFontPalette", true);
TClassRegister<TKFFontMenuItemPart> gOwnFontMenuItemPart(true);
TClassRegister<TQMImageInfoNode> gOwnImageInfoNode(false);
NodeAlias gImageInfoNode("TQMImageInfoNode", true);
TClassRegister<TQMImageDropOnPart> gOwnImageDropOnPart(true);
TClassRegister<TQMPartEditorWindow> gOwnPartEditorWindow(false);
WindowAlias gPartEditorWindow("TQMPartEditorWindow", true);
TClassRegister<TQMPartHierarchyWindow> gOwnPartHierarchyWindow(false);
WindowAlias gPartHierarchyWindow("TQMPartHierarchyWindow", true);
TClassRegister<TQMPartHierarchyPart> gOwnPartHierarchyPart(true);
TClassRegister<TQMPartPalette> gOwnPartPalette(true);
TClassRegister<TQMPartPaletteScrollPart> gOwnPartPaletteScrollPart(true);
TClassRegister<TQMUpdateMembersInterface> gOwnUpdateMembersInterface(true);

// Every alias above must be listed here. One left out would not be found by QMFindClassAlias, and
// QMLoadWithOwnClass would then load the plain part in place of the editor's class. The order
// matters only if two aliases share a name, since the first match wins.
TClassRegistry* const kAliases[] = {
    &gInfoDlg,
    &gNewDlg,
    &gWindow,
    &gStringInfoDialog,
    &gBodyPartWindow,
    &gCOMPWindow,
    &gHexWindow,
    &gMenuEntryNodePart,
    &gMenubarWindow,
    &gMenuWindow,
    &gStringEntryNodePart,
    &gStringWindow,
    &gTextualInterface,
    &gCICNDialog,
    &gUIImageInterface,
    &gWindowPartInterface,
    &gFrameworkWindow,
    &gPartIDDialog,
    &gMappedStringWindow,
    &gColumnInfoNode,
    &gFontPalette,
    &gImageInfoNode,
    &gPartEditorWindow,
    &gPartHierarchyWindow,
};

// The flags of the name's registrations, put back however the scope ends.
class TFlagsKept {
public:
    // Notes the flags of all registrations found for the name and changes none of them; the change
    // comes with SwitchToOwn. Only pointers are kept, so the registrations must outlive the
    // object.
    explicit TFlagsKept(const TKRString& className)
    {
        TKRArray<TClassRegistry*> found;
        KFFindClassRegistrations(className, found);
        for (uint32_t i = 0; i < found.GetCount(); ++i)
            fKept.push_back({found[i], found[i]->IsEnabled()});
    }
    // Puts back the values noted, not a fixed state. Where two of these overlap on one name, the
    // later must end first, or the flags it noted while switched would be the ones that remain.
    ~TFlagsKept()
    {
        for (const Kept& kept : fKept)
            kept.registration->SetEnabled(kept.enabled);
    }
    // A copy would put the flags back a second time when it ended, undoing whatever switch was in
    // force by then.
    TFlagsKept(const TFlagsKept&) = delete;
    TFlagsKept& operator=(const TFlagsKept&) = delete;

    // The alias off, every other registration of the name on.
    void SwitchToOwn(TClassRegistry* alias)
    {
        // For TQMHexWindow this turns gHexWindow off and gOwnHexWindow on. Registrations that were
        // off for another reason come on as well, until the destructor restores them.
        for (const Kept& kept : fKept)
            kept.registration->SetEnabled(kept.registration != alias);
    }

private:
    struct Kept {
        TClassRegistry* registration;
        bool enabled;
    };
    std::vector<Kept> fKept;
};

} // namespace

// Finds the alias of a class name in any mix of cases, or null when the name has none.
TClassRegistry* QMFindClassAlias(const TKRString& className)
{
    TKRString255 key(className);
    // Only the key is raised to capitals, so the comparison relies on the registry giving its
    // names in capitals: "TQMHexWindow" is looked up as "TQMHEXWINDOW".
    key.MakeUpper();
    for (TClassRegistry* alias : kAliases)
        if (alias->GetClassName() == key)
            return alias;
    return nullptr;
}

// Loads a part from a resource with the editor's own class behind the given name. The name only
// steers the flags, while type and id choose the resource, so the caller must pass the class that
// resource uses. A name without an alias gives an ordinary load.
void QMLoadWithOwnClass(const TKRString& className, uint32_t type, int16_t id,
                        TKRCountedPtr<TKFLeafPart>& out)
{
    out = nullptr;
    // Made before the switch, so that the flags noted are those from before it; its destructor
    // restores them after the load, also when the load throws.
    TFlagsKept flags(className);
    if (TClassRegistry* alias = QMFindClassAlias(className))
        flags.SwitchToOwn(alias);
    KFLoadPartFromResource(type, id, &out, false);
}

// Does the same load with the program's own resource file made current, so that an id also used in
// an opened file does not bring in that file's part.
void QMLoadProgramPart(const TKRString& className, uint32_t type, int16_t id,
                       TKRCountedPtr<TKFLeafPart>& out)
{
    // Declared ahead of the change, so that it notes the file that was current before. Without an
    // application or a resource file of its own, the load uses the current file as it stands.
    TKRSaveResourceFile savedFile;
    if (TKFApplication* application = KFGetApplication())
        if (TKRResourceFile* own = application->GetResourceFiles())
            KRSetCurrentResourceFile(own);
    QMLoadWithOwnClass(className, type, id, out);
}

// The reverse of SwitchToOwn: while the object lives, the name makes only the plain framework
// part. For TKFWindow, whose alias starts off, this turns gFrameworkWindow on and the name's other
// registrations off.
QMAliasOnlyScope::QMAliasOnlyScope(const TKRString& className)
{
    TClassRegistry* alias = QMFindClassAlias(className);
    // Without an alias, switching would turn off every registration of the name and nothing could
    // be made from it. Returning here leaves fKept empty, so the destructor has nothing to
    // restore.
    if (!alias)
        return;
    TKRArray<TClassRegistry*> found;
    KFFindClassRegistrations(className, found);
    for (uint32_t i = 0; i < found.GetCount(); ++i)
        fKept.push_back({found[i], found[i]->IsEnabled()});
    // Starts only after all the flags are noted, so none is recorded in its switched state.
    for (const Kept& kept : fKept)
        kept.registration->SetEnabled(kept.registration == alias);
}

// Restores each flag as it was found, since the usual state differs by name: the alias of
// TQMHexWindow goes back to on, that of TKFWindow to off.
QMAliasOnlyScope::~QMAliasOnlyScope()
{
    for (const Kept& kept : fKept)
        kept.registration->SetEnabled(kept.enabled);
}
