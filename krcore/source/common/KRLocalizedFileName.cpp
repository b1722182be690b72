/*
 * Changes a file's path to its localized variant by inserting a global suffix into the last path
 * component. The suffix must be set first, since an empty one leaves every path untouched. The
 * caller can ask for the original path to be restored when the localized one does not exist.
 */
#include "KRLocalizedFileName.h"

#include <string>

#include "KRDynamicString.h"
#include "KRFile.h"
#include "KRFilePaths.h"
#include "KRFixedString.h"

namespace {

std::string gSuffix;

} // namespace

void KRSetLocalizationSuffix(const char* text)
{
    // The suffix is a short language code: text beyond 15 bytes is cut.
    const TKRString15 suffix(text);
    gSuffix.assign(suffix.GetCString(), suffix.GetByteLength());
}

void KRLocalizeFileName(IKRFile* file, bool checkExists, bool withSpace)
{
    if (!file || gSuffix.empty())
        return;
    TKRDynamicString stored;
    file->GetPathName(stored);
    const std::string plain(stored.GetCString(), stored.GetByteLength());
    const bool isFolder = file->IsFolder();
    std::string head = plain;
    // Without this, a folder path ending in a separator would yield an empty name.
    if (isFolder && !head.empty() && head.back() == KRPathSeparator)
        head.pop_back();
    const std::string::size_type sep = head.rfind(KRPathSeparator);
    const std::string name = sep == std::string::npos ? head : head.substr(sep + 1);
    head.erase(sep == std::string::npos ? 0 : sep + 1);
    // A drive's root has no name of its own to change.
    if (name.empty() || name.back() == ':')
        return;

    std::string base = name, tail;
    if (!isFolder) {
        // Only the last dot counts, and a folder's name is never split.
        const std::string::size_type dot = name.rfind('.');
        if (dot != std::string::npos) {
            base = name.substr(0, dot);
            tail = name.substr(dot);
        }
    }
    // With the suffix "fr", "readme.txt" becomes "readmefr.txt", or "readme fr.txt" with the
    // space.
    const std::string localized = head + base + (withSpace ? " " : "") + gSuffix + tail;
    file->SetPathName(localized.c_str(), isFolder);
    if (checkExists && !file->Exists())
        file->SetPathName(plain.c_str(), isFolder);
}
