#include "controls/KFCurvePart.h"

#include <cmath>

#include "KRException.h"
#include "KRGraphicContext.h"
#include "KROffscreen.h"
#include "controls/KFCurveEditorPart.h"
#include "controls/KFStaticTextPart.h"
#include "core/KFCode.h"
#include "parts/KFPartRegistry.h"
#include "parts/KFSchemeColor.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFDialogoidPart.h"

namespace {

constexpr float kBalanceBias = 0.1f;

// The editor's window while it is open: whatever was built is closed when the
// activation ends, whichever way it ends.
class TEditorWindow {
public:
    TEditorWindow() = default;
    TEditorWindow(const TEditorWindow&) = delete;
    TEditorWindow& operator=(const TEditorWindow&) = delete;
    ~TEditorWindow()
    {
        try {
            if (dialog)
                dialog->CloseDialog();
            else if (tree)
                tree->Close();
        } catch (...) {
            // Closing is the last step of an activation that may already be failing.
        }
    }

    TKRCountedPtr<TKFLeafPart> tree;
    TKRCountedPtr<TKFDialogoidPart> dialog;
};

void SetCaption(TKFLeafPart* window, uint32_t partID, const TKRString& text)
{
    if (auto* caption = dynamic_cast<TKFStaticTextPart*>(window->FindPartByIDPtr(partID, nullptr)))
        caption->SetTitle(text);
}

// The pixel row of a preview value, kept inside the frame.
int32_t ColumnTop(float value, int32_t height)
{
    const int32_t k = static_cast<int32_t>((1.0f - value) * static_cast<float>(height - 4));
    const int32_t top = static_cast<int32_t>(static_cast<float>(k) / (1.0f - 0.0f) + 2.0f);
    if (top < 2)
        return 2;
    if (top > height - 2)
        return height - 2;
    return top;
}

} // namespace

// ---- the button

const char TKFCurvePart::kClassName[] = "TKFCurvePart";

TKFCurvePart::TKFCurvePart() : fCurve(nullptr) {}

TKFCurvePart::~TKFCurvePart() = default;

void TKFCurvePart::Create(TKRCountedPtr<TKFCurvePart>& out)
{
    TKRCountedPtrOut<TKFCurvePart>(&out).AdoptNew(new TKFCurvePart);
}

KRErr TKFCurvePart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return TKFEditButtonPart::QueryInterface(id, slot);
}

uint32_t TKFCurvePart::AddRef() { return TKFEditButtonPart::AddRef(); }

uint32_t TKFCurvePart::Release() { return TKFEditButtonPart::Release(); }

const char* TKFCurvePart::GetClassName() { return kClassName; }

void TKFCurvePart::SetAxisTitles(const TKRString& xTitle, const TKRString& yTitle)
{
    fXTitle = xTitle;
    fYTitle = yTitle;
}

void TKFCurvePart::Disconnect()
{
    fCurve = nullptr;
    TKFEditButtonPart::Disconnect();
}

// ---- the editor

void TKFCurvePart::OpenEditor()
{
    // Checked before anything is built: a window made for no curve would stay behind.
    if (!fCurve)
        KRThrow(KRErrBadParameter, KFCurvePartSourcePath, __LINE__);
    TKRCountedPtr<TKFCurvePart> self(this);
    TEditorWindow window;
    KFLoadPartFromResource(KFCode("Node"), KFCurveEditorNodeID, &window.tree, false);
    if (!window.tree)
        return;
    KFWrapPartInDialogoid(window.tree, &window.dialog);
    if (!window.dialog)
        return;
    SetCaption(window.dialog, KFCode("xTxt"), fXTitle);
    SetCaption(window.dialog, KFCode("yTxt"), fYTitle);
    auto* editor =
        dynamic_cast<TKFCurveEditorPart*>(window.dialog->FindPartByIDPtr(KFCode("edit"), nullptr));
    if (!editor)
        return;
    editor->AttachCurvePart(this);
    if (!KFGetDesktopWindow())
        return;

    TKRCurve saved;
    saved.CopyFrom(*fCurve);
    const bool accepted = window.dialog->Run();
    // The button may have been disconnected while the editor ran.
    if (!fCurve)
        KRThrow(KRErrBadParameter, KFCurvePartSourcePath, __LINE__);
    if (!accepted) {
        fCurve->CopyFrom(saved);
        Invalidate();
        BroadcastValueChanged();
        return;
    }
    // The changes were reported while they were made; the face still shows the curve
    // as it was when the editor opened.
    Invalidate();
}

// ---- the face

void TKFCurvePart::DrawValue(IKRGraphicContext* context, const TKRRect&)
{
    TKROffscreen* offscreen = GetValueOffscreen();
    if (!context || !offscreen)
        return;
    const int32_t w = offscreen->GetWidth();
    const int32_t h = offscreen->GetHeight();
    context->SetTransparency(0.0f);
    context->FillRectWithColor(TKRRect(0, 0, w, h), KFSchemeRoleColor(KFCurveGridRole));
    context->SetPen(4, 0, 1, KFSchemeRoleColor(KFCurveHandleRole));
    context->FrameRect(TKRRect(2, 2, w - 2, h - 2));
    context->SetPen(4, 0, 1, KFSchemeRoleColor(KFCurveLineRole));
    context->SetTransparency(0.3f);
    if (fCurve) {
        for (int32_t i = 2; i < w - 2; ++i) {
            const float x =
                (1.0f - 0.0f) * static_cast<float>(i - 2) / static_cast<float>(w - 4) + 0.0f;
            context->MoveTo(i, h - 2);
            context->LineTo(i, ColumnTop(fCurve->ValueAtX(x), h));
        }
    }
    // The button's frame is drawn next, into the same context.
    context->SetTransparency(0.0f);
}

// ---- handle balancing

void KFBalanceCurveHandles(TKRCurveData* point, TKRCurveData* previous, TKRCurveData* next)
{
    if (!point)
        KRThrow(KRErrBadParameter, KFCurvePartSourcePath, __LINE__);
    const float x = point->GetLocation().x;
    if (previous) {
        const float dx = x - previous->GetLocation().x;
        previous->SetNextLength(0.5f * dx /
                                (std::fabs(previous->GetNextDirection().x) + kBalanceBias));
        point->SetPrevLength(0.5f * dx / (std::fabs(point->GetPrevDirection().x) + kBalanceBias));
    }
    if (next) {
        const float dx = next->GetLocation().x - x;
        next->SetPrevLength(0.5f * dx / (std::fabs(next->GetPrevDirection().x) + kBalanceBias));
        point->SetNextLength(0.5f * dx / (std::fabs(point->GetNextDirection().x) + kBalanceBias));
    }
}
