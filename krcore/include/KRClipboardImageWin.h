// A device-independent bitmap as another program leaves it on the clipboard, read
// within its block.
#pragma once

#include <cstddef>
#include <cstdint>

class TKROffscreen;

// A new 32-bit top-down offscreen from an uncompressed DIB of 8, 24 or 32 bits whose
// header, colour table and rows all lie inside the size; null for any other.
TKROffscreen* KRNewImageFromDIB(const uint8_t* bytes, std::size_t size);
