// The identifier of the identity interface that every counted object can answer. The
// system's own headers declare an identifier of the same name, so this header stays out
// of every file that includes them (the Windows layer, and the tests that call the
// system directly).
#pragma once

#include "KRCountedObject.h"

constexpr KRInterfaceId IID_IUnknown =
    KRMakeInterfaceId(0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
