// The desktop window: its backgrounds and options, work area and monitors, the windows
// in its layers, modal clicks, the close request and its drawing context.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KRCollectionGraphicContext.h"
#include "KRException.h"
#include "KRGlobals.h"
#include "kflayout/KFBinaryLayout.h"
#include "kflayout/KFLayoutLeaf.h"
#include "parts/KFLayerPart.h"
#include "support/KFTestApplication.h"
#include "support/KFTestChain.h"
#include "support/KFTestDesktop.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRRecordingContext.h"
#include "support/KRUIImageBytes.h"
#include "support/KRUIImageFile.h"
#include "windows/KFDesktopBackgrounds.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindoidPart.h"

namespace kfdesktopwindowtest {

using namespace kruimage;

// What GetBestScreenRect answers when no monitor holds the point. The rectangle is inside out,
// with left and top at the int32 maximum and right and bottom at the minimum, so it cannot be
// mistaken for a real monitor.
const TKRRect kNoMonitor(0x7FFFFFFF, 0x7FFFFFFF, static_cast<int32_t>(0x80000000u),
                         static_cast<int32_t>(0x80000000u));

// Searches the direct children only, by identity, and gives -1 for a part that is not among them,
// a null one included. Children are ordered from back to front, so the index also tells what a
// part lies in front of.
int32_t IndexOfChild(TKFNodePart* node, TKFLeafPart* part)
{
    TKRCountedPtrArray<TKFLeafPart>& children = node->GetChildren();
    for (uint32_t i = 0; i < children.GetCount(); ++i)
        if (children[i] == part)
            return static_cast<int32_t>(i);
    return -1;
}

// A part that logs the clicks that reach it and takes them when told to.
class ClickPart : public TKFLeafPart {
public:
    // The log is held by reference, so the vector has to outlive the part. The tests declare it
    // before the parts that write to it.
    ClickPart(const std::string& name, std::vector<std::string>& log, bool takes)
        : fName(name), fLog(log), fTakes(takes)
    {
    }
    static TKRCountedPtr<ClickPart> Make(const std::string& name, std::vector<std::string>& log,
                                         bool takes, const TKRRect& bounds)
    {
        TKRCountedPtr<ClickPart> part;
        TKRCountedPtrOut<ClickPart>(&part).AdoptNew(new ClickPart(name, log, takes));
        part->SetBounds(bounds, false, false);
        return part;
    }
    // Logs the point as it arrives, which shows the translation done on the way down: a part at
    // 0,100 that is clicked at 50,150 logs "50,50". Both flags of the result carry the same
    // answer, so a test can tell whether the caller passed it on.
    void DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point, TKRPlatformEvent*) override
    {
        fLog.push_back(fName + " " + std::to_string(point.x) + "," + std::to_string(point.y));
        result = TKFFlagPair(fTakes, fTakes);
    }

private:
    std::string fName;
    std::vector<std::string>& fLog;
    bool fTakes;
};

// An offscreen whose pixel memory could not be had.
class BitlessOffscreen : public KRMemoryOffscreen {
public:
    // The base constructor runs with the real size first. Dropping the bits afterwards leaves an
    // offscreen object that exists but has nothing to draw into, which is a different failure from
    // getting no object at all.
    BitlessOffscreen(int32_t w, int32_t h) : KRMemoryOffscreen(w, h) { fBits = nullptr; }
};

// Stands in for the offscreen factory and fails at the first step, before there is an object to
// ask for pixels.
TKROffscreen* NoOffscreen(int32_t, int32_t, uint32_t, int32_t, int32_t, bool, bool)
{
    return nullptr;
}
// Gets past the check for an object and fails at the next one, the check for pixel memory.
TKROffscreen* NoPixels(int32_t w, int32_t h, uint32_t, int32_t, int32_t, bool, bool)
{
    return new BitlessOffscreen(w, h);
}

// The desktop is the process-wide one while this lives.
class KFStandInDesktopScope {
public:
    // The destructor sets the process-wide desktop to null instead of putting back an earlier one,
    // so these scopes do not nest.
    explicit KFStandInDesktopScope(TKFDesktopWindow* desktop) { KFSetDesktopWindow(desktop); }
    ~KFStandInDesktopScope() { KFSetDesktopWindow(nullptr); }
    // A copy would clear the process-wide desktop when it ended, while the first scope was still
    // meant to hold it. Copying is therefore ruled out.
    KFStandInDesktopScope(const KFStandInDesktopScope&) = delete;
    KFStandInDesktopScope& operator=(const KFStandInDesktopScope&) = delete;
};

// Fixture for tests that need one monitor of 800 by 600 and a desktop but no application. Nothing
// is made until a test calls Make, because the options belong to the test. The monitors are
// declared before the desktop, so they are destroyed after it.
class DesktopWindow : public testing::Test {
protected:
    void TearDown() override
    {
        // A test may already have closed its desktop and dropped the reference, so a null pointer
        // is normal here.
        if (desktop)
            desktop->Close();
    }
    void Make(uint32_t options, const TKRRect& client = TKRRect(0, 0, 800, 600))
    {
        KFCreateTestDesktop(desktop, client, options);
    }

    KFScopedMonitors monitors{TKRRect(0, 0, 800, 600)};
    TKRCountedPtr<TKFDesktopWindow> desktop;
};

