// The radio cluster: its record ('DspF' kept), the first child chosen after reading,
// its 'in32' value with and without notice, scripted clicks on three radios through the
// application's loop, the space bar, the focus and 'Enab' for all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KFCheckboxTestSupport.h"
#include "controls/KFRadioCluster.h"
#include "controls/KFRadioPart.h"
#include "parts/KFPartRegistry.h"
#include "support/KFScriptedPump.h"
#include "support/KFTestApplication.h"
#include "support/StreamTestSupport.h"

namespace kfradioclustertest {

using namespace kfcheckboxtest;

// ThreeRadios hands these out in child order and the tests compare them with the chosen ID, so
// index i means the same radio in the record, in fRadios and in every expected value.
constexpr int32_t kIDs[3] = {KFCode("rad1"), KFCode("rad2"), KFCode("rad3")};

// The qualified call skips the cluster's own override, so the result ends where the base class's
// tokens end. The record test appends the flag to it and thereby pins the place where the cluster
// writes 'DspF': after the node's tokens.
std::string NodeTokens(TKFRadioCluster* cluster)
{
    TKRstrstream out(KRTranscoderUTF8);
    cluster->TKFNodePart::WriteTokens(out);
    return WrittenText(out);
}

TEST(RadioClusterRecord, DefaultsAndTheDisplayFlagOnlyWhenOneWasRead)
{
    TKRCountedPtr<TKFRadioCluster> made;
    TKFRadioCluster::Create(made);
    EXPECT_EQ(made->GetChosenID(), -1);
    EXPECT_TRUE(made->AcceptsFirstResponder());
    EXPECT_FALSE(made->HasDisplayFlag());
    EXPECT_STREQ(made->GetClassName(), "TKFRadioCluster");
    EXPECT_EQ(made->GetSectionKey(), KFCode("Node"));
    // The node's tokens end with 'CInN 1' and no 'DspF' line follows, because this cluster was
    // created and has read no flag.
    EXPECT_EQ(KFWrittenRecord(made),
              "PCls {\r\nClsN \"TKFRadioCluster\"\r\nPExt ''''\r\nRClN \"TKFRadioCluster\"\r\nNode "
              "{\r\nPInT {\r\n}\r\nPPsT 0,0\r\nPSzT 0,0\r\nTarg 1\r\nPVrs 0\r\nImgT {\r\n}\r\ntile "
              "0\r\nDynS 0\r\nOtoF 0\r\nCInN 1\r\n}\r\n}\r\n");

    struct Case {
        const char* flag;
        bool value;
    };
    // The first case separates a flag of value 0 from no flag at all: HasDisplayFlag must answer
    // true while GetDisplayFlag answers false. A writer that looked at the value alone would lose
    // 'DspF 0'.
    for (const Case& c : {Case{"DspF 0\r\n", false}, Case{"DspF 1\r\n", true}}) {
        SCOPED_TRACE(c.flag);
        // Here the flag stands before 'CInN', yet the expected record has it after the node's
        // tokens. The order of reading is free for these two and the order of writing is fixed.
        TKRCountedPtr<TKFRadioCluster> read = ReadAs<TKFRadioCluster>(
            "TKFRadioCluster", std::string("Node {\r\n") + c.flag + "CInN 1\r\n}\r\n");
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->HasDisplayFlag());
        EXPECT_EQ(read->GetDisplayFlag(), c.value);
        EXPECT_EQ(read->GetChosenID(), -1) << "read without children";
        const std::string written = KFWrittenRecord(read);
        EXPECT_EQ(written, KFPartRecord("TKFRadioCluster",
                                        "Node {\r\n" + NodeTokens(read) + c.flag + "}\r\n"));
        // Writing what was read from the first output must give the same bytes, so a record does
        // not drift when it is loaded and saved repeatedly.
        EXPECT_EQ(KFWrittenRecord(KFReadPartRecord(written)), written);
    }
}

