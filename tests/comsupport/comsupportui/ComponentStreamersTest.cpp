// Component streamers: the token text of every parameter type, component values that
// nest, the extra tokens, the preferences component's key bindings, the registry of
// streamer factories and the question about a class the program lacks.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "KRException.h"
#include "KRGradient.h"
#include "KRTokenValues.h"
#include "KRstrstream.h"
#include "componentserver/ComponentServer.h"
#include "comsupport/comsupportui/ComponentUITestSupport.h"
#include "comsupportui/ComponentIO2.h"
#include "comsupportui/ComponentStreamers.h"
#include "comsupportui/PrefsComponent.h"
#include "sharedimplementation/ShTokenStream.h"
#include "support/KFScriptedDialogs.h"

namespace componentstreamerstest {

using TComponents = TKRCountedPtrArray<IComponentParameters>;

std::string TextOf(TKRstrstream& out)
{
    return std::string(reinterpret_cast<const char*>(out.GetStart()),
                       static_cast<size_t>(out.GetOffset()));
}

// The parameter tokens alone.
std::string ParameterText(TDataComponent* component)
{
    // WriteTokens gives the parameters without braces around them, so a test that reads such text
    // back has to add the braces itself.
    TComponentParameterStreamer streamer;
    streamer.SetTarget(component->AsParameters());
    TKRstrstream out(KRTranscoderUTF8);
    streamer.WriteTokens(out);
    return TextOf(out);
}

// The component as a value: its family, its class, its block.
std::string Written(IComponentParameters* component)
{
    // The streamer is made for the component's family and already has the component as its target.
    // The family key and the outer braces are added around what it writes, so the result is text
    // that Read below accepts.
    TKROwnedPtr<TComponentStreamer> streamer(KRMakeComponentStreamer(component));
    TKRstrstream out(KRTranscoderUTF8);
    KRWriteOptionalStreamBasedBlock(out, streamer->GetFamilyID(), streamer.Get());
    return TextOf(out);
}

// Reads the family key and the block, and makes a new component of the class named inside. The
// result is null if none was made, and malformed text throws.
TKRCountedPtr<IComponent> Read(const std::string& text)
{
    TKRstrstreamFromText in(text.c_str(), KRTranscoderUTF8);
    TKRCountedPtr<IComponent> component;
    KRReadComponentValue(in, component);
    return component;
}

TDataComponent* DataOf(IComponent* component) { return dynamic_cast<TDataComponent*>(component); }

struct Vector3 {
    float x, y, z;
};

class Streamers : public ComponentUITest {
protected:
    void SetUp() override
    {
        ComponentUITest::SetUp();
        KRAddComponentStreamerFactory(kTestFamily, TComponentStreamer::Create);
    }
    // Describes a class whose one parameter sits at offset 0. The class can be made after Register
    // has been called, which is left to the test so that several classes can be added first.
    KRTestClass& One(uint32_t classId, uint32_t key, uint32_t type, uint32_t flags = 0)
    {
        KRTestClass c;
        c.classId = classId;
        c.name = "One";
        c.parameters = {{key, type, 0, flags}};
        return AddClass(c);
    }
};

TEST_F(Streamers, EveryTypeHasItsTokenForm)
{
    // `set` writes the value directly into the slot in its C++ type, and `text` is the token line
    // expected for it. The form depends on more than the size: among the four byte values here,
    // 1101 is written as a number and 'abcd' as its four characters.
    struct Row {
        const char* type;
        std::function<void(uint8_t*)> set;
        std::string text;
    } rows[] = {
        {"bool", [](uint8_t* at) { *at = 1; }, "valu 1\r\n"},
        {"in16", [](uint8_t* at) { *reinterpret_cast<int16_t*>(at) = -300; }, "valu -300\r\n"},
        {"shrt", [](uint8_t* at) { *reinterpret_cast<int16_t*>(at) = -1; }, "valu -1\r\n"},
        {"in32", [](uint8_t* at) { *reinterpret_cast<int32_t*>(at) = -70000; }, "valu -70000\r\n"},
        {"long", [](uint8_t* at) { *reinterpret_cast<int32_t*>(at) = 12; }, "valu 12\r\n"},
        {"actn", [](uint8_t* at) { *reinterpret_cast<int32_t*>(at) = 1101; }, "valu 1101\r\n"},
        {"id32", [](uint8_t* at) { *reinterpret_cast<uint32_t*>(at) = FourCC("abcd"); },
         "valu abcd\r\n"},
        {"re32", [](uint8_t* at) { *reinterpret_cast<float*>(at) = 1.5f; }, "valu 1.5\r\n"},
        {"qf16", [](uint8_t* at) { *reinterpret_cast<float*>(at) = -0.25f; }, "valu -0.25\r\n"},
        {"qfix", [](uint8_t* at) { *reinterpret_cast<float*>(at) = 2.0f; }, "valu 2\r\n"},
        {"re64", [](uint8_t* at) { *reinterpret_cast<double*>(at) = 0.125; }, "valu 0.125\r\n"},
        {"vec2",
         [](uint8_t* at) {
             const float v[2] = {1, -2};
             std::memcpy(at, v, sizeof v);
         },
         "valu 1,-2\r\n"},
        {"vec3",
         [](uint8_t* at) {
             const float v[3] = {1, 2.5f, 3};
             std::memcpy(at, v, sizeof v);
         },
         "valu 1,2.5,3\r\n"},
        {"dire",
         [](uint8_t* at) {
             const float v[3] = {0, 0, -1};
             std::memcpy(at, v, sizeof v);
         },
         "valu 0,0,-1\r\n"},
        {"poit",
         [](uint8_t* at) {
             // The two values of a 'poit' are integers, whereas a 'vec2' of the same eight bytes
             // holds floats.
             const int32_t v[2] = {-3, 4};
             std::memcpy(at, v, sizeof v);
         },
         "valu -3,4\r\n"},
        {"rect",
         [](uint8_t* at) {
             const int32_t v[4] = {10, 20, 30, 40};
             std::memcpy(at, v, sizeof v);
         },
         "valu 10,20,30,40\r\n"},
        {"mx33",
         [](uint8_t* at) {
             const float v[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
             std::memcpy(at, v, sizeof v);
         },
         "valu 1,0,0,0,1,0,0,0,1\r\n"},
        {"RGBc",
         [](uint8_t* at) {
             // Written as a block with one named token per channel. 'colF' has the same three 16
             // bit channels but becomes a single line with commas.
             const uint16_t v[3] = {1, 2, 65535};
             std::memcpy(at, v, sizeof v);
         },
         "valu {\r\nRedT 1\r\nGrnT 2\r\nBluT 65535\r\n}\r\n"},
        {"colF",
         [](uint8_t* at) {
             const uint16_t v[3] = {0, 32768, 65535};
             std::memcpy(at, v, sizeof v);
         },
         "valu 0,32768,65535\r\n"},
        {"colo",
         [](uint8_t* at) {
             // Four floats are stored but three are written: the fourth, 0.75, is missing from the
             // expected text. This type therefore cannot come back equal, and it is checked
             // separately below.
             const float v[4] = {0.5f, 0.25f, 1, 0.75f};
             std::memcpy(at, v, sizeof v);
         },
         "valu 0.5,0.25,1\r\n"},
        {"colI",
         [](uint8_t* at) {
             // All five floats are written here, the alpha among them. The stops of a gradient use
             // this same form: four colour values followed by the place of the stop.
             const float v[5] = {1, 0, 0, 1, 0.5f};
             std::memcpy(at, v, sizeof v);
         },
         "valu 1,0,0,1,0.5\r\n"},
        {"grad",
         [](uint8_t* at) {
             // The slot already holds an array object that was made along with the block, so the
             // stops are appended to it and nothing is constructed here.
             auto& stops = *reinterpret_cast<TKRClassArray<TKRGradientStop>*>(at);
             stops.Append(TKRGradientStop(TKRFloatColor{0, 0, 1, 1}, 0));
             stops.Append(TKRGradientStop(TKRFloatColor{1, 1, 0, 0.5f}, 1));
         },
         "valu {\r\ncolI 0,0,1,1,0\r\ncolI 1,1,0,0.5,1\r\n}\r\n"},
        {"Dstr", [](uint8_t* at) { *reinterpret_cast<TKRDynamicString*>(at) = "say \"hi\""; },
         "valu \"say \\\"hi\\\"\"\r\n"},
        {"s255", [](uint8_t* at) { *reinterpret_cast<TKRString255*>(at) = "fixed"; },
         "valu \"fixed\"\r\n"},
        {"comp", [](uint8_t*) {}, ""},
        {"cmp#", [](uint8_t*) {}, "valu {\r\n}\r\n"},
        {"iunk", [](uint8_t*) {}, "valu 0\r\n"},
    };
    // Each row gets a class of its own, numbered upwards from this ID. The second loop starts
    // again from the same value and counts in step, so a row meets the class that was made for its
    // type.
    uint32_t id = FourCC("Ty00");
    for (const Row& r : rows)
        One(++id, FourCC("valu"), KRKeyFromString(r.type));
    Register();
    id = FourCC("Ty00");
    for (const Row& r : rows) {
        TKRCountedPtr<TDataComponent> component = Make(++id);
        ASSERT_TRUE(component) << r.type;
        r.set(ImplementationOf(component.Get())->At(FourCC("valu")));
        EXPECT_EQ(ParameterText(component.Get()), r.text) << r.type;

        // What is written reads back as the same value.
        if (r.text.empty())
            continue;
        // A fresh component of the same class, so an equal value can only have come from the text.
        TKRCountedPtr<TDataComponent> back = Make(id);
        TComponentParameterStreamer streamer;
        streamer.SetTarget(back->AsParameters());
        const std::string block = "{\r\n" + r.text + "}\r\n";
        TKRstrstreamFromText in(block.c_str(), KRTranscoderUTF8);
        streamer.ReadBlock(in);
        // The text has no alpha for this type, so 0.75 went in and 1 comes out. Comparing the two
        // components would fail, and the alpha is checked on its own.
        if (KRKeyFromString(r.type) == FourCC("colo")) {
            const float* c =
                reinterpret_cast<const float*>(ImplementationOf(back.Get())->At(FourCC("valu")));
            EXPECT_EQ(c[3], 1.0f) << "alpha reads as 1";
        } else if (KRKeyFromString(r.type) != FourCC("iunk")) {
            EXPECT_TRUE(back->AsParameters()->Equals(component->AsParameters())) << r.type;
        }
    }
}

TEST_F(Streamers, ARectangleKeepsItsFourValuesInTheirOrder)
{
    One(FourCC("Rect"), FourCC("rect"), FourCC("rect"));
    Register();
    TKRCountedPtr<TDataComponent> component = Make(FourCC("Rect"));
    // The values differ, so a changed order would show. 100000 does not fit 16 bits, and INT32_MIN
    // has no positive counterpart in 32 bits, so a reader that built the positive number first and
    // then negated it would overflow.
    const int32_t rect[4] = {-5, 100000, 7, INT32_MIN};
    component->AsParameters()->SetValue(FourCC("rect"), rect, false);
    const std::string text = Written(component->AsParameters());
    TKRCountedPtr<IComponent> back = Read(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(
        std::memcmp(ImplementationOf(DataOf(back.Get()))->At(FourCC("rect")), rect, sizeof rect), 0)
        << text;
}

TEST_F(Streamers, FlagsTwoAndFourAreNotWrittenButStillRead)
{
    KRTestClass c;
    c.classId = FourCC("Flag");
    c.name = "Flags";
    c.parameters = {{FourCC("kept"), FourCC("in32"), 0},
                    {FourCC("two "), FourCC("in32"), 4, KRParameterNotStreamed},
                    {FourCC("four"), FourCC("in32"), 8, KRParameterNotCompared}};
    AddClass(c);
    Register();
    TKRCountedPtr<TDataComponent> component = Make(FourCC("Flag"));
    const int32_t v = 3;
    // All three get the same value, so what is missing from the text below is missing because of
    // its flag.
    for (uint32_t key : {FourCC("kept"), FourCC("two "), FourCC("four")})
        component->AsParameters()->SetValue(key, &v, false);
    EXPECT_EQ(ParameterText(component.Get()), "kept 3\r\n");

    TComponentParameterStreamer streamer;
    streamer.SetTarget(component->AsParameters());
    // The first space after 'two' is the fourth character of its key and the second one separates
    // it from the value. The values differ from the 3 set above, so they must come from this text.
    TKRstrstreamFromText in("{\r\ntwo  8\r\nfour 9\r\nnone 1\r\n}\r\n", KRTranscoderUTF8);
    streamer.ReadBlock(in);
    KRTestImplementation* impl = ImplementationOf(component.Get());
    EXPECT_EQ(impl->Value<int32_t>(FourCC("two ")), 8);
    EXPECT_EQ(impl->Value<int32_t>(FourCC("four")), 9);
    EXPECT_TRUE(impl->extras.empty()) << "an unknown key is skipped, not handed on";
}

TEST_F(Streamers, ComponentValuesNestAndANullOneWritesNothing)
{
    KRTestClass holder;
    holder.classId = FourCC("Hold");
    holder.name = "Holder";
    holder.parameters = {{FourCC("one "), FourCC("comp"), 0}, {FourCC("many"), FourCC("cmp#"), 4}};
    AddClass(holder);
    One(FourCC("Leaf"), FourCC("numb"), FourCC("in32"));
    Register();
    TKRCountedPtr<TDataComponent> outer = Make(FourCC("Hold"));
    TKRCountedPtr<TDataComponent> leaf = Make(FourCC("Leaf"));
    const int32_t n = 42;
    leaf->AsParameters()->SetValue(FourCC("numb"), &n, false);
    TComponents many;
    many.Append(leaf->AsParameters());
    // The null element is put in on purpose: in an array it is written as a 'null' block, so the
    // number and the order of the elements survive. A single 'comp' value that is null is left out
    // altogether.
    many.Append(nullptr);
    outer->AsParameters()->SetValue(FourCC("many"), &many, false);
    many.Clear();

    const std::string text = Written(outer->AsParameters());
    EXPECT_EQ(text.find("one "), std::string::npos) << "a null component leaves no token";
    EXPECT_NE(text.find("null {"), std::string::npos) << text;

    // The old value of 'one ' stays: the stream holds none.
    TKRCountedPtr<TDataComponent> target = Make(FourCC("Hold"));
    TKRCountedPtr<TDataComponent> old = Make(FourCC("Leaf"));
    IComponentParameters* oldOne = old->AsParameters();
    // Gives the target a value before the read. The text has no 'one ' token, so this pointer must
    // still be there afterwards.
    target->AsParameters()->SetValue(FourCC("one "), &oldOne, false);
    TKROwnedPtr<TComponentStreamer> streamer(KRMakeComponentStreamer(target->AsParameters()));
    TKRstrstreamFromText in(text.c_str(), KRTranscoderUTF8);
    // Reads the family key and the opening brace by hand, then lets ReadValueBlock fill the
    // component the streamer already has. Read would make a new component instead, and the old
    // value could not be checked.
    EXPECT_EQ(KRReadTokenKey(in), kTestFamily);
    KRReadBeginBlock(in);
    TComponentIOStreamBased::ReadValueBlock(*streamer, in);
    KRTestImplementation* impl = ImplementationOf(target.Get());
    EXPECT_EQ(impl->Value<IComponentParameters*>(FourCC("one ")), oldOne);
    const TComponents& back = impl->Value<TComponents>(FourCC("many"));
    // The count is asserted before the elements are indexed, and the first element before it is
    // used.
    ASSERT_EQ(back.GetCount(), 2u) << text;
    ASSERT_NE(back[0], nullptr);
    EXPECT_NE(back[0], leaf->AsParameters()) << "a new component";
    EXPECT_TRUE(back[0]->Equals(leaf->AsParameters()));
    EXPECT_EQ(back[1], nullptr) << "the null element comes back";

    // A component value whose family is 'void' makes none and keeps the old one too.
    TComponentParameterStreamer parameters;
    parameters.SetTarget(target->AsParameters());
    TKRstrstreamFromText none("{\r\none  {\r\nvoid {\r\n}\r\n}\r\n}\r\n", KRTranscoderUTF8);
    parameters.ReadBlock(none);
    EXPECT_EQ(impl->Value<IComponentParameters*>(FourCC("one ")), oldOne);
}

TEST_F(Streamers, TheVersionTheExtraDataAndTheShownOptionTravelWithTheComponent)
{
    KRTestClass c;
    c.classId = FourCC("Xtra");
    c.name = "Extra";
    // A version of 3 is written between the class and its brace, as in 'Xtra 3 {'.
    c.version = 3;
    // Makes the component write an 'xdat' block of its own. It comes after the parameters and
    // before the option, an order the expected text fixes.
    c.extraData = true;
    c.parameters = {{FourCC("numb"), FourCC("in32"), 0}};
    AddClass(c);
    Register();
    TKRCountedPtr<TDataComponent> component = Make(FourCC("Xtra"));
    ASSERT_TRUE(component);
    // The number is kept by the implementation and not by the block, so it reaches the text
    // through the extra data and not through the parameter map.
    ImplementationOf(component.Get())->extraNumber = 17;
    component->AsParameters()->SetOption0(0);
    const std::string text = Written(component->AsParameters());
    EXPECT_EQ(text,
              "tstf {\r\nXtra 3 {\r\nnumb 0\r\nxdat {\r\nxnum 17\r\n}\r\nisEx 0\r\n}\r\n}\r\n");

    TKRCountedPtr<IComponent> back = Read(text);
    ASSERT_TRUE(back);
    TDataComponent* data = DataOf(back.Get());
    EXPECT_EQ(data->GetClassVersion(), 3);
    EXPECT_EQ(ImplementationOf(data)->extraNumber, 17);
    EXPECT_FALSE(data->GetOption0());
    EXPECT_EQ(ImplementationOf(data)->contextsGiven, 1);
    EXPECT_GE(ImplementationOf(data)->dataChanged, 1) << "told once it was read";

    // A version that is no number is malformed text.
    try {
        // 'x3' stands where the version belongs and is neither a number nor the opening brace.
        Read("tstf {\r\nXtra x3 {\r\n}\r\n}\r\n");
        ADD_FAILURE() << "read a version that is no number";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadFormat);
    }
}

TEST_F(Streamers, AFamilyNeedsAStreamerFactory)
{
    EXPECT_EQ(KRFindComponentStreamerFactory(kTestFamily), &TComponentStreamer::Create);
    try {
        // The lookup throws with code -1 for a family without a factory and does not answer null,
        // so callers need no check of the result.
        KRFindComponentStreamerFactory(FourCC("none"));
        ADD_FAILURE() << "a factory for no family";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), -1);
    }
    // A null component gives a null streamer without throwing, unlike a family that has no
    // factory.
    EXPECT_EQ(KRMakeComponentStreamer(nullptr), nullptr);
    // With no substitute set up, the class asked for comes back as it is.
    EXPECT_EQ(KRSubstituteComponentClass(kTestFamily, FourCC("Cls1")), FourCC("Cls1"));
}

