/*
 * Runs the image editor's window. It keeps the picture as two planes, colour and mask, and merges
 * them into a composite for saving, resizing and the composite view. Loaded, pasted and resized
 * pixels go through SetPlane, which brings both planes to one size; Refresh then hands the plane
 * in view to the pixel editor, which paints straight into it, so a save needs no copying back.
 * Messages from that editor and from the controls meet in HandleMessage, which notes changes and
 * keeps the two in step. Until ReadSubParts has found the controls, and after Disconnect, the
 * window works on its planes alone.
 */
#include "editors/images/QMUIImageEditor.h"

#include "KRException.h"
#include "KRMemMgr.h"
#include "KRMenuBar.h"
#include "KROffscreen.h"
#include "KRResourceFile.h"
#include "KRUIImage.h"
#include "controls/KFColorPart.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFStaticTextPart.h"
#include "core/KFApplication.h"
#include "core/KFCode.h"
#include "core/KFStandardActions.h"
#include "core/QMClassRegistrations.h"
#include "editors/images/QMPixelEditPart.h"
#include "editors/images/QMUIImageData.h"
#include "parts/KFClipboard.h"
#include "parts/KFStandardClippings.h"

namespace {

// The part IDs by which ReadSubParts finds the controls and HandleMessage tells their messages
// apart. They are unsigned here and cast to int32_t for the lookup.
constexpr uint32_t kEditorID = KFCode("IEdt");
constexpr uint32_t kRatioID = KFCode("Rtio");
constexpr uint32_t kInkID = KFCode("InkC");
constexpr uint32_t kEraserID = KFCode("ErsC");
constexpr uint32_t kWidthID = KFCode("SizX");
constexpr uint32_t kHeightID = KFCode("SizY");
constexpr uint32_t kToolSelectorID = KFCode("Edit");
constexpr uint32_t kViewSelectorID = KFCode("Disp");
constexpr uint32_t kIconType = KFCode("CICN");
constexpr int32_t kIconIDPart = 3;
// A window without its own class loaded: no line of its own.
constexpr int32_t kLineNoWindow = 0;

// The tool selector's values, by tool.
struct ToolCode {
    uint32_t code;
    int32_t tool;
};
// HandleMessage looks the selector's code up here; a code that is not listed leaves the tool as it
// was. QMPixelToolNone has no entry because SetViewMode sets it itself for the composite.
constexpr ToolCode kTools[] = {
    {KFCode("Pncl"), QMPixelToolPencil}, {KFCode("Eras"), QMPixelToolEraser},
    {KFCode("Drop"), QMPixelToolPicker}, {KFCode("Buck"), QMPixelToolBucket},
    {KFCode("Zoom"), QMPixelToolZoom},   {KFCode("SelT"), QMPixelToolSelection},
};

// An offscreen deleted however the scope ends.
struct TOwnedOffscreen {
    // Meant for temporaries handed to SetPlane, which copies from them and leaves them to the
    // caller.
    explicit TOwnedOffscreen(TKROffscreen* o) : offscreen(o) {}
    ~TOwnedOffscreen() { delete offscreen; }
    TOwnedOffscreen(const TOwnedOffscreen&) = delete;
    TOwnedOffscreen& operator=(const TOwnedOffscreen&) = delete;
    TKROffscreen* offscreen;
};

// A plane over an offscreen it owns (null leaves the plane empty).
void MakePlane(TKROffscreen* offscreen, TKRCountedPtr<TKRUIImage>& out)
{
    // The old plane is let go before the new one is made, so pixels borrowed from it must have
    // been read by now, as FitPlane does.
    out = nullptr;
    if (!offscreen)
        return;
    try {
        TKRCountedPtrOut<TKRUIImage>(&out).AdoptNew(
            new TKRUIImage(offscreen, false, KRNoTintIndex));
    } catch (const TKRException&) {
        // No image has taken the offscreen over when this is reached, so nothing else would free
        // it.
        delete offscreen;
        throw;
    }
}

TKROffscreen* PlanePixels(const TKRCountedPtr<TKRUIImage>& plane)
{
    // Borrowed from the plane: not to be deleted, nor used once the plane has been replaced.
    return plane ? plane->GetOffscreen() : nullptr;
}

// The plane refitted to the size, its old pixels at the origin, the rest in the pixel.
void FitPlane(TKRCountedPtr<TKRUIImage>& plane, const TKRRect& bounds, uint32_t fill)
{
    TKROffscreen* old = PlanePixels(plane);
    if (old && QMPixelBounds(old) == bounds)
        return;
    // When this fails the plane keeps its old size; Composite can cope with a mask smaller than
    // the colour.
    TKROffscreen* fitted = QMNewPixelOffscreen(bounds.right, bounds.bottom);
    if (!fitted)
        return;
    QMFillPixels(fitted, fill);
    if (old)
        QMCopyPixels(old, QMPixelBounds(old), fitted, TKRPoint(0, 0));
    MakePlane(fitted, plane);
}

// Null without an application, which Copy and Paste take as nothing to do.
IKFClipboard* ApplicationClipboard()
{
    TKFApplication* application = KFGetApplication();
    return application ? application->GetClipboard() : nullptr;
}

} // namespace

