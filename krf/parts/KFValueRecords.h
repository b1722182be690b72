// The value records that parts exchange through IKFPart::GetValue and SetValue and
// through the bound-value message 15, beside TKFTypedValue: each starts with a word
// that is the caller's (the type code, or a field the part leaves alone), and the part
// reads or fills only the fields after it that its type code names.
#pragma once

#include <cstdint>

class TKRString;

// 'mr32' and 'mcpr': a float range; the part reads or fills minimum and maximum.
struct TKFRealRangeValue {
    uint32_t type;
    float minimum;
    float maximum;
};

// 'mi32' and 'mcpi': an integer range after two words the part leaves alone.
struct TKFIntegerRangeValue {
    uint32_t type;
    uint32_t unused;
    int32_t minimum;
    int32_t maximum;
};

// 're32' in message 15: the value as a float where TKFTypedValue holds an integer.
struct TKFRealValue {
    uint32_t type;
    float value;
};

// 'str ' in message 15: the text is the sender's and lives only during the call.
struct TKFStringValue {
    uint32_t type;
    const TKRString* text;
};

// 'RGBc': three 16-bit channels.
struct TKFRGBValue {
    uint32_t type;
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};

// 'mcpi' in message 15: an integer range in the sixth and seventh words.
struct TKFBoundIntegerRangeValue {
    uint32_t type;
    uint32_t unused[4];
    int32_t minimum;
    int32_t maximum;
};
