/* What the test component module and the tests that load it agree on: the one class it
   makes, the interface its factory answers, and the export of the test program that
   every entry reports to. */
#pragma once

#include "componentserver/ComponentInterfaces.h"

constexpr KRInterfaceId kTestModuleClass =
    KRMakeInterfaceId(0x6C1B2E40, 0x93A7, 0x4D25, 0xB1, 0x0E, 0x52, 0x7F, 0x3A, 0x90, 0xC4, 0x18);
constexpr KRInterfaceId kTestModuleInterface =
    KRMakeInterfaceId(0x0F4D8A13, 0x27C6, 0x4E9B, 0x8D, 0x52, 0xA1, 0x3E, 0x6B, 0x07, 0xF9, 0x2C);

// The test program's export; each event is one line of text.
constexpr const char* kTestModuleReportExport = "KRTestComponentReport";
using KRTestModuleReportFunction = void (*)(const char* event);
