// Text on the system's clipboard, read as UTF-16 so that any program's text arrives
// whole.
#include <windows.h>

#include <string>

#include "KRString.h"
#include "KRSystemUtilities.h"
#include "KRWideTextWin.h"

namespace {

// Closes the clipboard on every way out, exceptions among them.
class TClipboardOpen {
public:
    TClipboardOpen() : fOpen(OpenClipboard(nullptr) != 0) {}
    ~TClipboardOpen()
    {
        if (fOpen)
            CloseClipboard();
    }
    TClipboardOpen(const TClipboardOpen&) = delete;
    TClipboardOpen& operator=(const TClipboardOpen&) = delete;
    bool IsOpen() const { return fOpen; }

private:
    bool fOpen;
};

// Keeps a clipboard block locked while it lives.
class TBlockLock {
public:
    explicit TBlockLock(HANDLE block)
        : fBlock(block), fUnits(static_cast<const wchar_t*>(GlobalLock(block)))
    {
    }
    ~TBlockLock()
    {
        if (fUnits)
            GlobalUnlock(fBlock);
    }
    TBlockLock(const TBlockLock&) = delete;
    TBlockLock& operator=(const TBlockLock&) = delete;
    const wchar_t* Units() const { return fUnits; }

private:
    HANDLE fBlock;
    const wchar_t* fUnits;
};

} // namespace

bool KRHasClipboardText() { return IsClipboardFormatAvailable(CF_UNICODETEXT) != 0; }

bool KRGetClipboardText(TKRString& text)
{
    try {
        TClipboardOpen clipboard;
        if (!clipboard.IsOpen())
            return false;
        HANDLE block = GetClipboardData(CF_UNICODETEXT);
        if (!block)
            return false;
        TBlockLock lock(block);
        if (!lock.Units())
            return false;
        // Another program's text need not end with a NUL inside its block.
        const std::string utf8 = KRUTF8FromUTF16Block(lock.Units(), GlobalSize(block));
        text.SetText(utf8.data(), static_cast<uint32_t>(utf8.size()));
        return true;
    } catch (...) {
        return false;
    }
}
