// The files recently opened or saved: their list, most recent first, and their items
// above Quit in the menu that holds it.
#include <string>

#include "KRException.h"
#include "KRFile.h"
#include "KRFileTypeList.h"
#include "KRMenuBar.h"
#include "KRString.h"
#include "core/KFApplication.h"
#include "core/KFStandardActions.h"

namespace {

// Keeps the list of recent files and mirrors it in the menu that holds Quit. AddRecentFile and
// RemoveRecentFile change the list and set fRecentMenuDirty; UpdateRecentFilesMenu then rebuilds
// the items. List entry k stands at menu item fFirstRecentItem + k, and OpenRecentFile relies on
// this to turn a chosen item back into a file, so the menu must be updated after a change before a
// choice is handled.
constexpr uint32_t kRecentItemLength = 30;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string::size_type FindSeparator(const std::string& text, std::string::size_type from)
{
    for (std::string::size_type k = from; k < text.size(); ++k)
        if (IsSeparator(text[k]))
            return k;
    return std::string::npos;
}

} // namespace

void KFShortenPath(TKRString& text, uint32_t maxLength)
{
    std::string path(text.GetCString(), text.GetByteLength());
    if (path.size() < maxLength || maxLength < 4)
        return;
    std::string::size_type i = FindSeparator(path, 0);
    // Without a separator the first character stays in front of the dots.
    if (i == std::string::npos)
        i = 0;
    if (i + 4 > maxLength)
        i /= 2;
    path.insert(i + 1, "...");
    const std::string::size_type j = i + 4;
    // Whole folders go first, from the left. With a limit of 20, "C:\Users\Documents\Work\a.txt"
    // becomes "C:\...\Work\a.txt", 17 characters long. The search starts at j + 1 because a
    // separator may already stand at j, and finding it again would erase nothing. When no
    // separator is left, just the excess characters are cut and the end of the name stays.
    while (path.size() > maxLength) {
        const std::string::size_type next = FindSeparator(path, j + 1);
        if (next != std::string::npos)
            path.erase(j, next - j);
        else
            path.erase(j, path.size() - maxLength);
    }
    text.SetText(path.data(), static_cast<uint32_t>(path.size()));
}

uint32_t TKFApplication::CountRecentFiles() const
{
    return fRecentFiles ? fRecentFiles->GetCount() : 0;
}

const TKFApplication::LastOpenedFileInfo* TKFApplication::GetRecentFile(uint32_t index) const
{
    // The entry still belongs to the list, and the pointer dies when the entry is removed.
    return fRecentFiles && index < fRecentFiles->GetCount() ? (*fRecentFiles)[index] : nullptr;
}

void TKFApplication::AddRecentFile(IKRFile* file, uint32_t fileType)
{
    if (!fRecentFiles || !file)
        KR_THROW(KRErrBadParameter);
    // Taking out an earlier entry first keeps each file listed once and moves a reopened one to
    // the front.
    RemoveRecentFile(file);
    LastOpenedFileInfo* entry = new LastOpenedFileInfo(file, fileType);
    if (!fRecentFiles->InsertAt(0, entry)) {
        delete entry;
        KR_THROW(KRErrOutOfMemory);
    }
    // The list keeps as many files as it may hold: the next one pushes the oldest out.
    const uint32_t most = fMaxRecentFiles > 0 ? static_cast<uint32_t>(fMaxRecentFiles) : 0;
    // The array holds plain pointers, so each entry is deleted by hand. With a limit of 0 or less
    // even the entry just added goes.
    while (fRecentFiles->GetCount() > most) {
        const uint32_t last = fRecentFiles->GetCount() - 1;
        delete (*fRecentFiles)[last];
        fRecentFiles->RemoveElements(last, 1);
    }
    fRecentMenuDirty = 1;
}

void TKFApplication::RemoveRecentFile(IKRFile* file)
{
    if (!fRecentFiles)
        KR_THROW(KRErrBadParameter);
    if (!file)
        return;
    for (uint32_t k = 0; k < fRecentFiles->GetCount(); ++k) {
        LastOpenedFileInfo* entry = (*fRecentFiles)[k];
        if (entry->file && entry->file->IsSameFile(file)) {
            delete entry;
            fRecentFiles->RemoveElements(k, 1);
            fRecentMenuDirty = 1;
            return;
        }
    }
}

void TKFApplication::UpdateRecentFilesMenu()
{
    if (!fRecentFiles)
        KR_THROW(KRErrBadParameter);
    int16_t menu = 0, quit = 0;
    KRFindMenuCommand(KFQuitCommand, menu, quit);
    if (menu == 0)
        return; // no Quit item: no place for the list
    const uint32_t count = fRecentFiles->GetCount();
    if (fRecentMenuDirty) {
        // -1 means that no items were placed yet: the list then starts where Quit stands and
        // pushes it down.
        if (fFirstRecentItem == -1) {
            fFirstRecentItem = quit;
        } else {
            // Everything from the first recent item up to Quit is removed. Three files placed at 7
            // plus their separator put Quit at 11, so item 7 is removed four times, the rest
            // moving up each time.
            for (int32_t n = quit - fFirstRecentItem; n > 0; --n)
                KRRemoveMenuItem(menu, fFirstRecentItem);
        }
        for (uint32_t k = 0; k < count; ++k) {
            TKRDynamicString path;
            (*fRecentFiles)[k]->file->GetPathName(path);
            KFShortenPath(path, kRecentItemLength);
            KRInsertMenuItem(menu, path, static_cast<int16_t>(fFirstRecentItem + k), 0, 0);
        }
        // An empty list gets no separator, so Quit is back at fFirstRecentItem and the next
        // rebuild removes nothing.
        if (count > 0)
            KRInsertMenuSeparator(menu, static_cast<int16_t>(fFirstRecentItem + count));
        fRecentMenuDirty = 0;
    }
    for (uint32_t k = 0; k < count; ++k)
        KREnableCommand(KRGetItemCommand(menu, static_cast<int16_t>(fFirstRecentItem + k)), true);
}

bool TKFApplication::OpenRecentFile(int16_t menuID, int16_t item)
{
    if (!fRecentFiles || fFirstRecentItem < 0)
        return false;
    int16_t menu = 0, quit = 0;
    KRFindMenuCommand(KFQuitCommand, menu, quit);
    if (menu == 0 || menuID != menu)
        return false;
    // One unsigned test covers both ends. With three files from item 7, item 6 wraps to 4294967295
    // and the separator at 10 gives 3; both are refused.
    const uint32_t position = static_cast<uint32_t>(item - fFirstRecentItem);
    if (position >= fRecentFiles->GetCount())
        return false;
    const LastOpenedFileInfo* entry = (*fRecentFiles)[position];
    TKRFileTypeList types;
    TKFOpenDialogContext context = {this, KFOpenDocumentCommand, 1, 0};
    if (KFFileDialogHookCallback(1, &types, entry->fileType, &context) != 2)
        return false;
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    if (!file)
        KR_THROW(KRErrOutOfMemory);
    // The action gets a file object of its own, because the list may delete the entry when the
    // file is added again.
    if (file->SetFromFile(entry->file) != KRNoErr)
        KR_THROW(KRErrBadParameter);
    PostAction(
        new TKFOpenDocAction(KFReopenRecentCommand, file, entry->fileType, false, false, false));
    return true;
}
