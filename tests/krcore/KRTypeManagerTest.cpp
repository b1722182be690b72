// The type-manager client over a library of our own: its load check, the fonts it adds
// to the font list, the weights asked of the system, and the outline walked through
// the caller's routines.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KRErrors.h"
#include "KRFont.h"
#include "KRPlatform.h"
#include "KRPlatformFont.h"
#include "KRTypeManagerWin.h"
#include "support/KRScopedLibraryPath.h"
#include "support/KRTempFolder.h"
#include "support/KRTestLibraries.h"
#include "testdlls/typemanager.h"

namespace {

// Widens char by char with no code page, so the result is right for plain ASCII text only; the
// paths of the temporary folder go through here.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Sets the platform flag for one scope. The old value is read in the initializer list, before the
// body overwrites it, so scopes can nest and an early return from a failed ASSERT still restores
// it.
class ScopedEditorPlatform {
public:
    explicit ScopedEditorPlatform(bool editor) : fBefore(KRIsEditorPlatform())
    {
        KRSetEditorPlatform(editor);
    }
    ~ScopedEditorPlatform() { KRSetEditorPlatform(fBefore); }

private:
    bool fBefore;
};

// Builds one scripted font. The struct starts zeroed, and lstrcpynA cuts each name to LF_FACESIZE
// - 1 characters plus the terminator, so a name of 32 characters or more would arrive shortened.
// By default a font is both available and made from outlines, the pair that gets it listed.
KRTestTypeFace Face(const char* name, LONG weight, BYTE italic, const char* fontName,
                    int available = 1, int fromOutline = 1)
{
    KRTestTypeFace face = {};
    lstrcpynA(face.font.lfFaceName, name, LF_FACESIZE);
    face.font.lfWeight = weight;
    face.font.lfItalic = italic;
    lstrcpynA(face.fontName, fontName, LF_FACESIZE);
    face.available = available;
    face.fromOutline = fromOutline;
    return face;
}

std::string Text(const TKRString& text) { return std::string(text.GetCString()); }

// The client library of the tests, its script reset; the loader's name points at it.
class TypeManager : public testing::Test {
protected:
    void SetUp() override
    {
        // A client still bound from an earlier test would go on answering, so it is let go before
        // the script is prepared.
        KRUnloadATM();
        // The fixture keeps its own reference to the library. When the client unloads its copy of
        // the handle the module stays mapped, so fScript remains valid through every KRUnloadATM
        // in a test.
        fLibrary = LoadLibraryW(fPath.c_str());
        ASSERT_NE(fLibrary, nullptr);
        auto scriptOf = reinterpret_cast<KRTestTypeManagerScript* (*)()>(
            reinterpret_cast<void*>(GetProcAddress(fLibrary, "KRTestTypeManagerScriptOf")));
        ASSERT_NE(scriptOf, nullptr);
        fScript = scriptOf();
        // The script lives in the library, not in the fixture. Zeroed, it stands for a running
        // type manager with no fonts, no outline steps, a result of 0 and all call counters at 0.
        std::memset(fScript, 0, sizeof *fScript);
    }
    void TearDown() override
    {
        // The client lets go first, then the fixture drops its own reference. TearDown also runs
        // when an ASSERT in SetUp failed, hence the null check on the handle.
        KRUnloadATM();
        if (fLibrary)
            FreeLibrary(fLibrary);
    }
    // Fonts are recorded in the order of the calls, and the tests use that same order to index the
    // script's answers.
    void Add(const KRTestTypeFace& face) { fScript->fonts[fScript->fontCount++] = face; }
    // Appends one outline step. Coordinates are 16.16 fixed point, x before y: two numbers for a
    // move or a line, six for a curve, none for a close.
    void Step(int kind, std::initializer_list<int> points)
    {
        KRTestOutlineStep& step = fScript->steps[fScript->stepCount++];
        step.kind = kind;
        int i = 0;
        for (int p : points)
            step.points[i++] = p;
    }

