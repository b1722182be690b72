/*
 * Walks a folder, and its subfolders when asked, and hands each entry that is not a folder to
 * VisitFile. Run opens the iterator for the stored path, while Iterate takes one the caller
 * already has; both go through IterateFolder, which calls itself for subfolders.
 * TFolderFilesDeletor uses the walk to delete files.
 */
#include "KRRecursiveFileIterator.h"

#include "KRException.h"
#include "KRFileInfo.h"

TRecursiveFileIterator::TRecursiveFileIterator()
    : fRecursive(false), fResolveShortcuts(false), fFilter(nullptr)
{
}

TRecursiveFileIterator::TRecursiveFileIterator(const char* folderPath, bool recursive,
                                               const TKRFileTypeRecord* filter,
                                               bool resolveShortcuts)
    : fRecursive(recursive), fResolveShortcuts(resolveShortcuts), fFolderPath(folderPath),
      fFilter(filter)
{
}

TRecursiveFileIterator::~TRecursiveFileIterator() = default;

void TRecursiveFileIterator::Run()
{
    TKRCountedPtr<IKRFileIterator> iterator;
    KRNewFileIterator(&iterator, fFolderPath.GetCString(), fFilter, fResolveShortcuts);
    try {
        IterateFolder(iterator.Get(), 0);
    } catch (const TKRException& e) {
        // Throwing KRErrSilent from any depth stops the whole walk, and Run then returns normally.
        // Iterate has no such catch, so there the exception reaches the caller.
        if (e.GetCode() != KRErrSilent)
            throw;
    }
}

void TRecursiveFileIterator::Iterate(IKRFileIterator* iterator) { IterateFolder(iterator, 0); }

void TRecursiveFileIterator::IterateFolder(IKRFileIterator* iterator, int depth)
{
    if (!iterator)
        return;
    TKRCountedPtr<IKRFile> file;
    // One file object serves a whole folder level and is refilled by First and Next, so VisitFile
    // sees its entry only until the next step.
    KRNewFile(&file);
    for (iterator->First(file.Get()); iterator->HasEntry(); iterator->Next(file.Get())) {
        TKRFileInfo info;
        file->GetInfo(info);
        if (!info.isFolder) {
            VisitFile(file.Get());
            continue;
        }
        // A folder link leads anywhere on the disk: entered only when the caller asked
        // to follow links, as shortcuts are resolved only then, at every depth.
        if (!fRecursive || depth >= kMaxDepth || (info.isLink && !fResolveShortcuts))
            continue;
        TKRDynamicString path;
        file->GetPathName(path);
        TKRCountedPtr<IKRFileIterator> inner;
        KRNewFileIterator(&inner, path.GetCString(), fFilter, fResolveShortcuts);
        IterateFolder(inner.Get(), depth + 1);
    }
}

// Passing false for shortcuts keeps the walk out of linked folders, so a deletion does not spread
// through them.
TFolderFilesDeletor::TFolderFilesDeletor(const char* folderPath, bool recursive,
                                         const TKRFileTypeRecord* filter)
    : TRecursiveFileIterator(folderPath, recursive, filter, false)
{
}

TFolderFilesDeletor::~TFolderFilesDeletor() = default;

void TFolderFilesDeletor::VisitFile(IKRFile* file) { file->Delete(); }
