// The font list as the system fills it, with the fonts the set-up installs (DejaVu and
// Liberation). Which faces a machine has differs, so the list is checked by what the
// font files give: names, order, faces, kinds and the default font's chain.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "KRFont.h"
#include "KRKerning.h"
#include "KRPlatformFont.h"
#include "KRResourceFile.h"
#include "support/KRResourceImageFile.h"
#include "support/KRStringListBytes.h"
#include "support/KRSystemFace.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"

namespace {

class SystemFontList : public testing::Test {
protected:
    static void SetUpTestSuite() { KRStartResourceFiles(); }
    void SetUp() override
    {
        // A program's preferred families, as its resource file would hold them.
        ResourceFileBuilder b;
        b.Add(FourCC("STR#"), KRPreferredFontFamiliesListId,
              KRStringListBytes({"Liberation Sans", "DejaVu Sans"}));
        fFile = KROpenResourceImage(fTmp / "fonts.rsrc", b.Build());
        ASSERT_NE(fFile, nullptr);
        KRSetFontEnumerator(nullptr);
        KRCreateFontList();
    }
    void TearDown() override
    {
        KRDeleteFontList();
        delete fFile;
    }

    KRTempFolder fTmp;
    TKRResourceFile* fFile = nullptr;
};

TEST_F(SystemFontList, TheInstalledTrueTypeFaces)
{
    TFontList* list = KRGetFontList();
    ASSERT_NE(list, nullptr);
    const std::string ui = KRGetSystemFontName().GetCString();
    std::printf("[ FONTS    ] interface font \"%s\", %u faces listed\n", ui.c_str(),
                list->GetCount());

    std::map<std::string, std::set<int>> faces;
    bool uiListed = false;
    for (uint32_t i = 0; i < list->GetEntryCount(); ++i) {
        TKRFont* font = list->GetEntry(i);
        const std::string name = font->GetNameText().GetCString();
        EXPECT_EQ(font->GetKind(), KRFontKindTrueType) << name;
        faces[name].insert(font->GetFace());
        uiListed = uiListed || name == ui;
        if (i > 0) { // name order, as the string order has it
            EXPECT_FALSE(font->GetNameText() < list->GetEntry(i - 1)->GetNameText()) << name;
        }
        // The weight gives the face bits.
        EXPECT_EQ(font->GetFace() & ~KRFaceItalic, KRFaceFromWeight(font->GetWeight())) << name;
        EXPECT_LT(font->GetFamilyCode(), int32_t(list->GetEntryCount())) << name;
    }
    EXPECT_EQ(list->GetTrueTypeCount(), list->GetEntryCount());
    EXPECT_EQ(list->GetAddedCount(), list->GetEntryCount());

    // The files of both families have the four styles.
    for (const char* family : {"DejaVu Sans", "Liberation Sans"}) {
        ASSERT_TRUE(faces.count(family)) << family;
        for (int face : {0, 1, 2, 3}) // plain, bold, italic, bold italic
            EXPECT_TRUE(faces[family].count(face)) << family << " face " << face;
    }
    std::set<std::string> names;
    for (const auto& entry : faces)
        names.insert(entry.first);
    EXPECT_LT(std::distance(names.begin(), names.find("DejaVu Sans")),
              std::distance(names.begin(), names.find("Liberation Sans")));

    // The default font: the interface family when the system lists it, else the first
    // preferred family of the program's list.
    TKRFont* chosen = list->GetDefaultEntry();
    ASSERT_NE(chosen, nullptr);
    std::printf("[ FONTS    ] default font \"%s\" face %d\n", chosen->GetNameText().GetCString(),
                chosen->GetFace());
    EXPECT_STREQ(chosen->GetNameText().GetCString(), uiListed ? ui.c_str() : "Liberation Sans");
    EXPECT_EQ(chosen->GetFace(), 0);
}

int32_t Metric(TKRFont& font, float size, int32_t which)
{
    font.SetSize(size);
    int32_t m[4] = {-1, -1, -1, -1};
    EXPECT_EQ(font.GetMetrics(m[0], m[1], m[2], m[3]), KRNoErr) << size;
    return m[which];
}

TEST_F(SystemFontList, MetricsAndKerningOfARealFont)
{
    KR_SKIP_UNLESS_SYSTEM_FACE("Liberation Sans");
    TKRCountedPtr<IKRFont> found;
    ASSERT_GT(KRGetFontList()->FindFontByName(TKRString63("Liberation Sans"), &found), 0);
    TKRCountedPtr<TKRFont> font;
    KRNewFontCopy(*static_cast<TKRFont*>(found.Get()), &font);

    const int32_t ascent = Metric(*font, 12, 0), descent = Metric(*font, 12, 1);
    const int32_t widest = Metric(*font, 12, 2);
    EXPECT_GT(ascent, descent);
    EXPECT_GT(descent, 0);
    EXPECT_GT(widest, 0);
    EXPECT_NEAR(Metric(*font, 24, 0), 2 * ascent, 2);
    EXPECT_NEAR(Metric(*font, 24, 1), 2 * descent, 2);
    EXPECT_NEAR(Metric(*font, 24, 2), 2 * widest, 2);

    KRFontDescription description;
    font->GetDescription(description);
    TKRValueArray<KRKerningPair> pairs;
    ASSERT_TRUE(KRReadSystemKerningPairs(description, pairs));
    std::printf("[ FONTS    ] Liberation Sans has %u kerning pairs\n", pairs.GetCount());
    font->SetSize(12);
    font->SetBaseKerning(0.25f);
    EXPECT_EQ(font->GetKerning(0, 0), 12 * 0.25f);
    EXPECT_EQ(font->GetKerning(1, 1), 12 * 0.25f); // control characters are not kerned
    ASSERT_GT(pairs.GetCount(), 0u);
    const KRKerningPair& pair = pairs[0];
    EXPECT_NEAR(font->GetKerning(pair.first, pair.second), 12.0 * (pair.amount / 2048.0 + 0.25),
                1e-6);
}

} // namespace
