// Component parameter data: the type table, the layout of a block, the keyed operations
// of a data component over its implementation's block, comparison and clones, and the
// walks that stay within a block's declared size.
#include <gtest/gtest.h>

#include <cstring>

#include "KRException.h"
#include "KRFixedString.h"
#include "KRGradient.h"
#include "componentserver/ComponentServer.h"
#include "comsupport/comsupportui/ComponentUITestSupport.h"
#include "comsupportui/ComponentDataPart.h"
#include "comsupportui/ComponentParameterData.h"
#include "sharedimplementation/ParameterComponent.h"

namespace componentparameterdatatest {

using TComponents = TKRCountedPtrArray<IComponentParameters>;

// Three floats side by side, 12 bytes, the size the table gives 'vec3', so a part can be given the
// value as one object.
struct Vector3 {
    float x, y, z;
};

// Clears the whole entry before setting three fields, so any other byte of it is zero. No offset
// is set here: where a parameter lies follows from the order and the sizes of the entries in its
// map.
TParameterEntry Entry(uint32_t key, uint32_t type, uint32_t flags = 0)
{
    TParameterEntry entry;
    std::memset(&entry, 0, sizeof entry);
    entry.key = key;
    entry.type = type;
    entry.flags = flags;
    return entry;
}

// Keeps the entries in the order given. That order matters, because offsets are found by walking
// the map from its start: swapping two entries moves the parameters after them.
TParameterList Map(std::initializer_list<TParameterEntry> entries)
{
    TParameterList map;
    for (const TParameterEntry& e : entries)
        map.Append(e);
    return map;
}

// The layout the tests below share: 'bool', 'in16', 're64', 'bool', 'vec3'.
KRTestClass Mixed(uint32_t classId, int32_t declaredSize = -1)
{
    // The third number of each parameter below is the offset the test expects for it, and the
    // flags stay unset. A test that needs a flag or another parameter changes the returned
    // description before it hands it to AddClass.
    KRTestClass type;
    type.classId = classId;
    type.name = "Mixed";
    type.parameters = {{FourCC("flgA"), FourCC("bool"), 0},
                       {FourCC("shrt"), FourCC("in16"), 2},
                       {FourCC("dubl"), FourCC("re64"), 4},
                       {FourCC("flgB"), FourCC("bool"), 12},
                       {FourCC("vect"), FourCC("vec3"), 16}};
    // Passed on as given. A test that names 10 gets a block of ten bytes under a map that needs
    // 28; the other tests leave the default of -1.
    type.declaredSize = declaredSize;
    return type;
}

class ParameterData : public ComponentUITest {};

TEST(ParameterTypes, SizesAndPartValueTypesFollowTheTable)
{
    // The type of the parameter, the bytes it takes in a block, and the type of value a part holds
    // for it. Several types share one part value: 'shrt' is shown as 'in16', and 're64' as 're32'
    // although its slot is twice as wide.
    struct Row {
        const char* type;
        int32_t size;
        const char* shown;
    } rows[] = {
        {"bool", 1, "bool"},  {"in16", 2, "in16"},  {"shrt", 2, "in16"},   {"in32", 4, "in32"},
        {"long", 4, "in32"},  {"actn", 4, "actn"},  {"id32", 4, "actn"},   {"re32", 4, "re32"},
        {"qf16", 4, "re32"},  {"qfix", 4, "re32"},  {"re64", 8, "re32"},   {"vec2", 8, "vec2"},
        {"qfv2", 8, "vec2"},  {"vec3", 12, "vec3"}, {"qfv3", 12, "vec3"},  {"dire", 12, "vec3"},
        {"poit", 8, "poit"},  {"rect", 16, "rect"}, {"mx33", 36, "mx33"},  {"ROTA", 36, "mx33"},
        {"RGBc", 6, "RGBc"},  {"colF", 6, "colF"},  {"colo", 16, "colo"},  {"colI", 20, "colI"},
        {"grad", 16, "grad"}, {"Dstr", 20, "str "}, {"s255", 272, "str "}, {"comp", 4, "comp"},
        {"cmp#", 16, "cmp#"}, {"scc#", 16, "cmp#"}, {"iunk", 4, "iunk"},
    };
    for (const Row& r : rows) {
        const uint32_t type = KRKeyFromString(r.type);
        EXPECT_EQ(KRParameterTypeSize(type), r.size) << r.type;
        EXPECT_EQ(KRParameterPartValueType(type), KRKeyFromString(r.shown)) << r.type;
    }
    // The objects the block holds fill their slots.
    EXPECT_EQ(KRParameterTypeSize(FourCC("Dstr")), int32_t(sizeof(TKRDynamicString)));
    // The table's sizes decide where the next parameter begins, while an object writes as many
    // bytes as its own class has. If the class grew beyond the table's number, the object would
    // run into its neighbour, so the two are held equal here.
    EXPECT_EQ(KRParameterTypeSize(FourCC("s255")), int32_t(sizeof(TKRString255)));
    EXPECT_EQ(KRParameterTypeSize(FourCC("cmp#")), int32_t(sizeof(TComponents)));
    EXPECT_EQ(KRParameterTypeSize(FourCC("grad")), int32_t(sizeof(TKRClassArray<TKRGradientStop>)));

    // The two lookups treat an unknown type differently: the part value type falls back to '****',
    // while the size throws, since no offset after such a parameter could be worked out.
    EXPECT_EQ(KRParameterPartValueType(FourCC("what")), FourCC("****"));
    try {
        // The failure carries code 1032 and a null source file, so whoever reports it has to cope
        // with a missing file name.
        KRParameterTypeSize(FourCC("what"));
        ADD_FAILURE() << "an unknown type has a size";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), 1032);
        EXPECT_EQ(e.GetSourceFile(), nullptr);
    }
    // Every walk over a map with such an entry fails with it.
    const TParameterList map =
        Map({Entry(FourCC("good"), FourCC("bool")), Entry(FourCC("bad "), FourCC("what"))});
    // The entry with a known type comes first, so the walk gets past it and fails at the second
    // one. One unknown type is enough to leave the whole map without a size.
    EXPECT_THROW(KRComputedParameterSize(&map), TKRException);
}

