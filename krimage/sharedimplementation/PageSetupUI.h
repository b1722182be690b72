// The page-setup panel for printing one image: number fields for the image's place and
// size on the paper (inches) and its resolution (pixels per inch), check boxes, the
// printer's name and a print preview, kept consistent whenever one of them reports a
// change. Paper and placement are in 1/600 inch. The owner gives the document's
// rectangle (its pixels), the caption and the print behaviour.
#pragma once

#include <cstdint>

#include "KRDynamicString.h"
#include "parts/KFNodePart.h"

class TKFPrintBehavior;
class TPrintPreviewPart;

constexpr const char* KRPageSetupSourcePath = "krimage/sharedimplementation/PageSetupUI";
// The question whether to fit an image larger than the printable area, and the caption.
constexpr int16_t KRPageSetupFitDialogID = 11051;
constexpr int16_t KRPageSetupCaptionDialogID = 11052;

class TPageSetupNodePart : public TKFNodePart {
public:
    static const char kClassName[];

    TPageSetupNodePart();
    ~TPageSetupNodePart() override;
    static void Create(TKRCountedPtr<TPageSetupNodePart>& out);

    const char* GetClassName() override;
    // Finds the controls once the record is read.
    void ReadSubParts(TKRiostream& stream) override;
    // Message 5 from a control sets the others; every message then goes to the base.
    using TKFNodePart::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;

    // The controls by part ID: 'LMar', 'TMar', 'DWid', 'DHei', 'HDPI', 'VDPI', 'Pviw',
    // the check boxes 'Prop' (proportional), 'HOff' (header offset), 'SMar' (show
    // margins) and the printer's name 'PNam'. A missing one is left alone.
    void BindChildren();

    void SetDocumentRect(const TKRRect& rect) { fDocument = rect; }
    void SetPaper(const TKRRect& paper) { fPaper = paper; }
    void SetPrintBehavior(TKFPrintBehavior* behavior) { fPrintBehavior = behavior; }
    void SetCaption(const TKRDynamicString& caption) { fCaption = caption; }
    const TKRDynamicString& GetCaption() const { return fCaption; }
    const TKRRect& GetPaper() const { return fPaper; }
    const TKRRect& GetPrintable() const { return fPrintable; }
    const TKRRect& GetMargins() const { return fMargins; }

    void ComputePrintableArea();
    void FitToPage(const TKRRect& area, bool proportional);
    void Centre();
    // The fit question for an image past the printable area, then the position fields
    // kept inside the paper.
    void CheckFit();
    // The print behaviour's page-setup dialog, then the printer's name and paper.
    void PageSetup();
    void EditCaption();
    // The fields' placement in 1/600 inch.
    TKRRect ImageRectFromFields();

protected:
    // The fit question ('Dlog' 11051) run: true when accepted. Throws 0x80010005 at
    // line 546 without the dialog.
    virtual bool AskToFit();
    // The caption dialog ('Dlog' 11052) run over the text: true when accepted, the text
    // then the one typed. Throws 0x80010005 at line 523 without the dialog.
    virtual bool AskForCaption(TKRDynamicString& caption);

private:
    float Field(TKFLeafPart* field) const;
    // Written with notification; a value that is not finite leaves the field as it was.
    void SetField(TKFLeafPart* field, float value);
    bool Checked(TKFLeafPart* box) const;
    float DocumentWidth() const;
    float DocumentHeight() const;
    void ReactTo(uint32_t tag, bool proportional);
    void KeepInside(TKFLeafPart* field, float low, float high);

    TKRCountedPtr<TKFLeafPart> fLeft;
    TKRCountedPtr<TKFLeafPart> fTop;
    TKRCountedPtr<TKFLeafPart> fWidth;
    TKRCountedPtr<TKFLeafPart> fHeight;
    TKRCountedPtr<TKFLeafPart> fHorizontalResolution;
    TKRCountedPtr<TKFLeafPart> fVerticalResolution;
    TKRCountedPtr<TPrintPreviewPart> fPreview;
    TKRCountedPtr<TKFLeafPart> fProportional;
    TKRCountedPtr<TKFLeafPart> fHeaderOffset;
    TKRCountedPtr<TKFLeafPart> fShowMargins;
    TKRCountedPtr<TKFLeafPart> fPrinterName;
    TKRRect fMargins;
    TKRRect fPaper;
    TKRRect fPrintable;
    TKRRect fDocument;
    TKRDynamicString fCaption;
    TKFPrintBehavior* fPrintBehavior;
    // Set while a change is worked out: the fields it writes report back to the panel.
    uint8_t fReacting;
};
