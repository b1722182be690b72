// The part palette over a visual editor window, with its file in a temporary folder: the
// first opening without a file, the toggle, descriptions through 'PClk', the mouse, the
// trash and info targets with the description dialog, drags of samples into the window
// and of the window's parts into the palette, and the save at the end with its failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KREvent.h"
#include "KRFile.h"
#include "KRResourceFile.h"
#include "KRstrstream.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFStaticTextPart.h"
#include "editors/parteditors/QMPartKind.h"
#include "editors/support/QMPartPalette.h"
#include "editors/visual/QMPartDragDrop.h"
#include "editors/visual/QMPartResourceCreator.h"
#include "editors/visual/QMPartTreeActions.h"
#include "editors/visual/QMVisualEditorPanels.h"
#include "kflayout/KFBinaryLayout.h"
#include "kflayout/KFLayoutLeaf.h"
#include "parts/KFDragDrop.h"
#include "quillmark/editors/visual/QMVisualEditorTestSupport.h"
#include "support/KRRecordingContext.h"
#include "support/KRTempFolder.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFDialog.h"
#include "windows/KFDialogoidPart.h"

namespace qmpartpalettetest {

using namespace qmtest;

// Takes the byte count from the string itself instead of stopping at a zero byte, so two results
// compare equal when every stored byte is equal. The checks on descriptions cut to 255 bytes
// depend on that exact length.
std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

// The resource writer's replacement of the file failing.
class FailingReplace : public TKRResourceWriterFiles {
public:
    // The object is its own switch: building it installs it as the resource writer's file
    // operations, and its end withdraws it. The failure therefore lasts as long as the enclosing
    // block. Two of these alive together would not nest, since the end of either one clears the
    // setting for both.
    FailingReplace() { KRSetResourceWriterFiles(this); }
    ~FailingReplace() override { KRSetResourceWriterFiles(nullptr); }
    // Neither file is touched here. The error comes back at the step where the new file would take
    // the old one's place, so the file on disk can be compared afterwards with what it held
    // before.
    KRErr Replace(IKRFile*, IKRFile*) override { return KRErrFileBusy; }
};

// The palette is a single object behind g_QMPartPalette, and its file is a program-wide setting.
// Both would outlast a test, so the fixture sets the file before each test and closes the palette
// and withdraws the file after it.
class PartPalette : public VisualEditorFixture {
protected:
    // The order counts. The base fixture comes first because the temporary folder, the window and
    // the desktop used here are its members. The part kinds and the file must be in place before a
    // test calls Open, which fills a new palette from the kinds and looks for a stored one in the
    // file.
    void SetUp() override
    {
        VisualEditorFixture::SetUp();
        QMCreatePartKinds();
        path = tmp / QMPartPaletteFileName;
        UseFile(path);
        // The editor window stands right of the palette, which docks at the left.
        TKRRect frame;
        window->GetBoundsInParent(frame);
        // The offset is the distance to the wanted corner, so the frame keeps its size and its top
        // left lands on (600, 100). A frame at (40, 60) moves by 560 and 40.
        frame.Offset(600 - frame.left, 100 - frame.top);
        window->SetBounds(frame, false, false);
        desktop->Get()->AddWindowToLayer(KFLayerDocument, window.Get());
    }
    // Undoes SetUp before the base fixture goes. The window leaves the desktop and the panels
    // close first, and the file is withdrawn so that a later test cannot reach a path in this
    // one's temporary folder.
    void TearDown() override
    {
        desktop->Get()->RemoveWindow(window.Get());
        QMCloseVisualEditorPanels();
        QMSetPartPaletteFile(nullptr);
        Perform();
        VisualEditorFixture::TearDown();
    }
    // Names the file without creating it on disk; the first test still finds no file after opening
    // and saving. The local reference ends with the function, so whatever the palette needs of the
    // file it has to keep for itself.
    static void UseFile(const std::string& at)
    {
        TKRCountedPtr<IKRFile> file;
        KRNewFile(&file);
        file->SetFullPathName(at.c_str(), false);
        QMSetPartPaletteFile(file.Get());
    }
    // Passing false shows the palette whether or not it exists already, where true would toggle
    // it. A fatal ASSERT cannot stand in a function that returns a value, so this one merely
    // records the failure and callers assert on the pointer themselves.
    TQMPartPalette* Open()
    {
        TQMPartPalette* palette = QMOpenPartPalette(false);
        EXPECT_NE(palette, nullptr);
        return palette;
    }
    // Written, closed and read again from its file.
    TQMPartPalette* SaveAndReopen()
    {
        // The save has to come before the close, since the close discards the palette with its
        // changes. Pointers to the old palette and its samples must not be used afterwards;
        // callers go on with the returned one. A palette without changes writes no file, so it
        // would come back freshly filled.
        EXPECT_EQ(QMSavePartPalette(), KRNoErr);
        QMCloseVisualEditorPanels();
        Perform();
        return Open();
    }
    // The samples are the list's children, and sample i belongs to description i of the palette.
    // Adding or removing a sample must keep both sequences at the same length and in the same
    // order, which many tests below check.
    static TQMPartPaletteScrollPart* List(TQMPartPalette* p) { return p->GetPartList(); }
    static uint32_t Samples(TQMPartPalette* p) { return List(p)->GetChildCount(); }
    static TKFLeafPart* Sample(TQMPartPalette* p, uint32_t i) { return List(p)->GetChildren()[i]; }
    // An index past the end gives a text that no expected description matches, so a missing entry
    // fails a comparison instead of reading beyond the vector.
    static std::string Description(TQMPartPalette* p, size_t i)
    {
        return i < p->GetDescriptions().size() ? Text(p->GetDescriptions()[i]) : "<none>";
    }
    static std::string Shown(TQMPartPalette* p)
    {
        return Text(p->GetDescriptionText()->GetTitle());
    }
    // The middle of a sample, in the palette's coordinates.
    static TKRPoint OverSample(TQMPartPalette* p, uint32_t i)
    {
        TKRRect r;
        Sample(p, i)->GetLocalBounds(r);
        // The middle is taken in the sample's own coordinates and then carried over the screen
        // into the palette's, so the parts between the two need not be known. A sample 40 wide and
        // 20 high gives (20, 10) before the conversion.
        TKRPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Sample(p, i)->LocalToScreenPoint(at);
        p->ScreenToLocalPoint(at);
        return at;
    }
    // A drag that the palette made for one of its samples.
    static TKRCountedPtr<TQMPartPaletteClipping> Clip(TQMPartPalette* p, uint32_t i)
    {
        // Builds the clipping directly from the list and one sample, so a test can let it go on a
        // target without a mouse press or a running drag. The index is read now; the clipping goes
        // on meaning this sample when others shift.
        TKRCountedPtrArray<TKFLeafPart> samples;
        samples.Append(Sample(p, i));
        TKRCountedPtr<TQMPartPaletteClipping> clipping;
        TKRCountedPtrOut<TQMPartPaletteClipping>(&clipping).AdoptNew(
            new TQMPartPaletteClipping(List(p), samples));
        return clipping;
    }
    // What an image drop target sends when the drag is let go on it.
    static void DropOnTarget(TQMPartPalette* p, uint32_t target, TKFDropCandidate* drag,
                             uint32_t flavor = QMFlavorPaletteSamples)
    {
        // The record lives on the stack and travels as an address in the message's integer
        // parameter. That works because HandleMessage is a direct call, finished before the record
        // goes. The part ID tells the palette which target was hit, the flavor whether the drag
        // concerns it.
        QMImageDropRecord record;
        record.partID = int32_t(target);
        record.flavor = flavor;
        record.dropped = drag;
        p->HandleMessage(QMImageDropMessage, nullptr, reinterpret_cast<intptr_t>(&record));
    }
    // The posted drag run under the scripted mouse: held over each screen point,
    // released at the last.
    bool RunPostedDrag(const std::vector<TKRPoint>& points)
    {
        // Exactly one waiting action is required, so that the scripted mouse goes to the drag the
        // test has just posted. False makes the caller's assertion fail there instead of at a
        // later, less clear check.
        if (app->fDeferredActions.GetCount() != 1)
            return false;
        auto* drag = dynamic_cast<TKFDragAndDropAction*>(app->fDeferredActions[0]);
        if (!drag)
            return false;
        // Taken out of the queue before it is dispatched by hand, so the queue no longer holds it
        // when Perform runs below.
        app->fDeferredActions.RemoveElements(0, 1);
        // The read counters go back to zero so that this script starts at its first entry. Tests
        // that run several drags one after another depend on it.
        pump.input.buttonReads = pump.input.positionReads = pump.input.modifierReads = 0;
        // The button is down for as many reads as there are points and up on the next one. Three
        // points give down, down, down, up, while a single point gives down, up, which is a click
        // without a drag.
        pump.input.buttons.assign(points.size(), true);
        pump.input.buttons.push_back(false);
        pump.input.positions = points;
        pump.input.modifiers.assign(1, KRModifierState());
        drag->Dispatch();
        Perform();
        return true;
    }
    // An empty file counts as missing here too, since the answer comes from the bytes read.
    bool FileExists() const { return !KRReadWholeFile(path).empty(); }

