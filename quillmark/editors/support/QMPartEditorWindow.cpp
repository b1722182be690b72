/*
 * Runs the property drawer, which hosts one editing panel for the part selected in a visual editor
 * window. ShowPart picks a plug-in by the part's class, puts its panel into the drawer and fills
 * it; control messages then come back through HandleMessage, and Apply turns the panel's state
 * into an action posted to the target window. Plug-in, part and target are set together and
 * cleared together. A flag marks the times when the drawer itself fills the controls, so that
 * their reports are not taken for edits.
 */
#include "editors/support/QMPartEditorWindow.h"

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRResourceFile.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFStaticTextPart.h"
#include "core/KFAction.h"
#include "core/KFApplication.h"
#include "core/KFCode.h"
#include "core/QMClassRegistrations.h"
#include "core/QMPreferences.h"
#include "editors/parteditors/QMPartChangeAction.h"
#include "editors/parteditors/QMPartEditorPlugin.h"
#include "editors/parteditors/QMPartKind.h"
#include "editors/visual/QMVisualEditorPanels.h"
#include "editors/visual/QMWindowPartEditor.h"
#include "parts/KFNodePart.h"
#include "windows/KFDesktopWindow.h"

namespace {

template <class T>
void FindControl(TKFLeafPart* root, uint32_t id, TKRCountedPtr<T>& out, int32_t line)
{
    T* part = dynamic_cast<T*>(root->FindPartByIDPtr(static_cast<int32_t>(id), nullptr));
    if (!part)
        KRThrow(KRErrBadParameter, QMPartEditorWindowSourcePath, line);
    out = part;
}

// Closes a panel the drawer let go, once the event that let it go is over.
class QMClosePanelAction : public TKFAction {
public:
    // The action holds its own counted reference, which keeps the panel alive after the drawer has
    // dropped it and until DoIt closes it.
    QMClosePanelAction(TKFLeafPart* drawer, TKFLeafPart* panel)
        : TKFAction(QMClosePanelCommand, drawer, false, false, drawer->AsResponder()), fPanel(panel)
    {
    }
    void DoIt() override
    {
        if (fPanel)
            fPanel->AsPart()->Close();
        fPanel = nullptr;
    }

private:
    TKRCountedPtr<TKFLeafPart> fPanel;
};

// Sets the flag for the scope: the controls' reports meanwhile are the drawer's own.
class TUpdating {
public:
    // The destructor clears the flag even when filling throws. It writes 0 instead of the earlier
    // value, so scopes on one flag must not be nested: the inner one would end the protection
    // early.
    explicit TUpdating(uint8_t& flag) : fFlag(flag) { fFlag = 1; }
    ~TUpdating() { fFlag = 0; }
    TUpdating(const TUpdating&) = delete;
    TUpdating& operator=(const TUpdating&) = delete;

private:
    uint8_t& fFlag;
};

} // namespace

const char TQMPartEditorWindow::kClassName[] = "TQMPartEditorWindow";

TQMPartEditorWindow::TQMPartEditorWindow()
{
    if (QMPreferences* preferences = QMGetPreferences())
        fAutoApply = preferences->drawerAutoApply ? 1 : 0;
    SetLayoutBinID(QMPartEditorLayoutID);
}

TQMPartEditorWindow::~TQMPartEditorWindow() = default;

void TQMPartEditorWindow::Create(TKRCountedPtr<TQMPartEditorWindow>& out)
{
    TKRCountedPtrOut<TQMPartEditorWindow>(&out).AdoptNew(new TQMPartEditorWindow);
}

const char* TQMPartEditorWindow::GetClassName() { return kClassName; }

void TQMPartEditorWindow::ReadSubParts(TKRiostream& stream)
{
    TKFDrawerPart::ReadSubParts(stream);
    FindControl(this, QMPartEditorInterfaceID, fInterface, QMPartEditorWindowLineInterface);
    FindControl(this, QMPartEditorNameID, fPartName, QMPartEditorWindowLineName);
    FindControl(this, QMPartEditorInfoID, fPartInfo, QMPartEditorWindowLineInfo);
    FindControl(this, QMPartEditorAutoApplyID, fAutoApplyBox, QMPartEditorWindowLineAutoApply);
    const uint8_t ticked = fAutoApply;
    // The box starts from the preference read in the constructor. Should it report this change,
    // HandleMessage merely stores the same value again.
    fAutoApplyBox->SetValue(&ticked, KFValueTypeBool, true, true);
}