void QMZoomText(float factor, TKRString& out)
{
    TKRDynamicString number;
    if (factor >= 1.0f) {
        number.SetInteger(int32_t(factor));
        out = number;
        out.Append(TKRDynamicString(":1"));
    } else {
        number.SetInteger(factor > 0.0f ? int32_t(1.0f / factor) : 0);
        out = TKRDynamicString("1:");
        out.Append(number);
    }
}

// ---- the editor

QMUIImageEditor::QMUIImageEditor(QMDocument* document, QMResourceDatabase* node,
                                 const TKRString& title)
    : QMEditor(document, node, title)
{
}

QMUIImageEditor::~QMUIImageEditor() = default;

void QMUIImageEditor::CreateEditorWindow(TKRCountedPtr<TQMEditorWindow>& out)
{
    // Cleared first, so the caller holds no earlier window if loading throws.
    out = nullptr;
    TKRCountedPtr<TQMUIImageEditorInterface> window;
    LoadTitledWindow(QMUIImageWindowID, QMUIImageEditorSourcePath, kLineNoWindow, window);
    out = window.Get();
}

// ---- the icon dialog

const char TGetCICNResIDDialog::kClassName[] = "TGetCICNResIDDialog";

TGetCICNResIDDialog::TGetCICNResIDDialog() : fConfirmed(0) {}

TGetCICNResIDDialog::~TGetCICNResIDDialog() = default;

void TGetCICNResIDDialog::Create(TKRCountedPtr<TGetCICNResIDDialog>& out)
{
    TKRCountedPtrOut<TGetCICNResIDDialog>(&out).AdoptNew(new TGetCICNResIDDialog);
}

const char* TGetCICNResIDDialog::GetClassName() { return kClassName; }

bool TGetCICNResIDDialog::RunForID()
{
    // Kept for GetResourceID, which ignores the field unless the dialog was confirmed.
    fConfirmed = Run();
    return fConfirmed != 0;
}

// 0 stands for no choice: the dialog was not confirmed, has no ID field, or holds a 0. To be
// called after RunForID and while the dialog is still open, since the number is read from the
// field itself.
int16_t TGetCICNResIDDialog::GetResourceID()
{
    TKFLeafPart* field = FindPartByIDPtr(kIconIDPart, nullptr);
    if (!fConfirmed || !field)
        return 0;
    int16_t id = 0;
    field->AsPart()->GetValue(&id, KFValueTypeInt16);
    return id;
}

// ---- the window

const char TQMUIImageEditorInterface::kClassName[] = "TQMUIImageEditorInterface";

// The tool is only remembered here; ReadSubParts passes it on once there is a pixel editor to take
// it.
TQMUIImageEditorInterface::TQMUIImageEditorInterface()
    : fViewMode(QMUIImageViewColour), fTool(QMPixelToolPencil), fSaveForm(QMUIImageSaveColour)
{
}