TEST_F(Streamers, AMissingClassIsAskedAboutOnceWhenAllAreSkipped)
{
    One(FourCC("Hold"), FourCC("many"), FourCC("cmp#"));
    Register();
    // The outer class exists and its list holds two components of a class 'Gone' that was never
    // added. One read therefore meets the missing class twice, which tells a single question from
    // repeated ones.
    const std::string text = "tstf {\r\nHold {\r\nmany {\r\ntstf {\r\nGone {\r\n}\r\n}\r\n"
                             "tstf {\r\nGone {\r\n}\r\n}\r\n}\r\n}\r\n}\r\n";
    // `confirm` and `button` are how the scripted dialog is answered, `asked` is the number of
    // dialogs expected, and `abandons` says that the read ends with an exception.
    struct Row {
        bool confirm;
        int32_t button;
        size_t asked;
        bool abandons;
    } rows[] = {
        {false, KRMissingComponentSkipAllButton, 1, false}, // skip all: asked once
        {true, 1, 2, false},                                // go on: asked each time
        {false, 3, 1, true},                                // cancel: the read ends
    };
    for (const Row& r : rows) {
        // The dialogs are set up anew for each row, so the counts start at zero. The second row is
        // asked twice although the first one chose to skip all, so that choice lasts for one read.
        KFScriptedDialogs dialogs;
        dialogs.available = {KRMissingComponentDialogID};
        TKRCountedPtr<KRTestValuePart> name;
        KRTestValuePart::Create(name);
        // Stands for the part of the dialog that shows the class name. Its text is checked after
        // the read to see that the question named 'Gone'.
        dialogs.parts[static_cast<int32_t>(KRMissingComponentClassPart)] = name.Get();
        dialogs.confirm = r.confirm;
        dialogs.resultID = r.button;
        try {
            TKRCountedPtr<IComponent> read = Read(text);
            EXPECT_FALSE(r.abandons);
            ASSERT_TRUE(read);
            const TComponents& list =
                ImplementationOf(DataOf(read.Get()))->Value<TComponents>(FourCC("many"));
            // A skipped component leaves a null element, so the list still has two and the places
            // of later elements do not shift.
            EXPECT_EQ(list.GetCount(), 2u);
            EXPECT_EQ(list[0], nullptr);
        } catch (const TKRException& e) {
            EXPECT_TRUE(r.abandons);
            // Giving up throws with code 0, which sets it apart from malformed text with its
            // KRErrBadFormat.
            EXPECT_EQ(e.GetCode(), 0);
        }
        EXPECT_EQ(dialogs.created.size(), r.asked) << r.button;
        // As many dialogs are closed as were opened, also in the row where the read ends by an
        // exception.
        EXPECT_EQ(dialogs.closed.size(), r.asked);
        EXPECT_EQ(std::string(name->text.GetCString()), "Gone");
        name->Close();
    }
    // Without questions nobody is asked.
    const bool before = KRAllowMissingComponentQuestions(false);
    // The dialog is available this time too, so the empty list shows that the switch prevented the
    // question and not a missing dialog.
    KFScriptedDialogs dialogs;
    dialogs.available = {KRMissingComponentDialogID};
    // The outer component is still made, because only the elements of its list are of the missing
    // class.
    EXPECT_TRUE(Read(text));
    EXPECT_TRUE(dialogs.created.empty());
    KRAllowMissingComponentQuestions(before);
}