void TQMPartEditorWindow::FillPanel()
{
    if (!fPlugin || !fPart)
        return;
    TUpdating updating(fUpdating);
    fPlugin->UpdatePanelFromPart(fPart.Get());
}

void TQMPartEditorWindow::ShowPart(TKFLeafPart* part, TQMWindowPartEditorInterface* window)
{
    // The same part in the same window keeps its panel and only has its values reread. The same
    // part with another window goes the long way, so that the target changes too.
    if (part && part == fPart.Get() && window == fTarget.Get()) {
        FillPanel();
        return;
    }
    if (!part) {
        Clear();
        return;
    }
    QMPartKind* kind = QMFindPartKind(TKRDynamicString(part->GetClassName()));
    // A class without a kind of its own is edited as a plain node or leaf, so an unregistered node
    // class gets the panel of TKFNodePart.
    if (!kind)
        kind = QMFindPartKind(TKRDynamicString(part->IsNodePart() ? "TKFNodePart" : "TKFLeafPart"));
    if (!kind) {
        Clear();
        return;
    }
    try {
        TKRCountedPtr<QMPartEditorPlugin> plugin;
        {
            // The plug-in's panels are the program's, whatever document is current.
            TKRSaveResourceFile saved;
            if (TKFApplication* application = KFGetApplication())
                if (TKRResourceFile* own = application->GetResourceFiles())
                    KRSetCurrentResourceFile(own);
            kind->CreatePlugin(1, &plugin);
        }
        // The new panel is made before the old one is cleared, so a plug-in that is null or throws
        // while being created leaves the drawer showing what it had.
        if (!plugin)
            return;
        // Must come before the assignments below, because Clear resets the plug-in, part and
        // target, and takes the first child out of the interface node.
        Clear();
        if (auto* node = dynamic_cast<TKFNodePart*>(fInterface.Get()))
            node->AddChild(plugin.Get());
        fPlugin = plugin;
        plugin->Invalidate();
        fPart = part;
        fTarget = window;
        // Covers the rest of the try block; without it, auto-apply would answer the filling of the
        // controls by posting changes to the part just selected.
        TUpdating updating(fUpdating);
        fPlugin->UpdatePanelFromPart(part);
        if (fPartName)
            fPartName->SetTitle(part->GetStoredClassName());
        if (fPartInfo) {
            TKRDynamicString text;
            kind->GetDescription(part, text);
            fPartInfo->SetTitle(text);
        }
    } catch (TKRException&) {
        // A panel that cannot be made or filled leaves the drawer as far as it got.
    }
}

void TQMPartEditorWindow::RefreshPanel() { FillPanel(); }

void TQMPartEditorWindow::Clear()
{
    if (auto* node = dynamic_cast<TKFNodePart*>(fInterface.Get())) {
        if (node->GetChildCount() > 0) {
            // This reference keeps the panel alive once its parent lets go, until the posted
            // action holds its own. Taking the first child is enough, as ShowPart clears before it
            // adds one.
            TKRCountedPtr<TKFLeafPart> panel(node->GetChildren()[0]);
            panel->Invalidate();
            panel->RemoveFromParent();
            // The panel may be handling the very event that let it go.
            if (TKFApplication* application = KFGetApplication())
                application->PostAction(new QMClosePanelAction(this, panel.Get()));
        }
    }
    if (fPartName)
        fPartName->SetTitle(TKRDynamicString());
    if (fPartInfo)
        fPartInfo->SetTitle(TKRDynamicString());
    fPlugin = nullptr;
    fPart = nullptr;
    fTarget = nullptr;
}

void TQMPartEditorWindow::ForgetTarget(TQMWindowPartEditorInterface* window)
{
    // The null test matters: a drawer without a target would otherwise match a null window and be
    // cleared.
    if (window && window == fTarget.Get())
        Clear();
}

