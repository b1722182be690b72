// The common folder iterator and the list of live iterators.
#include "KRFileIterator.h"

#include <string>

namespace {

// Used from one thread, like the iterators themselves.
TKRFileIterator* gLiveIterators = nullptr;

} // namespace

// Keeps the filter as a bare pointer, so the record must outlive the iterator. A null or empty
// folder path gives a valid iterator that is exempt from the check for duplicates.
TKRFileIterator::TKRFileIterator(const char* folderPath, const TKRFileTypeRecord* filter,
                                 bool resolveShortcuts)
    : fFilter(filter), fIsValid(true), fHasEntry(false), fResolveShortcuts(resolveShortcuts),
      fNextIterator(nullptr)
{
    std::string path = folderPath ? folderPath : "";
    // One spelling of separators and a closing separator make "C:/Data" and "c:\data" compare
    // equal below.
    if (!path.empty())
        path = KRPathWithFolderFlag(KRPathGetPathName(path), true);
    fFolderPath.SetText(path.data(), static_cast<uint32_t>(path.size()));
    for (TKRFileIterator* it = gLiveIterators; it; it = it->fNextIterator)
        if (!fFolderPath.IsEmpty() && it->fFolderPath.EqualsIgnoreCase(fFolderPath)) {
            // A second live iterator on the same folder becomes invalid; its emptied path then
            // blocks no later one.
            fIsValid = false;
            fFolderPath.SetText("", 0);
            break;
        }
    // Invalid iterators are linked too, since the destructor unlinks without asking.
    fNextIterator = gLiveIterators;
    gLiveIterators = this;
}

TKRFileIterator::~TKRFileIterator()
{
    // Walking the links themselves lets the head be removed like any other element.
    for (TKRFileIterator** link = &gLiveIterators; *link; link = &(*link)->fNextIterator)
        if (*link == this) {
            *link = fNextIterator;
            break;
        }
}

KRErr TKRFileIterator::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return TKRCountedObject::QueryInterface(id, slot);
}

uint32_t TKRFileIterator::AddRef() { return TKRCountedObject::AddRef(); }

uint32_t TKRFileIterator::Release() { return TKRCountedObject::Release(); }

bool TKRFileIterator::HasEntry() { return fHasEntry; }