TEST(ParameterTypes, EachParameterIsAlignedByItsSize)
{
    // The rows bear out three cases. One byte stays where it is (3 stays 3), two bytes go to an
    // even offset (3 becomes 4), and anything larger goes to a multiple of four (9 becomes 12 for
    // 272 bytes). A six byte value counts as larger, so 5 becomes 8 and not 6.
    struct Row {
        int32_t offset, size, aligned;
    } rows[] = {{3, 1, 3}, {3, 2, 4},    {4, 2, 4},  {5, 4, 8},   {5, 6, 8},
                {6, 8, 8}, {9, 272, 12}, {0, 36, 0}, {13, 20, 16}};
    for (const Row& r : rows)
        EXPECT_EQ(KRAlignParameterOffset(r.offset, r.size), r.aligned) << r.offset << " " << r.size;

    const TParameterList map =
        Map({Entry(FourCC("flgA"), FourCC("bool")), Entry(FourCC("shrt"), FourCC("in16")),
             Entry(FourCC("dubl"), FourCC("re64")), Entry(FourCC("flgB"), FourCC("bool")),
             Entry(FourCC("vect"), FourCC("vec3"))});
    // Traced through the map: the bool ends at 1, so the 'in16' moves to 2 and ends at 4. The
    // 're64' starts right there, as it needs a multiple of four and not of eight, and ends at 12.
    // The second bool ends at 13, so the vector moves to 16.
    const std::pair<const char*, int32_t> places[] = {
        {"flgA", 0}, {"shrt", 2}, {"dubl", 4}, {"flgB", 12}, {"vect", 16}};
    for (const auto& place : places) {
        const TParameterSlot slot = KRFindParameter(&map, KRKeyFromString(place.first));
        ASSERT_NE(slot.entry, nullptr) << place.first;
        EXPECT_EQ(slot.offset, place.second) << place.first;
    }
    // The vector starts at 16 and takes 12 bytes, which gives 28. Rounding up to a multiple of
    // eight for the double would give 32.
    EXPECT_EQ(KRComputedParameterSize(&map), 28) << "no rounding after the last";
    // A key that is not found answers offset 0, which is also the offset of the first parameter. A
    // caller must therefore look at the entry or the type, never at the offset alone, to know
    // whether the key exists.
    const TParameterSlot absent = KRFindParameter(&map, FourCC("none"));
    EXPECT_EQ(absent.entry, nullptr);
    EXPECT_EQ(absent.type, FourCC("void"));
    EXPECT_EQ(absent.offset, 0);
    // A null map counts as an empty one and does not fail.
    EXPECT_EQ(KRComputedParameterSize(nullptr), 0);
}

