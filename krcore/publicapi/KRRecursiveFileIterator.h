// Walks the files of a folder, and of its sub-folders when asked, handing every file
// (never a folder) to VisitFile. Throwing KRErrSilent from VisitFile ends the walk
// quietly.
#pragma once

#include <cstdint>

#include "KRDynamicString.h"
#include "KRFileIterator.h"

class TRecursiveFileIterator {
public:
    TRecursiveFileIterator();
    // filter goes unchanged to the folder iterators. resolveShortcuts holds at every
    // depth: set, shortcuts are resolved and folder links entered; clear, a shortcut is
    // a file like any other and a folder link is never entered, so the walk stays in
    // the tree it was given.
    TRecursiveFileIterator(const char* folderPath, bool recursive, const TKRFileTypeRecord* filter,
                           bool resolveShortcuts);
    virtual ~TRecursiveFileIterator();
    TRecursiveFileIterator(const TRecursiveFileIterator&) = delete;
    TRecursiveFileIterator& operator=(const TRecursiveFileIterator&) = delete;

    virtual void VisitFile(IKRFile* file) = 0;

    // Every exception but KRErrSilent leaves here, after what the walk held is released.
    void Run();
    // The walk of one folder; a null iterator does nothing.
    void Iterate(IKRFileIterator* iterator);

    // Folders nested deeper than this below the top are not entered: a shortcut back
    // up the tree would otherwise make the walk go round for ever.
    static constexpr int kMaxDepth = 64;

protected:
    bool fRecursive;
    bool fResolveShortcuts;
    TKRDynamicString fFolderPath;
    const TKRFileTypeRecord* fFilter;

private:
    void IterateFolder(IKRFileIterator* iterator, int depth);
};

// Deletes every file it is shown; folders stay. It never leaves the tree it was
// given: no shortcut is resolved and no folder link entered, at any depth.
class TFolderFilesDeletor : public TRecursiveFileIterator {
public:
    TFolderFilesDeletor(const char* folderPath, bool recursive, const TKRFileTypeRecord* filter);
    ~TFolderFilesDeletor() override;
    // A file that cannot be deleted does not stop the others.
    void VisitFile(IKRFile* file) override;
};
