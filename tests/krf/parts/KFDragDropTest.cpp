// Drag and drop: the drop candidate and its delegate, the zoom back, and the drag
// action driven through the tracking driver with scripted mouse, keys and ticks over
// two windows, the cursors read back from the system calls.
#include <windows.h>
// Parts have a GetClassName of their own.
#undef GetClassName

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "windows/KFDesktopWindow.h"
#include "parts/KFDragDrop.h"
#include "support/KFTestApplication.h"
#include "support/KFTestChain.h"
#include "KRCursor.h"
#include "KRException.h"
#include "KRUIImageDisplay.h"
#include "TWIN_KRCursor.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFTestDesktop.h"
#include "support/KRRecordingContext.h"
#include "support/KRScriptedInput.h"

namespace {

std::string P(const TKRPoint& p)
{
    return "(" + std::to_string(p.x) + " " + std::to_string(p.y) + ")";
}

std::string Code(uint32_t code)
{
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8)
        s += static_cast<char>((code >> shift) & 0xFF);
    return s;
}

void Fill(TKRArray<uint32_t>& list, std::initializer_list<uint32_t> codes)
{
    for (uint32_t code : codes)
        list.Append(code);
}

// Answers for a candidate and logs what it is asked.
class LoggingDelegate : public IKFDropCandidateDelegate {
public:
    explicit LoggingDelegate(TestLog& log) : fLog(log) {}
    KRErr QueryInterface(const KRInterfaceId&, void*) override { return KRErrNoInterface; }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    int32_t GetFlavorData(uint32_t flavor, int32_t reserved, void*& data) override
    {
        fLog.push_back("data " + Code(flavor) + " " + std::to_string(reserved));
        data = &fFlavors;
        return 7;
    }
    IKRUnknown* GetSource(IKRUnknown*& source) override
    {
        fLog.push_back("source");
        source = this;
        return this;
    }
    void GetFlavors(TKRArray<uint32_t>& flavors) override { flavors = fFlavors; }
    void DragStarted() override { fLog.push_back("drag started"); }
    void DragEnded(bool dropped) override
    {
        fLog.push_back(std::string("drag ended ") + (dropped ? "1" : "0"));
    }
    void ClickedWithoutDrag() override { fLog.push_back("clicked"); }

    TKRArray<uint32_t> fFlavors;

private:
    TestLog& fLog;
};

// ---- the candidate on its own

TEST(DropCandidate, WithoutADelegateItAnswersFromItsOwnFields)
{
    TKRCountedPtr<TKFDropCandidate> candidate;
    KFNewDropCandidate(candidate);
    EXPECT_STREQ(candidate->GetClassName(), "TKFNodePart");
    EXPECT_TRUE(candidate->DrawsFrame());
    EXPECT_EQ(candidate->GetDelegate(), nullptr);

    int marker = 0;
    void* data = &marker;
    EXPECT_EQ(candidate->GetFlavorData(KFCode("text"), 0, data), 1);
    EXPECT_EQ(data, &marker);
    IKRUnknown* source = reinterpret_cast<IKRUnknown*>(&marker);
    EXPECT_EQ(candidate->GetSource(source), nullptr);
    EXPECT_EQ(source, nullptr);

    candidate->AddFlavor(KFCode("text"));
    candidate->AddFlavor(KFCode("pixl"));
    TKRArray<uint32_t> flavors;
    Fill(flavors, {KFCode("junk"), KFCode("more"), KFCode("also")});
    candidate->GetFlavors(flavors);
    ASSERT_EQ(flavors.GetCount(), 2u);
    EXPECT_EQ(flavors[0], KFCode("text"));
    EXPECT_EQ(flavors[1], KFCode("pixl"));
    // Nobody to tell.
    candidate->DragStarted();
    candidate->DragEnded(true);
    candidate->ClickedWithoutDrag();
}