TQMUIImageEditorInterface::~TQMUIImageEditorInterface() = default;

void TQMUIImageEditorInterface::Create(TKRCountedPtr<TQMUIImageEditorInterface>& out)
{
    TKRCountedPtrOut<TQMUIImageEditorInterface>(&out).AdoptNew(new TQMUIImageEditorInterface);
}

const char* TQMUIImageEditorInterface::GetClassName() { return kClassName; }

// A missing part throws with the caller's line, which tells the absent control apart from the
// others, so callers need no test for null.
TKFLeafPart* TQMUIImageEditorInterface::FindControl(uint32_t id, int32_t line)
{
    TKFLeafPart* part = FindPartByIDPtr(int32_t(id), nullptr);
    if (!part)
        KRThrow(KRErrBadParameter, QMUIImageEditorSourcePath, line);
    return part;
}

// Checks the class where FindControl checks the presence. Both are given the same line, so a part
// of the wrong class is reported just like a missing one.
template <class T> static T* Require(TKFLeafPart* part, int32_t line)
{
    T* typed = dynamic_cast<T*>(part);
    if (!typed)
        KRThrow(KRErrBadParameter, QMUIImageEditorSourcePath, line);
    return typed;
}

void TQMUIImageEditorInterface::ReadSubParts(TKRiostream& stream)
{
    // The base reads the sub-parts in; before that there is nothing to look up.
    TQMEditorWindow::ReadSubParts(stream);
    fEditor = Require<TQMPixelEditPart>(FindControl(kEditorID, QMUIImageEditorLineNoEditor),
                                        QMUIImageEditorLineNoEditor);
    fRatio = Require<TKFStaticTextPart>(FindControl(kRatioID, QMUIImageEditorLineNoRatio),
                                        QMUIImageEditorLineNoRatio);
    fInk = Require<TKFColorPart>(FindControl(kInkID, QMUIImageEditorLineNoInk),
                                 QMUIImageEditorLineNoInk);
    fEraser = Require<TKFColorPart>(FindControl(kEraserID, QMUIImageEditorLineNoEraser),
                                    QMUIImageEditorLineNoEraser);
    fWidth = Require<TKFEditTextPart>(FindControl(kWidthID, QMUIImageEditorLineNoWidth),
                                      QMUIImageEditorLineNoWidth);
    fHeight = Require<TKFEditTextPart>(FindControl(kHeightID, QMUIImageEditorLineNoHeight),
                                       QMUIImageEditorLineNoHeight);
    // Unlike the six parts above, the selector may be absent. It is set to the pencil without a
    // report, so HandleMessage does not pass the tool on and SetTool is called directly below.
    if (TKFLeafPart* selector = FindPartByIDPtr(int32_t(kToolSelectorID), nullptr)) {
        const int32_t pencil = int32_t(KFCode("Pncl"));
        selector->AsPart()->SetValue(&pencil, KFValueTypeAction, true, false);
    }
    fEditor->SetTool(fTool);
}

void TQMUIImageEditorInterface::Disconnect()
{
    // The base disconnects while the controls are still held. The methods that use them afterwards
    // test for null.
    TQMEditorWindow::Disconnect();
    fEditor = nullptr;
    fRatio = nullptr;
    fInk = nullptr;
    fEraser = nullptr;
    fWidth = nullptr;
    fHeight = nullptr;
}

// ---- the bytes

bool TQMUIImageEditorInterface::TakeImage(const void* bytes, uint32_t size)
{
    int32_t form = fSaveForm;
    TOwnedOffscreen parsed(QMParseUIImage(bytes, size, form));
    if (!parsed.offscreen)
        return false;
    fSaveForm = form;
    // Reached only after a good parse, so bad bytes leave the old picture and save form in place.
    // Dropping both planes makes sure that nothing of the old picture is carried into the new one.
    fColour = nullptr;
    fMask = nullptr;
    SetPlane(parsed.offscreen, QMUIImageViewComposite);
    return true;
}

