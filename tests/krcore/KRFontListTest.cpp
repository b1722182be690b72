// Font descriptions and the font list, over scripted lists: searches, order, the
// default font and its chain, copies and the family-code guard.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KRFont.h"
#include "KRKerning.h"
#include "KRPlatformFont.h"
#include "KRResourceFile.h"
#include "support/KRResourceImageFile.h"
#include "support/KRScriptedFonts.h"
#include "support/KRStringListBytes.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"

namespace {

std::string Name(IKRFont* font)
{
    if (!font)
        return "(null)";
    TKRDynamicString name;
    font->GetName(name);
    return name.GetCString();
}

std::string Name(const TKRFont* font) { return font ? font->GetNameText().GetCString() : "(null)"; }

KRScriptedFace Face(const char* name, uint16_t face = 0, uint16_t kind = KRFontKindTrueType)
{
    KRScriptedFace f;
    f.name = name;
    f.face = face;
    f.kind = kind;
    return f;
}

// The names of the list's entries with their faces, in list order.
std::string Describe(const TFontList& list)
{
    std::string out;
    for (uint32_t i = 0; i < list.GetEntryCount(); ++i) {
        TKRFont* font = list.GetEntry(i);
        if (!out.empty())
            out += ", ";
        out += Name(font);
        if (font->GetFace() != 0)
            out += "/" + std::to_string(font->GetFace());
        if (font->GetKind() != 0)
            out += "#" + std::to_string(font->GetKind());
    }
    return out;
}

TEST(Fonts, NewFontValues)
{
    TKRCountedPtr<TKRFont> font;
    KRNewFont(&font);
    ASSERT_NE(font.Get(), nullptr);
    EXPECT_EQ(font->GetRefCount(), 1u);
    EXPECT_EQ(Name(font.Get()), "");
    EXPECT_EQ(font->GetFamilyCode(), 0);
    EXPECT_EQ(font->GetKind(), -1); // 0xFFFF
    EXPECT_EQ(font->GetFace(), 0);
    EXPECT_EQ(font->GetSize(), 72.0f);
    EXPECT_EQ(font->GetWeight(), 400);
    EXPECT_EQ(font->GetPitchAndFamily(), 0u);
    EXPECT_EQ(font->GetBaseKerning(), 0.0f);
    EXPECT_EQ(font->GetCharacterSet(), 0u);
    EXPECT_FALSE(font->HasKerningTable());
    // A new font replaces what the cell held.
    TKRFont* first = font.Get();
    first->AddRef();
    KRNewFont(&font);
    EXPECT_NE(font.Get(), first);
    EXPECT_EQ(first->GetRefCount(), 1u);
    first->Release();
}

TEST(Fonts, FaceBitsFromTheWeight)
{
    const struct {
        uint32_t weight;
        uint16_t face;
    } cases[] = {{100, 0x4000}, {200, 0x0100}, {300, 0x8000}, {400, 0},
                 {500, 0x0400}, {600, 0x0800}, {700, 0x0001}, {800, 0x1000},
                 {900, 0x2000}, {0, 0x8000},   {350, 0x8000}, {1000, 0x8000}};
    for (const auto& c : cases)
        EXPECT_EQ(KRFaceFromWeight(c.weight), c.face) << c.weight;
}

TEST(Fonts, SetNamesSetsAllThreeNames)
{
    TKRCountedPtr<TKRFont> font;
    KRNewFont(&font);
    font->SetNames(TKRString63("Liberation Sans"));
    EXPECT_EQ(Name(font.Get()), "Liberation Sans");
    EXPECT_STREQ(font->GetAlternateName().GetCString(), "Liberation Sans");
    EXPECT_STREQ(font->GetFullName().GetCString(), "Liberation Sans");
}

// CopyFrom copies the listed fields and keeps the receiver's alternate name and
// character set; the kerning table, made for the old values, goes.
TEST(Fonts, CopyFromKeepsTheAlternateName)
{
    TKRCountedPtr<TKRFont> source, target;
    KRNewFont(&source);
    KRNewFont(&target);
    source->SetNames(TKRString63("Source"));
    source->SetFullName(TKRString63("Source Bold"));
    source->SetAlternateName(TKRString63("Source Alternate"));
    source->SetFamilyCode(7);
    source->SetKind(KRFontKindOther);
    source->SetFace(KRFaceBold);
    source->SetSize(13.5f);
    source->SetWeight(700);
    source->SetPitchAndFamily(0x22);
    source->SetCharacterSet(161);
    source->SetSixthWord(0xABCD);
    source->SetBaseKerning(0.5f);
    target->SetNames(TKRString63("Target"));
    target->SetCharacterSet(204);
    target->GetKerning(0, 0); // makes the table
    ASSERT_TRUE(target->HasKerningTable());

    target->CopyFrom(*source);
    EXPECT_EQ(Name(target.Get()), "Source");
    EXPECT_STREQ(target->GetFullName().GetCString(), "Source Bold");
    EXPECT_STREQ(target->GetAlternateName().GetCString(), "Target");
    EXPECT_EQ(target->GetCharacterSet(), 204u);
    EXPECT_EQ(target->GetFamilyCode(), 7);
    EXPECT_EQ(target->GetKind(), KRFontKindOther);
    EXPECT_EQ(target->GetFace(), KRFaceBold);
    EXPECT_EQ(target->GetSize(), 13.5f);
    EXPECT_EQ(target->GetWeight(), 700);
    EXPECT_EQ(target->GetPitchAndFamily(), 0x22u);
    EXPECT_EQ(target->GetSixthWord(), 0xABCDu);
    EXPECT_EQ(target->GetBaseKerning(), 0.0f); // not among the copied fields
    EXPECT_FALSE(target->HasKerningTable());

    // A clone and a copy take the same fields.
    TKRCountedPtr<IKRFont> clone;
    source->Clone(&clone);
    ASSERT_NE(clone.Get(), nullptr);
    EXPECT_NE(clone.Get(), static_cast<IKRFont*>(source.Get()));
    EXPECT_EQ(Name(clone.Get()), "Source");
    EXPECT_EQ(clone->GetFace(), KRFaceBold);
    EXPECT_EQ(clone->GetSize(), 13.5f);
    TKRCountedPtr<TKRFont> copy;
    KRNewFontCopy(*source, &copy);
    EXPECT_STREQ(copy->GetAlternateName().GetCString(), "");
    EXPECT_EQ(copy->GetCharacterSet(), 0u);
    EXPECT_EQ(copy->GetSixthWord(), 0xABCDu);
}

TEST(Fonts, CopyNamesCopiesNamesCodeKindAndTheSixthWord)
{
    TKRCountedPtr<TKRFont> source, target;
    KRNewFont(&source);
    KRNewFont(&target);
    source->SetNames(TKRString63("Names"));
    source->SetFullName(TKRString63("Names Full"));
    source->SetFamilyCode(3);
    source->SetKind(KRFontKindAlternate);
    source->SetSixthWord(9);
    source->SetFace(KRFaceItalic);
    source->SetSize(20);
    source->CopyNames(*target);
    EXPECT_EQ(Name(target.Get()), "Names");
    EXPECT_STREQ(target->GetFullName().GetCString(), "Names Full");
    EXPECT_STREQ(target->GetAlternateName().GetCString(), "");
    EXPECT_EQ(target->GetFamilyCode(), 3);
    EXPECT_EQ(target->GetKind(), KRFontKindAlternate);
    EXPECT_EQ(target->GetSixthWord(), 9u);
    EXPECT_EQ(target->GetFace(), 0);
    EXPECT_EQ(target->GetSize(), 72.0f);
}

int32_t CountingMove(const TKRFloatPoint&, int32_t, void* data)
{
    ++*static_cast<int*>(data);
    return 0;
}
int32_t CountingLine(const TKRFloatPoint&, void* data)
{
    ++*static_cast<int*>(data);
    return 0;
}
int32_t CountingClose(void* data)
{
    ++*static_cast<int*>(data);
    return 0;
}

TEST(Fonts, NoOutlineForAFontThatIsNotTrueType)
{
    TKRCountedPtr<TKRFont> font;
    KRNewFont(&font);
    font->SetNames(TKRString63("Liberation Sans"));
    font->SetKind(KRFontKindOther);
    KRGlyphOutlineProcs procs;
    procs.move = CountingMove;
    procs.line = CountingLine;
    procs.close = CountingClose;
    int calls = 0;
    float advance[3] = {-1, -1, -1};
    EXPECT_EQ(font->GetGlyphOutline(procs, 'A', advance, &calls), 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(advance[1], -1.0f);
}

// Metrics come from the system through the font's description; no metrics is an
// answer of its own, never the caller's values passed off as metrics.
TEST(Fonts, MetricsFromTheDescriptionAndTheirFailure)
{
    KRFontMetrics answer;
    answer.ascent = 12;
    answer.descent = 3;
    answer.widest = 7;
    answer.leading = 1;
    KRScriptedFontMetrics scripted(answer);
    TKRCountedPtr<TKRFont> font;
    KRNewFont(&font);
    font->SetNames(TKRString63("Metric"));
    font->SetSize(14.5f);
    font->SetFace(KRFaceItalic);
    font->SetWeight(300);
    font->SetPitchAndFamily(0x31);
    font->SetBaseKerning(0.125f);
    int32_t a = -1, d = -1, w = -1, l = -1;
    EXPECT_EQ(font->GetMetrics(a, d, w, l), KRNoErr);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(d, 3);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(l, 1);
    const KRFontDescription& asked = scripted.GetLastFont();
    EXPECT_STREQ(asked.name.GetCString(), "Metric");
    EXPECT_EQ(asked.size, 14.5f);
    EXPECT_EQ(asked.face, KRFaceItalic);
    EXPECT_EQ(asked.weight, 300u);
    EXPECT_EQ(asked.pitchAndFamily, 0x31u);
    EXPECT_EQ(asked.kerningOffset, 0.125f);

    scripted.SetAnswer(KRErrBadFormat);
    a = d = w = l = -5;
    EXPECT_NE(font->GetMetrics(a, d, w, l), KRNoErr);
    EXPECT_EQ(a, -5);
    EXPECT_EQ(d, -5);
    EXPECT_EQ(w, -5);
    EXPECT_EQ(l, -5);
    EXPECT_EQ(scripted.GetCallCount(), 2);
}

std::vector<KRKerningPair> g_pairs;
int g_pairReads = 0;
bool ScriptedPairs(const KRFontDescription&, TKRValueArray<KRKerningPair>& pairs)
{
    ++g_pairReads;
    pairs.SetCount(0);
    for (const KRKerningPair& p : g_pairs)
        pairs.Append(p);
    return true;
}

// The font's kerning is in points: its size times the table's answer in ems.
TEST(Fonts, KerningInPoints)
{
    g_pairs = {{'A', 'V', -256}, {'T', 'o', 128}};
    g_pairReads = 0;
    const KRKerningPairReader before = KRSetKerningPairReader(ScriptedPairs);
    TKRCountedPtr<TKRFont> font;
    KRNewFont(&font);
    font->SetNames(TKRString63("Kerned"));
    font->SetSize(16.0f);
    font->SetBaseKerning(0.25f);
    EXPECT_EQ(font->GetKerning(0, 0), 16.0f * 0.25f);
    EXPECT_EQ(font->GetKerning('A', 'V'), 16.0f * (-256.0f / 2048.0f + 0.25f));
    EXPECT_EQ(font->GetKerning('T', 'o'), 16.0f * (128.0f / 2048.0f + 0.25f));
    EXPECT_EQ(font->GetKerning('V', 'A'), 16.0f * 0.25f);
    // The size counts at each call; the pairs are read once.
    font->SetSize(8.0f);
    EXPECT_EQ(font->GetKerning('A', 'V'), 8.0f * (-256.0f / 2048.0f + 0.25f));
    EXPECT_EQ(g_pairReads, 1);
    KRSetKerningPairReader(before);
}

// ---- the list

class FontList : public testing::Test {
protected:
    static void SetUpTestSuite() { KRStartResourceFiles(); }

    // The global list made from these faces; the list made before goes.
    TFontList& Filled(std::vector<KRScriptedFace> faces, const std::string& ui = "")
    {
        fScripted.reset();
        fScripted.reset(new KRScriptedFontList(std::move(faces), ui));
        return *KRGetFontList();
    }
    void TearDown() override { fScripted.reset(); }

    std::unique_ptr<KRScriptedFontList> fScripted;
};

TEST_F(FontList, SortedByNameTrueTypeFirstAmongOneName)
{
    TFontList& list = Filled({Face("Mono", 0, KRFontKindOther), Face("beta"), Face("Alpha"),
                              Face("Mono"), Face("Mono", 0, KRFontKindOther), Face("Alpha", 1),
                              Face("Zeta", 0, KRFontKindOther)});
    EXPECT_EQ(Describe(list), "Alpha/1, Alpha, beta, Mono, Mono#2, Mono#2, Zeta#2");
    // Only the faces the system lists are counted, with the family codes they had.
    EXPECT_EQ(list.GetTrueTypeCount(), 4);
    EXPECT_EQ(list.GetAddedCount(), 4);
    EXPECT_EQ(list.GetEntry(0)->GetFamilyCode(), 5);
    EXPECT_EQ(list.GetEntry(2)->GetFamilyCode(), 1);
    // A TrueType font goes before the entries of its name, another kind after them.
    TKRCountedPtr<TKRFont> extra;
    KRNewFont(&extra);
    extra->SetNames(TKRString63("Mono"));
    extra->SetKind(KRFontKindTrueType);
    EXPECT_EQ(list.InsertSorted(extra), 3u);
    KRNewFont(&extra);
    extra->SetNames(TKRString63("Alpha"));
    extra->SetKind(KRFontKindAlternate);
    EXPECT_EQ(list.InsertSorted(extra), 2u);
    EXPECT_EQ(list.GetCount(), 9u);
}

TEST_F(FontList, SearchRules)
{
    KRScriptedFace alternate = Face("Primary", 0, KRFontKindAlternate);
    alternate.alternateName = "Second Name";
    KRScriptedFace pitched = Face("Pitched");
    pitched.pitchAndFamily = 0x12;
    KRScriptedFace notAlternate = Face("Other Kind", 0, KRFontKindOther);
    notAlternate.alternateName = "Hidden Name";
    TFontList& list = Filled({Face("Liberation Sans"), Face("Liberation Sans", KRFaceItalic),
                              Face("Liberation Sans", KRFaceBold | KRFaceItalic),
                              Face("Only Italic", KRFaceItalic), alternate, pitched, notAlternate,
                              Face("Heavy", KRFaceWeight900)},
                             "Liberation Sans");
    ASSERT_EQ(Name(list.GetDefaultEntry()), "Liberation Sans");
    ASSERT_EQ(list.GetDefaultEntry()->GetFace(), 0);

    // In name order, the faces of one name in the reverse of their listing.
    EXPECT_EQ(Describe(list), "Heavy/8192, Liberation Sans/3, Liberation Sans/2, "
                              "Liberation Sans, Only Italic/2, Other Kind#2, Pitched, Primary#1");

    const struct {
        const char* name;
        int16_t kind;
        uint32_t face;
        uint32_t identifier;
        const char* found; // null: not found, the default font handed out
        uint16_t foundFace;
    } cases[] = {
        {"Liberation Sans", -1, 0, 0, "Liberation Sans", 0},
        {"_Liberation Sans", -1, 0, 0, "Liberation Sans", 0},
        {"LIBERATION sans", -1, 0, 0, "Liberation Sans", 0},
        {"__Liberation Sans", -1, 0, 0, nullptr, 0}, // only one underscore goes
        {"Liberation", -1, 0, 0, nullptr, 0},
        {"Liberation Sans", -1, KRFaceItalic, 0, "Liberation Sans", KRFaceItalic},
        // Bits 0x0004 to 0x0080 of the wanted face are not compared.
        {"Liberation Sans", -1, KRFaceItalic | 0x00F4, 0, "Liberation Sans", KRFaceItalic},
        {"Liberation Sans", -1, KRFaceBold | KRFaceItalic, 0, "Liberation Sans",
         KRFaceBold | KRFaceItalic},
        {"Liberation Sans", -1, KRFaceBold, 0, nullptr, 0},
        {"Liberation Sans", -1, KRAnyFontFace, 0, "Liberation Sans", KRFaceBold | KRFaceItalic},
        {"Liberation Sans", 0, 0, 0, "Liberation Sans", 0},
        {"Liberation Sans", 2, 0, 0, nullptr, 0},
        {"Only Italic", -1, 0, 0, nullptr, 0},
        {"Only Italic", -1, KRAnyFontFace, 0, "Only Italic", KRFaceItalic},
        {"second name", -1, 0, 0, "Primary", 0},
        {"second name", 1, 0, 0, "Primary", 0},
        {"second name", 0, 0, 0, nullptr, 0},
        {"Hidden Name", -1, 0, 0, nullptr, 0}, // only kind 1 is found by its alternate name
        {"Other Kind", 2, 0, 0, "Other Kind", 0},
        {"Pitched", -1, 0, 0x12, "Pitched", 0},
        {"Pitched", -1, 0, 0x13, nullptr, 0},
        {"Heavy", -1, 0, 0, nullptr, 0},
        {"Heavy", -1, KRFaceWeight900, 0, "Heavy", KRFaceWeight900},
    };
    for (const auto& c : cases) {
        TKRFont* entry = nullptr;
        const int32_t result =
            list.FindFont(TKRString255(c.name), c.kind, c.face, c.identifier, entry, -1);
        if (!c.found) {
            EXPECT_EQ(result, -1) << c.name << " " << c.face;
            EXPECT_EQ(entry, list.GetDefaultEntry()) << c.name;
            continue;
        }
        ASSERT_GT(result, 0) << c.name << " " << c.face;
        EXPECT_EQ(entry, list.GetEntry(uint32_t(result - 1))) << c.name;
        EXPECT_EQ(Name(entry), c.found) << c.name;
        EXPECT_EQ(entry->GetFace(), c.foundFace) << c.name;
        // The first entry that is accepted.
        for (int32_t i = 0; i + 1 < result; ++i) {
            TKRFont* before = list.GetEntry(uint32_t(i));
            EXPECT_FALSE(Name(before) == c.found && before->GetFace() == c.foundFace) << c.name;
        }
    }

    // The interface forms hand out a reference of the caller's own.
    TKRCountedPtr<IKRFont> font;
    EXPECT_EQ(list.FindFontByName(TKRString63("Only Italic"), &font), -1);
    EXPECT_EQ(font.Get(), static_cast<IKRFont*>(list.GetDefaultEntry()));
    const int32_t italic =
        list.FindFont(TKRString63("_liberation sans"), -1, KRFaceItalic, 0, &font, 0);
    ASSERT_GT(italic, 0);
    TKRFont* entry = list.GetEntry(uint32_t(italic - 1));
    EXPECT_EQ(font.Get(), static_cast<IKRFont*>(entry));
    EXPECT_EQ(font->GetFace(), KRFaceItalic);
    const uint32_t held = entry->GetRefCount();
    font = nullptr;
    EXPECT_EQ(entry->GetRefCount(), held - 1);
}

TEST_F(FontList, EntriesByIndexAndTheDefaultFont)
{
    TFontList& list = Filled({Face("Beta"), Face("Alpha")});
    TKRCountedPtr<IKRFont> font;
    list.GetFontAt(1, &font);
    EXPECT_EQ(Name(font.Get()), "Beta");
    list.GetFontAt(2, &font);
    EXPECT_EQ(font.Get(), nullptr);
    list.GetFontAt(0xFFFFFFFF, &font);
    EXPECT_EQ(font.Get(), nullptr);
    EXPECT_EQ(list.GetEntry(2), nullptr);
    list.GetDefaultFont(&font);
    EXPECT_EQ(Name(font.Get()), "Alpha"); // nothing else named: the first entry
}

TEST_F(FontList, FamilyCodes)
{
    TFontList& list = Filled({Face("Gamma"), Face("Alpha"), Face("Beta")});
    TKRCountedPtr<IKRFont> font;
    EXPECT_EQ(list.FindFontByFamilyCode(2, &font), 1); // Beta, the second in name order
    EXPECT_EQ(Name(font.Get()), "Beta");
    EXPECT_EQ(list.FindFontByFamilyCode(0, &font), 2);
    EXPECT_EQ(Name(font.Get()), "Gamma");
    EXPECT_EQ(list.FindFontByFamilyCode(9, &font), 0);
    EXPECT_EQ(font.Get(), static_cast<IKRFont*>(list.GetDefaultEntry()));
}

// A font whose destructor searches by family code, as a caller's cleanup might. Its
// cell holds a marker font first, which a refused search leaves there.
class SearchingFont : public TKRFont {
public:
    SearchingFont(TFontList& list, int32_t& result, std::string& found)
        : fList(list), fResult(result), fFound(found)
    {
    }
    ~SearchingFont() override
    {
        TKRCountedPtr<IKRFont> cell;
        fList.GetFontAt(0, &cell);
        fResult = fList.FindFontByFamilyCode(0, &cell);
        fFound = Name(cell.Get());
    }

private:
    TFontList& fList;
    int32_t& fResult;
    std::string& fFound;
};

// A search made while one runs answers 0 at once and leaves its cell as it was.
TEST_F(FontList, TheFamilyCodeSearchIsNotReentered)
{
    // In name order: One (code 1), Two (code 2), Zero (code 0).
    TFontList& list = Filled({Face("Zero"), Face("One"), Face("Two")});
    ASSERT_EQ(Describe(list), "One, Two, Zero");
    int32_t nested = -7;
    std::string nestedFound;
    TKRCountedPtr<IKRFont> cell;
    *cell.GetCell() = new SearchingFont(list, nested, nestedFound); // its one reference
    EXPECT_EQ(list.FindFontByFamilyCode(2, &cell), 1);
    EXPECT_EQ(Name(cell.Get()), "Two");
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(nestedFound, "One");

    // Outside a search the same call is answered.
    TKRCountedPtr<IKRFont> direct;
    list.GetFontAt(0, &direct);
    EXPECT_EQ(list.FindFontByFamilyCode(0, &direct), 2);
    EXPECT_EQ(Name(direct.Get()), "Zero");
}

TEST_F(FontList, AnEmptyListHandsOutNothing)
{
    TFontList& list = Filled({});
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.GetDefaultEntry(), nullptr);
    TKRCountedPtr<IKRFont> font;
    EXPECT_EQ(list.FindFontByName(TKRString63("Anything"), &font), -1);
    EXPECT_EQ(font.Get(), nullptr);
    EXPECT_EQ(list.FindFontByFamilyCode(0, &font), 0);
    EXPECT_EQ(font.Get(), nullptr);
    list.GetDefaultFont(&font);
    EXPECT_EQ(font.Get(), nullptr);
    KRFindFontForName(TKRString63("Any-Bold"), &font);
    EXPECT_EQ(font.Get(), nullptr);
}

TEST_F(FontList, StyledNamesLoseTheirStyle)
{
    TFontList& list = Filled({Face("Serif"), Face("Sans", KRFaceBold), Face("Mono")}, "Mono");
    ASSERT_EQ(Name(list.GetDefaultEntry()), "Mono");
    const struct {
        const char* name;
        const char* found;
    } cases[] = {
        {"SansX-Bold", "Sans"}, // the dash and the character before it go
        {"Serif1-Italic-More", "Serif"},
        {"Sans", "Mono"}, // no dash: the default font
        {"Serif", "Mono"},
        {"Nothing-Bold", "Mono"},
        {"-Bold", "Mono"},
        {"S-x", "Mono"},
    };
    for (const auto& c : cases) {
        TKRCountedPtr<IKRFont> font;
        KRFindFontForName(TKRString255(c.name), &font);
        EXPECT_EQ(Name(font.Get()), c.found) << c.name;
    }
}

// ---- the default font

class DefaultFont : public FontList {
protected:
    // A current resource file holding the preferred families.
    void Prefer(const std::vector<std::string>& families)
    {
        ResourceFileBuilder b;
        b.Add(FourCC("STR#"), KRPreferredFontFamiliesListId, KRStringListBytes(families));
        fFile = KROpenResourceImage(fTmp / "fonts.rsrc", b.Build());
        ASSERT_NE(fFile, nullptr);
    }
    void TearDown() override
    {
        FontList::TearDown();
        delete fFile;
    }

