// The hex editor's display part on its own: its layout and geometry, its drawing into
// a recording context, the selection and what it invalidates, the height it takes, the
// keys, the edit runs with Undo and Redo, paste and its command, the mouse, the font it
// looks for and the caret's blink.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "KRException.h"
#include "controls/KFEditTextPart.h"
#include "editors/hex/QMBinaryDisplayActions.h"
#include "editors/hex/QMHexEditor.h"
#include "parts/KFContainerMessages.h"
#include "parts/KFStandardClippings.h"
#include "support/KFKnownCommandsBar.h"
#include "support/StreamTestSupport.h"

#include "QMBinaryDisplayTestSupport.h"

namespace qmbinarydisplayparttest {

using namespace qmbinary;

using Span = std::pair<uint32_t, uint32_t>;

// These three helpers build the text of a call exactly as the recording context writes it, so that
// expected and recorded calls can be compared as strings.
std::string Rect(const TKRRect& r) { return KRRecordingContext::Text(r); }
std::string Quoted(const std::string& utf8)
{
    return KRRecordingContext::Text(TKRDynamicString(utf8.c_str()));
}
std::string TextCall(const TKRRect& r, const std::string& utf8, int alignment)
{
    return "DrawTextInRect(" + Rect(r) + ", " + Quoted(utf8) + ", " + std::to_string(alignment) +
           ", 0)";
}

class BinaryDisplay : public DisplayStage {};

// The system's clipboard with nothing of another program's on it.
const KFClipboardSystem kNoOtherProgram = {
    [] { return false; },
    [] { return false; },
    [](KRClipboardOwner& owner) -> KRErr {
        // Success with no owner: the clipboard was read, and no other program holds it.
        owner = nullptr;
        return 0;
    },
    [](TKRString&, KRClipboardOwner& owner) -> KRErr {
        // Asking for text fails outright, so a paste in these tests can draw on nothing but the
        // application's own clipping.
        owner = nullptr;
        return KRErrClipboard;
    },
    [](const TKRString&, KRClipboardOwner& owner) -> KRErr {
        owner = nullptr;
        return 0;
    },
    [](TKROffscreen*& image, KRClipboardOwner& owner) -> KRErr {
        image = nullptr;
        owner = nullptr;
        return KRErrClipboard;
    },
    [](TKROffscreen*, KRClipboardOwner& owner) -> KRErr {
        owner = nullptr;
        return 0;
    },
};

// The clipboard is shared with the whole machine, so these tests swap the table of system calls
// for one that answers as if it were empty. The former table is kept and put back before the base
// is torn down, so that later tests find it unchanged.
class BinaryDisplayClipboard : public DisplayStage {
protected:
    void SetUp() override
    {
        DisplayStage::SetUp();
        fBefore = KFSetClipboardSystem(&kNoOtherProgram);
    }
    void TearDown() override
    {
        KFSetClipboardSystem(fBefore);
        DisplayStage::TearDown();
    }
    void PutOnClipboard(const std::string& text)
    {
        TKRCountedPtr<IKFClipping> clipping;
        KFNewTextClipping(clipping, TKRDynamicString(text.c_str()));
        // The clipping goes to the application's clipboard, which is what the paste command reads
        // here; the system table above keeps saying that it has no text.
        app->GetClipboard()->SetClipping(clipping, 0);
    }
    const KFClipboardSystem* fBefore = nullptr;
};

// ---- layout and geometry

TEST_F(BinaryDisplay, TheBytesALineFollowTheWidthUpToOneShortText)
{
    struct Case {
        int32_t mode;
        int32_t width;
        uint32_t perLine;
    };
    // Hexadecimal lines lose 20 pixels to the margin and then fit two bytes in each 35: a width of
    // 400 gives 760 / 35, cut to 21. Character lines take 7 pixels a byte: 120 / 7 is cut to 17.
    // The cap of 102 follows from the digits and blanks: 204 + 50 = 254 fits in 255, while 103
    // bytes would need 257.
    const Case cases[] = {
        // trunc(2 x (120 - 20) / (5 x 7)) = 5, an odd count.
        {QMBinaryModeHex, 120, 5},
        {QMBinaryModeHex, 400, 21},
        // A short text holds 102 bytes of digits and 255 characters.
        {QMBinaryModeHex, 4000, 102},
        {QMBinaryModeText, 120, 17},
        {QMBinaryModeText, 3000, 255},
        // Narrower than one byte: still one a line, never none.
        {QMBinaryModeHex, 30, 1},
        {QMBinaryModeText, 5, 1},
    };
    for (const Case& c : cases) {
        Place(c.mode, c.width, {1, 2, 3});
        EXPECT_EQ(part->GetBytesPerLine(), c.perLine) << c.mode << " " << c.width;
        EXPECT_EQ(part->GetLineHeight(), kLineHeight);
        EXPECT_EQ(part->GetCharWidth(), 7.0f);
        // A byte is two digits of 7 pixels in one mode and a single character in the other.
        EXPECT_EQ(part->GetCellWidth(), c.mode == QMBinaryModeHex ? 14.0f : 7.0f);
    }
}

TEST_F(BinaryDisplay, OffsetsAndPointsMapOntoEachOther)
{
    Place(QMBinaryModeHex, 120, Bytes(20, 0));
    // A pair of bytes and its blank are 35 pixels; the second byte of a pair starts 14 in.
    const std::pair<uint32_t, int32_t> xs[] = {{0, 0}, {1, 14}, {2, 35}, {3, 49}, {4, 70}};
    // Offsets are turned into distances from the start of the line's text, so byte 0 is at 0. The
    // points further down include the 20 pixels of margin.
    for (const auto& x : xs)
        EXPECT_EQ(part->OffsetToX(x.first), x.second) << x.first;
    struct Hit {
        TKRPoint point;
        int64_t offset;
    };
    // A point takes the second byte of a pair past 0.4 of the pair's width.
    const Hit hex[] = {{{21, 3}, 0}, {{34, 3}, 0},  {{35, 3}, 1},  {{55, 3}, 2},
                       {{92, 3}, 4}, {{25, 17}, 5}, {{60, 40}, 12}};
    // With the margin taken off, 34 is 14 into the pair, exactly 0.4 of 35, and still hits byte 0;
    // 35 is 15 in and hits byte 1. The point 60, 40 is on the third line, which starts at byte 10,
    // and 40 pixels in is its second pair: byte 12.
    for (const Hit& h : hex)
        EXPECT_EQ(part->PointToOffset(h.point), h.offset) << h.point.x << "," << h.point.y;

    Place(QMBinaryModeText, 120, Bytes(40, 0));
    EXPECT_EQ(part->OffsetToX(3), 21);
    const Hit text[] = {{{0, 0}, 0}, {{13, 0}, 1}, {{14, 17}, 19}};
    // Characters have neither margin nor pairs: x 14 is the third cell, and y 17 is on the second
    // line of 17 bytes, so the offset is 17 + 2 = 19.
    for (const Hit& h : text)
        EXPECT_EQ(part->PointToOffset(h.point), h.offset) << h.point.x << "," << h.point.y;
}

TEST_F(BinaryDisplay, ThePartIsAsTallAsItsLinesOrItsParent)
{
    struct Case {
        const char* what;
        int32_t width;
        uint32_t length;
        int32_t height;
    };
    // At a width of 120 a line holds 5 bytes, so 100 bytes make 20 lines or 320 pixels, more than
    // the parent's 200. Three bytes, or none, would need less, and the parent's height counts. At
    // 30 each byte has a line to itself.
    const Case cases[] = {
        {"20 lines", 120, 100, 20 * kLineHeight},
        {"one line, the parent taller", 120, 3, 200},
        {"no bytes", 120, 0, 200},
        {"a byte a line", 30, 40, 40 * kLineHeight},
    };
    for (const Case& c : cases) {
        Place(QMBinaryModeHex, c.width, Bytes(c.length, 7));
        TKRPoint size;
        part->GetSize(size);
        EXPECT_EQ(size.y, c.height) << c.what;
        EXPECT_EQ(size.x, c.width) << c.what;
    }
    // Lines that come with an edit make the part taller at once.
    Place(QMBinaryModeHex, 120, Bytes(60, 7));
    const Bytes more(40, 9);
    // Sixty bytes are 12 lines, 192 pixels, which the parent's 200 still covered. The 40 more make
    // 20 lines, and the part has to grow without waiting for a drawing.
    part->InsertBytes(60, uint32_t(more.size()), more.data());
    TKRPoint size;
    part->GetSize(size);
    EXPECT_EQ(size.y, 20 * kLineHeight);
    // Thirty bytes are left, 6 lines or 96 pixels, so the height falls back to the parent's 200.
    part->DeleteBytes(0, 70);
    part->GetSize(size);
    EXPECT_EQ(size.y, 200) << "back to the parent's height";
}

// ---- drawing

TEST_F(BinaryDisplay, AHexadecimalLineShowsItsNumberAndPairsOfDigits)
{
    Place(QMBinaryModeHex, 120, {0x00, 0x01, 0x02, 0x03, 0x04}, false);
    const TKRRect update(0, 0, 120, 200);
    part->DrawContent(&context, update);
    EXPECT_EQ(part->GetBytesPerLine(), 5u) << "measured at the first drawing";
    const std::vector<std::string> calls = context.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "FillRectWithColor(" + Rect(update) + ", rgb(ffff,ffff,ffff))");
    // The rule stands between the numbers, which end at 16, and the digits, which start at 20, and
    // runs the full 200 pixels, past the last line of data.
    EXPECT_EQ(calls[1], "DrawLine(17, 0, 17, 200)");
    // The number is the line's, counted from 1. Five bytes leave the last pair half filled, so the
    // text ends in 04 without a blank after it.
    EXPECT_EQ(context.CallsNamed("DrawTextInRect"),
              (std::vector<std::string>{TextCall(TKRRect(0, 0, 16, 16), "1", 4),
                                        TextCall(TKRRect(20, 0, 120, 16), "0001 0203 04", 1)}));
    // The relayout the first drawing posted: applied one pixel taller, then the height
    // rule.
    ASSERT_EQ(app->fDeferredActions.GetCount(), 1u);
    EXPECT_NE(dynamic_cast<TQMBinaryDisplayRelayoutAction*>(app->fDeferredActions[0]), nullptr);
    // The relayout is posted and not done during the drawing itself. It has to run before the
    // second drawing, which must not post another.
    app->RunDeferredActions();
    context.ClearCalls();
    part->DrawContent(&context, update);
    EXPECT_EQ(app->fDeferredActions.GetCount(), 0u) << "measured once";
}

