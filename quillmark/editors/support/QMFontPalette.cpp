/*
 * Keeps a working text style in step with a palette of font controls and sends it to the property
 * drawer. A change in a control reaches HandleMessage, which edits fWorkingStyle and calls
 * StyleChanged to refresh the sample and, if wanted, send the style. SetFromTextStyle goes the
 * other way, filling the controls from a given style while fUpdating holds back sending. The font
 * menu tells its entries apart by tag: one range for the interface styles, one for positions in
 * the system font list. Its items draw their titles in the fonts they name.
 */
#include "editors/support/QMFontPalette.h"

#include <vector>

#include "KRException.h"
#include "KRFont.h"
#include "KRGlobals.h"
#include "KRGradientFill.h"
#include "KRGraphicContext.h"
#include "KRMenuBar.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFStaticTextPart.h"
#include "controls/KFTextPopupPart.h"
#include "core/KFCode.h"
#include "core/QMClassRegistrations.h"
#include "core/QMPreferences.h"
#include "editors/visual/QMVisualEditorPanels.h"
#include "menus/KFMenu.h"
#include "menus/KFMenuPart.h"

namespace {

// The order is the standard style's index: entry 2, "UIFont Medium", is menu tag
// QMInterfaceFontTag + 2 and goes to SetStandardStyle as 2. Moving a name would make the menu
// choose another style than it shows.
const char* const kInterfaceFontNames[KRStandardTextStyleCount] = {
    "UIFont Very Small",      "UIFont Small",
    "UIFont Medium",          "UIFont Large",
    "UIFont Very Large",      "UIFont Very Small Alternate",
    "UIFont Small Alternate", "UIFont Medium Alternate",
    "UIFont Large Alternate", "UIFont Very Large Alternate",
    "UIFont Medium Large",    "UIFont Medium Large Alternate",
};

// The face bits the check boxes set.
constexpr uint16_t kBold = 0x1;
constexpr uint16_t kItalic = 0x2;

// The font item's text: 9 points, plain, 10 in from the left, 2 from the top and the
// bottom, the mark column and 8 from the right.
constexpr uint16_t kItemTextSize = 9;
constexpr int32_t kItemLeftInset = 10;
constexpr int32_t kItemVerticalInset = 2;
constexpr int32_t kItemRightInset = 8;
// The two side insets together, 10 + 8, as the next constant is the vertical inset twice, 2 + 2.
// Change them with the insets, or GetPreferredSize will no longer match the room DrawContent
// leaves for the text.
constexpr int32_t kItemExtraWidth = 18;
constexpr int32_t kItemExtraHeight = 4;
constexpr float kHighlightEnd = 0.9f;
constexpr uint32_t kAlignLeft = 1;
constexpr uint32_t kSingleLineCentred = 6;

bool Checked(TKFCheckboxPart* box)
{
    // Preset, so a box that delivers no value reads as unchecked.
    uint8_t value = 0;
    box->GetValue(&value, KFValueTypeBool);
    return value != 0;
}

bool SameBytes(const TKRString& a, const TKRString& b)
{
    // Names of different length are told apart before the string comparison is reached.
    return a.GetByteLength() == b.GetByteLength() && a == b;
}

} // namespace

// ---- the palette

const char TQMFontPalette::kClassName[] = "TQMFontPalette";

TQMFontPalette::TQMFontPalette()
    : TKFWindoidPart(KFWindoidKindDocument), fSystemFontCount(0), fAutoApply(0), fUpdating(0)
{
    for (int32_t i = 0; i < KRStandardTextStyleCount; ++i)
        fInterfaceNames[i].SetCString(kInterfaceFontNames[i]);
    // The count is taken once. Later walks over the font list stop at it, so fonts beyond it are
    // neither listed nor given a name from a tag.
    if (TFontList* list = KRGetFontList())
        fSystemFontCount = list->GetCount();
    // The last setting of the check box is taken up from the preferences; ReadSubParts shows it
    // once the box exists.
    if (QMPreferences* preferences = QMGetPreferences())
        fAutoApply = preferences->fontPaletteAutoApply ? 1 : 0;
}

