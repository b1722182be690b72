// Browser families on a recording context: which icon each view kind and layout draws
// and where, kind images, the badge, the drag flavours a family takes, its name and file
// types, and the preset family's factory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BrowserTestSupport.h"
#include "support/KRRecordingContext.h"
#include "support/KRUIImageBytes.h"
#include "support/KRUIImageFile.h"
#include "support/StreamTestSupport.h"

namespace {

using namespace browsertest;

constexpr uint32_t kUImg = KFCode("UImg");

// Where every image went: the destination rectangle of each image drawing, in order.
std::vector<std::string> ImageTargets(const KRRecordingContext& context)
{
    std::vector<std::string> targets;
    for (const std::string& call : context.Calls()) {
        // Only the start of the call is compared, so longer names such as DrawOffscreenMasked
        // count as well.
        if (call.rfind("DrawOffscreen", 0) != 0 && call.rfind("DrawPixelMapWithColor", 0) != 0)
            continue;
        // A call's text holds the source rectangle before the destination. The first ']' ends the
        // source, and the next '[' opens the rectangle wanted, which is kept with its brackets.
        const size_t first = call.find(']');
        const size_t open = call.find('[', first + 1);
        targets.push_back(call.substr(open, call.find(']', open) - open + 1));
    }
    return targets;
}

// Uses the recorder's own formatting, so expected and recorded rectangles can be compared as
// strings.
std::string Rect(int32_t l, int32_t t, int32_t r, int32_t b)
{
    return KRRecordingContext::Text(TKRRect(l, t, r, b));
}

// The fixture's icons come in runs from a base id: the large one at the base, the small one at
// base + 1, the wide one at base + 2. Base 500 has all three, while 600 stops at 601 and so has no
// wide icon.
class BrowserFamilies : public testing::Test {
protected:
    void SetUp() override
    {
        ResourceFileBuilder b;
        b.Add(kUImg, 500, kruimage::GreyImage(40, 40, 0x40)); // large
        b.Add(kUImg, 501, kruimage::GreyImage(16, 16, 0x50)); // small
        b.Add(kUImg, 502, kruimage::GreyImage(60, 40, 0x60)); // wide large
        b.Add(kUImg, 600, kruimage::GreyImage(40, 40, 0x70)); // large only, no wide one
        b.Add(kUImg, 601, kruimage::GreyImage(16, 16, 0x80));
        b.Add(kUImg, 700, kruimage::GreyImage(10, 10, 0x90));
        b.Add(kUImg, 701, kruimage::GreyImage(12, 12, 0xA0));
        b.Add(kUImg, 7810, kruimage::GreyImage(20, 10, 0xB0));
        b.Add(kSTRList, 3000, KRStringListBytes({"Brushes", "second"}));
        b.Add(kFTYP, 3000, FileTypes({{"BRSH", "brs"}}));
        ASSERT_NE(fImages.Open(b), nullptr);
        TKRCountedPtrOut<KRRecordingContext>(&fContext).AdoptNew(new KRRecordingContext);
    }

    // Read from the loaded icon, so the expected positions follow its real bounds instead of
    // repeating the sizes given in SetUp.
    static int32_t Width(const TKRUIImageDisplay& display)
    {
        TKRRect bounds;
        display.GetImageBounds(bounds);
        return bounds.right - bounds.left;
    }

