// The system's clipboard: text, images and private data of any flavour under a
// registered format named "KRClip_" and the flavour's four characters. Each call opens
// the clipboard for the program's main window and closes it before it returns; every
// reader and writer hands back the window the system names as the clipboard's owner,
// which is how the framework clipboard notices another program's writing. Data from
// other programs is checked against its block: what does not fit gives KRErrClipboard.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRErrors.h"

class TKROffscreen;
class TKRString;

using KRClipboardOwner = void*;

KRErr KRGetClipboardOwner(KRClipboardOwner& owner);
bool KRClipboardHasText();
bool KRClipboardHasImage();
// The first of 'text' and 'imag' in the list; KRErrClipboard when it holds neither.
KRErr KRChooseClipboardFlavor(const TKRArray<uint32_t>& flavors, uint32_t& flavor);

KRErr KRReadClipboardText(TKRString& text, KRClipboardOwner& owner);
KRErr KRWriteClipboardText(const TKRString& text, KRClipboardOwner& owner);
// A new 32-bit offscreen the caller deletes; null with KRErrClipboard when no form of
// the image can be read.
KRErr KRReadClipboardImage(TKROffscreen*& image, KRClipboardOwner& owner);
// A 32-bit offscreen with pixels, else KRErrBadParameter before anything is touched.
KRErr KRWriteClipboardImage(TKROffscreen* image, KRClipboardOwner& owner);

// The flavour's registered format, when this process registered it.
bool KRFindClipboardFormat(uint32_t flavor, uint32_t& format);
// The flavour's format, registered on first use; 0 when the system refuses.
uint32_t KRGetClipboardFormat(uint32_t flavor);
// A copy of the whole clipboard block (KRAllocate; the caller frees it with KRFree).
KRErr KRReadClipboardData(uint32_t flavor, void*& data, uint32_t& size, KRClipboardOwner& owner);
KRErr KRWriteClipboardData(uint32_t flavor, const void* data, uint32_t size,
                           KRClipboardOwner& owner);
