// Parts read through a component's token stream: the token call-back hands a key to the
// part or skips its value, and the part reader takes the part's block from the raw stream.
#include <gtest/gtest.h>

#include "KRDynamicString.h"
#include "KRErrors.h"
#include "KRException.h"
#include "KRTokenValues.h"
#include "parts/KFLeafPart.h"
#include "sharedimplementation/ParameterComponent.h"
#include "sharedimplementation/ShTokenStream.h"
#include "support/StreamTestSupport.h"

namespace {

TKRCountedPtr<TKFLeafPart> NewPart()
{
    TKRCountedPtr<TKFLeafPart> part;
    TKRCountedPtrOut<TKFLeafPart>(&part).AdoptNew(new TKFLeafPart);
    return part;
}

TKRCountedPtr<IShTokenStream> TokensOver(TKRiostream* stream)
{
    TKRCountedPtr<IShTokenStream> tokens;
    ShMakeTokenStream(tokens, stream, true);
    return tokens;
}

} // namespace

TEST(ComponentPartTokens, TheCallBackHandsTheKeyToThePartOrSkipsItsValue)
{
    struct Case {
        bool withPart;
        int32_t partID;
    };
    for (const Case& c : {Case{true, 7}, Case{false, 0}}) {
        SCOPED_TRACE(c.withPart ? "with a part" : "without a part");
        TextInput in(" 7\r\nNext 1\r\n");
        TKRCountedPtr<IShTokenStream> tokens = TokensOver(&*in);
        TKRCountedPtr<TKFLeafPart> part = NewPart();
        EXPECT_EQ(KRComponentDataTokenCallback(0x50494454 /* 'PIDT' */, tokens.Get(),
                                               c.withPart ? part.Get() : nullptr),
                  KRNoErr);
        EXPECT_EQ(part->GetPartID(), c.partID);
        // Either way the value is gone and the next entry is where the stream stands.
        EXPECT_EQ(KRReadTokenKey(*in), 0x4E657874u); // 'Next'
    }
    EXPECT_EQ(KRComponentDataTokenCallback(0x50494454, nullptr, NewPart().Get()),
              KRErrInvalidArgument);
}

TEST(ComponentPartTokens, TheCallBackAnswersTheCodeOfAFailedRead)
{
    // A web link whose quoted text never ends: what the string read raises, read
    // directly.
    const char* const text = " \"no end";
    KRErr expected = KRNoErr;
    {
        TextInput in(text);
        TKRDynamicString value;
        try {
            KRReadTokenStringInto(*in, value);
        } catch (const TKRException& e) {
            expected = e.GetCode();
        }
    }
    ASSERT_NE(expected, KRNoErr);
    TextInput in(text);
    TKRCountedPtr<IShTokenStream> tokens = TokensOver(&*in);
    TKRCountedPtr<TKFLeafPart> part = NewPart();
    int32_t answer = KRNoErr;
    EXPECT_NO_THROW(answer = KRComponentDataTokenCallback(0x774C6E6B /* 'wLnk' */, tokens.Get(),
                                                          part.Get()));
    EXPECT_EQ(answer, expected);
}

TEST(ComponentPartTokens, ThePartReaderTakesTheBlockFromTheRawStream)
{
    TextInput in("{\r\nPIDT 12\r\nPPsT 3,4\r\n}\r\nNext 1\r\n");
    TKRCountedPtr<IShTokenStream> tokens = TokensOver(&*in);
    TKRCountedPtr<TKFLeafPart> part = NewPart();
    KRReadPartFromTokenStream(part.Get(), tokens.Get());
    EXPECT_EQ(part->GetPartID(), 12);
    TKRPoint position;
    part->GetPosition(position);
    EXPECT_EQ(position.x, 3);
    EXPECT_EQ(position.y, 4);
    // The block ends at its brace: the next entry is where the stream stands.
    EXPECT_EQ(KRReadTokenKey(*in), 0x4E657874u); // 'Next'
}

TEST(ComponentPartTokens, ThePartReaderReadsNothingWithoutARawStreamOrAPart)
{
    TKRCountedPtr<IShTokenStream> streamless = TokensOver(nullptr);
    TKRCountedPtr<TKFLeafPart> part = NewPart();
    KRReadPartFromTokenStream(part.Get(), streamless.Get());
    EXPECT_EQ(part->GetPartID(), 0);

    TextInput in("{\r\nPIDT 12\r\n}\r\n");
    TKRCountedPtr<IShTokenStream> tokens = TokensOver(&*in);
    KRReadPartFromTokenStream(nullptr, tokens.Get());
    EXPECT_EQ(in.Rest(), "{\r\nPIDT 12\r\n}\r\n");
}