TEST_F(ParameterData, KeyedValuesGoToTheBlockAndOtherKeysToTheImplementation)
{
    AddClass(Mixed(FourCC("Mixd")));
    Register();
    TKRCountedPtr<TDataComponent> component = Make(FourCC("Mixd"));
    ASSERT_TRUE(component);
    KRTestImplementation* impl = ImplementationOf(component.Get());
    // The test works from two sides: `p` is the keyed interface, while `impl` looks straight into
    // the block. A value written through one and read through the other shows that both mean the
    // same bytes.
    IComponentParameters* p = component->AsParameters();

    const double d = 2.5;
    const int16_t s = -7;
    const float v[3] = {1, 2, 3};
    // SetValue receives an untyped address, so the C++ type of the variable has to match the
    // parameter's type: a double for 're64', an int16_t for 'in16', three floats for 'vec3'.
    EXPECT_EQ(p->SetValue(FourCC("dubl"), &d, false), KRNoErr);
    EXPECT_EQ(p->SetValue(FourCC("shrt"), &s, false), KRNoErr);
    EXPECT_EQ(p->SetValue(FourCC("vect"), v, false), KRNoErr);
    EXPECT_EQ(impl->Value<double>(FourCC("dubl")), 2.5);
    EXPECT_EQ(impl->Value<int16_t>(FourCC("shrt")), -7);
    EXPECT_EQ(std::memcmp(impl->At(FourCC("vect")), v, sizeof v), 0);
    double back = 0;
    EXPECT_EQ(p->GetValue(FourCC("dubl"), &back), KRNoErr);
    EXPECT_EQ(back, 2.5);
    void* address = nullptr;
    // The address points into the block itself and not to a copy, which is why it equals the one
    // the implementation gives.
    EXPECT_EQ(p->GetValueAddress(FourCC("flgB"), &address), KRNoErr);
    EXPECT_EQ(address, impl->At(FourCC("flgB")));

    // A key the map lacks goes to the implementation; 'none' it refuses.
    const int32_t extra = 41;
    const int changes = impl->dataChanged;
    // The last argument asks for a notification. The earlier calls passed false, and the count is
    // taken just before this call, so the difference of one belongs to it alone.
    EXPECT_EQ(p->SetValue(FourCC("xtra"), &extra, true), KRNoErr);
    EXPECT_EQ(impl->extras[FourCC("xtra")], 41);
    EXPECT_EQ(impl->dataChanged, changes + 1) << "Notify(notify) follows";
    int32_t read = 0;
    EXPECT_EQ(p->GetValue(FourCC("xtra"), &read), KRNoErr);
    EXPECT_EQ(read, 41);
    EXPECT_EQ(p->SetValue(FourCC("none"), &extra, false), KRErrInvalidArgument);
    EXPECT_EQ(p->GetValue(FourCC("none"), &read), KRErrInvalidArgument);
    // 'xtra' has a value by now, yet it has no address: the value is kept in the implementation's
    // extras and not in the block.
    EXPECT_EQ(p->GetValueAddress(FourCC("xtra"), &address), KRErrInvalidArgument);

    uint32_t type = 0;
    EXPECT_EQ(p->GetParameterType(FourCC("dubl"), &type), KRNoErr);
    EXPECT_EQ(type, FourCC("re64"));
    // The code differs from the one GetValueAddress gives for the same key: asking the type of a
    // key outside the map answers KRErrNoImplementation.
    EXPECT_EQ(p->GetParameterType(FourCC("xtra"), &type), KRErrNoImplementation);
    EXPECT_EQ(p->GetParameterCount(), 5);
    TParameterEntry entry;
    // Indexes run from 0 to the count less one, so 4 is the last of five. Both 5 and -1 are
    // refused with a code.
    EXPECT_EQ(p->GetParameterEntry(4, &entry), KRNoErr);
    EXPECT_EQ(entry.key, FourCC("vect"));
    EXPECT_EQ(p->GetParameterEntry(5, &entry), KRErrInvalidArgument);
    EXPECT_EQ(p->GetParameterEntry(-1, &entry), KRErrInvalidArgument);
}

