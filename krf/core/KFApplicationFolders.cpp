// The program file, the open, save and default folders and the progress window.
#include "KRException.h"
#include "KRFile.h"
#include "KRIdleTimer.h"
#include "KRPlatformWindow.h"
#include "KRResourceFile.h"
#include "KRSharedResource.h"
#include "KRString.h"
#include "KRSystemUtilities.h"
#include "core/KFApplication.h"
#include "core/KFCode.h"
#include "core/KFShellLaunch.h"
#include "windows/KFDialogCalls.h"

namespace {

// Made on first use, released at shutdown.
TKRCountedPtr<IKRFile>& ProgramFileCell()
{
    static TKRCountedPtr<IKRFile> file;
    return file;
}

enum : int32_t {
    kLineNoProgramFile = 4612,
};

constexpr uint32_t kDefaultFolderCount = 3;

// The default folders: base folder kind and the application string of the second
// sub-folder; the first sub-folder is the application title.
struct DefaultFolderRow {
    uint32_t base;
    int32_t secondName;
};
// The order of the rows is the index callers pass to GetDefaultFolder. OpenPreferences asks for
// index 1, the application data row, so moving the rows would move the preferences file.
constexpr DefaultFolderRow kDefaultFolderRows[kDefaultFolderCount] = {
    {KRSpecialFolderDocuments, 3},
    {KRSpecialFolderAppData, 3},
    {KRSpecialFolderDocuments, 4},
};

// An empty path, a failed file object and a path that SetPathName refuses all count as a missing
// folder, which sends the callers to the program folder.
bool FolderExists(const TKRString& path)
{
    if (path.IsEmpty())
        return false;
    TKRCountedPtr<IKRFile> folder;
    KRNewFile(&folder);
    return folder && folder->SetPathName(path.GetCString(), true) == KRNoErr && folder->Exists();
}

} // namespace

// With the cell empty, the next GetApplicationFileRef asks the system for the program path again.
void KFReleaseApplicationFile() { ProgramFileCell() = nullptr; }

// A file set here wins over the system's answer, because GetApplicationFileRef looks the path up
// only while the cell is null.
void KFSetApplicationFile(IKRFile* file) { ProgramFileCell() = file; }

void TKFApplication::GetApplicationFileRef(TKRCountedPtr<IKRFile>& out)
{
    TKRCountedPtrOut<IKRFile> cell(&out);
    TKRCountedPtr<IKRFile>& program = ProgramFileCell();
    // Only a successful lookup is stored. After a failure the cell stays null, out receives null
    // and the next call tries again, so callers have to test the result.
    if (!program) {
        TKRDynamicString path;
        KRGetSpecialFolder(KRSpecialFolderProgramFile, path);
        TKRCountedPtr<IKRFile> file;
        KRNewFile(&file);
        if (file && !path.IsEmpty() && file->SetFullPathName(path.GetCString(), false) == KRNoErr)
            program = file;
    }
    cell.Assign(program.Get());
}

// Raises KRErrBadParameter when the program file is unknown, so a normal return means the path was
// asked of a real file object.
void TKFApplication::GetApplicationFolderPath(TKRString& out)
{
    TKRCountedPtr<IKRFile> program;
    GetApplicationFileRef(program);
    if (!program)
        KRThrow(KRErrBadParameter, KFApplicationSourcePath, kLineNoProgramFile);
    program->GetFolderPath(out);
}

namespace {

// The folder's path; a folder that is gone is replaced by the documents folder, else
// the program folder.
void FolderPathOrFallback(TKFApplication& application, IKRFile* folder, TKRString& out)
{
    // The replacement is written into the folder object itself, not just into out. Later calls
    // therefore start from the fallback, and the vanished path is not tried again even if it comes
    // back. The folder must not be null.
    if (!folder->Exists()) {
        TKRDynamicString path;
        KRGetSpecialFolder(KRSpecialFolderDocuments, path);
        if (!FolderExists(path))
            application.GetApplicationFolderPath(path);
        folder->SetPathName(path.GetCString(), true);
    }
    folder->GetPathName(out);
}

// The path is tried on a separate file object first, so a path that is refused or does not exist
// leaves the folder unchanged. ReadToken relies on this when a saved folder has since been
// removed.
void SetFolderIfItExists(IKRFile* folder, const TKRString& path)
{
    TKRCountedPtr<IKRFile> candidate;
    KRNewFile(&candidate);
    if (!candidate || candidate->SetPathName(path.GetCString(), true) != KRNoErr ||
        !candidate->Exists())
        return;
    folder->SetPathName(path.GetCString(), true);
}

} // namespace

