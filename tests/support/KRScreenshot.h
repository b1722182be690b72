// Screen pictures for the gui tests: a part of the screen kept as a 24-bit bitmap file
// in the build folder's "screenshots" folder, and screen pixels read back.
#pragma once

#include <windows.h>

#include <string>

// The build folder's "screenshots" folder (the test programs live in build\tests), made
// when missing.
std::wstring KRScreenshotFolder();
// The screen rectangle as a bottom-up 24-bit bitmap file; false when it could not be
// written.
bool KRSaveScreenRect(const std::wstring& path, const RECT& area);
// 0x00RRGGBB of a screen pixel; 0xFFFFFFFF when it cannot be read.
uint32_t KRScreenPixel(int x, int y);