    std::string path;
};

TEST_F(PartPalette, WithoutAFileItHoldsOneSampleOfEachKindStackedAtTheLeft)
{
    TQMPartPalette* palette = Open();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette, g_QMPartPalette.Get());
    const TKRArray<QMPartKind*>& kinds = QMGetPartKinds();
    // The count is fixed on purpose: later tests expect 28 samples after a reopen as well. A new
    // part kind means changing those numbers together with this one.
    ASSERT_EQ(kinds.GetCount(), 28u);
    ASSERT_EQ(Samples(palette), kinds.GetCount());
    int32_t y = 0;
    for (uint32_t i = 0; i < Samples(palette); ++i) {
        TKRRect r;
        Sample(palette, i)->GetBoundsInParent(r);
        EXPECT_EQ(r.left, 0) << i;
        EXPECT_EQ(r.top, y) << i << " stacked without gaps";
        // The bottom of each sample becomes the expected top of the next. If the first is 20 high,
        // the second must start at 20; a gap or an overlap fails at the sample where it occurs.
        y = r.bottom;
        EXPECT_EQ(Text(TKRDynamicString(Sample(palette, i)->GetClassName())),
                  Text(kinds[i]->GetClassName()))
            << i;
        EXPECT_EQ(Description(palette, i), QMPartPaletteNoDescription) << i;
    }
    EXPECT_EQ(palette->GetDescriptions().size(), size_t(Samples(palette)));
    EXPECT_NE(palette->GetDescriptionDialog(), nullptr);
    EXPECT_EQ(palette->GetLayoutBinID(), uint32_t(QMPartPaletteLayoutID));
    EXPECT_EQ(palette->GetDrawerType(), 0);
    // The test's desktop has no 'PalT' place in its layout: the palette floats.
    EXPECT_FALSE(palette->IsDocked());
    EXPECT_TRUE(palette->HasOption(2));
    // Unchanged, the end of the program writes nothing.
    EXPECT_FALSE(palette->IsModified());
    // Success together with the missing file below shows that the write was skipped, not that it
    // was tried and failed.
    EXPECT_EQ(QMSavePartPalette(), KRNoErr);
    EXPECT_FALSE(FileExists());
}