    KRUIImageFile fImages;
    TKRCountedPtr<KRRecordingContext> fContext;
};

TEST_F(BrowserFamilies, WithoutIconsNothingIsDrawnInAnyKindOrLayout)
{
    // An icon id of -1 gives a family without icons, and drawing it must do nothing instead of
    // raising.
    TKRCountedPtr<TestFamily> family = TestFamily::Make(kTestFamilyId, -1);
    for (int32_t kind : {7777, 7778, 7779})
        for (int32_t layout : {0, 1})
            family->DrawIcon(fContext, TKRRect(0, 0, 86, 64), layout, kind, nullptr, nullptr);
    EXPECT_TRUE(ImageTargets(*fContext).empty());
    EXPECT_FALSE(family->GetLargeIcon().HasImage());
    EXPECT_FALSE(family->GetSmallIcon().HasImage());
    EXPECT_FALSE(family->GetWideLargeIcon().HasImage());
}

TEST_F(BrowserFamilies, EachKindAndLayoutDrawsItsIconCentredAcross)
{
    TKRCountedPtr<TestFamily> family = TestFamily::Make(kTestFamilyId, 500);
    const int32_t large = Width(family->GetLargeIcon());
    const int32_t small = Width(family->GetSmallIcon());
    const int32_t wide = Width(family->GetWideLargeIcon());
    ASSERT_GT(large, 0);
    // If the two widths were equal, the rows for the large kind could not show which icon was
    // drawn.
    ASSERT_NE(large, wide);
    // The layout matters only for the large kind, 7778, where layout 1 takes the wide icon. The
    // small kind, 7777, draws the same icon in both.
    const struct {
        int32_t layout, kind, width;
    } cases[] = {{0, 7777, small}, {1, 7777, small}, {0, 7778, large}, {1, 7778, wide}};
    for (const auto& c : cases) {
        fContext->ClearCalls();
        family->DrawIcon(fContext, TKRRect(10, 5, 96, 69), c.layout, c.kind, nullptr, nullptr);
        // The rectangle is 86 wide, from 10 to 96. An icon 40 wide leaves 23 on either side and
        // goes from 33 to 73. Top and bottom are kept as given.
        const int32_t half = (86 - c.width) / 2;
        EXPECT_EQ(ImageTargets(*fContext),
                  (std::vector<std::string>{Rect(10 + half, 5, 96 - half, 69)}))
            << c.layout << " " << c.kind;
    }
    fContext->ClearCalls();
    family->DrawIcon(fContext, TKRRect(0, 0, 100, 16), 0, 7779, nullptr, nullptr);
    EXPECT_TRUE(ImageTargets(*fContext).empty()) << "the list kind draws no icon";
}

TEST_F(BrowserFamilies, TheWideLayoutWithoutAWideIconCentresTheLargeOne)
{
    TKRCountedPtr<TestFamily> family = TestFamily::Make(kTestFamilyId, 600);
    ASSERT_FALSE(family->GetWideLargeIcon().HasImage());
    const int32_t large = Width(family->GetLargeIcon());
    ASSERT_GT(large, 0);
    // Layout 1 asks for the wide icon. As there is none, the large one is drawn at its own width
    // in the middle, not stretched over the 86 columns.
    family->DrawIcon(fContext, TKRRect(0, 0, 86, 64), 1, 7778, nullptr, nullptr);
    const int32_t half = (86 - large) / 2;
    EXPECT_EQ(ImageTargets(*fContext), (std::vector<std::string>{Rect(half, 0, 86 - half, 64)}));
}

TEST_F(BrowserFamilies, TheLastKindImageOfAFilesKindIsDrawnAcrossTheWholeRectangle)
{
    TKRCountedPtr<TestFamily> family = TestFamily::Make(kTestFamilyId, 500);
    family->AddKindImage(KFCode("blur"), 700);
    family->AddKindImage(KFCode("shrp"), 600);
    // 'blur' is given a second image after another kind's. The later one must win: 701 is 12 by
    // 12, whereas 700 would show a source of 10 by 10.
    family->AddKindImage(KFCode("blur"), 701);
    TestFile file(nullptr, family);
    file.SetKind(KFCode("blur"));
    family->DrawIcon(fContext, TKRRect(0, 0, 86, 64), 1, 7778, nullptr, &file);
    const std::vector<std::string> calls = fContext->CallsNamed("DrawOffscreenMasked");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].find("[0 0 12 12]"), std::string::npos) << "image 701's whole source";
    // A kind image fills the rectangle from edge to edge, unlike the family icon, which is
    // centred.
    EXPECT_EQ(ImageTargets(*fContext), (std::vector<std::string>{Rect(0, 0, 86, 64)}));

    // A kind without an image, and a file without a kind, draw the family icon.
    for (uint32_t kind : {KFCode("none"), 0u}) {
        fContext->ClearCalls();
        file.SetKind(kind);
        family->DrawIcon(fContext, TKRRect(0, 0, 86, 64), 0, 7778, nullptr, &file);
        const int32_t half = (86 - Width(family->GetLargeIcon())) / 2;
        EXPECT_EQ(ImageTargets(*fContext),
                  (std::vector<std::string>{Rect(half, 0, 86 - half, 64)}));
    }
}

// Image 7810 is 20 by 10. At height 64 it keeps that size and ends at 64 - 3 = 61, so it starts at
// 41, 51. At height 32 it halves to 10 by 5 and ends at 42 - 3 = 39, so it starts at 29, 34. The
// inset of 3 does not scale.
TEST_F(BrowserFamilies, TheBadgeScalesWithTheHeightAndSitsThreeInFromRightAndBottom)
{
    TKRCountedPtr<TestFamily> family = TestFamily::Make(kTestFamilyId, -1);
    family->DrawBadge(fContext, TKRRect(0, 0, 64, 64), nullptr);
    family->DrawBadge(fContext, TKRRect(10, 10, 42, 42), nullptr);
    EXPECT_EQ(ImageTargets(*fContext),
              (std::vector<std::string>{Rect(41, 51, 61, 61), Rect(29, 34, 39, 39)}));
}