    KRTempFolder fTmp;
    TKRResourceFile* fFile = nullptr;
};

// The enumeration names the default: a face of the interface font's family, its plain
// face whatever order the faces come in.
TEST_F(DefaultFont, TheInterfaceFamilysPlainFace)
{
    Prefer({"Alpha"});
    TFontList& list = Filled(
        {Face("Sys UI", KRFaceBold), Face("Alpha"), Face("Sys UI"), Face("Sys UI", KRFaceItalic)},
        "Sys UI");
    EXPECT_EQ(Name(list.GetDefaultEntry()), "Sys UI");
    EXPECT_EQ(list.GetDefaultEntry()->GetFace(), 0);

    // With only other faces of it, the first of them.
    TFontList& other = Filled({Face("Sys UI", KRFaceBold), Face("Sys UI", KRFaceItalic)}, "Sys UI");
    EXPECT_EQ(Name(other.GetDefaultEntry()), "Sys UI");
    EXPECT_EQ(other.GetDefaultEntry()->GetFace(), KRFaceBold);
}

TEST_F(DefaultFont, ThePreferredFamiliesInTheirOrder)
{
    // Missing and empty entries are passed over; an italic-only family is no match.
    Prefer({"Missing", "", "Italic Only", "Gamma", "Beta"});
    TFontList& list =
        Filled({Face("Alpha"), Face("Beta"), Face("Gamma"), Face("Italic Only", KRFaceItalic)});
    EXPECT_EQ(Name(list.GetDefaultEntry()), "Gamma");
}

TEST_F(DefaultFont, TheFirstPreferredFamilyIsTriedAlone)
{
    Prefer({"Beta"});
    EXPECT_EQ(Name(Filled({Face("Alpha"), Face("Beta")}).GetDefaultEntry()), "Beta");
}

// None of the preferred families: the interface font's family is searched by name.
TEST_F(DefaultFont, TheInterfaceFamilySearched)
{
    Prefer({"Missing"});
    const std::string ui = KRGetSystemFontName().GetCString();
    ASSERT_FALSE(ui.empty());
    // The enumeration does not know the interface font here, the search does.
    TFontList& list = Filled({Face("AAA First"), Face(ui.c_str(), KRFaceBold), Face(ui.c_str())});
    EXPECT_EQ(Name(list.GetDefaultEntry()), ui);
    EXPECT_EQ(list.GetDefaultEntry()->GetFace(), 0);
    TKRCountedPtr<IKRFont> font;
    EXPECT_GT(list.FindSystemFont(&font), 0);
    EXPECT_EQ(font.Get(), static_cast<IKRFont*>(list.GetDefaultEntry()));
}

TEST_F(DefaultFont, OtherwiseTheFirstInNameOrder)
{
    Prefer({"Missing"});
    EXPECT_EQ(
        Name(Filled({Face("Zulu"), Face("Mike"), Face("Bravo", KRFaceItalic)}).GetDefaultEntry()),
        "Bravo");
}

TEST_F(DefaultFont, WithoutAResourceFileTheChainGoesOn)
{
    EXPECT_EQ(Name(Filled({Face("Zulu"), Face("Mike")}).GetDefaultEntry()), "Mike");
}

TEST_F(FontList, TheGlobalListIsMadeOnceAndDeleted)
{
    KRScriptedFontList scripted({Face("Only")});
    TFontList* list = KRGetFontList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(KRGetFontList(), list);
    EXPECT_EQ(scripted.GetFillCount(), 1);
    EXPECT_EQ(list->GetCount(), 1u);
    KRDeleteFontList();
    TFontList* again = KRGetFontList();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(scripted.GetFillCount(), 2);
    // A font handed out outlives the list.
    TKRCountedPtr<IKRFont> kept;
    again->GetFontAt(0, &kept);
    KRDeleteFontList();
    EXPECT_EQ(Name(kept.Get()), "Only");
}

} // namespace
