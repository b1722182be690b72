// The process-wide table of four-character codes and their names: the file code
// registers them, the file dialogs build their filter lists from them.
#pragma once

#include <cstdint>

#include "KRClassArray.h"
#include "KRFixedString.h"

struct TKRTypeNameEntry {
    uint32_t code = 0;
    TKRString31 name;
};

// Growth word of the table: proportional growth, at most 2520 elements a step.
constexpr uint32_t KRTypeNameListGrowth = 0x800009D8;

// The table, made on first use; it lives until the process ends.
TKRClassArray<TKRTypeNameEntry>* KRGetTypeNameList();