TQMFontPalette::~TQMFontPalette() = default;

void TQMFontPalette::Create(TKRCountedPtr<TQMFontPalette>& out)
{
    TKRCountedPtrOut<TQMFontPalette>(&out).AdoptNew(new TQMFontPalette);
}

const char* TQMFontPalette::GetClassName() { return kClassName; }

void TQMFontPalette::ReadSubParts(TKRiostream& stream)
{
    // The parts exist only after the base class has read them. The five looked up next are
    // required, and a missing one is raised with its own line number.
    TKFWindoidPart::ReadSubParts(stream);
    fFontMenu = dynamic_cast<TKFTextPopupPart*>(FindPartByIDPtr(int32_t(QMFontMenuID), nullptr));
    if (!fFontMenu)
        KRThrow(KRErrBadParameter, QMFontPaletteSourcePath, QMFontPaletteLineNoFontMenu);
    fItalic = dynamic_cast<TKFCheckboxPart*>(FindPartByIDPtr(int32_t(QMFontItalicID), nullptr));
    if (!fItalic)
        KRThrow(KRErrBadParameter, QMFontPaletteSourcePath, QMFontPaletteLineNoItalic);
    fBold = dynamic_cast<TKFCheckboxPart*>(FindPartByIDPtr(int32_t(QMFontBoldID), nullptr));
    if (!fBold)
        KRThrow(KRErrBadParameter, QMFontPaletteSourcePath, QMFontPaletteLineNoBold);
    fSize = dynamic_cast<TKFEditTextPart*>(FindPartByIDPtr(int32_t(QMFontSizeID), nullptr));
    if (!fSize)
        KRThrow(KRErrBadParameter, QMFontPaletteSourcePath, QMFontPaletteLineNoSize);
    fSample = dynamic_cast<TKFStaticTextPart*>(FindPartByIDPtr(int32_t(QMFontSampleID), nullptr));
    if (!fSample)
        KRThrow(KRErrBadParameter, QMFontPaletteSourcePath, QMFontPaletteLineNoSample);
    // Needs fFontMenu, so it can't move above the lookup of the popup.
    BuildFontMenu();
    // This box is optional: without it the setting from the preferences still applies.
    if (auto* autoApply =
            dynamic_cast<TKFCheckboxPart*>(FindPartByIDPtr(int32_t(QMFontAutoApplyID), nullptr))) {
        // The old value is put back instead of 0, so a use nested in another update doesn't end
        // that one early.
        const uint8_t kept = fUpdating;
        fUpdating = 1;
        autoApply->SetChecked(fAutoApply != 0, true);
        fUpdating = kept;
    }
}

void TQMFontPalette::Disconnect()
{
    TKFWindoidPart::Disconnect();
    // The fields become null here, which is why HandleMessage, StyleChanged and SetFromTextStyle
    // test them before use.
    fFontMenu = nullptr;
    fItalic = nullptr;
    fBold = nullptr;
    fSize = nullptr;
    fSample = nullptr;
}

bool TQMFontPalette::IsListed(uint32_t k)
{
    TFontList* list = KRGetFontList();
    if (!list || k >= fSystemFontCount)
        return false;
    // The test a font must pass to enter the menu: it exists and is either a TrueType font with
    // face 0 or of the alternate kind. The name is filled in only when it passes.
    auto passes = [&](uint32_t at, TKRDynamicString& name) {
        TKRCountedPtr<IKRFont> font;
        list->GetFontAt(at, &font);
        if (!font)
            return false;
        const int16_t kind = font->GetKind();
        if (!((kind == KRFontKindTrueType && font->GetFace() == 0) || kind == KRFontKindAlternate))
            return false;
        font->GetName(name);
        return true;
    };
    TKRDynamicString name;
    if (!passes(k, name))
        return false;
    // Only earlier fonts that pass the same test hide this one. With passing fonts named A, B, A,
    // the third is left out; had the first A failed the test, the third would be listed. Each call
    // may walk all the fonts before k.
    for (uint32_t earlier = 0; earlier < k; ++earlier) {
        TKRDynamicString other;
        if (passes(earlier, other) && SameBytes(other, name))
            return false;
    }
    return true;
}