// ---- the preferences component

// One context 'ctx1' with the group 'grp1' binding command 1001 to Control+A.
struct Bindings {
    // The table stores the address of the context in this same object, so a copy of the object
    // would still refer to the original's context. The fixture therefore keeps one as a member and
    // changes it in place.
    Bindings()
    {
        context.id = FourCC("ctx1");
        TKRCommandBindingGroup* group = context.NewGroup();
        group->id = FourCC("grp1");
        TKRCommandBinding* binding = group->NewBinding();
        binding->command = 1001;
        binding->control = 1;
        // The character code is stored as a number: 'A' is 65, and it appears in the written text
        // as 'Char 65'.
        binding->key = 'A';
        table.Append(&context);
    }
    TKRCommandBinding& Binding() { return *context.groups[0]->bindings[0]; }
    TKRCommandBindingContext context;
    TKRCommandBindingContextList table;
};

class KeyBindingsPrefs : public Streamers {
protected:
    void SetUp() override
    {
        Streamers::SetUp();
        KRRegisterPrefsFamily();
        KRTestClass c;
        c.family = KRPreferencesFamily;
        c.classId = FourCC("Pref");
        c.name = "Preferences";
        c.parameters = {{FourCC("size"), FourCC("in32"), 0}};
        // The class refers to the table owned by the fixture, so changes made through the streamer
        // can be seen directly in `bindings`.
        c.bindings = &bindings.table;
        AddClass(c);
        Register();
        TKRCountedPtr<TComponent> made;
        // The family is named explicitly, because this class belongs to the preferences family and
        // not to the one the other tests use.
        KRGetComponentServer()->CreateInstance(made, KRPreferencesFamily, FourCC("Pref"));
        // The cast gives null if no preferences component was made, which is why the tests begin
        // by asserting the pointer.
        component = dynamic_cast<TPrefsComponent*>(made.Get());
    }
    // Before the server and its classes go.
    void TearDown() override
    {
        component = nullptr;
        Streamers::TearDown();
    }
    // The stream's block read into the component through its streamer.
    void ReadInto(const std::string& block)
    {
        TKROwnedPtr<TComponentStreamer> streamer(
            KRMakeComponentStreamer(component->AsParameters()));
        TKRstrstreamFromText in(block.c_str(), KRTranscoderUTF8);
        // The opening brace is read here and ReadBlock goes on behind it. The parameter streamer
        // in the tests above differs: its ReadBlock is given the text with the brace still in
        // front.
        KRReadBeginBlock(in);
        streamer->ReadBlock(in);
    }

