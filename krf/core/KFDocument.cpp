/*
 * Gives a document its name, change count, windows and place in a process-wide list, while
 * reading, writing and reverting are left to overrides, the versions here being empty. Save,
 * revert and close requests are posted as actions; the save and revert actions call back into
 * DoSave and Revert. Whether the change count is zero decides which menu items are enabled,
 * whether closing asks a question and when the parent owner is told. CloseNow closes the windows,
 * then the responder, then leaves the list, and its flags keep a nested call from starting over.
 */
#include "core/KFDocument.h"

#include "KRException.h"
#include "KRMenuBar.h"
#include "KRResourceFile.h"
#include "KRString.h"
#include "core/KFApplication.h"
#include "core/KFStandardActions.h"
#include "windows/KFAlert.h"
#include "windows/KFBaseWindow.h"

namespace {

// The string lists the documents read.
constexpr int16_t kSaveButtonStringList = 10006;   // 1 Save, 2 Don't Save, 3 Cancel
constexpr int16_t kSaveQuestionStringList = 12000; // 1 the question: ^0 name, ^1 reason, ^2 app
constexpr int16_t kUntitledTemplate = 8;           // of the menu-text list
constexpr int16_t kCloseReason = 9;
constexpr int16_t kQuitReason = 10;
constexpr int16_t kReopenNotice = 5; // of the alert list
constexpr int16_t kRevertQuestion = 7;
// The alert layout with a "no" button of its own: 'OkBt' 0, 'CaBt' 1, 'NoBt' 2.
constexpr int32_t kSaveChangesLayout = 2;

TKRArray<TKFDocument*>& DocumentList()
{
    // Built on first use, so it exists however early a document registers. It holds plain pointers
    // without references, which is why the destructor must take the document out.
    static TKRArray<TKFDocument*> list;
    return list;
}

int16_t gUntitledCounter = 1;

void AppendOrRaise(TKRArray<TKRString*>& list, TKRString* text)
{
    // Alert parameters and button titles are matched by position, so a lost entry would shift the
    // ones after it; raising stops the alert instead.
    if (!list.Append(text))
        KR_THROW(KRErrOutOfMemory);
}

bool HasTemplateMarker(const TKRString& text) { return text.Find(TKRDynamicString("<<<"), 0) >= 0; }

// The text with its "<<<" ... ">>>" part replaced; false (text unchanged) without
// the opening marker.
bool FillTemplate(TKRString& text, const TKRString& replacement)
{
    if (!HasTemplateMarker(text))
        return false;
    int32_t start = -1;
    int32_t outside = 0;
    KFFindTitlePlaceholder(text, start, outside);
    return KFReplaceTitlePlaceholder(text, replacement, start, outside);
}

// The list's string, or false when the list or the entry is missing.
bool ReadListString(int16_t list, int16_t index, TKRString& text)
{
    if (KRGetIndexedStringCurrent(text, list, index) == KRNoErr)
        return true;
    // Cleared so that callers that ignore the result go on with an empty text, not with leftovers.
    text.SetLength(0);
    return false;
}

} // namespace

// ---- construction

TKFDocument::TKFDocument()
    : fKind(0), fOpenedVisibly(1), fParentOwner(KFGetCurrentOwner()), fChangeCount(0),
      fNoticeOnReopen(0), fClosingWindows(0), fClosed(0), fFileIsTemporary(0), fSaveAsOnly(0)
{
}

TKFDocument::~TKFDocument() { UnregisterDocument(); }

void TKFDocument::Create(TKRCountedPtr<TKFDocument>& out)
{
    TKRCountedPtrOut<TKFDocument>(&out).AdoptNew(new TKFDocument);
}

KRErr TKFDocument::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return TKFOwner::QueryInterface(id, slot);
}

uint32_t TKFDocument::AddRef() { return TKFOwner::AddRef(); }

uint32_t TKFDocument::Release() { return TKFOwner::Release(); }

// ---- commands and changes

bool TKFDocument::DoCommand(int32_t command)
{
    switch (command) {
    case KFSaveCommand:
    case KFSaveAsCommand:
    case KFSaveACopyCommand:
        // When fSaveAsOnly is set, all three commands turn into Save As.
        PostAction(new TKFSaveDocAction(fSaveAsOnly ? KFSaveAsCommand : command, this));
        return true;
    case KFRevertCommand:
        PostAction(new TKFRevertDocAction(KFRevertCommand, this));
        return true;
    default:
        return TKFOwner::DoCommand(command);
    }
}

