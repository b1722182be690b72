// One step of a resize by a handle in the visual editor, with 50 of 1,000 parts
// selected, against one plain redraw of the same window, in the same run: the step
// changes the selected parts' bounds, invalidates their frames and redraws what that
// invalidated, through the window's back buffer on an offscreen. The step should cost
// less than twice the plain redraw. Medians of 21 runs, interleaved.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "KRBenchTiming.h"
// The part classes' GetClassName, not the system's.
#undef GetClassName
#include "KFOffscreenBenchWindow.h"
#include "KRException.h"
#include "KRPlatform.h"
#include "KRTranscoder.h"
#include "KRstrstream.h"
#include "controls/KFStaticTextPart.h"
#include "editors/parteditors/QMPartKind.h"
#include "editors/visual/QMPartBoundsActions.h"
#include "editors/visual/QMWindowPartEditor.h"
#include "parts/KFNodePart.h"
#include "parts/KFPartRegistry.h"

namespace {

constexpr int32_t kWidth = 820;
constexpr int32_t kHeight = 620;
constexpr int32_t kColumns = 40;
constexpr int32_t kParts = 1000;
constexpr int32_t kSelectedEvery = 20;
constexpr int kRuns = 21;

using krbench::Median;
using krbench::Now;

class BenchWindow : public KFOffscreenBenchWindow {
public:
    BenchWindow() : KFOffscreenBenchWindow(kWidth, kHeight) {}
};

// A root of 1,000 labels of 16 x 18 in rows of 40.
std::string Tree()
{
    TKRCountedPtr<TKFNodePart> root;
    TKFNodePart::Create(root);
    root->SetBounds(TKRRect(0, 0, kColumns * 20, (kParts / kColumns) * 22), false, false);
    for (int32_t i = 0; i < kParts; ++i) {
        TKRCountedPtr<TKFStaticTextPart> label;
        TKFStaticTextPart::Create(label);
        label->SetPartID(i + 1);
        const int32_t x = (i % kColumns) * 20, y = (i / kColumns) * 22;
        label->SetBounds(TKRRect(x, y, x + 16, y + 18), false, false);
        root->AddChild(label.Get());
    }
    TKRstrstream out(KRTranscoderMacRoman);
    KFWritePartToStream(out, root.Get());
    return std::string(reinterpret_cast<const char*>(out.GetStart()), size_t(out.GetOffset()));
}

} // namespace

int Run()
{

    KFBenchScreen screen(kWidth, kHeight);
    if (!screen.context) {
        std::printf("no context on an offscreen\n");
        return 1;
    }
    TKRCountedPtr<BenchWindow> host;
    TKRCountedPtrOut<BenchWindow>(&host).AdoptNew(new BenchWindow);
    host->ShowOn(screen.context);
    TKRCountedPtr<TQMWindowPartEditorInterface> editor;
    TKRCountedPtrOut<TQMWindowPartEditorInterface>(&editor).AdoptNew(
        new TQMWindowPartEditorInterface);
    host->AddChild(editor.Get());
    editor->SetBounds(TKRRect(0, 0, kWidth, kHeight), false, false);
    editor->SetShown(true, false);
    const std::string tree = Tree();
    // The reader makes each part through its part kind.
    QMCreatePartKinds();
    editor->LoadData(tree.data(), uint32_t(tree.size()));
    auto* root = dynamic_cast<TKFNodePart*>(editor->GetEditedRoot());
    if (!root || root->GetChildCount() != uint32_t(kParts)) {
        std::printf("the tree did not load\n");
        return 1;
    }
    QMPartSelection selection;
    for (int32_t i = 0; i < kParts; i += kSelectedEvery)
        selection.Add(QMSelectionEntry(root->GetChildren()[uint32_t(i)]));
    selection.UpdateAncestorFlags();
    editor->SetSelection(selection);
    TKFLeafPart* clicked = selection[0].part.Get();

    const TKRRect everything(0, 0, kWidth, kHeight);
    TKRRect drawn;
    drawn.SetUnionStart();
    host->InvalidateRect(everything);
    host->RedrawPendingRegion(true, false, drawn);
    // The bottom-right handle of the first selected part, in the window's coordinates.
    TKRRect corner;
    clicked->GetLocalBounds(corner);
    clicked->LocalToScreenRect(corner);
    editor->ScreenToLocalRect(corner);
    TKRPoint press(corner.right - 1, corner.bottom - 1);
    auto* tracker = new QMResizeTracker(editor.Get(), editor->GetSelection(), clicked,
                                        QMHandleBottomRight, press);
    TKRPoint first = press, previous = press;
    auto step = [&](int32_t run) {
        TKRPoint current(press.x + (run % 2 ? 0 : 2), press.y + (run % 2 ? 0 : 2));
        const double t0 = Now();
        tracker->TrackMouse(1, first, previous, current, true);
        host->RedrawPendingRegion(true, false, drawn);
        previous = current;
        return Now() - t0;
    };
    auto redraw = [&] {
        const double t0 = Now();
        host->InvalidateRect(everything);
        host->RedrawPendingRegion(true, false, drawn);
        return Now() - t0;
    };
    std::vector<double> steps, redraws;
    for (int run = 0; run < kRuns; ++run) {
        steps.push_back(step(run));
        redraws.push_back(redraw());
    }
    const double s = Median(steps), r = Median(redraws);
    TKRRect last;
    clicked->GetBoundsInParent(last);
    std::printf("the visual editor in a %d x %d window, %d labels, %d selected, back buffer on "
                "an offscreen\n",
                kWidth, kHeight, kParts, kParts / kSelectedEvery);
    std::printf("one resize step by a handle, redrawn: %.3f ms\n", s * 1000.0);
    std::printf("one plain redraw of the window: %.3f ms\n", r * 1000.0);
    std::printf("the clicked part after the last step: %d x %d (16 x 18 before)\n",
                last.right - last.left, last.bottom - last.top);
    std::printf("ratio step / redraw: %.3f (under 2)\n", s / r);
    delete tracker;
    editor->Close();
    host->Close();
    return 0;
}

int main()
{
    KRInitPlatform();
    try {
        return Run();
    } catch (const TKRException& e) {
        std::printf("raised %08x at %s:%d\n", unsigned(e.GetCode()), e.GetSourceFile(),
                    int(e.GetLine()));
        return 1;
    }
}