void TQMFontPalette::AppendFont(const TKRString& name, int32_t tag)
{
    TKFMenu* menu = fFontMenu->GetMenu();
    if (!menu)
        return;
    TKRMenuItemInfo description;
    description.name = name;
    // The tag comes back from GetSelectedAction when the item is chosen; HandleMessage finds the
    // font by it alone.
    description.command = tag;
    description.isSeparator = 0;
    // Names the part class for the item, the one below that draws a title in its own font.
    description.itemPartClass.SetCString(TKFFontMenuItemPart::kClassName);
    TKRCountedPtr<TKFMenu> item;
    TKFMenuBar::CreateFromItem(description, item);
    if (!item)
        KR_THROW(KRErrOutOfMemory);
    item->SetEnabled(true);
    menu->InsertItem(item, -1);
}

void TQMFontPalette::BuildFontMenu()
{
    // Without a font list the interface names are left out as well.
    TFontList* list = KRGetFontList();
    if (!list || !fFontMenu)
        return;
    for (int32_t i = 0; i < KRStandardTextStyleCount; ++i)
        AppendFont(fInterfaceNames[i], QMInterfaceFontTag + i);
    // The tag carries the position in the font list, not in the menu. If fonts 0 to 2 are skipped,
    // font 3 still gets QMSystemFontTag + 3, and GetSystemFontName needs only a subtraction to
    // find it.
    for (uint32_t k = 0; k < fSystemFontCount; ++k) {
        if (!IsListed(k))
            continue;
        // Not tested for null, because IsListed has already turned down entries without a font.
        TKRCountedPtr<IKRFont> font;
        list->GetFontAt(k, &font);
        TKRDynamicString name;
        font->GetName(name);
        AppendFont(name, QMSystemFontTag + int32_t(k));
    }
}

int32_t TQMFontPalette::FindFontTag(const TKRString& name)
{
    TFontList* list = KRGetFontList();
    if (!list)
        return 0;
    // The entry the menu holds: the first font of the name that went into it.
    for (uint32_t k = 0; k < fSystemFontCount; ++k) {
        // Uses the filter of BuildFontMenu, so a tag returned here belongs to an entry the menu
        // was given. A name that isn't found gives 0.
        if (!IsListed(k))
            continue;
        TKRCountedPtr<IKRFont> font;
        list->GetFontAt(k, &font);
        TKRDynamicString listed;
        font->GetName(listed);
        if (SameBytes(listed, name))
            return QMSystemFontTag + int32_t(k);
    }
    return 0;
}

void TQMFontPalette::GetSystemFontName(int32_t tag, TKRString& name)
{
    // Emptied first, so a tag outside the system range or an entry without a font yields an empty
    // name, not the caller's old text.
    name.SetCString("");
    TFontList* list = KRGetFontList();
    const int32_t k = tag - QMSystemFontTag;
    if (!list || k < 0 || uint32_t(k) >= fSystemFontCount)
        return;
    TKRCountedPtr<IKRFont> font;
    list->GetFontAt(uint32_t(k), &font);
    if (font)
        font->GetName(name);
}