    // Must stay declared before fRedirect, which is initialized from it. Both are members, so the
    // redirect is in place before SetUp runs and lasts until after TearDown.
    const std::wstring fPath = KRTestLibraryPath(L"krtest_typemanager.dll");
    KRScopedLibraryPath fRedirect{L"ATMLIB.DLL", fPath};
    HMODULE fLibrary = nullptr;
    KRTestTypeManagerScript* fScript = nullptr;
};

// What the caller's routines were handed, in order, with the user data they got.
struct Walk {
    std::vector<std::string> calls;
    // %g drops trailing zeros, so 2.0 is written as "2" and 1.5 as "1.5"; the expected strings are
    // spelled that way.
    static std::string Point(const TKRFloatPoint& p)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%g,%g", p.x, p.y);
        return text;
    }
    static Walk* Of(void* data) { return static_cast<Walk*>(data); }
    // The lambdas capture nothing and reach their Walk through the user data pointer alone, so a
    // call recorded in the right Walk also proves that the pointer was passed on unchanged.
    static KRGlyphOutlineProcs Procs()
    {
        KRGlyphOutlineProcs procs;
        procs.move = [](const TKRFloatPoint& p, int32_t zero, void* data) -> int32_t {
            Of(data)->calls.push_back("move " + Point(p) + " " + std::to_string(zero));
            return 0;
        };
        procs.line = [](const TKRFloatPoint& p, void* data) -> int32_t {
            Of(data)->calls.push_back("line " + Point(p));
            return 0;
        };
        procs.quad = [](const TKRFloatPoint&, const TKRFloatPoint&, void* data) -> int32_t {
            Of(data)->calls.push_back("quad");
            return 0;
        };
        procs.cubic = [](const TKRFloatPoint& a, const TKRFloatPoint& b, const TKRFloatPoint& c,
                         void* data) -> int32_t {
            Of(data)->calls.push_back("curve " + Point(a) + " " + Point(b) + " " + Point(c));
            return 0;
        };
        procs.close = [](void* data) -> int32_t {
            Of(data)->calls.push_back("close");
            return 0;
        };
        return procs;
    }
};

// Adds a face to the list and hands back a counted pointer to it. The face argument ends up as the
// alternate name, the name argument as the font's own name. Style bits and weight are set apart
// from each other, so a test can make them disagree.
TKRCountedPtr<TKRFont> TypeManagerFont(TFontList& list, const char* face, const char* name,
                                       uint16_t faceBits, uint32_t weight, float size)
{
    TKRFont* font =
        list.AddTypeManagerFace(TKRDynamicString(face), TKRDynamicString(name), weight, false);
    font->SetFace(faceBits);
    font->SetSize(size);
    return TKRCountedPtr<TKRFont>(font);
}

} // namespace

TEST_F(TypeManager, AMissingOrIdleClientIsTriedAgainAndOneShortOfAnEntryIsNone)
{
    KRTempFolder tmp;
    // Only the path is made here; no file exists under it until the CopyFileW below.
    const std::wstring later = Wide(tmp / "client.dll");
    {
        KRScopedLibraryPath missing(L"ATMLIB.DLL", later);
        EXPECT_FALSE(KRIsATMAvailable());
        TFontList list;
        KRAddATMFontFamilies(list);
        EXPECT_EQ(list.GetEntryCount(), 0u);
        // The next check finds it.
        ASSERT_TRUE(CopyFileW(fPath.c_str(), later.c_str(), TRUE));
        // The first call has to load the library, since the failed check before must not be
        // remembered; the second asks a client that is already bound.
        EXPECT_TRUE(KRIsATMAvailable());
        EXPECT_TRUE(KRIsATMAvailable());
        // The copy is a separate module with a script of its own, which fScript does not steer. It
        // is released here so that the next block binds the fixture's library, and so that the
        // file is no longer in use when the temporary folder goes.
        KRUnloadATM();
    }
    // A library that says the type manager does not run is let go, and asked again.
    {
        KRScopedLibraryPath back(L"ATMLIB.DLL", fPath);
        fScript->notRunning = 1;
        EXPECT_FALSE(KRIsATMAvailable());
        TFontList list;
        KRAddATMFontFamilies(list);
        // The client is turned away before it is asked for its fonts, so the enumeration entry is
        // not reached.
        EXPECT_EQ(fScript->enumCalls, 0u);
        fScript->notRunning = 0;
        EXPECT_TRUE(KRIsATMAvailable());
        KRUnloadATM();
    }
    // A library of another kind has none of the entries: never bound.
    KRScopedLibraryPath other(L"ATMLIB.DLL", KRTestLibraryPath(L"krtest_answer.dll"));
    EXPECT_FALSE(KRIsATMAvailable());
}

