// Text styles and the twelve standard styles: following, the setters, the table the
// interface defaults fill, the font groups and the matching to the font list.
#include <gtest/gtest.h>

#include <string>

#include "KRFont.h"
#include "KRGlobals.h"
#include "KRInterfaceDefaults.h"
#include "KRPlatform.h"
#include "KRPlatformFont.h"
#include "KRTextStyle.h"
#include "support/KRScriptedFonts.h"

namespace {

std::string NameOf(const TKRTextStyle& style)
{
    TKRString255 name;
    style.GetFontName(name);
    return name.GetCString();
}

// The effective values in one text: "name/size/face".
std::string Effective(const TKRTextStyle& style)
{
    // The getters are used rather than the fields, so a style that follows a table entry shows
    // that entry's values. "/11/0" reads as no name, size 11, plain face.
    return NameOf(style) + "/" + std::to_string(style.GetSize()) + "/" +
           std::to_string(style.GetFace());
}

// Each test may change the standard table; it is put back afterwards.
class TextStyles : public testing::Test {
protected:
    void SetUp() override
    {
        for (int32_t i = 0; i < KRStandardTextStyleCount; ++i)
            fSaved[i] = g_KRStandardTextStyles[i];
    }
    void TearDown() override
    {
        for (int32_t i = 0; i < KRStandardTextStyleCount; ++i)
            g_KRStandardTextStyles[i] = fSaved[i];
    }
    // The table as a program sees it before the interface defaults ran.
    static void Unfill()
    {
        // A default-constructed style points at entry 2 and is unresolved. With every entry in
        // that state there is nothing resolved to follow, and the getters answer their fallback.
        for (TKRTextStyle& entry : g_KRStandardTextStyles)
            entry = TKRTextStyle();
    }