void TKFDocument::DoUpdateCommands()
{
    TKFOwner::DoUpdateCommands();
    KREnableCommand(KFSaveAsCommand, true);
    KREnableCommand(KFSaveACopyCommand, true);
    // Save and Revert have something to do only when there are changes, whereas the two commands
    // above are available even for an unchanged document.
    if (fChangeCount != 0) {
        KREnableCommand(KFSaveCommand, true);
        KREnableCommand(KFRevertCommand, true);
    }
}

void TKFDocument::NoteChange(int32_t command)
{
    uint32_t count = fChangeCount;
    bool turned = false;
    if (command == KFUndoCommand) {
        // An undo at zero is ignored, as the unsigned count would otherwise wrap to a huge value.
        if (count != 0) {
            --count;
            turned = count == 0;
        }
    } else {
        // Every command other than undo adds one. Two changes take the count 0, 1, 2 and two undos
        // bring it back 1, 0; the parent owner hears of the first change and of the last undo
        // only.
        ++count;
        turned = count == 1;
    }
    SetChangeCount(count);
    if (turned && fParentOwner)
        fParentOwner->NoteChange(command);
}

// ---- windows

void TKFDocument::AddWindow(TKFBaseWindow* window)
{
    TKFOwner::AddWindow(window);
    // Fills the name into the new window's title now; SetName does the same later for windows
    // already listed.
    ApplyNameToWindow(window, fName);
    window->SetNextResponder(this);
}

bool TKFDocument::CanCloseWindows()
{
    if (fChangeCount == 0)
        return true;
    switch (AskSaveChanges()) {
    case KFSaveChangesCancel:
        return false;
    case KFSaveChangesSave:
        // The inherited DoSave is empty, so a document type that does not override it stays dirty
        // and its windows stay open.
        DoSave(KFCloseCommand);
        // A save that failed quietly or was cancelled leaves the document dirty.
        return fChangeCount == 0;
    default:
        // Zeroing the count also keeps a second close check from asking again.
        DiscardChanges();
        return true;
    }
}

void TKFDocument::CloseOwnedWindow(TKFBaseWindow* window)
{
    bool listed = false;
    // Only a window found in the list is asked ClosesDocument below; any other pointer goes
    // straight to the base class without being used here.
    for (uint32_t i = 0; i < CountWindows() && !listed; ++i)
        listed = GetWindow(i) == window;
    if (!listed || !window->ClosesDocument()) {
        TKFOwner::CloseOwnedWindow(window);
        return;
    }
    // The window leaves the list first, then the close of the whole document is posted, and only
    // if the document still has a next responder.
    RemoveWindow(window);
    if (GetNextResponderPtr())
        PostAction(new TKFCloseDocAction(KFCloseCommand, this));
}

void TKFDocument::ApplyNameToWindow(TKFBaseWindow* window, const TKRString& name)
{
    if (!window)
        return;
    TKRString255 title;
    window->CopyTitle(title);
    // A title without the marker is a fixed one and is left as it is.
    if (FillTemplate(title, name))
        window->SetName(title);
}

int16_t TKFDocument::CountShownWindows()
{
    int16_t shown = 0;
    for (uint32_t i = 0; i < CountWindows(); ++i)
        if (GetWindow(i)->IsShown())
            ++shown;
    return shown;
}

// ---- IKFDocument

void TKFDocument::GetName(TKRString& out) { out = fName; }

void TKFDocument::SetName(const TKRString& name)
{
    fName = name;
    // The stored name is updated first, since each window's title is filled from it.
    for (uint32_t i = 0; i < CountWindows(); ++i)
        ApplyNameToWindow(GetWindow(i), fName);
}

uint32_t TKFDocument::GetChangeCount() { return fChangeCount; }

void TKFDocument::SetChangeCount(uint32_t count)
{
    // Only a crossing of zero counts: 0 to 3 makes the menus dirty, 3 to 5 does not, because the
    // Save and Revert items depend on nothing else.
    const bool turned = (fChangeCount == 0) != (count == 0);
    fChangeCount = count;
    if (turned)
        if (TKFApplication* application = KFGetApplication())
            application->SetMenusDirty();
}

bool TKFDocument::IsFileTemporary() { return fFileIsTemporary != 0; }

