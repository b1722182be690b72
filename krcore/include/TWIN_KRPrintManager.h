// The Windows print manager: the print and page-setup dialog records with the chosen
// device mode and names, the printer's device context, one document of one page, and
// the stream that hands PostScript text to the printer through its driver.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <cstddef>
#include <string>

#include "KRPrintManager.h"
#include "KRstrstream.h"

class IKRGraphicContext;

constexpr int32_t KRPostscriptBufferSize = 32512;
constexpr int32_t KRPostscriptEscape = 4115; // POSTSCRIPT_PASSTHROUGH
constexpr int32_t KRPatternRectEscape = 25;  // DRAWPATTERNRECT
constexpr const char* KRPrintManagerFile = "krcore/source/win/WIN_KRPrintManager";
constexpr int32_t KRPostscriptStreamNoManagerLine = 571;

// PrintDlgW and PageSetupDlgW. The defaults never wait for a person: an interactive
// dialog answers "cancelled" at once, and the default-printer query (which shows no
// dialog) goes to the system with its warning box turned off. The program installs
// the system's dialogs (KRGetSystemPrintDialogCalls); tests install scripted ones.
struct KRPrintDialogCalls {
    BOOL (*printDialog)(PRINTDLGW* record);
    BOOL (*pageSetupDialog)(PAGESETUPDLGW* record);
};
// Installs the calls (null: the defaults) and answers those installed before.
const KRPrintDialogCalls* KRSetPrintDialogCalls(const KRPrintDialogCalls* calls);
const KRPrintDialogCalls& KRGetSystemPrintDialogCalls();

// The printer escapes: the support query and the hand-over of one PostScript block
// (its 16-bit little-endian count, then the bytes). Replaceable so that no test sends
// anything to a printer.
struct KRPrinterEscapeCalls {
    int (*query)(HDC dc, int32_t escape);
    int (*passThrough)(HDC dc, const char* block, int32_t size);
};
const KRPrinterEscapeCalls* KRSetPrinterEscapeCalls(const KRPrinterEscapeCalls* calls);

// What of a device mode decides the paper size.
struct KRPaperSettings {
    uint32_t fields = 0; // DM_ bits
    int16_t paperSize = 0;
    int16_t paperLength = 0; // tenths of a millimetre
    int16_t paperWidth = 0;
    int16_t orientation = 0;
    int16_t scale = 0; // percent
};
KRPaperSettings KRPaperSettingsFrom(const DEVMODEW& mode);
// Width and height in printer dots at the resolution.
void KRComputePaperSize(const KRPaperSettings& settings, uint16_t resolution, int32_t& width,
                        int32_t& height);
// The printable area of horzSize x vertSize millimetres, centred on the paper.
TKRRect KRComputePageRect(int32_t paperWidth, int32_t paperHeight, int32_t horzSize,
                          int32_t vertSize, uint16_t resolution);
// LOGPIXELSX as dots per inch: 600 when the device reports none.
uint16_t KRPrinterResolution(int logPixelsX);
// Free clusters x bytes per sector x sectors per cluster, at most 0xFFFFFFFF.
uint32_t KRFreeSpaceBytes(uint32_t freeClusters, uint32_t bytesPerSector,
                          uint32_t sectorsPerCluster);

struct KRPrinterNames {
    std::wstring device;
    std::wstring driver;
    std::wstring port;
};
// From a device-names record of size bytes when there is one that holds them,
// otherwise from the profile's "device,driver,port" entry.
KRPrinterNames KRPrinterNamesFrom(const void* devNames, size_t size, const wchar_t* profileEntry);

class TWIN_KRPrintManager;

// The driver's module (null when it is not loaded); device and port as for a new DC.
HMODULE KRGetPrinterDriver(TWIN_KRPrintManager* manager, std::wstring& device, std::wstring& port);

// Once per process: whether a default printer exists and its resolution, at most 200.
struct KRDefaultPrinterProbe {
    bool available = false;
    uint16_t resolution = 0;
};
const KRDefaultPrinterProbe& KRProbeDefaultPrinter();

// For a print dialog template with check box 1040 and combo box 1041; answers 0.
UINT_PTR CALLBACK KRPrintDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

class TWIN_KRPrintManager : public TKRPrintManager {
public:
    TWIN_KRPrintManager();
    ~TWIN_KRPrintManager() override;

    bool ShowPrintDialog() override;
    bool ShowPageSetupDialog() override;
    void BeginDocument() override;
    TKRiostream* NewPostscriptStream(TKRiostream*& stream) override;
    void EndDocument() override;
    bool IsPostscriptPrinter() override;
    bool SupportsPatternRects() override;
    void GetPaperSize(int32_t& width, int32_t& height) override;
    TKRRect& GetPageRect(TKRRect& rect) override;
    uint16_t GetResolution() override;
    IKRGraphicContext* GetGraphicContext() override;
    bool HasDefaultPrinter() override;
    void SetLandscape(bool landscape) override;
    bool IsLandscape() override;
    void ReservedHookA(uint32_t word) override;
    bool ReservedHookB(uint32_t word) override;
    void SetOptionFlag(bool flag) override;
    bool GetPrintToFileFlag() override;
    uint16_t GetCappedResolution() override;
    uint32_t HasSpaceForPrintFile() override;
    void LoadDefaultPrinter() override;
    void GetPrinterName(TKRString& name) override;
    uint32_t SaveFloatingPointControl() override;
    int32_t RestoreFloatingPointControl(uint32_t word) override;

    HDC GetPrinterDC() const { return fPrint.hDC; }
    HGLOBAL GetDevMode() const { return fPrint.hDevMode; }
    HGLOBAL GetDevNames() const { return fPrint.hDevNames; }
    char* GetPostscriptBuffer() const { return fBuffer; }
    // Sends count bytes of text in passthrough blocks; nothing without passthrough.
    void SendPostscript(const char* text, int32_t count);

private:
    friend UINT_PTR CALLBACK KRPrintDialogHook(HWND, UINT, WPARAM, LPARAM);

    bool QueryEscape(int32_t escape);
    void PrepareDevMode();
    void TakeDevices(HGLOBAL devMode, HGLOBAL devNames);
    void RecreatePrinterDC();
    KRPrinterNames CurrentNames();

    char* fBuffer = nullptr;
    char* fBlock = nullptr; // one passthrough block: count and text
    PRINTDLGW fPrint;
    PAGESETUPDLGW fPageSetup;
    TKRCountedPtr<IKRGraphicContext> fContext;
    uint32_t fOrientation = 0; // 0 not set, 1 portrait, 2 landscape
    bool fPrinterAvailable = false;
    HWND fSavedActive = nullptr;
    uint8_t fOption = 0;
    uint8_t fDialogOption = 0;
    uint16_t fDialogResolution = 0;
    uint16_t fMaxResolution = 0;
    bool fDocumentOpen = false;
};

// A stream over the manager's buffer: what does not fit goes to the printer first.
class TWIN_KRPostscriptStream : public TKRstrstream {
public:
    // Without a manager the stream keeps a buffer of its own and has nowhere to send.
    explicit TWIN_KRPostscriptStream(TWIN_KRPrintManager* manager);
    // Sends what is still buffered.
    ~TWIN_KRPostscriptStream() override;
    void Overflow() override;

private:
    TWIN_KRPrintManager* fManager;
    char* fOwnBuffer = nullptr;
};