    // Also a reference for two tests, which compare names or sizes with the table as it stood
    // before they ran.
    TKRTextStyle fSaved[KRStandardTextStyleCount];
};

TEST_F(TextStyles, TheDefaultStyleBeforeAndAfterTheTableIsFilled)
{
    TKRTextStyle style;
    EXPECT_EQ(style.GetStandardStyle(), 2);
    EXPECT_TRUE(style.IsDefaultStyle());
    EXPECT_FALSE(style.IsResolved());
    // 65535 is the stored mark of an unset size. It stays hidden while the style follows the table
    // and shows once the style stands alone.
    EXPECT_EQ(style.size, 65535);
    Unfill();
    EXPECT_EQ(Effective(style), "/11/0");
    // Entry 2 gets values but is not resolved yet: still the fallback.
    g_KRStandardTextStyles[2].SetSize(10);
    g_KRStandardTextStyles[2].SetFontName(TKRString63("Entry Two"));
    EXPECT_EQ(Effective(style), "/11/0");
    // This keeps the name and size just given to entry 2 and marks it resolved. The style itself
    // is not touched, yet its answers change, because it looks the entry up on each call.
    KRInitStandardTextStyles(g_KRStandardTextStyles);
    EXPECT_EQ(Effective(style), "Entry Two/10/0");
    // The filled table as start-up leaves it.
    TKRInterfaceDefaults defaults(true);
    EXPECT_EQ(Effective(style), "VelaFont/10/0");
}

TEST_F(TextStyles, AnIndexOutsideTheTableAnswersTheFallback)
{
    // The valid indices are 0 to 11, so 12 is the first one past the end. -1 is left out because
    // it means a style standing alone, which answers from its own fields.
    for (int32_t index : {12, 100, -2}) {
        TKRTextStyle style;
        style.standardStyle = index;
        style.face = 3;
        style.size = 40;
        style.fontName = "Own";
        EXPECT_EQ(Effective(style), "/11/0") << index;
    }
    // Resolved, the own fields answer whatever the index.
    TKRTextStyle resolved;
    resolved.standardStyle = 50;
    // The resolved flag is what counts first: with it set, index 50 is never used for a lookup.
    resolved.SetResolved(true);
    resolved.size = 40;
    EXPECT_EQ(resolved.GetSize(), 40);
}

TEST_F(TextStyles, FontNameRules)
{
    TKRInterfaceDefaults defaults(true);
    TKRTextStyle style;
    // Setting the index copies entry 5 into the style and marks it resolved. Clearing the flag
    // makes it a follower again, but the copied size 8 and face 2 stay in its fields, and the
    // "Serif" case below depends on them.
    style.SetStandardStyle(5);
    style.SetResolved(false); // following entry 5
    style.fontName = "Own";

    TKRTextStyle a = style;
    // "A", in either case, is not taken as a family name: the index stays 5 and the stored name is
    // emptied, so "Own" is dropped and the name comes from entry 5.
    a.SetFontName(TKRString15("A"));
    EXPECT_EQ(a.GetStandardStyle(), 5);
    EXPECT_TRUE(a.fontName.IsEmpty());
    EXPECT_EQ(Effective(a), "VelaFont Italic/8/2");
    TKRTextStyle lower = style;
    lower.SetFontName(TKRString15("a"));
    EXPECT_EQ(lower.GetStandardStyle(), 5);

    TKRTextStyle empty = style;
    empty.SetFontName(TKRString15(""));
    EXPECT_EQ(empty.GetStandardStyle(), 2);
    EXPECT_EQ(Effective(empty), "VelaFont/10/0");

    TKRTextStyle other = style;
    other.SetFontName(TKRString15("Serif"));
    // An index of -1 is enough for the own fields to answer, even though the style is not
    // resolved.
    EXPECT_EQ(other.GetStandardStyle(), -1);
    EXPECT_FALSE(other.IsResolved()); // the flag is not the setter's
    // Standing alone, its other fields are the stored ones: entry 5's copy here, the
    // unset size and plain face of a default-constructed style.
    EXPECT_EQ(Effective(other), "Serif/8/2");
    TKRTextStyle fresh;
    fresh.SetFontName(TKRString15("Serif"));
    EXPECT_EQ(Effective(fresh), "Serif/65535/0");
}

TEST_F(TextStyles, AStandardStyleWithASizeOfItsOwn)
{
    TKRInterfaceDefaults defaults(true);
    TKRTextStyle style;
    style.reserved = 77;
    style.SetStandardStyle(5);
    EXPECT_TRUE(style.IsResolved());
    EXPECT_EQ(style.GetStandardStyle(), 5);
    EXPECT_EQ(Effective(style), "VelaFont Italic/8/2");
    // A non-zero marker, so that the zero checked below can only come from SetSize.
    style.reserved = 77;
    // Changing the size cuts the tie to entry 5 but keeps the name and face copied from it: 8
    // becomes 20, while "VelaFont Italic" and face 2 remain.
    style.SetSize(20);
    EXPECT_EQ(style.GetStandardStyle(), -1);
    EXPECT_EQ(style.reserved, 0);
    EXPECT_EQ(Effective(style), "VelaFont Italic/20/2");
    EXPECT_FALSE(style.IsPlain());
    style.SetFace(0);
    EXPECT_TRUE(style.IsPlain());

    // -1 only detaches.
    TKRTextStyle alone(TKRString63("Mono"), 9, 1);
    // There is no entry to copy for -1, so name, size and face stay as constructed.
    alone.SetStandardStyle(-1);
    EXPECT_EQ(Effective(alone), "Mono/9/1");
}

TEST_F(TextStyles, TheStandAloneConstructorAssignAndEquals)
{
    TKRInterfaceDefaults defaults(true);
    const TKRTextStyle alone(TKRString63("Mono"), 9, KRFaceBold);
    EXPECT_EQ(alone.GetStandardStyle(), -1);
    EXPECT_TRUE(alone.IsResolved());
    EXPECT_EQ(Effective(alone), "Mono/9/1");

    TKRTextStyle copy;
    copy.Assign(alone);
    EXPECT_EQ(copy.GetStandardStyle(), -1);
    EXPECT_TRUE(copy.IsResolved());
    EXPECT_EQ(copy.reserved, alone.reserved);
    EXPECT_TRUE(copy.Equals(alone));

    // Following the same standard style is equality whatever the stored fields say.
    TKRTextStyle a, b;
    // The sizes set next differ on purpose: while both styles follow entry 4 they must not matter.
    a.standardStyle = b.standardStyle = 4;
    a.size = 1;
    b.size = 2;
    EXPECT_TRUE(a.Equals(b));
    b.standardStyle = 3;
    EXPECT_FALSE(a.Equals(b));
    // Otherwise the stored face, size and name, not the effective ones.
    TKRTextStyle c(TKRString63("Mono"), 9, KRFaceBold), d(TKRString63("Mono"), 9, KRFaceBold);
    EXPECT_TRUE(c.Equals(d));
    d.SetFace(0);
    EXPECT_FALSE(c.Equals(d));
    // The face is put back so that the name is the only difference in the last comparison.
    d.SetFace(KRFaceBold);
    d.SetFontName(TKRString63("Sans"));
    EXPECT_FALSE(c.Equals(d));
}

TEST_F(TextStyles, TheTableTheInterfaceDefaultsFill)
{
    // Face 2 is italic. Entries 5 to 9 repeat the sizes of 0 to 4, and 11 repeats the size of 10.
    const struct {
        uint16_t size;
        uint16_t face;
    } expected[KRStandardTextStyleCount] = {
        {8, 0}, {9, 0},  {10, 0}, {14, 0}, {16, 0}, {8, 2},
        {9, 2}, {10, 2}, {14, 2}, {16, 2}, {12, 0}, {12, 2},
    };
    for (bool nt : {true, false}) {
        // The table and both focus flags are cleared on each round, so the second cannot pass on
        // what the first left behind.
        Unfill();
        g_KRCheckboxTakesFocus = 0;
        g_KRRadioTakesFocus = 0;
        TKRInterfaceDefaults defaults(nt);
        for (int32_t i = 0; i < KRStandardTextStyleCount; ++i) {
            const TKRTextStyle& entry = *KRGetStandardTextStyle(i);
            EXPECT_EQ(entry.GetStandardStyle(), i) << i;
            EXPECT_TRUE(entry.IsResolved()) << i;
            EXPECT_EQ(entry.GetSize(), expected[i].size) << i;
            EXPECT_EQ(entry.GetFace(), expected[i].face) << i;
            // With nt set, the italic entries have a family of their own; without it one family
            // serves all twelve and only the face tells them apart. Entry 5 is "VelaFont Italic"
            // or "Vela Sans", with face 2 both times.
            const char* name = !nt                ? "Vela Sans"
                               : expected[i].face ? "VelaFont Italic"
                                                  : "VelaFont";
            EXPECT_EQ(NameOf(entry), name) << i << " nt " << nt;
        }
        EXPECT_EQ(defaults.lineBreakCharacter, 13);
        EXPECT_FALSE(defaults.popupMenusCloseThemselves);
        EXPECT_TRUE(defaults.textPopupLayout);
        EXPECT_EQ(g_KRCheckboxTakesFocus, 1);
        EXPECT_EQ(g_KRRadioTakesFocus, 1);
    }
    // The program's own object asked the system.
    TKRInterfaceDefaults asked(KRIsWindowsNT());
    // fSaved holds what the table contained before this test, so filling it for the running system
    // must give the same name again.
    EXPECT_EQ(NameOf(fSaved[0]), NameOf(*KRGetStandardTextStyle(0)));
    EXPECT_EQ(g_KRInterfaceDefaults.lineBreakCharacter, 13);
}

TEST_F(TextStyles, TheItalicGroupTakesAFont)
{
    TKRInterfaceDefaults defaults(true);
    TKRCountedPtr<TKRFont> font;
    KRNewFont(&font);
    font->SetNames(TKRString63("Slanted"));
    // Bold is 1 and italic 2, so the face expected in the italic group below is 3.
    font->SetFace(KRFaceBold | KRFaceItalic);
    TKRTextStyle before[KRStandardTextStyleCount];
    for (int32_t i = 0; i < KRStandardTextStyleCount; ++i)
        before[i] = g_KRStandardTextStyles[i];
    // Group 1 is entries 5 to 9 and 11. They take the font's name and face but keep their own
    // sizes, indices and resolved flags.
    KRSetStandardTextStyleFont(1, font);
    for (int32_t i = 0; i < KRStandardTextStyleCount; ++i) {
        const TKRTextStyle& entry = g_KRStandardTextStyles[i];
        const bool italicGroup = (i >= 5 && i <= 9) || i == 11;
        EXPECT_EQ(NameOf(entry), italicGroup ? "Slanted" : NameOf(before[i])) << i;
        EXPECT_EQ(entry.GetFace(), italicGroup ? 3 : before[i].GetFace()) << i;
        EXPECT_EQ(entry.GetSize(), before[i].GetSize()) << i;
        EXPECT_EQ(entry.GetStandardStyle(), i) << i;
        EXPECT_TRUE(entry.IsResolved()) << i;
    }
    // Group 0 covers the remaining entries, so all twelve now carry "Slanted", the baseline for
    // the check with group 2.
    KRSetStandardTextStyleFont(0, font);
    for (int32_t i : {0, 1, 2, 10, 3, 4})
        EXPECT_EQ(NameOf(g_KRStandardTextStyles[i]), "Slanted") << i;

    // Another group changes nothing, but the table refers to itself again.
    g_KRStandardTextStyles[3].standardStyle = -1;
    KRNewFont(&font);
    font->SetNames(TKRString63("Other"));
    KRSetStandardTextStyleFont(2, font);
    for (int32_t i = 0; i < KRStandardTextStyleCount; ++i)
        EXPECT_EQ(NameOf(g_KRStandardTextStyles[i]), "Slanted") << i;
    EXPECT_EQ(g_KRStandardTextStyles[3].GetStandardStyle(), 3);
}

TEST_F(TextStyles, MatchingGivesMissingFamiliesTheDefaultFont)
{
    TKRInterfaceDefaults defaults(true);
    KRScriptedFace fallback;
    fallback.name = "Fallback";
    fallback.face = KRFaceBold;
    KRScriptedFace plain;
    plain.name = "Plain";
    // Neither Vela family is listed, so every entry must fall back. The default is listed second,
    // which shows that it is found by its name and not by its place.
    KRScriptedFontList scripted({plain, fallback}, "Fallback");
    ASSERT_EQ(KRGetFontList()->GetDefaultEntry()->GetNameText(), TKRString63("Fallback"));
    KRMatchStandardTextStylesToFonts();
    for (int32_t i = 0; i < KRStandardTextStyleCount; ++i) {
        const TKRTextStyle& entry = g_KRStandardTextStyles[i];
        EXPECT_EQ(NameOf(entry), "Fallback") << i;
        // The face comes from the default font too: entry 5 goes from 2 to 1.
        EXPECT_EQ(entry.GetFace(), KRFaceBold) << i;
        // The saved sizes can serve here because the defaults use the same sizes with and without
        // nt.
        EXPECT_EQ(entry.GetSize(), fSaved[i].GetSize()) << i;
        EXPECT_EQ(entry.GetStandardStyle(), i) << i;
        EXPECT_TRUE(entry.IsResolved()) << i;
    }
}

TEST_F(TextStyles, MatchingKeepsInstalledFamiliesAndAnEmptyListKeepsAll)
{
    TKRInterfaceDefaults defaults(true);
    {
        // The plain family is installed, its italic face is not: only the italic group
        // falls back to the default font.
        KRScriptedFace vela;
        vela.name = "velafont"; // found without regard to case, then spelt as listed
        KRScriptedFace other;
        other.name = "Other";
        // This list lives only inside the block, so it is destroyed before the empty one is built.
        KRScriptedFontList scripted({vela, other}, "Other");
        KRMatchStandardTextStylesToFonts();
        for (int32_t i = 0; i < KRStandardTextStyleCount; ++i) {
            const bool italic = (i >= 5 && i <= 9) || i == 11;
            EXPECT_EQ(NameOf(g_KRStandardTextStyles[i]), italic ? "Other" : "velafont") << i;
            // The italic group gives up face 2 along with its family, since "Other" is a plain
            // face.
            EXPECT_EQ(g_KRStandardTextStyles[i].GetFace(), 0) << i;
        }
    }
    // The first matching renamed the entries, so the table is filled again before the empty list
    // is tried.
    TKRInterfaceDefaults again(true);
    // With no faces there is no default font to fall back to, so matching must leave the names as
    // the defaults set them.
    KRScriptedFontList empty({});
    KRMatchStandardTextStylesToFonts();
    for (int32_t i = 0; i < KRStandardTextStyleCount; ++i) {
        const bool plain = i < 5 || i == 10;
        EXPECT_EQ(NameOf(g_KRStandardTextStyles[i]), plain ? "VelaFont" : "VelaFont Italic") << i;
        EXPECT_EQ(g_KRStandardTextStyles[i].GetStandardStyle(), i) << i;
    }
}

} // namespace