void TQMUIImageEditorInterface::LoadData(const void* bytes, uint32_t size)
{
    if (!TakeImage(bytes, size))
        KRThrow(KRErrBadParameter, QMUIImageEditorSourcePath, QMUIImageEditorLineBadData);
    Refresh();
    if (fEditor) {
        // Black ink and a white eraser after each load. The editor reports both colours up the
        // chain, and HandleMessage copies them into the colour controls.
        fEditor->SetInkColor(TKRColorRGB16(0, 0, 0));
        fEditor->SetEraserColor(TKRColorRGB16(0xFFFF, 0xFFFF, 0xFFFF));
    }
}

// The composite is built afresh whatever the view shows, so saving from the mask view still
// includes the colours. Without a colour plane the result is null and the size 0. The caller frees
// the bytes with KRFree.
void* TQMUIImageEditorInterface::GetData(uint32_t& size)
{
    size = 0;
    TKRCountedPtr<TKRUIImage> composite;
    Composite(composite);
    if (!composite || !composite->GetOffscreen())
        return nullptr;
    void* bytes = QMWriteUIImage(composite->GetOffscreen(), fSaveForm, size);
    // Steps taken before the bytes were fetched can no longer be undone.
    ClearHistory();
    return bytes;
}

// ---- the planes

void TQMUIImageEditorInterface::SetPlane(TKROffscreen* offscreen, uint32_t kind)
{
    // The offscreen is read and copied, not kept, so it stays the caller's to delete.
    if (!offscreen || !QMPixelRow(offscreen, 0))
        return;
    const TKRRect bounds = QMPixelBounds(offscreen);
    // The composite kind replaces both planes from one source. A single kind replaces its own
    // plane, and the other is refitted at the end so that the sizes agree.
    const bool colour = kind == QMUIImageViewComposite || kind == QMUIImageViewColour;
    const bool mask = kind == QMUIImageViewComposite || kind == QMUIImageViewMask;
    // The copy keeps the source's alpha bytes, but they carry no meaning here: Composite
    // overwrites them from the mask plane.
    if (colour)
        MakePlane(QMCopyPixelRect(offscreen, bounds), fColour);
    if (mask) {
        // The mask value is exactly 255 minus the alpha, so that the composite gives
        // every alpha back.
        TKROffscreen* grey = QMNewPixelOffscreen(bounds.right, bounds.bottom);
        if (grey) {
            for (int32_t y = 0; y < bounds.bottom; ++y) {
                const uint32_t* from = QMPixelRow(offscreen, y);
                uint32_t* to = QMPixelRow(grey, y);
                for (int32_t x = 0; x < bounds.right; ++x) {
                    // An alpha of 64 gives 191, stored as the opaque grey 0xFFBFBFBF; Composite
                    // makes 255 - 191 = 64 of it again.
                    const uint32_t value = 255u - (from[x] >> 24);
                    to[x] = 0xFF000000u | (value * 0x010101u);
                }
            }
        }
        MakePlane(grey, fMask);
    }
    // Where the refitted plane grows, the mask gets 0, which Composite reads as opaque, and the
    // colour gets white.
    if (kind == QMUIImageViewColour)
        FitPlane(fMask, bounds, 0);
    else if (kind == QMUIImageViewMask)
        FitPlane(fColour, bounds, 0xFFFFFFFF);
}