TEST_F(BinaryDisplay, TheCharacterLinesShowPrintableBytesAndDotsForTheRest)
{
    // The bytes sit on either side of the bounds: 0x00 and 0x1F become dots and 0x20 is a blank;
    // 0xD9 is shown while 0xDA, the very next value, is a dot, as is 0xFF.
    Place(QMBinaryModeText, 120, {0x41, 0x00, 0x1F, 0xDA, 0xFF, 0x20, 0xD9});
    part->DrawContent(&context, TKRRect(0, 0, 120, 200));
    // 0xD9 is itself, in the resources' Mac OS Roman; no rule and no numbers here.
    EXPECT_EQ(context.CallsNamed("DrawTextInRect"),
              std::vector<std::string>{TextCall(TKRRect(0, 0, 120, 16), "A.... \xC5\xB8", 1)});
    EXPECT_EQ(context.Count("DrawLine"), 0);
}

TEST_F(BinaryDisplay, OnlyTheLinesMeetingTheUpdateAreDrawn)
{
    Bytes bytes;
    for (uint8_t b = 0; b < 50; ++b)
        bytes.push_back(b);
    Place(QMBinaryModeHex, 120, bytes);
    // From inside line 3 to inside line 5.
    part->DrawContent(&context, TKRRect(0, 40, 120, 70));
    EXPECT_EQ(context.CallsNamed("DrawTextInRect"),
              (std::vector<std::string>{TextCall(TKRRect(0, 32, 16, 48), "3", 4),
                                        TextCall(TKRRect(20, 32, 120, 48), "0A0B 0C0D 0E", 1),
                                        TextCall(TKRRect(0, 48, 16, 64), "4", 4),
                                        TextCall(TKRRect(20, 48, 120, 64), "0F10 1112 13", 1),
                                        TextCall(TKRRect(0, 64, 16, 80), "5", 4),
                                        TextCall(TKRRect(20, 64, 120, 80), "1415 1617 18", 1)}));
    // The middle of 4 MB draws as many lines as the middle of 4 KB: only those in view.
    std::vector<int> drawn;
    for (uint32_t size : {4u << 10, 4u << 20}) {
        Place(QMBinaryModeHex, 120, Bytes(size, 0x5A));
        TKRPoint extent;
        part->GetSize(extent);
        // For 4 KB the middle is 6560, the top of a line, and 200 pixels reach 12.5 lines, so 13.
        // For 4 MB it is 6710888, 8 pixels into a line, and 208 pixels from that line's top are 13
        // again.
        const int32_t middle = extent.y / 2;
        context.ClearCalls();
        part->DrawContent(&context, TKRRect(0, middle, 120, middle + 200));
        drawn.push_back(context.Count("DrawTextInRect"));
    }
    EXPECT_EQ(drawn[0], drawn[1]);
    // Two texts a line, its number and its digits, which makes 26 calls for either size.
    EXPECT_EQ(drawn[0], 2 * 13) << "the 13 lines that meet the 200 pixels";
    // A short last line ends the drawing.
    context.ClearCalls();
    Place(QMBinaryModeHex, 120, {1, 2, 3, 4, 5, 6, 7});
    part->DrawContent(&context, TKRRect(0, 0, 120, 200));
    // Seven bytes fill one line and put two on the next; the room left in the update adds no
    // numbers for empty lines.
    EXPECT_EQ(context.Count("DrawTextInRect"), 4);
}

