// The typed values: the standard set with its aliases, sizes, identity answers, bare
// token text of each type, comparison and the arithmetic of the number types.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "KRTranscoder.h"
#include "KRUnknownInterface.h"
#include "KRstrstream.h"
#include "sharedimplementation/ShValues.h"
#include "support/ResourceFileBuilder.h"

namespace {

// Packs four characters with the first in the highest byte, so "bool" becomes 0x626F6F6C. The
// casts to uint8_t keep a character above 0x7F from being sign-extended into the other bytes. The
// text must have at least four characters.
uint32_t Code(const char* text)
{
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

// What a registry would keep: each code's object, with a reference.
struct Registry {
    // A plain function with a context pointer, the form the registration call takes. A code
    // registered twice would keep the later object.
    static void Add(uint32_t code, IShValue* value, void* context)
    {
        static_cast<Registry*>(context)->values[code] = value;
    }
    // Looking up a code that was not registered gives null, but it also inserts an empty entry in
    // the map and so changes its size.
    IShValue* operator[](const char* code) { return values[Code(code)].Get(); }
    std::map<uint32_t, TKRCountedPtr<IShValue>> values;
};

class ShValues : public testing::Test {
protected:
    // Fills a fresh registry before each test.
    void SetUp() override { ShRegisterStandardValues(Registry::Add, &registry); }
    // The value written as bare text.
    std::string Written(IShValue* type, const void* value)
    {
        TKRstrstream out(KRTranscoderMacRoman);
        type->WriteValue(out, value);
        // The stream's bytes carry no terminator, so the length comes from the offset reached by
        // writing.
        return std::string(reinterpret_cast<const char*>(out.GetStart()), out.GetOffset());
    }

    Registry registry;
};

TEST_F(ShValues, TheTenTypesInTheirOrderWithTheirSizesAndTheAliases)
{
    // The sizes follow from the components: three floats make 12 bytes, nine make 36, four make
    // 16. Capabilities are 3 for the numbers and vectors that do arithmetic and 0 for the others.
    const struct {
        const char* code;
        uint32_t size;
        uint32_t capabilities;
    } types[] = {{"bool", 1, 0},  {"in16", 2, 3}, {"in32", 4, 3},  {"re32", 4, 3},
                 {"re64", 8, 3},  {"vec2", 8, 3}, {"vec3", 12, 3}, {"mx33", 36, 0},
                 {"colo", 16, 0}, {"rect", 16, 0}};
    for (const auto& t : types) {
        IShValue* value = registry[t.code];
        ASSERT_NE(value, nullptr) << t.code;
        EXPECT_EQ(value->GetTypeCode(), Code(t.code));
        EXPECT_EQ(value->GetValueSize(), t.size) << t.code;
        EXPECT_EQ(value->GetCapabilities(), t.capabilities) << t.code;
    }
    const struct {
        const char* alias;
        const char* code;
    } aliases[] = {
        {"shrt", "in16"}, {"long", "in32"}, {"qfix", "re32"}, {"qfv2", "vec2"}, {"qfv3", "vec3"}};
    for (const auto& a : aliases)
        EXPECT_EQ(registry[a.alias], registry[a.code]) << a.alias;
    // 'dire' is an object of its own of the three-float class.
    ASSERT_NE(registry["dire"], nullptr);
    EXPECT_NE(registry["dire"], registry["vec3"]);
    EXPECT_EQ(registry["dire"]->GetTypeCode(), FourCC("dire"));
    EXPECT_EQ(registry["dire"]->GetValueSize(), 12u);
    // Ten types, five aliases and 'dire' make 16. The lookups above do not add to it, as they use
    // registered codes.
    EXPECT_EQ(registry.values.size(), 16u);
}

TEST_F(ShValues, TheValueAndTheIdentityAnswerTheObjectAndAnyOtherIdAnswersOne)
{
    IShValue* value = registry["in32"];
    for (const KRInterfaceId& id : {IID_IShValue, IID_IUnknown}) {
        TKRCountedPtr<IShValue> answer;
        EXPECT_EQ(value->QueryInterface(id, &answer), KRNoErr);
        EXPECT_EQ(answer.Get(), value);
    }
    // The slot holds the value before the failing query, so the test can see it being emptied.
    TKRCountedPtr<IShValue> held(value);
    // An unknown identifier answers plain 1 here, so a caller has to compare with KRNoErr and not
    // look for a negative code.
    EXPECT_EQ(value->QueryInterface(IID_IComponent, &held), 1) << "not 0x80014002";
    EXPECT_EQ(held.Get(), nullptr) << "the slot let go of what it held";
    TKRCountedPtr<IShValue> other;
    EXPECT_EQ(value->QueryObjectInterface(IID_IShValue, &other), KRNoErr);
    EXPECT_EQ(other.Get(), value);
}

// Each type's bare text, from the value laid out in memory, and the value read back.
struct TextCase {
    // The code picks the type, value is its exact memory image and text is what writing must
    // produce.
    const char* code;
    std::vector<uint8_t> value;
    const char* text;
};

// Copies the object's memory as it stands, which suits plain values without padding, such as
// numbers and arrays of floats.
template <class T> std::vector<uint8_t> Bytes(const T& value)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    return std::vector<uint8_t>(bytes, bytes + sizeof value);
}

TEST_F(ShValues, EachTypeIsWrittenAsBareTextAndReadBack)
{
    const TShVector2 vec2 = {{1.5f, -2}};
    const TShVector3 vec3 = {{0.25f, 100, -0.5f}};
    const TShMatrix3 matrix = {{1, 0, 0, 0, 2, 0, 0, 0.5f, 1}};
    const TShColor color = {{0.25f, 0.5f, 0.75f, 1}};
    // Text and memory order differ for a rectangle: it is written as top, left, bottom, right, so
    // 1, 2, 30, 40 becomes "2,1,40,30".
    const TKRRect rect(1, 2, 30, 40); // left, top, right, bottom
    const TextCase cases[] = {
        {"bool", Bytes(uint8_t(1)), "1"},
        {"in16", Bytes(int16_t(-12)), "-12"},
        {"in32", Bytes(int32_t(123456)), "123456"},
        {"re32", Bytes(1.5f), "1.5"},
        {"re64", Bytes(-2.25), "-2.25"},
        {"vec2", Bytes(vec2), "1.5,-2"},
        {"vec3", Bytes(vec3), "0.25,100,-0.5"},
        {"mx33", Bytes(matrix), "1,0,0,0,2,0,0,0.5,1"},
        {"colo", Bytes(color), "0.25,0.5,0.75,1"},
        {"rect", Bytes(rect), "2,1,40,30"},
    };
    for (const TextCase& c : cases) {
        IShValue* type = registry[c.code];
        // Stops before a type could read past the end of a value that is too short.
        ASSERT_EQ(c.value.size(), type->GetValueSize()) << c.code;
        EXPECT_EQ(Written(type, c.value.data()), c.text) << c.code;
        TKRstrstreamFromText in(c.text, KRTranscoderMacRoman);
        // Filled with 0xEE so that a byte ReadValue fails to write shows up in the comparison.
        std::vector<uint8_t> back(c.value.size(), 0xEE);
        type->ReadValue(in, back.data());
        EXPECT_EQ(back, c.value) << c.code;
        EXPECT_TRUE(type->IsEqual(back.data(), c.value.data())) << c.code;
    }
}

TEST_F(ShValues, VectorsReadAnyByteBetweenNumbersAndColoursOneMarkAfterBlanks)
{
    // A vector skips exactly one byte between numbers, whatever it is, so a blank or a semicolon
    // serves as well as a comma. A colour first passes over blanks and then takes one mark, so
    // "0.25 /0.5" reads as 0.25 and 0.5.
    const struct {
        const char* code;
        const char* text;
        std::vector<float> expected;
    } cases[] = {
        {"vec2", "1.5 -2", {1.5f, -2}},
        {"vec3", "1;2;3", {1, 2, 3}},
        {"colo", "0.25 /0.5/ 0.75  ;1", {0.25f, 0.5f, 0.75f, 1}},
    };
    for (const auto& c : cases) {
        TKRstrstreamFromText in(c.text, KRTranscoderMacRoman);
        // The filler -9 appears in none of the expected values, so a component left unread fails
        // the comparison.
        std::vector<float> back(c.expected.size(), -9);
        registry[c.code]->ReadValue(in, back.data());
        EXPECT_EQ(back, c.expected) << c.code << " from " << c.text;
    }
}

TEST_F(ShValues, ComparisonIsComponentByComponentAndExact)
{
    IShValue* vec2 = registry["vec2"];
    // The differing components are one float step away from 2 and 1, so a comparison with even a
    // small tolerance would call them equal.
    const TShVector2 a = {{1, 2}}, sameX = {{1, 2.0000002f}}, sameY = {{1.0000001f, 2}};
    EXPECT_TRUE(vec2->IsEqual(&a, &a));
    EXPECT_FALSE(vec2->IsEqual(&a, &sameX)) << "differing in y only";
    EXPECT_FALSE(vec2->IsEqual(&a, &sameY));
    const TKRRect r1(1, 2, 3, 4), r2(1, 2, 3, 5);
    EXPECT_FALSE(registry["rect"]->IsEqual(&r1, &r2));
    // The two colours differ in the fourth component alone.
    const TShColor c1 = {{0, 0, 0, 1}}, c2 = {{0, 0, 0, 0.5f}};
    EXPECT_FALSE(registry["colo"]->IsEqual(&c1, &c2)) << "the typed value compares all four";
}

TEST_F(ShValues, TheNumberTypesInterpolateSubtractAddAndNegate)
{
    IShValue* in16 = registry["in16"];
    const int16_t ten = 10, twenty = 20, zero = 0;
    int16_t out = -1;
    // 10 + 0.25 * (20 - 10) is 12.5, and the fraction is dropped when it is stored as an integer.
    // Going down to 0 gives 10 - 2.5 = 7.5, stored as 7.
    in16->Interpolate(0.25f, &ten, &twenty, &out);
    EXPECT_EQ(out, 12) << "12.5 truncated";
    in16->Interpolate(0.25f, &ten, &zero, &out);
    EXPECT_EQ(out, 7) << "7.5 truncated toward zero";
    in16->Difference(&ten, &twenty, &out);
    EXPECT_EQ(out, 10) << "b - a";
    in16->Negate(&twenty, &out);
    EXPECT_EQ(out, -20);

    IShValue* in32 = registry["in32"];
    // The distance between the two is 4000000000, more than an int32_t can hold, so the
    // interpolation must not form it in that type. Halfway lies 0.
    const int32_t big = 2000000000, small = -2000000000;
    int32_t wide = 0;
    in32->Interpolate(0.5f, &small, &big, &wide);
    EXPECT_EQ(wide, 0) << "no overflow of b - a";

    IShValue* vec3 = registry["vec3"];
    const TShVector3 a = {{1, 2, 3}}, b = {{3, 6, -1}};
    TShVector3 v = {{0, 0, 0}};
    // Each component is handled alone: 1 + 0.5 * 2 = 2, 2 + 0.5 * 4 = 4 and 3 - 0.5 * 4 = 1.
    vec3->Interpolate(0.5f, &a, &b, &v);
    EXPECT_EQ(std::vector<float>(v.v, v.v + 3), (std::vector<float>{2, 4, 1}));
    vec3->Sum(&a, &b, &v);
    EXPECT_EQ(std::vector<float>(v.v, v.v + 3), (std::vector<float>{4, 8, 2}));
    vec3->Difference(&a, &b, &v);
    EXPECT_EQ(std::vector<float>(v.v, v.v + 3), (std::vector<float>{2, 4, -4}));
    vec3->Negate(&a, &v);
    EXPECT_EQ(std::vector<float>(v.v, v.v + 3), (std::vector<float>{-1, -2, -3}));

    // The plain types leave out alone, except Sum, which copies the first value.
    IShValue* color = registry["colo"];
    const TShColor c = {{0.1f, 0.2f, 0.3f, 0.4f}}, d = {{1, 1, 1, 1}};
    // The nines mark the output, so a write by Interpolate or Negate can be seen.
    TShColor untouched = {{9, 9, 9, 9}};
    color->Interpolate(0.5f, &c, &d, &untouched);
    color->Negate(&c, &untouched);
    EXPECT_EQ(untouched.v[0], 9);
    // The second colour plays no part: the result is a byte-for-byte copy of c.
    color->Sum(&c, &d, &untouched);
    EXPECT_EQ(std::memcmp(&untouched, &c, sizeof c), 0);
}

TEST_F(ShValues, AFactoryKeepsItsDefaultByValue)
{
    int32_t seven = 7;
    TKRCountedPtr<IShValue> value;
    ShMakeLongNumber(value, &seven, FourCC("in32"));
    // Changed after the factory has run, so a default kept by pointer would answer 8.
    seven = 8;
    int32_t out = 0;
    value->GetDefault(&out);
    EXPECT_EQ(out, 7);
    out = 0;
    value->GetDefaultAgain(&out);
    EXPECT_EQ(out, 7);
    TKRCountedPtr<IShValue> none;
    // Without a default to copy, the value starts as an empty rectangle, and GetDefault must write
    // those zeros over the ones in rect.
    ShMakeRectValue(none, nullptr, FourCC("rect"));
    TKRRect rect(1, 1, 1, 1);
    none->GetDefault(&rect);
    EXPECT_EQ(rect, TKRRect(0, 0, 0, 0));
}

} // namespace
