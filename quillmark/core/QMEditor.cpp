#include "core/QMEditor.h"

#include "KRException.h"
#include "KRMemMgr.h"
#include "core/KFApplication.h"
#include "core/KFStandardActions.h"
#include "core/QMDatabase.h"
#include "core/QMDocument.h"
#include "core/QMEditorWindow.h"
#include "core/QMPreferences.h"
#include "windows/KFDesktopWindow.h"

namespace {

// The editor cascade, kept for the whole run: where the next editor window goes, the
// left edge of the next column and the step between two windows.
constexpr TKRPoint kCascadeStart(50, 400);
constexpr int32_t kFirstColumn = 80;
constexpr int32_t kColumnStep = 30;
constexpr TKRPoint kCascadeStep(15, 30);
// A window left of this distance from the desktop's right edge still fits; the
// columns start again before the next limit.
constexpr int32_t kRightMargin = 550;
constexpr int32_t kColumnMargin = 580;

TKRPoint gNextPosition = kCascadeStart;
int32_t gNextColumn = kFirstColumn;

void NewColumn()
{
    gNextPosition = TKRPoint(gNextColumn, kCascadeStart.y);
    gNextColumn += kColumnStep;
}

// A drawer docked at the desktop's left (the part palette) takes the room the cascade
// starts in: the cascade's points then stand that much further right, or the editors
// would open under it.
TKRPoint CascadePoint(TKFDesktopWindow* desktop)
{
    TKRPoint at = gNextPosition;
    if (desktop) {
        TKRRect documents;
        desktop->GetDocumentArea(documents);
        if (!documents.IsEmpty() && documents.left > 0)
            at.x += documents.left;
    }
    return at;
}

void PlaceByCascade(TQMEditorWindow* window)
{
    TKFDesktopWindow* desktop = KFGetDesktopWindow();
    window->MovePlatformTo(CascadePoint(desktop));
    TKRRect bounds;
    window->GetClientRect(bounds);
    TKRRect monitor(0, 0, 0, 0);
    if (desktop)
        desktop->GetBestScreenRect(monitor, TKRPoint(bounds.right, bounds.bottom));
    if (monitor.IsEmpty()) {
        NewColumn();
        window->MovePlatformTo(CascadePoint(desktop));
    } else {
        TKRRect area;
        desktop->GetWorkArea(area);
        if (gNextPosition.x > area.right - kRightMargin)
            NewColumn();
        if (gNextColumn > area.right - kColumnMargin)
            gNextColumn = kFirstColumn;
    }
    gNextPosition = TKRPoint(gNextPosition.x + kCascadeStep.x, gNextPosition.y + kCascadeStep.y);
}

} // namespace

void QMResetEditorCascade()
{
    gNextPosition = kCascadeStart;
    gNextColumn = kFirstColumn;
}

QMEditor::QMEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title)
    : fNode(node)
{
    fParentOwner = document;
    SetName(title);
}

QMEditor::~QMEditor() { fWindow = nullptr; }

QMDocument* QMEditor::GetOwnerDocument() const
{
    return dynamic_cast<QMDocument*>(fParentOwner.Get());
}

bool QMEditor::DoCommand(int32_t command)
{
    switch (command) {
    case KFSaveCommand:
    case KFSaveAsCommand: {
        // The resource-file document saves the whole file.
        TKFResponder* next = GetNextResponderPtr();
        return next ? KFDispatchCommand(next, command) : false;
    }
    default:
        return TKFDocument::DoCommand(command);
    }
}

void QMEditor::CloseOwnedWindow(TKFBaseWindow* window)
{
    if (!window || window != fWindow.Get()) {
        TKFDocument::CloseOwnedWindow(window);
        return;
    }
    TKRCountedPtr<QMEditor> keep(this);
    RemoveWindow(window);
    fWindow = nullptr;
    if (!fNode)
        KRThrow(KRErrBadParameter, QMEditorSourcePath, QMEditorLineCloseWithoutNode);
    fNode->CloseEditors();
    if (TKFOwner* owner = fParentOwner.Get())
        owner->HandleMessage(QMEditorClosedMessage, this, reinterpret_cast<intptr_t>(this));
    fNode = nullptr;
    PostAction(new TKFCloseDocAction(KFCloseCommand, this));
}

void QMEditor::CreateWindows()
{
    TKRCountedPtr<TQMEditorWindow> window;
    CreateEditorWindow(window);
    if (!window)
        KRThrow(KRErrBadParameter, QMEditorSourcePath, QMEditorLineNoWindow);
    window->MovePlatformTo(TKRPoint(QMEditorWindowStartH, QMEditorWindowStartV));
    fWindow = window;
    AddWindow(window);
}

void QMEditor::ShowWindows()
{
    if (!fNode)
        KRThrow(KRErrBadParameter, QMEditorSourcePath, QMEditorLineShowWithoutNode);
    if (!fWindow)
        return;
    TKRCountedPtr<TQMEditorWindow> window(fWindow);
    window->LoadData(fNode->GetData(), fNode->GetSize());
    // A window that could not show the bytes closed itself: nothing is left to place.
    if (fWindow.Get() != window.Get())
        return;
    // The framework places a window when it is first shown; the cascade's place must
    // be the one that stays.
    if (!window->IsFirstShowPrepared()) {
        window->PrepareFirstShow();
        window->SetFirstShowPrepared(true);
    }
    PlaceByCascade(window);
    window->Show(true, true);
}

int32_t QMEditor::AskSaveChanges()
{
    const QMPreferences* preferences = QMGetPreferences();
    if (!preferences || preferences->closeBehaviour == 1)
        return TKFDocument::AskSaveChanges();
    return KFSaveChangesSave;
}

void QMEditor::DoSave(int32_t)
{
    if (!fNode)
        KRThrow(KRErrBadParameter, QMEditorSourcePath, QMEditorLineSaveWithoutNode);
    fNode->TakeEditorBytes(this);
    SetChangeCount(0);
}

void QMEditor::CloseAllWindows()
{
    if (!fWindow)
        return;
    TKRCountedPtr<TQMEditorWindow> window(fWindow);
    window->Close();
}

void QMEditor::Revert()
{
    if (!fNode)
        KRThrow(KRErrBadParameter, QMEditorSourcePath, QMEditorLineRevertWithoutNode);
    if (fWindow) {
        // A node that let its bytes go to the editor reads them again where they are.
        bool loaded = false;
        bool created = false;
        QMDocument* document = GetOwnerDocument();
        const KRErr err =
            fNode->LoadData(document ? document->GetResourceFile() : nullptr, loaded, created);
        if (err != KRNoErr)
            KR_THROW(err);
        TKRCountedPtr<TQMEditorWindow> window(fWindow);
        window->LoadData(fNode->GetData(), fNode->GetSize());
        if (loaded || created)
            fNode->SetData(nullptr, fNode->GetSize());
    }
    SetChangeCount(0);
}

void QMEditor::BringToFront(bool flag)
{
    if (fWindow)
        fWindow->BringToFront(flag);
}

void QMEditor::CreateEditorWindow(TKRCountedPtr<TQMEditorWindow>& out)
{
    out = nullptr;
    KR_THROW(KRErrPureVirtualCall);
}

void* QMEditor::GetData(uint32_t& size)
{
    size = 0;
    if (!fWindow)
        return nullptr;
    void* bytes = fWindow->GetData(size);
    SetChangeCount(0);
    return bytes;
}

void QMEditor::GetWindow(TKRCountedPtr<TQMEditorWindow>& out)
{
    TKRCountedPtrOut<TQMEditorWindow>(&out).Assign(fWindow.Get());
}
