// What a browser file does to itself on disk and in its folder's description: saving,
// deleting, duplicating, copying and moving, renaming, and the editing of its name and
// comment; with the browser's two message alerts.
#include <cstdio>

#include "KRException.h"
#include "KRReplacingFile.h"
#include "KRResourceFile.h"
#include "browser/BrowserDB.h"
#include "browser/BrowserFile.h"
#include "browser/BrowserFolder.h"
#include "windows/KFAlert.h"
#include "windows/KFDialogoidPart.h"

namespace {

// The alerts' severity icons.
constexpr int32_t kQuestionSeverity = 1;
constexpr int32_t kErrorSeverity = 2;

// Copies are tried under this many names before the duplicate gives up.
constexpr int32_t kDuplicateNameTries = 10000;

// The list holds pointers and not strings, so each string must outlive the use of the list.
void AppendOrRaise(TKRArray<TKRString*>& list, TKRString* item)
{
    if (!list.Append(item))
        KR_THROW(KRErrOutOfMemory);
}

// Serves both alerts: two buttons make it a question and one makes it an error. The alert's own
// result is handed back for the caller to read.
int32_t ShowItem(int16_t item, const TKRString& text, int32_t buttons)
{
    // The dialogs' standard titles; without them the layout's own buttons stand.
    TKRString255 confirm, cancel;
    TKRArray<TKRString*> titles;
    // With one button the second title is never asked for. If a needed title cannot be read, the
    // list stays empty rather than half filled.
    if (KRGetIndexedStringCurrent(confirm, KFDialogoidButtonTitlesID, 1) == KRNoErr &&
        (buttons == 1 ||
         KRGetIndexedStringCurrent(cancel, KFDialogoidButtonTitlesID, 2) == KRNoErr)) {
        AppendOrRaise(titles, &confirm);
        if (buttons > 1)
            AppendOrRaise(titles, &cancel);
    }
    TKRDynamicString argument(text);
    TKRArray<TKRString*> parameters;
    AppendOrRaise(parameters, &argument);
    return KFShowAlertFromStringListWithButtons(KFStandardAlertLayout,
                                                buttons > 1 ? kQuestionSeverity : kErrorSeverity,
                                                titles, KFBrowserStrings, item, parameters);
}

// Callers need no null test, since a file that cannot be made or a path that is refused raises
// instead.
TKRCountedPtr<IKRFile> FileAt(const TKRString& path)
{
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    if (!file || file->SetPathName(path.GetCString(), false) != KRNoErr)
        KR_THROW(KRErrOutOfMemory);
    return file;
}

TKRDynamicString PathOf(IKRFile* file)
{
    TKRDynamicString path;
    if (file)
        file->GetPathName(path);
    return path;
}

// The target gets the source's file type.
void GiveTypeOf(IKRFile* source, IKRFile* target)
{
    // A type that cannot be read, or is 0, leaves the target as it was.
    uint32_t type = 0;
    if (source->GetFileType(type) == KRNoErr && type != 0)
        target->ApplyFileType(type);
}

// The file moved to the target's name. An existing target is replaced in one step, so
// a failure leaves both files as they were.
KRErr MoveOnto(IKRFile* file, IKRFile* target, bool replacing)
{
    // Both files are closed first, because an open file can block a rename or a replacement.
    file->Close();
    target->Close();
    if (replacing)
        return KRGetResourceWriterFiles().Replace(target, file);
    const TKRDynamicString path = PathOf(target);
    return file->Rename(path.GetCString());
}

// The entry dialog with the family's name and the folder's path.
bool EditEntry(TBrowserFamily* family, TBrowserFolder* folder, TKRString& name, TKRString& comment)
{
    // A missing family or folder shows as an empty string. Name and comment go in as the starting
    // values and come back as edited.
    TKRDynamicString type, path;
    if (family)
        type = family->GetName();
    if (folder)
        path = folder->GetPath();
    return KFBrowserEditInfo(type, path, name, comment);
}

} // namespace

// Only the result 0 counts as consent; any other result is a refusal.
bool KFBrowserConfirm(int16_t item, const TKRString& text) { return ShowItem(item, text, 2) == 0; }

void KFBrowserShowError(int16_t item, const TKRString& text) { ShowItem(item, text, 1); }

// Compares each byte with each refused character and stops at the first match. An empty name gives
// false, since it has nothing to refuse.
bool KFBrowserHasInvalidNameCharacter(const TKRString& name)
{
    static const char kRefused[] = "\"*/:<>?\\|";
    const char* text = name.GetCString();
    for (uint32_t i = 0; i < name.GetByteLength(); ++i)
        for (const char* c = kRefused; *c; ++c)
            if (text[i] == *c)
                return true;
    return false;
}

// ---- saving

