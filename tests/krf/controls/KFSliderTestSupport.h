// What the slider tests share: sliders of each kind, a slider of the base with a plain
// geometry of its own (a value v lies at x = 10 + 2v), the value array as a vector, keys
// through the command-key entry, a responder that logs the messages coming up with
// their data, a bound part that logs what it is handed, property records, the artwork
// as the current resource file and the decimal point pinned to '.'.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KREvent.h"
#include "KRGlobals.h"
#include "KRStringUtils.h"
#include "controls/KFCircularSliderPart.h"
#include "controls/KFLinearSliderPart.h"
#include "parts/KFPropertyRecord.h"
#include "parts/KFValueRecords.h"
#include "support/KFPartTestSupport.h"
#include "support/KFSliderArtwork.h"

namespace kfslider {

inline TKRCountedPtr<TKFLinearSliderPart> Linear()
{
    TKRCountedPtr<TKFLinearSliderPart> slider;
    TKFLinearSliderPart::Create(slider);
    return slider;
}

inline TKRCountedPtr<TKFCircularSliderPart> Circular()
{
    TKRCountedPtr<TKFCircularSliderPart> slider;
    TKFCircularSliderPart::Create(slider);
    return slider;
}

// A slider of the base alone: a value v lies at (10 + 2v, 5) and a point at x reads as
// (x - 10) / 2; the track is the part's bounds but its right 40 pixels, which hold the
// value text.
class BareSlider : public TKFSlider {
public:
    static TKRCountedPtr<BareSlider> Make()
    {
        TKRCountedPtr<BareSlider> slider;
        TKRCountedPtrOut<BareSlider>(&slider).AdoptNew(new BareSlider);
        return slider;
    }
    TKRPoint ValueToPoint(float value) override
    {
        return TKRPoint(10 + static_cast<int32_t>(2.0f * value), 5);
    }
    float PointToValue(const TKRPoint& point) override { return (point.x - 10) / 2.0f; }
    TKRPoint GetThumbOffset(int32_t) override { return TKRPoint(0, 0); }
    void LayoutRegions() override
    {
        ++layouts;
        TKRRect bounds;
        GetLocalBounds(bounds);
        const TKRRect value(bounds.right - 40, bounds.top, bounds.right, bounds.bottom);
        SetRegions(TKRRect(0, 0, 0, 0),
                   TKRRect(bounds.left, bounds.top, bounds.right - 40, bounds.bottom), value,
                   value);
    }
    int layouts = 0;
};

inline std::vector<float> Values(TKFSlider* slider)
{
    std::vector<float> v;
    for (uint32_t i = 0; i < slider->CountValues(); ++i)
        v.push_back(slider->GetValueAt(static_cast<int32_t>(i)));
    return v;
}

// Sets the thumbs (1 to n) and the range directly, through the array setter.
inline void SetAll(TKFSlider* slider, const std::vector<float>& values)
{
    TKRArray<float> array;
    for (float v : values)
        array.Append(v);
    slider->SetAllValues(&array);
}

inline std::string Text(const TKRString& s)
{
    return std::string(s.GetCString(), s.GetByteLength());
}

// One key through the slider's command-key entry: its answer.
inline bool Press(TKFSlider* slider, int16_t key, bool shift = false)
{
    TKRPlatformEvent event;
    event.kind = 19;
    event.character = key;
    event.modifiers.shift = shift;
    return slider->HandleCommandKey(&event);
}

// A message that came up: its code, the value of an 'in32' record (messages 2 and 3,
// and 4's), the changed byte of message 4 and whether it carried data.
struct Heard {
    uint32_t code;
    int32_t value;
    int changed;
    bool withData;
    bool operator==(const Heard& o) const
    {
        return code == o.code && value == o.value && changed == o.changed && withData == o.withData;
    }
};
inline std::ostream& operator<<(std::ostream& os, const Heard& h)
{
    return os << "{" << h.code << ", value " << h.value << ", changed " << h.changed
              << (h.withData ? ", data" : ", no data") << "}";
}
inline Heard Plain(uint32_t code) { return Heard{code, 0, -1, false}; }
inline Heard Tracked(uint32_t code, int32_t value) { return Heard{code, value, -1, true}; }
inline Heard Ended(int32_t value, bool changed) { return Heard{4, value, changed ? 1 : 0, true}; }

// Above a slider (or listening to it): logs what comes up but the look-up of bound
// parts; answers nothing.
class Log : public TKFActionResponder {
public:
    static TKRCountedPtr<Log> Make()
    {
        TKRCountedPtr<Log> log;
        TKRCountedPtrOut<Log>(&log).AdoptNew(new Log);
        return log;
    }
    using TKFActionResponder::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        if (code == KFPartMessageLocateMembers)
            return 0;
        Heard h{code, 0, -1, data != 0};
        if (data && (code == KFPartMessageTrackBegin || code == KFPartMessageTracking))
            h.value = reinterpret_cast<const TKFTypedValue*>(data)->value;
        if (data && code == KFPartMessageTrackEnd) {
            const auto* end = reinterpret_cast<const KFSliderTrackEndRecord*>(data);
            h.changed = end->changed;
            h.value = end->value->value;
        }
        heard.push_back(h);
        senders.push_back(sender);
        return 0;
    }
    std::vector<uint32_t> Codes() const
    {
        std::vector<uint32_t> codes;
        for (const Heard& h : heard)
            codes.push_back(h.code);
        return codes;
    }
    // Keys that come up are noted and taken.
    bool HandleCommandKey(TKRPlatformEvent* event) override
    {
        keys.push_back(event ? event->character : -1);
        return true;
    }
    void Clear()
    {
        heard.clear();
        senders.clear();
        keys.clear();
    }
    std::vector<Heard> heard;
    std::vector<TKFResponder*> senders;
    std::vector<int16_t> keys;
};