// A cluster of three titled radios, 100 x 20 each, 30 apart, as a record.
std::string ThreeRadios()
{
    TKRCountedPtr<TKFRadioCluster> cluster;
    TKFRadioCluster::Create(cluster);
    // The cluster is 200 x 90. The last radio ends at 2 * 30 + 20 = 80, so the three fit inside
    // it.
    cluster->SetBounds(TKRRect(20, 20, 220, 110), false, false);
    for (int i = 0; i < 3; ++i) {
        TKRCountedPtr<TKFRadioPart> radio;
        TKFRadioPart::Create(radio);
        radio->SetPartID(kIDs[i]);
        // Each title has six characters, which the click test counts on when it checks the
        // measured width.
        radio->SetTitle(TKRString15(("Item " + std::to_string(i + 1)).c_str()));
        cluster->AddChild(radio);
        // The bounds are in the cluster's coordinates: radio 2 gets (0, 60, 100, 80).
        radio->SetBounds(TKRRect(0, 30 * i, 100, 30 * i + 20), false, false);
    }
    return KFWrittenRecord(cluster);
}

TEST(RadioClusterRecord, AfterReadingTheFirstChildIsCheckedAndChosen)
{
    // Nothing in ThreeRadios checks a radio or sets the cluster's value, so the choice found below
    // comes from reading the record.
    TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(ThreeRadios());
    auto* cluster = dynamic_cast<TKFRadioCluster*>(part.Get());
    ASSERT_NE(cluster, nullptr);
    ASSERT_EQ(cluster->GetChildCount(), 3);
    EXPECT_EQ(cluster->GetChosenID(), kIDs[0]);
    // The start value 0 is none of the IDs, so a GetValue that left the variable alone would fail
    // the check.
    int32_t chosen = 0;
    cluster->GetValue(&chosen, KFValueTypeInt32);
    EXPECT_EQ(chosen, kIDs[0]);
    // Asked for a bool, the cluster writes 0 although a radio is chosen. The 9 proves that the
    // byte was written and not just left as it was.
    uint8_t asBool = 9;
    cluster->GetValue(&asBool, KFValueTypeBool);
    EXPECT_EQ(asBool, 0);
    for (int i = 0; i < 3; ++i) {
        auto* radio = static_cast<TKFRadioPart*>(cluster->GetChildren()[i]);
        EXPECT_EQ(radio->GetState(), i == 0 ? 1 : 0) << i;
    }

    // A first child that cannot be checked chooses nothing.
    TKRCountedPtr<TKFRadioCluster> other;
    TKFRadioCluster::Create(other);
    TKRCountedPtr<TKFLeafPart> leaf;
    // A plain leaf part has an ID but no checked state. Its ID 5 must not be taken for the choice,
    // which stays at -1.
    TKFLeafPart::Create(leaf);
    leaf->SetPartID(5);
    other->AddChild(leaf);
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(KFWrittenRecord(other));
    ASSERT_TRUE(read);
    EXPECT_EQ(static_cast<TKFRadioCluster*>(read.Get())->GetChosenID(), -1);
}

