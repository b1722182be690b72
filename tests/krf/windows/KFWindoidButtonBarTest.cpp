// The dialogoid's button bar: where it sits under the content, how wide its buttons
// are and where each goes, the skip panel's second row, and its drawing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "KRErrors.h"
#include "controls/KFTextButtonPart.h"
#include "core/KFCode.h"
#include "parts/KFPartRegistry.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFPartTestSupport.h"
#include "support/KRRecordingContext.h"
#include "support/KRUIImageFile.h"
#include "support/StreamTestSupport.h"
#include "windows/KFWindoidAdornments.h"
#include "windows/KFWindoidPart.h"

namespace {

// The skip panel's check box stand-in: keeps the 'bool' values it is given.
class SkipProbe : public TKFLeafPart {
public:
    static constexpr const char* kClassName = "TestSkipProbe";
    const char* GetClassName() override { return kClassName; }
    static void Create(TKRCountedPtr<SkipProbe>& out)
    {
        TKRCountedPtrOut<SkipProbe>(&out).AdoptNew(new SkipProbe);
    }
    void SetValue(const void* value, uint32_t type, bool invalidate, bool notify) override
    {
        // The pointer says nothing of its type, so the type is checked before it is read. A bool
        // arrives as one byte, and a nonzero byte is kept as true.
        if (type == KFValueTypeBool)
            values.push_back(*static_cast<const uint8_t*>(value) != 0);
        TKFLeafPart::SetValue(value, type, invalidate, notify);
    }
    std::vector<bool> values;
};

// Writes a small tree, a node with one SkipProbe in it, and returns its bytes for use as a
// resource. The caller picks the probe's part ID, which decides whether the bar will find a skip
// part in the panel.
std::vector<uint8_t> PanelRecord(int32_t probeID)
{
    TKRCountedPtr<TKFNodePart> panel;
    TKFNodePart::Create(panel);
    // The panel is 200 by 25 and deliberately off the origin, so that a move to the bar's corner
    // shows up as (0, 0, 200, 25).
    panel->SetBounds(TKRRect(5, 5, 205, 30), false, false);
    TKRCountedPtr<SkipProbe> probe;
    SkipProbe::Create(probe);
    probe->SetPartID(probeID);
    probe->SetBounds(TKRRect(10, 4, 150, 20), false, false);
    panel->AddChild(probe);
    const std::string record = KFWrittenRecord(panel);
    return std::vector<uint8_t>(record.begin(), record.end());
}

TKRRect BoundsOf(TKFLeafPart* part)
{
    TKRRect bounds;
    part->GetBoundsInParent(bounds);
    return bounds;
}

// Fixture with a window whose context records drawing and gives fixed text widths. A test that
// needs a bar inside a windoid calls Bar() first, because Client() and ButtonRects() use the
// windoid and the bar it makes.
class ButtonBar : public testing::Test {
protected:
    void SetUp() override
    {
        TKRCountedPtrOut<KRRecordingContext>(&fContext).AdoptNew(new KRRecordingContext);
        // With 5 pixels a character the button widths can be worked out by hand: "OK" measures 10.
        fContext->charWidth = 5;
        KFFakeWindowPart::Create(fWindow, TKRPoint(800, 600));
        fWindow->context = fContext;
    }
    void TearDown() override
    {
        // Tests that do not call Bar() leave fWindoid null. Otherwise the windoid leaves the
        // window while both still exist, and the references are then dropped from the innermost
        // part outwards.
        if (fWindoid)
            fWindow->RemoveChild(fWindoid);
        fBar = nullptr;
        fWindoid = nullptr;
        fWindow = nullptr;
        KFClearWindowList();
    }
    // A dialogoid-like windoid with the bar in its own list, laid out once.
    TKFButtonBarAdornment* Bar()
    {
        TKRWindowInfo info;
        info.bounds = TKRRect(100, 80, 300, 180);
        TKFWindoidPart::Create(fWindoid, info, KFWindoidKindDialog);
        fWindow->AddChild(fWindoid);
        TKFButtonBarAdornment::Create(fBar);
        fWindoid->AddContentPartAt(fBar, fWindoid, false);
        fBar->LayoutBar(false);
        // The pointer is borrowed: fBar keeps the bar alive until TearDown.
        return fBar.Get();
    }
    // The client rectangle in the windoid's own coordinates.
    TKRRect Client()
    {
        TKRRect client;
        // GetClientRect answers in screen coordinates, while the bar's bounds are in the
        // windoid's, hence the conversion that follows.
        fWindoid->GetClientRect(client);
        fWindoid->ScreenToLocalRect(client);
        return client;
    }
    // The node's children, first added first.
    std::vector<TKRRect> ButtonRects()
    {
        std::vector<TKRRect> rects;
        // GetButtonNode makes the node when there is none yet, so calling this before any button
        // was added would itself create it.
        TKRCountedPtrArray<TKFLeafPart>& buttons = fBar->GetButtonNode()->GetChildren();
        for (uint32_t i = 0; i < buttons.GetCount(); ++i)
            rects.push_back(BoundsOf(buttons[i]));
        return rects;
    }

