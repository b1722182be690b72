// The memory status, the special folders, the beep and the mouse capture, the keyboard
// queue, the colour dialog, the user's name, resource strings, error texts and the
// registry values.
#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

#include <string>

#include "KRClassArray.h"
#include "KRDynamicString.h"
#include "KRPlatform.h"
#include "KRSystemUtilities.h"
#include "KRWideTextWin.h"

void KRPlatformGetMemoryStatus(uint32_t& totalPhysical, uint32_t& availableVirtual)
{
    MEMORYSTATUS status;
    status.dwLength = sizeof status;
    GlobalMemoryStatus(&status);
    totalPhysical = static_cast<uint32_t>(status.dwTotalPhys);
    // This is the unused part of the process's own address space, not free physical memory.
    availableVirtual = static_cast<uint32_t>(status.dwAvailVirtual);
}

// Kind 1 is the application data folder and kind 2 the documents folder; other kinds fail. The
// path is written only on success, so a caller's default survives a failure.
bool KRPlatformGetSpecialFolder(uint32_t kind, std::string& path)
{
    const int folder = kind == 1 ? CSIDL_APPDATA : kind == 2 ? CSIDL_PERSONAL : -1;
    if (folder < 0)
        return false;
    LPITEMIDLIST list = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, folder, &list)) || !list)
        return false;
    wchar_t buffer[MAX_PATH + 1] = {};
    const BOOL found = SHGetPathFromIDListW(list, buffer);
    // The shell allocated the list and leaves it to the caller to free. Freeing it before the
    // result is tested covers both outcomes.
    CoTaskMemFree(list);
    if (!found)
        return false;
    buffer[MAX_PATH] = 0;
    const std::string text = KRUTF8FromUTF16(buffer, wcslen(buffer));
    if (text.empty())
        return false;
    path = text;
    return true;
}

void KRPlatformGetPrimaryScreenSize(int32_t& width, int32_t& height)
{
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
}

// The tone is 1000 Hz and the duration is in milliseconds. Beep returns only when the tone has
// ended, so the calling thread waits that long.
void KRPlatformBeep(uint32_t duration) { Beep(1000, duration); }

void KRPlatformSetMouseCapture(bool capture)
{
    if (capture)
        SetCapture(nullptr);
    else
        ReleaseCapture();
}

void KRGetUtilityMenuEntries(TKRClassArray<TKRDynamicString>&) {}

// The message stays in the queue, so repeated calls report the same key until
// KRPlatformRemoveKeyMessage takes it out. The key is left untouched when nothing is waiting.
bool KRPlatformPeekKeyMessage(KRKeyMessage& key)
{
    MSG message;
    if (!PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE))
        return false;
    // The message range holds more than key presses; a WM_KEYUP, for example, is reported with
    // keyDown false.
    key.keyDown = message.message == WM_KEYDOWN;
    key.virtualKey = static_cast<uint32_t>(message.wParam);
    return true;
}

// Takes out at most one message, the first in the same range that KRPlatformPeekKeyMessage looks
// at, and returns at once if there is none. Call it after a successful peek, or a key that was not
// yet looked at is lost.
void KRPlatformRemoveKeyMessage()
{
    MSG message;
    PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE);
}

uint32_t KRPlatformKeyCharacter(uint32_t virtualKey)
{
    // The result is the unshifted character, or 0 if the key has none. Dead keys come back with
    // the top bit set.
    return MapVirtualKeyW(virtualKey, MAPVK_VK_TO_CHAR);
}

// The three components are both the starting colour and the result. They stay as they were if the
// user cancels or the dialog fails.
bool KRSystemColorDialog(uint8_t& red, uint8_t& green, uint8_t& blue)
{
    // The dialog requires an array of 16 custom colours. This one is local, so the custom colours
    // start black on each call and are not kept.
    COLORREF custom[16] = {};
    CHOOSECOLORW choice = {};
    choice.lStructSize = sizeof choice;
    choice.rgbResult = RGB(red, green, blue);
    choice.lpCustColors = custom;
    // CC_RGBINIT makes the dialog start from rgbResult; without it the colour passed in would be
    // ignored.
    choice.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (!ChooseColorW(&choice))
        return false;
    red = GetRValue(choice.rgbResult);
    green = GetGValue(choice.rgbResult);
    blue = GetBValue(choice.rgbResult);
    return true;
}

bool KRGetUserName(TKRString& name)
{
    wchar_t buffer[256];
    DWORD count = 256;
    if (!GetUserNameW(buffer, &count) || count == 0)
        return false;
    // The count includes the NUL.
    const std::string text = KRUTF8FromUTF16(buffer, wcsnlen(buffer, count));
    name.SetText(text.data(), static_cast<uint32_t>(text.size()));
    return true;
}

void KRGetSystemErrorText(uint32_t systemError, TKRString& text)
{
    wchar_t* message = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // through the buffer argument, hence the cast of a pointer to a pointer. Inserts such as %1
    // stay as they are, because no arguments are supplied for them.
    const DWORD count = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM,
        nullptr, systemError, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
        reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    // A code without a message gives an empty text instead of leaving the old one in place.
    const std::string utf8 = count && message ? KRUTF8FromUTF16(message, count) : std::string();
    if (message)
        LocalFree(message);
    text.SetText(utf8.data(), static_cast<uint32_t>(utf8.size()));
}