TEST_F(PartPalette, TogglingHidesAndShowsTheOnePalette)
{
    // With no palette yet, the first toggle creates and shows it. From then on the same call
    // alternates between hiding and showing that one object, which is why the returned pointers
    // are compared.
    TQMPartPalette* palette = QMOpenPartPalette(true);
    ASSERT_NE(palette, nullptr);
    EXPECT_TRUE(palette->IsShownOpen());
    EXPECT_EQ(QMOpenPartPalette(true), palette);
    EXPECT_FALSE(palette->IsShownOpen()) << "the second toggle hides it";
    EXPECT_EQ(g_QMPartPalette.Get(), palette) << "and keeps it";
    EXPECT_EQ(QMOpenPartPalette(false), palette);
    EXPECT_TRUE(palette->IsShownOpen());
    // Its close box only hides it too.
    palette->Close();
    EXPECT_FALSE(palette->IsShownOpen());
    EXPECT_EQ(g_QMPartPalette.Get(), palette);
    EXPECT_TRUE(window->DoCommand(QMTogglePaletteCommand));
    EXPECT_TRUE(palette->IsShownOpen()) << "the editor's command brings it back";
}

TEST_F(PartPalette, AStoredPaletteThatIsNoPaletteOpensNone)
{
    // A 'Wind' 12001 of another class, one that breaks off and one without its list: no
    // palette, and nothing raised.
    const Bytes other = QMProgramResource(KFCode("Wind"), QMPartPaletteWindowID,
                                          "ClsN \"TQMPartPalette\"", "ClsN \"TKFDrawerPart\"");
    const Bytes whole = QMProgramResource(KFCode("Wind"), QMPartPaletteWindowID, "", "");
    // An empty record would open no palette either, and the test would then pass for the wrong
    // reason.
    ASSERT_FALSE(other.empty());
    // The first half of a valid record: it begins correctly and ends in the middle of its data, so
    // the reader has started on the window when the data runs out.
    const Bytes broken(whole.begin(), whole.begin() + whole.size() / 2);
    // The list keeps its data but carries part ID 5 instead of its own. The window reads as the
    // right class, and it is the search for the list by ID that comes back empty.
    const Bytes noList = QMProgramResource(KFCode("Wind"), QMPartPaletteWindowID,
                                           QMPartIDToken(QMPartPaletteListID), "PIDT 5");
    ASSERT_FALSE(noList.empty());
    // Each round replaces the same file and opens anew. That works because a failed opening leaves
    // g_QMPartPalette null, so no earlier palette is handed back in place of the new attempt.
    for (const Bytes* record : {&other, &broken, &noList}) {
        ResourceFileBuilder b;
        b.Add(KFCode("Wind"), QMPartPaletteWindowID, *record);
        Write(QMPartPaletteFileName, b);
        EXPECT_EQ(QMOpenPartPalette(false), nullptr);
        EXPECT_EQ(g_QMPartPalette.Get(), nullptr);
        EXPECT_TRUE(window->DoCommand(QMTogglePaletteCommand)) << "the command does nothing";
        EXPECT_EQ(g_QMPartPalette.Get(), nullptr);
    }
}

TEST_F(PartPalette, DescriptionsShowForClicksAndTheMouseOverSamples)
{
    TQMPartPalette* palette = Open();
    ASSERT_NE(palette, nullptr);
    // The message carries the index of the clicked sample. With 28 samples the valid indexes run
    // from 0 to 27, so the second row is the first one past the end.
    const struct {
        intptr_t index;
        const char* shown;
    } clicks[] = {
        {1, QMPartPaletteNoDescription},
        {intptr_t(Samples(palette)), QMPartPaletteNoDescription}, // beyond: unchanged
    };
    // The text is set to something else before each step. A handler that did nothing would leave
    // it standing and be caught.
    palette->GetDescriptionText()->SetTitle(TKRDynamicString("before"));
    EXPECT_EQ(palette->HandleMessage(QMPartPaletteMessageClick, nullptr, clicks[0].index), 1);
    EXPECT_EQ(Shown(palette), clicks[0].shown);
    palette->GetDescriptionText()->SetTitle(TKRDynamicString("kept"));
    palette->HandleMessage(QMPartPaletteMessageClick, nullptr, clicks[1].index);
    EXPECT_EQ(Shown(palette), "kept");

    // Over the list the palette takes the mouse, never a sample.
    const TKRPoint over = OverSample(palette, 2);
    TKRCountedPtr<TKFLeafPart> target;
    ASSERT_TRUE(palette->FindMouseTarget(over, nullptr, target));
    EXPECT_EQ(target.Get(), palette);
    palette->GetDescriptionText()->SetTitle(TKRDynamicString("x"));
    palette->MouseMoved(over, nullptr);
    EXPECT_EQ(Shown(palette), QMPartPaletteNoDescription);
    // Below the last sample: nothing under the mouse.
    TKRRect list;
    List(palette)->GetLocalBounds(list);
    TKRRect last;
    Sample(palette, Samples(palette) - 1)->GetBoundsInParent(last);
    // The step needs free room under the last sample and is passed over when the samples fill the
    // list. The point lies on the list's last row, one above its bottom edge.
    if (last.bottom < list.bottom - 1) {
        TKRPoint below(2, list.bottom - 1);
        List(palette)->LocalToScreenPoint(below);
        palette->ScreenToLocalPoint(below);
        palette->MouseMoved(below, nullptr);
        EXPECT_EQ(Shown(palette), "");
    }
    // Back over a sample first, so that there is a text for the exit to clear.
    palette->MouseMoved(over, nullptr);
    palette->MouseExited(nullptr);
    EXPECT_EQ(Shown(palette), "");
    // Without the palette's answer the mouse over a sample is not the palette's.
    target = nullptr;
    // The qualified name calls the base class directly, past the palette's own answer. It shows
    // that the result above comes from the palette's override and not from the way its parts are
    // laid out.
    palette->TKFDrawerPart::FindMouseTarget(over, nullptr, target);
    EXPECT_NE(target.Get(), palette);
}

