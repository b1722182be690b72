/*
 * Holds the chosen printer as a device mode, device names and a device context, and runs print
 * jobs on it. Dialogs, or the quiet default query, supply new handles; these are stored, and the
 * device context is then rebuilt from them so that the three agree. Paper and page sizes are
 * computed from the device mode in 1/600 inch and scaled to the printer's resolution. A job starts
 * with BeginDocument, which picks a PostScript or a Windows context, and ends with EndDocument.
 * PostScript text gathers in a stream buffer and leaves in length-prefixed blocks through the
 * printer escape. Dialog and escape calls go through replaceable tables.
 */
#include "TWIN_KRPrintManager.h"

#include <float.h>

#include <cstring>
#include <cwchar>

#include "KRException.h"
#include "KRGraphicContext.h"
#include "KRMemMgr.h"
#include "KRPostscriptGraphicContext.h"
#include "KRString.h"
#include "KRWideTextWin.h"

// These sizes hold only with 32-bit pointers and, for the print record, byte packing; a build with
// another layout stops here instead of passing wrong records to the system.
static_assert(sizeof(PRINTDLGW) == 66, "the print dialog record is packed");
static_assert(sizeof(PAGESETUPDLGW) == 84, "the page-setup record");

namespace {

constexpr DWORD kPrintFlags =
    PD_PAGENUMS | PD_COLLATE | PD_RETURNDC | PD_USEDEVMODECOPIESANDCOLLATE;
constexpr DWORD kPageSetupFlags = PSD_INHUNDREDTHSOFMILLIMETERS | PSD_DISABLEMARGINS;
// Covers the exception, rounding, precision, infinity and denormal bits, so that restoring the
// control word puts back all of these groups.
constexpr uint32_t kFloatControlMask = _MCW_EM | _MCW_RC | _MCW_PC | _MCW_IC | _MCW_DN;

// The code is compared with dmPaperSize. Sizes are rounded down: A4, code 9, is 2100 by 2970
// tenths of a millimetre, and 2100 * 600 / 254 gives 4960, 2970 * 600 / 254 gives 7015.
struct PaperRow {
    int16_t code;
    int32_t width;
    int32_t height;
};

// 1/600 inch, portrait; codes without a row are Letter.
constexpr PaperRow kPapers[] = {
    {1, 5100, 6600},   {2, 5100, 6600},   {3, 6600, 10200}, {4, 10200, 6600}, {5, 5100, 8400},
    {6, 3300, 5100},   {7, 4500, 6300},   {8, 7015, 9921},  {9, 4960, 7015},  {10, 4960, 7015},
    {11, 3496, 4960},  {12, 5905, 8362},  {13, 4299, 6070}, {14, 5100, 7800}, {15, 5078, 6496},
    {16, 6000, 8400},  {17, 6600, 10200}, {18, 5100, 6600}, {19, 2325, 5325}, {20, 2475, 5700},
    {21, 2700, 6225},  {22, 2700, 6600},  {23, 3000, 6900}, {27, 2598, 5196}, {28, 3826, 5409},
    {29, 7653, 10818}, {30, 5409, 7653},  {31, 2692, 3826}, {32, 2692, 5409}, {33, 5905, 8338},
    {34, 4157, 5905},  {35, 4157, 2952},  {36, 2598, 5433}, {37, 2325, 4500}, {38, 2175, 3900},
    {39, 8925, 6600},  {40, 5100, 7200},  {41, 5100, 7800},
};

// The size arithmetic runs in 64 bits; a result too large for 32 sticks at the limit instead of
// wrapping to the wrong sign.
int32_t ClampToInt32(int64_t value)
{
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Never opens a dialog: it answers only requests for the default printer and reports others as
// cancelled. PD_NOWARNING also keeps the system from showing a message when there is no default
// printer.
BOOL DefaultPrintDialog(PRINTDLGW* record)
{
    if ((record->Flags & PD_RETURNDEFAULT) == 0)
        return FALSE;
    PRINTDLGW quiet = *record;
    quiet.Flags |= PD_NOWARNING;
    const BOOL answer = PrintDlgW(&quiet);
    // The caller gets its own flags back, without the one added here or changes made by the call.
    quiet.Flags = record->Flags;
    *record = quiet;
    return answer;
}

BOOL DefaultPageSetupDialog(PAGESETUPDLGW*) { return FALSE; }

BOOL SystemPrintDialog(PRINTDLGW* record) { return PrintDlgW(record); }
BOOL SystemPageSetupDialog(PAGESETUPDLGW* record) { return PageSetupDlgW(record); }

// With this table in force, page setup is always refused, and a print dialog is refused unless the
// default is asked for. Visible dialogs need KRSetPrintDialogCalls with the system table.
const KRPrintDialogCalls kDefaultDialogs = {DefaultPrintDialog, DefaultPageSetupDialog};
const KRPrintDialogCalls* g_dialogs = nullptr;

const KRPrintDialogCalls& Dialogs() { return g_dialogs ? *g_dialogs : kDefaultDialogs; }

// QUERYESCSUPPORT takes the number of the escape as its input data and answers above 0 when the
// driver supports it.
int SystemEscapeQuery(HDC dc, int32_t escape)
{
    int asked = escape;
    return ExtEscape(dc, QUERYESCSUPPORT, sizeof(asked), reinterpret_cast<LPCSTR>(&asked), 0,
                     nullptr);
}

int SystemPassThrough(HDC dc, const char* block, int32_t size)
{
    return Escape(dc, PASSTHROUGH, size, block, nullptr);
}

const KRPrinterEscapeCalls kSystemEscapes = {SystemEscapeQuery, SystemPassThrough};
const KRPrinterEscapeCalls* g_escapes = nullptr;

const KRPrinterEscapeCalls& Escapes() { return g_escapes ? *g_escapes : kSystemEscapes; }

// Reads the user's default printer as one "device,driver,port" string, empty when none is set.
std::wstring ProfileDeviceEntry()
{
    wchar_t entry[1024] = {};
    GetProfileStringW(L"Windows", L"device", L"", entry, 1024);
    return entry;
}

// The device-names text at a character offset, only when it ends inside the block.
bool NameAt(const wchar_t* units, size_t count, size_t offset, std::wstring& name)
{
    if (offset >= count)
        return false;
    const wchar_t* start = units + offset;
    const size_t room = count - offset;
    size_t length = 0;
    while (length < room && start[length] != L'\0')
        ++length;
    if (length == room)
        return false;
    name.assign(start, length);
    return true;
}

// Keeps a global memory block locked for as long as the object lives. A null handle or a failed
// lock gives null data and size 0, which users test. Copying is barred because two copies would
// unlock twice.
struct LockedGlobal {
    explicit LockedGlobal(HGLOBAL handle)
        : handle(handle), data(handle ? GlobalLock(handle) : nullptr),
          size(data ? GlobalSize(handle) : 0)
    {
    }
    ~LockedGlobal()
    {
        if (data)
            GlobalUnlock(handle);
    }
    LockedGlobal(const LockedGlobal&) = delete;
    LockedGlobal& operator=(const LockedGlobal&) = delete;
    HGLOBAL handle;
    void* data;
    size_t size;
};

// Gives null for an empty or short block. The pointer is good only while the lock object passed in
// is alive.
const DEVMODEW* AsDevMode(const LockedGlobal& block)
{
    // Up to the scale: every field the manager reads.
    if (block.data == nullptr || block.size < offsetof(DEVMODEW, dmScale) + sizeof(short))
        return nullptr;
    return static_cast<const DEVMODEW*>(block.data);
}

// Only WM_INITDIALOG carries the print record, so the hook keeps the manager here for later
// messages. There is one slot, hence one hooked dialog at a time, and the manager's destructor
// clears it.
TWIN_KRPrintManager* g_hookManager = nullptr;
HWND g_hookDialog = nullptr;

void SetNumberText(HWND dialog, int item, uint32_t value)
{
    wchar_t text[16];
    swprintf(text, 16, L"%u", value);
    SetDlgItemTextW(dialog, item, text);
}

} // namespace

// Returns the table installed before, so the caller can put it back; null brings back the quiet
// defaults. Only the pointer is kept, so the table must outlive its use.
const KRPrintDialogCalls* KRSetPrintDialogCalls(const KRPrintDialogCalls* calls)
{
    const KRPrintDialogCalls* before = g_dialogs;
    g_dialogs = calls;
    return before;
}

const KRPrintDialogCalls& KRGetSystemPrintDialogCalls()
{
    static const KRPrintDialogCalls kSystem = {SystemPrintDialog, SystemPageSetupDialog};
    return kSystem;
}

// Works like KRSetPrintDialogCalls, with null selecting the system escapes.
const KRPrinterEscapeCalls* KRSetPrinterEscapeCalls(const KRPrinterEscapeCalls* calls)
{
    const KRPrinterEscapeCalls* before = g_escapes;
    g_escapes = calls;
    return before;
}

// Copies the values along with the dmFields mask, since a value counts only when its bit is set.
KRPaperSettings KRPaperSettingsFrom(const DEVMODEW& mode)
{
    KRPaperSettings settings;
    settings.fields = mode.dmFields;
    settings.paperSize = mode.dmPaperSize;
    settings.paperLength = mode.dmPaperLength;
    settings.paperWidth = mode.dmPaperWidth;
    settings.orientation = mode.dmOrientation;
    settings.scale = mode.dmScale;
    return settings;
}

// Works out the paper size in 1/600 inch and converts it to printer pixels last. Letter in
// landscape at scale 50 starts as 5100 by 6600, is swapped to 6600 by 5100, doubles to 13200 by
// 10200, and at 300 dots per inch ends as 6600 by 5100.
void KRComputePaperSize(const KRPaperSettings& settings, uint16_t resolution, int32_t& width,
                        int32_t& height)
{
    int64_t w = 5100;
    int64_t h = 6600;
    // A paper code takes precedence over explicit measurements: if the code has no row, the result
    // is Letter even when length and width are given.
    if ((settings.fields & DM_PAPERSIZE) != 0) {
        for (const PaperRow& row : kPapers) {
            if (row.code == settings.paperSize) {
                w = row.width;
                h = row.height;
                break;
            }
        }
    } else if ((settings.fields & DM_PAPERLENGTH) != 0 && (settings.fields & DM_PAPERWIDTH) != 0) {
        // Tenths of a millimetre: 254 of them to the inch.
        w = static_cast<int64_t>(settings.paperWidth) * 600 / 254;
        h = static_cast<int64_t>(settings.paperLength) * 600 / 254;
    }
    if ((settings.fields & DM_ORIENTATION) != 0 && settings.orientation == DMORIENT_LANDSCAPE) {
        const int64_t swap = w;
        w = h;
        h = swap;
    }
    // Multiplied first so a scale of 50 doubles exactly; a scale of 0 or below would
    // divide by nothing and is no scale.
    if ((settings.fields & DM_SCALE) != 0 && settings.scale > 0) {
        w = w * 100 / settings.scale;
        h = h * 100 / settings.scale;
    }
    width = ClampToInt32(w * resolution / 600);
    height = ClampToInt32(h * resolution / 600);
}

// Centres the printable area, given in whole millimetres, on the paper and moves it one pixel
// right and down. At 600 dots per inch, 203 mm is 4795 pixels; on paper 5100 wide, left is 305 / 2
// + 1 = 153 and right is 4948.
TKRRect KRComputePageRect(int32_t paperWidth, int32_t paperHeight, int32_t horzSize,
                          int32_t vertSize, uint16_t resolution)
{
    const int32_t printableWidth =
        ClampToInt32(static_cast<int64_t>(horzSize) * 6000 / 254 * resolution / 600);
    const int32_t printableHeight =
        ClampToInt32(static_cast<int64_t>(vertSize) * 6000 / 254 * resolution / 600);
    const int32_t left = (paperWidth - printableWidth) / 2 + 1;
    const int32_t top = (paperHeight - printableHeight) / 2 + 1;
    return TKRRect(left, top, left + printableWidth, top + printableHeight);
}

// Without a usable answer from the device 600 is assumed, which makes the 1/600 inch sizes come
// out unscaled. Larger values stop at the 16-bit limit.
uint16_t KRPrinterResolution(int logPixelsX)
{
    if (logPixelsX <= 0)
        return 600;
    return logPixelsX > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(logPixelsX);
}

uint32_t KRFreeSpaceBytes(uint32_t freeClusters, uint32_t bytesPerSector,
                          uint32_t sectorsPerCluster)
{
    // Beyond 4 GB the 32-bit product would wrap to a small number.
    const uint64_t perCluster = static_cast<uint64_t>(bytesPerSector) * sectorsPerCluster;
    // The test divides, so it cannot overflow itself. With 4096 bytes per cluster the limit is
    // 1048575 clusters; one more makes exactly 4 GB and returns 0xFFFFFFFF.
    if (perCluster != 0 && freeClusters > 0xFFFFFFFFull / perCluster)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(perCluster * freeClusters);
}

// Takes the three names from the device-names block or, if any of them cannot be read, all three
// from the profile entry. The two sources are never mixed.
KRPrinterNames KRPrinterNamesFrom(const void* devNames, size_t size, const wchar_t* profileEntry)
{
    KRPrinterNames names;
    if (devNames != nullptr && size >= sizeof(DEVNAMES)) {
        const DEVNAMES* record = static_cast<const DEVNAMES*>(devNames);
        const wchar_t* units = static_cast<const wchar_t*>(devNames);
        // The offsets in the record count characters from its start, header included, so the block
        // is measured in wide characters as well.
        const size_t count = size / sizeof(wchar_t);
        KRPrinterNames chosen;
        if (NameAt(units, count, record->wDriverOffset, chosen.driver) &&
            NameAt(units, count, record->wDeviceOffset, chosen.device) &&
            NameAt(units, count, record->wOutputOffset, chosen.port))
            return chosen;
    }
    // "device,driver,port"
    const std::wstring entry = profileEntry ? profileEntry : L"";
    // For "Laser,winspool,LPT1:" the commas are at 5 and 14, so the driver is the 8 characters
    // from position 6. With no comma the whole entry is the device, and driver and port stay
    // empty.
    const size_t first = entry.find(L',');
    names.device = entry.substr(0, first);
    if (first != std::wstring::npos) {
        const size_t second = entry.find(L',', first + 1);
        names.driver = entry.substr(first + 1, second == std::wstring::npos ? std::wstring::npos
                                                                            : second - first - 1);
        if (second != std::wstring::npos)
            names.port = entry.substr(second + 1);
    }
    return names;
}

// Fills in device and port even when it returns null. GetModuleHandleW neither loads the driver
// nor adds a reference, so the result is null unless the module is already loaded, and the caller
// must not free it.
HMODULE KRGetPrinterDriver(TWIN_KRPrintManager* manager, std::wstring& device, std::wstring& port)
{
    const std::wstring profile = ProfileDeviceEntry();
    LockedGlobal names(manager ? manager->GetDevNames() : nullptr);
    const KRPrinterNames found = KRPrinterNamesFrom(names.data, names.size, profile.c_str());
    device = found.device;
    port = found.port;
    if (found.driver.empty())
        return nullptr;
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    // A length of MAX_PATH or more means the path did not fit and the buffer cannot be used.
    if (length == 0 || length >= MAX_PATH)
        return nullptr;
    const std::wstring module = std::wstring(folder) + L"\\" + found.driver + L".DRV";
    return GetModuleHandleW(module.c_str());
}

// Opens the default printer once, on the first call, and keeps the answer for the rest of the
// process; a default chosen later is not noticed.
const KRDefaultPrinterProbe& KRProbeDefaultPrinter()
{
    static const KRDefaultPrinterProbe probe = [] {
        KRDefaultPrinterProbe result;
        const std::wstring entry = ProfileDeviceEntry();
        const KRPrinterNames names = KRPrinterNamesFrom(nullptr, 0, entry.c_str());
        if (names.device.empty())
            return result;
        HDC dc = CreateDCW(names.driver.c_str(), names.device.c_str(), nullptr, nullptr);
        if (dc == nullptr)
            return result;
        const uint16_t resolution = KRPrinterResolution(GetDeviceCaps(dc, LOGPIXELSX));
        // The figure is capped: a printer with 600 dots per inch reports 200, one with 180 reports
        // 180.
        result.resolution = resolution > 200 ? 200 : resolution;
        result.available = true;
        DeleteDC(dc);
        return result;
    }();
    return probe;
}

// Runs the extra check box and resolution list of the print dialog. The check box decides whether
// the list is enabled. Returning 0 lets the dialog go on with its own handling of each message.
UINT_PTR CALLBACK KRPrintDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    constexpr int kCheckBox = 1040;
    constexpr int kComboBox = 1041;
    switch (message) {
    case WM_INITDIALOG: {
        const PRINTDLGW* record = reinterpret_cast<const PRINTDLGW*>(lParam);
        // The constructor stored the manager in lCustData, and the system passes the record along
        // with this message.
        g_hookManager =
            record ? reinterpret_cast<TWIN_KRPrintManager*>(record->lCustData) : nullptr;
        g_hookDialog = dialog;
        SendDlgItemMessageW(dialog, kComboBox, CB_LIMITTEXT, 4, 0);
        SendDlgItemMessageW(dialog, kComboBox, CB_SETEXTENDEDUI, TRUE, 0);
        if (g_hookManager == nullptr)
            break;
        const bool checked = g_hookManager->fDialogOption != 0;
        CheckDlgButton(dialog, kCheckBox, checked ? BST_CHECKED : BST_UNCHECKED);
        EnableWindow(GetDlgItem(dialog, kComboBox), checked);
        SetNumberText(dialog, kComboBox, g_hookManager->fDialogResolution);
        break;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == kCheckBox) {
            EnableWindow(GetDlgItem(dialog, kComboBox),
                         IsDlgButtonChecked(dialog, kCheckBox) == BST_CHECKED);
        } else if (LOWORD(wParam) == kComboBox && HIWORD(wParam) == CBN_KILLFOCUS) {
            wchar_t text[16] = {};
            GetDlgItemTextW(dialog, kComboBox, text, 16);
            const long value = std::wcstol(text, nullptr, 10);
            const uint16_t most = g_hookManager ? g_hookManager->fMaxResolution : 0;
            // Checked when the field loses focus, not at each key. With a maximum of 200, "300"
            // becomes 200, and so does "abc", which reads as 0; "150" stays.
            if (value == 0 || value > most)
                SetNumberText(dialog, kComboBox, most);
        }
        break;
    default:
        break;
    }
    return 0;
}

