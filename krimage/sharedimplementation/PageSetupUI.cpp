/*
 * Keeps number fields, check boxes and a preview in step when one of them reports a change.
 * HandleMessage passes the sender's tag to ReactTo, then runs CheckFit, and last hands the
 * resulting rectangle to the preview. The fields themselves hold the placement: each step reads
 * them back through Field and writes them through SetField, so the order of the steps matters.
 * fReacting keeps the messages caused by those writes from starting the work again. Divisions by
 * an empty field are let happen, and their results are stopped by a test for finite values.
 */
#include "sharedimplementation/PageSetupUI.h"

#include <cmath>

#include "KRException.h"
#include "KRPrintManager.h"
#include "controls/KFEditTextPart.h"
#include "core/KFCode.h"
#include "core/KFPrintBehavior.h"
#include "parts/KFPartRegistry.h"
#include "sharedimplementation/PrintPreviewPart.h"
#include "windows/KFDialogoidPart.h"

namespace {

constexpr uint32_t kValueChanged = 5;
constexpr uint32_t kReal32 = KFCode("re32");
constexpr float kUnitsPerInch = 600.0f;
constexpr float kHeaderOffset = 0.277f;
constexpr int32_t kLineNoFitDialog = 546;
constexpr int32_t kLineNoCaptionDialog = 523;

int32_t Width(const TKRRect& r) { return r.right - r.left; }
int32_t Height(const TKRRect& r) { return r.bottom - r.top; }

// An empty field gives a division by 0, which is an infinity or, for 0 / 0, a NaN; both fail this
// test.
bool Finite(float v) { return std::isfinite(v); }

// The dialog part of a loaded 'Dlog', or a throw at the line.
void LoadDialog(int16_t id, int32_t line, TKRCountedPtr<TKFLeafPart>& out, IKFDialogPart*& dialog)
{
    KFLoadPartFromResource(KFCode("Dlog"), id, &out, false);
    // The dialog pointer is a second view of the part and holds no reference, so it is good only
    // while out keeps the part.
    dialog = dynamic_cast<IKFDialogPart*>(out.Get());
    if (!out || !dialog) {
        // A part that loaded but is no dialog is closed here, because the throw leaves the caller
        // no chance to do it.
        if (out)
            out->Close();
        KRThrow(KRErrBadParameter, KRPageSetupSourcePath, line);
    }
}

} // namespace

const char TPageSetupNodePart::kClassName[] = "TPageSetupNodePart";

TPageSetupNodePart::TPageSetupNodePart()
    : fMargins(0, 0, 0, 0), fPaper(0, 0, 0, 0), fPrintable(0, 0, 0, 0), fDocument(0, 0, 0, 0),
      fPrintBehavior(nullptr), fReacting(0)
{
}

TPageSetupNodePart::~TPageSetupNodePart()
{
    // The controls are released in reverse order of declaration, while the other members and the
    // base node still exist.
    fPrinterName = nullptr;
    fShowMargins = nullptr;
    fHeaderOffset = nullptr;
    fProportional = nullptr;
    fPreview = nullptr;
    fVerticalResolution = nullptr;
    fHorizontalResolution = nullptr;
    fHeight = nullptr;
    fWidth = nullptr;
    fTop = nullptr;
    fLeft = nullptr;
}

void TPageSetupNodePart::Create(TKRCountedPtr<TPageSetupNodePart>& out)
{
    TKRCountedPtrOut<TPageSetupNodePart>(&out).AdoptNew(new TPageSetupNodePart);
}

const char* TPageSetupNodePart::GetClassName() { return kClassName; }

void TPageSetupNodePart::ReadSubParts(TKRiostream& stream)
{
    // The base reads the children first, since BindChildren looks them up by ID.
    TKFNodePart::ReadSubParts(stream);
    BindChildren();
}

void TPageSetupNodePart::BindChildren()
{
    // The parameter takes exactly four letters and the closing zero, so an ID of another length
    // does not compile.
    const auto find = [this](const char(&id)[5]) {
        return FindPartByIDPtr(static_cast<int32_t>(KFCode(id)), nullptr);
    };
    fLeft = find("LMar");
    fTop = find("TMar");
    fWidth = find("DWid");
    fHeight = find("DHei");
    fHorizontalResolution = find("HDPI");
    fVerticalResolution = find("VDPI");
    // A 'Pviw' part of another type gives null here, just like a missing one, so every use of
    // fPreview tests it first.
    fPreview = dynamic_cast<TPrintPreviewPart*>(find("Pviw"));
    fProportional = find("Prop");
    fHeaderOffset = find("HOff");
    fShowMargins = find("SMar");
    fPrinterName = find("PNam");
}

