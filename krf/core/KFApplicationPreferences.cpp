// The preferences file: where it is, reading it at start-up, putting a default one in
// place of a file that cannot be read, and writing the state at the end of the run;
// and the application's 'MApP' block with the recent files, the folders and the window
// and display settings.
#include "KRException.h"
#include "KRFile.h"
#include "KRFileInfo.h"
#include "KRResourceFile.h"
#include "KRStreamBased.h"
#include "KRString.h"
#include "KRToken.h"
#include "KRTokenValues.h"
#include "KRTranscoder.h"
#include "KRfstream.h"
#include "core/KFApplication.h"
#include "core/KFCode.h"
#include "core/KFFileHandler.h"
#include "core/KFPreferenceServices.h"
#include "core/KFPrefsManagerLink.h"
#include "windows/KFWindoidPart.h"

namespace {

constexpr uint32_t kStateKey = KFCode("MApP");
constexpr uint32_t kRecentListKey = KFCode("LstF");
constexpr uint32_t kRecentEntryKey = KFCode("LstI");
constexpr uint32_t kManagerKey = KFCode("prmg");

// Handed to ReadTokenList for the recent files, so that their entries are told apart
// from the owner's 'wind' entries, whose keys are the windows' own.
int gRecentListMarker = 0;

void RaiseIf(KRErr result)
{
    if (result != KRNoErr)
        KR_THROW(result);
}

// The word the platform layer applies from the window settings: the monitors the
// desktop uses. Saved window placements do not fit a changed one.
uint32_t WindowSettingsOption(TKFApplication& application)
{
    return application.GetWindowSettings().monitorMask;
}

// Removes what a failed write left behind, without raising.
void DeleteQuietly(IKRFile* file)
{
    file->Close();
    if (file->Exists())
        file->Delete();
}

} // namespace

// ---- locating, reading and resetting

void TKFApplication::OpenPreferences()
{
    IKRFile* folder = GetDefaultFolder(1);
    if (!folder)
        KR_THROW(KRErrBadParameter);
    TKRDynamicString path, name;
    RaiseIf(folder->GetPathName(path));
    GetApplicationString(2, name);
    path.Append(name);
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    if (!file)
        KR_THROW(KRErrBadParameter);
    RaiseIf(file->SetFullPathName(path.GetCString(), false));
    fPreferencesFile = file;

    fPreferencesLoadFailed = !LoadPreferences();
    fPreferencesWereReset = fPreferencesLoadFailed;
    if (!fPreferencesLoadFailed)
        return;
    // What could not be read stays beside the new file for the user to look at; an
    // older one goes. When even that fails the reset deletes the file. Without a name
    // the path is the folder's own, which is never moved.
    if (!name.IsEmpty() && fPreferencesFile->Exists()) {
        TKRCountedPtr<IKRFile> backup;
        KRNewFile(&backup);
        TKRDynamicString backupPath, preferencesPath;
        if (backup && fPreferencesFile->GetPathName(preferencesPath) == KRNoErr &&
            backup->SetFromFile(fPreferencesFile) == KRNoErr &&
            backup->SetExtension("bak") == KRNoErr && backup->GetPathName(backupPath) == KRNoErr &&
            !backup->IsSameFile(fPreferencesFile)) {
            fPreferencesFile->Close();
            KFGetSaveSteps()->Replace(backupPath, preferencesPath);
        }
    }
    ResetPreferencesFile();
    LoadPreferences();
}

bool TKFApplication::LoadPreferences()
{
    if (!fPreferencesFile || !fPreferencesFile->Exists())
        return false;
    TKRfstreamFromFile stream(fPreferencesFile, KRFilePermissionRead, KRTranscoderUTF8,
                              KRFileStreamWindowSize, nullptr);
    if (stream.Failed()) {
        stream.Close();
        return false;
    }
    // Written without the signature; a file that has one reads all the same.
    stream.ReadSignature();
    bool read = true;
    try {
        ReadStateBlock(stream);
    } catch (...) {
        read = false;
    }
    stream.Close();
    return read;
}