TEST_F(BinaryDisplay, ACaretAtALineBoundaryStandsAtTheEndOfOneLineAndTheStartOfTheNext)
{
    Place(QMBinaryModeHex, 120, Bytes(8, 0xAA));
    Focus();
    // Offset 5 is both the end of the first line and the start of the second. The first line's
    // caret is at 20 + 2 x 35 + 14 = 104, the second's at the text's left edge, 20.
    part->SetSelection(5, 5, true, false);
    part->DrawContent(&context, TKRRect(0, 0, 120, 200));
    EXPECT_EQ(context.CallsNamed("DrawLine"),
              (std::vector<std::string>{"DrawLine(17, 0, 17, 200)", "DrawLine(104, 0, 104, 16)",
                                        "DrawLine(20, 16, 20, 32)"}));
    // Not focused, no caret.
    context.ClearCalls();
    KFSetFirstResponder(nullptr);
    part->DrawContent(&context, TKRRect(0, 0, 120, 200));
    // The one line left is the margin's rule.
    EXPECT_EQ(context.Count("DrawLine"), 1);
}

TEST_F(BinaryDisplay, ASelectionIsFilledBlueWhenFocusedAndOutlinedWhenNot)
{
    Place(QMBinaryModeHex, 120, Bytes(10, 0x11));
    // Bytes 2 to 6 cross a line's end. The first line is marked from 20 + 35 = 55 to the part's
    // right edge, the second from 20 to 55, where its byte 7 would begin.
    part->SetSelection(2, 7, true, false);
    const std::string blue = "rgb(0000,0000,ffff)";
    Focus();
    part->DrawContent(&context, TKRRect(0, 0, 120, 200));
    EXPECT_EQ(context.CallsNamed("FillRectWithColor"),
              (std::vector<std::string>{"FillRectWithColor([0 0 120 200], rgb(ffff,ffff,ffff))",
                                        "FillRectWithColor([55 0 120 16], " + blue + ")",
                                        "FillRectWithColor([20 16 55 32], " + blue + ")"}));
    EXPECT_EQ(context.Count("FrameRect"), 0);

    context.ClearCalls();
    KFSetFirstResponder(nullptr);
    // A colour that the drawing has no use for itself, so that finding it afterwards proves the
    // outline restored the pen.
    context.SetPenColor(TKRColorRGB16(1, 2, 3));
    part->DrawContent(&context, TKRRect(0, 0, 120, 200));
    EXPECT_EQ(context.CallsNamed("FrameRect"),
              (std::vector<std::string>{"FrameRect([55 0 120 16])", "FrameRect([20 16 55 32])"}));
    TKRColorRGB16 pen;
    context.GetPenColor(pen);
    EXPECT_EQ(pen, TKRColorRGB16(1, 2, 3)) << "the pen as it was";
    EXPECT_EQ(context.Count("FillRectWithColor"), 1) << "only the white";
}

// ---- selection and invalidation

TEST_F(BinaryDisplay, ASelectionChangeInvalidatesOnlyWhatChanges)
{
    Place(QMBinaryModeHex, 120, Bytes(15, 0));
    part->SetSelection(2, 2, true, false);
    struct Step {
        int64_t start, end;
        std::vector<TKRRect> invalidated;
    };
    // The steps build on each other: each starts from the selection the one before left, the first
    // from a caret at 2. What is expected therefore holds the old range as well as the new
    // whenever both ends move.
    const Step steps[] = {
        // The end moved: the bytes between.
        {2, 4, {TKRRect(55, 0, 90, 16)}},
        // The start moved.
        {1, 4, {TKRRect(34, 0, 55, 16)}},
        // Both: the old and the new range, each a byte wider.
        {7, 7, {TKRRect(20, 0, 104, 16), TKRRect(34, 16, 69, 32)}},
        // Over several lines: the first from the byte, those between whole, the last to
        // the byte.
        {3,
         12,
         {TKRRect(34, 16, 69, 32), TKRRect(55, 0, 120, 16), TKRRect(0, 16, 120, 32),
          TKRRect(20, 32, 69, 48)}},
        // Clamped to the data (widened by one byte past its end); the whole lines between
        // the first and the last in one rectangle.
        {-5,
         99,
         {TKRRect(55, 0, 120, 16), TKRRect(0, 16, 120, 32), TKRRect(20, 32, 69, 48),
          TKRRect(20, 0, 120, 16), TKRRect(0, 16, 120, 48), TKRRect(20, 48, 34, 64)}},
    };
    for (const Step& step : steps) {
        // Cleared before each step, so that the comparison covers the rectangles of one change,
        // their order included.
        window->invalidated.clear();
        part->SetSelection(step.start, step.end, true, false);
        EXPECT_EQ(window->invalidated, step.invalidated) << step.start << ", " << step.end;
    }
    // The start of -5 became 0 and the end of 99 became 15, the length of the data.
    EXPECT_EQ(Selection(), (Span{0, 15}));
}