TEST_F(PartPalette, TheInfoTargetEditsADescriptionCutTo255Bytes)
{
    TQMPartPalette* palette = Open();
    ASSERT_NE(palette, nullptr);
    TKRCountedPtr<TQMPartPaletteClipping> drag = Clip(palette, 3);
    // 300 bytes against a limit of 255, so the last 45 must be dropped. The same text serves for
    // both ways in: typed into the dialog and read from a stored window.
    const std::string tooLong(300, 'd');
    bool ran = false;
    // The step is set up before the drop because the dialog is modal: it is open while the drop's
    // message is still being handled. The flag is asserted afterwards, since a dialog that never
    // opened would otherwise leave these checks unrun and unnoticed.
    Then([&] {
        auto* dialog = dynamic_cast<TKFDialogoidPart*>(desktop->Get()->GetModalPart());
        ASSERT_NE(dialog, nullptr);
        ran = true;
        EXPECT_FALSE(drag->IsShown()) << "the drag is out of the way meanwhile";
        auto* field = dynamic_cast<TKFEditTextPart*>(
            dialog->FindPartByIDPtr(int32_t(QMPartPaletteDescriptionFieldID), nullptr));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(Text(field->GetText()), QMPartPaletteNoDescription);
        field->SetValueAsString(TKRDynamicString(tooLong.c_str()), true);
        KFPressButtonPart(dialog, KFCode("OkBt"));
    });
    DropOnTarget(palette, QMPartPaletteInfoID, drag.Get());
    ASSERT_TRUE(ran);
    EXPECT_EQ(Description(palette, 3), tooLong.substr(0, 255));
    EXPECT_EQ(Description(palette, 2), QMPartPaletteNoDescription);
    EXPECT_TRUE(palette->IsModified());
    // Cancelled, nothing changes; another flavour is not the palette's.
    Then([&] { KFPressButtonPart(desktop->Get()->GetModalPart(), KFCode("CaBt")); });
    TKRCountedPtr<TQMPartPaletteClipping> other = Clip(palette, 2);
    DropOnTarget(palette, QMPartPaletteInfoID, other.Get());
    other->ClickedWithoutDrag();
    EXPECT_EQ(Description(palette, 2), QMPartPaletteNoDescription);
    // The same drag on the trash, but offered as dragged parts instead of palette samples. The
    // palette must leave it alone, so the fourth sample and its description stay.
    DropOnTarget(palette, QMPartPaletteTrashID, drag.Get(), KFFlavorDraggedParts);
    EXPECT_EQ(Description(palette, 3), tooLong.substr(0, 255));
    // Both clippings are finished before the save. The 28 samples counted after the reopen show
    // that neither left anything behind in the list.
    drag->ClickedWithoutDrag();

    // The description is kept through the save, and a stored 'DStr' is cut too.
    TQMPartPalette* again = SaveAndReopen();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Samples(again), 28u);
    EXPECT_EQ(Description(again, 3), tooLong.substr(0, 255));
    EXPECT_EQ(again->GetDescriptions().size(), 28u);
    // Adds a description line right after the first "Cent 0" of the window's text form. It becomes
    // the description of sample 0, and the samples without a stored one get the standard text.
    const Bytes stored = QMProgramResource(KFCode("Wind"), QMPartPaletteWindowID, "Cent 0",
                                           "Cent 0\rDStr \"" + tooLong + "\"");
    ASSERT_FALSE(stored.empty());
    // Closed before the file is replaced; an open palette would simply be returned by Open, and
    // the new file would not be read.
    QMCloseVisualEditorPanels();
    ResourceFileBuilder b;
    b.Add(KFCode("Wind"), QMPartPaletteWindowID, stored);
    Write(QMPartPaletteFileName, b);
    TQMPartPalette* read = Open();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Description(read, 0), tooLong.substr(0, 255));
    EXPECT_EQ(Description(read, 1), QMPartPaletteNoDescription);
}

TEST_F(PartPalette, TheTrashRemovesSamplesAndTheirDescriptions)
{
    TQMPartPalette* palette = Open();
    ASSERT_NE(palette, nullptr);
    const uint32_t count = Samples(palette);
    // Counted references keep both parts alive past the removal. Without them the later question
    // about the removed part's parent could reach a deleted object.
    TKRCountedPtr<TKFLeafPart> second(Sample(palette, 1));
    TKRCountedPtr<TKFLeafPart> third(Sample(palette, 2));
    TKRCountedPtr<TQMPartPaletteClipping> drag = Clip(palette, 1);
    // The drop is enclosed by the start and the end of the drag, the order a real drag goes
    // through. True at the end reports that the drag was taken.
    drag->DragStarted();
    DropOnTarget(palette, QMPartPaletteTrashID, drag.Get());
    drag->DragEnded(true);
    EXPECT_EQ(Samples(palette), count - 1);
    EXPECT_EQ(palette->GetDescriptions().size(), size_t(count - 1));
    EXPECT_EQ(second->GetParentLeafPtr(), nullptr);
    // What followed the removed sample moves up by one, from index 2 to 1, and the descriptions
    // shrink by the same one entry.
    EXPECT_EQ(Sample(palette, 1), third.Get());
    EXPECT_TRUE(palette->IsModified());
    // A sample already gone is passed over.
    DropOnTarget(palette, QMPartPaletteTrashID, drag.Get());
    EXPECT_EQ(Samples(palette), count - 1);
    TQMPartPalette* again = SaveAndReopen();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Samples(again), count - 1) << "not filled again";
}

