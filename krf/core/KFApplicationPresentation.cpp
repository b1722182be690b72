// The companion data file and the text translation, the About box and the
// reset-preferences question, the clock switch and the user-interface languages.
#include "KRCharacterTable.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRFileIterator.h"
#include "KRLocalizedFileName.h"
#include "KRMessageStrings.h"
#include "KRResourceFile.h"
#include "KRStreamBased.h"
#include "KRTokenValues.h"
#include "KRTranscoder.h"
#include "KRfstream.h"
#include "core/KFApplication.h"
#include "core/KFCode.h"
#include "core/KFStandardActions.h"
#include "windows/KFDialogCalls.h"

namespace {

// Opens the application's resource file and installs a text translation, runs the About and
// reset-preferences dialogs, and manages the interface languages. FindLanguageFiles scans the
// application folder, and ReadLanguageFile adds what it finds to two parallel arrays, one of names
// and one of codes. ChooseLanguage stores the picked code in fWindowSettings.languageCode but
// reloads no strings itself. LoadLanguages does that: it turns the stored code into a suffix and
// reads the localized strings again.
enum : int16_t {
    kResetPreferencesDialog = 10052,
    kLanguageDialog = 10029,
    kTextTranslationID = 10000,
};

enum : int32_t {
    kLineNoResetDialog = 4490,
    kLineNoLanguageDialog = 4501,
    kLineNoLanguagePopup = 4503,
};

constexpr uint32_t kLanguageKey = KFCode("Lang");
constexpr uint32_t kLanguagePopup = KFCode("lang");
constexpr uint32_t kActionValue = KFCode("actn");
// As the stored language code this gives an empty suffix in GetChosenLanguageText, just as a code
// of 0 does.
constexpr uint32_t kNoLanguage = KFCode("****");

bool gClockSwitch = false;

// The 'Lang' entry of a language file; every other key is skipped.
class TLanguageFileReader : public TKRStreamBased {
public:
    void ReadToken(uint32_t key, TKRiostream& stream) override
    {
        // If the key occurs more than once, the last name read wins.
        if (key == kLanguageKey)
            name = KRReadTokenWord(stream);
        else
            TKRStreamBased::ReadToken(key, stream);
    }

    TKRDynamicString name;
};

bool EqualsAscii(const TKRString& text, const char* ascii)
{
    return text == TKRDynamicString(ascii);
}

} // namespace

void KFSetClockSwitch(bool on) { gClockSwitch = on; }

bool KFGetClockSwitch() { return gClockSwitch; }

// ---- the companion data file

TKRResourceFile* TKFApplication::OpenCompanionResourceFile()
{
    TKRCountedPtr<IKRFile> file;
    GetCompanionDataFile(&file);
    if (!file)
        return nullptr;
    TKRResourceFile* resources = new TKRResourceFile(file, false, false);
    // A file without a map is reported like an absent one, so callers test only for nullptr. A
    // returned object passes to the caller.
    if (!resources->HasMap()) {
        delete resources;
        return nullptr;
    }
    return resources;
}

void TKFApplication::OpenApplicationResources()
{
    // Files opened before stay in the chain behind the new one, which the application
    // frees with them.
    TKRResourceFile* file = OpenCompanionResourceFile();
    // Without a companion the chain stays as it was, and the translation below is still looked up.
    if (file)
        fResourceFiles = file;
    KFLoadTextTranslation();
    if (file)
        file->ReadLocalizedStrings();
}

void KFLoadTextTranslation()
{
    // This platform provides no table of its own.
    TKRResourceHandle* handle = nullptr;
    // A missing table is no error: the function returns without installing anything.
    if (KRGetResource(KFCode("TRSL"), kTextTranslationID, handle, true) != KRNoErr || !handle)
        return;
    // The handle has no guard object, so it is released by hand on both ways out, before the
    // exception travels on.
    try {
        KRInstallCharacterTable(handle->GetData(), handle->GetSize());
    } catch (...) {
        handle->Release();
        throw;
    }
    handle->Release();
}