TEST_F(BrowserFamilies, FlavoursTheFamilyIdFirstThenTheComponentKey)
{
    TKRCountedPtr<TestFamily> family = TestFamily::Make(kTestFamilyId, -1, KFCode("Comp"));
    const struct {
        std::vector<uint32_t> offered;
        bool accepted;
        uint32_t flavor;
    } cases[] = {
        {{}, false, 0},
        {{KFCode("Comp")}, true, KFCode("Comp")},
        {{KFCode("Comp"), kTestFamilyId}, true, kTestFamilyId},
        {{KFCode("TEXT"), KFCode("Othr")}, false, 0},
    };
    for (const auto& c : cases) {
        TBrowserFlavorList list;
        for (uint32_t f : c.offered)
            list.Append(TBrowserFlavor{f, 0});
        uint32_t flavor = 0;
        EXPECT_EQ(family->FindAcceptedFlavor(list, flavor), c.accepted) << c.offered.size();
        EXPECT_EQ(flavor, c.flavor);
    }
}

// A plain image family, which knows only its family id.
class ImageFamily : public TBrowserImageFamily {
public:
    // 3000 serves as the id of both the name list and the file types, 9 is the extra id, 'Imgs'
    // the family id and 'key ' the key that IsForKey answers to.
    ImageFamily() : TBrowserImageFamily(3000, 9, KFCode("Imgs"), KFCode("key "), -1) {}
    void CreateFile(TBrowserFolder*, TKRCountedPtr<TBrowserFile>&) override {}
};

TEST_F(BrowserFamilies, AnImageFamilyTakesOnlyItsIdAndInitReadsItsNameAndTypes)
{
    ImageFamily family;
    TBrowserFlavorList list;
    // The family's key is offered, not its id. It is refused as a flavour although IsForKey
    // accepts the same code below.
    list.Append(TBrowserFlavor{KFCode("key "), 0});
    uint32_t flavor = 0;
    EXPECT_FALSE(family.FindAcceptedFlavor(list, flavor));
    EXPECT_TRUE(family.IsForKey(KFCode("key ")));
    EXPECT_FALSE(family.IsForKey(0));
    EXPECT_EQ(family.GetNameListId(), 3000);
    EXPECT_EQ(family.GetFileTypeResId(), 3000);
    EXPECT_EQ(family.GetExtraId(), 9);

    // The name is the first string of list 3000. After Init the type can be found in the shared
    // registry, but the family's own list stays pending until LoadFileTypesIfPending is called.
    family.Init();
    EXPECT_EQ(Text(family.GetName()), "Brushes");
    EXPECT_NE(KRGetFileTypeRegistry()->Find(KFCode("BRSH")), nullptr);
    EXPECT_TRUE(family.AreFileTypesPending());
    family.LoadFileTypesIfPending();
    EXPECT_FALSE(family.AreFileTypesPending());
    EXPECT_NE(family.GetFileTypes().Find(KFCode("BRSH")), nullptr);
}

TEST_F(BrowserFamilies, AFamilyThatMakesNoFileForDroppedDataRaises)
{
    ImageFamily family;
    // The code, the line and the source name are all compared, so a change to the line the raise
    // reports must be matched here.
    const RaisedError raised =
        Raised([&] { family.NewFileFromData(nullptr, nullptr, KFCode("Imgs"), 0); });
    EXPECT_EQ(raised.code, KRErrBadParameter);
    EXPECT_EQ(raised.line, 458);
    EXPECT_EQ(raised.source, "kfutils/browser/BrowserFamily");
}

TEST_F(BrowserFamilies, APresetFamilyHasTheComponentTypesAndMakesPresetFiles)
{
    TKRCountedPtr<TBrowserFamily> family;
    // The first -1 means no name list, so the name stays empty after Init. The file type id still
    // reads 7778, although no id of that value is passed in.
    NewBrowserPresetFamily(-1, -1, KFCode("Gcom"), KFCode("Cls1"), -1, family);
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(family->GetFamilyId(), KFCode("Gcom"));
    EXPECT_EQ(family->GetFileTypeResId(), 7778);
    auto* preset = dynamic_cast<TBrowserPresetFamily*>(family.Get());
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->GetComponentKey(), KFCode("Cls1"));
    EXPECT_TRUE(preset->IsForKey(KFCode("Cls1")));
    family->Init();
    EXPECT_TRUE(family->GetName().IsEmpty()) << "no name list";
    TKRCountedPtr<TBrowserFolder> folder;
    NewBrowserFolder(nullptr, true, folder);
    TKRCountedPtr<TBrowserFile> file;
    // The family makes the file and ties it to both the folder it was given and itself, which the
    // checks below follow back.
    family->CreateFile(folder, file);
    ASSERT_NE(dynamic_cast<TBrowserPresetFile*>(file.Get()), nullptr);
    EXPECT_EQ(file->GetFolder(), folder.Get());
    EXPECT_EQ(file->GetFamily(), family.Get());
    EXPECT_FALSE(file->HasData()) << "no component until one is read or given";
}

} // namespace
