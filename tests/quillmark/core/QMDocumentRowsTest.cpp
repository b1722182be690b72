// The rows of the document window, drawn into a recording context: a resource row's
// state image, its attribute images at their columns, its size, id and name; a type
// row's code, count and total size; and the size texts with their units.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "KRUIImage.h"
#include "core/QMEditor.h"
#include "support/KRRecordingContext.h"
#include "support/KRResourceImageFile.h"
#include "support/RecordTestSupport.h"

#include "QMDocumentTestSupport.h"

namespace qmdocumentrowstest {

using namespace qmtest;
using records::Code;

// A raw three-channel image of the width, three pixels high.
Bytes ImageOfWidth(uint32_t width)
{
    // The header is four big-endian words (0, the width, 3, 3), with the pixel bytes directly
    // after it.
    Bytes bytes =
        records::Cat({records::BE32(0), records::BE32(width), records::BE32(3), records::BE32(3)});
    // Three rows of three channels: a width of 4 adds 36 bytes, each 0x80.
    bytes.resize(bytes.size() + 3 * 3 * width, 0x80);
    return bytes;
}

// What one reading of the context yields. Images and texts are kept apart, so the order between an
// image and a text is lost.
struct Drawn {
    std::vector<TKRRect> images;
    std::vector<std::string> texts;
};

// Reads the next bracketed rectangle from the given position and leaves the position just past its
// bracket, so a second call with the same variable finds the following one. With no bracket left
// it returns an empty rectangle and the position becomes npos.
TKRRect ParseRect(const std::string& line, size_t& at)
{
    TKRRect rect(0, 0, 0, 0);
    at = line.find('[', at);
    if (at == std::string::npos)
        return rect;
    std::sscanf(line.c_str() + at, "[%d %d %d %d]", &rect.left, &rect.top, &rect.right,
                &rect.bottom);
    ++at;
    return rect;
}

// The images' destinations and the texts, in the order drawn; a text drawn in the
// emphasised face is marked with a star.
Drawn Read(const KRRecordingContext& context)
{
    Drawn drawn;
    bool emphasised = false;
    for (const std::string& line : context.Calls()) {
        if (line.rfind("SetTextStyle(", 0) == 0) {
            emphasised = line.find(" 7})") != std::string::npos;
        } else if (line.rfind("DrawOffscreenMasked(", 0) == 0) {
            // The call's first rectangle is read only to move past it; the second is the
            // destination that is kept.
            size_t at = 0;
            ParseRect(line, at);
            drawn.images.push_back(ParseRect(line, at));
        } else if (line.rfind("DrawTextInRect(", 0) == 0) {
            // The prefix is 15 characters long, and 16 less than the whole also drops the closing
            // parenthesis, leaving the rectangle, the quoted text and the two numbers after it.
            drawn.texts.push_back((emphasised ? "*" : "") + line.substr(15, line.size() - 16));
            // The mark holds for one text only: a later text is starred only after another
            // emphasised style call.
            emphasised = false;
        }
    }
    return drawn;
}

class DocumentRows : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        // Row images of widths of their own, found before the program's.
        ResourceFileBuilder images;
        const int16_t ids[] = {14040, 14041, 14042, 15001, 15002, 15003, 15004, 15005};
        // Widths run from 4 for 14040 to 11 for 15005, so the width of a drawn rectangle tells
        // which image it was.
        for (uint32_t i = 0; i < 8; ++i)
            images.Add(KRUIImageType, ids[i], ImageOfWidth(4 + i));
        TKRResourceFile* file = KROpenResourceImage(tmp / "images.rsrc", images.Build());
        ASSERT_NE(file, nullptr);
        app->SetResourceFiles(file);
        AddCreator(Code("abcd"));
        TKRCountedPtrOut<KRRecordingContext>(&context).AdoptNew(new KRRecordingContext);
    }
    // Draws one row by handing the window a list message built here. The calls are cleared first,
    // so the result holds this row alone. Rows count from 0 and are 18 high: row 1 spans 18 to 36.
    Drawn DrawResource(TQMWindow* window, int32_t row)
    {
        context->ClearCalls();
        KFListMessageRecord record;
        record.partID = QMWindowResourceList;
        record.kind = KFListDrawCell;
        record.cell = row;
        record.cellRect = TKRRect(0, 18 * row, 300, 18 * row + 18);
        record.context = context.Get();
        window->DrawResourceRow(record);
        return Read(*context);
    }

    // Shared by all draws of a test, so each draw has to clear it first.
    TKRCountedPtr<KRRecordingContext> context;
};

TEST(DocumentRowSizes, SizesShowBytesThenTheirUnit)
{
    KRStartResourceFiles();
    KRTempFolder tmp;
    ResourceFileBuilder b;
    // A string list: a two-byte count of 4, then each string behind its length byte. The row
    // tests' image file has no such list, and they expect "10K" where this one gives "10KB".
    b.Add(Code("STR#"), 11000, {0, 4, 1, 'B', 2, 'K', 'B', 2, 'M', 'B', 2, 'G', 'B'});
    TKRResourceFile* file = KROpenResourceImage(tmp / "units.rsrc", b.Build());
    ASSERT_NE(file, nullptr);
    // Pairs on both sides of each change of unit. Bytes are shown up to 10239, without a unit;
    // above that the quotient is cut, not rounded: 0xFFFFF is one byte short of 1 MB and reads
    // 1023KB. The last case needs the size taken as unsigned.
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "0"},           {10239, "10239"}, {10240, "10KB"},        {0xFFFFF, "1023KB"},
        {0x100000, "1MB"},  {5242880, "5MB"}, {0x3FFFFFFF, "1023MB"}, {0x40000000, "1GB"},
        {0xFFFFFFFF, "3GB"}};
    for (const auto& c : cases) {
        TKRDynamicString text;
        QMFormatResourceSize(c.first, text);
        EXPECT_EQ(std::string(text.GetCString()), c.second) << c.first;
    }
    delete file;
    KRStartResourceFiles();
}

