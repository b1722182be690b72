// The body-part editor through its document: the slices as named rows, the block going
// round the trip unedited byte for byte (high function bits kept), slice controls read
// back into the record, the function boxes, an empty resource, a slice dragged with Undo
// and Redo and saved, structural changes clearing the drags, and failing saves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRstrstream.h"
#include "controls/KFCheckboxPart.h"
#include "editors/forms/QMBodyPartEditor.h"
#include "editors/forms/QMBodyPartImageDisplay.h"
#include "lists/KFListPart.h"
#include "parts/KFScalableImage.h"
#include "support/KFTestApplication.h"
#include "support/QMEditorRoundTrip.h"
#include "support/RecordTestSupport.h"
#include "support/StreamTestSupport.h"

namespace qmbodyparteditortest {

using namespace qmtest;
using records::Code;

constexpr int16_t kID = 128;

// Holds what differs between the slices of these tests. The other values of a slice are the same
// for each and are filled in by Body.
struct Slice {
    TKRRect rect;
    uint16_t flags;
};

// The 'Body' block as the framework writes it: image 300 in 'BImg', both offsets.
Bytes Body(const std::vector<Slice>& slices, TKRPoint topLeft = TKRPoint(3, 4))
{
    TKRCountedPtr<TKFScalableImage> image;
    TKFScalableImage::Create(image);
    // State image 0 gets an image and a transparency of 0.5, and record 1 is left as Create made
    // it. The selector test relies on the two being different.
    image->GetStateImage(0).SetImageID(300, KRNoTintIndex, 1.0f, 1.0f);
    image->GetStateImage(0).SetTransparency(0.5f);
    image->SetTopLeftOffset(topLeft);
    image->SetBottomRightOffset(TKRPoint(-5, -6));
    // Slices are written in the order given, and a slice's place in the vector is its row in the
    // editor and its index on the display.
    for (const Slice& s : slices)
        image->AddSlice(TKFScalableImageSlice(TKRRect(0, 0, 0, 0), s.rect,
                                              TKFConstraints(1, 0, 1, 0), s.flags));
    TKRstrstream stream(KRTranscoderMacRoman);
    image->WriteBlock(stream);
    // The length is read from the stream before its buffer is detached. The block is then this
    // function's to free, once its bytes are copied.
    const uint32_t size = uint32_t(stream.GetOffset());
    uint8_t* block = stream.DetachBuffer();
    Bytes bytes(block, block + size);
    KRFree(block);
    return bytes;
}

// The three cover the kinds of flags the editor meets: none, two bits that have boxes and names
// (0x0001 and 0x0020), and bit 10, which has neither. Their rectangles have different places and
// sizes, so a mix-up of rows can be seen.
const std::vector<Slice> kThree = {
    {TKRRect(0, 0, 20, 20), 0}, {TKRRect(20, 0, 60, 20), 0x0021}, {TKRRect(0, 20, 60, 40), 0x0400}};

ResourceFileBuilder File(const Bytes& bytes)
{
    ResourceFileBuilder b;
    b.Add(Code("Body"), kID, bytes);
    b.Add(Code("Othr"), 3, {1, 2});
    return b;
}

// Packs the first four characters with the first one highest, so "OffL" becomes 0x4F66664C. The
// string must have at least four characters. The uint8_t casts keep a character above 127 from
// spreading its sign into the higher bytes.
uint32_t CodeOf(const char* id)
{
    return (uint32_t(uint8_t(id[0])) << 24) | (uint32_t(uint8_t(id[1])) << 16) |
           (uint32_t(uint8_t(id[2])) << 8) | uint8_t(id[3]);
}

class BodyEditor : public QMEditorRoundTrip {
protected:
    static TQMBodyPartWindow* Window(QMEditor* editor)
    {
        return EditorWindow<TQMBodyPartWindow>(editor);
    }
    // A record without a name gives an empty string, so it keeps its place in the result and the
    // rows after it are not shifted.
    static std::vector<std::string> Names(QMEditor* editor)
    {
        std::vector<std::string> out;
        QMDatabase& records = Window(editor)->GetRecords();
        for (uint32_t i = 0; i < records.GetChildCount(); ++i) {
            const TKRDynamicString* name = records.GetChild(i)->GetName();
            out.push_back(name ? KFText(*name) : "");
        }
        return out;
    }
    static void Select(QMEditor* editor, int32_t row)
    {
        TKFListPart* list = Window(editor)->GetList();
        // Clearing the selection first leaves the given row as the one selected, and the slice
        // controls then show that row's slice.
        list->SetAllSelected(false, false);
        list->SelectCell(row, true, true);
    }
    // The field's value set, then reported as its editing reports it.
    static void SetInteger(QMEditor* editor, const char* id, int32_t value)
    {
        TKFLeafPart* field = Window(editor)->GetControl(CodeOf(id));
        field->AsPart()->SetValue(&value, KFValueTypeInt32, true, false);
        field->BroadcastValueChanged();
    }
    static int32_t Integer(QMEditor* editor, const char* id)
    {
        // Starts at 0, so the tests that read through this helper expect values other than 0.
        int32_t value = 0;
        Window(editor)->GetControl(CodeOf(id))->AsPart()->GetValue(&value, KFValueTypeInt32);
        return value;
    }
    // The box is changed as a user's click would leave it, with the window told. The window then
    // reads the controls back into the selected slice, so a row must be selected first.
    static void Check(QMEditor* editor, const char* id, bool checked)
    {
        auto* box = dynamic_cast<TKFCheckboxPart*>(Window(editor)->GetControl(CodeOf(id)));
        ASSERT_NE(box, nullptr) << id;
        box->SetChecked(checked, true);
    }
    static uint16_t Flags(QMEditor* editor, int32_t row)
    {
        return Window(editor)->GetSlice(row)->flags;
    }
    // A window that did not open is reported here but the editor is still returned, so the tests
    // check the window again before they use it.
    QMEditor* OpenBody(const Bytes& bytes)
    {
        EXPECT_NE(OpenFile(File(bytes)), nullptr);
        QMEditor* editor = OpenEditor(Code("Body"), kID);
        EXPECT_NE(Window(editor), nullptr) << std::hex << lastError;
        return editor;
    }
    // A drag of the slice's body by the offset, performed through the window's history.
    static void DragBy(QMEditor* editor, int32_t index, int32_t dx, int32_t dy)
    {
        TQMBodyPartImageDisplay* display = Window(editor)->GetDisplay();
        // The display gets a fixed size large enough for the slices and for where they are dragged
        // to, so the result does not depend on the window's layout.
        display->SetSize(TKRPoint(400, 400), false, false);
        TKRRect r;
        ASSERT_TRUE(display->GetSliceRect(index, r));
        // The press lies 8 in from the slice's top left corner, so the slice must be larger than
        // that. For the second slice, at (20, 0), it is (28, 8), and a drag by (10, 5) ends at
        // (38, 13).
        TKRPoint first(r.left + 8, r.top + 8), previous = first, to(first.x + dx, first.y + dy);
        auto* drag =
            new TQMBodySliceDragAction(display, Window(editor), index, QMBodyGrabMove, first);
        // The three phases are sent in the order a real drag has. The movement comes in the middle
        // one, and the end repeats the last point, so it adds no further offset.
        drag->TrackMouse(TKFMouseAction::kBegin, first, previous, first, false);
        drag->TrackMouse(TKFMouseAction::kContinue, first, previous, to, true);
        drag->TrackMouse(TKFMouseAction::kEnd, first, to, to, false);
        // Goes through the window and not the action alone, so that Undo and Redo of the editor
        // can reach the drag.
        Window(editor)->PerformAction(drag);
    }
};

TEST_F(BodyEditor, TheSlicesOpenAsNamedRowsAndGoBackByteForByte)
{
    QMEditor* editor = OpenBody(Body(kThree));
    ASSERT_NE(Window(editor), nullptr);
    // The third name is empty and not "No Function": its flags are not zero, but the bit that is
    // set has no name.
    EXPECT_EQ(Names(editor), (std::vector<std::string>{"No Function", "Move & Title", ""}));
    EXPECT_EQ(Window(editor)->GetList()->GetCellCount(), 3);
    EXPECT_EQ(Window(editor)->GetSelectedRow(), 0);
    EXPECT_EQ(Window(editor)->GetDisplay()->CountSlices(), 3u);
    EXPECT_EQ(Window(editor)->GetImageRecord(0).GetImageID(), 300);
    EXPECT_EQ(Window(editor)->GetTopLeftOffset().x, 3);
    EXPECT_EQ(Window(editor)->GetBottomRightOffset().y, -6);
    // The first part only looked at the window. The document is closed so that the round trip can
    // open a file of its own.
    CloseDocument();

    RoundTrip(
        File(Body(kThree)), Code("Body"), kID, [](QMEditor*) {}, Body(kThree));
}

TEST_F(BodyEditor, TheOffsetsShowInTheirFieldsAndAnEditedOneIsSavedAlone)
{
    QMEditor* editor = OpenBody(Body(kThree));
    ASSERT_NE(Window(editor), nullptr);
    EXPECT_EQ(Integer(editor, "OffL"), 3);
    EXPECT_EQ(Integer(editor, "OffT"), 4);
    EXPECT_EQ(Integer(editor, "OffR"), -5);
    EXPECT_EQ(Integer(editor, "OffB"), -6);
    CloseDocument();

    RoundTrip(
        File(Body(kThree)), Code("Body"), kID,
        [](QMEditor* editor) {
            SetInteger(editor, "OffL", 7);
            // The field stands for one coordinate of the point: x goes from 3 to 7 and y keeps its
            // 4.
            EXPECT_EQ(Window(editor)->GetTopLeftOffset(), TKRPoint(7, 4));
            EXPECT_EQ(Window(editor)->GetImageRecord(0).GetImageID(), 300);
        },
        Body(kThree, TKRPoint(7, 4)));
}

TEST_F(BodyEditor, ASliceControlChangedDropsTheBitsWithoutABox)
{
    std::vector<Slice> edited = kThree;
    // Two things are expected to change although one field is edited: the top goes from 20 to 25,
    // and the flags go from 0x0400 to 0.
    edited[2] = {TKRRect(0, 25, 60, 40), 0};
    RoundTrip(
        File(Body(kThree)), Code("Body"), kID,
        [](QMEditor* editor) {
            Select(editor, 2);
            SetInteger(editor, "STop", 25);
            // A changed control makes the window rebuild the whole slice from its controls. What
            // no control shows cannot be read back, so bit 10 goes and the row's name changes with
            // it.
            EXPECT_EQ(Flags(editor, 2), 0) << "bit 10 has no box";
            EXPECT_EQ(Names(editor)[2], "No Function");
            TKRRect shown;
            ASSERT_TRUE(Window(editor)->GetDisplay()->GetSliceRect(2, shown));
            EXPECT_EQ(shown, TKRRect(0, 25, 60, 40)) << "the display follows";
        },
        Body(edited));
}

TEST_F(BodyEditor, NoneClearsEveryFlagAndNoBoxGivesNone)
{
    QMEditor* editor = OpenBody(Body(kThree));
    ASSERT_NE(Window(editor), nullptr);
    Select(editor, 1);
    Check(editor, "FcCl", true);
    // The new box adds its bit to those already there: 0x0021 with 0x0200 makes 0x0221.
    EXPECT_EQ(Flags(editor, 1), 0x0221);
    EXPECT_EQ(Names(editor)[1], "Move & Title & Close");
    Check(editor, "FcNn", true);
    EXPECT_EQ(Flags(editor, 1), 0) << "whatever the other boxes show";
    EXPECT_EQ(editor->GetChangeCount(), 2u);

    // Selecting the row again fills the controls from the slice, whose flags are now 0, before the
    // boxes are switched off one by one.
    Select(editor, 1);
    Check(editor, "FcNn", false);
    Check(editor, "FcMv", false);
    Check(editor, "FcTl", false);
    Check(editor, "FcCl", false);
    // With the none box off and no function box on, the flags are still 0, so an empty set of
    // boxes needs no special value.
    EXPECT_EQ(Flags(editor, 1), 0);
    Check(editor, "FcMx", true);
    EXPECT_EQ(Flags(editor, 1), 0x0080);
}

TEST_F(BodyEditor, AResourceWithoutSlicesShowsAnEmptyList)
{
    QMEditor* editor = OpenBody(Body({}));
    ASSERT_NE(Window(editor), nullptr);
    EXPECT_TRUE(Names(editor).empty());
    // With no rows there is nothing to select, and -1 says so. Code that takes the selected row as
    // an index has to allow for it.
    EXPECT_EQ(Window(editor)->GetSelectedRow(), -1);
    EXPECT_EQ(Window(editor)->GetList()->GetCellCount(), 0);
}

TEST_F(BodyEditor, ADragUndoneAndRedoneIsSavedAndReopened)
{
    std::vector<Slice> dragged = kThree;
    // The rectangle (20, 0, 60, 20) moved by (10, 5). Both corners move by the same amount, so the
    // size stays 40 by 20.
    dragged[1].rect = TKRRect(30, 5, 70, 25);
    RoundTrip(
        File(Body(kThree)), Code("Body"), kID,
        [this](QMEditor* editor) {
            DragBy(editor, 1, 10, 5);
            EXPECT_EQ(Window(editor)->GetSlice(1)->rect, TKRRect(30, 5, 70, 25));
            // Undo has to bring back the window's record and not just the picture, as the save is
            // made from the record. The redo at the end leaves the dragged place to be saved.
            ASSERT_TRUE(Undo(editor));
            EXPECT_EQ(Window(editor)->GetSlice(1)->rect, TKRRect(20, 0, 60, 20))
                << "the record follows";
            ASSERT_TRUE(Redo(editor));
            EXPECT_EQ(Window(editor)->GetSlice(1)->rect, TKRRect(30, 5, 70, 25));
        },
        Body(dragged));
}

TEST_F(BodyEditor, AddingAndDeletingRowsKeepTheDisplayInStepAndClearTheDrags)
{
    QMEditor* editor = OpenBody(Body(kThree));
    ASSERT_NE(Window(editor), nullptr);
    TQMBodyPartImageDisplay* display = Window(editor)->GetDisplay();
    Select(editor, 1);
    // The new row goes in after the selected one, so it becomes row 2 and the old third slice
    // moves to row 3. The display must insert at the same index, or its slices would no longer
    // match the rows.
    Window(editor)->AddRecord();
    EXPECT_EQ(Names(editor),
              (std::vector<std::string>{"No Function", "Move & Title", "No Function", ""}));
    TKRRect r;
    ASSERT_TRUE(display->GetSliceRect(2, r));
    EXPECT_EQ(r, TKRRect(0, 0, 10, 10));
    EXPECT_EQ(display->CountSlices(), 4u);

    // Drags the slice that was third, now at index 3, from (0, 20, 60, 40) to (5, 20, 65, 40).
    DragBy(editor, 3, 5, 0);
    EXPECT_TRUE(CanUndo(editor));
    Select(editor, 0);
    // Deleting row 0 moves each later slice down by one index. The drag recorded index 3, which no
    // longer exists, so keeping it in the history would undo the wrong slice or none.
    Window(editor)->DeleteSelected();
    EXPECT_EQ(display->CountSlices(), 3u);
    EXPECT_FALSE(CanUndo(editor)) << "the drag named a slice that is now another";
    ASSERT_TRUE(display->GetSliceRect(2, r));
    EXPECT_EQ(r, TKRRect(5, 20, 65, 40)) << "the dragged slice moved up with its row";
}

TEST_F(BodyEditor, AFailingSaveLeavesTheFile)
{
    ExpectFailingSavesLeaveTheFile(File(Body(kThree)), Code("Body"), kID, [](QMEditor* editor) {
        Select(editor, 0);
        // Changes the first slice's right edge from 20 to 30, which gives the failing saves an
        // edit to write.
        SetInteger(editor, "SRht", 30);
    });
}

TEST_F(BodyEditor, TheSelectorShowsARecordWithoutWritingTheOtherIntoIt)
{
    QMEditor* editor = OpenBody(Body(kThree));
    ASSERT_NE(Window(editor), nullptr);
    TQMBodyPartWindow* window = Window(editor);
    // Kept for comparison, so the test need not know which transparency a fresh record has.
    const float before = window->GetImageRecord(1).GetTransparency();
    SetInteger(editor, "BImS", 1);
    // Starts at -1, so the 0 checked below must come from the field.
    int32_t shown = -1;
    window->GetControl(CodeOf("BImg"))->AsPart()->GetValue(&shown, KFValueTypeInt32);
    EXPECT_EQ(shown, 0) << "the 'AImg' record has no image";
    EXPECT_EQ(window->GetImageRecord(0).GetImageID(), 300);
    EXPECT_EQ(window->GetImageRecord(0).GetTransparency(), 0.5f);
    EXPECT_EQ(window->GetImageRecord(1).GetTransparency(), before);
    EXPECT_EQ(editor->GetChangeCount(), 0u) << "showing is no edit";

    // An edited field goes into the selected record, the percentage as a fraction.
    SetInteger(editor, "BImT", 25);
    EXPECT_FLOAT_EQ(window->GetImageRecord(1).GetTransparency(), 0.25f);
    EXPECT_EQ(window->GetImageRecord(0).GetTransparency(), 0.5f);
    EXPECT_EQ(editor->GetChangeCount(), 1u);
    SetInteger(editor, "BImS", 0);
    float percent = 0;
    window->GetControl(CodeOf("BImT"))->AsPart()->GetValue(&percent, KFValueTypeReal32);
    // Going back shows record 0's 0.5 as 50 percent. A selector that wrote the field before
    // switching would have put 25 percent into it.
    EXPECT_FLOAT_EQ(percent, 50.0f);
}

TEST_F(BodyEditor, MessagesWithoutTheirValueOrRecordRaiseAtTheirLines)
{
    QMEditor* editor = OpenBody(Body(kThree));
    ASSERT_NE(Window(editor), nullptr);
    TQMBodyPartWindow* window = Window(editor);
    const TKRRect rect(1, 2, 3, 4);
    // The slices have indexes 0 to 2, so 7 is out of range. The rectangle is a valid one, which
    // leaves the index as the reason for the error.
    QMBodySliceRectRecord past = {7, &rect, 1};
    struct Case {
        uint32_t code;
        intptr_t data;
        int32_t line;
    } cases[] = {
        {QMBodySliceSelectedMessage, 0, QMBodyPartEditorLineNoSelectedIndex},
        {QMBodySliceRectMessage, 0, QMBodyPartEditorLineNoRectRecord},
        {QMBodySliceRectMessage, reinterpret_cast<intptr_t>(&past),
         QMBodyPartEditorLineNoRectSlice},
    };
    for (const Case& c : cases) {
        // The message's data is a pointer passed as an integer, so 0 means that no value came with
        // it. Each case must raise at a line of its own, which tells the three checks apart.
        const RaisedError raised = Raised([&] { window->HandleMessage(c.code, nullptr, c.data); });
        EXPECT_EQ(raised.code, KRErrBadParameter) << c.line;
        EXPECT_EQ(raised.source, QMBodyPartEditorSourcePath);
        EXPECT_EQ(raised.line, c.line);
    }
    // Chosen on the display, the row is selected and its slice shown.
    int32_t row = 2;
    // The selection travels as a pointer to the row and not as the row itself, so the variable
    // must live until the call returns.
    window->HandleMessage(QMBodySliceSelectedMessage, nullptr, reinterpret_cast<intptr_t>(&row));
    EXPECT_EQ(window->GetSelectedRow(), 2);
    int32_t top = -1;
    window->GetControl(CodeOf("STop"))->AsPart()->GetValue(&top, KFValueTypeInt32);
    EXPECT_EQ(top, 20);
}

class BodyWindowTree : public ApplicationTest {
protected:
    // 'Wind' 12003 without the part: no window, the editor named.
    void ExpectRefusedWithout(const char* id)
    {
        ResourceFileBuilder b;
        // The part's ID is raised by one in the program's window resource, so "BDsp" becomes
        // "BDsq" and the lookup for the first fails. The rest of the tree stays as it is.
        const Bytes record =
            QMProgramResource(Code("Wind"), QMBodyPartWindowID, QMPartIDToken(CodeOf(id)),
                              QMPartIDToken(CodeOf(id) + 1));
        // Stops before an empty record is added, as a refusal caused by that would say nothing
        // about the missing part.
        ASSERT_FALSE(record.empty());
        b.Add(Code("Wind"), QMBodyPartWindowID, record);
        OpenResources(b);
        TKRCountedPtr<QMEditor> editor;
        TKRCountedPtrOut<QMEditor>(&editor).AdoptNew(
            new QMBodyPartEditor(nullptr, nullptr, TKRDynamicString("Body 1")));
        TKRCountedPtr<TQMEditorWindow> window;
        const RaisedError raised = Raised([&] { editor->CreateEditorWindow(window); });
        EXPECT_EQ(raised.code, KRErrBadParameter);
        EXPECT_EQ(raised.source, QMBodyPartEditorSourcePath);
        // The out pointer stays null, so a half-built window does not reach the caller.
        EXPECT_EQ(window, nullptr);
    }
};

TEST_F(BodyWindowTree, WithoutTheDisplayNoWindowOpens) { ExpectRefusedWithout("BDsp"); }

TEST_F(BodyWindowTree, WithoutAFunctionBoxNoWindowOpens) { ExpectRefusedWithout("FcCl"); }

TEST_F(BodyEditor, AMovedRowTakesItsSliceAlongAndClearsTheDrags)
{
    QMEditor* editor = OpenBody(Body(kThree));
    ASSERT_NE(Window(editor), nullptr);
    TQMBodyPartWindow* window = Window(editor);
    // Puts the first slice at (2, 2, 22, 22), a rectangle no other slice has, so it can be
    // recognised after the move. It also gives the history an entry to lose.
    DragBy(editor, 0, 2, 2);
    ASSERT_TRUE(CanUndo(editor));
    // Row 0 goes to the end and the other two move up, so the order 0, 1, 2 becomes 1, 2, 0.
    window->MoveRecord(0, 2);
    EXPECT_EQ(Names(editor), (std::vector<std::string>{"Move & Title", "", "No Function"}));
    TKRRect r;
    ASSERT_TRUE(window->GetDisplay()->GetSliceRect(2, r));
    EXPECT_EQ(r, TKRRect(2, 2, 22, 22)) << "the dragged slice went with its row";
    ASSERT_TRUE(window->GetDisplay()->GetSliceRect(0, r));
    EXPECT_EQ(r, TKRRect(20, 0, 60, 20));
    // The drag recorded index 0, which is now the slice that was second. Undoing it would move the
    // wrong one, so the history is cleared as it is after a deletion.
    EXPECT_FALSE(CanUndo(editor));
}

TEST_F(BodyEditor, ABlockThatCannotBeReadOpensNoEditor)
{
    Bytes broken = Body(kThree);
    // Half of a valid block: it begins like a good one and ends too early, so the reader has to
    // notice the missing bytes.
    broken.resize(broken.size() / 2);
    ASSERT_NE(OpenFile(File(broken)), nullptr);
    // No editor comes back and the error is recorded, instead of a window that shows the part that
    // could be read and might save it over the resource.
    EXPECT_EQ(OpenEditor(Code("Body"), kID), nullptr);
    EXPECT_NE(lastError, KRNoErr);
    CloseDocument();
    EXPECT_EQ(Stored(Code("Body"), kID), broken) << "the file is left as it was";
}

} // namespace qmbodyparteditortest