// A part bound to a control: it notes the 're32' values it is handed.
class Member : public TKFLeafPart {
public:
    static TKRCountedPtr<Member> Make()
    {
        TKRCountedPtr<Member> member;
        TKRCountedPtrOut<Member>(&member).AdoptNew(new Member);
        return member;
    }
    using TKFLeafPart::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        if (code != KFPartMessageAutoUpdateValue)
            return TKFLeafPart::HandleMessage(code, sender, data);
        const auto* value = reinterpret_cast<const TKFRealValue*>(data);
        types.push_back(value->type);
        values.push_back(value->value);
        return 0;
    }
    std::vector<uint32_t> types;
    std::vector<float> values;
};

// A key's code from a text of four characters.
inline uint32_t Key(const char* key)
{
    return (uint32_t(uint8_t(key[0])) << 24) | (uint32_t(uint8_t(key[1])) << 16) |
           (uint32_t(uint8_t(key[2])) << 8) | uint32_t(uint8_t(key[3]));
}

// A property of the type read into the part, and fetched from it.
template <class T> void ReadProperty(TKFLeafPart* part, const char* key, const T& value)
{
    part->ReadCustomData(TKFPropertyRecord(Key(key), &value, nullptr));
}
template <class T> T WriteProperty(TKFLeafPart* part, const char* key, T start = T())
{
    T stored = start;
    part->WriteCustomData(TKFPropertyRecord(Key(key), nullptr, &stored));
    return stored;
}

// The artwork current and the decimal point '.' for each test.
class SliderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fResources.IsOpen());
        fSeparator = KRSetDecimalSeparatorSource([]() -> uint8_t { return '.'; });
    }
    void TearDown() override { KRSetDecimalSeparatorSource(fSeparator); }

    ResourceFile fResources;
    KRDecimalSeparatorSource fSeparator = nullptr;
};

} // namespace kfslider