TEST_F(DocumentRows, ResourceRowsShowStateAttributesSizeIDAndName)
{
    ResourceFileBuilder b;
    b.AddNamed(Code("abcd"), 1, "big", Bytes(10239, 1),
               QMAttributeSystemHeap | QMAttributeProtected);
    b.Add(Code("abcd"), 2, Bytes(10240, 2),
          QMAttributePreload | QMAttributePurgeable | QMAttributeLocked);
    b.Add(Code("abcd"), 3, Bytes(5242880, 3));
    b.Add(Code("abcd"), 4, {4});
    b.Add(Code("abcd"), 5, {5});
    b.Add(Code("abcd"), 6, {6});
    QMDocument* document = Open(Write("rows.rsrc", b));
    ASSERT_NE(document, nullptr);
    TQMWindow* window = WindowOf(document);
    ASSERT_NE(Find(window, Code("abcd"), 4), nullptr);
    // Resources 4, 5 and 6 have no attributes and differ only in state: 4 is given bytes, 5 and 6
    // get open editors.
    Find(window, Code("abcd"), 4)->SetData(QMCopyBytes("\4", 1), 1);
    for (int32_t id : {5, 6})
        ASSERT_EQ(
            Find(window, Code("abcd"), id)->OpenEditor(document, window->GetResourceFile(), 0),
            KRNoErr);
    // This change count is all that sets 6 apart from 5.
    Find(window, Code("abcd"), 6)->GetEditor()->SetChangeCount(1);

    Drawn one = DrawResource(window, 0);
    // 0x40 at 26 (width 7), 0x08 at 62 (width 11); no state image.
    EXPECT_EQ(one.images, (std::vector<TKRRect>{{26, 7, 33, 10}, {62, 7, 73, 10}}));
    EXPECT_EQ(one.texts, (std::vector<std::string>{"[0 0 298 18], \"10239\", 4, 4",
                                                   "*[26 0 166 18], \"1\", 4, 4",
                                                   "[172 0 298 18], \"big\", 1, 4"}));
    // The attribute columns are 9 apart, from 26 to 62. This row fills the three middle ones,
    // which the first row left empty. An image 3 high is centred in the row: 18 + 7 = 25.
    Drawn two = DrawResource(window, 1);
    EXPECT_EQ(two.images,
              (std::vector<TKRRect>{{35, 25, 43, 28}, {44, 25, 53, 28}, {53, 25, 63, 28}}));
    // A resource without a name draws no third text.
    EXPECT_EQ(two.texts, (std::vector<std::string>{"[0 18 298 36], \"10K\", 4, 4",
                                                   "*[26 18 166 36], \"2\", 4, 4"}));
    // The size is the first text drawn, and 5242880 is exactly 5 times 1048576.
    Drawn three = DrawResource(window, 2);
    EXPECT_TRUE(three.images.empty());
    EXPECT_EQ(three.texts.front(), "[0 36 298 54], \"5M\", 4, 4");

    // The state images in the first 26 pixels: held bytes (14040, width 4), open (14041,
    // width 5), open with changes (14042, width 6).
    const std::pair<int32_t, int32_t> states[] = {{3, 4}, {4, 5}, {5, 6}};
    for (const auto& state : states) {
        Drawn drawn = DrawResource(window, state.first);
        ASSERT_EQ(drawn.images.size(), 1u) << state.first;
        const int32_t top = 18 * state.first + 7;
        EXPECT_EQ(drawn.images[0], TKRRect(0, top, state.second, top + 3)) << state.first;
    }
}

TEST_F(DocumentRows, TypeRowsShowTheCodeTheCountAndTheTotalSize)
{
    ResourceFileBuilder b;
    // Each size alone would still be shown in bytes; only the sum, 12000, passes 10240 and reads
    // 11K.
    b.Add(Code("abcd"), 1, Bytes(6000, 1));
    b.Add(Code("abcd"), 2, Bytes(6000, 2));
    b.Add(Code("zzzz"), 1, {1, 2, 3});
    QMDocument* document = Open(Write("types.rsrc", b));
    ASSERT_NE(document, nullptr);
    TQMWindow* window = WindowOf(document);
    std::vector<std::string> texts;
    for (int32_t row : {0, 1}) {
        // Without this the second reading would return the first row's texts again.
        context->ClearCalls();
        KFListMessageRecord record;
        record.partID = QMWindowTypeList;
        record.kind = KFListDrawCell;
        record.cell = row;
        record.cellRect = TKRRect(0, 18 * row, 150, 18 * row + 18);
        record.context = context.Get();
        window->DrawTypeRow(record);
        // The loop's reference to a member keeps the whole temporary alive until the loop ends.
        for (const std::string& text : Read(*context).texts)
            texts.push_back(text);
    }
    // A type with an editor of its own in the emphasised face; the sizes summed.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "*[16 0 60 18], \"abcd\", 1, 4", "[60 0 150 18], \"2\", 1, 4",
                         "[0 0 148 18], \"11K\", 4, 4", "[16 18 60 36], \"zzzz\", 1, 4",
                         "[60 18 150 36], \"1\", 1, 4", "[0 18 148 36], \"3\", 4, 4"}));
}

} // namespace qmdocumentrowstest
