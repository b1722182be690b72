// One character typed into line 500 of a field of 1,000 lines of 60 characters that
// fills a scroll part of 400 x 300 in a framework window, the view scrolled to that
// line: the edit with the redraw of what it invalidated, against one redraw of the
// whole view, in the same run, through the window's back buffer on an offscreen.
// The first should cost at most 0.3 of the second. Medians of 21 runs, interleaved.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "KRBenchTiming.h"
// The part classes' GetClassName, not the system's.
#undef GetClassName
#include "KFOffscreenBenchWindow.h"
#include "KROffscreen.h"
#include "KRPlatform.h"
#include "KRTranscoder.h"
#include "KRstrstream.h"
#include "controls/KFEditTextPart.h"
#include "lists/KFScrollPart.h"
#include "parts/KFPartRegistry.h"
#include "windows/KFWindow.h"

namespace {

constexpr int32_t kWidth = 400;
constexpr int32_t kHeight = 300;
constexpr int kLines = 1000;
constexpr int kLineLength = 60;
constexpr int kTypedLine = 500;
constexpr int kTypedColumn = 20;
constexpr int kRuns = 21;

using krbench::Median;
using krbench::Now;

// Notes what the parts invalidate.
class BenchWindow : public KFOffscreenBenchWindow {
public:
    BenchWindow() : KFOffscreenBenchWindow(kWidth, kHeight) {}
    void InvalidateRect(const TKRRect& rect) override
    {
        invalidated.push_back(rect);
        TKFWindow::InvalidateRect(rect);
    }
    std::vector<TKRRect> invalidated;
};

// A field of several lines, as a record makes one.
TKRCountedPtr<TKFEditTextPart> MultiLineField()
{
    std::string record =
        "PCls {\r\nClsN \"TKFEditTextPart\"\r\nPExt ''''\r\nRClN "
        "\"TKFEditTextPart\"\r\nETxt {\r\nTInf {\r\nMaxS 100000\r\nMLin 1\r\n}\r\n}\r\n}\r\n";
    TKRstrstreamFromBuffer in(&record[0], int32_t(record.size()), KRTranscoderUTF8, 1);
    TKRCountedPtr<TKFLeafPart> part;
    KFReadPartFromStream(in, part);
    return TKRCountedPtr<TKFEditTextPart>(static_cast<TKFEditTextPart*>(part.Get()));
}

std::string Text()
{
    std::string text;
    for (int line = 0; line < kLines; ++line) {
        if (line)
            text += '\r';
        for (int i = 0; i < kLineLength; ++i)
            text += char('a' + (line + i) % 26);
    }
    return text;
}

} // namespace

int main()
{
    KRInitPlatform();
    KFBenchScreen screen(kWidth, kHeight);
    if (!screen.context) {
        std::printf("no context on an offscreen\n");
        return 1;
    }

    TKRCountedPtr<BenchWindow> window;
    TKRCountedPtrOut<BenchWindow>(&window).AdoptNew(new BenchWindow);
    window->ShowOn(screen.context);
    TKRCountedPtr<TKFScrollPart> scroll;
    TKFScrollPart::Create(scroll);
    scroll->SetBounds(TKRRect(0, 0, kWidth, kHeight), false, false);
    window->AddChild(scroll);
    TKRCountedPtr<TKFEditTextPart> field = MultiLineField();
    if (!field || !field->IsMultiLine()) {
        std::printf("no field of several lines\n");
        return 1;
    }
    scroll->AddChild(field);
    field->SetBounds(TKRRect(0, 0, kWidth, kHeight), false, false);
    field->SetValueAsString(TKRDynamicString(Text().c_str()), false);
    field->FitToText();

    TKRRect everything;
    everything.SetUnionStart();
    const TKRRect view(0, 0, kWidth, kHeight);
    TKRCountedPtr<IKRGraphicContext> measuring;
    field->GetDrawingContext(measuring);
    const int32_t lineHeight = field->GetLineHeight(measuring);
    measuring = nullptr;
    // The typed line in the middle of the view.
    scroll->ScrollBy(TKRPoint(0, 2 + (kTypedLine - 1) * lineHeight - kHeight / 2), false, false);
    uint32_t start = 0, end = 0;
    field->GetLineRange(kTypedLine, start, end);
    window->InvalidateRect(view);
    window->RedrawPendingRegion(true, false, everything);

    std::vector<double> edits, redraws;
    int64_t invalidated = 0;
    for (int run = 0; run < kRuns; ++run) {
        const uint32_t at = start + kTypedColumn + uint32_t(run);
        field->SetSelection(at, at, at, false);
        window->RedrawPendingRegion(true, false, everything);
        TKRPlatformEvent key;
        key.kind = 19;
        key.character = 'x';
        window->invalidated.clear();
        double t0 = Now();
        field->HandleCommandKey(&key);
        window->RedrawPendingRegion(true, false, everything);
        edits.push_back(Now() - t0);
        invalidated = 0;
        for (TKRRect r : window->invalidated)
            if (r.Intersect(view, true))
                invalidated += int64_t(r.right - r.left) * (r.bottom - r.top);

        t0 = Now();
        window->InvalidateRect(view);
        window->RedrawPendingRegion(true, false, everything);
        redraws.push_back(Now() - t0);
    }
    const double edit = Median(edits), redraw = Median(redraws);
    uint32_t lineStart = 0, lineEnd = 0;
    field->GetLineRange(kTypedLine, lineStart, lineEnd);
    std::printf("a field of %d lines of %d characters filling a scroll part of %d x %d, back "
                "buffer on an offscreen\n",
                kLines, kLineLength, kWidth, kHeight);
    std::printf("one character typed into line %d and what it invalidated redrawn: %.3f ms\n",
                kTypedLine, edit * 1000.0);
    std::printf("the whole view redrawn: %.3f ms\n", redraw * 1000.0);
    std::printf("the key invalidated %lld of the view's %d pixels; line %d now %u characters\n",
                (long long)invalidated, kWidth * kHeight, kTypedLine, lineEnd - lineStart);
    std::printf("ratio typing / whole view: %.3f (at most 0.3)\n", edit / redraw);
    window->Close();
    return 0;
}