// Prepares both dialog records, allocates the PostScript buffers and loads the default printer.
// The records hold a pointer to this object, so it must stay at one address.
TWIN_KRPrintManager::TWIN_KRPrintManager()
{
    std::memset(&fPrint, 0, sizeof(fPrint));
    fPrint.lStructSize = sizeof(PRINTDLGW);
    fPrint.hwndOwner = GetActiveWindow();
    fPrint.Flags = kPrintFlags;
    fPrint.nFromPage = fPrint.nToPage = fPrint.nMinPage = fPrint.nMaxPage = fPrint.nCopies = 1;
    fPrint.lCustData = reinterpret_cast<LPARAM>(this);

    std::memset(&fPageSetup, 0, sizeof(fPageSetup));
    fPageSetup.lStructSize = sizeof(PAGESETUPDLGW);
    fPageSetup.hwndOwner = GetActiveWindow();
    fPageSetup.Flags = kPageSetupFlags;
    fPageSetup.lCustData = reinterpret_cast<LPARAM>(this);

    const KRDefaultPrinterProbe& probe = KRProbeDefaultPrinter();
    fPrinterAvailable = probe.available;
    fDialogResolution = fMaxResolution = probe.resolution;

    fBuffer = static_cast<char*>(KRAllocate(KRPostscriptBufferSize));
    // Two bytes longer than the stream buffer, for the length that goes in front of each block.
    fBlock = static_cast<char*>(KRAllocate(KRPostscriptBufferSize + 2));
    if (fBuffer == nullptr || fBlock == nullptr) {
        // The destructor does not run when a constructor throws, so the buffer that was allocated
        // is released by hand. No device handles exist yet at this point.
        KRFree(fBuffer);
        KRFree(fBlock);
        KR_THROW(KRErrOutOfMemory);
    }

    // Printer drivers may leave the control word changed.
    const uint32_t word = SaveFloatingPointControl();
    LoadDefaultPrinter();
    RestoreFloatingPointControl(word);
}