TEST(DropCandidate, TheDelegateAnswersEveryOperation)
{
    TestLog log;
    LoggingDelegate delegate(log);
    delegate.fFlavors.Append(KFCode("PDrg"));
    TKRCountedPtr<TKFDropCandidate> candidate;
    KFNewDropCandidate(candidate);
    candidate->AddFlavor(KFCode("text"));
    candidate->SetDelegate(&delegate);

    void* data = nullptr;
    EXPECT_EQ(candidate->GetFlavorData(KFCode("imag"), 5, data), 7);
    EXPECT_EQ(data, &delegate.fFlavors);
    IKRUnknown* source = nullptr;
    EXPECT_EQ(candidate->GetSource(source), &delegate);
    EXPECT_EQ(source, &delegate);
    TKRArray<uint32_t> flavors;
    candidate->GetFlavors(flavors);
    ASSERT_EQ(flavors.GetCount(), 1u);
    EXPECT_EQ(flavors[0], KFCode("PDrg"));
    candidate->DragStarted();
    candidate->DragEnded(true);
    candidate->DragEnded(false);
    candidate->ClickedWithoutDrag();
    EXPECT_EQ(log, TestLog({"data imag 5", "source", "drag started", "drag ended 1", "drag ended 0",
                            "clicked"}));
}

// The frame is dotted, 2 wide, and the pen is what it was afterwards.
TEST(DropCandidate, DrawsItsFrameOnlyWhenAsked)
{
    TKRCountedPtr<TKFDropCandidate> candidate;
    KFNewDropCandidate(candidate);
    candidate->SetBounds(TKRRect(40, 50, 70, 70), false, false);
    KRRecordingContext context;
    context.SetPen(1, 0, 1, TKRColorRGB16(0x1111, 0x2222, 0x3333));
    context.ClearCalls();
    candidate->DrawContent(&context, TKRRect(0, 0, 30, 20));
    EXPECT_EQ(context.Calls(),
              std::vector<std::string>({"GetPen()", "SetPen(3, 2, 2, rgb(0000,0000,0000))",
                                        "FrameRect([0 0 30 20])",
                                        "SetPen(1, 0, 1, rgb(1111,2222,3333))"}));
    context.ClearCalls();
    candidate->SetDrawFrame(false);
    candidate->DrawContent(&context, TKRRect(0, 0, 30, 20));
    EXPECT_TRUE(context.Calls().empty());
}

TEST(DropCandidate, DragImageAndNone)
{
    TKRCountedPtr<TKFDropCandidate> candidate;
    KFNewDropCandidate(candidate);
    TKRUIImageDisplay display;
    display.SetMode(3);
    display.SetTransparency(0.5f);
    candidate->SetDragImage(&display);
    EXPECT_TRUE(candidate->GetImageDisplay().Equals(display));
    candidate->SetDragImage(nullptr);
    EXPECT_TRUE(candidate->GetImageDisplay().Equals(TKRUIImageDisplay()));
}

