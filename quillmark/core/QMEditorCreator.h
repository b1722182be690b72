// The editor registry: one creator per group of resource types, listed in the order the
// creators were made. Opening a resource asks for the first creator whose type list
// holds the resource's type; a type that no creator lists opens with the default
// creator, the first one ('????', the hex editor's). A creator also makes the bytes of a
// new empty resource of its type and, for some types, gives and takes the resource's
// user-visible strings.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRClassArray.h"
#include "KRCountedPtrHelper.h"
#include "KRDynamicString.h"

class QMDocument;
class QMEditor;
class QMResourceDatabase;
class QMStringMapper;

using QMStringList = TKRClassArray<TKRDynamicString>;

class QMEditorCreator {
public:
    // Lists the type, then lists itself at the end of the creator list (a list that
    // cannot grow leaves it unlisted).
    explicit QMEditorCreator(uint32_t type);
    // Leaves the creator list.
    virtual ~QMEditorCreator();
    QMEditorCreator(const QMEditorCreator&) = delete;
    QMEditorCreator& operator=(const QMEditorCreator&) = delete;

    // The bytes of a new empty resource of the type, a block of the memory manager that
    // the caller frees (KRFree), and their count. The base raises KRErrPureVirtualCall.
    virtual void* CreateNewResourceData(uint32_t& size);
    // The editor of the resource into out. The base raises KRErrPureVirtualCall; so do
    // the creators until their editors exist.
    virtual void OpenEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title,
                            TKRCountedPtr<QMEditor>* out);
    // The resource's user-visible strings, appended to out; the base has none.
    virtual void CollectStrings(const void* bytes, uint32_t size, QMStringList& out);
    // CollectStrings on the bytes the node holds (none: nothing).
    virtual void CollectNodeStrings(QMResourceDatabase* node, QMStringList& out);
    // The resource's strings replaced by the list: *bytes and *size may become a new
    // block (the old one is freed). The base changes nothing.
    virtual void ReplaceStrings(void** bytes, uint32_t* size, const QMStringList& strings);
    // ReplaceStrings on the bytes the node holds; the node keeps what comes back.
    virtual void ReplaceNodeStrings(QMResourceDatabase* node, const QMStringList& strings);
    virtual int32_t ReservedHookA(intptr_t a, intptr_t b, intptr_t c);
    virtual void ReservedHookB(intptr_t a, intptr_t b, intptr_t c);
    virtual bool IsPartResourceType();
    // Whether the new-resource dialog offers the creator's types.
    virtual bool CanCreateNew();
    virtual bool ReservedHookC(intptr_t a, intptr_t b, intptr_t c);

    const TKRArray<uint32_t>& GetTypes() const { return fTypes; }

protected:
    TKRArray<uint32_t> fTypes;
};

// The types whose strings a string mapper gives and takes: the new bytes are those of
// the mapper's empty record.
class QMMappedStringCreator : public QMEditorCreator {
public:
    explicit QMMappedStringCreator(uint32_t type) : QMEditorCreator(type) {}

    void* CreateNewResourceData(uint32_t& size) override;
    // The mapped-string editor with a new mapper of the creator's kind.
    void OpenEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title,
                    TKRCountedPtr<QMEditor>* out) override;
    void CollectStrings(const void* bytes, uint32_t size, QMStringList& out) override;
    void ReplaceStrings(void** bytes, uint32_t* size, const QMStringList& strings) override;
    // A new mapper of the creator's record kind into out.
    virtual void CreateStringMapper(TKRCountedPtr<QMStringMapper>& out) = 0;
};

// ---- the creator list

// The first creator, in list order, whose types hold the type; else the default creator
// (null before the application made the creators).
QMEditorCreator* QMFindEditorCreator(uint32_t type);
// Every type of every creator that can create new resources, in list order, appended.
void QMCollectNewResourceTypes(TKRArray<uint32_t>& out);
// Deletes the creators, first to last; the list and the default creator are empty after.
void QMDeleteEditorCreators();
// The 22 creators in their order; the first, the '????' creator, becomes the default.
// The application's constructor calls it once.
void QMMakeEditorCreators();
uint32_t QMCountEditorCreators();
// Null past the end.
QMEditorCreator* QMGetEditorCreator(uint32_t index);
QMEditorCreator* QMGetDefaultEditorCreator();