// Makes a new image on each call, so the planes stay untouched and later strokes do not show in an
// earlier composite. Without a colour plane out stays null; without a mask plane the result is
// opaque.
void TQMUIImageEditorInterface::Composite(TKRCountedPtr<TKRUIImage>& out)
{
    out = nullptr;
    TKROffscreen* colour = PlanePixels(fColour);
    TKROffscreen* mask = PlanePixels(fMask);
    if (!colour)
        return;
    TKROffscreen* composite = QMCopyPixelRect(colour, QMPixelBounds(colour));
    if (!composite)
        return;
    const int32_t width = composite->GetWidth();
    for (int32_t y = 0; y < composite->GetHeight(); ++y) {
        uint32_t* row = QMPixelRow(composite, y);
        const uint32_t* masks = QMPixelRow(mask, y);
        const int32_t maskWidth = mask ? mask->GetWidth() : 0;
        for (int32_t x = 0; x < width; ++x) {
            // The lowest byte stands for the grey, so a coloured stroke in the mask view counts by
            // its blue alone. Rows and columns past the mask's edge take 0 and come out opaque.
            const uint32_t value = masks && x < maskWidth ? masks[x] & 0xFF : 0;
            row[x] = ((255u - value) << 24) | (row[x] & 0xFFFFFF);
        }
    }
    try {
        TKRCountedPtrOut<TKRUIImage>(&out).AdoptNew(new TKRUIImage(composite, true, KRNoTintIndex));
    } catch (const TKRException&) {
        // The failed image did not take the composite over, so it is deleted before the exception
        // goes on.
        delete composite;
        throw;
    }
}

// Needed after the planes are replaced: until then the editor still holds the old image and would
// paint into that.
void TQMUIImageEditorInterface::Refresh()
{
    if (fEditor) {
        if (fViewMode == QMUIImageViewComposite) {
            // This pointer may end with the block, because the pixel editor keeps a counted one of
            // its own.
            TKRCountedPtr<TKRUIImage> composite;
            Composite(composite);
            fEditor->SetImage(composite.Get());
        } else if (fViewMode == QMUIImageViewColour) {
            fEditor->SetImage(fColour.Get());
        } else if (fViewMode == QMUIImageViewMask) {
            fEditor->SetImage(fMask.Get());
        }
    }
    // The fields show the colour plane's size in the mask view too, and 0 by 0 without a picture.
    TKROffscreen* colour = PlanePixels(fColour);
    if (fWidth)
        fWidth->SetValueAsInt32(colour ? colour->GetWidth() : 0, true);
    if (fHeight)
        fHeight->SetValueAsInt32(colour ? colour->GetHeight() : 0, true);
}

// The composite is a throwaway merge and strokes on it would not reach the planes, so it is shown
// read-only and without a tool. fTool is left alone, which brings the chosen tool back with the
// next plane view. An unknown kind is stored but leaves the pixel editor as it is.
void TQMUIImageEditorInterface::SetViewMode(uint32_t kind)
{
    fViewMode = kind;
    if (!fEditor)
        return;
    if (kind == QMUIImageViewComposite) {
        TKRCountedPtr<TKRUIImage> composite;
        Composite(composite);
        fEditor->SetImage(composite.Get());
        fEditor->SetTool(QMPixelToolNone);
        fEditor->SetReadOnly(true);
    } else if (kind == QMUIImageViewColour || kind == QMUIImageViewMask) {
        fEditor->SetImage(kind == QMUIImageViewColour ? fColour.Get() : fMask.Get());
        fEditor->SetTool(fTool);
        fEditor->SetReadOnly(false);
    }
}

// The new offscreen is made before the planes are touched, so a refused size or a failed
// allocation leaves the picture as it was. The caller has to call Refresh afterwards.
bool TQMUIImageEditorInterface::Resize(int32_t width, int32_t height)
{
    if (width < 1 || height < 1)
        return false;
    TOwnedOffscreen resized(QMNewPixelOffscreen(width, height));
    if (!resized.offscreen)
        return false;
    // White with alpha 255, so the area added at the right and bottom is white in the colour plane
    // and 0 in the mask.
    QMFillPixels(resized.offscreen, 0xFFFFFFFF);
    TKRCountedPtr<TKRUIImage> composite;
    Composite(composite);
    if (TKROffscreen* old = composite ? composite->GetOffscreen() : nullptr) {
        // The overlap is kept from the top-left corner: 4 by 4 resized to 6 by 2 copies 4 by 2,
        // cuts two rows and adds two white columns.
        const int32_t w = old->GetWidth() < width ? old->GetWidth() : width;
        const int32_t h = old->GetHeight() < height ? old->GetHeight() : height;
        QMCopyPixels(old, TKRRect(0, 0, w, h), resized.offscreen, TKRPoint(0, 0));
    }
    SetPlane(resized.offscreen, QMUIImageViewComposite);
    return true;
}

