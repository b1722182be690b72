// The colour gradient part: an edit button whose face shows a gradient of any number of
// stops, its 'grad' value, sampled across its width. The value is not stored in the
// part record: the part keeps the edit button's section. A click opens nothing yet.
#pragma once

#include <cstdint>

#include "KRGradient.h"
#include "controls/KFEditButtonPart.h"

class TKFColorGradientPart : public TKFEditButtonPart {
public:
    static const char kClassName[];

    TKFColorGradientPart();
    ~TKFColorGradientPart() override;
    static void Create(TKRCountedPtr<TKFColorGradientPart>& out);

    const char* GetClassName() override;

    // ---- the edit button's
    // 'Dlog' 9101 run with its picker 'GrdP' attached to the part; nothing without it.
    void OpenEditor() override;
    // The gradient, column by column, into the button's buffer, then the buffer into
    // the context; nothing while the gradient has no stops.
    void DrawValue(IKRGraphicContext* context, const TKRRect& update) override;

    // ---- the value
    // 'grad' (a TKRClassArray<TKRGradientStop>) replaces the stops by a copy; no
    // notification. Other types go to the leaf part.
    void ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify) override;
    bool StoreValue(const void* value, uint32_t type) override;
    void ValueChanged(uint32_t type, bool invalidate, bool notify) override;

    // ---- IKFPart
    // 'grad' copies the stops out.
    void GetValue(void* value, uint32_t type) override;

    void SetGradient(const TKRClassArray<TKRGradientStop>& stops, bool invalidate, bool notify);
    void GetGradient(TKRClassArray<TKRGradientStop>& stops);
    const TKRGradient& GetStops() const { return fGradient; }

private:
    TKRGradient fGradient;
};