TEST_F(DesktopWindow, OptionsZeroGiveTheSchemesBackgroundBehindSevenLayers)
{
    // The option bits used in these tests are 0x1 for the gradient, 0x2 for the side strips, 0x4
    // for dimming behind a modal part and 0x8 for the main monitor only. With none of them set the
    // solid background is used.
    Make(0);
    TKFDesktopSolidPart* solid = desktop->GetSolidBackground();
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(IndexOfChild(desktop, solid), 0) << "the backmost child";
    EXPECT_EQ(solid->GetFillRole(), 23);
    EXPECT_EQ(solid->GetFillColor(), g_KRColorScheme.GetRoleColor(23));
    TKRRect bounds;
    solid->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds, TKRRect(0, 0, 800, 600));
    EXPECT_EQ(desktop->GetGradientBackground(), nullptr);
    EXPECT_EQ(desktop->GetLeftStrip(), nullptr);
    EXPECT_EQ(desktop->GetRightStrip(), nullptr);
    EXPECT_FALSE(desktop->DimsBehindModal());
    EXPECT_FALSE(desktop->UsesMainMonitorOnly());
    TKRRect work;
    desktop->GetWorkArea(work);
    EXPECT_EQ(work, TKRRect(0, 0, 800, 600));
    // One background and the seven layers.
    ASSERT_EQ(desktop->GetChildCount(), 8);
    for (int32_t index = 0; index < KFLayerCount; ++index) {
        SCOPED_TRACE(index);
        TKFLayerPart* layer = desktop->GetLayer(index);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->GetLayerIndex(), index);
        // The background takes index 0, so layer n is child n + 1 and a higher layer index lies
        // further in front.
        EXPECT_EQ(IndexOfChild(desktop, layer), index + 1) << "stacked by index";
        layer->GetBoundsInParent(bounds);
        EXPECT_EQ(bounds, TKRRect(0, 0, 800, 600));
    }
    EXPECT_NE(dynamic_cast<TKFMenuLayerPart*>(desktop->GetLayer(6)), nullptr);
    EXPECT_NE(dynamic_cast<TKFDialogLayerPart*>(desktop->GetLayer(5)), nullptr);
    // The cast is unchecked, so this may only be asked about layers that are activation layers.
    // The links run downwards as a chain, 5 to 4 to 3 to 2, and layer 2 ends it.
    auto linked = [&](int32_t index) {
        return static_cast<TKFActivationLayerPart*>(desktop->GetLayer(index))->GetLinkedLayerPtr();
    };
    EXPECT_EQ(linked(5), desktop->GetLayer(4));
    EXPECT_EQ(linked(4), desktop->GetLayer(3));
    EXPECT_EQ(linked(3), desktop->GetLayer(2));
    EXPECT_EQ(linked(2), nullptr);
    EXPECT_EQ(linked(0), nullptr);
}

TEST_F(DesktopWindow, OptionsSwitchTheSameBackgroundPartsInAndOut)
{
    KRUIImageFile images;
    ResourceFileBuilder b;
    b.Add(FourCC("UImg"), 13100, GreyImage(16, 16, 90));
    b.Add(FourCC("UImg"), 13102, GreyImage(30, 8, 40));
    b.Add(FourCC("UImg"), 13103, GreyImage(20, 8, 40));
    // The images have to be open before the strips are switched on, because the strips take their
    // widths from them: 30 for the left one and 20 for the right one.
    images.Open(b);
    Make(0);
    TKFDesktopSolidPart* solid = desktop->GetSolidBackground();

    // Sets the gradient and strip bits together. The gradient takes the solid part's place at
    // index 0, and the strips go in directly above it, which pushes the first layer from index 1
    // to 3.
    desktop->SetOptions(0x3);
    TKFDesktopGradientPart* gradient = desktop->GetGradientBackground();
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(IndexOfChild(desktop, gradient), 0);
    EXPECT_EQ(IndexOfChild(desktop, solid), -1);
    ASSERT_NE(desktop->GetLeftStrip(), nullptr);
    ASSERT_NE(desktop->GetRightStrip(), nullptr);
    EXPECT_EQ(IndexOfChild(desktop, desktop->GetRightStrip()), 1);
    EXPECT_EQ(IndexOfChild(desktop, desktop->GetLeftStrip()), 2);
    EXPECT_EQ(IndexOfChild(desktop, desktop->GetLayer(0)), 3) << "the strips lie below the layers";
    TKRRect bounds;
    desktop->GetLeftStrip()->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds, TKRRect(0, 0, 30, 600));
    desktop->GetRightStrip()->GetBoundsInParent(bounds);
    // The right strip is aligned to the desktop's right edge: 800 - 20 = 780.
    EXPECT_EQ(bounds, TKRRect(780, 0, 800, 600));
    EXPECT_FLOAT_EQ(gradient->GetStart(), 0.4f);
    EXPECT_FLOAT_EQ(gradient->GetEnd(), 0.9f);
    EXPECT_TRUE(gradient->IsVertical());

    // With the strip bit gone the strips leave the tree while the gradient stays where it was.
    // IndexOfChild gives -1 for a null part too, so these checks do not depend on whether the
    // desktop holds on to the strips.
    desktop->SetOptions(0x1);
    EXPECT_EQ(IndexOfChild(desktop, desktop->GetLeftStrip()), -1);
    EXPECT_EQ(IndexOfChild(desktop, desktop->GetRightStrip()), -1);
    EXPECT_EQ(IndexOfChild(desktop, solid), -1);
    EXPECT_EQ(IndexOfChild(desktop, gradient), 0);

    desktop->SetOptions(0);
    // A background that is switched out is kept and put back later, not made anew. Pointers taken
    // before a change of options therefore still name the same part.
    EXPECT_EQ(desktop->GetSolidBackground(), solid) << "the same part again";
    EXPECT_EQ(IndexOfChild(desktop, solid), 0);
    EXPECT_EQ(IndexOfChild(desktop, gradient), -1);
    // Back to one background and seven layers, so switching leaves no extra child behind.
    EXPECT_EQ(desktop->GetChildCount(), 8);

    // 0xC is 0x4 and 0x8 together: dimming and the main monitor.
    desktop->SetOptions(0xC);
    EXPECT_TRUE(desktop->DimsBehindModal());
    EXPECT_TRUE(desktop->UsesMainMonitorOnly());
}