void TKFDocument::SetFileTemporary(bool flag) { fFileIsTemporary = flag; }

void TKFDocument::CloseDocument() { CloseNow(); }

// ---- the document's own operations

uint32_t TKFDocument::GetDocumentTypeCode() { return KFDocumentTypeCode; }

bool TKFDocument::WantsRecentFileEntry(int32_t, uint32_t&) { return false; }

void TKFDocument::PrepareRevert() {}

bool TKFDocument::UsesFile(IKRFile*) { return false; }

void TKFDocument::CreateWindows() {}

void TKFDocument::ShowWindows() { ShowInitialWindows(); }

void TKFDocument::BringToFront(int32_t, TKFDocument*)
{
    if (fNoticeOnReopen)
        KFShowAlertFromStringList(KFAlertStringList, kReopenNotice, fName);
    for (uint32_t i = 0; i < CountWindows(); ++i) {
        // The reference keeps the window alive while it is being raised. Hidden windows are
        // skipped and stay hidden.
        TKRCountedPtr<TKFBaseWindow> window(GetWindow(i));
        if (window->IsShown())
            window->BringToFront();
    }
}

int32_t TKFDocument::AskSaveChanges()
{
    // An unchanged document needs no question, and discarding loses nothing.
    if (fChangeCount == 0)
        return KFSaveChangesDiscard;
    TKFApplication* application = KFGetApplication();
    TKRString255 reason;
    ReadListString(KFMenuTextStringList,
                   application && application->IsQuitRequested() ? kQuitReason : kCloseReason,
                   reason);
    TKRString255 applicationText;
    if (application)
        application->GetApplicationString(1, applicationText);
    TKRArray<TKRString*> parameters;
    // The order fixes the markers: ^0 is the name, ^1 the reason, ^2 the application text. The
    // array holds only pointers, so these strings must outlive the alert.
    AppendOrRaise(parameters, &fName);
    AppendOrRaise(parameters, &reason);
    AppendOrRaise(parameters, &applicationText);

    TKRString255 save, discard, cancel;
    const bool titled = ReadListString(kSaveButtonStringList, 1, save) &&
                        ReadListString(kSaveButtonStringList, 2, discard) &&
                        ReadListString(kSaveButtonStringList, 3, cancel);
    // Without the titles the layout's own three buttons stand in the same places: a
    // dirty document is never closed without the question.
    TKRArray<TKRString*> titles;
    if (titled) {
        // The string list runs save, discard, cancel, but the layout's buttons run save, cancel,
        // discard, hence the swap. Answer 1 is therefore cancel and answer 2 is discard.
        AppendOrRaise(titles, &save);
        AppendOrRaise(titles, &cancel);
        AppendOrRaise(titles, &discard);
    }
    const int32_t answer = KFShowAlertFromStringListWithButtons(
        kSaveChangesLayout, 0, titles, kSaveQuestionStringList, 1, parameters);
    switch (answer) {
    case 0:
        return KFSaveChangesSave;
    case 2:
        return KFSaveChangesDiscard;
    default:
        // Cancel, and whatever else ends the alert, keeps the changes.
        return KFSaveChangesCancel;
    }
}

void TKFDocument::OpenFile(uint32_t, bool) {}

void TKFDocument::ShowInitialWindows()
{
    for (uint32_t i = 0; i < CountWindows(); ++i) {
        TKRCountedPtr<TKFBaseWindow> window(GetWindow(i));
        // Windows without the flag stay as they are, for the document to show later.
        if (window->GetShowAtOpenFlag())
            window->ShowAtOpen();
    }
}

void TKFDocument::MakeUntitledName(TKRString& out)
{
    ReadListString(KFMenuTextStringList, kUntitledTemplate, out);
    TKRDynamicString number;
    number.SetInteger(gUntitledCounter);
    // A number is used up only if it went into the name: with the counter at 3 the name gets 3 and
    // the next document 4, while a template without the marker leaves the counter at 3.
    if (FillTemplate(out, number))
        ++gUntitledCounter;
}

void TKFDocument::DoSave(int32_t) {}

void TKFDocument::VerifySameDocument(intptr_t, TKFDocument* document)
{
    // Guards against work meant for another document; the first argument plays no part in the
    // test.
    if (document != this)
        KR_THROW(KFErrNotThisDocument);
}