void TKFApplication::GetOpenFolderPath(TKRString& out)
{
    FolderPathOrFallback(*this, fOpenFolder, out);
}

void TKFApplication::GetSaveFolderPath(TKRString& out)
{
    FolderPathOrFallback(*this, fSaveFolder, out);
}

void TKFApplication::SetOpenFolder(const TKRString& path)
{
    SetFolderIfItExists(fOpenFolder, path);
}

void TKFApplication::SetSaveFolder(const TKRString& path)
{
    SetFolderIfItExists(fSaveFolder, path);
}

// Each row becomes base, then title, then second name. Row 1, for example, gives the application
// data folder, the title below it and string 3 below that, while rows 0 and 2 share the documents
// and title levels and differ only in the last one.
void TKFApplication::BuildDefaultFolders()
{
    if (!fDefaultFolders.SetCount(kDefaultFolderCount) ||
        !fDefaultFolderCopies.SetCount(kDefaultFolderCount))
        KR_THROW(KRErrOutOfMemory);
    TKRDynamicString title;
    GetApplicationString(0, title);
    for (uint32_t i = 0; i < kDefaultFolderCount; ++i) {
        TKRDynamicString path;
        KRGetSpecialFolder(kDefaultFolderRows[i].base, path);
        if (!FolderExists(path))
            GetApplicationFolderPath(path);
        TKRCountedPtr<IKRFile> folder;
        KRNewFile(&folder);
        if (!folder)
            KR_THROW(KRErrOutOfMemory);
        folder->SetPathName(path.GetCString(), true);
        TKRDynamicString second;
        GetApplicationString(kDefaultFolderRows[i].secondName, second);
        const TKRString* names[2] = {&title, &second};
        // The title has to come first, since each round reads the path back from the folder and
        // goes one level deeper. Each level is also created before the next, so that the second
        // folder has a parent. An empty name adds no level.
        for (const TKRString* name : names) {
            if (name->IsEmpty())
                continue;
            TKRDynamicString sub;
            folder->GetPathName(sub);
            sub.Append(*name);
            folder->SetPathName(sub.GetCString(), true);
            // A folder that cannot be made is still stored; its users find it missing.
            if (!folder->Exists())
                folder->Create();
        }
        fDefaultFolders.SetElem(i, folder);
        // The copy is a file object of its own, so pointing one of the pair elsewhere does not go
        // through the other. If none could be made, the slot holds null and the indexes of both
        // arrays still match.
        TKRCountedPtr<IKRFile> copy;
        KRNewFile(&copy);
        if (copy)
            copy->SetFromFile(folder);
        fDefaultFolderCopies.SetElem(i, copy);
    }
}

// The first call builds the folders on disk and can raise; later calls only read the array. Valid
// indexes are 0 to 2, and others answer null.
IKRFile* TKFApplication::GetDefaultFolder(int32_t index)
{
    if (fDefaultFolders.GetCount() == 0)
        BuildDefaultFolders();
    if (index < 0 || static_cast<uint32_t>(index) >= fDefaultFolders.GetCount())
        return nullptr;
    return fDefaultFolders[static_cast<uint32_t>(index)];
}

// ---- the progress window

void TKFApplication::CloseProgressWindow()
{
    if (!fProgressWindow)
        return;
    // The local reference keeps the window alive through Close after the field has let go of it.
    // Clearing the field first means that a call arriving here again during Close finds nothing to
    // do.
    TKRCountedPtr<TKFBaseWindow> window(fProgressWindow.Get());
    fProgressWindow = nullptr;
    window->Close();
    // A long operation is over: what it loaded and nobody uses any more goes.
    KRPurgeSharedResources(0, KRPurgeAllTypes, true);
}

// Unlike CloseProgressWindow, this neither clears the field itself nor purges shared resources.
void TKFApplication::DismissProgressWindow()
{
    if (fProgressWindow)
        fProgressWindow->Close();
}