// ---- keys

TEST_F(BinaryDisplay, TheKeyTable)
{
    // Shift is off unless a case says otherwise, so plain keys are written as a code alone.
    struct Key {
        int16_t code;
        bool shift = false;
    };
    struct Case {
        const char* what;
        int32_t mode;
        Bytes bytes;
        Span selection;
        std::vector<Key> keys;
        Bytes after;
        Span selected;
    };
    // Lines hold 5 bytes here, so Up from 7 goes to 2 and Down to 12, the end of the data; Up from
    // 2 would pass the start and stops at 0. A first digit already inserts its byte, 4 giving
    // 0x40, and the second fills the low half. Left and Right from a selection step from its
    // start: from 1 to 3 they go to 0 and 2, not to the end.
    const Case cases[] = {
        {"4 and 1 make a byte", QMBinaryModeHex, {}, {0, 0}, {{'4'}, {'1'}}, {0x41}, {1, 1}},
        {"4 then an arrow", QMBinaryModeHex, {}, {0, 0}, {{'4'}, {kRight}}, {0x40}, {1, 1}},
        {"letters of both cases", QMBinaryModeHex, {9}, {0, 0}, {{'a'}, {'F'}}, {0xAF, 9}, {1, 1}},
        {"digits in place of a selection",
         QMBinaryModeHex,
         {1, 2, 3},
         {0, 2},
         {{'7'}, {'7'}},
         {0x77, 3},
         {1, 1}},
        {"Delete before the last byte",
         QMBinaryModeHex,
         {1, 2, 3},
         {2, 2},
         {{kDelete}},
         {1, 2},
         {2, 2}},
        {"Delete at the end", QMBinaryModeHex, {1, 2, 3}, {3, 3}, {{kDelete}}, {1, 2, 3}, {3, 3}},
        {"Delete of a selection",
         QMBinaryModeHex,
         {1, 2, 3, 4},
         {1, 3},
         {{kDelete}},
         {1, 4},
         {1, 1}},
        {"Backspace at 0, nothing selected",
         QMBinaryModeHex,
         {1, 2},
         {0, 0},
         {{kBackspace}},
         {1, 2},
         {0, 0}},
        {"Backspace after a byte",
         QMBinaryModeHex,
         {1, 2, 3},
         {2, 2},
         {{kBackspace}},
         {1, 3},
         {1, 1}},
        {"Backspace of a selection",
         QMBinaryModeHex,
         {1, 2, 3, 4},
         {1, 3},
         {{kBackspace}},
         {1, 4},
         {1, 1}},
        {"Shift+Left with a caret",
         QMBinaryModeHex,
         {1, 2, 3},
         {2, 2},
         {{kLeft, true}},
         {1, 2, 3},
         {2, 2}},
        {"Shift+Left shortens",
         QMBinaryModeHex,
         {1, 2, 3},
         {0, 2},
         {{kLeft, true}},
         {1, 2, 3},
         {0, 1}},
        {"Shift+Right extends",
         QMBinaryModeHex,
         {1, 2, 3},
         {2, 2},
         {{kRight, true}},
         {1, 2, 3},
         {2, 3}},
        {"Left from a selection", QMBinaryModeHex, {1, 2, 3}, {1, 3}, {{kLeft}}, {1, 2, 3}, {0, 0}},
        {"Right from a selection",
         QMBinaryModeHex,
         {1, 2, 3},
         {1, 3},
         {{kRight}},
         {1, 2, 3},
         {2, 2}},
        {"Up a line", QMBinaryModeHex, Bytes(12, 0), {7, 7}, {{kUp}}, Bytes(12, 0), {2, 2}},
        {"Up at the top", QMBinaryModeHex, Bytes(12, 0), {2, 2}, {{kUp}}, Bytes(12, 0), {0, 0}},
        {"Down a line", QMBinaryModeHex, Bytes(12, 0), {7, 7}, {{kDown}}, Bytes(12, 0), {12, 12}},
        {"Shift+Down",
         QMBinaryModeHex,
         Bytes(12, 0),
         {1, 2},
         {{kDown, true}},
         Bytes(12, 0),
         {1, 7}},
        {"characters, return and line feed",
         QMBinaryModeText,
         {},
         {0, 0},
         {{'a'}, {'~'}, {13}, {10}, {' '}},
         {'a', '~', 13, 10, ' '},
         {5, 5}},
        {"a character in place of a selection",
         QMBinaryModeText,
         {1, 2, 3},
         {1, 3},
         {{'z'}},
         {1, 'z'},
         {2, 2}},
    };
    for (const Case& c : cases) {
        Place(c.mode, 120, c.bytes);
        part->SetSelection(c.selection.first, c.selection.second, true, false);
        // Each key must be taken even where it alters nothing, such as Delete at the end or
        // Backspace at 0; otherwise it would travel on to another responder.
        for (const Key& key : c.keys)
            EXPECT_TRUE(Press(key.code, key.shift)) << c.what;
        EXPECT_EQ(Data(), c.after) << c.what;
        EXPECT_EQ(Selection(), c.selected) << c.what;
        // Edits post a deferred action, which is carried out before the next case places new data.
        Perform();
    }
}