TEST_F(ParameterData, StringArrayAndGradientObjectsFillTheirSlots)
{
    // The offsets below follow from the sizes: the string's 20 bytes end at 20, where the first
    // bool sits. After it 21 is rounded up to 24, and 272 more bytes end at 296. The array runs
    // from 300 to 316 and the gradient from 320 to 336.
    KRTestClass type;
    type.classId = FourCC("Objs");
    type.name = "Objects";
    // A guard byte after each object: nothing may reach it.
    type.parameters = {
        {FourCC("dstr"), FourCC("Dstr"), 0},   {FourCC("g1  "), FourCC("bool"), 20},
        {FourCC("s255"), FourCC("s255"), 24},  {FourCC("g2  "), FourCC("bool"), 296},
        {FourCC("list"), FourCC("cmp#"), 300}, {FourCC("g3  "), FourCC("bool"), 316},
        {FourCC("grad"), FourCC("grad"), 320}, {FourCC("g4  "), FourCC("bool"), 336}};
    AddClass(type);
    Register();
    TKRCountedPtr<TDataComponent> component = Make(FourCC("Objs"));
    ASSERT_TRUE(component);
    KRTestImplementation* impl = ImplementationOf(component.Get());
    IComponentParameters* p = component->AsParameters();
    // The bools are filled before the objects are assigned, so an assignment that writes too far
    // would change them. The value is not zero, so a run of zero bytes would show as well.
    const uint8_t guard = 0x5A;
    for (const char* g : {"g1  ", "g2  ", "g3  ", "g4  "})
        p->SetValue(KRKeyFromString(g), &guard, false);

    // 300 characters fit neither the 20 byte slot nor a string of 255, so the text has to be kept
    // outside the block and its length must survive.
    const TKRDynamicString longText(std::string(300, 'x').c_str());
    // The cast to the base string comes before the pointer turns into an untyped one. Both string
    // types are passed in this form, so SetValue can take any string whatever its own class is.
    EXPECT_EQ(p->SetValue(FourCC("dstr"), static_cast<const TKRString*>(&longText), false),
              KRNoErr);
    const TKRString255 fixed("fixed text");
    EXPECT_EQ(p->SetValue(FourCC("s255"), static_cast<const TKRString*>(&fixed), false), KRNoErr);
    TKRCountedPtr<TDataComponent> held = Make(FourCC("Objs"));
    TComponents list;
    // One real component and one null. The null element counts too, so the array in the block has
    // two.
    list.Append(held->AsParameters());
    list.Append(nullptr);
    EXPECT_EQ(p->SetValue(FourCC("list"), &list, false), KRNoErr);
    TKRClassArray<TKRGradientStop> stops;
    stops.Append(TKRGradientStop(TKRFloatColor{1, 0, 0, 1}, 0.25f));
    EXPECT_EQ(p->SetValue(FourCC("grad"), &stops, false), KRNoErr);

    for (const char* g : {"g1  ", "g2  ", "g3  ", "g4  "})
        EXPECT_EQ(impl->Value<uint8_t>(KRKeyFromString(g)), guard) << g;
    EXPECT_EQ(impl->Value<TKRDynamicString>(FourCC("dstr")).GetByteLength(), 300u);
    EXPECT_TRUE(impl->Value<TKRString255>(FourCC("s255")) == fixed);
    EXPECT_EQ(impl->Value<TComponents>(FourCC("list")).GetCount(), 2u);
    EXPECT_EQ(impl->Value<TKRClassArray<TKRGradientStop>>(FourCC("grad")).GetCount(), 1u);
    // The final release empties the array: the held component goes with its holder.
    list.Clear();
    // The test lets go of its own references first, so the block's array is what still keeps the
    // second component alive. Only then is the count taken, while both components exist, and
    // releasing the holder lowers it by two.
    held = nullptr;
    const int alive = KRTestImplementation::Alive();
    component = nullptr;
    EXPECT_EQ(KRTestImplementation::Alive(), alive - 2) << "the holder and what it held";
}