    // Declared before the component, so it is destroyed after it and the table outlasts the
    // component that refers to it.
    Bindings bindings;
    TKRCountedPtr<TPrefsComponent> component;
};

TEST_F(KeyBindingsPrefs, TheFamilyMakesPreferencesComponentsThatHandOutTheBindings)
{
    ASSERT_TRUE(component);
    TComponentFamily* family = KRGetComponentServer()->FindFamily(KRPreferencesFamily);
    ASSERT_NE(family, nullptr);
    TKRCountedPtr<IKeyBindingsPrefs> prefs;
    EXPECT_EQ(component->QueryInterface(IID_IKeyBindingsPrefs, &prefs), KRNoErr);
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->GetBindings(), &bindings.table);
    // Both sides are compared as the same base interface, so the check is about the identity of
    // the object.
    EXPECT_EQ(prefs->GetParameters(), static_cast<IKRUnknown*>(component->AsParameters()));
    TKRCountedPtr<IComponentParameters> parameters;
    EXPECT_EQ(component->QueryInterface(IID_IComponentParameters, &parameters), KRNoErr);
    // Its settings object, as the preferences registry makes it, is its streamer.
    TKROwnedPtr<TPreferencesSettings> settings(KRMakeComponentSettings(prefs->GetParameters()));
    // The cast tells that the settings object is the streamer for preferences and not the general
    // component streamer.
    EXPECT_NE(dynamic_cast<TPrefsComponentStreamer*>(settings.Get()), nullptr);
}