TEST_F(PartPalette, ASampleDraggedIntoAWindowAddsACopyAndStays)
{
    TQMPartPalette* palette = Open();
    ASSERT_NE(palette, nullptr);
    const uint32_t count = Samples(palette);
    TKRCountedPtr<TKFLeafPart> sample(Sample(palette, 0));
    const TKRPoint at = OverSample(palette, 0);
    TKRPoint press = at;
    palette->LocalToScreenPoint(press);
    TKRPoint inList = press;
    // The press is needed in two systems: screen coordinates for the event and the drag script,
    // the list's own for the dispatch.
    List(palette)->ScreenToLocalPoint(inList);
    TKRPlatformEvent event;
    event.globalWhere = press;
    TKFFlagPair result;
    // RunPostedDrag insists on a single waiting action, so whatever the opening has deferred is
    // run before the press.
    Perform();
    palette->GetDescriptionText()->SetTitle(TKRDynamicString("x"));
    // The press tells the palette which sample was hit and leaves a drag waiting in the queue.
    // Nothing moves until RunPostedDrag takes it from there.
    List(palette)->DispatchMouseDown(result, inList, &event);
    EXPECT_TRUE(result.IsHandled());
    EXPECT_EQ(Shown(palette), QMPartPaletteNoDescription) << "the press told the palette";
    // Starts on the sample, moves over the editor window and stays at that point for one more read
    // before the button comes up.
    ASSERT_TRUE(RunPostedDrag({press, Screen(TKRPoint(200, 20)), Screen(TKRPoint(200, 20))}));
    // The added part comes last and shows as 0 in the listing, so it is the fifth child, index 4
    // below.
    EXPECT_EQ(Children(root), "11 12 13 small 0");
    TKFLeafPart* added = root->GetChildren()[4];
    EXPECT_NE(added, sample.Get());
    EXPECT_EQ(std::string(added->GetClassName()), std::string(sample->GetClassName()));
    // The drop is recorded in the window's history as an ordinary adding of parts, so it can be
    // undone there.
    EXPECT_EQ(window->GetUndoAction()->GetCommand(), QMAddPartsCommand);
    EXPECT_EQ(Samples(palette), count) << "no copy left behind";
    EXPECT_EQ(Sample(palette, 0), sample.Get());
    EXPECT_FALSE(palette->IsModified());

    // Let go where nothing takes it, and clicked without a drag: the palette is as it was.
    List(palette)->DispatchMouseDown(result, inList, &event);
    // The point is away from both the palette and the editor window, so no target takes the drag.
    ASSERT_TRUE(RunPostedDrag({press, TKRPoint(1270, 1010), TKRPoint(1270, 1010)}));
    List(palette)->DispatchMouseDown(result, inList, &event);
    ASSERT_TRUE(RunPostedDrag({press}));
    EXPECT_EQ(Samples(palette), count);
    EXPECT_EQ(Children(root), "11 12 13 small 0");
}

TEST_F(PartPalette, AWindowsPartDraggedInBecomesASampleKeptThroughASave)
{
    TQMPartPalette* palette = Open();
    ASSERT_NE(palette, nullptr);
    const uint32_t count = Samples(palette);
    Select({12});
    // Starts the drag from the editor's side. It is posted like one from the palette, so the same
    // helper runs it.
    window->StartSelectionDrag(Part(12), InWindow(TKRPoint(60, 45)));
    TKRPoint into(100, 300);
    List(palette)->LocalToScreenPoint(into);
    ASSERT_TRUE(RunPostedDrag({Screen(TKRPoint(60, 45)), into, into}));
    EXPECT_EQ(Children(root), "11 12 13 small") << "the window keeps its part";
    // The window is merely the source of a copy, so it gets nothing to undo.
    EXPECT_EQ(window->CountHistory(), 0u);
    ASSERT_EQ(Samples(palette), count + 1);
    // The new sample goes to the end: with 28 before it, its index is 28.
    TKFLeafPart* added = Sample(palette, count);
    EXPECT_NE(added, Part(12));
    // The copy is a different object with the same part ID, and that ID is what identifies it
    // again after the reopen.
    EXPECT_EQ(added->GetPartID(), 12);
    EXPECT_EQ(std::string(added->GetClassName()), "TKFTextButtonPart");
    // A part from a window brings no description. The standard text is added for it so that
    // samples and descriptions stay equal in number.
    EXPECT_EQ(Description(palette, count), QMPartPaletteNoDescription);
    EXPECT_TRUE(List(palette)->IsChanged());
    EXPECT_FALSE(List(palette)->HasDropHighlight()) << "the highlight goes with the drop";
    EXPECT_TRUE(palette->IsModified());

    TQMPartPalette* again = SaveAndReopen();
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(Samples(again), count + 1);
    EXPECT_EQ(Sample(again, count)->GetPartID(), 12);
    EXPECT_EQ(Description(again, count), QMPartPaletteNoDescription);
    // Reading samples and descriptions must not count as a change, or each end of the program
    // would write the file again.
    EXPECT_FALSE(again->IsModified()) << "as it was read";
}