TEST_F(DesktopWindow, TheGradientTilesTheImageThatLoads)
{
    // Image 13101 is preferred for the tiles, and 13100 is the fallback when it does not load.
    // Both rows supply 13100, so the first one shows the preference and the second the fallback.
    struct {
        const char* name;
        bool tiledImage;
        int16_t shown;
    } const cases[] = {
        {"13101 present", true, 13101},
        {"13101 missing", false, 13100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The resource file belongs to the row, so the 13101 of the first row cannot be found in
        // the second.
        KRUIImageFile images;
        ResourceFileBuilder b;
        b.Add(FourCC("UImg"), 13100, GreyImage(16, 16, 90));
        if (c.tiledImage)
            b.Add(FourCC("UImg"), 13101, GreyImage(16, 16, 30));
        images.Open(b);
        Make(0x1);
        TKFDesktopGradientPart* gradient = desktop->GetGradientBackground();
        ASSERT_NE(gradient, nullptr);
        EXPECT_EQ(gradient->GetImageID(), c.shown);
        EXPECT_TRUE(gradient->IsTiled());
        // Closed and released inside the row, while the row's images are still open and before
        // Make is called again.
        desktop->Close();
        desktop = nullptr;
    }
}

// The gradient only shades: over its tiles when an image loads, else over black, so the
// ground never keeps what stood on it before.
TEST_F(DesktopWindow, TheGradientShadesAnOpaqueGround)
{
    struct {
        const char* name;
        bool image;
        const char* calls;
    } const cases[] = {
        {"an image", true, "ApplyPixelEffect"},
        {"no image", false, "FillRectWithColor ApplyPixelEffect"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KRUIImageFile images;
        ResourceFileBuilder b;
        if (c.image)
            b.Add(FourCC("UImg"), 13100, GreyImage(16, 16, 90));
        images.Open(b);
        Make(0x1);
        TKFDesktopGradientPart* gradient = desktop->GetGradientBackground();
        ASSERT_NE(gradient, nullptr);
        TKRCountedPtr<KRRecordingContext> context;
        TKRCountedPtrOut<KRRecordingContext>(&context).AdoptNew(new KRRecordingContext);
        // An update well inside the desktop and away from its origin, so a fill of the whole part
        // or of a rectangle moved to 0,0 would not match its text.
        const TKRRect update(500, 40, 620, 300);
        gradient->DrawContent(context.Get(), update);
        // Collects which of the two calls occurred, in the order of this list and not in the order
        // they were made. The order of drawing is checked separately, on the context's own list of
        // names.
        std::string calls;
        for (const std::string name : {"FillRectWithColor", "ApplyPixelEffect"})
            if (context->Count(name) != 0)
                calls += (calls.empty() ? "" : " ") + name;
        EXPECT_EQ(calls, c.calls);
        const std::string names = context->Names();
        if (!c.image) {
            // Has to be an assertion that stops the test, as the next check reads element 0.
            ASSERT_EQ(context->CallsNamed("FillRectWithColor").size(), 1u);
            EXPECT_NE(
                context->CallsNamed("FillRectWithColor")[0].find(KRRecordingContext::Text(update)),
                std::string::npos)
                << "the whole update";
            // Names lists the calls in the order they were made, so a smaller position means an
            // earlier call. The fill has to come first, or it would cover the shading.
            EXPECT_LT(names.find("FillRectWithColor"), names.find("ApplyPixelEffect"));
        } else {
            // A position above 0 means that something was recorded before the effect. A failed
            // search would also pass this, but the comparison with the calls column has already
            // shown that the effect is there.
            EXPECT_GT(names.find("ApplyPixelEffect"), 0u) << "the tiles first: " << names;
        }
        desktop->Close();
        desktop = nullptr;
    }
}

TEST_F(DesktopWindow, TheMainMonitorOptionMakesTheWorkAreaTheMainMonitor)
{
    // The desktop is moved away from the monitor's origin so that the two coordinate systems
    // differ. The monitor at 0,0 to 800,600 becomes -100,-50 to 700,550 once the desktop's corner
    // 100,50 is subtracted.
    Make(0x8, TKRRect(100, 50, 900, 650));
    TKRRect area;
    desktop->GetWorkArea(area);
    EXPECT_EQ(area, TKRRect(-100, -50, 700, 550)) << "the monitor in the desktop's coordinates";
    desktop->GetMainScreenRect(area);
    EXPECT_EQ(area, TKRRect(-100, -50, 700, 550));
    // Without the option the work area is the desktop's own client area, starting at 0,0.
    // GetScreenBounds gives the same area in screen coordinates, hence 100,50 to 900,650.
    desktop->SetOptions(0);
    desktop->GetWorkArea(area);
    EXPECT_EQ(area, TKRRect(0, 0, 800, 600));
    desktop->GetScreenBounds(area, true);
    EXPECT_EQ(area, TKRRect(100, 50, 900, 650)) << "no main menu bar to keep free";
}

TEST_F(DesktopWindow, WindowsEnterAndLeaveLayersByIndex)
{
    Make(0);
    std::vector<std::string> log;
    auto a = ClickPart::Make("a", log, false, TKRRect(0, 0, 10, 10));
    auto b = ClickPart::Make("b", log, false, TKRRect(0, 0, 10, 10));
    // An index of -1 stands for no layer: adding gives the window no parent, and removing it again
    // raises nothing. RemoveWindow likewise accepts a window that has no parent.
    desktop->AddWindowToLayer(-1, a);
    desktop->RemoveWindowFromLayer(-1, a);
    EXPECT_EQ(a->GetParentLeafPtr(), nullptr);
    EXPECT_EQ(desktop->FindLayerIndex(a), -1);
    desktop->RemoveWindow(a);

    desktop->AddWindowToLayer(4, a);
    desktop->AddWindowToLayer(4, b);
    EXPECT_EQ(desktop->FindLayerIndex(a), 4);
    // The window added first stays in front, as AddWindowToLayer puts later ones behind it.
    EXPECT_EQ(desktop->GetFrontWindowPtr(4), a.Get()) << "a new window goes behind";
    TKRCountedPtr<TKFLeafPart> front;
    desktop->GetLayerFront(4, front);
    EXPECT_EQ(front.Get(), a.Get());
    EXPECT_EQ(desktop->GetFrontWindowPtr(2), nullptr);
    desktop->RemoveWindowFromLayer(-1, a);
    EXPECT_EQ(desktop->FindLayerIndex(a), 4) << "-1 changes nothing";
    // Takes no index and looks up the window's layer itself, so it works where the call with -1
    // just above left the window in place.
    desktop->RemoveWindoidFromItsLayer(a);
    EXPECT_EQ(a->GetParentLeafPtr(), nullptr);
    EXPECT_EQ(desktop->FindWindoidLayer(a), -1);
    // The index given wins over where the window lies: it still leaves its parent.
    desktop->RemoveWindowFromLayer(2, b);
    EXPECT_EQ(b->GetParentLeafPtr(), nullptr);
}

TEST_F(DesktopWindow, ALayerThatIsGoneIsABadParameter)
{
    Make(0);
    // Closing drops the layers, while the counted pointer keeps the desktop object itself alive to
    // be called.
    desktop->Close();
    std::vector<std::string> log;
    auto a = ClickPart::Make("a", log, false, TKRRect(0, 0, 10, 10));
    struct {
        const char* name;
        std::function<void()> call;
        // The number the exception carries. It differs between the two calls, so a row also shows
        // which check raised it.
        int32_t line;
    } const cases[] = {
        {"add", [&] { desktop->AddWindowToLayer(2, a); }, 376},
        {"remove", [&] { desktop->RemoveWindowFromLayer(2, a); }, 391},
    };
    // Gives the window a parent outside the desktop. RemoveWindowFromLayer asks for the layer only
    // when the window has a parent, so without this the second row would raise nothing.
    TKRCountedPtr<TKFNodePart> holder;
    TKFNodePart::Create(holder);
    holder->AddChild(a);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            // Reached only when the call returns normally. An exception jumps past it to the
            // checks of code, source file and line.
            ADD_FAILURE() << "nothing raised";
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), KRErrBadParameter);
            EXPECT_STREQ(e.GetSourceFile(), "krf/KFDesktopWindow");
            EXPECT_EQ(e.GetLine(), c.line);
        }
    }
    holder->RemoveChild(a);
    desktop->RemoveWindowFromLayer(2, a); // without a parent nothing is asked of the layer
    desktop = nullptr;
}