TEST(DropCandidate, FlavorListContains)
{
    TKRArray<uint32_t> list;
    Fill(list, {KFCode("text"), KFCode("PDrg")});
    const TKRArray<uint32_t> none;
    const struct {
        const TKRArray<uint32_t>* list;
        uint32_t flavor;
        bool contained;
    } cases[] = {
        {&list, KFCode("text"), true},  {&list, KFCode("PDrg"), true},
        {&list, KFCode("PIDs"), false}, {&list, KFCode("****"), false},
        {&none, KFCode("text"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KFFlavorListContains(*c.list, c.flavor), c.contained) << Code(c.flavor);
}

// ---- the zoom back

// Each frame with the scripted tick it was drawn at.
class StampingContext : public KRRecordingContext {
public:
    explicit StampingContext(KRScriptedInput& input) : fInput(input) {}
    void FrameRect(const TKRRect& rect) override
    {
        stamps.push_back(fInput.now);
        KRRecordingContext::FrameRect(rect);
    }
    std::vector<uint32_t> stamps;

private:
    KRScriptedInput& fInput;
};

TEST(ZoomRects, FiveStepsEachTakingTheFrameBeforeOffWithThreeTicksBetween)
{
    KRScriptedInput input;
    input.now = 100;
    input.tickStep = 1;
    StampingContext context(input);
    KFZoomRects(&context, TKRRect(0, 0, 100, 100), TKRRect(100, 100, 200, 200));
    std::vector<std::string> expected = {"SetPen(3, 2, 1, rgb(0000,0000,0000))"};
    for (int at : {10, 25, 10, 50, 25, 75, 50, 90, 75, 90}) {
        const std::string a = std::to_string(at), b = std::to_string(at + 100);
        expected.push_back("FrameRect([" + a + " " + a + " " + b + " " + b + "])");
    }
    expected.push_back("SetDefaultPen()");
    // What the default pen does inside the context comes after.
    std::vector<std::string> calls = context.Calls();
    ASSERT_GE(calls.size(), expected.size());
    calls.resize(expected.size());
    EXPECT_EQ(calls, expected);
    // Frames drawn together share a tick; between the groups at least 3 ticks pass.
    const std::vector<size_t> groupStarts = {0, 1, 3, 5, 7, 9};
    ASSERT_EQ(context.stamps.size(), 10u);
    for (size_t g = 0; g < groupStarts.size(); ++g) {
        const size_t end = g + 1 < groupStarts.size() ? groupStarts[g + 1] : 10;
        for (size_t i = groupStarts[g]; i < end; ++i)
            EXPECT_EQ(context.stamps[i], context.stamps[groupStarts[g]]) << i;
        if (g > 0) {
            EXPECT_GE(context.stamps[groupStarts[g]] - context.stamps[groupStarts[g - 1]], 3u) << g;
        }
    }
}

TEST(ZoomRects, ShrinkingAndFarApartRectangles)
{
    KRScriptedInput input;
    input.tickStep = 1;
    KRRecordingContext context;
    // Truncation toward zero: -45 / 10 is -4.
    KFZoomRects(&context, TKRRect(50, 50, 95, 95), TKRRect(50, 50, 50, 50));
    std::vector<std::string> frames = context.CallsNamed("FrameRect");
    ASSERT_EQ(frames.size(), 10u);
    EXPECT_EQ(frames[0], "FrameRect([50 50 91 91])");
    EXPECT_EQ(frames[9], "FrameRect([50 50 55 55])");

    // 9 x d does not fit 32 bits here; the frames still lie between the two.
    context.ClearCalls();
    KFZoomRects(&context, TKRRect(-2000000000, 0, -1999999990, 10),
                TKRRect(2000000000, 0, 2000000010, 10));
    frames = context.CallsNamed("FrameRect");
    ASSERT_EQ(frames.size(), 10u);
    EXPECT_EQ(frames[9], "FrameRect([1600000000 0 1600000010 10])");
}

// ---- the drag action

// Logs the drag over it with its local points, offers its drop area (or refuses
// without one), and logs being brought forward.
class DragWindow : public KFFakeWindowPart {
public:
    static void Create(TKRCountedPtr<DragWindow>& out, const char* name, TestLog& log,
                       const TKRRect& screen)
    {
        TKRCountedPtrOut<DragWindow>(&out).AdoptNew(new DragWindow(name, log));
        out->SetSize(TKRPoint(screen.right - screen.left, screen.bottom - screen.top), false,
                     false);
        out->Adopted()->client = screen;
    }

    void TrackDragOver(const TKRPoint& point, const TKRPoint& previousPoint,
                       const TKRArray<uint32_t>& flavors, int32_t phase) override
    {
        fLog.push_back(fName + " " + std::to_string(phase) + " " + P(point) + " " +
                       P(previousPoint) + " " + std::to_string(flavors.GetCount()));
        if (onDrag)
            onDrag();
        KFFakeWindowPart::TrackDragOver(point, previousPoint, flavors, phase);
    }
    void OfferDropArea(const TKRPoint&, TKFDropCandidate*, uint32_t& flavor,
                       TKRCountedPtr<TKFDropArea>* out, bool& accept) override
    {
        accept = accepts;
        if (!area)
            return;
        *out = area.Get();
        flavor = KFCode("text");
    }
    bool CanBeTarget() override { return active; }
    void Show(bool show, bool activate) override
    {
        fLog.push_back(fName + " show " + std::to_string(show) + std::to_string(activate));
    }

    TKRCountedPtr<TKFDropArea> area;
    bool accepts = true;
    bool active = false;
    std::function<void()> onDrag;

private:
    DragWindow(const char* name, TestLog& log) : fName(name), fLog(log) {}
    std::string fName;
    TestLog& fLog;
};

class LoggingDropArea : public TKFDropArea {
public:
    LoggingDropArea(TKFLeafPart* owner, const char* name, TestLog& log)
        : TKFDropArea(owner), fName(name), fLog(log)
    {
    }
    void DropAreaHighlight(bool on) override { fLog.push_back(fName + (on ? " on" : " off")); }
    void DropAreaAccept(TKFDropCandidate*, uint32_t flavor, bool move,
                        const TKRPoint& point) override
    {
        fLog.push_back(fName + " accept " + Code(flavor) + " move " + std::to_string(move) + " " +
                       P(point));
    }

private:
    std::string fName;
    TestLog& fLog;
};

class LoggingCandidate : public TKFDropCandidate {
public:
    explicit LoggingCandidate(TestLog& log) : fLog(log) {}
    void SetShown(bool shown, bool deep) override
    {
        if (shown != IsShown())
            fLog.push_back(shown ? "candidate shown" : "candidate hidden");
        TKFDropCandidate::SetShown(shown, deep);
    }

private:
    TestLog& fLog;
};

// A real desktop on a fake platform window whose drawing context is the test's.
class RecordingDesktop : public TKFDesktopWindow {
public:
    RecordingDesktop(const TKRRect& client, IKRGraphicContext* context)
        : TKFDesktopWindow(KFNewFakeDesktopPlatformWindow(client), 0), fContext(context)
    {
    }
    void GetDrawingContext(TKRCountedPtr<IKRGraphicContext>& out) override
    {
        TKRCountedPtrOut<IKRGraphicContext>(&out).Assign(fContext);
    }
    // Before the test's context goes.
    void Forget() { fContext = nullptr; }

private:
    IKRGraphicContext* fContext;
};

// The drag's cursors, each a 'CURS' resource of the application.
const int32_t kDragCursors[] = {KFCursorDragCopy, KFCursorDragRefused, KFCursorDragCopyRefused,
                                KFCursorDragNoArea, KFCursorDragNoDrop};

std::vector<KRCursorHandle>* g_cursorSets = nullptr;

KRCursorHandle ArrowHandle() { return reinterpret_cast<KRCursorHandle>(uintptr_t(0x1000)); }

const KRCursorSystemCalls g_recordingCursorCalls = {
    [](KRStandardCursor which) {
        return which == KRStandardCursor::Arrow
                   ? ArrowHandle()
                   : reinterpret_cast<KRCursorHandle>(uintptr_t(0x2000 + int(which)));
    },
    [](KRCursorHandle cursor) {
        g_cursorSets->push_back(cursor);
        return KRCursorHandle(nullptr);
    },
    []() { return KRCursorHandle(nullptr); },
    [](bool) { return int32_t(0); },
};

// Window A covers (100, 100)-(400, 400) of the screen, window B (500, 100)-(800, 400);
// the desktop's own coordinates start at (20, 10) of the screen. The drag starts at
// (150, 150) in A, from a candidate at (140, 140)-(160, 160) on the screen.
class DragAndDrop : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        ResourceFileBuilder resources;
        for (int32_t id : kDragCursors)
            resources.Add(KRCursorResourceType, static_cast<int16_t>(id),
                          std::vector<uint8_t>(KRCursorRecordBytes, 0xFF));
        OpenResources(resources);
        KRDisposeCursors();
        g_cursorSets = &cursorSets;
        cursorsBefore = KRSetCursorSystemCalls(&g_recordingCursorCalls);

        TKRCountedPtrOut<RecordingDesktop>(&desktop).AdoptNew(
            new RecordingDesktop(TKRRect(20, 10, 1020, 810), &desktopContext));
        KFSetDesktopWindow(desktop);
        DragWindow::Create(a, "A", log, TKRRect(100, 100, 400, 400));
        DragWindow::Create(b, "B", log, TKRRect(500, 100, 800, 400));
        desktop->AddWindowToLayer(KFLayerDocument, a);
        desktop->AddWindowToLayer(KFLayerDocument, b);
        TKRCountedPtrOut<LoggingCandidate>(&candidate).AdoptNew(new LoggingCandidate(log));
        candidate->SetDelegate(&delegate);
        delegate.fFlavors.Append(KFCode("text"));
        input.tickStep = 1;
        event.globalWhere = kAnchor;
    }
    void TearDown() override
    {
        KFSetDesktopWindow(nullptr);
        a->area = nullptr;
        b->area = nullptr;
        candidate = nullptr;
        desktop->RemoveWindow(a);
        desktop->RemoveWindow(b);
        a->Close();
        b->Close();
        desktop->Forget();
        desktop->Close();
        a = b = nullptr;
        desktop = nullptr;
        KRSetCursorSystemCalls(cursorsBefore);
        KRDisposeCursors();
        g_cursorSets = nullptr;
        ApplicationTest::TearDown();
    }

    // The button is held for one poll per point and then released.
    void Drag(const std::vector<TKRPoint>& points, bool visible = false,
              const TKRRect& startBounds = TKRRect(140, 140, 160, 160))
    {
        input.buttons.assign(points.size(), true);
        input.buttons.push_back(false);
        input.positions = points;
        input.buttonReads = input.positionReads = input.modifierReads = 0;
        TKFDragAndDropAction* drag =
            new TKFDragAndDropAction(candidate, &event, startBounds, kTolerance, visible);
        EXPECT_EQ(candidate->GetParentLeafPtr(), desktop.Get());
        // The driver deletes the action when the button goes up.
        try {
            EXPECT_EQ(app->TrackMouseAction(kAnchor, 1, 1, drag), nullptr);
        } catch (const TKRException& e) {
            ADD_FAILURE() << std::hex << e.GetCode() << " " << e.GetSourceFile() << ":" << std::dec
                          << e.GetLine();
        }
        EXPECT_EQ(candidate->GetParentLeafPtr(), nullptr);
    }
    TKRCountedPtr<TKFDropArea> Area(DragWindow* owner, const char* name)
    {
        TKRCountedPtr<TKFDropArea> area;
        TKRCountedPtrOut<TKFDropArea>(&area).AdoptNew(new LoggingDropArea(owner, name, log));
        return area;
    }
    // The frames drawn on the desktop with the zoom's pen (the candidate draws its own
    // with a wider one).
    std::vector<std::string> ZoomFrames()
    {
        std::vector<std::string> frames;
        bool zoomPen = false;
        for (const std::string& call : desktopContext.Calls()) {
            if (call.rfind("SetPen(", 0) == 0 || call == "SetDefaultPen()")
                zoomPen = call.rfind("SetPen(3, 2, 1,", 0) == 0;
            else if (zoomPen && call.rfind("FrameRect(", 0) == 0)
                frames.push_back(call);
        }
        return frames;
    }
    // The cursors set, as kinds: the arrow, or the id of a drag cursor.
    std::vector<int32_t> Cursors()
    {
        std::vector<int32_t> kinds;
        for (KRCursorHandle handle : cursorSets) {
            int32_t kind = 0;
            if (handle == ArrowHandle())
                kind = KRCursorArrow;
            for (int32_t id : kDragCursors) {
                TKRCursor* cursor = KRGetCursor(id);
                if (cursor && handle == static_cast<TWIN_KRCursor*>(cursor)->GetHandle())
                    kind = id;
            }
            kinds.push_back(kind);
        }
        return kinds;
    }

    static constexpr TKRPoint kAnchor = TKRPoint(150, 150);
    static constexpr TKRRect kTolerance = TKRRect(148, 148, 153, 153);

    KRScriptedInput input;
    TestLog log;
    LoggingDelegate delegate{log};
    TKRPlatformEvent event;
    KRRecordingContext desktopContext;
    TKRCountedPtr<RecordingDesktop> desktop;
    TKRCountedPtr<DragWindow> a;
    TKRCountedPtr<DragWindow> b;
    TKRCountedPtr<LoggingCandidate> candidate;
    std::vector<KRCursorHandle> cursorSets;
    const KRCursorSystemCalls* cursorsBefore = nullptr;
};