TEST_F(TypeManager, FontsAvailableFromTheirOutlinesJoinTheListWithTheirStyleBits)
{
    struct Case {
        const char* face;
        LONG weight;
        BYTE italic;
        const char* fontName;
        int available, fromOutline;
        uint16_t faceBits; // 0xFFFF: not listed
    };
    // Each weight from 100 to 900 in steps of 100 appears. 400 gives no bit, and 300 has no bit of
    // its own, so it is marked 0x8000, which means the font's stored weight counts; 0x0002 is
    // added for italic. The last two rows fail one condition each, available or from outlines, and
    // must stay out of the list.
    const Case cases[] = {
        {"Quire", 400, 0, "Quire-Regular", 1, 1, 0},
        {"Quire", 700, 0, "Quire-Bold", 1, 1, 0x0001},
        {"Quire", 300, 1, "Quire-LightItalic", 1, 1, 0x8000 | 0x0002},
        {"Thin", 100, 0, "Thin-Hairline", 1, 1, 0x4000},
        {"Light", 200, 1, "Light-ExtraLightItalic", 1, 1, 0x0100 | 0x0002},
        {"Medium", 500, 0, "Medium-Medium", 1, 1, 0x0400},
        {"Semi", 600, 0, "Semi-Semibold", 1, 1, 0x0800},
        {"Heavy", 800, 0, "Heavy-ExtraBold", 1, 1, 0x1000},
        {"Black", 900, 0, "Black-Black", 1, 1, 0x2000},
        {"Unnamed", 400, 0, "", 1, 1, 0},
        {"Bitmap", 400, 0, "Bitmap-Regular", 1, 0, 0xFFFF},
        {"Absent", 400, 0, "Absent-Regular", 0, 1, 0xFFFF},
    };
    for (const Case& c : cases)
        Add(Face(c.face, c.weight, c.italic, c.fontName, c.available, c.fromOutline));
    TFontList list;
    // An entry that is there beforehand. It is expected to stay at index 0, which is why every
    // client font must be found above 0, and it makes the final count the listed fonts plus one.
    list.AddSystemFace(TKRDynamicString("Aardvark"), TKRDynamicString("Aardvark"), 400, false, 0,
                       TKRDynamicString());
    const uint16_t trueTypeBefore = list.GetTrueTypeCount();
    const uint16_t addedBefore = list.GetAddedCount();
    KRAddATMFontFamilies(list);

    EXPECT_EQ(fScript->enumCalls, 1u);
    EXPECT_EQ(fScript->selector, 4);
    const unsigned n = sizeof cases / sizeof cases[0];
    // This has to be fatal: the loop below reads the script's arrays up to n, and those slots are
    // filled only if all twelve fonts were asked about.
    ASSERT_EQ(fScript->availableCalls, n) << "every font is asked about";
    unsigned listed = 0;
    for (unsigned i = 0; i < n; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.fontName);
        EXPECT_EQ(fScript->procAnswers[i], 1) << "the walk always goes on";
        EXPECT_STREQ(fScript->askedFace[i], c.face);
        EXPECT_EQ(fScript->askedWeight[i], c.weight);
        EXPECT_EQ(fScript->askedItalic[i], c.italic);
        EXPECT_EQ(fScript->askedUnderline[i], 0);
        EXPECT_EQ(fScript->askedStrikeOut[i], 0);
        // A font reported with an empty font name is listed under its face name, as the "Unnamed"
        // row shows.
        const std::string name = *c.fontName ? c.fontName : c.face;
        TKRFont* found = nullptr;
        const int32_t at =
            list.FindFont(TKRDynamicString(name.c_str()), 1, KRAnyFontFace, 0, found, -1);
        if (c.faceBits == 0xFFFF) {
            EXPECT_EQ(at, -1);
            continue;
        }
        ++listed;
        ASSERT_GT(at, 0);
        EXPECT_EQ(found->GetKind(), 1);
        // Compared as unsigned 16-bit values: with 0x8000 set, a signed 16-bit value would widen
        // to a negative number and never equal the table's.
        EXPECT_EQ(static_cast<uint16_t>(found->GetFace()), c.faceBits);
        EXPECT_EQ(found->GetWeight(), c.weight);
        EXPECT_EQ(Text(found->GetAlternateName()), c.face);
        EXPECT_EQ(Text(found->GetFullName()), name);
    }
    EXPECT_EQ(list.GetEntryCount(), listed + 1);
    EXPECT_EQ(list.GetTrueTypeCount(), trueTypeBefore + listed);
    EXPECT_EQ(list.GetAddedCount(), addedBefore + listed);
    // Found by the face name too, as a font of kind 1 is.
    TKRFont* byFace = nullptr;
    EXPECT_GT(list.FindFont(TKRDynamicString("Semi"), -1, KRAnyFontFace, 0, byFace, -1), 0);
    ASSERT_NE(byFace, nullptr);
    EXPECT_EQ(Text(byFace->GetNameText()), "Semi-Semibold");
    // Family codes count what the list held before each.
    std::vector<uint16_t> codes;
    // The list's order need not be the order of adding, so the codes are sorted first. Ten listed
    // fonts and the seed entry must then give exactly 0 to 10, and a repeated or skipped code
    // shows up.
    for (uint32_t i = 0; i < list.GetEntryCount(); ++i)
        codes.push_back(static_cast<uint16_t>(list.GetEntry(i)->GetFamilyCode()));
    std::sort(codes.begin(), codes.end());
    for (uint16_t i = 0; i < codes.size(); ++i)
        EXPECT_EQ(codes[i], i);
}

