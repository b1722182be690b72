// The curve editor: the node part of the editor window ('edit' in 'Node' 10100) that
// binds the window's controls to the curve of a curve button. Its display ('disp')
// shows and edits the curve with the tool of its tool bar ('Tool'); its 'Smoo' part
// holds "smooth", the curve's linear flag negated. Every change travels on as a value
// change of the button. Backspace and Delete delete the selected point. It keeps the
// node part's section.
#pragma once

#include <cstdint>

#include "KRCurve.h"
#include "parts/KFNodePart.h"

class TKFCurvePart;
class TKFCurveDisplayPart;

class TKFCurveEditorPart : public TKFNodePart {
public:
    static const char kClassName[];

    TKFCurveEditorPart();
    ~TKFCurveEditorPart() override;
    static void Create(TKRCountedPtr<TKFCurveEditorPart>& out);

    const char* GetClassName() override;

    // Binds the display to the button's curve and the tool bar, and sets 'Smoo'. No
    // button, or a 'Tool' that is no tool bar: KRErrBadParameter.
    void AttachCurvePart(TKFCurvePart* curvePart);

    TKRCurve* GetCurve() const { return fCurve; }
    TKFCurvePart* GetCurvePart() const { return fCurvePart.Get(); }
    TKFCurveDisplayPart* GetDisplay() const { return fDisplay.Get(); }

    // ---- the responder side
    using TKFNodePart::HandleMessage;
    // 5 from 'Smoo' sets the linear flag; 5 from 'Smoo' or 'disp' is reported as the
    // button's change. Then the node part's handling.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    // Lets the button and the display go and forgets the curve, then the node part's.
    void Disconnect() override;
    // Backspace (8) and Delete (127) delete the selected point.
    bool HandleCommandKey(TKRPlatformEvent* event) override;

private:
    TKRCurve* fCurve;
    TKRCountedPtr<TKFCurvePart> fCurvePart;
    TKRCountedPtr<TKFCurveDisplayPart> fDisplay;
};