TEST_F(BinaryDisplay, KeysTheModeHasNoUseForArePassedOn)
{
    struct Case {
        int32_t mode;
        int16_t key;
    };
    const Case cases[] = {{QMBinaryModeHex, 'g'},
                          {QMBinaryModeHex, ' '},
                          {QMBinaryModeText, 0x80},
                          {QMBinaryModeText, 0x01}};
    for (const Case& c : cases) {
        Place(c.mode, 120, {1, 2});
        part->SetSelection(1, 1, true, false);
        EXPECT_FALSE(Press(c.key)) << c.mode << " " << c.key;
        // A refused key must leave no trace: neither a byte nor the deferred action that an edit
        // run posts when it begins.
        EXPECT_EQ(Data(), (Bytes{1, 2}));
        EXPECT_EQ(app->fDeferredActions.GetCount(), 0u) << "no edit run";
    }
    // Without a block no key is the part's.
    Place(QMBinaryModeHex, 120, {1});
    // With the data taken away even the arrows are refused, though they would change no byte.
    part->SetData(nullptr);
    EXPECT_FALSE(Press('4'));
    EXPECT_FALSE(Press(kLeft));
}

TEST_F(BinaryDisplay, DeletingASelectedByteRedrawsWhatMovesAfterIt)
{
    Place(QMBinaryModeHex, 120, Bytes(10, 0x33));
    // The second line's five bytes, from the text's left edge at 20 to 20 + 84 = 104.
    const TKRRect secondLine(20, 16, 104, 32);
    for (int16_t key : {kBackspace, kDelete}) {
        Place(QMBinaryModeHex, 120, Bytes(10, 0x33));
        part->SetSelection(2, 3, true, false);
        // Placing and selecting invalidate too, so their rectangles are dropped before the key is
        // pressed.
        window->invalidated.clear();
        Press(key);
        bool redrawn = false;
        // One rectangle by itself has to cover the second line; pieces that do so together would
        // not pass. The right edge may stop one 7-pixel character short of 104.
        for (const TKRRect& r : window->invalidated)
            redrawn = redrawn || (r.top <= secondLine.top && r.bottom >= secondLine.bottom &&
                                  r.left <= secondLine.left && r.right >= 97);
        EXPECT_TRUE(redrawn) << key << ": the second line, whose bytes moved";
    }
    // A character typed in place of one moves nothing: the lines after stay.
    Place(QMBinaryModeText, 120, Bytes(40, 0x33));
    part->SetSelection(2, 3, true, false);
    window->invalidated.clear();
    // One byte replaces one byte, so the length stays and just the first of the three lines may be
    // touched.
    Type("Z");
    EXPECT_EQ(Data()[2], 'Z');
    // Without this the loop below would pass on an empty list, that is, if nothing were redrawn at
    // all.
    EXPECT_FALSE(window->invalidated.empty());
    for (const TKRRect& r : window->invalidated)
        EXPECT_LE(r.bottom, 16) << Rect(r);
}

// ---- edit runs, Undo and Redo

TEST_F(BinaryDisplay, ARunOfTypingIsOneStepThatUndoAndRedoSwap)
{
    Place(QMBinaryModeText, 120, {'x', 'y'});
    part->SetSelection(1, 1, true, false);
    Type("abc");
    // The run's action has to be carried out before the history is counted; typing alone has
    // merely posted it.
    Perform();
    EXPECT_EQ(Data(), (Bytes{'x', 'a', 'b', 'c', 'y'}));
    ASSERT_EQ(window->CountHistory(), 1u) << "one step for the run";
    auto* step = dynamic_cast<TQMBinaryDisplayChangeAction*>(window->GetHistoryEntry(0));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->GetCommand(), QMBinaryChangeCommand);
    Undo();
    EXPECT_EQ(Data(), (Bytes{'x', 'y'}));
    // Undo restores the selection along with the bytes: the caret is back at 1, and Redo puts it
    // at 1 + 3 = 4, after the typed characters.
    EXPECT_EQ(Selection(), (Span{1, 1})) << "where the typing began";
    EXPECT_FALSE(part->IsInEditRun());
    Redo();
    EXPECT_EQ(Data(), (Bytes{'x', 'a', 'b', 'c', 'y'}));
    EXPECT_EQ(Selection(), (Span{4, 4}));
    // Undoing a second time shows that the step swaps its two states each time and is not used up
    // by one round.
    Undo();
    EXPECT_EQ(Data(), (Bytes{'x', 'y'}));

    // Two hexadecimal digits and their undo.
    Place(QMBinaryModeHex, 120, {5});
    // Two keys but a single byte, so one Undo removes 0x41 whole and does not stop at the
    // half-entered 0x40.
    Type("41");
    Undo();
    EXPECT_EQ(Data(), Bytes{5});
}

TEST_F(BinaryDisplay, EachBackspaceIsItsOwnStepAndEndsARunItJoins)
{
    Place(QMBinaryModeHex, 120, {1, 2, 3, 4});
    part->SetSelection(4, 4, true, false);
    Press(kBackspace);
    Press(kBackspace);
    Perform();
    EXPECT_EQ(Data(), (Bytes{1, 2}));
    // Two presses in a row are not merged as typing is: the first Undo brings back 3 and puts the
    // caret after it, the second brings back 4.
    EXPECT_EQ(window->CountHistory(), 2u);
    Undo();
    EXPECT_EQ(Data(), (Bytes{1, 2, 3}));
    EXPECT_EQ(Selection(), (Span{3, 3}));
    Undo();
    EXPECT_EQ(Data(), (Bytes{1, 2, 3, 4}));

    // Typing then a Backspace: one step; the next key begins another.
    Place(QMBinaryModeText, 120, {'q'});
    part->SetSelection(1, 1, true, false);
    // Empties the history left by the first half, so that the count of 2 below belongs to this
    // typing alone.
    window->ClearHistory();
    Type("ab");
    // The Backspace removes b and closes the run, so a, b and the removal form one step. The c
    // begins a second, and undoing it gives qa, not qab.
    Press(kBackspace);
    Type("c");
    Perform();
    EXPECT_EQ(Data(), (Bytes{'q', 'a', 'c'}));
    EXPECT_EQ(window->CountHistory(), 2u);
    Undo();
    EXPECT_EQ(Data(), (Bytes{'q', 'a'}));
    Undo();
    EXPECT_EQ(Data(), Bytes{'q'});
}

TEST_F(BinaryDisplay, AnArrowEndsTheRun)
{
    Place(QMBinaryModeText, 120, {});
    Type("ab");
    // The caret moves from 2 to 1, so c lands between a and b. Without the break in the run a
    // single step would have to cover typing in two places.
    Press(kLeft);
    Type("c");
    Perform();
    EXPECT_EQ(Data(), (Bytes{'a', 'c', 'b'}));
    EXPECT_EQ(window->CountHistory(), 2u);
}