TEST_F(ParameterData, AReal64IsShownThroughAReal32PartValue)
{
    AddClass(Mixed(FourCC("Mixd")));
    Register();
    TKRCountedPtr<TDataComponent> component = Make(FourCC("Mixd"));
    ASSERT_TRUE(component);
    EXPECT_EQ(component->PartValueType(FourCC("re64")), FourCC("re32"));
    // 0.75, like 1.5 further down, has an exact form both as a float and as a double, so the
    // comparisons can ask for equality without a tolerance.
    const double d = 0.75;
    component->AsParameters()->SetValue(FourCC("dubl"), &d, false);

    TKRCountedPtr<KRTestValuePart> part;
    KRTestValuePart::Create(part);
    EXPECT_TRUE(component->SetPartFromData(part->AsPart(), FourCC("dubl"), FourCC("re64"), false));
    EXPECT_EQ(part->Get<float>(FourCC("re32")), 0.75f) << "the double as a float";
    EXPECT_FALSE(part->Holds(FourCC("re64")));

    part->Give(FourCC("re32"), 1.5f);
    // 28 bytes is the size of the whole block of this class, which leaves room at the parameter's
    // own offset whichever way the scratch memory is used.
    std::vector<uint8_t> scratch(28);
    // The answer tells whether the block changed. It holds 0.75 and the part 1.5, so the float is
    // widened, stored and reported. The second call finds 1.5 in both places and answers false.
    EXPECT_TRUE(component->GetDataFromPart(part->AsPart(), FourCC("dubl"), FourCC("re64"),
                                           ImplementationOf(component.Get())->At(FourCC("dubl")),
                                           scratch.data()));
    double back = 0;
    component->AsParameters()->GetValue(FourCC("dubl"), &back);
    EXPECT_EQ(back, 1.5);
    EXPECT_FALSE(component->GetDataFromPart(part->AsPart(), FourCC("dubl"), FourCC("re64"),
                                            ImplementationOf(component.Get())->At(FourCC("dubl")),
                                            scratch.data()))
        << "the same value again changes nothing";
    part->Close();
}

TEST_F(ParameterData, AnRGBColourMovesAsItsThreeChannels)
{
    KRTestClass type;
    type.classId = FourCC("Colr");
    type.name = "Colour";
    // The colour takes six bytes and the 'in16' needs an even offset, so it follows at 6 with no
    // gap. One byte too many written for the colour would land in 'next'.
    type.parameters = {{FourCC("colr"), FourCC("RGBc"), 0}, {FourCC("next"), FourCC("in16"), 6}};
    AddClass(type);
    Register();
    TKRCountedPtr<TDataComponent> component = Make(FourCC("Colr"));
    ASSERT_TRUE(component);
    KRTestImplementation* impl = ImplementationOf(component.Get());
    // The three channels differ, so swapped channels would be noticed, and 65535 is the largest
    // value a channel can hold.
    const uint16_t colour[3] = {1, 2, 65535};
    component->AsParameters()->SetValue(FourCC("colr"), colour, false);
    const int16_t next = 0x1234;
    component->AsParameters()->SetValue(FourCC("next"), &next, false);

    TKRCountedPtr<KRTestValuePart> part;
    KRTestValuePart::Create(part);
    EXPECT_TRUE(component->SetPartFromData(part->AsPart(), FourCC("colr"), FourCC("RGBc"), false));
    const TKRColorRGB16 shown = part->Get<TKRColorRGB16>(FourCC("RGBc"));
    EXPECT_EQ(shown, TKRColorRGB16(1, 2, 65535));

    std::vector<uint8_t> scratch(8);
    EXPECT_FALSE(component->GetDataFromPart(part->AsPart(), FourCC("colr"), FourCC("RGBc"),
                                            impl->At(FourCC("colr")), scratch.data()))
        << "the colour comes back unchanged";
    EXPECT_EQ(std::memcmp(impl->At(FourCC("colr")), colour, sizeof colour), 0);

    // Each channel changes: 1 to 3, 2 to 65534 and 65535 to 0. A channel that was left behind
    // would fail the comparison with the whole colour.
    part->Give(FourCC("RGBc"), TKRColorRGB16(3, 65534, 0));
    EXPECT_TRUE(component->GetDataFromPart(part->AsPart(), FourCC("colr"), FourCC("RGBc"),
                                           impl->At(FourCC("colr")), scratch.data()));
    EXPECT_EQ(impl->Value<TKRColorRGB16>(FourCC("colr")), TKRColorRGB16(3, 65534, 0));
    EXPECT_EQ(impl->Value<int16_t>(FourCC("next")), 0x1234) << "six bytes, no more";
    part->Close();
}