    TKRCountedPtr<KRRecordingContext> fContext;
    TKRCountedPtr<KFFakeWindowPart> fWindow;
    TKRCountedPtr<TKFWindoidPart> fWindoid;
    TKRCountedPtr<TKFButtonBarAdornment> fBar;
};

TEST_F(ButtonBar, IsRegisteredAndMakesItsButtonNodeOnceAtThreeTwelve)
{
    TKRArray<TClassRegistry*> found;
    KFFindClassRegistrations(TKRString255("TKFButtonBarAdornment"), found);
    ASSERT_EQ(found.GetCount(), 1u);
    TKRCountedPtr<TKFLeafPart> part;
    found[0]->GetFactory()(&part);
    ASSERT_TRUE(part);
    EXPECT_STREQ(part->GetClassName(), "TKFButtonBarAdornment");

    auto* bar = static_cast<TKFButtonBarAdornment*>(part.Get());
    // This has to come before GetButtonNode, which makes the node: a new bar has none.
    EXPECT_EQ(bar->GetButtonNodeIfMade(), nullptr);
    TKFNodePart* node = bar->GetButtonNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetParentLeafPtr(), bar);
    // Without buttons the node is just the 7 pixel margin wide (3 to 10) and one row of 25 high
    // (12 to 37).
    EXPECT_EQ(BoundsOf(node), TKRRect(3, 12, 10, 37));
    EXPECT_EQ(bar->GetButtonNode(), node);
    EXPECT_EQ(bar->GetChildCount(), 1);
    // Outside a windoid the bar keeps its bounds.
    bar->SetBounds(TKRRect(1, 2, 51, 27), false, false);
    bar->LayoutBar(true);
    EXPECT_EQ(BoundsOf(bar), TKRRect(1, 2, 51, 27));
}

TEST_F(ButtonBar, LiesUnderTheContentOnePixelWiderEachSideAndOneRowHigh)
{
    TKFButtonBarAdornment* bar = Bar();
    const TKRRect c = Client();
    EXPECT_EQ(BoundsOf(bar), TKRRect(c.left - 1, c.bottom, c.right + 1, c.bottom + 25));
    // The windoid's layout places it again.
    TKRRect local;
    fWindoid->GetLocalBounds(local);
    // Spoils the bounds first, so that the next check can pass only if ParentBoundsChanged
    // computes them again. It does so even though the old and new parent rectangles passed are the
    // same.
    bar->SetBounds(TKRRect(0, 0, 10, 10), false, false);
    bar->ParentBoundsChanged(local, local, false);
    EXPECT_EQ(BoundsOf(bar), TKRRect(c.left - 1, c.bottom, c.right + 1, c.bottom + 25));
}