// A window at (100, 50) on the screen holding the cluster at (20, 20): radio i's local
// point (x, y) is (120 + x, 70 + 30 i + y) on the screen. The cluster and each radio
// log the messages they send, and the chain between the cluster and the window what
// passes up (the window would turn it into messages of its own).
class Cluster : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        // The factories in force until now are kept for TearDown, and the new ones are set before
        // the images are added and opened.
        fFactories = KRSetGraphicsFactories(&KRUIImageFile::Factories());
        ResourceFileBuilder b;
        kfcheckbox::AddCheckboxImages(b);
        OpenResources(b);
        KFFakeWindowPart::Create(fWindow, TKRPoint(300, 200));
        fWindow->Adopted()->client = TKRRect(100, 50, 400, 250);
        fWindow->Adopted()->visible = true;
        fWindow->context = &fContext;
        fWindow->Adopted()->screen = &fContext;
        // The cluster comes from a record and not from Create, so a test starts with radio 0
        // checked and chosen, as after loading a real one.
        TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(ThreeRadios());
        fCluster = dynamic_cast<TKFRadioCluster*>(part.Get());
        ASSERT_TRUE(fCluster);
        fWindow->AddChild(fCluster);
        // The window stays reachable behind the recorder, so a message the cluster does not take
        // is logged here first and then goes on.
        fChain = Recorder::Make();
        fChain->SetNextResponder(fWindow);
        fCluster->SetNextResponder(fChain);
        fClusterLog = Recorder::Make();
        fCluster->AddListener(fClusterLog);
        for (int i = 0; i < 3; ++i) {
            fRadios[i] = static_cast<TKFRadioPart*>(fCluster->GetChildren()[i]);
            fRadios[i]->GetPartInfo().sendsEnable = 1;
            fRadioLogs[i] = Recorder::Make();
            fRadios[i]->AddListener(fRadioLogs[i]);
        }
        fWindow->passOrder = {fRadios[2].Get(), fRadios[1].Get(), fRadios[0].Get(), fCluster.Get()};
        fWindow->MarkVisibilityStale();
        fCluster->Invalidate();
        // The first drawing measures the titles. TakeAll then throws away what the set-up itself
        // logged, so that a test sees the messages of its own actions.
        Draw();
        TakeAll();
    }
    void TearDown() override
    {
        // A click or a focus test leaves the cluster as first responder, so the focus is dropped
        // while the cluster is still there.
        KFSetFirstResponder(nullptr);
        for (int i = 0; i < 3; ++i) {
            fRadios[i]->RemoveListener(fRadioLogs[i]);
            fRadios[i] = nullptr;
        }
        fCluster->RemoveListener(fClusterLog);
        fCluster->SetNextResponder(nullptr);
        fCluster = nullptr;
        fChain->SetNextResponder(nullptr);
        // The window holds bare pointers to fContext, a member of the fixture. They are cleared
        // before the window closes.
        fWindow->context = nullptr;
        fWindow->Adopted()->screen = nullptr;
        fWindow->Close();
        fWindow = nullptr;
        // The shared resources go while the factories set in SetUp are still in force. The former
        // ones come back after that, and the base class is torn down last.
        KRReleaseAllSharedResources();
        KRSetGraphicsFactories(fFactories);
        ApplicationTest::TearDown();
    }

    // What is invalid is drawn, as the loop's next pass would; the titles get measured.
    void Draw() { fWindow->RedrawPendingRegion(true, false, g_KRInvertedRect); }
    void TakeAll()
    {
        // Take empties a log as it returns it, and the results are dropped here on purpose.
        fChain->Take();
        fClusterLog->Take();
        for (auto& log : fRadioLogs)
            log->Take();
        fWindow->updateRects.clear();
    }
    // Presses radio i on its image, holds the button over the screen points given and
    // lets go after the last, through the application's loop.
    void Click(int i, int holds = 1)
    {
        // One 'true' is scripted for each hold, and the button counts as released once they are
        // used up. A test that clicks twice needs buttonReads back at 0, or the second script
        // would start in the middle.
        fPump.input.buttons.assign(size_t(holds), true);
        fPump.input.buttonReads = 0;
        // For radio 1 the screen point is (125, 80 + 30) = (125, 110), which is the radio's local
        // point (5, 10) by the fixture's formula.
        fPump.input.positions.assign(size_t(holds), TKRPoint(125, 80 + 30 * i));
        TKFFlagPair result;
        // The dispatch takes a point in the cluster's coordinates, (5, 40) for radio 1, while the
        // script above speaks in screen coordinates. Both must name the same spot.
        fCluster->DispatchMouseDown(result, TKRPoint(5, 30 * i + 10), nullptr);
        EXPECT_TRUE(result.IsHandled());
        // The dispatch just begins the press. Holding and releasing are played by the loop, so the
        // outcome can be checked only after it returns.
        app->RunEventLoop();
        Draw();
    }
    // "5" is the entry for a value notice. The call empties the radio's log, so a second call
    // shows only what came later.
    Log Values(int i) { return Kept(fRadioLogs[i]->Take(), {"5"}); }
    std::vector<int32_t> States()
    {
        std::vector<int32_t> states;
        for (auto& radio : fRadios)
            states.push_back(radio->GetState());
        return states;
    }
    int32_t Chosen()
    {
        // The ID is asked for through GetValue, the way a bound part would get it, and 0 stands
        // for a value that was not written.
        int32_t id = 0;
        fCluster->GetValue(&id, KFValueTypeInt32);
        return id;
    }

    KFScriptedPump fPump;
    const KRGraphicsFactories* fFactories = nullptr;
    KRRecordingContext fContext;
    TKRCountedPtr<KFFakeWindowPart> fWindow;
    TKRCountedPtr<Recorder> fChain;
    TKRCountedPtr<TKFRadioCluster> fCluster;
    TKRCountedPtr<Recorder> fClusterLog;
    TKRCountedPtr<TKFRadioPart> fRadios[3];
    TKRCountedPtr<Recorder> fRadioLogs[3];
};

