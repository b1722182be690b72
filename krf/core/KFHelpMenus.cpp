// The utility, web and help menus, their entries and what choosing one opens, with the
// token files of the help folder.
#include "KRException.h"
#include "KRFile.h"
#include "KRFileIterator.h"
#include "KRFilePaths.h"
#include "KRLocalizedFileName.h"
#include "KRMenuBar.h"
#include "KRResourceFile.h"
#include "KRStreamBased.h"
#include "KRSystemUtilities.h"
#include "KRTokenValues.h"
#include "KRTranscoder.h"
#include "KRfstream.h"
#include "controls/KFWebLink.h"
#include "core/KFApplication.h"
#include "core/KFCode.h"
#include "core/KFHelpFiles.h"
#include "core/KFShellLaunch.h"
#include "menus/KFMenu.h"
#include "windows/KFAlert.h"

#include <string>
#include <vector>

namespace {

enum : int16_t {
    kUtilityMenu = 10000,
    kWebMenu = 10001,
    kHelpMenu = 10002,
    kUtilityMenuIcon = 10041,
    kWebEntriesList = 10011,
    kHelpFolderList = 10012,
    kHelpMissingAlert = 14,
    kHelpNotLaunchedAlert = 15,
};

// The last commands are inclusive. Entries that would need a higher number get no menu item.
constexpr int32_t kLastUtilityCommand = 1899;
constexpr int32_t kLastWebCommand = 1999;
constexpr int32_t kLastHelpCommand = 2099;

enum : int32_t {
    kLineNullHelpFile = 190,
    kLineHelpFileStream = 196,
    kLineNoHelpFile = 2190,
};

constexpr uint32_t kFoldKey = KFCode("Fold");
constexpr uint32_t kNameKey = KFCode("Name");
constexpr uint32_t kFileKey = KFCode("File");

std::string Std(const TKRString& text)
{
    return std::string(text.GetCString(), text.GetByteLength());
}

// Gives a byte offset, not a character index, and -1 when the byte is missing or the text is
// empty.
int32_t LastByte(const TKRString& text, char byte)
{
    const char* bytes = text.GetCString();
    for (int32_t i = static_cast<int32_t>(text.GetByteLength()) - 1; i >= 0; --i)
        if (bytes[i] == byte)
            return i;
    return -1;
}

// The keys of both help files; every other key is skipped by the base.
class THelpFileReader : public TKRStreamBased {
public:
    // The pointer chooses the mode: with a list the reader takes 'Fold' and ignores the info keys,
    // with null it takes 'Name' and 'File' and ignores 'Fold'.
    explicit THelpFileReader(TKRClassArray<TKRDynamicString>* folders) : fFolders(folders) {}

    void ReadToken(uint32_t key, TKRiostream& stream) override
    {
        if (key == kFoldKey && fFolders) {
            TKRDynamicString name(KRReadTokenWord(stream));
            // "intro" becomes "\intro", while a value that already starts with the separator stays
            // as it is. The local name hides the member of the same name.
            if (name.IsEmpty() || name.GetCString()[0] != KRPathSeparator)
                name.Insert(TKRDynamicString("\\"), 0);
            if (!fFolders->Append(name))
                KR_THROW(KRErrOutOfMemory);
        } else if (key == kNameKey && !fFolders) {
            name = KRReadTokenWord(stream);
        } else if (key == kFileKey && !fFolders) {
            file = KRReadTokenWord(stream);
        } else {
            TKRStreamBased::ReadToken(key, stream);
        }
    }