TEST_F(KeyBindingsPrefs, TheBindingsAreWrittenAndOnlyExistingOnesChange)
{
    ASSERT_TRUE(component);
    // The expected text shows the nesting: the table holds a context, which names itself and holds
    // a group, which names itself and holds the bindings. The name comes first at each level, so a
    // reader knows what to look for before it meets the contents.
    const std::string text = Written(component->AsParameters());
    // Keys are written without their trailing spaces.
    EXPECT_NE(text.find("BnPr {\r\nCtxt {\r\nCxId ctx1\r\nGrp {\r\nGpId grp1\r\nCmBn {\r\n"
                        "CmId 1001\r\nShft 0\r\nStkS 0\r\nCtrl 1\r\nAlt 0\r\nChar 65\r\n}"),
              std::string::npos)
        << text;

    // Three cases in one read. Command 9999 matches no binding and is dropped. Command 1001 in the
    // known context takes the new values. The same command under the context 'none' is ignored, so
    // its 'Alt' has no effect.
    ReadInto("{\r\nBnPr {\r\nCtxt {\r\nCxId ctx1\r\nGrp  {\r\nGpId grp1\r\n"
             "CmBn {\r\nCmId 9999\r\nShft 1\r\nChar 70\r\n}\r\n"
             "CmBn {\r\nCmId 1001\r\nShft 1\r\nCtrl 0\r\nChar 66\r\n}\r\n}\r\n}\r\n"
             "Ctxt {\r\nCxId none\r\nGrp  {\r\nGpId grp1\r\nCmBn {\r\nCmId 1001\r\n"
             "Alt  1\r\n}\r\n}\r\n}\r\n}\r\nsize 12\r\n}\r\n");
    // The tokens missing from the text, such as 'Alt' in the matching binding, leave their fields
    // alone: the key goes from 65 to 66 while alt stays 0.
    const TKRCommandBinding& binding = bindings.Binding();
    EXPECT_EQ(binding.shift, 1);
    EXPECT_EQ(binding.control, 0);
    EXPECT_EQ(binding.key, 66);
    EXPECT_EQ(binding.alt, 0) << "an unknown context changes nothing";
    EXPECT_EQ(bindings.context.groups[0]->bindings.GetCount(), 1u) << "nothing is created";
    EXPECT_EQ(bindings.table.GetCount(), 1u);
    // 'size' comes after the bindings, so reading it correctly also shows that the ignored blocks
    // were passed over to their closing braces.
    EXPECT_EQ(ImplementationOf(component.Get())->Value<int32_t>(FourCC("size")), 12);
}