TEST_F(Cluster, AClickChoosesAnUncheckedRadioAndTheClusterReportsIt)
{
    // "Item 2" and its neighbours are six characters long, each one charWidth wide in the
    // recording context.
    EXPECT_EQ(fRadios[0]->GetTitleWidth(), 6 * fContext.charWidth) << "drawn and measured";
    Click(1);
    // A clicked radio ends in state 4, while one chosen by key or by value ends in 1. Both count
    // as checked.
    EXPECT_EQ(States(), std::vector<int32_t>({0, 4, 0}));
    EXPECT_EQ(Chosen(), kIDs[1]);
    EXPECT_EQ(Values(1), Log({"5"})) << "the click";
    EXPECT_TRUE(Values(0).empty()) << "the old one unchecks without a message of its own";
    EXPECT_TRUE(Values(2).empty());
    EXPECT_EQ(Kept(fClusterLog->Take(), {"5"}), Log({"5"}));
    // The press, the old one unchecked, the cluster's enable message for the chosen one,
    // then its report.
    EXPECT_EQ(Kept(fChain->Take(), {"5", "enable true", "enable false"}),
              Log({"enable true", "enable false", "enable true", "5"}));
    // The cluster takes the focus, not the radio that was clicked, since the space bar is handled
    // by the cluster.
    EXPECT_EQ(KFGetFirstResponderPtr(), fCluster->AsResponder());
    // The old and the new item, in the window's coordinates, at once.
    bool found = false;
    // Radio 0 is (20, 20, 120, 40) in the window and radio 1 is (20, 50, 120, 70). The rectangle
    // looked for is the union of the two.
    for (const TKRRect& r : fWindow->updateRects)
        found = found || r == TKRRect(20, 20, 120, 70);
    EXPECT_TRUE(found);
}

TEST_F(Cluster, AClickOnTheChosenRadioChangesNothing)
{
    // The press is handled as before, but the radio does not toggle, so it stays checked and there
    // is no new choice to report.
    Click(0);
    EXPECT_EQ(States(), std::vector<int32_t>({1, 0, 0}));
    EXPECT_EQ(Chosen(), kIDs[0]);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Values(i).empty()) << i;
    EXPECT_TRUE(Kept(fClusterLog->Take(), {"5"}).empty());
    EXPECT_TRUE(Kept(fChain->Take(), {"5"}).empty());
}

TEST_F(Cluster, ReleasedOffTheRadioNothingIsChosen)
{
    fPump.input.buttons.assign(2, true);
    // The press starts on radio 1 and ends at (390, 240), which is inside the window but outside
    // the cluster, whose screen area is (120, 70, 320, 160).
    fPump.input.positions = {TKRPoint(125, 110), TKRPoint(390, 240)};
    TKFFlagPair result;
    fCluster->DispatchMouseDown(result, TKRPoint(5, 40), nullptr);
    ASSERT_TRUE(result.IsHandled());
    app->RunEventLoop();
    EXPECT_EQ(States(), std::vector<int32_t>({1, 0, 0}));
    EXPECT_EQ(Chosen(), kIDs[0]);
    EXPECT_TRUE(Kept(fClusterLog->Take(), {"5"}).empty());
}

TEST_F(Cluster, SpaceChoosesTheNextAndAfterTheLastTheFirst)
{
    struct Step {
        int32_t chosen;
        std::vector<int32_t> states;
    };
    // The steps build on each other: the choice starts at radio 0, and the third press wraps from
    // the last back to the first. Listing all three states also proves that the former radio was
    // unchecked.
    const Step steps[] = {
        {kIDs[1], {0, 1, 0}},
        {kIDs[2], {0, 0, 1}},
        {kIDs[0], {1, 0, 0}},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(Key(fCluster, ' ')) << "taken";
        EXPECT_EQ(Chosen(), s.chosen);
        EXPECT_EQ(States(), s.states);
        EXPECT_EQ(Kept(fClusterLog->Take(), {"5"}), Log({"5"}));
    }
    // The three presses left messages in the chain, and these must be gone before the exact
    // comparison below. The code of 'x' is 120.
    fChain->Take();
    EXPECT_FALSE(Key(fCluster, 'x'));
    EXPECT_EQ(fChain->Take(), Log({"key 120"})) << "other keys go on";
}