    // Both stay empty when their key does not occur, and a repeated key overwrites the earlier
    // value.
    TKRDynamicString name;
    TKRDynamicString file;

private:
    TKRClassArray<TKRDynamicString>* fFolders;
};

bool ReadHelpFile(IKRFile* file, THelpFileReader& reader)
{
    if (!file)
        KRThrow(KRErrBadParameter, KFHelpFilesSourcePath, kLineNullHelpFile);
    // Asked before opening, so that a missing file is a plain false and a failed stream means a
    // file that is there but cannot be read.
    if (!file->Exists())
        return false;
    TKRfstreamFromFile stream(file, KRFilePermissionRead, KRTranscoderUTF8, KRFileStreamWindowSize,
                              nullptr);
    if (stream.Failed())
        KRThrow(KRErrBadFormat, KFHelpFilesSourcePath, kLineHelpFileStream);
    reader.ReadBlock(stream);
    return true;
}

// A folder below the base folder's path; true when it is there and is a folder.
bool FindSubFolder(IKRFile* into, const TKRString& relativeName, const TKRString& basePath)
{
    // The caller's object is repointed even when the answer is false, so its earlier path is lost.
    if (into->SetPathRelativeTo(relativeName.GetCString(), basePath.GetCString(), true) != KRNoErr)
        return false;
    TKRFileInfo info;
    return into->Exists() && into->ReadInfo(info) == KRNoErr && info.isFolder;
}

// The item after the bar's last one, in the bar's submenu of the id.
void AppendItem(TKRMenu* menu, const TKRString& text, int32_t command)
{
    TKRMenuItemInfo item;
    item.name = text;
    item.command = command;
    menu->InsertItem(item, -1);
}

// The bar's menu of an id; null without a bar or without that menu.
TKRCountedPtr<TKRMenu> BarMenu(TKRMenuBar* bar, int16_t id)
{
    TKRCountedPtr<TKRMenu> menu;
    if (bar)
        bar->GetSubMenu(id, &menu);
    return menu;
}

} // namespace

// ---- entries and help files

TKRDynamicString KFGetMenuEntryText(const TKRString& entry)
{
    // The search runs from the end, so the menu text may contain braces but the target may not:
    // "A{b}{}x" splits into "A{b}" and "x".
    const int32_t brace = LastByte(entry, '{');
    if (brace < 0)
        return TKRDynamicString(entry);
    return TKRDynamicString(entry.GetCString(), static_cast<uint32_t>(brace));
}

bool KFGetMenuEntryTarget(const TKRString& entry, TKRString& target)
{
    const int32_t brace = LastByte(entry, '}');
    if (brace < 0)
        return false;
    // The bytes after the brace: in "Web{}x" the brace is at 4, which leaves 6 - 4 - 1 = 1 byte.
    // An entry ending in "}" gives an empty target and still answers true.
    target.SetText(entry.GetCString() + brace + 1,
                   entry.GetByteLength() - static_cast<uint32_t>(brace) - 1);
    return true;
}