uint8_t TQMFontPalette::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    auto* part = dynamic_cast<TKFLeafPart*>(sender);
    if (code != KFPartMessageValueChanged || !part)
        return TKFWindoidPart::HandleMessage(code, sender, data);
    // Decides whether the change goes on to the drawer; the apply button sets it whatever the
    // check box says. Cases that return early neither refresh the sample nor send.
    bool send = fAutoApply != 0;
    switch (static_cast<uint32_t>(part->GetPartID())) {
    case QMFontAutoApplyID: {
        auto* box = dynamic_cast<TKFCheckboxPart*>(part);
        if (!box)
            return 1;
        // Kept in the preferences too, so the next palette starts with it. The style itself hasn't
        // changed, so StyleChanged isn't called.
        fAutoApply = Checked(box) ? 1 : 0;
        if (QMPreferences* preferences = QMGetPreferences())
            preferences->fontPaletteAutoApply = fAutoApply;
        return 1;
    }
    case QMFontApplyID:
        send = true;
        break;
    case QMFontBoldID:
    case QMFontItalicID: {
        auto* box = dynamic_cast<TKFCheckboxPart*>(part);
        if (!box)
            return 1;
        const uint16_t bit = part->GetPartID() == int32_t(QMFontBoldID) ? kBold : kItalic;
        const uint16_t face = fWorkingStyle.GetFace();
        // Only the bit of this box changes: bold 0x1 with italic checked gives 0x3, and unchecking
        // bold then leaves 0x2.
        fWorkingStyle.SetFace(Checked(box) ? uint16_t(face | bit) : uint16_t(face & ~bit));
        break;
    }
    case QMFontMenuID: {
        if (!fFontMenu)
            return 1;
        const int32_t tag = fFontMenu->GetSelectedAction();
        // Relies on the interface tags lying below QMSystemFontTag. A lower tag outside the
        // interface range, such as one that stands for no choice, leaves the style as it was.
        if (tag < QMSystemFontTag) {
            const int32_t index = tag - QMInterfaceFontTag;
            if (index < 0 || index >= KRStandardTextStyleCount)
                return 1;
            fWorkingStyle.SetStandardStyle(index);
        } else {
            TKRDynamicString name;
            GetSystemFontName(tag, name);
            fWorkingStyle.SetFontName(name);
        }
        break;
    }
    case QMFontSizeID:
        if (!fSize)
            return 1;
        fWorkingStyle.SetSize(static_cast<uint16_t>(fSize->GetValueAsInt32()));
        break;
    default:
        return TKFWindoidPart::HandleMessage(code, sender, data);
    }
    StyleChanged(send);
    return 1;
}

void TQMFontPalette::StyleChanged(bool send)
{
    // Nonzero when this runs inside another update, for instance from a check box that
    // SetFromTextStyle is setting. The old value decides below whether anything is sent.
    const uint8_t kept = fUpdating;
    fUpdating = 1;
    if (fWorkingStyle.GetStandardStyle() == -1) {
        TKRDynamicString name;
        fWorkingStyle.GetFontName(name);
        if (fSample)
            fSample->SetTitle(name);
        // The size comes from the field whichever control changed, so a number typed there is
        // taken up along with a new font or face.
        if (fSize)
            fWorkingStyle.SetSize(static_cast<uint16_t>(fSize->GetValueAsInt32()));
        for (TKFLeafPart* control :
             {static_cast<TKFLeafPart*>(fItalic.Get()), static_cast<TKFLeafPart*>(fBold.Get()),
              static_cast<TKFLeafPart*>(fSize.Get())})
            if (control)
                control->SetEnabled(true);
    } else {
        if (fSample)
            fSample->SetTitle(fInterfaceNames[fWorkingStyle.GetStandardStyle()]);
        // A standard style fixes size and face.
        for (TKFLeafPart* control :
             {static_cast<TKFLeafPart*>(fItalic.Get()), static_cast<TKFLeafPart*>(fBold.Get()),
              static_cast<TKFLeafPart*>(fSize.Get())})
            if (control)
                control->SetEnabled(false);
    }
    // Comes after the size is taken over, so the sample shows the finished style.
    if (fSample)
        fSample->AssignTextStyle(fWorkingStyle);
    // Put back before sending, so in an outermost call the flag is already clear while the drawer
    // handles the style.
    fUpdating = kept;
    // Nothing is sent from a nested call: filling the controls from a selected part mustn't write
    // the style back to it.
    if (send && !kept)
        if (TQMPartEditorWindow* drawer = g_QMPropertyDrawer.Get())
            drawer->HandleMessage(QMApplyTextStyleMessage, AsResponder(),
                                  reinterpret_cast<intptr_t>(&fWorkingStyle));
}