void TKFApplication::ResetPreferencesFile()
{
    if (!fPreferencesFile)
        KR_THROW(KRErrBadParameter);
    if (fPreferencesFile->Exists())
        fPreferencesFile->Delete();
    if (!fDefaultPreferencesFile) {
        TKRCountedPtr<IKRFile> file;
        KRNewFile(&file);
        if (!file)
            KR_THROW(KRErrBadParameter);
        TKRDynamicString path, name;
        GetApplicationFolderPath(path);
        TKRCountedPtr<IKRFile> program;
        GetApplicationFileRef(program);
        if (!program)
            KR_THROW(KRErrBadParameter);
        program->GetName(name);
        path.Append(name);
        file->SetPathName(path.GetCString(), false);
        file->SetExtension("Priv");
        fDefaultPreferencesFile = file;
    }
    fPreferencesFile->Create();
    if (fDefaultPreferencesFile->Exists())
        fDefaultPreferencesFile->CopyTo(fPreferencesFile);
    // A default file shipped read-only must not make the copy so.
    TKRFileInfo info;
    if (fPreferencesFile->ReadInfo(info) == KRNoErr) {
        info.isReadOnly = false;
        fPreferencesFile->SetInfo(info);
    }
}

bool TKFApplication::IsPreferencesFileClosed()
{
    if (!fPreferencesFile)
        KR_THROW(KRErrBadParameter);
    return !fPreferencesFile->IsOpen();
}

// ---- writing at the end of the run

void TKFApplication::FinishRun()
{
    if (!fStarted || !fSaveStateAtExit)
        return;
    try {
        if (!fPreferencesFile)
            KR_THROW(KRErrBadParameter);
        TKRDynamicString targetPath, temporaryPath;
        RaiseIf(fPreferencesFile->GetPathName(targetPath));
        KFMakeTemporaryPath(fPreferencesFile, temporaryPath);
        TKRCountedPtr<IKRFile> temporary;
        KRNewFile(&temporary);
        if (!temporary)
            KR_THROW(KRErrBadParameter);
        RaiseIf(temporary->SetFullPathName(temporaryPath.GetCString(), false));
        // The old file stays whole until the new one is on the disk and takes its
        // name in one step; whatever fails before leaves no temporary file.
        try {
            RaiseIf(temporary->Create());
            {
                TKRfstreamFromFile stream(temporary, KRFilePermissionWrite, KRTranscoderUTF8,
                                          KRFileStreamWindowSize, nullptr);
                if (stream.Failed())
                    KR_THROW(KRErrBadFormat);
                KRAttachTokenState(stream);
                WriteState(stream);
                RaiseIf(stream.Close());
            }
            KFFlushAndCloseWrittenFile(temporary);
            RaiseIf(KFGetSaveSteps()->Replace(targetPath, temporaryPath));
        } catch (...) {
            DeleteQuietly(temporary);
            throw;
        }
    } catch (const TKRException&) {
        // The state is simply not saved; nobody is told at the end of the run.
    }
}

// ---- the 'MApP' block

void TKFApplication::WriteState(TKRiostream& stream)
{
    KRWriteStreamBasedBlock(*this, stream, kStateKey);
}

void TKFApplication::ReadStateBlock(TKRiostream& stream)
{
    KRReadStreamBasedToken(*this, stream);
    fStateOption = WindowSettingsOption(*this);
}