TEST_F(TypeManager, TheEditorsFontListAddsTheClientsFontsAfterTheSystemsOnly)
{
    Add(Face("Zzyzx Type", 400, 0, "ZzyzxType-Regular"));
    // The list built without the editor's platform serves as the measure of what the system alone
    // provides, whatever fonts the machine has.
    TFontList extractorList;
    {
        ScopedEditorPlatform extractor(false);
        KRBuildSystemFontList(extractorList);
    }
    EXPECT_EQ(fScript->enumCalls, 0u);
    TFontList editorList;
    {
        ScopedEditorPlatform editor(true);
        KRBuildSystemFontList(editorList);
    }
    EXPECT_EQ(fScript->enumCalls, 1u);
    ASSERT_EQ(editorList.GetEntryCount(), extractorList.GetEntryCount() + 1);
    TKRFont* found = nullptr;
    ASSERT_GT(
        editorList.FindFont(TKRDynamicString("ZzyzxType-Regular"), 1, KRAnyFontFace, 0, found, -1),
        0);
    // The system's faces were all listed before it: their family codes are lower.
    EXPECT_EQ(found->GetFamilyCode(), static_cast<int16_t>(extractorList.GetEntryCount()));

    // The system folder's own library of the name (Wine has a stand-in whose other entries
    // abort) says no type manager runs: the editor's list is the system's alone.
    KRUnloadATM();
    // The client was unloaded just before, because a bound one would keep answering for the test
    // library. A null path takes the redirect away from the name.
    KRSetRunTimeLibraryPath(L"ATMLIB.DLL", nullptr);
    TFontList systemOnly;
    {
        ScopedEditorPlatform editor(true);
        KRBuildSystemFontList(systemOnly);
    }
    EXPECT_EQ(systemOnly.GetEntryCount(), extractorList.GetEntryCount());
    EXPECT_FALSE(KRIsATMAvailable());
}