TEST(DesktopMonitors, TheBestScreenRectIsTheLastListedMonitorHoldingThePoint)
{
    // The third monitor overlaps both others, from 700 to 1000. A point at 750 lies in the first
    // and third, one at 900 in the second and third, and the third wins both times because it is
    // listed last.
    const TKRRect left(0, 0, 800, 600), right(800, 0, 1600, 600), over(700, 0, 1000, 600);
    struct {
        const char* name;
        std::vector<TKRRect> monitors;
        uint32_t mask;
        uint32_t options;
        TKRPoint point;
        TKRRect answer;
    } const cases[] = {
        {"only the first holds it", {left, right, over}, 0x1FFFF, 0, TKRPoint(10, 10), left},
        {"the last of two wins", {left, right, over}, 0x1FFFF, 0, TKRPoint(750, 10), over},
        {"the last of two wins again", {left, right, over}, 0x1FFFF, 0, TKRPoint(900, 5), over},
        {"right edge is outside", {left, right}, 0x1FFFF, 0, TKRPoint(1600, 5), kNoMonitor},
        {"outside all", {left, right, over}, 0x1FFFF, 0, TKRPoint(-1, 5), kNoMonitor},
        {"one monitor: the main one", {left}, 0x1FFFF, 0, TKRPoint(799, 599), left},
        {"one monitor, outside", {left}, 0x1FFFF, 0, TKRPoint(800, 10), kNoMonitor},
        {"all monitors without 0x8", {left, right}, 0x10001, 0, TKRPoint(900, 5), right},
        {"0x8: only the selected one", {left, right}, 0x10001, 0x8, TKRPoint(900, 5), kNoMonitor},
        {"0x8: the selected main one", {left, right}, 0x10001, 0x8, TKRPoint(5, 5), left},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The monitor list is process-wide, so each row empties it and builds its own. The first
        // rectangle is the one added as the main monitor.
        KRShutdownWindows();
        KRSetSplitWideMonitors(false);
        for (size_t i = 0; i < c.monitors.size(); ++i)
            KRAddMonitorRect(c.monitors[i], i == 0);
        KRSetMonitorMask(c.mask);
        TKRCountedPtr<TKFDesktopWindow> desktop;
        KFCreateTestDesktop(desktop, TKRRect(0, 0, 800, 600), c.options);
        TKRRect answer;
        desktop->GetBestScreenRect(answer, c.point);
        EXPECT_EQ(answer, c.answer);
        desktop->Close();
    }
    // The mask and the list would outlive this test, so both are reset here instead of being left
    // as the last row set them.
    KRSetMonitorMask(0x1FFFF);
    KRShutdownWindows();
}