void TKFDocument::CloseAllWindows()
{
    if (fClosingWindows)
        return;
    // Set before any window closes and not reset here, so a call that comes back from a closing
    // window returns at once.
    fClosingWindows = 1;
    // Held: the last window may hold the last reference to the document.
    TKRCountedPtr<TKFDocument> keep(this);
    // Each close takes the window out of the list; a window that stays is not asked
    // for ever.
    for (uint32_t tries = CountWindows(); tries > 0 && CountWindows() > 0; --tries) {
        TKRCountedPtr<TKFBaseWindow> window(GetWindow(0));
        window->Close();
    }
    // Runs after the windows have had their turn, while the reference above still holds the
    // document.
    CloseResponder();
}

void TKFDocument::CloseNow()
{
    if (fClosed)
        return;
    // Set first, because closing the windows can lead back to this method.
    fClosed = 1;
    // CloseAllWindows drops its own reference when it returns, so this one is needed to keep the
    // document alive for UnregisterDocument.
    TKRCountedPtr<TKFDocument> keep(this);
    CloseAllWindows();
    UnregisterDocument();
}

void TKFDocument::Revert() {}

// Changes the count and, through it, the menus; the document's contents are not touched and the
// parent owner is not told.
void TKFDocument::DiscardChanges() { SetChangeCount(0); }

void TKFDocument::AddToWindowMenu(int16_t menuID)
{
    KRInsertMenuItem(menuID, fName, -1, -1, 0);
    // Counted after the insertion, so with five items now in the menu the index is 4. Only the
    // first window gets it; a document without windows still has its menu item.
    if (CountWindows() > 0)
        GetWindow(0)->SetWindowMenuIndex(static_cast<int16_t>(KRCountMenuItems(menuID) - 1));
}

// Takes no reference, so being listed does not keep a document alive. The result is false when the
// list could not take the entry.
bool TKFDocument::RegisterDocument() { return DocumentList().Append(this); }

void TKFDocument::UnregisterDocument()
{
    TKRArray<TKFDocument*>& list = DocumentList();
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        if (list[i] == this) {
            list.RemoveElements(i, 1);
            // The removal shifts the later entries down, so the loop stops here. A document that
            // is not listed changes nothing.
            return;
        }
    }
}

// ---- the actions

TKFSaveDocAction::TKFSaveDocAction(int32_t command, TKFDocument* document)
    : TKFAction(command, document, false, false, document), fDocument(document)
{
}

void TKFSaveDocAction::DoIt()
{
    if (fDocument)
        fDocument->DoSave(GetCommand());
}

TKFRevertDocAction::TKFRevertDocAction(int32_t command, TKFDocument* document)
    : TKFAction(command, document, false, false, document), fDocument(document)
{
}

void TKFRevertDocAction::DoIt()
{
    if (!fDocument)
        return;
    TKRString255 name;
    fDocument->GetName(name);
    // Only the alert's first button, answer 0, reverts; any other answer leaves the document as it
    // is.
    if (KFShowAlertFromStringList(KFAlertStringList, kRevertQuestion, name) == 0)
        fDocument->Revert();
}

// ---- the document list

uint32_t KFCountDocuments() { return DocumentList().GetCount(); }

TKFDocument* KFGetDocument(uint32_t index)
{
    TKRArray<TKFDocument*>& list = DocumentList();
    // An index past the end gives null, so a caller may step upwards until it gets one.
    return index < list.GetCount() ? list[index] : nullptr;
}

void KFFindDocumentForFile(IKRFile* file, TKRCountedPtr<TKFDocument>& out)
{
    // Cleared first, so null afterwards means that no document uses the file. The earliest
    // registered match wins, and a type that keeps the default UsesFile is not found.
    out = nullptr;
    TKRArray<TKFDocument*>& list = DocumentList();
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        if (list[i]->UsesFile(file)) {
            out = list[i];
            return;
        }
    }
}

void KFClearDocumentList()
{
    TKRArray<TKFDocument*>& list = DocumentList();
    // Drops the entries and then their storage. The documents are neither closed nor released, and
    // their later UnregisterDocument simply finds nothing.
    list.SetCount(0);
    list.SetCapacity(0);
}

int16_t KFGetUntitledCounter() { return gUntitledCounter; }

// The next untitled document is numbered 1 again, even if an earlier one with that number is still
// open.
void KFResetUntitledCounter() { gUntitledCounter = 1; }