// ---- the fields

float TPageSetupNodePart::Field(TKFLeafPart* field) const
{
    // A missing field reads as 0. Used as a divisor, it gives a result that the finite tests
    // reject.
    float value = 0.0f;
    if (field)
        field->GetValue(&value, kReal32);
    return value;
}

void TPageSetupNodePart::SetField(TKFLeafPart* field, float value)
{
    if (field && Finite(value))
        field->SetValue(&value, kReal32, true, true);
}

bool TPageSetupNodePart::Checked(TKFLeafPart* box) const
{
    // A missing box counts as not checked: without 'Prop', width and height are changed
    // independently.
    uint8_t value = 0;
    if (box)
        box->GetValue(&value, KFValueTypeBool);
    return value != 0;
}

float TPageSetupNodePart::DocumentWidth() const { return static_cast<float>(Width(fDocument)); }

float TPageSetupNodePart::DocumentHeight() const { return static_cast<float>(Height(fDocument)); }

TKRRect TPageSetupNodePart::ImageRectFromFields()
{
    // Inches become 1/600 inch cut toward zero: 2.5 gives 1500. The limit of 2.0e9 lies just below
    // the largest int32_t, 2147483647.
    const auto units = [](float inches) {
        const float v = inches * kUnitsPerInch;
        // A field far out of range would not fit a coordinate.
        return Finite(v) && std::fabs(v) < 2.0e9f ? static_cast<int32_t>(v) : 0;
    };
    const int32_t left = units(Field(fLeft));
    const int32_t top = units(Field(fTop));
    return TKRRect(left, top, units(Field(fWidth)) + left, units(Field(fHeight)) + top);
}

// ---- messages

uint8_t TPageSetupNodePart::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    // The fields written below report their change back here: that is no new change.
    if (code == kValueChanged && sender && !fReacting) {
        // The writes and dialogs below can run other code that lets go of the panel; this
        // reference keeps it alive until fReacting has been reset.
        TKRCountedPtr<TPageSetupNodePart> keep(this);
        fReacting = 1;
        try {
            const bool proportional = Checked(fProportional);
            if (fPreview)
                fPreview->SetProportional(proportional);
            ReactTo(sender->GetTag(), proportional);
            // CheckFit reads the fields ReactTo has just written and may change them again, so the
            // preview gets its rectangle only afterwards.
            CheckFit();
            if (fPreview) {
                fPreview->SetShowMargins(Checked(fShowMargins));
                fPreview->SetImageRect(ImageRectFromFields());
            }
        } catch (...) {
            // Without this reset, a throw such as the one for a missing dialog would leave the
            // panel ignoring all later changes.
            fReacting = 0;
            throw;
        }
        fReacting = 0;
    }
    return TKFNodePart::HandleMessage(code, sender, data);
}

