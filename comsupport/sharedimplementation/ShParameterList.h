// A component class's parameter list written back as its 'PMap' resource: the entries
// the user-interface parts build in memory, in the record's 300-byte layout.
#pragma once

#include "componentserver/ComponentCompanions.h"

class TKRResourceStream;

// All 300 bytes zero: no key, no type, no flags, empty texts.
void ShInitParameterEntry(TParameterEntry& entry);
// Each entry in index order through the 'PMap' record's writer; nothing for an empty
// list, and no count (the reader takes it from the resource's size).
TKRResourceStream& ShWriteParameterList(TKRResourceStream& stream, const TParameterList& list);
