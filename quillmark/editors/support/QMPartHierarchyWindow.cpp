/*
 * Passes messages between the hierarchy list inside a windoid and the visual editor that listens
 * to it. Opening loads the window, makes each side a listener of the other, then hands the
 * editor's root to the list. Selections and drops from the list are repackaged in local records
 * and sent on to the listeners. fHierarchy decides whose messages count, so it must be set before
 * anything is passed on. Closing tells the listeners first and sets fClosed last.
 */
#include "editors/support/QMPartHierarchyWindow.h"

#include "KRDynamicString.h"
#include "core/KFCode.h"
#include "core/QMClassRegistrations.h"
#include "editors/support/QMPartHierarchyPart.h"
#include "editors/visual/QMPartDragDrop.h"
#include "editors/visual/QMWindowPartEditor.h"
#include "windows/KFBaseWindow.h"

namespace {

// Counts as a selection change only when the list itself sent it; from another sender it goes to
// the windoid.
constexpr uint32_t kValueChanged = 5;

} // namespace

const char TQMPartHierarchyWindow::kClassName[] = "TQMPartHierarchyWindow";

TQMPartHierarchyWindow::TQMPartHierarchyWindow() : TKFWindoidPart(KFWindoidKindDocument), fClosed(0)
{
}

TQMPartHierarchyWindow::~TQMPartHierarchyWindow() = default;

void TQMPartHierarchyWindow::Create(TKRCountedPtr<TQMPartHierarchyWindow>& out)
{
    TKRCountedPtrOut<TQMPartHierarchyWindow>(&out).AdoptNew(new TQMPartHierarchyWindow);
}

const char* TQMPartHierarchyWindow::GetClassName() { return kClassName; }

void TQMPartHierarchyWindow::ReadSubParts(TKRiostream& stream)
{
    TKFWindoidPart::ReadSubParts(stream);
    if (auto* found = dynamic_cast<TQMPartHierarchyPart*>(
            FindPartByIDPtr(int32_t(QMPartHierarchyPartID), nullptr)))
        SetHierarchyPart(found);
}

void TQMPartHierarchyWindow::SetHierarchyPart(TQMPartHierarchyPart* part)
{
    if (part == fHierarchy.Get())
        return;
    // Unlink the old list while fHierarchy still holds it: the assignment below may drop its last
    // reference. A null part just lets go of the list.
    if (fHierarchy)
        fHierarchy->RemoveListener(this);
    fHierarchy = part;
    if (fHierarchy)
        fHierarchy->AddListener(this);
}

uint8_t TQMPartHierarchyWindow::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    const bool fromList = fHierarchy && sender == static_cast<TKFResponder*>(fHierarchy.Get());
    switch (code) {
    case kValueChanged: {
        if (!fromList)
            break;
        TKRCountedPtr<TQMPartHierarchyWindow> keep(this);
        // A copy: the editor's answer sets the list's selection again.
        const TKRCountedPtrArray<TKFLeafPart>& selected = fHierarchy->GetSelected();
        // The listeners get plain pointers that own nothing, so held keeps counted references
        // beside them: the parts stay alive even if the selection changes meanwhile. The array is
        // local, so a listener must not keep its address.
        TKRArray<TKFLeafPart*> parts;
        for (uint32_t i = 0; i < selected.GetCount(); ++i)
            parts.Append(selected[i]);
        TKRCountedPtrArray<TKFLeafPart> held;
        held = selected;
        KFNotifyListeners(this, QMHierarchySelectionMessage, this,
                          reinterpret_cast<intptr_t>(&parts));
        return 1;
    }
    case QMFindHierarchyMessage:
        // Once closed, the window still returns 1 but leaves *data alone, so the asker must have
        // set it beforehand.
        if (!fClosed && data)
            *reinterpret_cast<TKFResponder**>(data) = this;
        return 1;
    case QMHierarchyDropMessage: {
        if (!fromList || !data)
            return 1;
        TKRCountedPtr<TQMPartHierarchyWindow> keep(this);
        const auto* asked = reinterpret_cast<const QMReparentRequest*>(data);
        QMReparentRequest request;
        request.parts = asked->parts;
        request.target = asked->target;
        request.into = asked->into;
        KFNotifyListeners(this, QMHierarchyReparentMessage, this,
                          reinterpret_cast<intptr_t>(&request));
        return 1;
    }
    default:
        break;
    }
    return TKFWindoidPart::HandleMessage(code, sender, data);
}