void TQMPartEditorWindow::Apply()
{
    if (!fPlugin || !fPart)
        return;
    QMPartChangeAction* action = nullptr;
    // Invalidated on both sides of the build, so that the old and the new area are redrawn should
    // the plug-in alter the part while making the action.
    fPart->Invalidate();
    fPlugin->BuildChangeAction(fPart.Get(), fTarget.Get(), action);
    fPart->Invalidate();
    // No action means that the plug-in had nothing to change.
    if (!action)
        return;
    // Without a target there is nobody to post to, so the action is still owned here and is
    // deleted. Once posted, it is not touched again.
    if (!fTarget) {
        delete action;
        return;
    }
    action->SetTarget(fTarget.Get());
    fTarget->PostAction(action);
}

uint8_t TQMPartEditorWindow::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    if (code == KFPartMessageValueChanged) {
        auto* part = dynamic_cast<TKFLeafPart*>(sender);
        // A sender that is not a part counts as ID 0 and is handled by the default case.
        switch (part ? static_cast<uint32_t>(part->GetPartID()) : 0u) {
        case QMPartEditorAutoApplyID: {
            uint8_t ticked = 0;
            if (fAutoApplyBox)
                fAutoApplyBox->GetValue(&ticked, KFValueTypeBool);
            // Written to the preferences at once, so a drawer made later starts with the same
            // setting. Ticking the box does not itself apply edits already waiting in the panel.
            fAutoApply = ticked ? 1 : 0;
            if (QMPreferences* preferences = QMGetPreferences())
                preferences->drawerAutoApply = fAutoApply;
            return 1;
        }
        case QMPartEditorRevertID:
            // Rereading the part overwrites whatever was typed in the panel but not applied.
            FillPanel();
            return 1;
        case QMPartEditorFontsID:
            if (fTarget)
                fTarget->DoCommand(QMPartEditorFontsCommand);
            return 1;
        case QMPartEditorApplyID:
            Apply();
            return 1;
        default:
            // Any other ID is taken for a control of the panel. While fUpdating is set, the report
            // is answered but starts no change; with auto-apply off, the edit waits for the apply
            // button.
            if (fAutoApply && !fUpdating)
                Apply();
            return 1;
        }
    }
    if (code == QMPartEditorMessageTarget) {
        // data points to the caller's own interface pointer, which becomes null when there is no
        // target.
        if (data)
            *reinterpret_cast<TQMWindowPartEditorInterface**>(data) = fTarget.Get();
        return 1;
    }
    if (code == QMPartEditorMessageTextStyle) {
        if (fTarget)
            fTarget->HandleMessage(code, sender, data);
        return 1;
    }
    return TKFDrawerPart::HandleMessage(code, sender, data);
}

TQMPartEditorWindow* QMOpenPropertyDrawer()
{
    if (TQMPartEditorWindow* drawer = g_QMPropertyDrawer.Get()) {
        QMShowDrawerOpen(drawer);
        return drawer;
    }
    TKRCountedPtr<TKFLeafPart> part;
    QMLoadProgramPart(TKRDynamicString(TQMPartEditorWindow::kClassName), KFCode("Wind"),
                      QMPartEditorWindowID, part);
    auto* drawer = dynamic_cast<TQMPartEditorWindow*>(part.Get());
    // A load that gave nothing, or a part of another class, ends in null; the unwanted part is
    // closed first and the global stays unset.
    if (!drawer) {
        if (part)
            part->AsPart()->Close();
        return nullptr;
    }
    g_QMPropertyDrawer = drawer;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    KFGetDesktopWindowRef(desktop);
    if (desktop) {
        TKRRect content;
        desktop->GetContentBounds(content);
        TKRPoint size;
        drawer->GetSize(size);
        // Only the height follows the desktop, the width stays as loaded: a content area from 20
        // to 768 gives a height of 748.
        size.y = content.bottom - content.top;
        drawer->SetSize(size, true, true);
        drawer->AttachToDesktop(4);
        drawer->SetDrawerType(0);
    }
    // Not Show: docked, it toggles, and would close the drawer that docking just opened
    // down to its handle at the desktop's edge.
    QMShowDrawerOpen(drawer);
    return drawer;
}

void QMShowPartInDrawer(TKFLeafPart* part, TQMWindowPartEditorInterface* window)
{
    TQMPartEditorWindow* drawer = QMShownPropertyDrawer();
    if (!drawer)
        drawer = QMOpenPropertyDrawer();
    // Opening can fail, and the request is then dropped. A null part still opens the drawer, which
    // ShowPart then empties.
    if (drawer)
        drawer->ShowPart(part, window);
}