TEST_F(DragAndDrop, ReleasedInsideTheToleranceIsAClick)
{
    Drag({TKRPoint(151, 151), TKRPoint(152, 149)});
    EXPECT_EQ(log, TestLog({"candidate hidden", "drag started", "clicked", "drag ended 0"}));
    EXPECT_EQ(Cursors(), std::vector<int32_t>({KRCursorArrow}));
    EXPECT_TRUE(ZoomFrames().empty());
}

// Shown from the start, the same release is a drag that ends over no drop area.
TEST_F(DragAndDrop, ACandidateCreatedVisibleIsDraggedFromTheStart)
{
    Drag({TKRPoint(151, 151)}, true);
    EXPECT_EQ(log, TestLog({"drag started", "A 2 (51 51) (50 50) 1", "A 1 (51 51) (51 51) 1",
                            "drag ended 0"}));
    EXPECT_EQ(Cursors(), std::vector<int32_t>({KFCursorDragNoArea, KRCursorArrow}));
    // The zoom back runs from where the candidate was let go.
    const std::vector<std::string> frames = ZoomFrames();
    ASSERT_EQ(frames.size(), 10u);
    EXPECT_EQ(frames[0], "FrameRect([141 141 161 161])");
}

TEST_F(DragAndDrop, FromOneWindowToAnotherTheFirstLeavesAndTheSecondEnters)
{
    Drag({TKRPoint(200, 200), TKRPoint(210, 210), TKRPoint(600, 200), TKRPoint(610, 210)});
    EXPECT_EQ(log,
              TestLog({"candidate hidden", "drag started", "candidate shown",
                       "A 2 (100 100) (50 50) 1", "A 2 (110 110) (100 100) 1",
                       "A 1 (500 100) (110 110) 1", "B 0 (100 100) (-290 110) 1",
                       "B 2 (110 110) (100 100) 1", "B 1 (110 110) (110 110) 1", "drag ended 0"}));
    EXPECT_EQ(Cursors(),
              std::vector<int32_t>({KFCursorDragNoArea, KFCursorDragNoArea, KFCursorDragNoArea,
                                    KFCursorDragNoArea, KRCursorArrow}));
}