namespace {

// The part of the ID in the window, or in the progress window without one; null when
// there is neither or the tree has no such part.
TKFLeafPart* PartOfWindow(TKFBaseWindow* window, TKFBaseWindow* progress, int32_t partID)
{
    // A given window is searched alone: if it lacks the part, the progress window is not tried
    // instead.
    TKFBaseWindow* target = window ? window : progress;
    return target ? target->FindPartByIDPtr(partID, nullptr) : nullptr;
}

} // namespace

void TKFApplication::SetPartText(TKFBaseWindow* window, int32_t partID, const TKRString& text)
{
    if (TKFLeafPart* part = PartOfWindow(window, fProgressWindow, partID))
        part->SetValue(&text, KFValueTypeString, true, true);
}

// The value is passed by address with a type constant, here and in SetPartText, so the constant
// has to match what the pointer refers to. Without a matching part, nothing happens.
void TKFApplication::SetPartValue(TKFBaseWindow* window, int32_t partID, int32_t value)
{
    if (TKFLeafPart* part = PartOfWindow(window, fProgressWindow, partID))
        part->SetValue(&value, KFValueTypeInt32, true, true);
}

bool KFProgressTimeoutCallback(int32_t, uint32_t deadline)
{
    // The signed difference keeps the test right when the tick counter wraps. With a deadline of
    // 0xFFFFFFF0 and a tick of 0x10 the difference is 32, so the time is up, where a plain
    // comparison would say it is not. A tick equal to the deadline does not close the window yet.
    if (static_cast<int32_t>(KRCurrentTick() - deadline) > 0)
        if (TKFApplication* application = KFGetApplication())
            application->CloseProgressWindow();
    return true;
}

// ---- the main window's rectangle

void TKFApplication::ClampMainWindowBounds()
{
    TKRRect& bounds = fWindowSettings.mainWindowBounds;
    int32_t width = bounds.right - bounds.left;
    int32_t height = bounds.bottom - bounds.top;
    // Empty or inverted rectangles are caught here too, as their size is zero or negative. All
    // zeros, for example, becomes 0, 0 to 640, 480.
    if (width < 640)
        width = 640;
    if (height < 480)
        height = 480;
    // The main monitor of the monitor mask; the primary screen while the monitors are
    // not listed.
    TKRRect screen;
    KRGetMainMonitorRect(screen);
    if (screen.right <= screen.left || screen.bottom <= screen.top)
        KRGetPrimaryScreenRect(screen);
    // Only the top left corner is tested, so the window may still reach past the right or bottom
    // edge. On a screen with bottom 1080 the limit is 1030: a top of 1000 stays, while 1040
    // becomes 50.
    if (bounds.top < -50 || bounds.top > screen.bottom - 50)
        bounds.top = 50;
    if (bounds.left < -50 || bounds.left > screen.right - 50)
        bounds.left = 50;
    // Right and bottom are derived last, from the size taken before the move. A window 800 wide
    // whose left was reset to 50 ends at 850.
    bounds.right = bounds.left + width;
    bounds.bottom = bounds.top + height;
}

// ---- files beside the program

void TKFApplication::MakeFileInApplicationFolder(TKRCountedPtr<IKRFile>& out, int16_t listID,
                                                 int16_t index)
{
    KRNewFile(&out);
    if (!out)
        KR_THROW(KRErrOutOfMemory);
    TKRDynamicString path;
    GetApplicationFolderPath(path);
    TKRDynamicString name;
    if (KRGetIndexedStringCurrent(name, listID, index) == KRNoErr)
        path.Append(name);
    out->SetPathName(path.GetCString(), false);
}

// A nonzero suppress, a zero dialogID or a missing file ends the call before the progress window
// is touched.
void TKFApplication::OfferToOpenFile(IKRFile* file, int16_t dialogID, uint8_t& suppress)
{
    if (suppress || dialogID == 0 || !file || !file->Exists())
        return;
    CloseProgressWindow();
    TKRCountedPtr<TKFBaseWindow> dialog;
    KFCreateDialog(dialogID, dialog);
    if (!dialog)
        return;
    TKFDialogCloser closer(dialog);
    // Starting from 0 means that a run which leaves no item code counts as declined, and the file
    // is not opened.
    int32_t ended = 0;
    KFRunDialogWithSkip(dialog, ended, suppress);
    if (ended != static_cast<int32_t>(KFCode("OkBt")))
        return;
    TKRDynamicString address;
    if (file->GetURL(address) == KRNoErr)
        KFShellOpen(address.GetCString());
}