TEST_F(DesktopWindow, WhileModalOnlyTheMenusAndTheModalPartTakeClicks)
{
    Make(0);
    std::vector<std::string> log;
    // The three parts lie in different layers. The document spans 0,100 to 400,400 and so contains
    // the modal part's area, which lets the last click show which of the two is in front.
    auto menu = ClickPart::Make("menu", log, true, TKRRect(0, 0, 100, 20));
    auto document = ClickPart::Make("document", log, true, TKRRect(0, 100, 400, 400));
    auto modal = ClickPart::Make("modal", log, true, TKRRect(200, 200, 300, 300));
    desktop->GetLayer(KFLayerMenu)->AddWindow(menu, false);
    desktop->AddWindoid(KFLayerDocument, document);
    desktop->AddWindoid(KFLayerDialog, modal);

    TKFFlagPair result;
    desktop->DispatchMouseDown(result, TKRPoint(50, 150), nullptr);
    EXPECT_TRUE(result.IsHandled());
    EXPECT_EQ(log, std::vector<std::string>({"document 50,50"}));

    log.clear();
    // From here clicks skip the hit test for everything but the menus and go to the modal part,
    // even from outside its bounds. The point is still translated: 50 - 200 = -150 and 150 - 200 =
    // -50.
    desktop->SetModalDialogoid(modal);
    EXPECT_EQ(desktop->GetModalPart(), modal.Get());
    desktop->DispatchMouseDown(result, TKRPoint(50, 150), nullptr);
    EXPECT_TRUE(result.IsHandled()) << "the modal part's answer";
    EXPECT_EQ(log, std::vector<std::string>({"modal -150,-50"}));

    log.clear();
    desktop->DispatchMouseDown(result, TKRPoint(10, 10), nullptr);
    // The menu part saw the click and answered that it took it, yet the caller gets two false
    // flags. While a part is modal, the menu's answer is not handed back and the modal part is not
    // asked either.
    EXPECT_FALSE(result.IsHandled());
    EXPECT_FALSE(result.GetSecond());
    EXPECT_EQ(log, std::vector<std::string>({"menu 10,10"}));

    log.clear();
    desktop->LeaveModalState();
    EXPECT_EQ(desktop->GetModalPart(), nullptr);
    // Normal hit testing again. The point 250,250 lies in both the document and the dialog part,
    // and the dialog layer is in front, so the log shows 250 - 200 = 50 both ways.
    desktop->DispatchMouseDown(result, TKRPoint(250, 250), nullptr);
    EXPECT_EQ(log, std::vector<std::string>({"modal 50,50"}));
}

TEST_F(DesktopWindow, ACloseRequestPostsOneQuitAndTheDesktopStays)
{
    Make(0);
    TestLog log;
    TKRCountedPtr<LoggingResponder> next = LoggingResponder::Make("next", log);
    // Lets the responder keep the queued action, so the test can count it. The close request is
    // queued for later and does not run inside HandlePlatformEvent.
    next->queuesActions = true;
    desktop->SetNextResponder(next.Get());
    TKRPlatformEvent close;
    close.kind = 9;
    EXPECT_TRUE(desktop->HandlePlatformEvent(&close));
    EXPECT_EQ(log, TestLog({"next queued 1036"}));
    ASSERT_EQ(next->queued.size(), 1u);
    // The queued action belongs to the test at this point, so it is deleted by hand before the
    // list forgets it.
    delete next->queued[0];
    next->queued.clear();
    EXPECT_FALSE(desktop->IsClosing());
    EXPECT_TRUE(KFFakePlatformOf(desktop)->IsVisible());
    log.clear();
    // The desktop never agrees to close by itself here. Command 1031 goes on to the next
    // responder, and the result is false because that one does not take it either.
    EXPECT_FALSE(desktop->MayClose());
    EXPECT_FALSE(desktop->DoCommand(1031)) << "passed on, not taken";
    EXPECT_EQ(log, TestLog({"next command 1031"}));
    EXPECT_FALSE(desktop->IsClosing());
    // TearDown closes the desktop after this body has ended, when the responder and its log are
    // gone, so the link is cut first.
    desktop->SetNextResponder(nullptr);
}

TEST_F(DesktopWindow, FailingOffscreensNameTheirLinesAndKeepNothing)
{
    struct {
        const char* name;
        KRGraphicsFactories factories;
        bool twoMonitors;
        // One monitor and two monitors go through different code, so each of the two failures has
        // its own number on each path: 789 and 790 for the single offscreen, 767 and 768 for one
        // per monitor.
        int32_t line;
    } const cases[] = {
        {"no offscreen", {NoOffscreen, nullptr}, false, 789},
        {"no pixels", {NoPixels, nullptr}, false, 790},
        {"no monitor offscreen", {NoOffscreen, nullptr}, true, 767},
        {"no monitor pixels", {NoPixels, nullptr}, true, 768},
    };
    TKRCountedPtr<KFTestApplication> app;
    KFTestApplication::Create(app);
    // Desktop mode is needed for the path with one offscreen per monitor. With a single monitor
    // the desktop still uses one offscreen, as the first two rows show.
    app->fDesktopMode = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KFScopedMonitors screens =
            c.twoMonitors ? KFScopedMonitors{TKRRect(0, 0, 400, 600), TKRRect(400, 0, 800, 600)}
                          : KFScopedMonitors{TKRRect(0, 0, 800, 600)};
        Make(0);
        // Installed after the desktop is made, so the failure falls on the request for the drawing
        // context and not on the set-up.
        const KRGraphicsFactories* before = KRSetGraphicsFactories(&c.factories);
        TKRCountedPtr<IKRGraphicContext> context;
        try {
            desktop->GetDesktopDrawingContext(context);
            ADD_FAILURE() << "nothing raised";
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), KRErrBadParameter);
            EXPECT_STREQ(e.GetSourceFile(), "krf/KFDesktopWindow");
            EXPECT_EQ(e.GetLine(), c.line);
        }
        // Put back right after the attempt, whether it raised or not, because the factories are
        // process-wide and point into this test's table.
        KRSetGraphicsFactories(before);
        // A failed attempt must leave neither a context nor a half-made offscreen, or a later
        // request would find the remains and take them for a finished context.
        EXPECT_FALSE(desktop->HasDrawingContext());
        EXPECT_EQ(desktop->CountOffscreens(), 0u);
        desktop->Close();
        desktop = nullptr;
    }
    KFCloseTestApplication(app);
}