// ---- paste

TEST_F(BinaryDisplayClipboard, APasteInsertsTheTextsBytesWhateverTheRoomLeft)
{
    // Ten bytes fill their buffer; 50 more need three steps of 20.
    Place(QMBinaryModeHex, 120, Bytes(10, 0xEE));
    ASSERT_EQ(block.capacity, 10u);
    // Sixty bytes are needed in a buffer of 10. Growing by 20 at a time passes 30 and 50, both too
    // small, and stops at 70.
    PutOnClipboard(std::string(50, 'p'));
    part->SetSelection(4, 4, true, false);
    EXPECT_TRUE(part->DoCommand(KFPasteCommand));
    Bytes expected(4, 0xEE);
    expected.insert(expected.end(), 50, 'p');
    expected.insert(expected.end(), 6, 0xEE);
    EXPECT_EQ(Data(), expected);
    EXPECT_EQ(block.capacity, 70u);
    // The caret stands after the pasted bytes: 4 + 50.
    EXPECT_EQ(Selection(), (Span{54, 54}));

    // In place of a selection, as UTF-8, and one step with the typing after it.
    Place(QMBinaryModeText, 120, {'a', 'b', 'c'});
    // One character but two bytes in UTF-8; the display inserts both, and they count as two
    // offsets.
    PutOnClipboard("\xC3\xA9");
    part->SetSelection(1, 2, true, false);
    part->DoCommand(KFPasteCommand);
    Type("!");
    Perform();
    EXPECT_EQ(Data(), (Bytes{'a', 0xC3, 0xA9, '!', 'c'}));
    // The paste, the removal of the selected b and the typed mark share one step, so a single Undo
    // gives the three original bytes.
    EXPECT_EQ(window->CountHistory(), 1u);
    Undo();
    EXPECT_EQ(Data(), (Bytes{'a', 'b', 'c'}));

    // Nothing to paste: the command is still the part's.
    app->GetClipboard()->Clear();
    // The command is answered as handled even with an empty clipboard, which keeps it from being
    // offered to another responder; the data stays as it was.
    EXPECT_TRUE(part->DoCommand(KFPasteCommand));
    EXPECT_EQ(Data(), (Bytes{'a', 'b', 'c'}));
}

TEST_F(BinaryDisplayClipboard, PasteIsEnabledWhenTextIsOffered)
{
    struct RecordingBar : KFKnownCommandsBar {
        void EnableCommand(int32_t command, bool enabled) override
        {
            // Calls that disable the command are left out, so the count stays at 0 until text is
            // offered, however often the part reports.
            if (enabled && command == KFPasteCommand)
                ++pasteEnabled;
        }
        int pasteEnabled = 0;
    };
    RecordingBar bar;
    Place(QMBinaryModeHex, 120, {1});
    part->DoUpdateCommands();
    EXPECT_EQ(bar.pasteEnabled, 0);
    PutOnClipboard("x");
    part->DoUpdateCommands();
    EXPECT_EQ(bar.pasteEnabled, 1);
}

// Uses no fixture on purpose, since the fixture's application would supply a clipboard. The part
// can still be created and closed without one; updating its commands is what raises.
TEST(BinaryDisplayWithoutApplication, UpdatingThePasteCommandNeedsAClipboard)
{
    ASSERT_EQ(KFGetApplication(), nullptr);
    TKRCountedPtr<TQMBinaryDisplayPart> part;
    TQMBinaryDisplayPart::Create(part);
    const RaisedError raised = Raised([&] { part->DoUpdateCommands(); });
    EXPECT_EQ(raised.code, KRErrBadParameter);
    EXPECT_EQ(raised.source, QMHexEditorSourcePath);
    // The line of the check in the source named above; it has to follow when that source gains or
    // loses lines before it.
    EXPECT_EQ(raised.line, 1339);
    part->AsPart()->Close();
}

// ---- the mouse

class BinaryDisplayMouse : public DisplayStage {
protected:
    // Presses the part at the local point and drags it over the path, the button held for
    // one poll at each; false when the press posted no tracking.
    bool Click(const TKRPoint& press, const std::vector<TKRPoint>& path)
    {
        // The scripted input keeps count of its reads, so both counters go back to 0 before each
        // click, or a second click in a test would start partway through its script.
        input.buttonReads = input.positionReads = 0;
        input.buttons.assign(path.size(), true);
        input.positions.clear();
        for (const TKRPoint& p : path)
            input.positions.push_back(OnScreen(p));
        TKRPlatformEvent event;
        event.clickCount = 1;
        TKFFlagPair result;
        part->HandleMouseDown(result, press, &event);
        // No posted action means that the part refused the press, and then it must not have marked
        // the press as handled either.
        if (app->fDeferredActions.GetCount() == 0) {
            EXPECT_FALSE(result.IsHandled());
            return false;
        }
        EXPECT_TRUE(result.IsHandled());
        EXPECT_EQ(app->fDeferredActions.GetCount(), 1u);
        auto* action = dynamic_cast<TQMBinaryDisplaySelectMouseAction*>(app->fDeferredActions[0]);
        EXPECT_NE(action, nullptr);
        if (!action)
            return false;
        EXPECT_EQ(action->GetCommand(), QMBinarySelectCommand);
        // Taken off the queue and dispatched by hand, so that the whole drag is over when Click
        // returns and the next click finds an empty queue.
        app->fDeferredActions.RemoveElements(0, 1);
        action->Dispatch();
        return true;
    }
    // Inside byte i of the first line.
    static TKRPoint At(uint32_t i)
    {
        // Three pixels into the byte and 5 down the line. Byte 3 is the second of the second pair,
        // so it lies 35 + 14 + 3 = 52 past the margin; those 17 within the pair are beyond the 14
        // at which the second byte takes over.
        return TKRPoint(QMBinaryHexMargin + 35 * int32_t(i / 2) + (i % 2 ? 14 : 0) + 3, 5);
    }
};