// ---- dialogs

void TKFApplication::ShowAboutBox()
{
    TKRCountedPtr<TKFBaseWindow> dialog;
    KFCreateDialog(GetAboutDialogID(true), dialog);
    // A missing About dialog is passed over in silence, while a missing reset question throws.
    if (!dialog)
        return;
    // Closed once it has run: an open window would stay in its owner's list.
    TKFDialogCloser closer(dialog);
    ShowVersion(dialog);
    KFRunDialog(dialog);
}

void TKFApplication::AskResetPreferences()
{
    TKRCountedPtr<TKFBaseWindow> dialog;
    KFCreateDialog(kResetPreferencesDialog, dialog);
    if (!dialog)
        KRThrow(KRErrBadParameter, KFApplicationSourcePath, kLineNoResetDialog);
    TKFDialogCloser closer(dialog);
    if (!KFRunDialog(dialog))
        return;
    ResetPreferencesFile();
    // Cleared before the quit is posted, so that quitting already finds the flag off.
    fSaveStateAtExit = 0;
    PostAction(new TKFQuitAction(KFQuitCommand));
}

// ---- languages

uint32_t TKFApplication::CountLanguages() const { return fLanguageNames.GetCount(); }

TKRDynamicString TKFApplication::GetLanguageName(uint32_t index) const
{
    return index < fLanguageNames.GetCount() ? fLanguageNames[index] : TKRDynamicString();
}

uint32_t TKFApplication::GetLanguageCode(uint32_t index) const
{
    // With no languages listed, index 0 also gives 0, which ChooseLanguage can store and which
    // later becomes an empty suffix.
    return index < fLanguageCodes.GetCount() ? fLanguageCodes[index] : 0;
}

void TKFApplication::ReadLanguageFile(IKRFile* file, const TKRString& code)
{
    if (!file || !file->Exists())
        return;
    TKRfstreamFromFile stream(file, KRFilePermissionRead, KRTranscoderUTF8, KRFileStreamWindowSize,
                              nullptr);
    if (stream.Failed())
        return;
    TLanguageFileReader reader;
    reader.ReadBlock(stream);
    // A file without a 'Lang' name is left out of the list, since there would be nothing to show
    // for it.
    if (reader.name.IsEmpty())
        return;
    if (!fLanguageNames.Append(reader.name))
        KR_THROW(KRErrOutOfMemory);
    // Names and codes are matched by index alone. If the code cannot be added, the name just
    // appended is taken off again, so that both arrays keep the same length.
    if (!fLanguageCodes.Append(KRKeyFromString(code.GetCString()))) {
        fLanguageNames.RemoveElements(fLanguageNames.GetCount() - 1, 1);
        KR_THROW(KRErrOutOfMemory);
    }
}

void TKFApplication::FindLanguageFiles()
{
    TKRDynamicString folder;
    GetApplicationFolderPath(folder);
    TKRCountedPtr<IKRFileIterator> walk;
    KRNewFileIterator(&walk, folder.GetCString(), nullptr, false);
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    if (!walk || !file)
        return;
    // Entries are appended to whatever the arrays already hold; nothing is cleared first.
    for (walk->First(file); walk->HasEntry(); walk->Next(file)) {
        TKRDynamicString extension, base;
        file->GetExtension(extension);
        if (file->IsFolder() || !EqualsAscii(extension, "txt"))
            continue;
        file->GetBaseName(base); // the name without its extension
        if (EqualsAscii(base, "Lang")) {
            // The plain file carries no letters after its stem, so its language is listed with a
            // code made from an empty string.
            ReadLanguageFile(file, TKRDynamicString());
        } else if (base.GetCharCount() == 6 && base.Find(TKRDynamicString("Lang"), 0) == 0) {
            // For "LangFr.txt" the base is "LangFr": six characters that start with "Lang", and
            // the two from offset 4 leave "Fr". A base such as "MyLang" also has six, but there
            // the stem is found at 2, not 0.
            TKRDynamicString code(base);
            code.Extract(4, 2);
            ReadLanguageFile(file, code);
        }
    }
}