void TQMFontPalette::SetFromTextStyle(const TKRTextStyle& style)
{
    // The style the palette already holds, for instance one it has just sent, doesn't touch the
    // controls again.
    if (style.Equals(fWorkingStyle))
        return;
    const uint8_t kept = fUpdating;
    fUpdating = 1;
    fWorkingStyle = style;
    const int32_t standard = style.GetStandardStyle();
    // An index outside the table of interface names is treated as a named font, so fInterfaceNames
    // is read only within its range below.
    if (standard < 0 || standard >= KRStandardTextStyleCount) {
        TKRDynamicString name;
        fWorkingStyle.GetFontName(name);
        if (fSample)
            fSample->SetTitle(name);
        if (fFontMenu)
            fFontMenu->SetSelectedAction(FindFontTag(name), false);
        for (TKFLeafPart* control :
             {static_cast<TKFLeafPart*>(fItalic.Get()), static_cast<TKFLeafPart*>(fBold.Get()),
              static_cast<TKFLeafPart*>(fSize.Get())})
            if (control)
                control->SetEnabled(true);
        // The size first: the check boxes' reports take the size from the field.
        if (fSize)
            fSize->SetValueAsInt32(fWorkingStyle.GetSize(), false);
        // Read once before the boxes are set, because their reports write the face of
        // fWorkingStyle. A face of 0x2 checks italic and unchecks bold.
        const uint16_t face = fWorkingStyle.GetFace();
        if (fItalic)
            fItalic->SetChecked((face & kItalic) != 0, true);
        if (fBold)
            fBold->SetChecked((face & kBold) != 0, true);
    } else {
        if (fSample)
            fSample->SetTitle(fInterfaceNames[standard]);
        if (fFontMenu)
            fFontMenu->SetSelectedAction(QMInterfaceFontTag + standard, false);
        // The size is shown but can't be edited, since the field is disabled below with the two
        // boxes, whose marks stay as they were.
        if (fSize)
            fSize->SetValueAsInt32(fWorkingStyle.GetSize(), false);
        for (TKFLeafPart* control :
             {static_cast<TKFLeafPart*>(fItalic.Get()), static_cast<TKFLeafPart*>(fBold.Get()),
              static_cast<TKFLeafPart*>(fSize.Get())})
            if (control)
                control->SetEnabled(false);
    }
    if (fSample)
        fSample->AssignTextStyle(fWorkingStyle);
    fUpdating = kept;
}

void TQMFontPalette::SetFromTextStyle(TKFLeafPart* part)
{
    // Without a part the palette goes on showing the style it has.
    if (part)
        SetFromTextStyle(part->GetPartInfo().textStyle);
}

TQMFontPalette* QMOpenFontPalette()
{
    // One palette is shared through g_QMFontPalette: the first call loads it, and later calls
    // return the same one, shown again if it was hidden.
    if (!g_QMFontPalette) {
        TKRCountedPtr<TKFLeafPart> part;
        QMLoadProgramPart(TKRDynamicString(TQMFontPalette::kClassName), KFCode("Wind"),
                          QMFontPaletteWindowID, part);
        TKRCountedPtr<TQMFontPalette> palette(dynamic_cast<TQMFontPalette*>(part.Get()));
        if (!palette) {
            // A part of another class was loaded all the same, so it is closed before the error is
            // raised.
            if (part)
                part->AsPart()->Close();
            KRThrow(KRErrBadParameter, QMFontPaletteSourcePath, QMFontPaletteLineNoWindow);
        }
        // Set before Show, so code that runs while the window appears already finds the palette.
        g_QMFontPalette = palette;
        palette->Show(true, true);
        return palette.Get();
    }
    if (!g_QMFontPalette->IsShown())
        g_QMFontPalette->Show(true, true);
    return g_QMFontPalette.Get();
}

// ---- the font menu's item

const char TKFFontMenuItemPart::kClassName[] = "TKFFontMenuItemPart";

TKFFontMenuItemPart::TKFFontMenuItemPart() = default;

TKFFontMenuItemPart::~TKFFontMenuItemPart() = default;

