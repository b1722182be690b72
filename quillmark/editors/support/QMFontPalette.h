// The font palette: one floating window in which the user picks the text style of the
// parts selected in a window being edited visually, a font (one of the twelve standard
// interface fonts or a system font), bold, italic and a size. It keeps a working style,
// shows a sample of it, and sends it through the property drawer to the drawer's
// editing window, which applies it to its selection. The font menu's items draw their
// names in their own fonts (TKFFontMenuItemPart).
#pragma once

#include <cstdint>

#include "KRFixedString.h"
#include "KRTextStyle.h"
#include "menus/KFGhostMenuPart.h"
#include "windows/KFWindoidPart.h"

class TKFCheckboxPart;
class TKFEditTextPart;
class TKFStaticTextPart;
class TKFTextPopupPart;

// Where the palette's errors are raised from, and the lines they name.
constexpr const char* QMFontPaletteSourcePath = "quillmark/editors/support/QMFontPalette";
enum : int32_t {
    QMFontPaletteLineNoWindow = 96,
    QMFontPaletteLineNoFontMenu = 134,
    QMFontPaletteLineNoItalic = 136,
    QMFontPaletteLineNoBold = 138,
    QMFontPaletteLineNoSize = 140,
    QMFontPaletteLineNoSample = 142,
};

// The palette's part tree in the program's resources, and its parts.
constexpr int16_t QMFontPaletteWindowID = 12007;
enum : uint32_t {
    QMFontMenuID = 0x464E616D,      // 'FNam'
    QMFontItalicID = 0x4974616C,    // 'Ital'
    QMFontBoldID = 0x426F6C64,      // 'Bold'
    QMFontSizeID = 0x4653697A,      // 'FSiz'
    QMFontSampleID = 0x46446973,    // 'FDis'
    QMFontAutoApplyID = 0x4141706C, // 'AApl'
    QMFontApplyID = 0x41466E74,     // 'AFnt'
};

// The font menu's tags: interface font i, system font k of the font list.
constexpr int32_t QMInterfaceFontTag = 30000;
constexpr int32_t QMSystemFontTag = 30100;

// The message the palette sends the property drawer: apply the style (data).
constexpr uint32_t QMApplyTextStyleMessage = 23241;

class TQMFontPalette : public TKFWindoidPart {
public:
    static const char kClassName[];

    // A document windoid with the default text style; the system font count as the
    // font list has it now, auto-apply as the preferences have it.
    TQMFontPalette();
    ~TQMFontPalette() override;
    static void Create(TKRCountedPtr<TQMFontPalette>& out);
    const char* GetClassName() override;

    // The windoid's, then 'FNam', 'Ital', 'Bold', 'FSiz' and 'FDis' (a missing one raises
    // KRErrBadParameter), the font menu, and 'AApl' when there is one.
    void ReadSubParts(TKRiostream& stream) override;
    void Disconnect() override;
    using TKFWindoidPart::HandleMessage;
    // Message 5 of the controls: the working style changes and, with auto-apply or from
    // 'AFnt', goes to the property drawer.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;

    // The style shown in the controls and made the working style; one equal to the
    // working style changes nothing. Nothing is sent meanwhile.
    virtual void SetFromTextStyle(const TKRTextStyle& style);
    // The part's own text style shown (the visual editor's selected part).
    virtual void SetFromTextStyle(TKFLeafPart* part);

    // The font menu's tag for the font name: the entry the menu holds for it (0 when
    // it holds none).
    int32_t FindFontTag(const TKRString& name);
    // The name of the system font of the tag; empty outside the list.
    void GetSystemFontName(int32_t tag, TKRString& name);

    const TKRTextStyle& GetWorkingStyle() const { return fWorkingStyle; }
    bool IsAutoApply() const { return fAutoApply != 0; }
    uint32_t GetSystemFontCount() const { return fSystemFontCount; }
    const TKRString63& GetInterfaceFontName(int32_t index) const { return fInterfaceNames[index]; }
    TKFTextPopupPart* GetFontMenu() const { return fFontMenu.Get(); }
    TKFCheckboxPart* GetItalic() const { return fItalic.Get(); }
    TKFCheckboxPart* GetBold() const { return fBold.Get(); }
    TKFEditTextPart* GetSize() const { return fSize.Get(); }
    TKFStaticTextPart* GetSample() const { return fSample.Get(); }

private:
    // Whether font k of the list goes into the menu: a plain TrueType face or a font of
    // the type manager, and the first such of its name.
    bool IsListed(uint32_t k);
    void BuildFontMenu();
    void AppendFont(const TKRString& name, int32_t tag);
    // The sample and the controls after the working style changed; sent when asked.
    void StyleChanged(bool send);

    TKRCountedPtr<TKFTextPopupPart> fFontMenu;
    TKRCountedPtr<TKFCheckboxPart> fItalic;
    TKRCountedPtr<TKFCheckboxPart> fBold;
    TKRCountedPtr<TKFEditTextPart> fSize;
    TKRCountedPtr<TKFStaticTextPart> fSample;
    TKRTextStyle fWorkingStyle;
    TKRString63 fInterfaceNames[KRStandardTextStyleCount];
    uint32_t fSystemFontCount;
    uint8_t fAutoApply;
    uint8_t fUpdating;
};

// The palette, loaded from the program's 'Wind' 12007 on first use, shown.
TQMFontPalette* QMOpenFontPalette();

// A menu item that draws its text in the font of that name, 9 points, plain.
class TKFFontMenuItemPart : public TKFGhostMenuItemPart {
public:
    static const char kClassName[];

    TKFFontMenuItemPart();
    ~TKFFontMenuItemPart() override;
    static void Create(TKRCountedPtr<TKFFontMenuItemPart>& out);
    const char* GetClassName() override;

    // The highlight, then the text in its own font, 10 in from the left, 2 from the
    // top and bottom, the mark column and 8 from the right; nothing for no text.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // The mark column, the text and 18 wide, the font's ascent and descent and 4 high;
    // (0, 0) for no text.
    void GetPreferredSize(TKRPoint& size) override;

    // The style the item's text is drawn in.
    void GetItemTextStyle(TKRTextStyle& style);
};