TEST_F(ButtonBar, ButtonsAreTheirTitlePlusTwentyAtLeastSixtyEachNewOneLeftmost)
{
    TKFButtonBarAdornment* bar = Bar();
    // The titles are chosen for their length. "OK" is 10 + 20 = 30 and is raised to 60, while
    // "seventy-pixels" has 14 characters and so gives 70 + 20 = 90.
    const struct {
        const char* title; // 5 pixels a character
        int32_t width;
    } cases[] = {
        {"thirty", 60},     // 30 + 20, raised to 60
        {"fifty-wide", 70}, // 50 + 20
        {"OK", 60},
        {"seventy-pixels", 90},
    };
    int32_t partID = 100;
    for (const auto& c : cases)
        bar->AddButton(TKRString255(c.title), partID++, 100);

    TKRCountedPtrArray<TKFLeafPart>& buttons = bar->GetButtonNode()->GetChildren();
    ASSERT_EQ(buttons.GetCount(), 4u);
    const std::vector<TKRRect> rects = ButtonRects();
    TKRPoint nodeSize;
    bar->GetButtonNode()->GetSize(nodeSize);
    // The walk starts at the right margin of the 315 wide node, at 308. The buttons then lie at
    // 248 to 308, 171 to 241, 104 to 164 and 7 to 97.
    int32_t right = nodeSize.x - 7;
    for (size_t i = 0; i < rects.size(); ++i) {
        auto* button = static_cast<TKFTextButtonPart*>(buttons[static_cast<uint32_t>(i)]);
        EXPECT_EQ(std::string(button->GetTitle().GetCString()), cases[i].title);
        EXPECT_EQ(button->GetPartID(), 100 + static_cast<int32_t>(i));
        // Sticking to the right matters because the node grows with each button: the first ends at
        // 67 in a node 74 wide and at 308 in the final one.
        EXPECT_TRUE(button->GetPartInfo().constraints.stickRight) << cases[i].title;
        EXPECT_EQ(rects[i].right - rects[i].left, cases[i].width) << cases[i].title;
        EXPECT_EQ(rects[i].bottom, 23) << "2 above the node's bottom: " << cases[i].title;
        // From -1 to 23 the button is 24 high and begins one pixel above its node's top.
        EXPECT_EQ(rects[i].top, -1) << cases[i].title;
    }
    // Right to left in the order added, 7 apart, the last one 7 from the node's left.
    for (size_t i = 0; i < rects.size(); ++i) {
        EXPECT_EQ(rects[i].right, right) << cases[i].title;
        right = rects[i].left - 7;
    }
    EXPECT_EQ(rects.back().left, 7);
    // One left margin of 7, then each button's width with a gap of 7 to its right: 315 in all.
    EXPECT_EQ(nodeSize.x, 7 + (60 + 7) + (70 + 7) + (60 + 7) + (90 + 7));

    // Centred across the bar and 2 below the middle of its one row.
    TKRRect barLocal;
    bar->GetLocalBounds(barLocal);
    const TKRRect node = BoundsOf(bar->GetButtonNode());
    // One pixel of slack is needed. With a client 200 wide the bar is 202, and centring a node of
    // odd width 315 in it cannot come out even. The node is wider than the bar here and sticks out
    // at both sides.
    EXPECT_LE(std::abs((node.left + node.right) - (barLocal.left + barLocal.right)), 1);
    EXPECT_EQ(node.top, 2);
    EXPECT_EQ(node.bottom, 27);
    // The bar's layout keeps it there.
    bar->LayoutBar(false);
    EXPECT_EQ(BoundsOf(bar->GetButtonNode()), node);
}

TEST_F(ButtonBar, AnIndexBelowTheCountStillAppends)
{
    TKFButtonBarAdornment* bar = Bar();
    bar->AddButton(TKRString255("first"), 1, 100);
    // The index 0 is below the count of 1, yet the button becomes the second child and takes the
    // leftmost place, just as with index 100.
    bar->AddButton(TKRString255("second"), 2, 0);
    const std::vector<TKRRect> rects = ButtonRects();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(bar->GetButtonNode()->GetChildren()[1]->GetPartID(), 2);
    EXPECT_EQ(rects[1].left, 7);
    EXPECT_EQ(rects[1].right + 7, rects[0].left);
}

// Adds a resource file holding the panel. Open() must run before AddSkipPanel, which loads the
// panel from there.
class SkipPanel : public ButtonBar {
protected:
    void Open(bool withSkipPart)
    {
        ResourceFileBuilder b;
        // The probe is in the panel either way. Without a skip part it merely carries the ID
        // 'none', which the bar does not look for.
        b.Add(KFCode("Node"), TKFButtonBarAdornment::kSkipPanelID,
              PanelRecord(withSkipPart ? TKFButtonBarAdornment::kSkipPartID : KFCode("none")));
        fFiles.Open(b);
    }
    // Registers the probe's class for as long as the fixture lives, so that a stored record naming
    // it can be turned back into a part.
    TClassRegister<SkipProbe> fProbeClass;
    KRUIImageFile fFiles;
};

TEST_F(SkipPanel, MakesTheBarTwoRowsAndCentresTheButtonsInTheLowerOne)
{
    Open(true);
    TKFButtonBarAdornment* bar = Bar();
    // The button is added so that a button node exists; with a panel alone the bar stays one row
    // high.
    bar->AddButton(TKRString255("OK"), 1, 100);
    bar->AddSkipPanel(true);
    ASSERT_TRUE(bar->HasSkipPanel());
    TKRCountedPtr<TKFLeafPart> found;
    bar->FindPartByID(TKFButtonBarAdornment::kSkipPartID, found, nullptr);
    ASSERT_TRUE(found);
    auto* probe = static_cast<SkipProbe*>(found.Get());
    EXPECT_EQ(probe->values, std::vector<bool>{true});
    // The panel's root is moved to the bar's corner.
    TKFLeafPart* panel = probe->GetParentLeafPtr();
    ASSERT_EQ(panel->GetParentLeafPtr(), bar);
    // Only the position changes: (5, 5, 205, 30) becomes (0, 0, 200, 25).
    EXPECT_EQ(BoundsOf(panel), TKRRect(0, 0, 200, 25));

    bar->LayoutBar(false);
    const TKRRect c = Client();
    EXPECT_EQ(BoundsOf(bar), TKRRect(c.left - 1, c.bottom, c.right + 1, c.bottom + 50));
    const TKRRect node = BoundsOf(bar->GetButtonNode());
    // The lower row runs from 25 to 50, and the node sits 2 below its middle as it does in a bar
    // of one row.
    EXPECT_EQ(node.top, 25 + 2);
    EXPECT_EQ(node.bottom, 50 + 2);

    // Once only: a second call loads nothing and sets nothing.
    const int32_t children = bar->GetChildCount();
    // Passes false on purpose: if the second call reached the probe, a false would follow the true
    // in its values.
    bar->AddSkipPanel(false);
    EXPECT_EQ(bar->GetChildCount(), children);
    EXPECT_EQ(probe->values, std::vector<bool>{true});
}