void TKFApplication::GetChosenLanguageText(TKRString& out)
{
    out.SetLength(0);
    const uint32_t code = fWindowSettings.languageCode;
    if (code == kNoLanguage)
        return;
    // The first letter sits in the highest byte. 0x46722020 unpacks to "Fr" and two blanks, and
    // the loop below cuts the length from 4 to 2. A code of 0 is cut down to length 0.
    char text[5] = {static_cast<char>(code >> 24), static_cast<char>(code >> 16),
                    static_cast<char>(code >> 8), static_cast<char>(code), 0};
    // A code packed from two letters is filled with blanks: they are no part of the
    // language's suffix.
    int32_t length = 4;
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == 0))
        text[--length] = 0;
    out.SetText(text, static_cast<uint32_t>(length));
}

void TKFApplication::ChooseLanguage()
{
    // Whatever the loop still has to show goes first, the progress window with it.
    TKRPlatformEvent idle;
    HandleLoopEvent(&idle);
    CloseProgressWindow();
    HandleLoopEvent(&idle);

    TKRCountedPtr<TKFBaseWindow> dialog;
    KFCreateDialog(kLanguageDialog, dialog);
    if (!dialog)
        KRThrow(KRErrBadParameter, KFApplicationSourcePath, kLineNoLanguageDialog);
    TKFDialogCloser closer(dialog);
    TKFLeafPart* popup = KFFindDialogPart(dialog, static_cast<int32_t>(kLanguagePopup));
    if (!popup)
        KRThrow(KRErrBadParameter, KFApplicationSourcePath, kLineNoLanguagePopup);
    // The popup starts on the first listed language, not on the one stored in the settings.
    uint32_t code = GetLanguageCode(0);
    popup->SetValue(&code, kActionValue, false, false);
    KFRunDialog(dialog);
    // The value is read while the dialog is still open, as the closer acts only at the end of the
    // scope. The result of KFRunDialog is not consulted, so the popup's value is stored however
    // the dialog ended.
    popup->GetValue(&code, kActionValue);
    fWindowSettings.languageCode = code;
}

void TKFApplication::LoadLanguages()
{
    fStarted = 0;
    TKRDynamicString suffix;
    GetChosenLanguageText(suffix);
    // The suffix has to be set before any strings are read, so that the files and messages below
    // are loaded for the new language.
    KRSetLocalizationSuffix(suffix.GetCString());
    // Reading a companion records its file once more: the list is taken first.
    TKRArray<uint32_t> indexes;
    const TKRArray<uint32_t>& read = KRGetFilesWithCompanions();
    // A file may be recorded several times but is read again once: records 3, 5, 3 give the
    // indexes 3, 5.
    for (uint32_t i = 0; i < read.GetCount(); ++i) {
        bool seen = false;
        for (uint32_t j = 0; j < indexes.GetCount() && !seen; ++j)
            seen = indexes[j] == read[i];
        if (!seen && !indexes.Append(read[i]))
            KR_THROW(KRErrOutOfMemory);
    }
    for (uint32_t i = 0; i < indexes.GetCount(); ++i) {
        bool wasOpen = false;
        TKRResourceFile* file = KRReopenRecordedFile(indexes[i], wasOpen);
        if (!file)
            continue;
        file->ReadLocalizedStrings();
        // Only a file opened just for this reading is deleted. One that was open before still
        // belongs to its holder.
        if (!wasOpen)
            delete file;
    }
    try {
        KRLoadMessageStrings();
    } catch (const TKRException&) {
        // The messages of the language before stay.
    }
    // Comes last, once the strings and messages of the new language have been read.
    RetitlePreferencePages();
}
