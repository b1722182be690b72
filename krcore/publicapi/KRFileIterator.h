// Folder walks. TKRFileIterator keeps the folder, the filter and a guard: two
// live walks of one folder would tread on each other, so the later one yields
// nothing. The platform walks and fills the caller's file object per entry.
#pragma once

#include <cstdint>

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRDynamicString.h"
#include "KRFile.h"

class IKRFileIterator : public IKRUnknown {
public:
    // Starts the walk; when there is an entry the file describes it.
    virtual void First(IKRFile* file) = 0;
    virtual void Next(IKRFile* file) = 0;
    // The last First or Next gave an entry.
    virtual bool HasEntry() = 0;

protected:
    ~IKRFileIterator() = default;
};

class TKRFileIterator : public IKRFileIterator, public TKRCountedObject {
public:
    TKRFileIterator(const char* folderPath, const TKRFileTypeRecord* filter, bool resolveShortcuts);
    ~TKRFileIterator() override;

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    bool HasEntry() override;

    // False when another live iterator walked the same folder first.
    bool IsValid() const { return fIsValid; }

protected:
    TKRDynamicString fFolderPath; // ends with the separator; empty when refused
    const TKRFileTypeRecord* fFilter;
    bool fIsValid;
    bool fHasEntry;
    bool fResolveShortcuts;

private:
    TKRFileIterator* fNextIterator; // the list of live iterators, newest first
};

// A new platform iterator over the entries of folderPath ("." and ".." skipped),
// in the cell. With resolveShortcuts a shortcut file is replaced by its target.
void KRNewFileIterator(TKRCountedPtr<IKRFileIterator>* iterator, const char* folderPath,
                       const TKRFileTypeRecord* filter, bool resolveShortcuts);