// Each size case takes the changed control as given and derives the rest from resolution = pixels
// / inches. With p set, both directions share one resolution, which keeps the document's
// proportions.
void TPageSetupNodePart::ReactTo(uint32_t tag, bool p)
{
    const float docW = DocumentWidth(), docH = DocumentHeight();
    switch (tag) {
    case KFCode("CptT"):
        EditCaption();
        return;
    case KFCode("DHei"): {
        // For a document of 1200 by 900 pixels, a height of 3 inches gives 300; with p the width
        // then becomes 1200 / 300 = 4 inches. A height of 0 gives no finite result and changes
        // nothing.
        const float dpi = docH / Field(fHeight);
        if (!Finite(dpi))
            return;
        SetField(fVerticalResolution, dpi);
        if (p) {
            SetField(fHorizontalResolution, dpi);
            SetField(fWidth, docW / dpi);
        }
        return;
    }
    case KFCode("DWid"): {
        const float dpi = docW / Field(fWidth);
        if (!Finite(dpi))
            return;
        SetField(fHorizontalResolution, dpi);
        if (p) {
            SetField(fVerticalResolution, dpi);
            SetField(fHeight, docH / dpi);
        }
        return;
    }
    case KFCode("HDPI"): {
        // No early return is needed here: a resolution of 0 makes the width infinite or NaN, and
        // SetField then leaves the old width.
        const float dpi = Field(fHorizontalResolution);
        SetField(fWidth, docW / dpi);
        if (p) {
            SetField(fVerticalResolution, dpi);
            SetField(fHeight, docH / dpi);
        }
        return;
    }
    case KFCode("VDPI"): {
        const float dpi = Field(fVerticalResolution);
        SetField(fHeight, docH / dpi);
        if (p) {
            SetField(fHorizontalResolution, dpi);
            SetField(fWidth, docW / dpi);
        }
        return;
    }
    case KFCode("FulP"):
        // The order matters: FitToPage needs the area just computed, and Centre reads the sizes
        // FitToPage has written.
        ComputePrintableArea();
        FitToPage(fPrintable, p);
        Centre();
        return;
    case KFCode("Cntr"):
        Centre();
        return;
    case KFCode("PSet"):
        PageSetup();
        return;
    case KFCode("Pviw"): {
        if (!fPreview)
            return;
        // The preview works in 1/600 inch, so a rectangle 2400 wide sets the width field to 4
        // inches.
        TKRRect r;
        fPreview->GetImageRect(r);
        const float width = static_cast<float>(Width(r)) / kUnitsPerInch;
        const float height = static_cast<float>(Height(r)) / kUnitsPerInch;
        SetField(fLeft, static_cast<float>(r.left) / kUnitsPerInch);
        SetField(fTop, static_cast<float>(r.top) / kUnitsPerInch);
        SetField(fWidth, width);
        SetField(fHeight, height);
        const float dpi = docW / width;
        SetField(fHorizontalResolution, dpi);
        // With p the width alone decides both resolutions; the preview was told of the
        // proportional setting before its rectangle is read here.
        SetField(fVerticalResolution, p ? dpi : docH / height);
        return;
    }
    // Other tags, such as those of the margin fields, need nothing derived, but HandleMessage
    // still runs CheckFit and updates the preview for them.
    default:
        return;
    }
}

// ---- the steps

void TPageSetupNodePart::ComputePrintableArea()
{
    // Both rectangles start afresh from the paper, so nothing from an earlier call adds up.
    fPrintable = fPaper;
    fMargins = TKRRect(0, 0, 0, 0);
    if (Checked(fHeaderOffset)) {
        fPrintable.top = static_cast<int32_t>(static_cast<float>(fPrintable.top) + kHeaderOffset);
        fMargins.top = static_cast<int32_t>(static_cast<float>(fMargins.top) + kHeaderOffset);
    }
}

void TPageSetupNodePart::FitToPage(const TKRRect& area, bool proportional)
{
    const float w = static_cast<float>(Width(area)), h = static_cast<float>(Height(area));
    float width = w / kUnitsPerInch;
    float height = h / kUnitsPerInch;
    if (proportional) {
        const float a = DocumentWidth() / DocumentHeight();
        // No ratio, or no area to compare it with: the sizes stay.
        if (!Finite(a) || !(a > 0.0f) || !(h > 0.0f))
            return;
        // The side that fills up first decides. For an area of 4800 by 6600 and a document of 1200
        // by 900, 0.73 is not above 1.33, so the width fills 8 inches and the height becomes 8 /
        // 1.33 = 6; both resolutions are then 150.
        if (w / h > a) {
            height = h / kUnitsPerInch;
            width = a * h / kUnitsPerInch;
        } else {
            width = w / kUnitsPerInch;
            height = w / kUnitsPerInch / a;
        }
    }
    const float horizontal = DocumentWidth() / width;
    const float vertical = DocumentHeight() / height;
    // Both results are tested before the first write, so a fit is never half applied; an empty
    // paper, for example, leaves all four fields alone.
    if (!Finite(horizontal) || !Finite(vertical))
        return;
    SetField(fWidth, width);
    SetField(fHeight, height);
    SetField(fHorizontalResolution, horizontal);
    SetField(fVerticalResolution, vertical);
}

void TPageSetupNodePart::Centre()
{
    // On paper 5100 wide (8.5 inches) an image of 4 inches gets a left of 2.25. An image wider
    // than the paper gets a negative position.
    SetField(fLeft, (static_cast<float>(Width(fPaper)) / kUnitsPerInch - Field(fWidth)) * 0.5f);
    SetField(fTop, (static_cast<float>(Height(fPaper)) / kUnitsPerInch - Field(fHeight)) * 0.5f);
    Invalidate();
}