TEST_F(ParameterData, BlocksDifferingOnlyUnderFlag4AreEqualAndACloneEqualsItsSource)
{
    KRTestClass type = Mixed(FourCC("Mixd"));
    type.parameters[3].flags = KRParameterNotCompared; // 'flgB'
    // The string goes directly after the vector, at 16 + 12 = 28, which is already a multiple of
    // four.
    type.parameters.push_back({FourCC("name"), FourCC("Dstr"), 28});
    AddClass(type);
    KRTestClass other = Mixed(FourCC("Othr"));
    AddClass(other);
    Register();
    TKRCountedPtr<TDataComponent> a = Make(FourCC("Mixd"));
    TKRCountedPtr<TDataComponent> b = Make(FourCC("Mixd"));
    ASSERT_TRUE(a && b);
    IComponentParameters* pa = a->AsParameters();
    IComponentParameters* pb = b->AsParameters();
    EXPECT_TRUE(pa->Equals(pb));
    const uint8_t on = 1;
    pa->SetValue(FourCC("flgB"), &on, false);
    EXPECT_TRUE(pa->Equals(pb)) << "flag 0x4 is left out";
    EXPECT_TRUE(pb->Equals(pa));
    const TKRDynamicString name("a name");
    pa->SetValue(FourCC("name"), static_cast<const TKRString*>(&name), false);
    EXPECT_FALSE(pa->Equals(pb));
    // Setting the same text in the second block makes the two equal again, although each block has
    // a string object of its own.
    pb->SetValue(FourCC("name"), static_cast<const TKRString*>(&name), false);
    EXPECT_TRUE(pa->Equals(pb)) << "strings by their text";
    // 'flgA' has the same type as 'flgB' but carries no flag, so a difference in this one byte
    // counts.
    pb->SetValue(FourCC("flgA"), &on, false);
    EXPECT_FALSE(pa->Equals(pb));
    EXPECT_FALSE(pa->Equals(nullptr));
    // Another class with the same values is another thing.
    TKRCountedPtr<TDataComponent> c = Make(FourCC("Othr"));
    // The new component is held by a temporary, which lives until the end of the full expression,
    // so the raw pointer taken from it stays valid while Equals runs.
    EXPECT_FALSE(c->AsParameters()->Equals(Make(FourCC("Mixd"))->AsParameters()));

    const double d = 3.25;
    const float v[3] = {4, 5, 6};
    pa->SetValue(FourCC("dubl"), &d, false);
    pa->SetValue(FourCC("vect"), v, false);
    // Cleared on the source before it is cloned, so the clone has to take the option over along
    // with the values.
    pa->SetOption0(0);
    TKRCountedPtr<IComponentParameters> clone;
    EXPECT_EQ(pa->Clone(&clone), KRNoErr);
    ASSERT_TRUE(clone);
    EXPECT_NE(clone.Get(), pa);
    EXPECT_EQ(clone->GetClassID(), FourCC("Mixd"));
    EXPECT_TRUE(clone->Equals(pa));
    EXPECT_TRUE(pa->Equals(clone.Get()));
    EXPECT_FALSE(clone->GetOption0()) << "the options go with the parameters";
    EXPECT_NE(clone->GetData(), pa->GetData()) << "a block of its own";
    TKRDynamicString copied;
    clone->GetValue(FourCC("name"), static_cast<TKRString*>(&copied));
    EXPECT_TRUE(copied == name);
}

