/*
 * Makes a 12 point font through the platform layer, selects it into a memory context and asks GDI
 * for the face it really got. The result is empty when the font or the context could not be made.
 */
#include "KRSystemFace.h"

#include <windows.h>

#include "KRPlatformFontWin.h"

std::string KRSystemFaceFor(const char* family, uint16_t face)
{
    KRFontDescription font;
    font.name.SetCString(family);
    font.size = 12.0f;
    font.face = face;
    HFONT handle = nullptr;
    KRCreatePlatformFont(font, handle);
    HDC dc = CreateCompatibleDC(nullptr);
    std::string taken;
    if (handle != nullptr && dc != nullptr) {
        HGDIOBJ before = SelectObject(dc, handle);
        wchar_t name[LF_FACESIZE] = {};
        const int length = GetTextFaceW(dc, LF_FACESIZE, name);
        // Characters beyond ASCII become question marks.
        for (int i = 0; i < length && name[i] != 0; ++i)
            taken += name[i] < 0x80 ? static_cast<char>(name[i]) : '?';
        // GDI does not delete a font that is still selected into a context.
        SelectObject(dc, before);
    }
    if (dc != nullptr)
        DeleteDC(dc);
    if (handle != nullptr)
        DeleteObject(handle);
    return taken;
}