TEST_F(SkipPanel, WithoutAButtonNodeTheBarStaysOneRowHigh)
{
    Open(true);
    TKFButtonBarAdornment* bar = Bar();
    bar->AddSkipPanel(false);
    bar->LayoutBar(false);
    TKRPoint size;
    bar->GetSize(size);
    EXPECT_EQ(size.y, 25);
}

TEST_F(SkipPanel, APanelWithoutASkipPartSetsNothing)
{
    Open(false);
    TKFButtonBarAdornment* bar = Bar();
    bar->AddSkipPanel(true);
    EXPECT_TRUE(bar->HasSkipPanel());
    TKRCountedPtr<TKFLeafPart> found;
    bar->FindPartByID(KFCode("none"), found, nullptr);
    ASSERT_TRUE(found);
    // Loading succeeded and the probe is there, but its ID is not the skip part's, so the flag was
    // not handed to it.
    EXPECT_TRUE(static_cast<SkipProbe*>(found.Get())->values.empty());
}

TEST_F(ButtonBar, AMissingPanelIsABadParameterFromItsLine)
{
    // A resource file is open but holds just an unrelated 'TEXT' entry, so what fails is the
    // search for the panel.
    KRUIImageFile empty;
    ResourceFileBuilder b;
    b.Add(KFCode("TEXT"), 1, std::vector<uint8_t>{'x'});
    empty.Open(b);
    TKFButtonBarAdornment* bar = Bar();
    const RaisedError raised = Raised([&] { bar->AddSkipPanel(true); });
    EXPECT_EQ(raised.code, KRErrBadParameter);
    // The reported line and source name are pinned together with the code, so a change to either
    // where the error is raised must be matched here.
    EXPECT_EQ(raised.line, 2410);
    EXPECT_EQ(raised.source, "krf/KFWindoidAdornments");
    // The failed load leaves no panel recorded in the bar.
    EXPECT_FALSE(bar->HasSkipPanel());
}

TEST_F(ButtonBar, DrawsAShapeWhoseLowerCornersAloneAreRound)
{
    // A bar of its own, outside any windoid, is enough here: drawing needs just its bounds and a
    // context.
    TKRCountedPtr<TKFButtonBarAdornment> bar;
    TKFButtonBarAdornment::Create(bar);
    bar->SetBounds(TKRRect(0, 0, 200, 25), false, false);
    KRRecordingContext context;
    bar->DrawContent(&context, TKRRect(0, 0, 200, 25));
    // The expected text is built from the scheme's own colour, so the check holds whatever value
    // that colour has.
    const std::string fill =
        KRRecordingContext::Text(TKFWindoidAdornment::SchemeColour(KFCode("BkLi")));
    // The rounded shape begins 7 above the bar, as far as its corner size, so its upper corners
    // fall outside. The plain rectangle then fills the full width down to 18, that is 25 - 7,
    // leaving just the lower corners round.
    EXPECT_EQ(context.CallsNamed("FillRoundRectWithColor"),
              std::vector<std::string>{"FillRoundRectWithColor([1 -7 198 24], " + fill + ", 7)"});
    EXPECT_EQ(context.CallsNamed("FillRectWithColor"),
              std::vector<std::string>{"FillRectWithColor([0 0 200 18], " + fill + ")"});
    EXPECT_EQ(context.CallsNamed("FrameRoundRect"),
              std::vector<std::string>{"FrameRoundRect([0 -7 199 24], 7)"});
    const std::string pen =
        KRRecordingContext::Text(TKFWindoidAdornment::SchemeColour(KFCode("BkVD")));
    const std::vector<std::string> pens = context.CallsNamed("SetPenColor");
    ASSERT_FALSE(pens.empty());
    EXPECT_EQ(pens[0], "SetPenColor(" + pen + ")");
}

} // namespace
