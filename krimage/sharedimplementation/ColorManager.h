// The process-wide colour objects: the default display transform, which the image parts
// use when they have none of their own and the colour-management panel edits, and the
// colour manager, through which the colour parts reach colour management. Both are made
// on first use and can be replaced (tests install their own).
#pragma once

#include <cstdint>

#include "KRColorRGB16.h"
#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "sharedimplementation/ColorTransform.h"
#include "sharedimplementation/ColorValues.h"

class TKRColorManager : public TKRCountedObject {
public:
    // Holding the transform (a reference of its own; null for none).
    explicit TKRColorManager(TKRColorTransform* transform);
    ~TKRColorManager() override;
    TKRColorManager(const TKRColorManager&) = delete;
    TKRColorManager& operator=(const TKRColorManager&) = delete;

    TKRColorTransform* GetTransform() const { return fTransform.Get(); }
    void SetTransform(TKRColorTransform* transform) { fTransform = transform; }

    // The output device's colour: three channels, each clamped to 0..16383 and times 4.
    virtual void ToDeviceColor(const KRColorRGB& colour, KRDeviceColor& out);
    // Back: the first three channels shifted right by 2.
    virtual void FromDeviceColor(const KRDeviceColor& colour, KRColorRGB& out);
    // What the monitor shows: the display model's 8-bit channels times 257 (the colour's
    // own channels, clamped and times 4, without a transform).
    virtual TKRColorRGB16 ToMonitorColor(const KRColorRGB& colour);

    // Yes without a transform.
    bool IsInGamut(const KRColorRGB& colour) const;
    bool IsDeviceColourInGamut(const KRDeviceColor& colour);
    static int32_t ColourSpaceChannels(uint32_t colorSpace);

private:
    TKRCountedPtr<TKRColorTransform> fTransform;
};

// The default display transform, made on first use; a reference of the caller's own.
void KRGetDefaultDisplayTransform(TKRCountedPtr<TKRColorTransform>& out);
// Another transform in its place (null: the next use makes a new one).
void KRSetDefaultDisplayTransform(TKRColorTransform* transform);
// The colour manager, made on first use holding the default display transform.
void KRGetColorManager(TKRCountedPtr<TKRColorManager>& out);
void KRSetColorManager(TKRColorManager* manager);
