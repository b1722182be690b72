/*
 * Keeps text styles that either carry their own font, size and face or refer to an entry of the
 * global standard style table. The getters go through Effective, which picks the style whose
 * fields count, while the setters cut the tie to the table. Code that edits table entries through
 * those setters therefore has to end with KRInitStandardTextStyles, which ties each entry to its
 * own index again. Filling the interface defaults, assigning a font to a group and matching styles
 * to the font list all work this way.
 */
#include "KRTextStyle.h"

#include "KRFont.h"
#include "KRGlobals.h"
#include "KRInterfaceDefaults.h"
#include "KRPlatform.h"
#include "KRPlatformFont.h"

namespace {

// The two groups of six standard styles in ascending size.
const int32_t kStyleGroups[2][6] = {{0, 1, 2, 10, 3, 4}, {5, 6, 7, 11, 8, 9}};

struct StandardStyleDefault {
    uint16_t size;
    bool italic;
};
// Indexes 10 and 11 hold the 12 point styles, out of size order; kStyleGroups puts them back
// between 10 and 14.
const StandardStyleDefault kStandardStyleDefaults[KRStandardTextStyleCount] = {
    {8, false}, {9, false}, {10, false}, {14, false}, {16, false}, {8, true},
    {9, true},  {10, true}, {14, true},  {16, true},  {12, false}, {12, true},
};

} // namespace

TKRTextStyle::TKRTextStyle(const TKRString& name, uint16_t newSize, uint16_t newFace)
{
    SetFontName(name);
    SetSize(newSize);
    SetFace(newFace);
    // Set after the setters, since SetFontName ties a style with an empty name to the default
    // standard style.
    standardStyle = -1;
    inherited = 1;
}

// Two styles with the same standard index are equal whatever their fields hold. Otherwise the
// stored fields are compared, not the ones Effective would lead to.
bool TKRTextStyle::Equals(const TKRTextStyle& other) const
{
    if (standardStyle != -1 && standardStyle == other.standardStyle)
        return true;
    return face == other.face && size == other.size && fontName == other.fontName;
}

// Follows at most one reference. An entry that is not resolved gives null rather than a further
// lookup, and the getters then answer with an empty name, KRFallbackTextSize or face 0.
const TKRTextStyle* TKRTextStyle::Effective() const
{
    if (inherited || standardStyle == -1)
        return this;
    // A resolved entry answers with its own fields.
    const TKRTextStyle* entry = KRGetStandardTextStyle(standardStyle);
    return entry && entry->inherited ? entry : nullptr;
}

void TKRTextStyle::GetFontName(TKRString& name) const
{
    const TKRTextStyle* effective = Effective();
    if (effective)
        name = effective->fontName;
    else
        name.SetText("", 0);
}

uint16_t TKRTextStyle::GetSize() const
{
    const TKRTextStyle* effective = Effective();
    return effective ? effective->size : KRFallbackTextSize;
}

uint16_t TKRTextStyle::GetFace() const
{
    const TKRTextStyle* effective = Effective();
    return effective ? effective->face : 0;
}

void TKRTextStyle::SetFontName(const TKRString& name)
{
    // These two names clear the font name but leave the standard index as it was, whereas an empty
    // name switches to the default standard style.
    if (name == TKRString15("a") || name == TKRString15("A")) {
        fontName.SetText("", 0);
    } else if (name.IsEmpty()) {
        fontName.SetText("", 0);
        standardStyle = KRDefaultStandardTextStyle;
    } else {
        fontName = name;
        standardStyle = -1;
    }
}

void TKRTextStyle::SetSize(uint16_t newSize)
{
    size = newSize;
    reserved = 0;
    standardStyle = -1;
}

void TKRTextStyle::SetFace(uint16_t newFace)
{
    face = newFace;
    standardStyle = -1;
}

void TKRTextStyle::SetStandardStyle(int32_t index)
{
    if (index != -1) {
        const TKRTextStyle* entry = KRGetStandardTextStyle(index);
        // Assign may bring along the entry's own index and flag, so both are set again afterwards.
        // An index of -1 just detaches the style and keeps its fields.
        if (entry)
            Assign(*entry);
        inherited = 1;
    }
    // The copy names the style it came from also while the table does not refer to
    // itself yet.
    standardStyle = index;
}

void KRInitStandardTextStyles(TKRTextStyle* table)
{
    for (int32_t i = 0; i < KRStandardTextStyleCount; ++i) {
        // Each entry is a copy of itself: its values stay and it answers with them.
        TKRTextStyle& entry = table[i];
        // Without this flag, Effective would look the entry up in the table, find the same
        // unresolved entry and return null.
        entry.inherited = 1;
        entry.standardStyle = i;
    }
}

void KRSetStandardTextStyleFont(int32_t group, IKRFont* font)
{
    // Another group number or a null font changes no entry; the table is still tied up again
    // below.
    if ((group == 0 || group == 1) && font) {
        TKRString255 name;
        font->GetName(name);
        const uint16_t face = static_cast<uint16_t>(font->GetFace());
        for (int32_t index : kStyleGroups[group]) {
            TKRTextStyle& entry = g_KRStandardTextStyles[index];
            entry.SetFontName(name);
            entry.SetFace(face);
        }
    }
    KRInitStandardTextStyles(g_KRStandardTextStyles);
}

void KRMatchStandardTextStylesToFonts()
{
    TFontList* list = KRGetFontList();
    if (list) {
        for (TKRTextStyle& entry : g_KRStandardTextStyles) {
            TKRString255 name;
            entry.GetFontName(name);
            TKRFont* font = nullptr;
            list->FindFont(name, KRAnyFontKind, entry.GetFace(), 0, font, -1);
            // The list may answer with a substitute. Its name and face are then taken over, so the
            // entry names a font that the list returned.
            if (font && !(font->GetNameText() == name)) {
                entry.SetFontName(font->GetNameText());
                entry.SetFace(static_cast<uint16_t>(font->GetFace()));
            }
        }
    }
    KRInitStandardTextStyles(g_KRStandardTextStyles);
}

// ---- the interface defaults

TKRInterfaceDefaults::TKRInterfaceDefaults() { Fill(KRIsWindowsNT()); }

TKRInterfaceDefaults::TKRInterfaceDefaults(bool windowsNT) { Fill(windowsNT); }

// Writes the global style table and the two focus flags as well as this object, so constructing
// another instance resets them for the whole program.
void TKRInterfaceDefaults::Fill(bool windowsNT)
{
    lineBreakCharacter = 13;
    popupMenusCloseThemselves = false;
    textPopupLayout = true;
    g_KRCheckboxTakesFocus = 1;
    g_KRRadioTakesFocus = 1;

    TKRTextStyle* table = g_KRStandardTextStyles;
    for (int32_t i = 0; i < KRStandardTextStyleCount; ++i) {
        table[i].SetSize(kStandardStyleDefaults[i].size);
        if (kStandardStyleDefaults[i].italic)
            table[i].SetFace(KRFaceItalic);
    }
    const TKRString63 plain(windowsNT ? "VelaFont" : "Vela Sans");
    const TKRString63 italic(windowsNT ? "VelaFont Italic" : "Vela Sans");
    for (int32_t i = 0; i < KRStandardTextStyleCount; ++i) {
        const bool isItalic = kStandardStyleDefaults[i].italic;
        table[i].SetFontName(isItalic ? italic : plain);
        if (!windowsNT && isItalic)
            table[i].SetFace(KRFaceItalic);
    }
    // The setters above left the entries at index -1; this gives them back their own.
    KRInitStandardTextStyles(table);
}