// The candidate follows the mouse from where it started, in the desktop's coordinates.
TEST_F(DragAndDrop, TheCandidateFollowsTheMouse)
{
    std::vector<TKRRect> seen;
    a->onDrag = [&] {
        TKRRect r;
        candidate->GetBoundsInParent(r);
        seen.push_back(r);
    };
    Drag({TKRPoint(200, 200), TKRPoint(230, 215)});
    // Each step moves it after the window was told.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], TKRRect(120, 130, 140, 150));
    EXPECT_EQ(seen[1], TKRRect(170, 180, 190, 200));
    TKRRect last;
    candidate->GetBoundsInParent(last);
    EXPECT_EQ(last, TKRRect(200, 195, 220, 215));
}

TEST_F(DragAndDrop, RestingOverAnInactiveWindowBringsItForward)
{
    const TKRPoint p(200, 200);
    auto offset = [&](int32_t dx, int32_t dy) { return TKRPoint(p.x + dx, p.y + dy); };
    const struct {
        const char* name;
        std::vector<TKRPoint> points;
        std::vector<uint32_t> ticks; // at each step
        bool active;
        bool forward;
    } cases[] = {
        {"31 ticks", {p, p, p}, {1000, 1010, 1031}, false, true},
        {"30 ticks are not past", {p, p, p}, {1000, 1010, 1030}, false, false},
        {"2 left and up keep the timer",
         {p, offset(-2, -2), offset(-2, -2)},
         {1000, 1010, 1031},
         false,
         true},
        {"2 right starts it again",
         {p, offset(2, 0), offset(2, 0)},
         {1000, 1010, 1031},
         false,
         false},
        {"2 down starts it again",
         {p, offset(0, 2), offset(0, 2)},
         {1000, 1010, 1031},
         false,
         false},
        {"1 right and down keep the timer",
         {p, offset(1, 1), offset(1, 1)},
         {1000, 1010, 1031},
         false,
         true},
        {"an active window stays", {p, p, p}, {1000, 1010, 1031}, true, false},
    };
    for (const auto& c : cases) {
        log.clear();
        a->active = c.active;
        size_t step = 0;
        a->onDrag = [&] {
            if (step < c.ticks.size())
                input.now = c.ticks[step++];
        };
        Drag(c.points, false, TKRRect(0, 0, 0, 0));
        const bool forward = std::find(log.begin(), log.end(), "A show 11") != log.end();
        EXPECT_EQ(forward, c.forward) << c.name;
    }
}

