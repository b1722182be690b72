// Parts for the gradient strip and picker tests: a target that keeps a 'grad' value and
// counts how often it was stored and told, and a field that keeps an 're32' value.
#pragma once

#include <vector>

#include "KRGradient.h"
#include "parts/KFLeafPart.h"

// Simple parts for tests of the gradient strip and picker. The target copies its whole stop array
// out through GetValue and in through SetValue, and counts stores and change broadcasts; the field
// holds a single float. Value types they do not know go on to TKFLeafPart. Tests read and set the
// public members directly.
class GradientTarget : public TKFLeafPart {
public:
    static void Create(TKRCountedPtr<GradientTarget>& out)
    {
        TKRCountedPtrOut<GradientTarget>(&out).AdoptNew(new GradientTarget);
    }
    void GetValue(void* value, uint32_t type) override
    {
        if (type != KFValueTypeGradient) {
            TKFLeafPart::GetValue(value, type);
            return;
        }
        auto& out = *static_cast<TKRClassArray<TKRGradientStop>*>(value);
        out.SetCount(0);
        for (uint32_t i = 0; i < stops.GetCount(); ++i)
            out.Append(stops[i]);
    }
    void SetValue(const void* value, uint32_t type, bool invalidate, bool notify) override
    {
        if (type != KFValueTypeGradient) {
            TKFLeafPart::SetValue(value, type, invalidate, notify);
            return;
        }
        const auto& in = *static_cast<const TKRClassArray<TKRGradientStop>*>(value);
        // Clears before copying, so the caller's array must not be stops itself, or it would be
        // emptied before it is read.
        stops.SetCount(0);
        for (uint32_t i = 0; i < in.GetCount(); ++i)
            stops.Append(in[i]);
        ++stores;
    }
    // Counts the call and passes nothing on to the base class.
    void BroadcastValueChanged() override { ++told; }

    void Add(float position, float red, float green, float blue)
    {
        // Appends without touching stores or told, so preparing stops leaves the counters alone.
        // Stops come out opaque and in the order added, not sorted.
        stops.Append(TKRGradientStop(TKRFloatColor{red, green, blue, 1.0f}, position));
    }
    float Position(uint32_t i) const { return stops[i].position; }

    TKRClassArray<TKRGradientStop> stops;
    int stores = 0;
    int told = 0;
};

class RealField : public TKFLeafPart {
public:
    static void Create(TKRCountedPtr<RealField>& out)
    {
        TKRCountedPtrOut<RealField>(&out).AdoptNew(new RealField);
    }
    void GetValue(void* value, uint32_t type) override
    {
        if (type == KFValueTypeReal32)
            *static_cast<float*>(value) = real;
        else
            TKFLeafPart::GetValue(value, type);
    }
    void SetValue(const void* value, uint32_t type, bool invalidate, bool notify) override
    {
        if (type == KFValueTypeReal32)
            real = *static_cast<const float*>(value);
        else
            TKFLeafPart::SetValue(value, type, invalidate, notify);
    }
    // Starts outside the 0 to 1 range of positions, so a value written by the picker stands out.
    float real = -1.0f;
};