// Changes one side and keeps the other, which is read from the colour plane and not from its
// field, so an unfinished entry there has no effect. In a 32 by 32 picture, 48 as the width gives
// 48 by 32; a 0 is refused by Resize and the field goes back to 32.
void TQMUIImageEditorInterface::ResizeFromField(bool width, int32_t value)
{
    TKROffscreen* colour = PlanePixels(fColour);
    const int32_t oldWidth = colour ? colour->GetWidth() : 0;
    const int32_t oldHeight = colour ? colour->GetHeight() : 0;
    // The field set to the size it shows (by Refresh or after a refusal) is no edit.
    if (value == (width ? oldWidth : oldHeight))
        return;
    if (Resize(width ? value : oldWidth, width ? oldHeight : value)) {
        Refresh();
        NoteChange(QMUIImageChange);
        return;
    }
    TKFEditTextPart* field = width ? fWidth.Get() : fHeight.Get();
    if (field)
        field->SetValueAsInt32(width ? oldWidth : oldHeight, true);
}

// ---- the clipboard and the icon

void TQMUIImageEditorInterface::Copy()
{
    // A composite is held by nothing else, so this reference keeps its pixels alive while the
    // clipping is made.
    TKRCountedPtr<TKRUIImage> shown;
    if (fViewMode == QMUIImageViewComposite)
        Composite(shown);
    else if (fViewMode == QMUIImageViewColour)
        shown = fColour;
    else if (fViewMode == QMUIImageViewMask)
        shown = fMask;
    TKROffscreen* pixels = shown ? shown->GetOffscreen() : nullptr;
    IKFClipboard* clipboard = ApplicationClipboard();
    // Tested before Clear, so a copy without a picture leaves the clipboard's content alone.
    if (!pixels || !clipboard)
        return;
    TKRCountedPtr<IKFClipping> clipping;
    KFNewImageClipping(clipping, pixels);
    clipboard->Clear();
    clipboard->SetClipping(clipping.Get(), 0);
}

void TQMUIImageEditorInterface::Paste()
{
    IKFClipboard* clipboard = ApplicationClipboard();
    if (!clipboard)
        return;
    TKRCountedPtr<IKFClipping> clipping;
    if (clipboard->GetClipping(KFFlavorImage, clipping, 0) != KRNoErr || !clipping)
        return;
    auto* image = dynamic_cast<TKFImageClipping*>(clipping.Get());
    TKROffscreen* source = image ? image->GetOffscreen() : nullptr;
    if (!source || !QMPixelRow(source, 0))
        return;
    // A copy is needed because the mask branch overwrites the pixels, and those of the source
    // belong to the clipping.
    TOwnedOffscreen pasted(QMCopyPixelRect(source, QMPixelBounds(source)));
    if (!pasted.offscreen)
        return;
    if (fViewMode == QMUIImageViewMask) {
        // The mask takes the luminance: the alpha is set so that 255 - alpha is L.
        for (int32_t y = 0; y < pasted.offscreen->GetHeight(); ++y) {
            uint32_t* row = QMPixelRow(pasted.offscreen, y);
            for (int32_t x = 0; x < pasted.offscreen->GetWidth(); ++x) {
                const uint32_t p = row[x];
                // The weights 5, 2 and 1 for green, red and blue add up to 8, so the shift divides
                // them out and white stays 255. Pure green gives 1275 >> 3 = 159, stored as alpha
                // 96, from which SetPlane gets 159 again.
                const uint32_t l =
                    (5 * ((p >> 8) & 0xFF) + 2 * ((p >> 16) & 0xFF) + (p & 0xFF)) >> 3;
                row[x] = (255u - l) << 24;
            }
        }
        SetPlane(pasted.offscreen, QMUIImageViewMask);
    } else {
        // A paste in the composite view lands here too. The picture takes the pasted size, with
        // the mask cut or extended to match, and the pasted alpha has no effect on the composite.
        SetPlane(pasted.offscreen, QMUIImageViewColour);
    }
    Refresh();
    NoteChange(QMUIImageChange);
}