void TKFFontMenuItemPart::Create(TKRCountedPtr<TKFFontMenuItemPart>& out)
{
    TKRCountedPtrOut<TKFFontMenuItemPart>(&out).AdoptNew(new TKFFontMenuItemPart);
}

const char* TKFFontMenuItemPart::GetClassName() { return kClassName; }

void TKFFontMenuItemPart::GetItemTextStyle(TKRTextStyle& style)
{
    TKRDynamicString title;
    GetShownTitle(title);
    // The title doubles as the font name. Drawing and measuring both take the style from here, so
    // the width asked for suits the text drawn.
    style = TKRTextStyle(title, kItemTextSize, 0);
}

void TKFFontMenuItemPart::DrawContent(IKRGraphicContext* context, const TKRRect&)
{
    TKFMenu* menu = GetMenu();
    if (!context || !menu)
        return;
    TKRDynamicString title;
    GetShownTitle(title);
    // An untitled item draws nothing, not even its highlight, and GetPreferredSize gives it no
    // room either.
    if (title.IsEmpty())
        return;
    TKRTextStyle style;
    GetItemTextStyle(style);
    TKRRect b;
    GetLocalBounds(b);
    TKRSaveFont font(context);
    TKRSavePen pen(context);
    const bool enabled = menu->IsEnabled();
    TKFMenuPart* menuPart = GetMenuPart();
    if (IsHighlighted() && menuPart) {
        const TKRColorRGB16& fill =
            enabled ? menuPart->GetHighlightColor() : menuPart->GetDisabledHighlightColor();
        const float start =
            enabled ? menuPart->GetHighlightStart() : menuPart->GetDisabledHighlightStart();
        // Drawn before the text, which goes on top. Both ends have the same colour; only the start
        // value depends on whether the item is enabled.
        KRDrawGradient(context, b, b, fill, fill, start, kHighlightEnd, false);
    }
    // For bounds of 90 by 16 at the origin and an arrow column of 12, the text gets 10 to 70
    // across and 2 to 14 down.
    const TKRRect text(b.left + kItemLeftInset, b.top + kItemVerticalInset,
                       b.right - (GetArrowColumnWidth() + kItemRightInset),
                       b.bottom - kItemVerticalInset);
    TKRColorRGB16 colour = g_KRBlackColor;
    if (menuPart) {
        // Highlighting is tested first, so a disabled item under the pointer takes the highlighted
        // text colour. Without a menu part the text stays black.
        if (IsHighlighted())
            colour = menuPart->GetHighlightedTextColor();
        else if (enabled)
            colour = menuPart->GetNormalTextColor();
        else
            colour = menuPart->GetDisabledTextColor();
    }
    context->SetTextStyle(style);
    context->SetTextColor(colour);
    context->DrawTextInRect(text, title, kAlignLeft, kSingleLineCentred);
}

void TKFFontMenuItemPart::GetPreferredSize(TKRPoint& size)
{
    size = TKRPoint(0, 0);
    TKRDynamicString title;
    GetShownTitle(title);
    if (title.IsEmpty())
        return;
    TKRTextStyle style;
    GetItemTextStyle(style);
    TKRCountedPtr<IKRGraphicContext> context;
    GetDrawingContextRef(context);
    TKRFontInfo info;
    int32_t width = 0;
    // Without a drawing context the global measuring functions stand in, so the item can be sized
    // before it can be drawn.
    if (context) {
        width = static_cast<int32_t>(context->GetTextWidthWithStyle(title, style));
        context->GetFontInfoWithStyle(style, info);
    } else {
        width = static_cast<int32_t>(KRMeasureTextWidthWithStyle(title, style));
        KRGetFontInfoWithStyle(style, info);
    }
    // The reverse of the insets in DrawContent: an arrow column of 12 and a text 60 wide need 12 +
    // 60 + 18 = 90, and an ascent of 9 with a descent of 3 needs 9 + 3 + 4 = 16.
    size = TKRPoint(GetArrowColumnWidth() + width + kItemExtraWidth,
                    info.ascent + info.descent + kItemExtraHeight);
}