void TPageSetupNodePart::KeepInside(TKFLeafPart* field, float low, float high)
{
    if (!field || !Finite(low) || !Finite(high))
        return;
    // Only an edit text takes the range for later typing; any other kind of field just has its
    // present value corrected below.
    if (auto* text = dynamic_cast<TKFEditTextPart*>(field))
        text->SetRange(low, high);
    float nearest = 0.0f;
    if (!KFInRangeFloat(Field(field), low, high, &nearest))
        SetField(field, nearest);
}

void TPageSetupNodePart::CheckFit()
{
    ComputePrintableArea();
    const TKRRect r = ImageRectFromFields();
    // Only sizes are compared here, as a wrong position is put right below without asking. The
    // question runs only when one side is too large, and a refusal keeps the sizes.
    if ((Width(fPrintable) < Width(r) || Height(fPrintable) < Height(r)) && AskToFit()) {
        FitToPage(fPrintable, Checked(fProportional));
        Centre();
    }
    // The width is read again, so the limit follows a fit just made: 8.5 inches of paper without
    // margins and a 4 inch image allow a left from 0 to 4.5.
    KeepInside(fLeft, static_cast<float>(fMargins.left) / kUnitsPerInch,
               static_cast<float>(Width(fPaper) - fMargins.right) / kUnitsPerInch - Field(fWidth));
    KeepInside(fTop, static_cast<float>(fMargins.top) / kUnitsPerInch,
               static_cast<float>(Height(fPaper) - fMargins.bottom) / kUnitsPerInch -
                   Field(fHeight));
}

bool TPageSetupNodePart::AskToFit()
{
    TKRCountedPtr<TKFLeafPart> part;
    IKFDialogPart* dialog = nullptr;
    LoadDialog(KRPageSetupFitDialogID, kLineNoFitDialog, part, dialog);
    const bool accepted = dialog->Run();
    dialog->CloseDialog();
    return accepted;
}

bool TPageSetupNodePart::AskForCaption(TKRDynamicString& caption)
{
    TKRCountedPtr<TKFLeafPart> part;
    IKFDialogPart* dialog = nullptr;
    LoadDialog(KRPageSetupCaptionDialogID, kLineNoCaptionDialog, part, dialog);
    TKFLeafPart* text = part->FindPartByIDPtr(static_cast<int32_t>(KFCode("Ctxt")), nullptr);
    if (text)
        text->SetValue(&caption, KFValueTypeString, true, false);
    const bool accepted = dialog->Run();
    // The text is fetched before the dialog is closed, and only on acceptance, so a cancelled
    // dialog leaves the caller's string as it was.
    if (accepted && text)
        text->GetValue(&caption, KFValueTypeString);
    dialog->CloseDialog();
    return accepted;
}

void TPageSetupNodePart::EditCaption()
{
    // The dialog edits a copy, so a cancel or a throw leaves fCaption untouched.
    TKRDynamicString caption = fCaption;
    if (AskForCaption(caption))
        fCaption = caption;
}

void TPageSetupNodePart::PageSetup()
{
    if (!fPrintBehavior)
        return;
    fPrintBehavior->PageSetup();
    if (TKRPrintManager* manager = fPrintBehavior->GetPrintManager()) {
        TKRDynamicString name;
        manager->GetPrinterName(name);
        if (fPrinterName) {
            TKRDynamicString shown;
            fPrinterName->GetValue(&shown, KFValueTypeString);
            // An unchanged name is not written again, and a new one is set without notification,
            // so it starts no reaction in the panel.
            if (!(shown == name))
                fPrinterName->SetValue(&name, KFValueTypeString, true, false);
        }
        const uint16_t resolution = manager->GetResolution();
        TKRRect page;
        manager->GetPageRect(page);
        // Without a resolution the paper cannot be had in 1/600 inch.
        if (resolution > 0) {
            // The page rectangle is in printer pixels: at 300 per inch the factor is 2, and a page
            // 2550 wide becomes 5100.
            const float factor = kUnitsPerInch / static_cast<float>(resolution);
            // Adding 0.5 and taking the floor rounds to the nearest unit for negative edges too:
            // at 360 per inch, -25 becomes -41.67 and then -42, where a plain cast would give -41.
            const auto at = [factor](int32_t v) {
                return static_cast<int32_t>(std::floor(static_cast<float>(v) * factor + 0.5f));
            };
            fPaper = TKRRect(at(page.left), at(page.top), at(page.right), at(page.bottom));
        }
    }
    // This also runs when no new paper was obtained; the preview then gets the previous one again.
    if (fPreview)
        fPreview->SetPage(fPaper);
}