TEST_F(BinaryDisplayMouse, APressLeavesACaretAndADragSelectsBothEnds)
{
    Place(QMBinaryModeHex, 120, Bytes(10, 0));
    ASSERT_TRUE(Click(At(2), {At(2)}));
    EXPECT_EQ(Selection(), (Span{2, 2})) << "a press without moving";
    // The end is one past the byte under the mouse: from 2 to 4 selects 2, 3 and 4, hence 5.
    ASSERT_TRUE(Click(At(2), {At(2), At(4)}));
    EXPECT_EQ(Selection(), (Span{2, 5})) << "the anchor and the byte under the mouse";
    // Dragging backwards keeps the anchor's byte: from 3 to 1 the selection ends at 4, after byte
    // 3.
    ASSERT_TRUE(Click(At(3), {At(3), At(1)}));
    EXPECT_EQ(Selection(), (Span{1, 4})) << "backwards";
    // Once the mouse has moved, coming back does not restore the bare caret of a plain press; the
    // anchor's byte stays selected.
    ASSERT_TRUE(Click(At(2), {At(2), At(4), At(2)}));
    EXPECT_EQ(Selection(), (Span{2, 3})) << "back onto the anchor: that byte";
    // Below the data, clamped.
    ASSERT_TRUE(Click(At(1), {At(1), TKRPoint(60, 150)}));
    // Ten bytes take two lines, 32 pixels, so a point at 150 is past them all and counts as the
    // end of the data.
    EXPECT_EQ(Selection(), (Span{1, 10}));
}

// A click in a window that is not in front gives the display the keys: it becomes the
// first responder, stays it when the window comes forward, shows its caret at once, and
// two hexadecimal digits then insert their byte at the caret.
TEST_F(BinaryDisplayMouse, AClickInAWindowBehindFocusesTheDisplayAndShowsTheCaret)
{
    Place(QMBinaryModeHex, 120, Bytes(10, 0));
    // The window is put behind and the responder cleared, so whatever focus is found afterwards
    // came from the click.
    window->SetActiveState(false);
    KFSetFirstResponder(nullptr);
    ASSERT_FALSE(part->IsFirstResponder());
    ASSERT_TRUE(Click(At(2), {At(2)}));
    EXPECT_TRUE(part->IsFirstResponder());
    EXPECT_EQ(window->GetFirstResponderPart(), part->AsResponder()) << "kept by the window";
    window->SetActiveState(true);
    EXPECT_TRUE(part->IsFirstResponder()) << "still, with the window in front";
    EXPECT_EQ(Selection(), (Span{2, 2}));
    // The caret is drawn at once: the selection line at the margin and the caret.
    context.ClearCalls();
    part->DrawContent(&context, TKRRect(0, 0, 120, 200));
    EXPECT_EQ(context.Count("DrawLine"), 2) << "the margin's line and the caret";
    Type("41");
    // The new byte went in at 2 and overwrote nothing: the length grew from 10 to 11, and the zero
    // that was at 2 is now at 3.
    EXPECT_EQ(block.length, 11u);
    EXPECT_EQ(block.bytes[2], 0x41);
    EXPECT_EQ(block.bytes[3], 0x00);
    EXPECT_EQ(Selection(), (Span{3, 3}));
}

TEST_F(BinaryDisplayMouse, APressOnTheLineNumbersChangesNothing)
{
    Place(QMBinaryModeHex, 120, Bytes(10, 0));
    part->SetSelection(3, 6, true, false);
    // The margin includes its edge: 20 is still refused, while 21 already hits byte 0 in the
    // geometry test.
    for (int32_t x : {0, 10, 20})
        EXPECT_FALSE(Click(TKRPoint(x, 5), {TKRPoint(x, 5)})) << x;
    EXPECT_EQ(Selection(), (Span{3, 6}));
    // The character part has no margin.
    Place(QMBinaryModeText, 120, Bytes(10, 0));
    // The same distance from the edge that is refused beside hexadecimal digits is byte 0 here.
    ASSERT_TRUE(Click(TKRPoint(3, 5), {TKRPoint(3, 5)}));
    EXPECT_EQ(Selection(), (Span{0, 0}));
}

// ---- the font and the blink

TEST(BinaryDisplayFont, CourierElseMonacoElseCourierNewTheDefaultCountingAsNone)
{
    struct Case {
        std::vector<std::string> faces;
        std::string interfaceFont;
        std::string chosen; // empty: none
    };
    // The order of preference decides, not the order of the list: Courier is chosen even when it
    // comes last. When Courier is the default font it cannot be told from the answer for a missing
    // name, so the search moves on to Courier New.
    const Case cases[] = {
        {{"Fake Sans", "Monaco", "Courier New", "Courier"}, "Fake Sans", "Courier"},
        {{"Fake Sans", "Courier New", "Monaco"}, "Fake Sans", "Monaco"},
        {{"Fake Sans", "Courier New"}, "Fake Sans", "Courier New"},
        // The list's default font is what it answers for a name it lacks.
        {{"Courier", "Courier New"}, "Courier", "Courier New"},
        {{"Fake Sans"}, "Fake Sans", ""},
    };
    for (const Case& c : cases) {
        std::vector<KRScriptedFace> faces;
        for (const std::string& name : c.faces) {
            KRScriptedFace face;
            face.name = name;
            faces.push_back(face);
        }
        // Made before the part, which looks for its font while it is being created, and kept alive
        // until the part is closed at the end of the round.
        KRScriptedFontList list(faces, c.interfaceFont);
        TKRCountedPtr<TQMBinaryDisplayPart> part;
        TQMBinaryDisplayPart::Create(part);
        TKRString255 name;
        part->GetStyle().GetFontName(name);
        if (c.chosen.empty()) {
            // With none of the three found the part stays on the standard style and sets no font,
            // size or face of its own.
            EXPECT_EQ(part->GetStyle().GetStandardStyle(), KRDefaultStandardTextStyle);
        } else {
            EXPECT_EQ(std::string(name.GetCString()), c.chosen);
            EXPECT_EQ(part->GetStyle().GetSize(), QMBinaryTextSize);
            EXPECT_EQ(part->GetStyle().GetFace(), 0u);
        }
        part->AsPart()->Close();
    }
}

