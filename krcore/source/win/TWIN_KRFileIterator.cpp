// The platform folder iterator over the raw folder walk.
#include <string>

#include "KRFileIterator.h"
#include "KRFileOps.h"
#include "KRFileTypeRecord.h"

namespace {

// A shortcut to a shortcut is followed this many times at most: two that point at
// each other must not hold the walk.
constexpr int kMaxShortcutHops = 8;

bool EqualsIgnoreCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

bool StartsWithIgnoreCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

class TWIN_KRFileIterator : public TKRFileIterator {
public:
    TWIN_KRFileIterator(const char* folderPath, const TKRFileTypeRecord* filter,
                        bool resolveShortcuts)
        : TKRFileIterator(folderPath, filter, resolveShortcuts), fWalk(nullptr)
    {
    }
    ~TWIN_KRFileIterator() override { KRFolderWalkEnd(fWalk); }

    void First(IKRFile* file) override
    {
        KRFolderWalkEnd(fWalk);
        fWalk = nullptr;
        fHasEntry = false;
        if (fFolderPath.IsEmpty())
            return;
        fWalk = KRFolderWalkFirst(Folder(), fEntry);
        fHasEntry = fWalk != nullptr;
        Examine(file);
    }

    void Next(IKRFile* file) override
    {
        fHasEntry = fWalk && KRFolderWalkNext(fWalk, fEntry);
        Examine(file);
    }

private:
    std::string Folder() const
    {
        return std::string(fFolderPath.GetCString(), fFolderPath.GetByteLength());
    }

    // Moves on until an entry is accepted or the folder ends; an accepted entry
    // goes into the file.
    void Examine(IKRFile* file)
    {
        std::string resolvedPath;
        bool resolved = false;
        int hops = 0;
        while (fHasEntry) {
            bool accept = Accept(resolved, resolvedPath, hops);
            if (accept)
                break;
            fHasEntry = KRFolderWalkNext(fWalk, fEntry);
            resolved = false;
            hops = 0;
        }
        if (!fHasEntry || !file)
            return;
        std::string path = resolved ? resolvedPath : Folder() + fEntry.name;
        file->SetFullPathName(path.c_str(), fEntry.info.isFolder);
        TKRFileInfo info;
        file->ReadInfo(info);
    }

    // One entry: true when it is delivered. A shortcut that is followed replaces
    // the entry with its target, which is examined in turn.
    bool Accept(bool& resolved, std::string& resolvedPath, int& hops)
    {
        for (;;) {
            const std::string& name = fEntry.name;
            if (name.empty() || name == "." || name == "..")
                return false;
            std::string extension;
            KRGetExtensionOf(name.c_str(), extension);
            if (fFilter && !fEntry.info.isFolder && !FilterHas(extension))
                return false;
            if (!fResolveShortcuts || fEntry.info.isFolder || !EqualsIgnoreCase(extension, "lnk"))
                return true;
            if (++hops > kMaxShortcutHops)
                return false;
            std::string source = resolved ? resolvedPath : Folder() + name;
            std::string target;
            if (KRResolveShortcut(source, target) < 0 || target.empty())
                return false;
            KRFolderEntry found;
            if (!KRFolderFindOne(target, found))
                return false;
            fEntry.name = found.name;
            fEntry.info = found.info;
            resolved = true;
            resolvedPath = target;
            if (found.info.isFolder) {
                // This folder or one that holds it: the walk would come back here.
                std::string asFolder = KRPathWithFolderFlag(KRPathGetPathName(target), true);
                if (StartsWithIgnoreCase(Folder(), asFolder))
                    return false;
            }
        }
    }

    // The filter's strings are the extensions of its file type.
    bool FilterHas(const std::string& extension) const
    {
        if (extension.empty())
            return false;
        for (uint32_t i = 0; i < fFilter->strings.GetCount(); ++i) {
            const TKRDynamicString& e = fFilter->strings[i];
            if (EqualsIgnoreCase(std::string(e.GetCString(), e.GetByteLength()), extension))
                return true;
        }
        return false;
    }

    KRFolderWalk* fWalk;
    KRFolderEntry fEntry;
};

} // namespace

void KRNewFileIterator(TKRCountedPtr<IKRFileIterator>* iterator, const char* folderPath,
                       const TKRFileTypeRecord* filter, bool resolveShortcuts)
{
    TKRCountedPtrOut<IKRFileIterator> out(iterator);
    out.AdoptNew(new TWIN_KRFileIterator(folderPath, filter, resolveShortcuts));
}