// The cursor over a drop area comes from the table, set again when the copy key
// changes; over none it says whether the window refused.
TEST_F(DragAndDrop, CursorsAndTheCopyKey)
{
    const bool up = false, down = true;
    const struct {
        const char* name;
        bool area;
        bool accepts;
        std::vector<bool> copy; // read once a step, then at the drop
        std::vector<int32_t> cursors;
        const char* drop;
    } cases[] = {
        {"accepted", true, true, {up, up, up}, {KRCursorArrow, KRCursorArrow}, "move 1"},
        {"accepted, copy key",
         true,
         true,
         {down, down, down},
         {KFCursorDragCopy, KRCursorArrow},
         "move 0"},
        {"copy key pressed on the way",
         true,
         true,
         {up, down, down},
         {KRCursorArrow, KFCursorDragCopy, KRCursorArrow},
         "move 0"},
        // A refusing area is no drop target: the release drops nothing.
        {"refused", true, false, {up, up, up}, {KFCursorDragRefused, KRCursorArrow}, nullptr},
        {"refused, copy key",
         true,
         false,
         {down, down, down},
         {KFCursorDragCopyRefused, KRCursorArrow},
         nullptr},
        {"no area",
         false,
         true,
         {up, up},
         {KFCursorDragNoArea, KFCursorDragNoArea, KRCursorArrow},
         nullptr},
        {"no area, refused",
         false,
         false,
         {down, down},
         {KFCursorDragNoDrop, KFCursorDragNoDrop, KRCursorArrow},
         nullptr},
    };
    for (const auto& c : cases) {
        log.clear();
        cursorSets.clear();
        a->area = c.area ? Area(a, "area") : TKRCountedPtr<TKFDropArea>();
        a->accepts = c.accepts;
        input.modifiers.clear();
        for (bool copy : c.copy) {
            KRModifierState state;
            state.control = copy;
            input.modifiers.push_back(state);
        }
        Drag({TKRPoint(200, 200), TKRPoint(210, 210)}, false, TKRRect(0, 0, 0, 0));
        EXPECT_EQ(Cursors(), c.cursors) << c.name;
        const std::string drop =
            c.drop ? std::string("area accept text ") + c.drop + " (110 110)" : std::string();
        const bool dropped = std::find(log.begin(), log.end(), drop) != log.end();
        EXPECT_EQ(dropped, c.drop != nullptr) << c.name;
        EXPECT_EQ(log.back(), std::string("drag ended ") + (c.drop ? "1" : "0")) << c.name;
        // A refusing window hides the candidate, which then stays where it started.
        TKRRect bounds;
        candidate->GetBoundsInParent(bounds);
        EXPECT_EQ(bounds.left == 40 && bounds.top == 50, c.accepts) << c.name;
    }
}

