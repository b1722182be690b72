// The resources that travel with a 'COMP' record under its id: 'GUID' (the interface
// and class identifiers), 'CPUI' (user-interface values), 'CINF' (the preferences id and
// the requirement flags), the resource typed by the class's family (its data), and
// 'PMap' (its parameter list). All big-endian, read field by field; a resource shorter
// than its layout is refused with KRErrBadFormat and nothing past its data is read.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRCountedObject.h"

class TKRResourceHandle;
class TKRResourceStream;

constexpr uint32_t KRComponentIdentifiersType = 0x47554944; // 'GUID'
constexpr uint32_t KRComponentUIInfoType = 0x43505549;      // 'CPUI'
constexpr uint32_t KRComponentInfoType = 0x43494E46;        // 'CINF'
constexpr uint32_t KRParameterMapType = 0x504D6170;         // 'PMap'

constexpr uint32_t KRComponentIdentifiersBytes = 32;
constexpr uint32_t KRComponentUIInfoBytes = 17;
constexpr uint32_t KRComponentInfoBytes = 10;

// 'GUID': the interface asked of the class factory, then the class identifier.
struct TComponentIdentifiers {
    KRInterfaceId interfaceId = {{0, 0, 0, 0}};
    KRInterfaceId classId = {{0, 0, 0, 0}};
};

// 'CPUI': four values and a flag byte for the component user-interface parts.
struct TComponentUIInfo {
    uint32_t values[4] = {0, 0, 0, 0};
    uint8_t flag = 1;
};

// 'CINF': the class id of the preferences class in 'prfs' (0 for none) and three flag
// words matched against the server's requirement words.
struct TComponentInfo {
    uint32_t preferencesId = 0;
    uint16_t flags[3] = {0xFFFF, 0xFFFF, 0xFFFF};
};

void KRReadComponentIdentifiers(TKRResourceStream& stream, TComponentIdentifiers& ids);
void KRReadComponentUIInfo(TKRResourceStream& stream, TComponentUIInfo& info);
void KRReadComponentInfo(TKRResourceStream& stream, TComponentInfo& info);

// The companion of the id through the calling thread's chain of resource files; false,
// the record untouched, when there is none. A 'CPUI' whose first value is 0 gets the id.
bool KRLoadComponentIdentifiers(int16_t id, TComponentIdentifiers& ids);
bool KRLoadComponentUIInfo(int16_t id, TComponentUIInfo& info);
bool KRLoadComponentInfo(int16_t id, TComponentInfo& info);
// A detached copy of the resource of the family's type and the id (one use, the
// caller's), or null when there is none.
TKRResourceHandle* KRLoadComponentData(uint32_t familyId, int16_t id);

// One 'PMap' entry in its 300-byte shape.
struct TParameterEntry {
    uint32_t key;         // also the part id of the part that shows the parameter
    uint32_t type;        // the value type's code
    uint32_t flags;       // 0x2, 0x4 not streamed; 0x4 not compared; 0x8 no automatic control
    char name[32];        // zero-terminated
    char attributes[256]; // zero-terminated token text of further attributes
};
static_assert(sizeof(TParameterEntry) == 300, "a parameter entry keeps the resource's shape");

using TParameterList = TKRValueArray<TParameterEntry>;

// As many entries as whole 300-byte runs of the resource behind the stream.
void KRReadParameterList(TKRResourceStream& stream, TParameterList& list);
// The 'PMap' of the id through the calling thread's chain as a new list (the caller's),
// or null when there is none.
TParameterList* KRLoadParameterMap(int16_t id);
