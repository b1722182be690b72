// The monitor chooser: a miniature of the computer's monitors as the system arranges
// them, read once at the first draw. A click selects or deselects a monitor, with shift
// it gives the monitor the menu bar. Its value is the choice as a mask: bit i selects
// monitor i, bit 16 + i gives it the menu bar, so only the first 16 monitors take part.
// No section of its own: it reads and writes the node part's.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRColorRGB16.h"
#include "parts/KFNodePart.h"

constexpr uint32_t KFMonitorChooserDefaultMask = 0x10001;
// The monitors with a bit of their own in the mask.
constexpr uint32_t KFMonitorChooserMaxMonitors = 16;
// The height of the menu bar's strip at the top of its monitor.
constexpr int32_t KFMonitorChooserBarHeight = 5;

class TKFMonitorChooserPart : public TKFNodePart {
public:
    static const char kClassName[];

    // The first monitor selected with the bar; the colours of the scheme's 'BkCl'
    // (selected) and 'TxLi' (the bar) as they are now; no cursor of its own.
    TKFMonitorChooserPart();
    ~TKFMonitorChooserPart() override;
    static void Create(TKRCountedPtr<TKFMonitorChooserPart>& out);

    const char* GetClassName() override;
    // Each monitor framed, filled when selected, its bar's strip in the bar's colour.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;

    // ---- IKFPart
    // Always taken and consumed; a click on no monitor changes nothing, and no one is
    // told of a change.
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    // 'in32': the mask.
    void GetValue(void* value, uint32_t type) override;
    // ---- the value
    // 'in32': the mask; notified, message 5.
    void ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify) override;
    bool StoreValue(const void* value, uint32_t type) override;
    void ValueChanged(uint32_t type, bool invalidate, bool notify) override;

    uint32_t GetMask() const { return fMask; }
    // The monitors relative to the top-left of their union, once drawn.
    const TKRArray<TKRRect>& GetMonitorRects() const { return fMonitors; }
    int32_t GetExtentWidth() const { return fExtentWidth; }
    int32_t GetExtentHeight() const { return fExtentHeight; }

private:
    void ReadMonitors();
    // The part's size over the extent's, the smaller ratio.
    float GetScale();
    TKRRect ScaledMonitor(uint32_t index, float scale) const;

    uint32_t fMask;
    TKRArray<TKRRect> fMonitors;
    int32_t fExtentWidth;
    int32_t fExtentHeight;
    TKRColorRGB16 fSelectionColor;
    TKRColorRGB16 fMenuBarColor;
};