TEST_F(ParameterData, ComponentValuesAreClonedWhenCopiedAndReleasedAtTheEnd)
{
    KRTestClass holder;
    holder.classId = FourCC("Hold");
    holder.name = "Holder";
    // The 'comp' slot holds a bare pointer in its four bytes and the array follows at 4. The
    // layout therefore counts on pointers of four bytes: a wider one would reach into the array.
    holder.parameters = {{FourCC("one "), FourCC("comp"), 0}, {FourCC("many"), FourCC("cmp#"), 4}};
    AddClass(holder);
    AddClass(Mixed(FourCC("Mixd")));
    Register();
    // Counted before anything in the inner scope exists. When the scope ends, the two components,
    // the copy and the clones inside the copy must have gone, or the count at the end stays
    // higher.
    const int before = KRTestImplementation::Alive();
    {
        TKRCountedPtr<TDataComponent> outer = Make(FourCC("Hold"));
        TKRCountedPtr<TDataComponent> inner = Make(FourCC("Mixd"));
        ASSERT_TRUE(outer && inner);
        const double d = 9.5;
        inner->AsParameters()->SetValue(FourCC("dubl"), &d, false);
        IComponentParameters* one = inner->AsParameters();
        // The value of a 'comp' parameter is the pointer itself, so the call needs the address of
        // a variable that holds it, and not the component's address.
        outer->AsParameters()->SetValue(FourCC("one "), &one, false);
        TComponents many;
        many.Append(inner->AsParameters());
        many.Append(nullptr);
        outer->AsParameters()->SetValue(FourCC("many"), &many, false);
        KRTestImplementation* impl = ImplementationOf(outer.Get());
        EXPECT_EQ(impl->Value<IComponentParameters*>(FourCC("one ")), one) << "stored, not copied";

        TKRCountedPtr<IComponentParameters> copy;
        outer->AsParameters()->Clone(&copy);
        ASSERT_TRUE(copy);
        // The clone comes back as the keyed interface. FromParameters leads from there to the
        // component, whose implementation lets the test look into the new block.
        TDataComponent* copied = TDataComponent::FromParameters(copy.Get());
        KRTestImplementation* copiedImpl = ImplementationOf(copied);
        IComponentParameters* clonedOne = copiedImpl->Value<IComponentParameters*>(FourCC("one "));
        ASSERT_NE(clonedOne, nullptr);
        EXPECT_NE(clonedOne, one) << "a component value is cloned";
        EXPECT_TRUE(clonedOne->Equals(one));
        const TComponents& clonedMany = copiedImpl->Value<TComponents>(FourCC("many"));
        // The count is asserted first, because the lines below index both elements. The null
        // element stays a null one in the copy.
        ASSERT_EQ(clonedMany.GetCount(), 2u);
        EXPECT_NE(clonedMany[0], one);
        EXPECT_EQ(clonedMany[1], nullptr);
        EXPECT_TRUE(copy->Equals(outer->AsParameters()));
        many.Clear();
    }
    EXPECT_EQ(KRTestImplementation::Alive(), before) << "every value was released";
}

TEST_F(ParameterData, CopyingParametersTakesTheOptionsAndStateBitsAndNotifies)
{
    AddClass(Mixed(FourCC("Mixd")));
    Register();
    TKRCountedPtr<TDataComponent> source = Make(FourCC("Mixd"));
    TKRCountedPtr<TDataComponent> target = Make(FourCC("Mixd"));
    ASSERT_TRUE(source && target);
    const int16_t s = 99;
    source->AsParameters()->SetValue(FourCC("shrt"), &s, false);
    source->SetOption0(0);
    source->SetOption1(1);
    // Only the low four bits travel: 0xFFF6 gives 6, and the target keeps 0x1230 above them, so
    // the result is 0x1236. The other high bits in the source would show up if the whole word were
    // copied.
    source->SetStateWord(0xFFF6);
    target->SetStateWord(0x1230);
    const int heard = ImplementationOf(target.Get())->dataChanged;
    target->CopyParametersFrom(*source);
    EXPECT_FALSE(target->GetOption0());
    EXPECT_TRUE(target->GetOption1());
    EXPECT_EQ(target->GetStateWord(), 0x1236) << "the low four bits only";
    EXPECT_EQ(ImplementationOf(target.Get())->Value<int16_t>(FourCC("shrt")), 99);
    EXPECT_EQ(ImplementationOf(target.Get())->dataChanged, heard + 1);
}