bool TBrowserFile::Save(bool confirmReplacement)
{
    InitInfo();
    TKRCountedPtr<IKRFile> file;
    GetFile(file);
    if (fFamily) {
        // The pending types must be loaded before the list is read, or the list could still lack
        // them.
        fFamily->LoadFileTypesIfPending();
        const TKRFileTypeList& types = fFamily->GetFileTypes();
        if (types.GetCount() > 0 && file->ApplyFileType(types[0].firstCode) == KRNoErr) {
            // The type may bring its extension: the file keeps the name it is saved as.
            TKRDynamicString name;
            if (file->GetName(name) == KRNoErr && !(name == fFileName))
                SetFile(PathOf(file));
        }
    }
    // The question comes after the type is applied, because the type may have changed the name
    // that is about to be written. A file that does not exist yet raises no question.
    if (file->Exists() && confirmReplacement &&
        !KFBrowserConfirm(KFBrowserReplaceFileItem, PathOf(file)))
        return false;
    // The old file stays whole until the new one is complete on the disk.
    TKRReplacingFile target(file);
    // If writing raises, PutInPlace is not reached and the old file keeps its place.
    WriteTo(target.GetTemporary());
    target.PutInPlace();
    return true;
}

// ---- deleting, duplicating, copying and moving

bool TBrowserFile::DeleteFile(bool confirm)
{
    // False means either a refusal or a failed deletion, and no error alert is shown here. The
    // folder's list of files is left for the caller to update.
    TKRCountedPtr<IKRFile> file;
    GetFile(file);
    if (confirm && !KFBrowserConfirm(KFBrowserDeleteQuestionItem, PathOf(file)))
        return false;
    return file->Delete() == KRNoErr;
}

// The path is set only on success, so a caller must not read it after false.
bool TBrowserFile::Duplicate(TKRString& path, bool confirm)
{
    TKRCountedPtr<IKRFile> file;
    GetFile(file);
    TKRDynamicString base;
    if (file->GetBaseName(base) != KRNoErr)
        base = fFileName;
    // The first name of the series that is free in the folder.
    TKRCountedPtr<IKRFile> target = FileAt(PathOf(file));
    // For the base name "Plan" the tries are "Plan copy", "Plan copy 2", "Plan copy 3" and so on.
    // If all are taken, the target keeps the last one and the existence test below applies to it.
    for (int32_t n = 1; n <= kDuplicateNameTries; ++n) {
        // Each try starts again from the base name, so suffixes do not pile up.
        TKRDynamicString name(base);
        char suffix[32];
        if (n == 1)
            std::snprintf(suffix, sizeof suffix, " copy");
        else
            std::snprintf(suffix, sizeof suffix, " copy %ld", static_cast<long>(n));
        name.Append(TKRDynamicString(suffix));
        target->SetBaseName(name.GetCString());
        if (!target->Exists())
            break;
    }
    // The type may change the target's extension, so the path is read, and existence tested again,
    // only after this.
    GiveTypeOf(file, target);
    const TKRDynamicString targetPath = PathOf(target);
    if (target->Exists() && confirm && !KFBrowserConfirm(KFBrowserReplaceTargetItem, targetPath))
        return false;
    if (file->CopyTo(target) == KRNoErr && target->Exists()) {
        path = targetPath;
        return true;
    }
    KFBrowserShowError(KFBrowserDuplicateFailedItem, targetPath);
    return false;
}

// Works on the disk only: this object keeps its path and folder even after a move.
// TBrowserFolder::TakeFile is what then removes it from the old folder's list.
bool TBrowserFile::CopyOrMoveTo(TBrowserFolder* folder, bool move, bool confirm)
{
    if (!folder)
        return false;
    TKRCountedPtr<IKRFile> file;
    GetFile(file);
    TKRDynamicString targetPath(folder->GetPath());
    // The empty test must come first, because the index of the last character would otherwise be
    // taken from a length of 0.
    if (targetPath.IsEmpty() ||
        targetPath.GetCString()[targetPath.GetByteLength() - 1] != KRPathSeparator)
        targetPath.AppendChar(KRPathSeparator);
    targetPath.Append(fFileName);
    TKRCountedPtr<IKRFile> target = FileAt(targetPath);
    GiveTypeOf(file, target);
    const bool exists = target->Exists();
    if (exists && confirm && !KFBrowserConfirm(KFBrowserReplaceTargetItem, targetPath))
        return false;
    // Starting from failure means that a file aimed at its own path ends in the error alert with
    // the disk untouched.
    KRErr result = KRErrFailed;
    // A file is not copied or moved onto itself.
    if (!PathOf(target).EqualsIgnoreCase(PathOf(file)))
        result = move ? MoveOnto(file, target, exists) : file->CopyTo(target);
    if (result == KRNoErr && target->Exists())
        return true;
    KFBrowserShowError(move ? KFBrowserMoveFailedItem : KFBrowserCopyFailedItem, PathOf(target));
    return false;
}

// ---- renaming