void TKFApplication::WriteTokens(TKRiostream& stream)
{
    TKFOwner::WriteTokens(stream);
    if (fRecentFiles)
        WriteTokenListN(kRecentListKey, stream, fRecentFiles->GetCount());
    TKRDynamicString folder;
    GetOpenFolderPath(folder);
    KRWriteQuotedToken(stream, KFCode("LsOD"), folder, true);
    GetSaveFolderPath(folder);
    KRWriteQuotedToken(stream, KFCode("LsSD"), folder, true);
    // With the preferences manager its categories hold the colour, window and display
    // settings, so the entries of their own stay out of the block (they are still read).
    if (IKFPrefsManager* manager = KFGetPrefsManager()) {
        KRWriteStreamBasedBlock(manager->AsStreamBased(), stream, kManagerKey);
        KFWriteMaximizedRooms(stream);
        KRWriteBoolToken(stream, KFCode("RWPs"), WindowSettingsOption(*this) != fStateOption);
        return;
    }
    KFWriteColorSchemeBlock(stream, KFCode("CSch"));
    KRWriteBoolToken(stream, KFCode("ShTT"), fWindowSettings.showToolTips);
    KRWriteBoolToken(stream, KFCode("Dksk"), fWindowSettings.desktopSkin);
    KRWriteBoolToken(stream, KFCode("Fscr"), fWindowSettings.fullScreen);
    KRWriteRectToken(stream, KFCode("MWRc"), fWindowSettings.mainWindowBounds);
    KRWriteBoolToken(stream, KFCode("LDrg"), fDisplayOptions.liveDrag);
    KRWriteBoolToken(stream, KFCode("WShw"), fDisplayOptions.windowShow);
    KRWriteBoolToken(stream, KFCode("UIAn"), fDisplayOptions.interfaceAnimation);
    KRWriteBoolToken(stream, KFCode("DPGr"), fDisplayOptions.desktopGradient);
    KRWriteBoolToken(stream, KFCode("DMod"), fDisplayOptions.dimMode);
    KFWriteMaximizedRooms(stream);
    KRWriteBoolToken(stream, KFCode("RWPs"), WindowSettingsOption(*this) != fStateOption);
}

void TKFApplication::WriteIndexedToken(uint32_t key, TKRiostream& stream, const void* list,
                                       uint32_t index)
{
    if (key != kRecentListKey) {
        TKFOwner::WriteIndexedToken(key, stream, list, index);
        return;
    }
    if (fRecentFiles && index < fRecentFiles->GetCount())
        KRWriteStreamBasedBlock(*(*fRecentFiles)[index], stream, kRecentEntryKey);
}

void TKFApplication::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case kRecentListKey:
        // A later list replaces an earlier one; the list is cut to its length only
        // when files are added.
        if (fRecentFiles) {
            for (uint32_t i = 0; i < fRecentFiles->GetCount(); ++i)
                delete (*fRecentFiles)[i];
            fRecentFiles->SetCount(0);
        }
        ReadTokenList(kRecentEntryKey, stream, &gRecentListMarker);
        fRecentMenuDirty = 1;
        break;
    case KFCode("LsOD"):
    case KFCode("LsSD"): {
        TKRDynamicString path;
        KRReadTokenStringInto(stream, path);
        if (key == KFCode("LsOD"))
            SetOpenFolder(path);
        else
            SetSaveFolder(path);
        break;
    }
    case KFCode("CSch"):
        KFReadColorSchemeBlock(stream);
        // A block of a build without the manager: its scheme becomes the category's too.
        if (IKFPrefsManager* manager = KFGetPrefsManager())
            if (manager->GetCategoryData(KFCode("CSch")) == &fColorSettings)
                KFColorSettingsFromScheme(fColorSettings.colors, fColorSettings.roleValues);
        break;
    case kManagerKey:
        if (IKFPrefsManager* manager = KFGetPrefsManager()) {
            manager->AsStreamBased().ReadBlock(stream);
            SetColorScheme();
        } else {
            TKFOwner::ReadToken(key, stream);
        }
        break;
    case KFCode("ShTT"):
        fWindowSettings.showToolTips = KRReadTokenBool(stream);
        break;
    case KFCode("Dksk"):
        fWindowSettings.desktopSkin = KRReadTokenBool(stream);
        break;
    case KFCode("Fscr"):
        fWindowSettings.fullScreen = KRReadTokenBool(stream);
        break;
    case KFCode("MWRc"):
        fWindowSettings.mainWindowBounds = KRReadTokenRect(stream);
        break;
    case KFCode("LDrg"):
        // Outline dragging lasts only for the run that chose it: every run starts
        // with live drag, whatever the file says.
        KRReadTokenBool(stream);
        fDisplayOptions.liveDrag = 1;
        break;
    case KFCode("WShw"):
        fDisplayOptions.windowShow = KRReadTokenBool(stream);
        break;
    case KFCode("UIAn"):
        fDisplayOptions.interfaceAnimation = KRReadTokenBool(stream);
        break;
    case KFCode("DPGr"):
        fDisplayOptions.desktopGradient = KRReadTokenBool(stream);
        break;
    case KFCode("DMod"):
        fDisplayOptions.dimMode = KRReadTokenBool(stream);
        break;
    case KFCode("MxDc"):
        KFReadMaximizedRooms(stream);
        break;
    case KFCode("RWPs"):
        // Placements saved under another option word do not fit this one.
        KFSetWindowPlacementSwitch(!KRReadTokenBool(stream));
        break;
    default:
        TKFOwner::ReadToken(key, stream);
    }
}