TEST_F(PartPalette, ASampleDraggedWithinThePaletteMovesThere)
{
    TQMPartPalette* palette = Open();
    ASSERT_NE(palette, nullptr);
    TKRCountedPtr<TKFLeafPart> sample(Sample(palette, 0));
    TKRRect before;
    sample->GetBoundsInParent(before);
    TKRPoint press = OverSample(palette, 0);
    palette->LocalToScreenPoint(press);
    TKRPoint inList = press;
    List(palette)->ScreenToLocalPoint(inList);
    TKRPlatformEvent event;
    event.globalWhere = press;
    TKFFlagPair result;
    Perform();
    List(palette)->DispatchMouseDown(result, inList, &event);
    // Out of the sample's own rectangle, or the drag never starts.
    const int32_t down = before.bottom - before.top + 12;
    // The step down is the sample's height and 12 more. For a sample 20 high that is 32, so the
    // mouse goes from the middle to 22 below the bottom edge.
    const TKRPoint to(press.x + 30, press.y + down);
    ASSERT_TRUE(RunPostedDrag({press, to, to}));
    TKRRect after;
    sample->GetBoundsInParent(after);
    // The sample moves by just as much as the mouse did, 30 across and the step down, wherever
    // inside the sample it was pressed.
    EXPECT_EQ(after.left - before.left, 30);
    EXPECT_EQ(after.top - before.top, down);
    // Its place among the children stays the same, so its description still belongs to it without
    // being moved.
    EXPECT_EQ(Sample(palette, 0), sample.Get()) << "moved, not reordered";
    EXPECT_EQ(Samples(palette), 28u);
    EXPECT_TRUE(palette->IsModified());
}

TEST_F(PartPalette, AFailedWriteLeavesTheOldFile)
{
    TQMPartPalette* palette = Open();
    ASSERT_NE(palette, nullptr);
    // Marks the list as changed without altering anything, because an unchanged palette writes no
    // file and the test needs an old one to compare with.
    List(palette)->SetChanged(true);
    ASSERT_EQ(QMSavePartPalette(), KRNoErr);
    const std::string old = KRReadWholeFile(path);
    ASSERT_FALSE(old.empty());
    // A second, real change: without it the new contents could equal the old, and the comparison
    // after the failure would prove nothing.
    TKRCountedPtr<TQMPartPaletteClipping> drag = Clip(palette, 0);
    drag->DragStarted();
    DropOnTarget(palette, QMPartPaletteTrashID, drag.Get());
    drag->DragEnded(true);
    {
        FailingReplace failing;
        EXPECT_NE(QMSavePartPalette(), KRNoErr);
    }
    EXPECT_EQ(KRReadWholeFile(path), old);
    // The next write goes through.
    ASSERT_EQ(QMSavePartPalette(), KRNoErr);
    // The failed save must leave the palette marked as changed. Had the mark been cleared, this
    // save would succeed without writing, and the file would still hold the old bytes.
    EXPECT_NE(KRReadWholeFile(path), old);
}

// The list on its own, recording what it invalidates.
class RecordingList : public TQMPartPaletteScrollPart {
public:
    // Notes the rectangle as text and passes it no further, so the list can be tested without a
    // window. The text gives left, top, right and bottom, in the order the rectangles arrive.
    void InvalidateRect(const TKRRect& rect) override
    {
        invalidated.push_back(KRRecordingContext::Text(rect));
    }
    std::vector<std::string> invalidated;
};

// A list 100 wide and 200 high with two samples at the top and a third far below them. The
// distance lets an update rectangle touch one group and miss the other.
TKRCountedPtr<RecordingList> ListOfThree()
{
    TKRCountedPtr<RecordingList> list;
    TKRCountedPtrOut<RecordingList>(&list).AdoptNew(new RecordingList);
    list->SetBounds(TKRRect(0, 0, 100, 200), false, false);
    const TKRRect places[] = {TKRRect(0, 0, 40, 20), TKRRect(0, 20, 60, 50),
                              TKRRect(10, 150, 30, 170)};
    for (const TKRRect& r : places) {
        TKRCountedPtr<TKFLeafPart> sample;
        TKFLeafPart::Create(sample);
        sample->SetBounds(r, false, false);
        list->AddChild(sample.Get());
    }
    return list;
}

TEST(PartPaletteList, FramesTheSamplesItRedrawsAndItsDropHighlight)
{
    TKRCountedPtr<RecordingList> list = ListOfThree();
    // Each frame is the sample's rectangle enlarged by 2 on every side: (0, 20, 60, 50) becomes
    // (-2, 18, 62, 52). An update from 100 down misses the first two frames, which end at 22 and
    // 52. The highlight adds a frame around the list's own bounds, after those of the samples.
    const struct {
        bool highlight;
        TKRRect update;
        std::vector<std::string> frames;
    } rows[] = {
        // The third sample's enlarged frame starts at 148: outside an update ending there.
        {false, TKRRect(0, 0, 100, 148), {"FrameRect([-2 -2 42 22])", "FrameRect([-2 18 62 52])"}},
        {false, TKRRect(0, 100, 100, 200), {"FrameRect([8 148 32 172])"}},
        {true,
         TKRRect(0, 100, 100, 200),
         {"FrameRect([8 148 32 172])", "FrameRect([0 0 100 200])"}},
    };
    for (const auto& row : rows) {
        list->SetDropHighlight(row.highlight);
        KRRecordingContext context;
        // An unusual width and color, so that the pen found at the end can be recognized as this
        // one. The calls are cleared next, which leaves those of DrawContent alone in the record.
        context.SetPen(KRPenModeCopy, KRPenPatternSolid, 3, TKRColorRGB16(1, 2, 3));
        context.ClearCalls();
        list->DrawContent(&context, row.update);
        EXPECT_EQ(context.CallsNamed("FrameRect"), row.frames);
        const std::vector<std::string> pens = context.CallsNamed("SetPen");
        ASSERT_GE(pens.size(), 2u);
        EXPECT_EQ(pens[0], "SetPen(3, 2, 1, rgb(0000,0000,0000))") << "dotted, inverting";
        if (row.highlight) {
            // The same mode and pattern numbers as the copying, solid pen set above, but 2 wide
            // and blue.
            EXPECT_EQ(pens[1], "SetPen(4, 0, 2, rgb(0000,0000,ffff))");
        }
        EXPECT_EQ(pens.back(), "SetPen(4, 0, 3, rgb(0001,0002,0003))") << "the pen put back";
    }
}