TEST_F(ParameterData, AShortBlockIsNeverTouchedPastItsDeclaredSize)
{
    AddClass(Mixed(FourCC("Shrt"), 10));
    AddClass(Mixed(FourCC("Full")));
    Register();
    TKRCountedPtr<TDataComponent> component = Make(FourCC("Shrt"));
    ASSERT_TRUE(component);
    KRTestImplementation* impl = ImplementationOf(component.Get());
    IComponentParameters* p = component->AsParameters();
    // Checked before any write, so a later failure points to an operation and not to the creation
    // of the block.
    ASSERT_TRUE(impl->GuardsIntact());

    // Within the ten bytes: 'flgA' and 'shrt'; 'dubl' (4..12) reaches past them.
    const int16_t s = 5;
    EXPECT_EQ(p->SetValue(FourCC("shrt"), &s, false), KRNoErr);
    const double d = 1.0;
    // A value that lies partly inside the block is refused as a whole. 'dubl' begins at 4, well
    // within the ten bytes, but its last two bytes would lie outside.
    EXPECT_EQ(p->SetValue(FourCC("dubl"), &d, false), KRErrInvalidArgument);
    const float v[3] = {1, 2, 3};
    EXPECT_EQ(p->SetValue(FourCC("vect"), v, false), KRErrInvalidArgument);
    void* address = nullptr;
    EXPECT_EQ(p->GetValueAddress(FourCC("vect"), &address), KRErrInvalidArgument);
    EXPECT_EQ(p->GetParameterType(FourCC("vect"), nullptr), KRNoErr) << "the map still has it";

    // Walks: a clone, a copy from a full block, comparisons, the final release.
    TKRCountedPtr<IComponentParameters> clone;
    // Taken while 'shrt' is still 5. The copy further down sets the original back to 0, and that
    // is the difference the comparison with the clone finds.
    p->Clone(&clone);
    ASSERT_TRUE(clone);
    EXPECT_TRUE(ImplementationOf(TDataComponent::FromParameters(clone.Get()))->GuardsIntact());
    TKRCountedPtr<TDataComponent> full = Make(FourCC("Full"));
    const uint8_t on = 1;
    full->AsParameters()->SetValue(FourCC("flgB"), &on, false);
    // 'flgB' at 12 and 'vect' at 16 are set in the full block only. Both lie beyond the ten bytes,
    // so they must neither be copied nor make the two blocks differ.
    full->AsParameters()->SetValue(FourCC("vect"), v, false);
    component->CopyParametersFrom(*full);
    EXPECT_TRUE(impl->GuardsIntact());
    EXPECT_EQ(impl->Value<int16_t>(FourCC("shrt")), 0) << "copied within the ten bytes";
    // DataEquals compares the blocks of two different classes here, which Equals would not call
    // equal.
    EXPECT_TRUE(component->DataEquals(*full)) << "compared within the ten bytes";
    EXPECT_FALSE(p->Equals(clone.Get())) << "the clone kept 5";
    EXPECT_TRUE(impl->GuardsIntact());

    // The data part's walks too.
    TKRCountedPtr<TComponentDataPart> host;
    TComponentDataPart::Create(host);
    TKRCountedPtr<KRTestValuePart> vect;
    KRTestValuePart::Create(vect);
    // The part has the parameter's key as its ID before the host binds its parts to the component.
    vect->SetPartID(static_cast<int32_t>(FourCC("vect")));
    host->AddChild(vect.Get());
    host->BindParts(component.Get());
    host->SetDataSource(component.Get(), false);
    EXPECT_FALSE(vect->Holds(FourCC("vec3"))) << "a parameter past the block is not shown";
    // The part now holds a value that the block has no room for. The update must report no change
    // and leave the bytes after the block alone.
    vect->Give(FourCC("vec3"), Vector3{7, 8, 9});
    EXPECT_FALSE(host->UpdateDataFromParts());
    EXPECT_TRUE(impl->GuardsIntact());
    // The host is closed while its data source still exists. After that the last reference goes,
    // and with it the block that the checks above looked at.
    host->Close();
    component = nullptr;
}

} // namespace componentparameterdatatest