bool TBrowserFile::RenameFile(const TKRString& name)
{
    // The comparison is with the display name, which may differ from the name on disk. With
    // display name "Sales" and base name "report", asking for "Report" passes this test and
    // reaches the in-place case below.
    if (name.EqualsIgnoreCase(fDisplayName))
        return false;
    TKRCountedPtr<IKRFile> file;
    GetFile(file);
    const TKRDynamicString path = PathOf(file);
    TKRCountedPtr<IKRFile> target = FileAt(path);
    target->SetBaseName(name.GetCString());
    const TKRDynamicString targetPath = PathOf(target);
    if (targetPath == path)
        return false;
    // The file's own name in other letters is no other file: it is renamed in place.
    const bool itself = targetPath.EqualsIgnoreCase(path);
    // Without the itself test, a file system that ignores case would find the file under its new
    // spelling and ask whether to replace it.
    const bool replacing = !itself && target->Exists();
    if (replacing && !KFBrowserConfirm(KFBrowserReplaceFileItem, targetPath))
        return false;
    KRErr moved = KRErrFailed;
    // An exception becomes an ordinary failure, so both end in the same alert and the same false.
    try {
        moved = MoveOnto(file, target, replacing);
    } catch (const TKRException&) {
        moved = KRErrFailed;
    }
    if (moved != KRNoErr) {
        KFBrowserShowError(KFBrowserRenameFailedItem, targetPath);
        return false;
    }
    // The object takes the new path only once the move has succeeded, so after a failure it still
    // points at the old file.
    SetFile(targetPath);
    return true;
}

// ---- names and comments

void TBrowserFile::SetDisplayName(const TKRString& name)
{
    // For a described file only the description entry and the display name change. Otherwise the
    // name becomes the last part of a new path for this object, and nothing is renamed on disk
    // here.
    if (fDescribed) {
        TBrowserDescription* entry = fFolder ? fFolder->FindDescription(fFileName) : nullptr;
        if (!entry)
            KRThrow(KRErrBadParameter, KFBrowserFileSourcePath, KFBrowserFileLineNoDisplayEntry);
        entry->displayName = name;
        fDisplayName = name;
        return;
    }
    TKRDynamicString path;
    if (fFolder)
        path = fFolder->GetPath();
    if (path.IsEmpty() || path.GetCString()[path.GetByteLength() - 1] != KRPathSeparator)
        path.AppendChar(KRPathSeparator);
    path.Append(name);
    SetFile(path);
    // The description is looked up again because the file name it is found by may have changed.
    LoadDescription();
}

void TBrowserFile::SetComment(const TKRString& comment)
{
    // Both copies change before the entry is looked up, so a missing entry raises with them
    // already altered; SetNameAndComment restores them in that case.
    fInfo.comment = comment;
    fComment = comment;
    if (!fDescribed)
        return;
    TBrowserDescription* entry = fFolder ? fFolder->FindDescription(fFileName) : nullptr;
    if (!entry)
        KRThrow(KRErrBadParameter, KFBrowserFileSourcePath, KFBrowserFileLineNoCommentEntry);
    entry->comment = comment;
}

// Changes only the values in memory and neither saves nor renames. After a refused name the dialog
// opens again with what was typed, until the name passes or the user gives up.
bool TBrowserFile::EditInfo()
{
    TKRDynamicString name(fDisplayName), comment(fComment);
    for (;;) {
        if (!EditEntry(fFamily, fFolder, name, comment))
            return false;
        if (!KFBrowserHasInvalidNameCharacter(name))
            break;
        TKRDynamicString message;
        // If the text cannot be read, the alert is still shown, with an empty message.
        if (KRGetIndexedStringCurrent(message, KFBrowserStrings, KFBrowserInvalidNameItem) !=
            KRNoErr)
            message.SetLength(0);
        if (KFShowAlert(message) != 0)
            return false;
    }
    // The name goes first, because it can change the file name by which SetComment finds the
    // entry, and can reload the description.
    SetDisplayName(name);
    SetComment(comment);
    return true;
}

bool TBrowserFile::EditNameAndComment()
{
    TKRDynamicString name(fDisplayName), comment(fComment);
    if (!EditEntry(fFamily, fFolder, name, comment))
        return false;
    return SetNameAndComment(name, comment);
}

// Saves a changed comment, then renames, and returns true if either took effect. A refused or
// failed save does not stop the rename.
bool TBrowserFile::SetNameAndComment(const TKRString& name, const TKRString& comment)
{
    bool saved = false;
    if (!(comment == fComment)) {
        // The two comments are kept apart because they may differ before the edit.
        const TKRDynamicString oldComment(fComment);
        const TKRDynamicString oldInfoComment(fInfo.comment);
        // Unlike SetComment, this passes over a missing entry, so it can also run after SetComment
        // raised for that reason.
        auto restore = [&] {
            fComment = oldComment;
            fInfo.comment = oldInfoComment;
            if (TBrowserDescription* entry =
                    fDescribed && fFolder ? fFolder->FindDescription(fFileName) : nullptr)
                entry->comment = oldComment;
        };
        try {
            // Save writes the file anew, so its contents are read first, and the new comment is
            // then set over what was read.
            ReadContents();
            SetComment(comment);
            saved = Save(true);
            if (!saved)
                restore();
        } catch (const TKRException&) {
            restore();
            TKRDynamicString path;
            GetPath(path);
            KFBrowserShowError(KFBrowserSaveFailedItem, path);
        }
    }
    // The rename follows the save, so the file that moves already holds the new comment.
    const bool renamed = RenameFile(name);
    return saved || renamed;
}