TEST(PartPaletteList, TheHighlightRedrawsFivePixelBandsAlongTheInnerEdges)
{
    TKRCountedPtr<RecordingList> list = ListOfThree();
    for (bool on : {true, false}) {
        list->invalidated.clear();
        list->SetDropHighlight(on);
        EXPECT_EQ(list->HasDropHighlight(), on);
        // For bounds of 100 by 200 the bands are the top 5 rows, the bottom 5 from 195, the left 5
        // columns and the right 5 from 95. They overlap in the corners. Switching off must redraw
        // the same bands, or part of the highlight would stay on the screen.
        EXPECT_EQ(list->invalidated, (std::vector<std::string>{"[0 0 100 5]", "[0 195 100 200]",
                                                               "[0 0 5 200]", "[95 0 100 200]"}));
    }
}

TEST(PartPaletteList, OffersItsTargetToSamplesFirstThenParts)
{
    TKRCountedPtr<RecordingList> list = ListOfThree();
    // The drags carry no parts at all, since the choice of target depends on their flavors.
    TKRCountedPtrArray<TKFLeafPart> none;
    TKRCountedPtr<TKFPartDropCandidate> parts;
    KFNewPartDropCandidate(parts, &none, nullptr);
    TKRCountedPtr<TKFPartDropCandidate> samples;
    KFNewPartDropCandidate(samples, &none, nullptr);
    // This drag now carries both flavors, for it was made like the one above, which is offered as
    // dragged parts. Its row therefore tests the order: the samples' flavor has to win.
    samples->AddFlavor(QMFlavorPaletteSamples);
    TKRCountedPtr<TKFDropCandidate> text;
    KFNewDropCandidate(text);
    text->AddFlavor(KFCode("text"));
    const struct {
        TKFDropCandidate* drag;
        uint32_t flavor; // 0: no target
    } rows[] = {
        {samples.Get(), QMFlavorPaletteSamples},
        {parts.Get(), KFFlavorDraggedParts},
        {text.Get(), 0},
    };
    for (const auto& row : rows) {
        uint32_t flavor = 0;
        TKRCountedPtr<TKFDropArea> area;
        bool accept = true;
        // Over a sample: the list is the target, never the sample.
        list->FindDropTarget(TKRPoint(5, 5), nullptr, row.drag, flavor, &area, accept);
        if (!row.flavor) {
            EXPECT_EQ(area, nullptr);
            continue;
        }
        auto* target = dynamic_cast<TQMPartPaletteDropCandidate*>(area.Get());
        ASSERT_NE(target, nullptr) << row.flavor;
        EXPECT_EQ(target->GetList(), list.Get());
        EXPECT_EQ(flavor, row.flavor);
        EXPECT_TRUE(target->CanAccept(row.drag, flavor, TKRPoint(5, 5)));
        target->DropAreaHighlight(true);
        EXPECT_TRUE(list->HasDropHighlight());
        target->DropAreaHighlight(false);
        EXPECT_FALSE(list->HasDropHighlight());
    }
}

// The end of the program writes a changed palette into the file it came from, the old
// window replaced under an empty name and the file's other resources kept; the palette
// goes with the end.
TEST_F(PartPalette, TheTeardownReplacesTheStoredWindowOfAChangedPalette)
{
    const Bytes stored = QMProgramResource(KFCode("Wind"), QMPartPaletteWindowID, "", "");
    ASSERT_FALSE(stored.empty());
    const Bytes strings = {0, 1, 3, 'a', 'b', 'c'};
    ResourceFileBuilder b;
    // The stored window has a name so that its replacement under an empty one can be seen.
    b.AddNamed(KFCode("Wind"), QMPartPaletteWindowID, "old palette", stored);
    b.Add(KFCode("STR#"), 128, strings);
    Write(QMPartPaletteFileName, b);
    TQMPartPalette* palette = Open();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(Samples(palette), 28u) << "the stored palette had none";
    TKRCountedPtr<TQMPartPaletteClipping> drag = Clip(palette, 0);
    drag->DragStarted();
    DropOnTarget(palette, QMPartPaletteTrashID, drag.Get());
    drag->DragEnded(true);
    // The expected bytes are written while the palette still exists and after the drag has ended,
    // so they describe the state that the teardown saves. The transcoder must match the file
    // writer's, or the records would differ.
    TKRstrstream expected(KRTranscoderMacRoman);
    KFWritePartToStream(expected, palette);
    const Bytes record(expected.GetStart(), expected.GetStart() + expected.GetOffset());

    // Saves and then drops the palette. The pointer held here must not be used any more; from this
    // point the test looks at the file.
    QMTearDownVisualEditor();
    EXPECT_EQ(g_QMPartPalette.Get(), nullptr);
    const Listing listing = ListFile(path);
    // Two resources and no more: the new window took the old one's place instead of being added
    // beside it.
    ASSERT_EQ(listing.size(), 2u);
    // This local name hides the fixture's editor window for the rest of the test.
    const Held& window = listing.at({KFCode("Wind"), QMPartPaletteWindowID});
    EXPECT_EQ(window.name, "");
    EXPECT_EQ(window.bytes, record);
    EXPECT_EQ(listing.at({KFCode("STR#"), 128}).bytes, strings);
}