void TQMUIImageEditorInterface::ImportColourIcon()
{
    TKRCountedPtr<TKFLeafPart> part;
    QMLoadProgramPart(TKRDynamicString(TGetCICNResIDDialog::kClassName), KFCode("Dlog"),
                      QMColourIconDialogID, part);
    auto* dialog = dynamic_cast<TGetCICNResIDDialog*>(part.Get());
    // The part is loaded by class name, but what arrives may be of another class; it is then
    // closed and the import given up.
    if (!dialog) {
        if (part)
            part->AsPart()->Close();
        return;
    }
    int16_t id = 0;
    // The ID comes from a field of the dialog, so it is fetched before closing, and the dialog is
    // closed whether or not running it throws.
    try {
        dialog->RunForID();
        id = dialog->GetResourceID();
    } catch (const TKRException&) {
        dialog->CloseDialog();
        throw;
    }
    dialog->CloseDialog();
    if (id == 0)
        return;
    TKRResourceHandle* handle = nullptr;
    if (KRGetResource(kIconType, id, handle, true) != KRNoErr || !handle)
        return;
    // The icon's bytes have to follow the layout QMParseUIImage reads, and its mask-only flag sets
    // the save form as on loading.
    const bool taken = TakeImage(handle->GetData(), handle->GetSize());
    // TakeImage has made its own copy of the pixels by now. Releasing before the test means that
    // the throw below does not leave the handle held.
    handle->Release();
    if (!taken)
        KRThrow(KRErrBadParameter, QMUIImageEditorSourcePath, QMUIImageEditorLineBadIcon);
    Refresh();
    FitToImage();
    NoteChange(QMUIImageChange);
}

void TQMUIImageEditorInterface::FitToImage()
{
    TKROffscreen* colour = PlanePixels(fColour);
    if (!colour || !fEditor)
        return;
    // The pixel editor's frame is its scroller; the window grows by what the image at
    // the zoom needs beyond it, and never shrinks.
    TKRCountedPtr<TKFLeafPart> scroller;
    fEditor->GetEnclosingScroller(scroller, true);
    // Without a scroller around it, the pixel editor's own frame is measured.
    TKFLeafPart* frame = scroller ? scroller.Get() : fEditor.Get();
    TKRPoint shown;
    frame->AsPart()->GetSize(shown);
    const float zoom = fEditor->GetZoom();
    // A picture 64 wide at zoom 4 needs 256; with 200 shown, the window grows by 56. A result of 0
    // or below means there is room enough, and the two directions are judged separately.
    const int32_t growX = int32_t(colour->GetWidth() * zoom) - shown.x;
    const int32_t growY = int32_t(colour->GetHeight() * zoom) - shown.y;
    if (growX <= 0 && growY <= 0)
        return;
    const TKRPoint size = GetPlatformSize();
    SetPlatformSize(TKRPoint(size.x + (growX > 0 ? growX : 0), size.y + (growY > 0 ? growY : 0)));
}

// ---- commands and messages

bool TQMUIImageEditorInterface::DoCommand(int32_t command)
{
    switch (command) {
    case KFCopyCommand:
        Copy();
        return true;
    case KFPasteCommand:
        Paste();
        return true;
    // Answered as handled, so it does not reach the base.
    case QMUIImageCommandNothing:
        return true;
    case QMUIImageCommandImportIcon:
        ImportColourIcon();
        return true;
    case QMUIImageCommandSaveColour:
        // Chooses the form of the next GetData. The planes keep both colour and mask, so switching
        // back before then loses nothing.
        fSaveForm = QMUIImageSaveColour;
        return true;
    case QMUIImageCommandSaveMaskOnly:
        fSaveForm = QMUIImageSaveMaskOnly;
        return true;
    default:
        return TQMEditorWindow::DoCommand(command);
    }
}

