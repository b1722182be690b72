// The curve button: an edit button whose face previews a function curve y = f(x) over
// [0, 1] and whose click opens the curve editor, 'Node' 10100 in a dialogoid, on that
// same curve. The curve belongs to the button's client: the button keeps a pointer, the
// editor changes the curve in place, and a cancelled editor puts back the copy taken
// when it opened. The button keeps the edit button's section.
//
// KFBalanceCurveHandles derives the handle lengths of a point and its neighbours from
// the horizontal gaps between them; the display part and the tracker use it after
// every edit.
#pragma once

#include <cstdint>

#include "KRCurve.h"
#include "KRDynamicString.h"
#include "controls/KFEditButtonPart.h"

// Where the curve parts' errors are raised from.
constexpr const char* KFCurvePartSourcePath = "krf/KFCurvePart";

// The editor's part tree.
constexpr int16_t KFCurveEditorNodeID = 10100;

// Scheme roles the curve parts draw in.
constexpr int32_t KFCurveGridRole = 12;   // 'CtLi': grid, preview ground
constexpr int32_t KFCurveAxisRole = 13;   // 'CtCl': the axes
constexpr int32_t KFCurveLineRole = 14;   // 'CtDa': curve, points, preview columns
constexpr int32_t KFCurveHandleRole = 15; // 'CtVD': handles, preview frame
constexpr int32_t KFCurveFrameRole = 23;  // 'BkCl': the display's frame

class IKFCurvePart : public IKRUnknown {
public:
    // The curve is not owned: its client keeps it alive while the button has it.
    virtual void SetCurve(TKRCurve* curve) = 0;
    virtual TKRCurve* GetCurve() = 0;
    // The editor's 'xTxt' and 'yTxt' captions.
    virtual void SetAxisTitles(const TKRString& xTitle, const TKRString& yTitle) = 0;

protected:
    ~IKFCurvePart() = default;
};

class TKFCurvePart : public TKFEditButtonPart, public IKFCurvePart {
public:
    static const char kClassName[];

    TKFCurvePart();
    ~TKFCurvePart() override;
    static void Create(TKRCountedPtr<TKFCurvePart>& out);

    // The leaf part's answers; counting through the curve side is the part's own.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    const char* GetClassName() override;

    // ---- IKFCurvePart
    void SetCurve(TKRCurve* curve) override { fCurve = curve; }
    TKRCurve* GetCurve() override { return fCurve; }
    void SetAxisTitles(const TKRString& xTitle, const TKRString& yTitle) override;

    IKFCurvePart* AsCurvePart() { return this; }
    const TKRDynamicString& GetXTitle() const { return fXTitle; }
    const TKRDynamicString& GetYTitle() const { return fYTitle; }

    // ---- the edit button's
    // The editor, run modally on the curve. Without a curve KRErrBadParameter, before
    // anything is built; a missing tree, 'edit' part or desktop ends it quietly. The
    // window is closed on every way out; not accepted, the curve is put back as it was
    // and the change reported.
    void OpenEditor() override;
    // The curve over [0, 1] as columns from the bottom, over a ground and in a frame.
    void DrawValue(IKRGraphicContext* context, const TKRRect& update) override;

    // ---- the responder side
    // Forgets the curve, then the edit button's.
    void Disconnect() override;

private:
    TKRCurve* fCurve;
    TKRDynamicString fXTitle;
    TKRDynamicString fYTitle;
};

// Handle lengths from the gaps: towards each neighbour given, 0.5 x gap / (|the
// handle's direction x| + 0.1) on both sides, in single precision. A horizontal handle
// reaches 0.5 / 1.1 of its gap, a steep one further. No point: KRErrBadParameter.
void KFBalanceCurveHandles(TKRCurveData* point, TKRCurveData* previous, TKRCurveData* next);