bool KFIsPathInsideFolder(const TKRString& path, const TKRString& folder)
{
    std::string text = Std(path);
    KRNormalizeSeparators(text);
    // Only the folder's separators are normalized. Its own "." and ".." are not applied, so it has
    // to come already resolved.
    std::string root = Std(folder);
    KRNormalizeSeparators(root);
    if (root.empty() || root.back() != KRPathSeparator)
        return false;
    // The components with "." and ".." applied; climbing above the first one fails.
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    // Runs up to and including start == size, which handles a last empty component; the final end
    // + 1 then steps past the size and ends the loop.
    while (start <= text.size()) {
        std::string::size_type end = text.find(KRPathSeparator, start);
        if (end == std::string::npos)
            end = text.size();
        const std::string part = text.substr(start, end - start);
        if (part == "..") {
            // The first component, such as a drive, cannot be removed, so a path that tries to
            // climb past it is outside by definition.
            if (parts.size() <= 1)
                return false;
            parts.pop_back();
        } else if (part != "." && !(part.empty() && !parts.empty())) {
            // An empty component is kept only in first place, for a leading separator. Those from
            // doubled or trailing separators are dropped, so "C:\a\\b" gives C:, a and b.
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string resolved;
    for (std::size_t i = 0; i < parts.size(); ++i)
        resolved += (i ? "\\" : "") + parts[i];
    // The folder itself does not count as inside: "C:\App\Help" has 11 bytes against 12 for
    // "C:\App\Help\". The test also keeps the index in the return below within the text.
    if (resolved.size() <= root.size())
        return false;
    // The separator check stops neighbours that share a prefix. Against "C:\App\Help\", the path
    // "C:\App\Helper\x" matches in its first 11 bytes but has "e" where the separator must be.
    // "C:\App\Help\..\x.html" resolves to "C:\App\x.html" and fails the comparison.
    return KRPathIsSame(resolved.substr(0, root.size() - 1), root.substr(0, root.size() - 1)) &&
           resolved[root.size() - 1] == KRPathSeparator;
}

bool KFReadHelpFolderList(IKRFile* file, TKRClassArray<TKRDynamicString>& list)
{
    THelpFileReader reader(&list);
    return ReadHelpFile(file, reader);
}

bool KFReadHelpInfo(IKRFile* file, const TKRString& relativePath, TKRString& entry)
{
    THelpFileReader reader(nullptr);
    // entry keeps its old text when the file is missing.
    if (!ReadHelpFile(file, reader))
        return false;
    // With the name "Start", the relative path ":Help\intro\" and the file "start.html", the entry
    // is "Start{}:Help\intro\start.html".
    TKRDynamicString text(reader.name);
    text.Append(TKRDynamicString("{}"));
    text.Append(relativePath);
    text.Append(reader.file);
    entry = text;
    return true;
}

// ---- the utility menu

void TKFApplication::BuildUtilityMenu(TKRMenuBar* bar)
{
    // Only a framework-drawn bar shows the utility menu, under its icon.
    if (fNativeMenuBarOnly || !bar || !TKFMenu::FromMenuBar(bar))
        return;
    TKRCountedPtr<TKRMenu> menu = BarMenu(bar, kUtilityMenu);
    if (!menu)
        return;
    if (TKFMenu* framework = TKFMenu::FromMenuBar(bar)) {
        TKRCountedPtr<TKFMenu> utility;
        framework->FindSubMenu(kUtilityMenu, utility);
        if (utility)
            utility->SetIconID(kUtilityMenuIcon);
    }
    TKRClassArray<TKRDynamicString> entries;
    KRGetUtilityMenuEntries(entries);
    // Tested before the separator goes in, so a menu without entries does not end in a lone line.
    if (entries.GetCount() == 0)
        return;
    TKRMenuItemInfo separator;
    separator.name = TKRDynamicString("-");
    separator.isSeparator = 1;
    menu->InsertItem(separator, -1);
    fNextUtilityCommand = KFFirstUtilityCommand;
    for (uint32_t i = 0; i < entries.GetCount() && fNextUtilityCommand <= kLastUtilityCommand;
         ++i) {
        if (Std(entries[i]) != "-")
            AppendItem(menu, entries[i], fNextUtilityCommand);
        // Counts "-" entries as well, though they get no item, so a command less
        // KFFirstUtilityCommand remains the index into the list. For A, -, B the items get the
        // first command and the first plus 2.
        ++fNextUtilityCommand;
    }
}

// ---- the web menu

void TKFApplication::BuildWebMenu(TKRMenuBar* bar)
{
    TKRCountedPtr<TKRMenu> menu = BarMenu(bar, kWebMenu);
    if (!menu)
        return;
    TKRClassArray<TKRDynamicString> entries;
    GetWebMenuEntries(entries);
    if (entries.GetCount() == 0)
        return;
    // Numbers run in list order without gaps, which OpenWebMenuEntry relies on to turn a command
    // back into an index.
    fNextWebCommand = KFFirstWebCommand;
    for (uint32_t i = 0; i < entries.GetCount() && fNextWebCommand <= kLastWebCommand; ++i)
        AppendItem(menu, KFGetMenuEntryText(entries[i]), fNextWebCommand++);
}

void TKFApplication::GetWebMenuEntries(TKRClassArray<TKRDynamicString>& out)
{
    uint32_t count = 0;
    if (KRCountIndexedStringsCurrent(count, kWebEntriesList) != KRNoErr)
        return;
    for (uint32_t i = 0; i < count; ++i) {
        TKRDynamicString text;
        // Indexed strings count from 1. One that cannot be read becomes an empty entry instead of
        // being left out, so the entries after it keep their positions and commands.
        if (KRGetIndexedStringCurrent(text, kWebEntriesList, static_cast<int32_t>(i + 1)) !=
            KRNoErr)
            text.SetLength(0);
        if (!out.Append(text))
            KR_THROW(KRErrOutOfMemory);
    }
}

void TKFApplication::OpenWebMenuEntry(int32_t command)
{
    TKRClassArray<TKRDynamicString> entries;
    // Read afresh instead of kept from BuildWebMenu; both must get the same list in the same order
    // for the index to fit.
    GetWebMenuEntries(entries);
    // A command below the first one wraps to a huge unsigned number, so the single upper bound
    // test rejects it too.
    const uint32_t index = static_cast<uint32_t>(command - KFFirstWebCommand);
    TKRDynamicString address;
    if (index >= entries.GetCount() || !KFGetMenuEntryTarget(entries[index], address))
        return;
    // The entries come from a resource file: only web and mail addresses reach the
    // shell. Its failures are not reported.
    KFOpenWebLink(address);
}

// ---- the help menu

void TKFApplication::BuildHelpMenu(TKRMenuBar* bar)
{
    TKRCountedPtr<TKRMenu> menu = BarMenu(bar, kHelpMenu);
    if (!menu)
        return;
    // A reference to the kept list, not a copy. OpenHelp indexes the same list, so its order must
    // not change once the menu is built.
    TKRClassArray<TKRDynamicString>& entries = GetHelpEntries();
    if (entries.GetCount() == 0)
        return;
    fNextHelpCommand = KFFirstHelpCommand;
    for (uint32_t i = 0; i < entries.GetCount() && fNextHelpCommand <= kLastHelpCommand; ++i)
        AppendItem(menu, KFGetMenuEntryText(entries[i]), fNextHelpCommand++);
}

TKRClassArray<TKRDynamicString>& TKFApplication::GetHelpEntries()
{
    // The folders are searched once; later calls answer from the kept list, even if it is empty.
    if (fHelpEntriesLoaded)
        return fHelpEntries;
    TKRDynamicString name;
    if (KRGetIndexedStringCurrent(name, kHelpFolderList, 1) != KRNoErr)
        return fHelpEntries;
    // Set before the search, so a missing help folder is not looked for again. A failure to read
    // the folder's name above leaves it clear, and the next call tries again.
    fHelpEntriesLoaded = 1;

    TKRDynamicString programFolder;
    GetApplicationFolderPath(programFolder);
    TKRCountedPtr<IKRFile> folder;
    KRNewFile(&folder);
    if (!folder)
        KR_THROW(KRErrOutOfMemory);
    if (name.IsEmpty() ||
        folder->SetPathName((Std(programFolder) + Std(name)).c_str(), true) != KRNoErr)
        return fHelpEntries;
    KRLocalizeFileName(folder, true, true);
    if (!folder->Exists())
        return fHelpEntries;

    TKRDynamicString folderName;
    // Taken from the file object after KRLocalizeFileName, not from the string list, so the
    // entries are built from the folder actually found.
    folder->GetName(folderName);
    TKRDynamicString relative(":");
    relative.Append(folderName);
    // Also the boundary that OpenHelp checks documents against, so it has to be set before an
    // entry can be opened.
    folder->GetPathName(fHelpFolderPath);

    TKRCountedPtr<IKRFile> item;
    KRNewFile(&item);
    if (!item)
        KR_THROW(KRErrOutOfMemory);
    if (item->SetPathRelativeTo(":help.txt", fHelpFolderPath.GetCString(), false) == KRNoErr &&
        item->Exists()) {
        // Listed folders come first and so fix the order; a listed name that is not a folder is
        // passed over. The item object is free for reuse once the list has been read.
        TKRClassArray<TKRDynamicString> listed;
        KFReadHelpFolderList(item, listed);
        for (uint32_t i = 0; i < listed.GetCount(); ++i)
            if (FindSubFolder(item, listed[i], fHelpFolderPath))
                AddHelpFolder(item, relative);
    }

    // Adds the folders that help.txt does not mention, in the iterator's order. Listed ones turn
    // up again here and are dropped by AddHelpFolder: with B listed and A and B present, the
    // result is B, A.
    TKRCountedPtr<IKRFileIterator> walk;
    KRNewFileIterator(&walk, fHelpFolderPath.GetCString(), nullptr, false);
    if (walk)
        for (walk->First(item); walk->HasEntry(); walk->Next(item))
            if (item->IsFolder())
                AddHelpFolder(item, relative);
    return fHelpEntries;
}

// Answers true on every path. A folder without a usable infos.txt is skipped quietly, while lack
// of memory and malformed token text raise.
bool TKFApplication::AddHelpFolder(IKRFile* folder, const TKRString& relativeText)
{
    TKRDynamicString name, path;
    folder->GetName(name);
    folder->GetPathName(path);
    TKRCountedPtr<IKRFile> info;
    KRNewFile(&info);
    if (!info || info->SetPathRelativeTo(":infos.txt", path.GetCString(), false) != KRNoErr)
        return true;
    KRLocalizeFileName(info, true, false);
    if (!info->Exists())
        return true;
    // The ":" form is relative to the program folder, which is what OpenHelp resolves it against:
    // ":Help" and "intro" give ":Help\intro\".
    TKRDynamicString relativePath(relativeText);
    relativePath.AppendChar(KRPathSeparator);
    relativePath.Append(name);
    relativePath.AppendChar(KRPathSeparator);
    TKRDynamicString entry;
    if (!KFReadHelpInfo(info, relativePath, entry))
        return true;
    // Compares whole entries, so two folders may share a menu text as long as their targets
    // differ.
    for (uint32_t i = 0; i < fHelpEntries.GetCount(); ++i)
        if (fHelpEntries[i] == entry)
            return true;
    if (!fHelpEntries.Append(entry))
        KR_THROW(KRErrOutOfMemory);
    return true;
}

void TKFApplication::OpenHelp(int32_t command)
{
    // Loads the list if no menu has done so yet, which also sets fHelpFolderPath for the check
    // below.
    TKRClassArray<TKRDynamicString>& entries = GetHelpEntries();
    const uint32_t index = static_cast<uint32_t>(command - KFFirstHelpCommand);
    TKRDynamicString target;
    if (index >= entries.GetCount() || !KFGetMenuEntryTarget(entries[index], target))
        return;
    TKRDynamicString programFolder;
    GetApplicationFolderPath(programFolder);
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    if (!file ||
        file->SetPathRelativeTo(target.GetCString(), programFolder.GetCString(), false) != KRNoErr)
        KRThrow(KRErrOutOfMemory, KFApplicationSourcePath, kLineNoHelpFile);
    // The entry's path comes from the help files: a document outside the help folder
    // (a path that climbs out of it) is not opened.
    TKRDynamicString path;
    file->GetPathName(path);
    // Comes before the test for existence, so a path outside the folder ends without an alert.
    if (!KFIsPathInsideFolder(path, fHelpFolderPath))
        return;
    TKRDynamicString name;
    file->GetName(name);
    if (!file->Exists()) {
        KFShowAlertFromStringList(KFAlertStringList, kHelpMissingAlert, name);
        return;
    }
    TKRDynamicString extension;
    file->GetExtension(extension);
    // Only this extension goes to the shell as a URL, and the result of that call is not looked
    // at. Other documents, "htm" included, are launched by path, and a failure there is shown to
    // the user.
    if (extension == TKRDynamicString("html")) {
        TKRDynamicString address;
        file->GetURL(address);
        KFShellOpen(address.GetCString());
        return;
    }
    if (KFShellLaunch(path.GetCString()) != KRNoErr)
        KFShowAlertFromStringList(KFAlertStringList, kHelpNotLaunchedAlert, name);
}