void TQMPartHierarchyWindow::Close()
{
    if (fClosed)
        return;
    // The windoid's closing may release the last outside reference, and fClosed is written after
    // it.
    TKRCountedPtr<TQMPartHierarchyWindow> keep(this);
    KFNotifyListeners(this, QMHierarchyClosingMessage, this, 0);
    TKFWindoidPart::Close();
    fClosed = 1;
}

void TQMPartHierarchyWindow::PostCloseAction() { PostAction(new TKFCloseWindowAction(this)); }

void TQMPartHierarchyWindow::Disconnect()
{
    TKFWindoidPart::Disconnect();
    // With fHierarchy null, later list messages no longer pass the sender test in HandleMessage.
    if (fHierarchy)
        fHierarchy->RemoveListener(this);
    fHierarchy = nullptr;
}

void QMShowHierarchy(TQMPartHierarchyWindow* window, TKFLeafPart* root)
{
    if (!window)
        return;
    if (!window->GetHierarchyPart()) {
        auto* found = dynamic_cast<TQMPartHierarchyPart*>(
            window->FindPartByIDPtr(int32_t(QMPartHierarchyPartID), nullptr));
        TKRCountedPtr<TQMPartHierarchyPart> list(found);
        if (!list) {
            TQMPartHierarchyPart::Create(list);
            list->SetSize(TKRPoint(QMHierarchyMadeWidth, QMHierarchyMadeHeight), true, false);
            window->AddChild(list.Get());
            list->SetColumnStops({25, 180, 240});
            list->Invalidate();
        }
        window->SetHierarchyPart(list.Get());
    }
    window->GetHierarchyPart()->SetRoot(root);
    window->Invalidate();
}

TQMPartHierarchyWindow* QMOpenPartHierarchy(TQMWindowPartEditorInterface* editor)
{
    if (!editor || !editor->GetEditedRoot())
        return nullptr;
    // An open window comes back as it is: title, place and root are not set again.
    if (TKFResponder* open = editor->FindHierarchyWindow())
        return dynamic_cast<TQMPartHierarchyWindow*>(open);
    TKRCountedPtr<TKFLeafPart> part;
    QMLoadProgramPart(TKRDynamicString(TQMPartHierarchyWindow::kClassName), KFCode("Wind"),
                      QMPartHierarchyWindowID, part);
    TKRCountedPtr<TQMPartHierarchyWindow> window(dynamic_cast<TQMPartHierarchyWindow*>(part.Get()));
    if (!window) {
        // Loaded, but of another class: close it here, as it is not handed to anyone.
        if (part)
            part->AsPart()->Close();
        return nullptr;
    }
    editor->AddListener(window.Get());
    window->AddListener(editor);
    editor->SetHierarchyWindow(window.Get());
    TKRDynamicString title(QMHierarchyTitlePrefix);
    title.Append(editor->GetName());
    window->SetName(title);
    QMShowHierarchy(window.Get(), editor->GetEditedRoot());
    TKRRect bounds;
    window->GetBoundsInParent(bounds);
    // The width comes from the loaded window, the height does not: bounds from 10 to 350 give 340,
    // so the window spans 400 to 740 across and 400 to 900 down.
    const int32_t width = bounds.right - bounds.left;
    window->SetBounds(TKRRect(QMHierarchyWindowLeft, QMHierarchyWindowTop,
                              QMHierarchyWindowLeft + width,
                              QMHierarchyWindowTop + QMHierarchyWindowHeight),
                      false, true);
    window->Show(true, true);
    return window.Get();
}
