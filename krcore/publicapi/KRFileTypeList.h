// File-type lists, the process-wide registry of file types gathered from 'FTYP'
// resources, the registered families, and the selections made from them for file
// dialogs and for opening documents.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRClassArray.h"
#include "KRFileTypeRecord.h"

class IKRFile;
class TKRResourceStream;
class TKRString;

// The type that stands for no particular type.
constexpr uint32_t KRAnyFileType = 0x2A2A2A2A; // '****'

// Records in insertion order, at most one per type code.
class TKRFileTypeList : public TKRClassArray<TKRFileTypeRecord> {
public:
    TKRFileTypeRecord* Find(uint32_t type) const;
    // The file's extension and the type of its cached information.
    TKRFileTypeRecord* FindForFile(IKRFile* file) const;
    // The extension is asked of every record before the code is.
    TKRFileTypeRecord* FindByExtensionOrCode(const TKRString& extension, uint32_t code) const;
    // Every record in the first record's family; true for an empty list.
    bool IsSingleFamily() const;
    // A record of a type already present gives that entry its extensions and codes;
    // otherwise a copy is appended.
    void Add(const TKRFileTypeRecord& record);
    // The count, then the records, each given the family and added; a damaged list
    // raises KRErrBadFormat with the records read before the damage in the list.
    void ReadFromStream(TKRResourceStream& stream, uint32_t familyType);
};

struct TKRFileTypeFamily {
    uint32_t type = 0;
    TKRString31 name;
};

TKRFileTypeList* KRGetFileTypeRegistry();
// The registry and the family list (at shutdown).
void KRFreeFileTypeRegistry();
void KRRegisterFileTypeFamily(uint32_t familyType, const TKRString& name);
// The registered families in registration order; null when none was registered.
const TKRClassArray<TKRFileTypeFamily>* KRGetFileFamilyList();
bool KRIsFileTypeFamily(uint32_t type);

// The list is emptied first. No codes gives a copy of the registry. Otherwise, per code in order,
// the registry's members of a family of that code, up to and with the record of that type.
void KRBuildFileTypeList(TKRFileTypeList& list, const TKRArray<uint32_t>& typeCodes);
// Appends to result the records of list that describe the file: for a family the
// members matching the file; for '****', or a family with no such member, every
// record matching it; for any other type the records of that type only.
void KRGetFileTypeInfo(const TKRFileTypeList& list, IKRFile* file, uint32_t type,
                       TKRFileTypeList* result);

// The 'FTYP' layout, big-endian: type, name (zero-terminated or a string index),
// code count and codes, extension count and extensions (zero-terminated, always
// inline). Reading lower-cases the extensions and drops zero and repeated codes and
// repeated extensions; a name longer than the record's field is cut.
void KRReadFileTypeEntry(TKRResourceStream& stream, TKRFileTypeRecord& record);
void KRWriteFileTypeEntry(TKRResourceStream& stream, const TKRFileTypeRecord& record);
void KRWriteFileTypeList(TKRResourceStream& stream, const TKRFileTypeList& list);
// The 'FTYP' resource of the id through the current chain into the list, family 0;
// a missing resource leaves the list as it was.
void KRLoadFileTypeResource(int16_t id, TKRFileTypeList& list);
