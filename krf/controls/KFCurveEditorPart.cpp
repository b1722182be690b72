/*
 * Connects a curve button to the display, the tool bar and the smooth switch of its editor window.
 * AttachCurvePart looks these parts up by ID and gives the display the button's own curve pointer,
 * so edits change that curve directly. Afterwards value changes from the display and the switch
 * arrive in HandleMessage and leave again as changes of the button. Disconnect cuts these links.
 */
#include "controls/KFCurveEditorPart.h"

#include "KRException.h"
#include "controls/KFCurveDisplayPart.h"
#include "controls/KFCurvePart.h"
#include "core/KFCode.h"
#include "toolbars/KFToolbarPart.h"

namespace {

constexpr uint32_t kDisplayID = KFCode("disp");
constexpr uint32_t kToolbarID = KFCode("Tool");
constexpr uint32_t kSmoothID = KFCode("Smoo");
constexpr int16_t kBackspaceCharacter = 8;
constexpr int16_t kDeleteCharacter = 127;

} // namespace

const char TKFCurveEditorPart::kClassName[] = "TKFCurveEditorPart";

TKFCurveEditorPart::TKFCurveEditorPart() : fCurve(nullptr) {}

TKFCurveEditorPart::~TKFCurveEditorPart() = default;

void TKFCurveEditorPart::Create(TKRCountedPtr<TKFCurveEditorPart>& out)
{
    TKRCountedPtrOut<TKFCurveEditorPart>(&out).AdoptNew(new TKFCurveEditorPart);
}

const char* TKFCurveEditorPart::GetClassName() { return kClassName; }

void TKFCurveEditorPart::AttachCurvePart(TKFCurvePart* curvePart)
{
    if (!curvePart)
        KRThrow(KRErrBadParameter, KFCurvePartSourcePath, __LINE__);
    // A counted reference: it keeps the button alive until Disconnect or another attach.
    fCurvePart = curvePart;

    // The view is a child of the editor itself, not one further down.
    fDisplay = nullptr;
    const TKRCountedPtrArray<TKFLeafPart>& children = GetChildrenConst();
    for (uint32_t i = 0; i < children.GetCount(); ++i)
        if (children[i] && children[i]->GetPartID() == static_cast<int32_t>(kDisplayID)) {
            // If the part does not answer the interface, the display stays null and the curve is
            // not bound.
            children[i]->QueryInterface(g_KFCurveDisplayPartInterfaceID, &fDisplay);
            break;
        }
    if (fDisplay) {
        fCurve = curvePart->GetCurve();
        fDisplay->SetCurve(fCurve);
        fDisplay->Invalidate();
        fDisplay->DrawNow(false, nullptr);
        BroadcastValueChanged();
    }

    TKRCountedPtr<IKFToolbarPart> toolbar;
    if (TKFLeafPart* tool = FindPartByIDPtr(kToolbarID, nullptr))
        tool->QueryInterface(g_KFToolbarPartInterfaceID, &toolbar);
    // Reached both when the part is missing and when it is no tool bar.
    if (!toolbar)
        KRThrow(KRErrBadParameter, KFCurvePartSourcePath, __LINE__);
    if (fDisplay)
        fDisplay->SetToolbar(toolbar);

    if (fCurve)
        if (TKFLeafPart* smooth = FindPartByIDPtr(kSmoothID, nullptr)) {
            // The switch means smooth, the curve stores linear, so the value is inverted here and
            // again in HandleMessage.
            const uint8_t on = fCurve->IsLinear() ? 0 : 1;
            smooth->SetValue(&on, KFValueTypeBool, true, true);
        }
}

uint8_t TKFCurveEditorPart::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    // Without a button there is nobody to report to, so the message goes straight to the node
    // part.
    if (code == KFPartMessageValueChanged && fCurvePart && sender) {
        const uint32_t id = sender->GetTag();
        if (id == kSmoothID && fCurve) {
            // Stays 0, meaning linear, if the sender is no leaf part.
            uint8_t on = 0;
            if (auto* smooth = dynamic_cast<TKFLeafPart*>(sender))
                smooth->GetValue(&on, KFValueTypeBool);
            fCurve->SetLinear(on == 0);
            if (fDisplay)
                fDisplay->Invalidate();
            fCurvePart->BroadcastValueChanged();
        } else if (id == kDisplayID) {
            // The display has already changed the shared curve and invalidated itself, so only the
            // report is left to do.
            fCurvePart->BroadcastValueChanged();
        }
    }
    return TKFNodePart::HandleMessage(code, sender, data);
}

void TKFCurveEditorPart::Disconnect()
{
    // Cleared before the base call, so a value change arriving during its teardown is no longer
    // forwarded.
    fCurvePart = nullptr;
    fDisplay = nullptr;
    fCurve = nullptr;
    TKFNodePart::Disconnect();
}

bool TKFCurveEditorPart::HandleCommandKey(TKRPlatformEvent* event)
{
    // A null event gives 0, which matches neither key.
    const int16_t character = event ? event->character : 0;
    if (fDisplay && (character == kBackspaceCharacter || character == kDeleteCharacter)) {
        fDisplay->DeleteSelectedPoint();
        // The key counts as handled even when an end point is selected and nothing is deleted.
        return true;
    }
    return TKFNodePart::HandleCommandKey(event);
}
