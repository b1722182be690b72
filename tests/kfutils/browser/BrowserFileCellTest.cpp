// A file's cell drawn on a recording context: the image area and label of each view
// kind and layout, selected and not, the picture centred and cut to the image size, and
// nothing of the image outside the clip or for a file without a picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BrowserTestSupport.h"
#include "parts/KFSchemeColor.h"
#include "support/KRRecordingContext.h"

namespace {

using namespace browsertest;

// A file whose picture is of a given size (none: it writes nothing).
class PictureFile : public TestFile {
public:
    PictureFile(TBrowserFolder* folder, TBrowserFamily* family, bool hasPicture, int32_t width,
                int32_t height)
        : TestFile(folder, family), fHasPicture(hasPicture), fWidth(width), fHeight(height)
    {
        fDisplayName.SetCString("Name");
    }
    void GetImageRect(int32_t, int32_t, TKRRect& rect) override
    {
        if (fHasPicture)
            rect = TKRRect(0, 0, fWidth, fHeight);
    }
    void Draw(IKRGraphicContext* context, const TKRRect& rect, int32_t, int32_t,
              const TKRRect* clip) override
    {
        // Stands for the picture: where it went and what it was clipped to.
        context->FrameOval(rect);
        if (clip)
            context->FrameOval(*clip);
    }

private:
    bool fHasPicture;
    int32_t fWidth, fHeight;
};

TKRRect At(const TKRPoint& o, int32_t left, int32_t top, int32_t width, int32_t height)
{
    return TKRRect(o.x + left, o.y + top, o.x + left + width, o.y + top + height);
}

class BrowserCells : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        fFamily = TestFamily::Make();
        fGroup = Group();
    }
    // What a cell draws by the table: the picture's rectangle in the image area, filled,
    // drawn and framed, then the label.
    static std::vector<std::string> Expected(const TKRRect* picture, const TKRRect* area,
                                             const TKRRect& label, uint32_t alignment,
                                             bool selected)
    {
        KRRecordingContext expected;
        const TKRColorRGB16 selection = KFSchemeRoleColor(KFBrowserCellSelectionRole);
        if (picture) {
            if (selected) {
                TKRRect grown = *picture;
                grown.Inset(-1, -1);
                expected.FillRectWithColor(grown, selection);
            } else {
                expected.FillRectWithColor(*picture,
                                           KFSchemeRoleColor(KFBrowserCellBackgroundRole));
            }
            expected.FrameOval(*picture);
            expected.FrameOval(*area);
            expected.SetPen(4, 0, selected ? 2 : 1,
                            selected ? selection : KFSchemeRoleColor(KFBrowserCellFrameRole));
            expected.FrameRect(*picture);
        }
        expected.SetTextColor(KFSchemeRoleColor(KFBrowserCellTextRole));
        if (selected)
            expected.SetTextColor(selection);
        expected.DrawTextInRect(label, TKRDynamicString("Name"), alignment, 6);
        return expected.Calls();
    }

    TKRCountedPtr<TestFamily> fFamily;
    TKRCountedPtr<TBrowserGroup> fGroup;
};