void TKFApplication::ReadIndexedToken(uint32_t key, TKRiostream& stream, void* userValue)
{
    if (userValue != &gRecentListMarker) {
        TKFOwner::ReadIndexedToken(key, stream, userValue);
        return;
    }
    LastOpenedFileInfo* entry = new LastOpenedFileInfo(nullptr, 0);
    try {
        entry->ReadBlock(stream);
    } catch (...) {
        delete entry;
        throw;
    }
    // A record that names no file has nothing to open or to show in the menu.
    if (!entry->file || !fRecentFiles || !fRecentFiles->Append(entry))
        delete entry;
}

// ---- the preference categories

namespace {

struct TPageRow {
    uint32_t key;
    int16_t pageID;
    int16_t mapID;
    int16_t defaultsID;
    int32_t group;
};

// Items 1 to 4 of 'STR#' 10010 name the rows in this order.
constexpr TPageRow kPageRows[] = {
    {KFCode("gnrl"), 10000, 10000, 10000, 0},
    {KFCode("CSch"), 10001, 10001, 10001, 1},
    {KFCode("ApSp"), 10002, 10002, 10002, 0},
    {KFCode("KeyB"), 10003, 10003, 0, 0},
};

static_assert(sizeof(TKFWindowSettings) == 36, "the window settings' parameter map");
static_assert(sizeof(TKFDisplayOptions) == 5, "the display options' parameter map");

TKRDynamicString PageName(int32_t index)
{
    TKRDynamicString name;
    // A missing list or item leaves the name empty.
    KRGetIndexedStringCurrent(name, KFPreferencePageNames, index + 1);
    return name;
}

} // namespace

void TKFApplication::RegisterPreferencePages()
{
    IKFPrefsManager* manager = KFGetPrefsManager();
    if (!manager)
        return;
    // The colour settings start as the scheme, so that the category keeps it.
    if (!manager->GetCategoryData(KFCode("CSch")))
        KFColorSettingsFromScheme(fColorSettings.colors, fColorSettings.roleValues);
    void* const records[] = {&fWindowSettings, &fColorSettings, &fDisplayOptions, nullptr};
    // Each record's own size: its parameter map cannot reach past it.
    const int32_t sizes[] = {static_cast<int32_t>(sizeof fWindowSettings),
                             static_cast<int32_t>(sizeof fColorSettings),
                             static_cast<int32_t>(sizeof fDisplayOptions), 0};
    for (int32_t i = 0; i < 4; ++i) {
        const TPageRow& row = kPageRows[i];
        manager->RegisterCategory(row.key, row.pageID, row.mapID, row.defaultsID, records[i],
                                  sizes[i], PageName(i), row.group);
    }
}

void TKFApplication::RetitlePreferencePages()
{
    IKFPrefsManager* manager = KFGetPrefsManager();
    if (!manager)
        return;
    for (int32_t i = 0; i < 4; ++i)
        manager->SetCategoryName(kPageRows[i].key, PageName(i));
}
