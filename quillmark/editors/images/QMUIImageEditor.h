// The UI image editor: one 'UImg' resource kept as two planes of one size, a colour
// plane and a mask plane (a grey image whose blue byte is the mask value, 255 minus the
// alpha). The pixel editor 'IEdt' shows the colour plane, the mask plane or their
// composite and edits the plane shown; the window's controls choose the view and the
// tool, set the ink and eraser colours, show the zoom and set the image's size. The
// window copies and pastes images and imports a colour icon ('CICN') of the open files.
#pragma once

#include <cstdint>

#include "KRColorRGB16.h"
#include "core/QMEditor.h"
#include "core/QMEditorWindow.h"
#include "windows/KFDialogoidPart.h"

class TKFColorPart;
class TKFEditTextPart;
class TKFStaticTextPart;
class TKROffscreen;
class TKRUIImage;
class TQMPixelEditPart;

// Where the editor's errors are raised from, and the lines they name.
constexpr const char* QMUIImageEditorSourcePath = "quillmark/editors/QMUIImageEditor";
enum : int32_t {
    QMUIImageEditorLineNoEditor = 504,
    QMUIImageEditorLineNoRatio = 507,
    QMUIImageEditorLineNoInk = 510,
    QMUIImageEditorLineNoEraser = 513,
    QMUIImageEditorLineNoWidth = 516,
    QMUIImageEditorLineNoHeight = 519,
    QMUIImageEditorLineBadData = 671,
    QMUIImageEditorLineBadIcon = 1151,
};

// The window's and the icon dialog's part trees in the program's resources.
constexpr int16_t QMUIImageWindowID = 12006;
constexpr int16_t QMColourIconDialogID = 12040;

// The view modes.
enum : uint32_t {
    QMUIImageViewColour = 0x496D6167,    // 'Imag'
    QMUIImageViewMask = 0x4D61736B,      // 'Mask'
    QMUIImageViewComposite = 0x436F6D70, // 'Comp'
};

// The commands of the window.
enum : int32_t {
    QMUIImageCommandNothing = 23221,
    QMUIImageCommandImportIcon = 23222,
    QMUIImageCommandSaveColour = 23223,
    QMUIImageCommandSaveMaskOnly = 23224,
};
// The change the window notes for its own edits.
constexpr int32_t QMUIImageChange = 2321;

// The zoom text of a factor: "N:1" at or above 1, else "1:N".
void QMZoomText(float factor, TKRString& out);

class QMUIImageEditor : public QMEditor {
public:
    QMUIImageEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title);
    ~QMUIImageEditor() override;

    // 'Wind' 12006 of the program's resources with the window's own class switched on,
    // titled with the editor's title.
    void CreateEditorWindow(TKRCountedPtr<TQMEditorWindow>& out) override;
};

// The dialog that asks for the id of the icon to import.
class TGetCICNResIDDialog : public TKFDialogoidPart {
public:
    static const char kClassName[];

    TGetCICNResIDDialog();
    ~TGetCICNResIDDialog() override;
    static void Create(TKRCountedPtr<TGetCICNResIDDialog>& out);
    const char* GetClassName() override;

    // The 'in16' value of part 3; 0 when the dialog was not confirmed.
    int16_t GetResourceID();
    // Runs it modally; whether it was confirmed.
    bool RunForID();

private:
    uint8_t fConfirmed;
};

class TQMUIImageEditorInterface : public TQMEditorWindow {
public:
    static const char kClassName[];

    TQMUIImageEditorInterface();
    ~TQMUIImageEditorInterface() override;
    static void Create(TKRCountedPtr<TQMUIImageEditorInterface>& out);
    const char* GetClassName() override;

    // ---- the editor window's
    // The image of the bytes shown in the current view; bytes that do not hold an image
    // raise KRErrBadParameter (line 671) and leave the image as it was.
    void LoadData(const void* bytes, uint32_t size) override;
    // The composite written in the save form; the window's history cleared.
    void* GetData(uint32_t& size) override;

    // ---- the window
    // The windoid's, then the six parts; a missing one raises KRErrBadParameter.
    void ReadSubParts(TKRiostream& stream) override;
    void Disconnect() override;
    using TQMEditorWindow::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    bool DoCommand(int32_t command) override;
    void DoUpdateCommands() override;

    // ---- the planes
    // The offscreen becomes the colour plane ('Comp', 'Imag') and the mask plane
    // ('Comp', 'Mask'); after one plane alone the other is fitted to its size.
    void SetPlane(TKROffscreen* offscreen, uint32_t kind);
    // A new image of the colour plane with the alpha 255 minus the mask; null without
    // planes.
    void Composite(TKRCountedPtr<TKRUIImage>& out);
    // The pixel editor shows the view again; the size fields follow the image.
    void Refresh();
    void SetViewMode(uint32_t kind);
    // The image cut or grown from its top-left corner (new area white, mask 0); false,
    // with nothing changed, for a size below 1 or no offscreen.
    bool Resize(int32_t width, int32_t height);
    // The clipboard's image into the plane of the view (its luminance in the mask view).
    void Paste();
    // The current view onto the clipboard.
    void Copy();
    // The 'CICN' of the id the dialog asks for, as the image; the window grown to show it.
    void ImportColourIcon();
    // The window grown so that the pixel editor's frame holds the image at its zoom.
    void FitToImage();

    TKRUIImage* GetColourPlane() const { return fColour.Get(); }
    TKRUIImage* GetMaskPlane() const { return fMask.Get(); }
    TQMPixelEditPart* GetPixelEditor() const { return fEditor.Get(); }
    TKFStaticTextPart* GetRatioText() const { return fRatio.Get(); }
    TKFColorPart* GetInkControl() const { return fInk.Get(); }
    TKFColorPart* GetEraserControl() const { return fEraser.Get(); }
    TKFEditTextPart* GetWidthField() const { return fWidth.Get(); }
    TKFEditTextPart* GetHeightField() const { return fHeight.Get(); }
    uint32_t GetViewMode() const { return fViewMode; }
    int32_t GetTool() const { return fTool; }
    int32_t GetSaveForm() const { return fSaveForm; }

private:
    TKFLeafPart* FindControl(uint32_t id, int32_t line);
    void ResizeFromField(bool width, int32_t value);
    // The bytes parsed into the planes (which are left as they were when they do not
    // parse); false then.
    bool TakeImage(const void* bytes, uint32_t size);

    TKRCountedPtr<TKRUIImage> fColour;
    TKRCountedPtr<TKRUIImage> fMask;
    TKRCountedPtr<TQMPixelEditPart> fEditor;
    TKRCountedPtr<TKFStaticTextPart> fRatio;
    TKRCountedPtr<TKFColorPart> fInk;
    TKRCountedPtr<TKFColorPart> fEraser;
    TKRCountedPtr<TKFEditTextPart> fWidth;
    TKRCountedPtr<TKFEditTextPart> fHeight;
    uint32_t fViewMode;
    int32_t fTool;
    int32_t fSaveForm;
};
