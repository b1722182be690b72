// The component stream service over the streamers: a component written as a block under
// a file's key and read back into a component of its class or into a new one (for a key
// that is a family or a class), the stored class told before the settings are read, the
// codes of malformed blocks, and the installed service standing in for the library's.
#include <gtest/gtest.h>

#include <string>

#include "KRTokenValues.h"
#include "KRstrstream.h"
#include "componentserver/Component.h"
#include "comsupport/comsupportui/ComponentUITestSupport.h"
#include "comsupportui/ComponentStreamService.h"
#include "comsupportui/ComponentStreamers.h"
#include "sharedimplementation/ShTokenStream.h"

namespace componentstreamservicetest {

constexpr uint32_t kClass = FourCC("Kept");
constexpr uint32_t kValue = FourCC("numb");
constexpr uint32_t kFileKey = FourCC("file");

// Takes the bytes from the start up to the write position and passes their count, so the text
// needs no terminator in the buffer.
std::string TextOf(TKRstrstream& out)
{
    return std::string(reinterpret_cast<const char*>(out.GetStart()),
                       static_cast<size_t>(out.GetOffset()));
}

// The wrapper is given the address of the caller's stream, so that stream has to outlive it. Tests
// read on from the raw stream after the service is done, to see where it stopped.
TKRCountedPtr<IShTokenStream> Wrapped(TKRiostream& stream)
{
    TKRCountedPtr<IShTokenStream> wrapped;
    ShMakeTokenStream(wrapped, &stream, true);
    return wrapped;
}

class StreamService : public ComponentUITest {
protected:
    void SetUp() override
    {
        ComponentUITest::SetUp();
        // Without a factory for its family a component cannot be streamed, so this comes before
        // any test asks the service for one.
        KRAddComponentStreamerFactory(kTestFamily, TComponentStreamer::Create);
        KRTestClass c;
        c.classId = kClass;
        c.name = "Kept";
        c.parameters = {{kValue, FourCC("in32"), 0}};
        AddClass(c);
        // Differs from the first class in its ID alone, so both have the same 'numb' parameter at
        // offset 0.
        KRTestClass other = c;
        other.classId = FourCC("Othr");
        AddClass(other);
        Register();
    }
    // Writes the number straight into the block, so neither SetValue nor a notification takes part
    // in preparing a test.
    TKRCountedPtr<TDataComponent> WithValue(uint32_t classId, int32_t value)
    {
        TKRCountedPtr<TDataComponent> component = Make(classId);
        ImplementationOf(component)->Value<int32_t>(kValue) = value;
        return component;
    }
    // The component has to be a TDataComponent: for another class the cast gives null, and no
    // block can be reached through it.
    static int32_t ValueOf(IComponent* component)
    {
        return ImplementationOf(dynamic_cast<TDataComponent*>(component))->Value<int32_t>(kValue);
    }
    std::string Written(IComponent* component, uint32_t key)
    {
        TKRstrstream out(KRTranscoderUTF8);
        EXPECT_EQ(Service().WriteFrom(Wrapped(out), key, component), KRNoErr);
        return TextOf(out);
    }
    static IKRComponentStreamService& Service() { return *KRGetComponentStreamService(); }
};

TEST_F(StreamService, AComponentIsABlockUnderTheFilesKeyHoldingItsOwnBlock)
{
    TKRCountedPtr<TDataComponent> kept = WithValue(kClass, 41);
    // The cleared option is what puts 'isEx 0' after the parameters in the expected text.
    kept->AsParameters()->SetOption0(0);
    const std::string text = Written(kept, kFileKey);
    EXPECT_EQ(text, "file {\r\nKept {\r\nnumb 41\r\nisEx 0\r\n}\r\n}\r\n");

    // Read into a held component of the stored class, step by step.
    TKRCountedPtr<TDataComponent> held = WithValue(kClass, 0);
    // Skips 'file ', four letters and a space, because the service is called when the key has
    // already been read. The stream then starts at the opening brace.
    TKRstrstreamFromText in(text.c_str() + 5, KRTranscoderUTF8);
    TKRCountedPtr<IShTokenStream> wrapped = Wrapped(in);
    uint32_t stored = 0;
    // The calls have a fixed order and each takes its part of the text. The first reads the outer
    // brace, the second the class and the brace after it, the third the settings with their
    // closing brace, the last the outer closing brace.
    ASSERT_EQ(Service().BeginComponentRead(wrapped), KRNoErr);
    ASSERT_EQ(Service().GetStoredClassId(wrapped, stored), KRNoErr);
    EXPECT_EQ(stored, kClass);
    EXPECT_TRUE(Service().CanStream(held));
    ASSERT_EQ(Service().ReadInto(wrapped, held), KRNoErr);
    ASSERT_EQ(Service().EndComponentRead(wrapped), KRNoErr);
    EXPECT_EQ(ValueOf(held), 41);
    EXPECT_GE(ImplementationOf(held)->dataChanged, 1) << "told it was read";
    char token[KRTokenBufferSize];
    EXPECT_EQ(KRReadRawToken(in, token, false), KRErrEndOfFile) << "the whole block and no more";
}

TEST_F(StreamService, ANewComponentIsMadeForAKeyThatIsItsFamilyOrItsClass)
{
    // The class of the new component comes from inside the block and not from the key, so both
    // keys lead to 'Kept'. Each key has four characters, and the same step of five bytes skips
    // either of them.
    for (uint32_t key : {kTestFamily, kClass}) {
        const std::string text = Written(WithValue(kClass, 7), key);
        TKRstrstreamFromText in(text.c_str() + 5, KRTranscoderUTF8);
        TKRCountedPtr<IComponent> made;
        ASSERT_EQ(Service().CreateFromStream(Wrapped(in), key, made), KRNoErr);
        ASSERT_NE(made, nullptr) << key;
        EXPECT_EQ(made->GetClassID(), kClass);
        EXPECT_EQ(made->GetFamilyID(), kTestFamily);
        EXPECT_EQ(ValueOf(made), 7);
    }
    // A class the program lacks makes none and its block is passed over.
    const bool before = KRAllowMissingComponentQuestions(false);
    // With questions turned off the unknown class is no error: the answer is KRNoErr with a null
    // component. Reading 'next' afterwards shows that both braces of the block were consumed.
    TKRstrstreamFromText lost(" {\r\nGone {\r\nnumb 1\r\n}\r\n}\r\nnext", KRTranscoderUTF8);
    TKRCountedPtr<IComponent> none;
    EXPECT_EQ(Service().CreateFromStream(Wrapped(lost), kTestFamily, none), KRNoErr);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(KRReadTokenKey(lost), FourCC("next"));
    KRAllowMissingComponentQuestions(before);
}

TEST_F(StreamService, TheStoredClassAndItsVersionComeBeforeTheSettings)
{
    TKRstrstreamFromText in(" {\r\nOthr 2 {\r\nnumb 3\r\n}\r\n}\r\n", KRTranscoderUTF8);
    TKRCountedPtr<IShTokenStream> wrapped = Wrapped(in);
    uint32_t stored = 0;
    ASSERT_EQ(Service().BeginComponentRead(wrapped), KRNoErr);
    ASSERT_EQ(Service().GetStoredClassId(wrapped, stored), KRNoErr);
    EXPECT_EQ(stored, FourCC("Othr"));
    // Made only after the stored class is known. This is the use of the separate steps: a caller
    // can pick a fitting component before any setting is read. The version 2 in the text was
    // already consumed with the class.
    TKRCountedPtr<TDataComponent> held = WithValue(FourCC("Othr"), 0);
    ASSERT_EQ(Service().ReadInto(wrapped, held), KRNoErr);
    EXPECT_EQ(ValueOf(held), 3);
    EXPECT_EQ(Service().EndComponentRead(wrapped), KRNoErr);
}

TEST_F(StreamService, MalformedBlocksAnswerTheReadersCodes)
{
    const struct {
        const char* what;
        const char* text;
        int step; // 0 begin, 1 class, 2 settings, 3 end
        KRErr code;
    } cases[] = {
        {"no opening brace", " Kept {\r\n}\r\n}\r\n", 0, KRErrBadFormat},
        {"nothing at all", "", 0, KRErrEndOfFile},
        {"no block after the class", " {\r\nKept 1 x\r\n}\r\n", 1, KRErrBadFormat},
        {"settings never closed", " {\r\nKept {\r\nnumb 3\r\n", 2, KRErrEndOfFile},
        {"no closing brace", " {\r\nKept {\r\nnumb 3\r\n}\r\nmore\r\n", 3, KRErrBadFormat},
    };
    // Each step runs only if the ones before it answered KRNoErr, and none runs beyond the step of
    // the case. In the last case the first brace closes the settings, so the end step meets 'more'
    // where it needs the outer brace.
    for (const auto& c : cases) {
        TKRstrstreamFromText in(c.text, KRTranscoderUTF8);
        TKRCountedPtr<IShTokenStream> wrapped = Wrapped(in);
        TKRCountedPtr<TDataComponent> held = WithValue(kClass, 0);
        uint32_t stored = 0;
        KRErr got = Service().BeginComponentRead(wrapped);
        if (got == KRNoErr && c.step >= 1)
            got = Service().GetStoredClassId(wrapped, stored);
        if (got == KRNoErr && c.step >= 2)
            got = Service().ReadInto(wrapped, held);
        if (got == KRNoErr && c.step >= 3)
            got = Service().EndComponentRead(wrapped);
        EXPECT_EQ(got, c.code) << c.what;
    }
    // A component of a family without a streamer cannot go through a stream.
    TKRCountedPtr<TComponent> alone;
    TComponent::Create(alone);
    EXPECT_FALSE(Service().CanStream(alone.Get()));
    EXPECT_FALSE(Service().CanStream(nullptr));
    EXPECT_TRUE(Service().CanStream(WithValue(kClass, 0)));
}

// A service of the caller's stands for the library's while installed.
struct CountingService : IKRComponentStreamService {
    // The one call that leaves a trace. The others answer at once and leave their arguments as
    // they were.
    void BeginRead() override { ++begun; }
    void EndRead() override {}
    void BeginWrite() override {}
    void EndWrite() override {}
    KRErr BeginComponentRead(IShTokenStream*) override { return KRNoErr; }
    KRErr GetStoredClassId(IShTokenStream*, uint32_t&) override { return KRNoErr; }
    bool CanStream(IComponent*) override { return false; }
    KRErr ReadInto(IShTokenStream*, IComponent*) override { return KRNoErr; }
    KRErr EndComponentRead(IShTokenStream*) override { return KRNoErr; }
    KRErr CreateFromStream(IShTokenStream*, uint32_t, TKRCountedPtr<IComponent>&) override
    {
        return KRNoErr;
    }
    KRErr WriteFrom(IShTokenStream*, uint32_t, IComponent*) override { return KRNoErr; }
    int begun = 0;
};

TEST(ComponentStreamServices, AnInstalledServiceAnswersUntilTheLibrarysIsPutBack)
{
    IKRComponentStreamService* library = KRGetComponentStreamService();
    ASSERT_NE(library, nullptr);
    CountingService mine;
    // The previous service comes back as null and not as the library's own: null stands for the
    // library, both in this answer and as an argument.
    EXPECT_EQ(KRSetComponentStreamService(&mine), nullptr);
    EXPECT_EQ(KRGetComponentStreamService(), &mine);
    KRGetComponentStreamService()->BeginRead();
    EXPECT_EQ(mine.begun, 1);
    // The service lives on this test's stack, so it has to be taken out again before the test
    // returns.
    EXPECT_EQ(KRSetComponentStreamService(nullptr), &mine);
    EXPECT_EQ(KRGetComponentStreamService(), library);
}

} // namespace componentstreamservicetest