TEST_F(BinaryDisplay, TheCaretBlinksInPeriodsOf64Ticks)
{
    Place(QMBinaryModeHex, 120, Bytes(4, 0));
    window->SetActiveState(true);
    Focus();
    // The blinking below needs an active window and the focus; this stops the test if either is
    // missing, rather than letting it fail at some tick.
    ASSERT_TRUE(part->CanBeTarget());
    part->SetSelection(1, 1, true, false);
    struct Step {
        uint32_t now;
        bool visible;
        bool redrawn;
    };
    // What counts is the tick within its period of 64: 70 and 95 are 6 and 31, visible; 100 and
    // 127 are 36 and 63, hidden. At 64 and 128 the remainder is 0 and nothing happens, so the
    // caret stays hidden at 128 and returns at 129.
    const Step steps[] = {{64, true, false},  {70, true, true},   {95, true, true},
                          {100, false, true}, {127, false, true}, {128, false, false},
                          {129, true, true}};
    for (const Step& step : steps) {
        input.now = step.now;
        window->redrawn.clear();
        window->invalidated.clear();
        part->HandleIdle(1);
        EXPECT_EQ(part->IsCaretVisible(), step.visible) << step.now;
        // In the other steps the caret's place is invalidated even if its state is the same as
        // before, as at 95 after 70.
        EXPECT_EQ(!window->invalidated.empty(), step.redrawn) << step.now;
    }
    // The end of an idle period, and a selection, leave it alone.
    input.now = 140;
    window->invalidated.clear();
    part->HandleIdle(2);
    EXPECT_TRUE(window->invalidated.empty());
    part->SetSelection(1, 2, true, false);
    // The new selection invalidates its own rectangles; they are dropped so that the idle call is
    // judged alone.
    window->invalidated.clear();
    part->HandleIdle(1);
    EXPECT_TRUE(window->invalidated.empty());
}

// ---- notices

TEST_F(BinaryDisplay, ItsNoticesGoUpTheChain)
{
    struct Listener : TKFActionResponder {
        using TKFActionResponder::HandleMessage;
        uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t) override
        {
            // Keeps the display's own notices, whose codes lie in one range, and lets other
            // messages pass. The answer of 0 leaves them unhandled, so listening does not disturb
            // the chain.
            if (code >= QMBinaryDataChangedMessage && code <= QMBinarySelectionMessage)
                heard.push_back({code, sender});
            return 0;
        }
        std::vector<std::pair<uint32_t, TKFResponder*>> heard;
    };
    Place(QMBinaryModeHex, 120, {1, 2});
    TKRCountedPtr<Listener> above;
    TKRCountedPtrOut<Listener>(&above).AdoptNew(new Listener);
    // The listener is put between the part's holder and the window, so a notice reaches it only by
    // being passed up from the part.
    holder->SetNextResponder(above.Get());
    above->SetNextResponder(window.Get());
    Type("5");
    Press(kRight);
    // NoteChange is called directly, with the command of a finished edit, then Undo, then one
    // more. With the arrow before them the four calls yield three notices, in the order expected
    // below.
    part->NoteChange(QMBinaryChangeCommand);
    part->NoteChange(KFUndoCommand);
    part->NoteChange(1102);
    TKFResponder* self = part->AsResponder();
    EXPECT_EQ(above->heard, (std::vector<std::pair<uint32_t, TKFResponder*>>{
                                {QMBinarySelectionMessage, self},
                                {QMBinaryDataChangedMessage, self},
                                {QMBinaryChangeUndoneMessage, self}}))
        << "the first digit notifies nothing";
    // The listener is taken out of the chain before its last reference goes at the end of the
    // test, so that no responder is left pointing to it.
    holder->SetNextResponder(nullptr);
    above->SetNextResponder(nullptr);
}

TEST_F(BinaryDisplay, AKeyRevealsTheSelectionButTheFirstDigitOfAByte)
{
    struct Scroller : TKFActionResponder {
        using TKFActionResponder::HandleMessage;
        uint8_t HandleMessage(uint32_t code, TKFResponder*, intptr_t data) override
        {
            if (code == KFPartMessageRevealRect && data) {
                const auto* request = reinterpret_cast<const KFRevealRequest*>(data);
                // The rectangle is copied out, because the request refers to it by address and is
                // good just while the message is being handled.
                asked.push_back({*request->rect, request->horizontalEnd, request->verticalEnd});
            }
            return 0;
        }
        struct Asked {
            TKRRect rect;
            int32_t horizontalEnd, verticalEnd;
        };
        std::vector<Asked> asked;
    };
    Place(QMBinaryModeHex, 120, Bytes(12, 0));
    TKRCountedPtr<Scroller> above;
    TKRCountedPtrOut<Scroller>(&above).AdoptNew(new Scroller);
    holder->SetNextResponder(above.Get());
    above->SetNextResponder(window.Get());
    part->SetSelection(7, 7, true, false);
    Press(kRight);
    // One request after the selection and one key: SetSelection asked for nothing, and the arrow
    // accounts for the entry.
    ASSERT_EQ(above->asked.size(), 1u);
    // A caret: one pixel either side of it, over its line; aligned by the end.
    EXPECT_EQ(above->asked[0].rect, TKRRect(68, 16, 70, 32));
    // Right aligns by the end and Left, below, by the start, so the view follows the direction in
    // which the caret moves.
    EXPECT_EQ(above->asked[0].horizontalEnd, 1);
    EXPECT_EQ(above->asked[0].verticalEnd, 1);
    Press(kLeft);
    ASSERT_EQ(above->asked.size(), 2u);
    // Back at offset 7, the third byte of the second line: 20 + 35 = 55, with one pixel on either
    // side.
    EXPECT_EQ(above->asked[1].rect, TKRRect(54, 16, 56, 32));
    EXPECT_EQ(above->asked[1].horizontalEnd, 0);
    Press('4');
    EXPECT_EQ(above->asked.size(), 2u) << "the first digit waits for the second";
    Press('2');
    // The second digit completes the byte and asks once, so two keys add a single request.
    EXPECT_EQ(above->asked.size(), 3u);
    holder->SetNextResponder(nullptr);
    above->SetNextResponder(nullptr);
}

} // namespace qmbinarydisplayparttest