// The text changes only on success. The id is converted to unsigned 16 bits first, so -1 asks for
// resource 65535. The buffer takes 1023 characters and the NUL; LoadStringW cuts off a longer
// string.
KRErr KRLoadResourceString(int16_t id, TKRString& text)
{
    wchar_t buffer[1024];
    // An id missing from a block that exists fails without recording an error; an
    // older error must not answer for it.
    SetLastError(0);
    const int count =
        LoadStringW(GetModuleHandleW(nullptr), static_cast<uint16_t>(id), buffer, 1024);
    if (count <= 0) {
        const DWORD error = GetLastError();
        return error ? KRMapWindowsError(error) : KRErrResourceNotFound;
    }
    const std::string utf8 = KRUTF8FromUTF16(buffer, static_cast<std::size_t>(count));
    text.SetText(utf8.data(), static_cast<uint32_t>(utf8.size()));
    return KRNoErr;
}

namespace {

// HKEY_LOCAL_MACHINE\SOFTWARE\Classes\<key name>, created when missing; null on failure.
HKEY OpenClassesKey(const char* keyName)
{
    if (!keyName)
        return nullptr;
    const std::wstring path = L"SOFTWARE\\Classes\\" + KRUTF16FromUTF8(keyName);
    HKEY key = nullptr;
    // RegCreateKeyW opens the key if it exists and creates it otherwise. The caller owns the
    // returned key and must close it.
    if (RegCreateKeyW(HKEY_LOCAL_MACHINE, path.c_str(), &key) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

} // namespace

// Succeeds only if the value was both set and flushed to disk. Null data is accepted with size 0,
// which stores an empty value.
bool KRWriteClassesValue(const char* keyName, const char* valueName, const void* data,
                         uint32_t size)
{
    if (!data && size)
        return false;
    HKEY key = OpenClassesKey(keyName);
    if (!key)
        return false;
    const std::wstring name = KRUTF16FromUTF8(valueName);
    const bool written = RegSetValueExW(key, name.c_str(), 0, REG_BINARY,
                                        static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
    // The flush waits for the disk, so this function is slow compared with a plain registry write.
    const bool flushed = written && RegFlushKey(key) == ERROR_SUCCESS;
    RegCloseKey(key);
    return flushed;
}

// On entry size is the room in the buffer, on return the size of the stored value. A 10-byte value
// read into a 4-byte buffer returns false with size 10, so the caller can retry with enough room.
// On other failures size is unchanged.
bool KRReadClassesValue(const char* keyName, const char* valueName, void* buffer, uint32_t& size)
{
    HKEY key = OpenClassesKey(keyName);
    if (!key)
        return false;
    const std::wstring name = KRUTF16FromUTF8(valueName);
    DWORD type = REG_BINARY;
    DWORD count = size;
    const LONG result =
        RegQueryValueExW(key, name.c_str(), nullptr, &type, static_cast<BYTE*>(buffer), &count);
    RegCloseKey(key);
    if (result == ERROR_SUCCESS || result == ERROR_MORE_DATA)
        size = count;
    return result == ERROR_SUCCESS;
}

KRErr KRWriteUserClassesText(const char* keyName, const char* valueName, const char* text)
{
    if (!keyName || !text)
        return KRErrBadParameter;
    const std::wstring path = L"SOFTWARE\\Classes\\" + KRUTF16FromUTF8(keyName);
    HKEY key = nullptr;
    LONG result = RegCreateKeyW(HKEY_CURRENT_USER, path.c_str(), &key);
    if (result != ERROR_SUCCESS)
        return KRMapWindowsError(static_cast<uint32_t>(result));
    const std::wstring name = KRUTF16FromUTF8(valueName ? valueName : "");
    const std::wstring value = KRUTF16FromUTF8(text);
    // The registry counts bytes and expects the ending NUL of a REG_SZ value to be included: "abc"
    // is stored as (3 + 1) * 2 = 8 bytes.
    result =
        RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? KRNoErr : KRMapWindowsError(static_cast<uint32_t>(result));
}

// The text is emptied first, so no failure leaves an old value behind. A missing key, a missing
// value and a value that is not REG_SZ all give KRErrResourceNotFound.
KRErr KRReadUserClassesText(const char* keyName, const char* valueName, TKRString& text)
{
    text.SetLength(0);
    if (!keyName)
        return KRErrBadParameter;
    const std::wstring path = L"SOFTWARE\\Classes\\" + KRUTF16FromUTF8(keyName);
    HKEY key = nullptr;
    // Opening, unlike creating, leaves the registry unchanged when the key is missing.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return KRErrResourceNotFound;
    const std::wstring name = KRUTF16FromUTF8(valueName ? valueName : "");
    DWORD type = 0;
    DWORD size = 0;
    // This first query passes no buffer and only fetches the type and the size in bytes.
    LONG result = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
    if (result != ERROR_SUCCESS || type != REG_SZ) {
        RegCloseKey(key);
        return KRErrResourceNotFound;
    }
    // One character more than the value holds: a stored text need not end with a zero.
    std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
    result = RegQueryValueExW(key, name.c_str(), nullptr, &type,
                              reinterpret_cast<BYTE*>(&buffer[0]), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return KRMapWindowsError(static_cast<uint32_t>(result));
    // The search for the NUL is limited to the stored size. "abc" stored with its NUL is 8 bytes,
    // giving a limit of 4 and a length of 3; stored without it, it is 6 bytes, and the limit of 3
    // gives the same length.
    const std::string utf8 =
        KRUTF8FromUTF16(buffer.c_str(), wcsnlen(buffer.c_str(), size / sizeof(wchar_t)));
    text.SetText(utf8.data(), static_cast<uint32_t>(utf8.size()));
    return KRNoErr;
}