// The area under the mouse is highlighted while it is the target; the drop goes to
// the last one with the point in its owner's coordinates, the candidate hidden first.
TEST_F(DragAndDrop, DropAreasAreHighlightedInTurnAndTheLastTakesTheDrop)
{
    a->area = Area(a, "area A");
    b->area = Area(b, "area B");
    Drag({TKRPoint(200, 200), TKRPoint(210, 210), TKRPoint(600, 200), TKRPoint(620, 230)});
    EXPECT_EQ(log, TestLog({"candidate hidden", "drag started", "candidate shown",
                            "A 2 (100 100) (50 50) 1", "area A on", "A 2 (110 110) (100 100) 1",
                            "A 1 (500 100) (110 110) 1", "B 0 (100 100) (-290 110) 1", "area A off",
                            "area B on", "B 2 (120 130) (100 100) 1", "B 1 (120 130) (120 130) 1",
                            "area B off", "candidate hidden", "area B accept text move 1 (120 130)",
                            "drag ended 1"}));
    EXPECT_TRUE(ZoomFrames().empty());
}

// An area that accepted and then refuses stops being the target: its highlight goes,
// the release drops nothing, and the candidate hears that nothing was dropped.
TEST_F(DragAndDrop, AnAreaThatRefusesIsNotTheTargetAndGetsNoDrop)
{
    a->area = Area(a, "area A");
    const struct {
        const char* name;
        std::vector<bool> answers; // the area's answer at each step
        bool dropped;
    } cases[] = {
        {"accepts throughout", {true, true, true}, true},
        {"refuses at the last step", {true, true, false}, false},
        {"refuses, then accepts again", {true, false, true}, true},
        {"refuses throughout", {false, false, false}, false},
    };
    for (const auto& c : cases) {
        log.clear();
        desktopContext.ClearCalls();
        size_t step = 0;
        a->onDrag = [&] {
            if (step < c.answers.size())
                a->accepts = c.answers[step++];
        };
        Drag({TKRPoint(200, 200), TKRPoint(210, 210), TKRPoint(220, 220)});
        const auto count = [&](const char* entry) {
            return std::count(log.begin(), log.end(), std::string(entry));
        };
        EXPECT_EQ(count("area A accept text move 1 (120 120)"), c.dropped ? 1 : 0) << c.name;
        EXPECT_EQ(log.back(), std::string("drag ended ") + (c.dropped ? "1" : "0")) << c.name;
        // Every highlight is taken off again.
        EXPECT_EQ(count("area A on"), count("area A off")) << c.name;
        // A drag that drops nothing zooms back to where it began.
        EXPECT_EQ(ZoomFrames().size(), c.dropped ? 0u : 10u) << c.name;
        a->onDrag = nullptr;
        a->accepts = true;
    }
}

