// Component parameter data: the parameter types with their sizes and the part value
// types their parts are asked for, and the layout of a data block, whose parameters
// follow each other in map order, each aligned by its size. Offsets are never cached:
// every lookup walks the map from its start. The value operations of TParameterData
// (sharedimplementation/ParameterComponent.h) live beside them in the .cpp.
#pragma once

#include <cstdint>

#include "componentserver/ComponentCompanions.h"

// The type codes with storage of their own.
enum : uint32_t {
    KRParameterBool = 0x626F6F6C,          // 'bool'
    KRParameterInt16 = 0x696E3136,         // 'in16'
    KRParameterShort = 0x73687274,         // 'shrt'
    KRParameterInt32 = 0x696E3332,         // 'in32'
    KRParameterLong = 0x6C6F6E67,          // 'long'
    KRParameterAction = 0x6163746E,        // 'actn'
    KRParameterId32 = 0x69643332,          // 'id32'
    KRParameterReal32 = 0x72653332,        // 're32'
    KRParameterQF16 = 0x71663136,          // 'qf16'
    KRParameterQFix = 0x71666978,          // 'qfix'
    KRParameterReal64 = 0x72653634,        // 're64'
    KRParameterVector2 = 0x76656332,       // 'vec2'
    KRParameterQFVector2 = 0x71667632,     // 'qfv2'
    KRParameterVector3 = 0x76656333,       // 'vec3'
    KRParameterQFVector3 = 0x71667633,     // 'qfv3'
    KRParameterDirection = 0x64697265,     // 'dire'
    KRParameterPoint = 0x706F6974,         // 'poit'
    KRParameterRect = 0x72656374,          // 'rect'
    KRParameterMatrix33 = 0x6D783333,      // 'mx33'
    KRParameterRotation = 0x524F5441,      // 'ROTA'
    KRParameterRGB16 = 0x52474263,         // 'RGBc'
    KRParameterColorF = 0x636F6C46,        // 'colF'
    KRParameterColor = 0x636F6C6F,         // 'colo'
    KRParameterColorEntry = 0x636F6C49,    // 'colI'
    KRParameterGradient = 0x67726164,      // 'grad'
    KRParameterDString = 0x44737472,       // 'Dstr'
    KRParameterString255 = 0x73323535,     // 's255'
    KRParameterComponent = 0x636F6D70,     // 'comp'
    KRParameterComponents = 0x636D7023,    // 'cmp#'
    KRParameterSubComponents = 0x73636323, // 'scc#'
    KRParameterUnknown = 0x69756E6B,       // 'iunk'
};

// The part value type of the string types, and the answer for a type without one.
constexpr uint32_t KRPartValueString = 0x73747220; // 'str '
constexpr uint32_t KRPartValueNone = 0x2A2A2A2A;   // '****'
// A key that is not in the map.
constexpr uint32_t KRParameterAbsentType = 0x766F6964; // 'void'

// The flags of a map entry.
enum : uint32_t {
    KRParameterNotStreamed = 0x2,
    KRParameterNotCompared = 0x4, // and not streamed either
    KRParameterNoAutomaticControl = 0x8,
};

// The bytes of the type in a data block; any other code raises TKRException 1032
// without a source.
int32_t KRParameterTypeSize(uint32_t type);
// The value type its part is asked for; '****' for a code of no type.
uint32_t KRParameterPartValueType(uint32_t type);
// The offset rounded up for a value of the size: 1 not at all, 2 to even, any other
// size to a multiple of 4.
int32_t KRAlignParameterOffset(int32_t offset, int32_t size);

// Where one parameter of a map lies in its block.
struct TParameterSlot {
    const TParameterEntry* entry = nullptr;
    uint32_t type = KRParameterAbsentType;
    int32_t offset = 0;
    int32_t size = 0;
};

// The map's entries in order with their places. Given a limit that is not negative (the
// size its block declares), the walk ends before the first parameter that does not lie
// wholly within it, so nothing past a short block is read or written.
class TParameterWalk {
public:
    explicit TParameterWalk(const TParameterList* map, int32_t limit = -1);
    // False after the last parameter.
    bool Next(TParameterSlot& slot);

private:
    const TParameterList* fMap;
    int32_t fLimit;
    uint32_t fIndex;
    int32_t fOffset;
};

// Type and offset of the key: type 'void' and offset 0 when the map has no such key.
TParameterSlot KRFindParameter(const TParameterList* map, uint32_t key);
// The end of the last parameter, without final rounding; 0 without a map.
int32_t KRComputedParameterSize(const TParameterList* map);