TEST_F(BrowserCells, EachViewKindAndLayoutDrawsItsImageAreaAndLabel)
{
    const TKRPoint o(100, 200);
    const struct {
        const char* what;
        int32_t layout, kind;
        bool image;
        TKRRect area, label;
        uint32_t alignment;
    } rows[] = {
        {"list", 0, 7779, false, TKRRect(), At(o, 0, 0, 100, 16), 33},
        {"small square", 0, 7777, true, At(o, 2, 1, 32, 32), At(o, 0, 33, 36, 16), 34},
        {"small wide", 1, 7777, true, At(o, 2, 1, 43, 32), At(o, 0, 33, 47, 16), 34},
        {"large square", 0, 7778, true, At(o, 4, 2, 64, 64), At(o, 0, 66, 72, 16), 34},
        {"large wide", 1, 7778, true, At(o, 4, 2, 86, 64), At(o, 0, 66, 94, 16), 34},
    };
    const TKRRect everything(0, 0, 1000, 1000);
    for (const auto& row : rows)
        for (bool selected : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (selected ? " selected" : ""));
            // A picture of the image size fills the whole area.
            TKRRect size(0, 0, 0, 0);
            KFBrowserGetImageSize(row.layout, row.kind, size);
            PictureFile file(nullptr, fFamily, true, size.right, size.bottom);
            KRRecordingContext context;
            file.DrawCell(&context, o, row.layout, row.kind, &everything, selected, true);
            EXPECT_EQ(context.Calls(), Expected(row.image ? &row.area : nullptr, &row.area,
                                                row.label, row.alignment, selected));
            // Without the label only the image area is drawn.
            KRRecordingContext bare;
            file.DrawCell(&bare, o, row.layout, row.kind, &everything, selected, false);
            EXPECT_EQ(bare.Count("DrawTextInRect"), 0);
            EXPECT_EQ(bare.Count("FrameRect"), row.image ? 1 : 0);
        }
}

TEST_F(BrowserCells, APictureIsCentredOnTheImageSizeCutToItAndClipped)
{
    const TKRPoint o(10, 20);
    const TKRRect area = At(o, 4, 2, 64, 64);
    const TKRRect label = At(o, 0, 66, 72, 16);
    const TKRRect everything(0, 0, 1000, 1000);
    // A wide picture in the square large cell: 11 columns go on either side.
    PictureFile wide(nullptr, fFamily, true, 86, 64);
    KRRecordingContext context;
    wide.DrawCell(&context, o, 0, 7778, &everything, false, true);
    EXPECT_EQ(context.Calls(), Expected(&area, &area, label, 34, false));
    // A narrow one stands in the middle of the area.
    PictureFile narrow(nullptr, fFamily, true, 20, 10);
    KRRecordingContext middle;
    narrow.DrawCell(&middle, o, 0, 7778, &everything, false, true);
    const TKRRect centred(o.x + 4 + 22, o.y + 2, o.x + 4 + 42, o.y + 12);
    EXPECT_EQ(middle.Calls(), Expected(&centred, &area, label, 34, false));

    // A clip that cuts the area: the fill and the picture's clip are cut, the frame not.
    const TKRRect clip(0, 0, o.x + 30, o.y + 40);
    PictureFile whole(nullptr, fFamily, true, 64, 64);
    KRRecordingContext cut;
    whole.DrawCell(&cut, o, 0, 7778, &clip, true, false);
    TKRRect grown = area;
    grown.Inset(-1, -1);
    TKRRect filled = grown;
    filled.Intersect(clip, true);
    TKRRect shown = area;
    shown.Intersect(clip, true);
    KRRecordingContext expected;
    expected.FillRectWithColor(filled, KFSchemeRoleColor(KFBrowserCellSelectionRole));
    expected.FrameOval(area);
    expected.FrameOval(shown);
    expected.SetPen(4, 0, 2, KFSchemeRoleColor(KFBrowserCellSelectionRole));
    expected.FrameRect(area);
    EXPECT_EQ(cut.Calls(), expected.Calls());

    // Outside the clip, or without a picture, the image area draws nothing.
    const TKRRect elsewhere(500, 500, 600, 600);
    KRRecordingContext outside, none;
    whole.DrawCell(&outside, o, 0, 7778, &elsewhere, false, true);
    PictureFile blank(nullptr, fFamily, false, 0, 0);
    blank.DrawCell(&none, o, 0, 7778, &everything, true, true);
    for (KRRecordingContext* c : {&outside, &none}) {
        EXPECT_EQ(c->Count("FillRectWithColor"), 0);
        EXPECT_EQ(c->Count("FrameRect"), 0);
        EXPECT_EQ(c->Count("DrawTextInRect"), 1);
    }
    // An unknown view kind draws nothing at all.
    KRRecordingContext unknown;
    whole.DrawCell(&unknown, o, 0, 1234, &everything, false, true);
    EXPECT_TRUE(unknown.Calls().empty());
}

} // namespace