void TQMUIImageEditorInterface::DoUpdateCommands()
{
    // The base goes first, so that the states set below are the ones that stand.
    TQMEditorWindow::DoUpdateCommands();
    KREnableCommand(KFCopyCommand, true);
    KREnableCommand(KFPasteCommand, true);
    KREnableCommand(QMUIImageCommandNothing, true);
    KREnableCommand(QMUIImageCommandImportIcon, true);
    // The state follows fSaveForm, so it also shows the form that a loaded image or an imported
    // icon brought with it.
    KRSetCommandState(QMUIImageCommandSaveColour, true, fSaveForm == QMUIImageSaveColour);
    KRSetCommandState(QMUIImageCommandSaveMaskOnly, true, fSaveForm == QMUIImageSaveMaskOnly);
}

// The pixel editor's own codes are answered first, then value changes by the part ID of the
// control; the rest goes to the base. A 1 means the message was handled here.
uint8_t TQMUIImageEditorInterface::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    switch (code) {
    case QMPixelChangedMessage:
        NoteChange(QMUIImageChange);
        return 1;
    case QMPixelUndoneMessage:
        NoteChange(KFUndoCommand);
        return 1;
    case QMPixelInkColourMessage:
    case QMPixelEraserColourMessage: {
        TKFColorPart* control = code == QMPixelInkColourMessage ? fInk.Get() : fEraser.Get();
        // Without a report back: the control's report would set the editor's colour again.
        if (control && data)
            control->AsPart()->SetValue(reinterpret_cast<const TKRColorRGB16*>(data),
                                        KFValueTypeRGBColor, true, false);
        return 1;
    }
    case QMPixelZoomMessage:
        // The data is the address of the sender's zoom factor, read during the call and not kept.
        if (fRatio && data) {
            TKRDynamicString text;
            QMZoomText(*reinterpret_cast<const float*>(data), text);
            fRatio->SetTitle(text);
        }
        return 1;
    default:
        break;
    }
    auto* part = dynamic_cast<TKFLeafPart*>(sender);
    if (code != KFPartMessageValueChanged || !part)
        return TQMEditorWindow::HandleMessage(code, sender, data);
    const uint32_t id = uint32_t(part->GetPartID());
    int32_t value = 0;
    switch (id) {
    // The selectors' choices carry their codes as the items' commands.
    case kViewSelectorID:
        part->AsPart()->GetValue(&value, KFValueTypeAction);
        SetViewMode(uint32_t(value));
        return 1;
    case kToolSelectorID:
        part->AsPart()->GetValue(&value, KFValueTypeAction);
        for (const ToolCode& t : kTools)
            if (t.code == uint32_t(value))
                fTool = t.tool;
        // Also done in the composite view, where the read-only flag stays set whatever tool is
        // chosen.
        if (fEditor)
            fEditor->SetTool(fTool);
        return 1;
    case kEraserID:
    case kInkID: {
        auto* control = dynamic_cast<TKFColorPart*>(part);
        if (!control)
            return TQMEditorWindow::HandleMessage(code, sender, data);
        TKRColorRGB16 colour;
        control->GetColor(colour);
        // The editor reports the colour back as an ink or eraser message. That case sets the
        // control without a report, so the exchange ends after one round.
        if (fEditor) {
            if (id == kInkID)
                fEditor->SetInkColor(colour);
            else
                fEditor->SetEraserColor(colour);
        }
        return 1;
    }
    case kWidthID:
    case kHeightID:
        part->AsPart()->GetValue(&value, KFValueTypeInt32);
        ResizeFromField(id == kWidthID, value);
        return 1;
    default:
        return TQMEditorWindow::HandleMessage(code, sender, data);
    }
}