// Without 0x8000 the heaviest weight bit decides: 0x4000 with 0x0001 gives 700, not 100, and
// 0x0001 with 0x2000 gives 900. The italic bit 0x0002 has no say. With 0x8000 the passed weight
// wins over every other bit, so 250 stays 250 beside 0x2000.
TEST(TypeManagerWeights, BitsByPrecedenceAndTheOwnWeightOverAll)
{
    const struct {
        uint16_t face;
        uint32_t weight;
        int32_t expected;
    } cases[] = {
        {0, 400, 400},
        {0x4000, 400, 100},
        {0x0100, 400, 200},
        {0x0400, 400, 500},
        {0x0800, 400, 600},
        {0x0001, 400, 700},
        {0x1000, 400, 800},
        {0x2000, 400, 900},
        {0x0001 | 0x2000, 400, 900},
        {0x4000 | 0x0001, 400, 700},
        {0x0800 | 0x0400 | 0x0002, 400, 600},
        {0x8000, 350, 350},
        {0x8000 | 0x2000 | 0x0001, 250, 250},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KRTypeManagerWeight(c.face, c.weight), c.expected) << std::hex << c.face;
}

TEST_F(TypeManager, AnOutlineWalksItsMovesLinesCurvesAndCloseInOrderWithTheUserData)
{
    // In 16.16 fixed point 0x18000 is 98304 / 65536 = 1.5 and 0x20000 is 2; the -0x8000 of the
    // next step is -0.5, which checks that the sign survives the conversion.
    Step(KRTestStepMove, {0x18000, 0x20000});
    Step(KRTestStepLine, {0x30000, -0x8000});
    Step(KRTestStepCurve, {0x10000, 0x20000, 0x30000, 0x40000, 0x50000, 0x60000});
    Step(KRTestStepLine, {0x18000, 0x20000});
    Step(KRTestStepClose, {});
    TFontList list;
    TKRCountedPtr<TKRFont> font =
        TypeManagerFont(list, "Quire", "Quire-Black", 0x0001 | 0x2000, 400, 24.5f);
    font->SetPitchAndFamily(0x22);
    Walk walk;
    // Filled with -1 so that a slot the call leaves alone can be told from one set to 0.
    float advance[3] = {-1.0f, -1.0f, -1.0f};
    ASSERT_EQ(KRGetATMGlyphOutline('g', *font, Walk::Procs(), advance, &walk), 0);
    EXPECT_EQ(walk.calls, (std::vector<std::string>{"move 1.5,2 0", "line 3,-0.5",
                                                    "curve 1,2 3,4 5,6", "line 1.5,2", "close"}));
    EXPECT_EQ(fScript->character, unsigned('g'));
    // The same fixed point again: 0x10000 is 1.0, on the diagonal of the matrix.
    const int unit[6] = {0x10000, 0, 0, 0x10000, 0, 0};
    EXPECT_EQ(std::vector<int>(fScript->matrix, fScript->matrix + 6),
              std::vector<int>(unit, unit + 6))
        << "1.0 on the NT family, no shear, no offset";
    // The font made for the call: the size as a whole number, the weight of the bits,
    // the face name the client knows.
    EXPECT_EQ(fScript->selected.lfHeight, -24);
    // The font was added with weight 400, but its bits 0x0001 and 0x2000 are set and 0x8000 is
    // not, so the heavier bit gives 900.
    EXPECT_EQ(fScript->selected.lfWeight, 900);
    EXPECT_EQ(fScript->selected.lfItalic, 0);
    EXPECT_EQ(fScript->selected.lfCharSet, KRFontCharacterSet);
    EXPECT_EQ(fScript->selected.lfPitchAndFamily, 0x22);
    EXPECT_EQ(std::wstring(fScript->selected.lfFaceName), L"Quire");
    // GetObjectType returns 0 for a handle that no longer names a GDI object.
    EXPECT_EQ(GetObjectType(fScript->selectedFont), 0u) << "the font is deleted after the call";

    // The advance is the character's width in that font, and 0.
    HDC dc = GetDC(nullptr);
    // The expected width depends on the fonts of the machine, so it is measured here with a font
    // of the same height, weight, character set, pitch and face rather than written down as a
    // number.
    HFONT same = CreateFontW(-24, 0, 0, 0, 900, FALSE, FALSE, FALSE, KRFontCharacterSet, 0, 0, 0,
                             0x22, L"Quire");
    HGDIOBJ old = SelectObject(dc, same);
    INT width = 0;
    ASSERT_TRUE(GetCharWidthW(dc, 'g', 'g', &width));
    // The font has to be selected out of the device context before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(same);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(advance[0], -1.0f);
    EXPECT_EQ(advance[1], static_cast<float>(width));
    EXPECT_EQ(advance[2], 0.0f);
}