TEST_F(KeyBindingsPrefs, AContextBeforeTheBindingsAndAComponentWithoutThemAreRefused)
{
    ASSERT_TRUE(component);
    try {
        // The context's name stands directly in the component's block, without the 'BnPr' and
        // 'Ctxt' blocks it belongs in, so there is nothing it could select.
        ReadInto("{\r\nCxId ctx1\r\n}\r\n");
        ADD_FAILURE() << "a context without a table";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        EXPECT_STREQ(e.GetSourceFile(), "comsupport/comsupportui/PrefsComponent");
        EXPECT_EQ(e.GetLine(), 188);
    }
    One(FourCC("Plai"), FourCC("numb"), FourCC("in32"));
    // SetUp has already registered the preferences class. The class added just above needs a
    // second call before it can be made.
    Register();
    TKRCountedPtr<TDataComponent> plain = Make(FourCC("Plai"));
    TPrefsComponentStreamer streamer;
    try {
        // The refusal comes when the target is set, before anything is read or written. The
        // streamer is made directly here, since the family of this component would give the
        // general one.
        streamer.SetTarget(plain->AsParameters());
        ADD_FAILURE() << "a streamer for a component without bindings";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        EXPECT_STREQ(e.GetSourceFile(), "comsupport/comsupportui/PrefsComponent");
        EXPECT_EQ(e.GetLine(), 138);
    }
}