// Leaving every drop area takes the highlight off; the drag then ends in a zoom back
// from where the candidate was let go, or in nothing without start bounds.
TEST_F(DragAndDrop, OverNoDropAreaTheCandidateZoomsBack)
{
    a->area = Area(a, "area A");
    Drag({TKRPoint(200, 200), TKRPoint(450, 200), TKRPoint(460, 210)});
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string("area A on")), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string("area A off")), 1);
    EXPECT_EQ(log.back(), "drag ended 0");
    const std::vector<std::string> frames = ZoomFrames();
    ASSERT_EQ(frames.size(), 10u);
    // From (450, 200)-(470, 220) back to (140, 140)-(160, 160).
    EXPECT_EQ(frames[0], "FrameRect([419 194 439 214])");
    EXPECT_EQ(frames[9], "FrameRect([171 146 191 166])");

    desktopContext.ClearCalls();
    Drag({TKRPoint(200, 200), TKRPoint(450, 200)}, false, TKRRect(0, 0, 0, 0));
    EXPECT_TRUE(ZoomFrames().empty());
}

TEST_F(DragAndDrop, NoHighlightBeforeTheDragHasStarted)
{
    TKRCountedPtr<TKFDropArea> area = Area(a, "area");
    {
        TKFDragAndDropAction hidden(candidate, &event, TKRRect(0, 0, 0, 0), kTolerance, false);
        hidden.SetDropAreaHighlight(area, true);
        TKFDragAndDropAction shown(candidate, &event, TKRRect(0, 0, 0, 0), kTolerance, true);
        shown.SetDropAreaHighlight(area, true);
    }
    EXPECT_EQ(log, TestLog({"candidate hidden", "candidate shown", "area on"}));
    EXPECT_EQ(candidate->GetParentLeafPtr(), nullptr);
}

TEST_F(DragAndDrop, ACandidateAndADesktopWindowAreRequired)
{
    const struct {
        const char* name;
        bool candidate;
        bool desktop;
        int32_t line;
    } cases[] = {{"no candidate", false, true, 90}, {"no desktop", true, false, 102}};
    for (const auto& c : cases) {
        KFSetDesktopWindow(c.desktop ? desktop.Get() : nullptr);
        try {
            TKFDragAndDropAction drag(c.candidate ? candidate.Get() : nullptr, &event,
                                      TKRRect(0, 0, 0, 0), kTolerance, false);
            ADD_FAILURE() << c.name;
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), KRErrBadParameter) << c.name;
            EXPECT_STREQ(e.GetSourceFile(), "krf/KFDragDrop") << c.name;
            EXPECT_EQ(e.GetLine(), c.line) << c.name;
        }
        EXPECT_EQ(candidate->GetParentLeafPtr(), nullptr) << c.name;
    }
}

} // namespace
