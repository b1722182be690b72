// The 'COMP' record that describes one component class: its family and class codes,
// name, properties, version, a short text, a description and the record's version.
// 432 bytes in both forms: the name and the properties are 64-byte text fields (a
// string index and zero words when the stream has strings), the short text and the
// description always fixed texts of 32 and 256 bytes.
#pragma once

#include <cstdint>

#include "KRFixedString.h"

class TKRResourceStream;

class TCOMPRecord {
public:
    // Field by field; a field cut by the end of the data, or a length its field cannot
    // hold, is refused with KRErrBadFormat.
    static void Read(TKRResourceStream& stream, TCOMPRecord& record);
    static void Write(TKRResourceStream& stream, const TCOMPRecord& record);

    uint32_t familyId = 0;
    uint32_t classId = 0;
    TKRString63 name;
    TKRString63 properties; // "Hidden" hides the class
    int32_t classVersion = 0;
    TKRString31 shortText;
    TKRString255 description;
    int32_t recordVersion = 0;
};

constexpr uint32_t KRCOMPRecordBytes = 432;
