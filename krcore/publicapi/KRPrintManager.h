// The core's interface to printing: the print and page-setup dialogs, one document of
// one page with the graphic context that draws it, and questions about the printer.
// The platform layer fills it in (KRNewPrintManager); here only counting, destruction
// and the two floating-point hooks around a document are real.
#pragma once

#include <cstdint>

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRRect.h"

class IKRGraphicContext;
class TKRiostream;
class TKRString;

class TKRPrintManager : public TKRCountedObject {
public:
    TKRPrintManager() = default;
    ~TKRPrintManager() override;

    // True when the user confirmed; the chosen printer's settings are then kept.
    virtual bool ShowPrintDialog();
    virtual bool ShowPageSetupDialog();
    // Starts a document of one page and makes its graphic context.
    virtual void BeginDocument();
    // Stores a new stream, owned by the caller, in the cell and answers it.
    virtual TKRiostream* NewPostscriptStream(TKRiostream*& stream);
    // Drops the document's graphic context, then ends the page and the document.
    virtual void EndDocument();
    virtual bool IsPostscriptPrinter();
    virtual bool SupportsPatternRects();
    // In printer dots.
    virtual void GetPaperSize(int32_t& width, int32_t& height);
    virtual TKRRect& GetPageRect(TKRRect& rect);
    // Dots per inch.
    virtual uint16_t GetResolution();
    // Without a new reference; null outside a document.
    virtual IKRGraphicContext* GetGraphicContext();
    virtual bool HasDefaultPrinter();
    virtual void SetLandscape(bool landscape);
    virtual bool IsLandscape();
    virtual void ReservedHookA(uint32_t word);
    virtual bool ReservedHookB(uint32_t word);
    virtual void SetOptionFlag(bool flag);
    virtual bool GetPrintToFileFlag();
    virtual uint16_t GetCappedResolution();
    // Free bytes where a print file would go; 0 when unknown.
    virtual uint32_t HasSpaceForPrintFile();
    virtual void LoadDefaultPrinter();
    virtual void GetPrinterName(TKRString& name);
    // Printer drivers may change the floating-point control word: the caller saves it
    // after BeginDocument and restores it after EndDocument. Nothing to keep here.
    virtual uint32_t SaveFloatingPointControl();
    virtual int32_t RestoreFloatingPointControl(uint32_t word);
};

// The platform's manager, stored in the cell with its one reference; what the cell
// held is released first.
void KRNewPrintManager(TKRCountedPtr<TKRPrintManager>* manager);