TEST_F(TypeManager, TheOwnWeightAndItalicReachTheFontAndAFailureGivesNoAdvance)
{
    TFontList list;
    TKRCountedPtr<TKRFont> font =
        TypeManagerFont(list, "Quire", "Quire-Light", 0x8000 | 0x2000 | 0x0002, 300, 12.0f);
    // An arbitrary nonzero result: the client's own code must come back to the caller unchanged,
    // with the advance slots untouched.
    fScript->outlineResult = 7;
    Walk walk;
    float advance[3] = {-1.0f, -1.0f, -1.0f};
    EXPECT_EQ(KRGetATMGlyphOutline('x', *font, Walk::Procs(), advance, &walk), 7);
    // 0x8000 makes the stored 300 count, although 0x2000 alone would have asked for 900.
    EXPECT_EQ(fScript->selected.lfWeight, 300);
    EXPECT_EQ(fScript->selected.lfItalic, 1);
    EXPECT_EQ(fScript->selected.lfHeight, -12);
    EXPECT_EQ(advance[1], -1.0f);
    EXPECT_EQ(advance[2], -1.0f);
    EXPECT_EQ(GetObjectType(fScript->selectedFont), 0u) << "given back after a failure too";

    // Without an alternate name the font's own name is the face name.
    font->SetAlternateName(TKRDynamicString());
    fScript->outlineResult = 0;
    EXPECT_EQ(KRGetATMGlyphOutline('x', *font, Walk::Procs(), advance, &walk), 0);
    EXPECT_EQ(std::wstring(fScript->selected.lfFaceName), L"Quire-Light");
}

TEST_F(TypeManager, AFontOfKindOneIsOutlinedThroughTheClientOnlyInTheEditorsPlatform)
{
    Step(KRTestStepMove, {0, 0});
    Step(KRTestStepClose, {});
    TFontList list;
    TKRCountedPtr<TKRFont> font = TypeManagerFont(list, "Quire", "Quire-Regular", 0, 400, 10.0f);
    for (bool editor : {false, true}) {
        SCOPED_TRACE(editor);
        ScopedEditorPlatform platform(editor);
        Walk walk;
        float advance[3] = {};
        // The script outlives each round, so the counter is set back to count this round's call
        // alone.
        fScript->outlineCalls = 0;
        // The result is 0 on both platforms. Outside the editor's, that success comes with no call
        // to the client and an empty walk, so callers cannot take 0 as proof that an outline was
        // delivered.
        EXPECT_EQ(font->GetGlyphOutline(Walk::Procs(), 'q', advance, &walk), 0);
        EXPECT_EQ(fScript->outlineCalls, editor ? 1u : 0u);
        EXPECT_EQ(walk.calls.size(), editor ? 2u : 0u);
    }
    // Without the client nothing is walked.
    KRUnloadATM();
    KRTempFolder tmp;
    // No file is ever put at this path. The client had to be unloaded first, or the bound library
    // would still be used and the new path never tried.
    KRScopedLibraryPath missing(L"ATMLIB.DLL", Wide(tmp / "none.dll"));
    ScopedEditorPlatform editor(true);
    Walk walk;
    float advance[3] = {};
    EXPECT_EQ(KRGetATMGlyphOutline('q', *font, Walk::Procs(), advance, &walk),
              static_cast<int32_t>(KRErrNoImplementation))
        << "no success without the client";
    EXPECT_TRUE(walk.calls.empty());
    EXPECT_EQ(advance[1], 0.0f);
    // The font's own method passes the failure on in the editor's platform, unlike the 0 it
    // returned outside it.
    EXPECT_NE(font->GetGlyphOutline(Walk::Procs(), 'q', advance, &walk), 0);
    EXPECT_TRUE(walk.calls.empty());
}