// Docked where the desktop's layout keeps its place, the palette hides by closing to its
// handle and opens again to its open depth; a closed palette told to close stays closed.
TEST_F(PartPalette, DockedInItsPlaceItClosesToItsHandleAndOpensAgain)
{
    TKRCountedPtr<TKFLayoutElement> desk;
    KFNewBinaryLayout(desk, nullptr);
    auto* layout = static_cast<TKFBinaryLayout*>(desk.Get());
    layout->SetOrientation(KFLayoutLeft);
    TKRCountedPtr<TKFLayoutElement> place, documents;
    KFNewLayoutLeaf(place, layout, nullptr);
    // The same ID that the palette gives as its layout bin. It is what lets the palette find this
    // place and dock, where the other tests see it float.
    place->SetLayoutID(QMPartPaletteLayoutID);
    layout->SetMainChild(place);
    KFNewLayoutLeaf(documents, layout, nullptr);
    documents->SetLayoutID(KFCode("DocL"));
    layout->SetSlaveChild(documents);
    // The layout has to be on the desktop before the palette is first opened, since the palette
    // looks for its place then.
    desktop->Get()->SetLayout(desk.Get());

    TQMPartPalette* palette = QMOpenPartPalette(true);
    ASSERT_NE(palette, nullptr);
    ASSERT_TRUE(palette->IsDocked());
    EXPECT_TRUE(palette->IsShownOpen());
    EXPECT_GT(palette->CurrentDepth(), 0);
    // The second round shows that closing to the handle does not overwrite the open depth: the
    // palette must come back to the same depth each time.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(QMOpenPartPalette(true), palette);
        EXPECT_FALSE(palette->IsShownOpen()) << round;
        EXPECT_EQ(palette->GetDrawerState(), KFDrawerStateClosed) << round;
        palette->Close();
        EXPECT_EQ(palette->GetDrawerState(), KFDrawerStateClosed) << "not opened by a close";
        EXPECT_EQ(QMOpenPartPalette(true), palette);
        EXPECT_TRUE(palette->IsShownOpen()) << round;
        EXPECT_EQ(palette->CurrentDepth(), palette->GetOpenDepth()) << round;
    }
}

// The palette's window comes from its file or the program's data, never from a document
// that happens to be the current resource file.
TEST_F(PartPalette, ADocumentsOwnWindowOfTheSameIDIsNotThePalette)
{
    // Had the palette been taken from this document, Open would return null, as it does for the
    // same record in the palette's own file.
    const Bytes other = QMProgramResource(KFCode("Wind"), QMPartPaletteWindowID,
                                          "ClsN \"TQMPartPalette\"", "ClsN \"TKFDrawerPart\"");
    ASSERT_FALSE(other.empty());
    ResourceFileBuilder b;
    b.Add(KFCode("Wind"), QMPartPaletteWindowID, other);
    QMDocument* document = OpenFile(b);
    ASSERT_NE(document, nullptr);
    TKRResourceFile* file = document->GetResourceFile();
    ASSERT_NE(file, nullptr);
    // Puts the document first in the search for resources, the situation in which a plain search
    // by type and ID would find its window.
    KRSetCurrentResourceFile(file);
    TQMPartPalette* palette = Open();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(Samples(palette), 28u);
    // Opening may use other resource files for a while, but the current one has to be put back, or
    // later resource calls of the editor would go to the wrong file.
    EXPECT_EQ(KRGetCurrentResourceFile(), file) << "the chain as it was";
}

// The program's palette holds the trash and the info target, each showing its two images
// and taking only the palette's samples; a sample let go on the trash through the
// target's own drop area leaves with its description.
TEST_F(PartPalette, ItsTrashAndInfoTargetsTakeItsSamples)
{
    TQMPartPalette* palette = Open();
    ASSERT_NE(palette, nullptr);
    struct Row {
        uint32_t id;
        int16_t normal, highlight;
    } const rows[] = {{QMPaletteTrashID, 12001, 12002}, {QMPaletteInfoID, 12003, 12004}};
    for (const Row& row : rows) {
        auto* target =
            dynamic_cast<TQMImageDropOnPart*>(palette->FindPartByIDPtr(int32_t(row.id), nullptr));
        ASSERT_NE(target, nullptr) << row.id;
        EXPECT_EQ(target->GetNormalImageID(), row.normal);
        EXPECT_EQ(target->GetHighlightImageID(), row.highlight);
        // With the palette's flavor as the single entry, parts dragged from an editor window are
        // not accepted by these targets.
        ASSERT_EQ(target->GetAcceptedFlavors().GetCount(), 1u);
        EXPECT_EQ(target->GetAcceptedFlavors()[0].flavor, QMFlavorPaletteSamples);
    }
    const uint32_t count = Samples(palette);
    ASSERT_GT(count, 2u);
    TKRCountedPtr<TKFLeafPart> second(Sample(palette, 1));
    TKRCountedPtr<TQMPartPaletteClipping> drag = Clip(palette, 1);
    drag->DragStarted();
    auto* trash = dynamic_cast<TQMImageDropOnPart*>(
        palette->FindPartByIDPtr(int32_t(QMPaletteTrashID), nullptr));
    uint32_t flavor = 0;
    bool accept = false;
    TKRCountedPtr<TKFDropArea> area;
    // Here the drop takes the target's own way, from the offered area to its acceptance.
    // DropOnTarget in the tests above skips that part and sends the palette the finished message.
    trash->OfferDropArea(TKRPoint(2, 2), drag.Get(), flavor, &area, accept);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(flavor, QMFlavorPaletteSamples);
    area->DropAreaAccept(drag.Get(), flavor, false, TKRPoint(2, 2));
    drag->DragEnded(true);
    EXPECT_EQ(Samples(palette), count - 1);
    EXPECT_EQ(palette->GetDescriptions().size(), size_t(count - 1));
    EXPECT_EQ(second->GetParentLeafPtr(), nullptr);
}

} // namespace qmpartpalettetest