// Fixture for tests that also need a running application, which the base class supplies. The
// desktop is closed and released before the base's TearDown, while the application is still there.
class DesktopDrawing : public ApplicationTest {
protected:
    void TearDown() override
    {
        if (desktop)
            desktop->Close();
        desktop = nullptr;
        ApplicationTest::TearDown();
    }

    KRUIImageFile memory; // memory offscreens
    TKRCountedPtr<TKFDesktopWindow> desktop;
};

TEST_F(DesktopDrawing, DesktopModeOnTwoMonitorsDrawsThroughOneContextPerMonitor)
{
    KFScopedMonitors screens{TKRRect(0, 0, 400, 300), TKRRect(400, 0, 1000, 300)};
    struct {
        const char* name;
        bool desktopMode;
        uint32_t offscreens;
    } const cases[] = {
        {"windowed: one offscreen", false, 1},
        {"desktop mode: one per monitor", true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the desktop is made and asked for its context, since the mode decides between
        // a single context and a collection.
        app->fDesktopMode = c.desktopMode;
        KFCreateTestDesktop(desktop, TKRRect(0, 0, 1000, 300));
        TKRCountedPtr<IKRGraphicContext> context;
        desktop->GetDesktopDrawingContext(context);
        ASSERT_TRUE(context);
        EXPECT_EQ(desktop->CountOffscreens(), c.offscreens);
        auto* collection = dynamic_cast<TKRCollectionGraphicContext*>(context.Get());
        // The type shows the path taken. In desktop mode a collection joins one context per
        // monitor, and its bounds run over both: 0 to 400 and 400 to 1000 give 0 to 1000.
        EXPECT_EQ(collection != nullptr, c.desktopMode);
        if (collection) {
            TKRCountedPtrArray<IKRGraphicContext> parts;
            collection->GetContexts(parts);
            EXPECT_EQ(parts.GetCount(), 2u);
            EXPECT_EQ(collection->GetCollectionBounds(), TKRRect(0, 0, 1000, 300));
        }
        TKRCountedPtr<IKRGraphicContext> again;
        desktop->GetDesktopDrawingContext(again);
        EXPECT_EQ(again.Get(), context.Get()) << "made once";
        EXPECT_EQ(desktop->CountOffscreens(), c.offscreens);

        // Both references are given up first, so the test does not keep the old context alive
        // while the desktop drops it.
        context = again = nullptr;
        // A resize throws away the context and its offscreens, as they have the old size. Nothing
        // is made in their place until the next request, so the count is 0 here and back to the
        // row's number afterwards.
        desktop->Resized(TKRPoint(1000, 280));
        EXPECT_FALSE(desktop->HasDrawingContext());
        EXPECT_EQ(desktop->CountOffscreens(), 0u) << "dropped with the old size";
        desktop->GetDesktopDrawingContext(context);
        EXPECT_TRUE(context);
        EXPECT_EQ(desktop->CountOffscreens(), c.offscreens);
        TKRRect bounds;
        desktop->GetLayer(KFLayerMenu)->GetBoundsInParent(bounds);
        EXPECT_EQ(bounds, TKRRect(0, 0, 1000, 280)) << "the layers follow the size";
        desktop->GetSolidBackground()->GetBoundsInParent(bounds);
        EXPECT_EQ(bounds, TKRRect(0, 0, 1000, 280));
        desktop->Close();
        desktop = nullptr;
    }
}

TEST_F(DesktopDrawing, APixelIsReadOnlyInsideTheDesktop)
{
    KFScopedMonitors screens{TKRRect(0, 0, 800, 600)};
    app->fDesktopMode = 0;
    KFCreateTestDesktop(desktop, TKRRect(100, 100, 300, 200));
    TKRCountedPtr<IKRGraphicContext> context;
    desktop->GetDesktopDrawingContext(context);
    ASSERT_TRUE(context);
    // Fills one pixel in the desktop's coordinates. The desktop's corner is at 100,100, so on the
    // screen it is 100 + 10 = 110 and 100 + 20 = 120.
    context->FillRectWithColor(TKRRect(10, 20, 11, 21), TKRColorRGB16(0xFFFF, 0, 0));
    struct {
        const char* name;
        TKRPoint screen;
        bool read;
    } const cases[] = {
        {"the filled pixel", TKRPoint(110, 120), true},
        {"the right edge", TKRPoint(300, 120), false},
        {"above", TKRPoint(110, 99), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a grey that is neither the fill nor black, so a colour left alone can be
        // told from one that was read. The desktop spans 100 to 300 and 100 to 200 on the screen:
        // x = 300 is already outside, and y = 99 is one row too high.
        TKRColorRGB16 colour(0x1234, 0x1234, 0x1234);
        desktop->GetPixelColorAt(c.screen, colour);
        if (c.read) {
            EXPECT_EQ(colour.red >> 8, 0xFF) << "eight bits a channel in the offscreen";
            EXPECT_EQ(colour.green, 0);
            EXPECT_EQ(colour.blue, 0);
        } else
            EXPECT_EQ(colour, TKRColorRGB16(0x1234, 0x1234, 0x1234)) << "left as it was";
    }
}

TEST_F(DesktopDrawing, TheWindowsBackBufferIsTheDesktopContext)
{
    KFScopedMonitors screens{TKRRect(0, 0, 800, 600)};
    app->fDesktopMode = 0;
    KFCreateTestDesktop(desktop, TKRRect(0, 0, 200, 100));
    EXPECT_TRUE(desktop->IsBackBufferRequested());
    TKRCountedPtr<IKRGraphicContext> drawing;
    // Asks through the general window call first, then through the desktop's own. Both have to
    // give the same context, or the window would draw into something other than the desktop's
    // offscreen.
    desktop->GetDrawingContext(drawing);
    TKRCountedPtr<IKRGraphicContext> own;
    desktop->GetDesktopDrawingContext(own);
    ASSERT_TRUE(own);
    EXPECT_EQ(drawing.Get(), own.Get());
    ASSERT_TRUE(desktop->HasBackBuffer());
    // The test's references go first, so releasing the context is left to the window.
    drawing = own = nullptr;
    desktop->ReleaseDrawingContext();
    EXPECT_FALSE(desktop->HasBackBuffer()) << "the buffer goes with the context it draws into";
    // The request survives the release. It is a setting of the window, while the buffer itself is
    // made on demand.
    EXPECT_TRUE(desktop->IsBackBufferRequested());
}

TEST_F(DesktopDrawing, TheColourSchemeHandsTheDisplayOptionsToTheDesktop)
{
    KFScopedMonitors screens{TKRRect(0, 0, 800, 600)};
    // One desktop serves both rows, so the second one also shows that the options of the first are
    // switched off again.
    KFStandInDesktop stand(TKRRect(0, 0, 800, 600), 0);
    struct {
        const char* name;
        uint8_t gradient;
        uint8_t dim;
        uint8_t fullScreen;
    } const cases[] = {
        {"gradient and dimming", 1, 1, 0},
        {"plain, main monitor", 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app->fDisplayOptions.desktopGradient = c.gradient;
        app->fDisplayOptions.dimMode = c.dim;
        app->fWindowSettings.fullScreen = c.fullScreen;
        app->SetColorScheme();
        TKFLeafPart* background = stand->GetChildren()[0];
        EXPECT_EQ(background == stand->GetGradientBackground(), c.gradient != 0);
        EXPECT_EQ(background == stand->GetSolidBackground(), c.gradient == 0);
        // The strips go with the gradient, as when the desktop is made.
        for (TKFImagePart* strip : {stand->GetLeftStrip(), stand->GetRightStrip()}) {
            // A strip that was never made and one that was taken out of the tree count the same,
            // so the check holds in both rows.
            EXPECT_EQ(strip != nullptr && strip->GetParentLeafPtr() == stand.Get(),
                      c.gradient != 0);
        }
        EXPECT_EQ(stand->DimsBehindModal(), c.dim != 0);
        EXPECT_EQ(stand->UsesMainMonitorOnly(), c.fullScreen != 0);
    }
    app->DropQueued();
}

TEST_F(DesktopDrawing, SwitchingTheDesktopModeFitsTheDesktopToItsContent)
{
    KFScopedMonitors screens{TKRRect(0, 0, 800, 600)};
    KFStandInDesktop stand(TKRRect(0, 0, 800, 600), 0);
    // The content size is made to differ from the rectangle passed to SetDesktopMode, which is 640
    // by 480. The layer ends up 700 by 500, so the desktop follows what its platform window
    // reports and not the requested rectangle.
    KFFakePlatformOf(stand.Get())->client = TKRRect(0, 0, 700, 500);
    // Asks for the opposite of the current mode, so that there is a real switch whatever mode the
    // application started in.
    app->SetDesktopMode(app->fDesktopMode == 0, TKRRect(50, 50, 690, 530));
    TKRRect bounds;
    stand->GetLayer(KFLayerDocument)->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds, TKRRect(0, 0, 700, 500));
    app->DropQueued();
}

TEST_F(DesktopWindow, TheLayoutsDocumentAreaFollowsTheWorkArea)
{
    Make(0, TKRRect(100, 50, 900, 650));
    // Filled with ones so that the zeros show the call wrote its answer. Without a layout the
    // document area is empty.
    TKRRect area(1, 1, 1, 1);
    desktop->GetDocumentArea(area);
    EXPECT_EQ(area, TKRRect(0, 0, 0, 0)) << "no layout yet";

    TKRCountedPtr<TKFLayoutElement> root, bar, documents;
    // Builds a root split from the top: the bar's leaf is the main child and the documents' leaf
    // takes what is left. The leaves are found by their IDs, so the bar's windoid has to carry the
    // same ID as its leaf to be attached.
    KFNewBinaryLayout(root, nullptr);
    auto* appl = static_cast<TKFBinaryLayout*>(root.Get());
    appl->SetLayoutID(KFCode("Appl"));
    appl->SetOrientation(KFLayoutTop);
    KFNewLayoutLeaf(bar, root, nullptr);
    bar->SetLayoutID(KFCode("MBar"));
    KFNewLayoutLeaf(documents, root, nullptr);
    documents->SetLayoutID(KFCode("DocL"));
    appl->SetMainChild(bar);
    appl->SetSlaveChild(documents);
    TKRWindowInfo info;
    info.bounds = TKRRect(0, 0, 200, 24);
    TKRCountedPtr<TKFWindoidPart> barWindoid;
    TKFWindoidPart::Create(barWindoid, info, KFWindoidKindTool);
    barWindoid->SetLayoutBinID(KFCode("MBar"));
    desktop->AddWindoid(KFWindoidKindTool, barWindoid);
    desktop->SetLayout(root);
    EXPECT_TRUE(desktop->GetLayoutHolder().CanAttachWindow(barWindoid));
    desktop->GetLayoutHolder().AttachWindowToLayout(barWindoid);
    // The bar is 24 high, so in an 800 by 600 desktop the documents' pane runs from 24 down to
    // 600.
    desktop->ApplyLayout();

    desktop->GetDocumentArea(area);
    EXPECT_EQ(area, TKRRect(0, 24, 800, 600)) << "below the bar's pane";
    desktop->GetDocumentLayoutBounds(area);
    EXPECT_EQ(area, TKRRect(0, 24, 800, 600));
    TKRRect screen;
    // KFGetDocumentLayerBounds works on the process-wide desktop, so this one has to be set first.
    // It adds the desktop's corner 100,50 to the pane, which makes its top 50 + 24 = 74.
    KFStandInDesktopScope scope(desktop);
    EXPECT_TRUE(KFGetDocumentLayerBounds(screen, 3));
    EXPECT_EQ(screen, TKRRect(100, 74, 900, 650));

    // No ApplyLayout is needed here, as the resize lays the panes out itself.
    desktop->Resized(TKRPoint(700, 500));
    desktop->GetDocumentArea(area);
    EXPECT_EQ(area, TKRRect(0, 24, 700, 500)) << "laid out again after a resize";

    // This monitor starts at the desktop's own corner and is 640 by 480, smaller than the
    // desktop's 700 by 500. With option 0x8 the layout is fitted to the monitor, giving 0,24 to
    // 640,480.
    KFScopedMonitors smaller{TKRRect(100, 50, 740, 530)};
    desktop->Resized(TKRPoint(700, 500));
    desktop->SetOptions(0x8);
    desktop->ApplyLayout();
    desktop->GetDocumentArea(area);
    EXPECT_EQ(area, TKRRect(0, 24, 640, 480)) << "the main monitor with option 0x8";
    // Detached while the windoid's own reference is still held. The desktop is closed later, in
    // TearDown.
    desktop->GetLayoutHolder().DetachWindowFromLayout(barWindoid);
}

TEST_F(DesktopDrawing, CreatingTheDesktopTakesTheDisplayOptionsAndShowsIt)
{
    KFScopedMonitors screens{TKRRect(0, 0, 800, 600)};
    ResourceFileBuilder b;
    b.Add(FourCC("UImg"), 13100, GreyImage(16, 16, 90));
    b.Add(FourCC("UImg"), 13102, GreyImage(30, 8, 40));
    b.Add(FourCC("UImg"), 13103, GreyImage(20, 8, 40));
    // Opened before the desktop is made, so that the strips of the first row find their images.
    memory.Open(b);
    struct {
        const char* name;
        uint8_t gradient;
        uint8_t dim;
        bool mainMonitorOnly;
    } const cases[] = {
        {"gradient, strips", 1, 0, false},
        {"plain, dimming, main monitor", 0, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app->fDisplayOptions.desktopGradient = c.gradient;
        app->fDisplayOptions.dimMode = c.dim;
        TestLog log;
        TKRCountedPtr<LoggingResponder> focus = LoggingResponder::Make("focus", log);
        // Puts the focus somewhere other than the application, so that finding it on the
        // application afterwards proves that creating the desktop moved it.
        KFSetFirstResponder(focus.Get());
        auto* platform = KFNewFakeDesktopPlatformWindow(TKRRect(0, 0, 800, 600));
        // The gradient and dimming come from the application's display options, while the main
        // monitor is an argument. One gradient setting turns on both the gradient bit and the
        // strip bit.
        KFCreateDesktopWindow(platform, desktop, c.mainMonitorOnly);
        ASSERT_NE(desktop, nullptr);
        EXPECT_EQ(KFGetDesktopWindow(), desktop.Get());
        EXPECT_EQ(desktop->GetPlatformWindowPtr(), platform);
        EXPECT_EQ(desktop->GetNextResponderPtr(), app.Get());
        EXPECT_EQ(KFGetFirstResponderPtr(), app.Get()) << "the root again";
        EXPECT_TRUE(platform->IsVisible());
        EXPECT_TRUE(desktop->HasBackBuffer()) << "drawn at once, through its back buffer";
        EXPECT_EQ(desktop->GetChildren()[0] == desktop->GetGradientBackground(), c.gradient != 0);
        EXPECT_EQ(desktop->GetLeftStrip() != nullptr, c.gradient != 0) << "1 and 2 go together";
        EXPECT_EQ(desktop->DimsBehindModal(), c.dim != 0);
        EXPECT_EQ(desktop->UsesMainMonitorOnly(), c.mainMonitorOnly);
        // A change of scheme keeps the look the desktop was made with.
        TKFImagePart* left = desktop->GetLeftStrip();
        // The display options have not changed, so the same parts stay in place. The main monitor
        // is not compared again, because the scheme takes it from the window settings, which these
        // rows leave alone.
        app->SetColorScheme();
        EXPECT_EQ(desktop->GetLeftStrip(), left);
        EXPECT_EQ(left && left->GetParentLeafPtr() == desktop.Get(), c.gradient != 0);
        EXPECT_EQ(desktop->GetChildren()[0] == desktop->GetGradientBackground(), c.gradient != 0);

        // A second reference keeps the object alive past the close, so its closing state can still
        // be read after the process-wide pointer is null.
        TKRCountedPtr<TKFDesktopWindow> held(desktop);
        KFCloseDesktopWindow();
        EXPECT_EQ(KFGetDesktopWindow(), nullptr);
        EXPECT_TRUE(held->IsClosing());
        // Already closed, so TearDown must not find it and the next row starts without a desktop.
        desktop = nullptr;
    }
    app->DropQueued();
}

} // namespace kfdesktopwindowtest