TEST_F(Cluster, TheValueChoosesAChildWithOrWithoutNotice)
{
    int32_t id = kIDs[2];
    // The last argument decides about the notice. With false the choice and the states change as
    // usual, but neither the cluster nor a radio sends a value message.
    fCluster->SetValue(&id, KFValueTypeInt32, true, false);
    EXPECT_EQ(Chosen(), kIDs[2]) << "at once";
    EXPECT_EQ(States(), std::vector<int32_t>({0, 0, 1}));
    EXPECT_TRUE(Kept(fClusterLog->Take(), {"5"}).empty());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Values(i).empty()) << i;

    id = kIDs[1];
    // With the notice both the newly checked radio and the cluster send one "5", while the radio
    // that loses its check stays silent, as after a click.
    fCluster->SetValue(&id, KFValueTypeInt32, true, true);
    EXPECT_EQ(Chosen(), kIDs[1]);
    EXPECT_EQ(States(), std::vector<int32_t>({0, 1, 0}));
    EXPECT_EQ(Values(1), Log({"5"}));
    EXPECT_TRUE(Values(2).empty());
    EXPECT_EQ(Kept(fClusterLog->Take(), {"5"}), Log({"5"}));

    // An ID no child has, or the cluster's own, changes nothing.
    fCluster->SetPartID(KFCode("clus"));
    // The cluster now has an ID of its own, so a search that included the cluster itself would
    // find a match. The -1 is also what GetChosenID answers when nothing is chosen, but setting it
    // does not clear the choice.
    for (int32_t unknown : {int32_t(KFCode("none")), int32_t(KFCode("clus")), -1}) {
        fCluster->SetValue(&unknown, KFValueTypeInt32, true, true);
        EXPECT_EQ(Chosen(), kIDs[1]) << unknown;
        EXPECT_EQ(States(), std::vector<int32_t>({0, 1, 0}));
    }
}

TEST_F(Cluster, AMessageFromBelowTheChildrenOrFromAnUncheckedChildTravelsOn)
{
    // Radio 2 reports a value while it is unchecked. The cluster must not choose it and must let
    // the notice pass to its next responder.
    fRadios[2]->SetState(0);
    fRadios[2]->BroadcastValueChanged();
    EXPECT_EQ(Chosen(), kIDs[0]) << "answers false";
    EXPECT_EQ(Kept(fChain->Take(), {"5"}), Log({"5"})) << "not taken";
    // Here the cluster itself is the sender. It must let its own report through, or nothing above
    // it would ever hear of a choice.
    fCluster->BroadcastValueChanged();
    EXPECT_EQ(Kept(fChain->Take(), {"5"}), Log({"5"})) << "its own";
    EXPECT_EQ(Chosen(), kIDs[0]);
}

TEST_F(Cluster, EnablingAllStoresTheFlagsWithoutARedraw)
{
    fWindow->invalidated.clear();
    fCluster->SetAllEnabled(false);
    EXPECT_FALSE(fCluster->GetPartInfo().enabled);
    for (auto& radio : fRadios)
        EXPECT_FALSE(radio->GetPartInfo().enabled);
    // Since nothing was invalidated, the new state shows only when something else causes a redraw.
    EXPECT_TRUE(fWindow->invalidated.empty());
    fCluster->SetAllEnabled(true);
    for (auto& radio : fRadios)
        EXPECT_TRUE(radio->IsEnabled());
    EXPECT_TRUE(fWindow->invalidated.empty());
}

TEST_F(Cluster, TheFocusRedrawsTheClusterWhichDrawsNothingOfItsOwn)
{
    fWindow->invalidated.clear();
    KFSetFirstResponder(fCluster->AsResponder());
    bool whole = false;
    // The cluster sits directly in the window, so its own bounds are the area expected here. Other
    // areas may be invalidated as well.
    for (const TKRRect& r : fWindow->invalidated)
        whole = whole || r == TKRRect(20, 20, 220, 110);
    EXPECT_TRUE(whole);
    // Even with an image ID set, none of the three kinds of drawing call listed may appear.
    fCluster->SetImageID(10000);
    EXPECT_TRUE(
        Only(Drawn(fCluster), {"DrawOffscreenMasked", "EraseRect", "FillRectWithColor"}).empty());
}

TEST(RadioClusterRegistry, IsRegisteredUnderItsName)
{
    TKRCountedPtr<TKFLeafPart> part;
    // The part is made from its name alone, so this fails if the class is not registered or the
    // name leads to another class.
    KFCreateDefaultPart(TKRString255("TKFRadioCluster"), 0, &part, true);
    ASSERT_TRUE(part);
    EXPECT_NE(dynamic_cast<TKFRadioCluster*>(part.Get()), nullptr);
}

} // namespace kfradioclustertest