TEST_F(Streamers, AProviderOfARawStreamAndExtraDataHandKeysBack)
{
    KRTestClass c;
    c.classId = FourCC("Xtra");
    c.name = "Extra";
    // Lets the component read the 'xdat' block itself. It takes 'xnum' and hands 'numb' back.
    c.extraData = true;
    c.parameters = {{FourCC("numb"), FourCC("in32"), 0}};
    AddClass(c);
    Register();
    TKRCountedPtr<TDataComponent> component = Make(FourCC("Xtra"));
    ASSERT_TRUE(component);
    // A key inside the extra data that the component does not know comes back to the
    // streamer, which reads it as a parameter.
    TKRstrstreamFromText text("{\r\nxdat {\r\nxnum 4\r\nnumb 9\r\n}\r\nisEx 0\r\n}\r\n",
                              KRTranscoderUTF8);
    TKRCountedPtr<IShTokenStream> provider;
    // The provider is a wrapper around the raw stream, which the reader gets back from it to do
    // the actual reading.
    ShMakeTokenStream(provider, &text, true);
    EXPECT_EQ(KRReadComponentFromProvider(provider.Get(), component->AsParameters()), KRNoErr);
    KRTestImplementation* impl = ImplementationOf(component.Get());
    // Both numbers stood inside the extra data but end in different places: 4 in the
    // implementation, and 9 in the block, because the returned key is one of the map's parameters.
    // The option after the block is still read, so the streamer went on from the right place.
    EXPECT_EQ(impl->extraNumber, 4);
    EXPECT_EQ(impl->Value<int32_t>(FourCC("numb")), 9);
    EXPECT_FALSE(component->GetOption0());
    // A provider without a raw stream gives nothing to read.
    EXPECT_EQ(KRReadComponentFromProvider(component->AsParameters(), component->AsParameters()),
              KRNoErr);
}

} // namespace componentstreamerstest
