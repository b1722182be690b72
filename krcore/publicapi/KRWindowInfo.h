// The description of a window that the framework hands to its platform window.
#pragma once

#include <cstdint>

#include "KRFixedString.h"
#include "KRRect.h"

struct TKRWindowInfo {
    uint32_t kind = 1;                            // 'WndT'
    uint8_t closeBox = 0;                         // 'Clos'
    uint8_t resizable = 0;                        // 'Resz'
    uint8_t floating = 0;                         // 'Flt '
    uint8_t toggle = 0;                           // 'Togl'
    uint8_t zoomBox = 0;                          // 'Zoom'
    uint8_t dockable = 0;                         // 'Dock'
    uint8_t clickS = 0;                           // 'ClkS'
    TKRString255 title;                           // 'Titl'
    TKRString255 name;                            // the second title
    TKRRect bounds{20, 20, 500, 500};             // 'Bnds'
    TKRRect limits{-32768, -32768, 32767, 32767}; // the second rectangle
    TKRRect resizeLimits{20, 20, 32767, 32767};   // 'RLim'
    uint32_t sizeState = 1;                       // 'SzSt'
    uint8_t docked = 0;                           // 'Dokd'
    uint32_t growState = 0;                       // 'GrwS'
    uint8_t initiallyVisible = 0;                 // 'IniV'
};