TWIN_KRPrintManager::~TWIN_KRPrintManager()
{
    // The context goes first: its trailer still needs the buffer and the DC.
    fContext = nullptr;
    // Keeps a later dialog message from reaching a destroyed manager.
    if (g_hookManager == this)
        g_hookManager = nullptr;
    if (fPrint.hDC != nullptr)
        DeleteDC(fPrint.hDC);
    if (fPrint.hDevMode != nullptr)
        GlobalFree(fPrint.hDevMode);
    if (fPrint.hDevNames != nullptr)
        GlobalFree(fPrint.hDevNames);
    KRFree(fBuffer);
    KRFree(fBlock);
}

// Makes sure there is a device mode to hand to a dialog, if the driver can be asked for its size,
// and writes the chosen orientation into it. When any step fails hDevMode stays null and callers
// carry on without it.
void TWIN_KRPrintManager::PrepareDevMode()
{
    if (fPrint.hDevMode == nullptr) {
        std::wstring device;
        std::wstring port;
        HMODULE driver = KRGetPrinterDriver(this, device, port);
        using ExtDeviceModeProc =
            LONG(WINAPI*)(HWND, HANDLE, void*, char*, char*, void*, char*, WORD);
        auto proc = driver ? reinterpret_cast<ExtDeviceModeProc>(
                                 reinterpret_cast<void*>(GetProcAddress(driver, "ExtDeviceMode")))
                           : nullptr;
        if (proc == nullptr)
            return;
        // With mode 0 and no buffers the driver only reports how many bytes its device mode needs;
        // 0 or less means it has no answer.
        const LONG answer = proc(nullptr, driver, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
        if (answer <= 0)
            return;
        // The record is the wide form whatever size the driver names.
        const size_t size = static_cast<size_t>(answer) > sizeof(DEVMODEW)
                                ? static_cast<size_t>(answer)
                                : sizeof(DEVMODEW);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
        if (block == nullptr)
            return;
        if (auto* mode = static_cast<DEVMODEW*>(GlobalLock(block))) {
            // The block was allocated zeroed, so copying one character less than the field holds
            // leaves the name terminated.
            wcsncpy(mode->dmDeviceName, device.c_str(), CCHDEVICENAME - 1);
            mode->dmSpecVersion = 48;
            mode->dmSize = sizeof(DEVMODEW);
            mode->dmDriverVersion = 0;
            mode->dmDriverExtra = 0;
            // No field is claimed as set, so readers such as KRComputePaperSize fall back to their
            // defaults until something fills the record in.
            mode->dmFields = 0;
            GlobalUnlock(block);
        }
        fPrint.hDevMode = block;
    }
    // An orientation of 0 means none has been chosen, and the printer's own setting is left alone.
    if (fOrientation != 0) {
        LockedGlobal block(fPrint.hDevMode);
        if (block.data != nullptr &&
            block.size >= offsetof(DEVMODEW, dmOrientation) + sizeof(short)) {
            auto* mode = static_cast<DEVMODEW*>(block.data);
            mode->dmFields |= DM_ORIENTATION;
            mode->dmOrientation = fOrientation == 2 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        }
    }
}

// Stores the handles a dialog returned and reads the orientation back, so that IsLandscape follows
// the user's choice. An absent or unknown orientation keeps the previous one. The old handles are
// not freed here, because the record given to the dialog already carried them.
void TWIN_KRPrintManager::TakeDevices(HGLOBAL devMode, HGLOBAL devNames)
{
    {
        LockedGlobal block(devMode);
        if (const DEVMODEW* mode = AsDevMode(block)) {
            if ((mode->dmFields & DM_ORIENTATION) != 0 &&
                (mode->dmOrientation == DMORIENT_PORTRAIT ||
                 mode->dmOrientation == DMORIENT_LANDSCAPE))
                fOrientation = static_cast<uint32_t>(mode->dmOrientation);
        }
    }
    fPrint.hDevMode = devMode;
    fPrint.hDevNames = devNames;
}

KRPrinterNames TWIN_KRPrintManager::CurrentNames()
{
    const std::wstring profile = ProfileDeviceEntry();
    LockedGlobal names(fPrint.hDevNames);
    return KRPrinterNamesFrom(names.data, names.size, profile.c_str());
}

// Rebuilds the device context from the stored names and device mode. The old one is deleted and
// cleared first, so hDC is null if no device is named or the creation fails.
void TWIN_KRPrintManager::RecreatePrinterDC()
{
    if (fPrint.hDC != nullptr)
        DeleteDC(fPrint.hDC);
    fPrint.hDC = nullptr;
    // The chosen printer's names, not the default's: its device mode belongs to it.
    const KRPrinterNames names = CurrentNames();
    if (names.device.empty())
        return;
    LockedGlobal block(fPrint.hDevMode);
    // The system reads the size the record names, driver part included.
    const DEVMODEW* mode = AsDevMode(block);
    // A record that claims more bytes than its block holds would be read past its end; it is
    // dropped, and the printer opens with its own defaults.
    if (mode != nullptr && static_cast<size_t>(mode->dmSize) + mode->dmDriverExtra > block.size)
        mode = nullptr;
    fPrint.hDC = CreateDCW(names.driver.c_str(), names.device.c_str(), nullptr, mode);
}

// Works on a copy of the record, so a cancelled dialog leaves the stored handles and device
// context as they were. On success only the handles and the device context are taken from the
// copy.
bool TWIN_KRPrintManager::ShowPrintDialog()
{
    PrepareDevMode();
    PRINTDLGW record = fPrint;
    // Cleared so that a device context found afterwards is known to come from the dialog.
    record.hDC = nullptr;
    if (!Dialogs().printDialog(&record))
        return false;
    TakeDevices(record.hDevMode, record.hDevNames);
    if (record.hDC != nullptr && record.hDC != fPrint.hDC) {
        if (fPrint.hDC != nullptr)
            DeleteDC(fPrint.hDC);
        fPrint.hDC = record.hDC;
    }
    // The dialog's own device context is replaced as well, so the one in use always comes from the
    // stored names and device mode.
    RecreatePrinterDC();
    return true;
}

bool TWIN_KRPrintManager::ShowPageSetupDialog()
{
    PrepareDevMode();
    PAGESETUPDLGW record = fPageSetup;
    record.Flags = kPageSetupFlags;
    // Both dialogs share one device mode and one set of names, so a paper chosen in page setup is
    // also what the print dialog starts from.
    record.hDevMode = fPrint.hDevMode;
    record.hDevNames = fPrint.hDevNames;
    if (!Dialogs().pageSetupDialog(&record))
        return false;
    TakeDevices(record.hDevMode, record.hDevNames);
    RecreatePrinterDC();
    return true;
}

// Asks for the default printer without showing anything, and does nothing when both handles are
// already there. The flag for this is set only in the copy, so later dialogs are not affected.
void TWIN_KRPrintManager::LoadDefaultPrinter()
{
    if (fPrint.hDevNames != nullptr && fPrint.hDevMode != nullptr)
        return;
    PrepareDevMode();
    PRINTDLGW record = fPrint;
    record.hDC = nullptr;
    record.Flags |= PD_RETURNDEFAULT;
    if (!Dialogs().printDialog(&record))
        return;
    TakeDevices(record.hDevMode, record.hDevNames);
    if (record.hDC != nullptr) {
        if (fPrint.hDC != nullptr)
            DeleteDC(fPrint.hDC);
        fPrint.hDC = record.hDC;
    }
    RecreatePrinterDC();
}

bool TWIN_KRPrintManager::QueryEscape(int32_t escape)
{
    // Below 0 is an error, not support.
    return Escapes().query(fPrint.hDC, escape) > 0;
}

bool TWIN_KRPrintManager::IsPostscriptPrinter() { return QueryEscape(KRPostscriptEscape); }

bool TWIN_KRPrintManager::SupportsPatternRects() { return QueryEscape(KRPatternRectEscape); }

// Without a printer the answer is Letter in 1/600 inch, which matches the 600 that GetResolution
// gives when there is no device context.
void TWIN_KRPrintManager::GetPaperSize(int32_t& width, int32_t& height)
{
    LockedGlobal block(fPrint.hDevMode);
    const DEVMODEW* mode = AsDevMode(block);
    if (fPrint.hDevNames == nullptr || mode == nullptr) {
        width = 5100;
        height = 6600;
        return;
    }
    KRComputePaperSize(KRPaperSettingsFrom(*mode), GetResolution(), width, height);
}

// Leaves the caller's rectangle untouched when no printer is loaded, so the caller must set it
// beforehand, as BeginDocument does.
TKRRect& TWIN_KRPrintManager::GetPageRect(TKRRect& rect)
{
    if (fPrint.hDevNames == nullptr || fPrint.hDevMode == nullptr)
        return rect;
    int32_t width = 0;
    int32_t height = 0;
    GetPaperSize(width, height);
    rect = KRComputePageRect(width, height, GetDeviceCaps(fPrint.hDC, HORZSIZE),
                             GetDeviceCaps(fPrint.hDC, VERTSIZE), GetResolution());
    return rect;
}

uint16_t TWIN_KRPrintManager::GetResolution()
{
    return KRPrinterResolution(fPrint.hDC ? GetDeviceCaps(fPrint.hDC, LOGPIXELSX) : 0);
}

IKRGraphicContext* TWIN_KRPrintManager::GetGraphicContext() { return fContext.Get(); }

bool TWIN_KRPrintManager::HasDefaultPrinter() { return fPrinterAvailable; }

// Only records the choice; it reaches the device mode through PrepareDevMode, the next time a
// dialog is opened.
void TWIN_KRPrintManager::SetLandscape(bool landscape) { fOrientation = landscape ? 2 : 1; }

bool TWIN_KRPrintManager::IsLandscape() { return fOrientation == 2; }

void TWIN_KRPrintManager::ReservedHookA(uint32_t) {}

bool TWIN_KRPrintManager::ReservedHookB(uint32_t) { return false; }

void TWIN_KRPrintManager::SetOptionFlag(bool flag) { fOption = flag ? 1 : 0; }

// Reads the same field that sets the hook's check box when the dialog opens.
bool TWIN_KRPrintManager::GetPrintToFileFlag() { return fDialogOption != 0; }

uint16_t TWIN_KRPrintManager::GetCappedResolution() { return fDialogResolution; }

// Returns the free bytes on the system drive rather than a yes or no, with 0 for a failed query
// and 0xFFFFFFFF when there is more than 32 bits can hold.
uint32_t TWIN_KRPrintManager::HasSpaceForPrintFile()
{
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length < 3 || length >= MAX_PATH)
        return 0;
    // Keeps the first three characters, such as "C:\", since GetDiskFreeSpaceW wants the root of a
    // drive. The length test above makes sure they exist.
    folder[3] = L'\0';
    DWORD sectorsPerCluster = 0;
    DWORD bytesPerSector = 0;
    DWORD freeClusters = 0;
    DWORD clusters = 0;
    if (!GetDiskFreeSpaceW(folder, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
        return 0;
    return KRFreeSpaceBytes(freeClusters, bytesPerSector, sectorsPerCluster);
}

void TWIN_KRPrintManager::GetPrinterName(TKRString& name)
{
    const std::wstring device = CurrentNames().device;
    const std::string text = KRUTF8FromUTF16(device.c_str(), device.size());
    name.SetCString(text.c_str());
}

// An empty mask changes nothing, so the call only reports the current control word.
uint32_t TWIN_KRPrintManager::SaveFloatingPointControl() { return _controlfp(0, 0); }

int32_t TWIN_KRPrintManager::RestoreFloatingPointControl(uint32_t word)
{
    _controlfp(word, kFloatControlMask);
    return 0;
}

// Starts the job and its first page, then makes the context to draw with: PostScript if the driver
// accepts that escape, otherwise the Windows one. The context is made even if the job could not
// start; fDocumentOpen remembers which case it was.
void TWIN_KRPrintManager::BeginDocument()
{
    DOCINFOW document = {};
    document.cbSize = sizeof(DOCINFOW);
    document.lpszDocName = L"Print File";
    fDocumentOpen = StartDocW(fPrint.hDC, &document) > 0;
    fSavedActive = GetActiveWindow();
    if (fDocumentOpen)
        StartPage(fPrint.hDC);

    int32_t width = 0;
    int32_t height = 0;
    GetPaperSize(width, height);
    TKRRect page(0, 0, 0, 0);
    GetPageRect(page);
    if (IsPostscriptPrinter()) {
        KRNewPostscriptGraphicContext(&fContext, this, page.left, height, GetResolution(), 0);
    } else {
        TKRCountedPtr<TKRGraphicContext> windows;
        KRNewWindowsGraphicContext(fPrint.hDC, &windows);
        fContext = windows.Get();
    }
}

void TWIN_KRPrintManager::EndDocument()
{
    // The window may have been destroyed during printing, so the saved handle is tested before
    // use.
    if (fSavedActive != nullptr && IsWindow(fSavedActive)) {
        SetActiveWindow(fSavedActive);
        UpdateWindow(fSavedActive);
    }
    fSavedActive = nullptr;
    // The PostScript context writes its trailer and hands the rest over here.
    fContext = nullptr;
    // Page and document are closed only if StartDocW succeeded, and only after the context is
    // gone, because its last output still belongs to this page.
    if (fDocumentOpen) {
        EndPage(fPrint.hDC);
        EndDoc(fPrint.hDC);
        fDocumentOpen = false;
    }
}

// Gives the new stream both as result and through the argument. Whoever deletes it triggers the
// sending of what is still buffered.
TKRiostream* TWIN_KRPrintManager::NewPostscriptStream(TKRiostream*& stream)
{
    stream = new TWIN_KRPostscriptStream(this);
    return stream;
}

// Sends text of any length in pieces that fit the block buffer; one byte more than the buffer size
// makes two blocks, the second with a single byte. Nothing is sent to a printer without
// PostScript.
void TWIN_KRPrintManager::SendPostscript(const char* text, int32_t count)
{
    if (count <= 0 || !IsPostscriptPrinter())
        return;
    while (count > 0) {
        const int32_t piece = count < KRPostscriptBufferSize ? count : KRPostscriptBufferSize;
        // Each block begins with its length, low byte first: a piece of 300 bytes starts with 44
        // and 1. The buffer size must therefore stay within 16 bits.
        fBlock[0] = static_cast<char>(piece & 0xFF);
        fBlock[1] = static_cast<char>((piece >> 8) & 0xFF);
        std::memcpy(fBlock + 2, text, static_cast<size_t>(piece));
        Escapes().passThrough(fPrint.hDC, fBlock, piece + 2);
        text += piece;
        count -= piece;
    }
}

// Writes into the manager's buffer when there is one, and otherwise allocates its own, which the
// destructor frees.
TWIN_KRPostscriptStream::TWIN_KRPostscriptStream(TWIN_KRPrintManager* manager) : fManager(manager)
{
    char* buffer = manager ? manager->GetPostscriptBuffer() : nullptr;
    if (buffer == nullptr) {
        fOwnBuffer = static_cast<char*>(KRAllocate(KRPostscriptBufferSize));
        if (fOwnBuffer == nullptr)
            KR_THROW(KRErrOutOfMemory);
        buffer = fOwnBuffer;
    }
    InitFromBuffer(buffer, KRPostscriptBufferSize, 0, 0);
}

// Sends what was written since the last overflow, so the manager must outlive the stream. Without
// a manager the rest is dropped.
TWIN_KRPostscriptStream::~TWIN_KRPostscriptStream()
{
    if (fManager != nullptr)
        fManager->SendPostscript(reinterpret_cast<const char*>(fStart), GetOffset());
    KRFree(fOwnBuffer);
}

// Called when the buffer is full: sends its contents and goes back to the start, so the next bytes
// overwrite what was sent instead of being sent twice. A stream without a manager has nowhere to
// send them and throws.
void TWIN_KRPostscriptStream::Overflow()
{
    if (fManager == nullptr)
        KRThrow(KRErrBadParameter, KRPrintManagerFile, KRPostscriptStreamNoManagerLine);
    fManager->SendPostscript(reinterpret_cast<const char*>(fStart), GetOffset());
    Seek(0, 0);
}

// Exceptions from the constructor, such as running out of memory, pass through to the caller,
// unlike in KRNewPlatformWindow.
void KRNewPrintManager(TKRCountedPtr<TKRPrintManager>* manager)
{
    if (manager == nullptr)
        return;
    TKRCountedPtrOut<TKRPrintManager> out(manager);
    out.AdoptNew(new TWIN_KRPrintManager());
}
