// The synchronizer: its 'Sync' keys, the two children it finds once read, and the copy
// a change of the source makes: by the data type's own storage, without the
// destination's report, and nothing for other senders, other messages, a missing key
// or a type of unknown storage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KFCompositeTestSupport.h"
#include "KRRect.h"
#include "compositeparts/KFSynchronizerPart.h"
#include "controls/KFStaticTextPart.h"
#include "parts/KFPartRegistry.h"

namespace kfsynchronizerparttest {

using namespace kfcomposite;

// A part whose value is a flag, a number or a rectangle, logging what it is given.
class ValuePart : public TKFLeafPart {
public:
    // Record names this class by default, and registerValue lets the reader make it, so this text
    // and Record's default must stay the same.
    static constexpr const char* kClassName = "TestValuePart";
    static void Create(TKRCountedPtr<ValuePart>& out)
    {
        TKRCountedPtrOut<ValuePart>(&out).AdoptNew(new ValuePart);
    }
    const char* GetClassName() override { return kClassName; }
    // The count goes up before the type is looked at, so reads also tells of a question this part
    // can't answer; such a type leaves the buffer as it was. 'rect' is answered here, so the
    // rectangle case can't pass merely because the source has nothing to give.
    void GetValue(void* value, uint32_t type) override
    {
        ++reads;
        if (type == KFValueTypeBool)
            *static_cast<uint8_t*>(value) = flag;
        else if (type == KFValueTypeInt32)
            *static_cast<int32_t*>(value) = number;
        else if (type == KFValueTypeReal64)
            *static_cast<double*>(value) = real;
        else if (type == KFCode("rect"))
            *static_cast<TKRRect*>(value) = TKRRect(1, 2, 3, 4);
    }
    // A call is logged before its value is stored. A type outside the three stored ones, such as
    // 'rect', still leaves an entry in sets, which is why the tests that expect no copy look at
    // sets as well as at number.
    void SetValue(const void* value, uint32_t type, bool invalidate, bool notify) override
    {
        sets.push_back({type, invalidate, notify});
        if (type == KFValueTypeBool)
            flag = *static_cast<const uint8_t*>(value);
        else if (type == KFValueTypeInt32)
            number = *static_cast<const int32_t*>(value);
        else if (type == KFValueTypeReal64)
            real = *static_cast<const double*>(value);
        // A destination set with notify on would report upwards here and add "dest" to the owner's
        // changes.
        if (notify)
            BroadcastValueChanged();
    }
    struct Set {
        uint32_t type;
        bool invalidate, notify;
    };
    uint8_t flag = 0;
    int32_t number = 0;
    double real = 0;
    int reads = 0;
    std::vector<Set> sets;
};

// The keys go in as raw text, so a test can leave one out. childClass and section must belong
// together, as TKFStaticTextPart and STxt do, since the child's ID is written inside that section.
std::string Record(const std::string& keys, const char* childClass = "TestValuePart",
                   const char* section = "Part")
{
    std::string children;
    // 'othr' is neither source nor destination in the records below. IdText turns an ID into a
    // number: srce is 0x73726365, written as 1936876389.
    for (const char* id : {"srce", "dest", "othr"})
        children +=
            Child(childClass, std::string(section) + " {\r\nPIDT " + IdText(id) + "\r\n}\r\n");
    return KFPartRecord("TKFSynchronizerPart", "Sync {\r\nPIDT " + IdText("sync") + "\r\n" +
                                                   children + "CInN 1\r\n" + keys + "}\r\n");
}

class Synchronizer : public testing::Test {
protected:
    // A reading that raises becomes a test failure, not a stray exception, and the result is then
    // null, so callers stop with ASSERT_TRUE. A good one is hung under the owner, which logs what
    // passes up, and kept for TearDown.
    TKRCountedPtr<TKFSynchronizerPart> Read(const std::string& record)
    {
        TKRCountedPtr<TKFLeafPart> part;
        try {
            part = KFReadPartRecord(record);
        } catch (const TKRException& e) {
            ADD_FAILURE() << std::hex << e.GetCode() << " "
                          << (e.GetSourceFile() ? e.GetSourceFile() : "") << " " << std::dec
                          << e.GetLine() << "\n"
                          << record;
        }
        TKRCountedPtr<TKFSynchronizerPart> sync(dynamic_cast<TKFSynchronizerPart*>(part.Get()));
        EXPECT_TRUE(sync);
        if (sync) {
            owner->AddChild(sync);
            fClose.push_back(sync);
        }
        return sync;
    }
    void TearDown() override
    {
        for (auto& part : fClose)
            part->Close();
        owner->Close();
    }
    // Null when the ID isn't found or the child is of another class. The tests use the result
    // unchecked, so this fits records whose children are ValuePart; the text test looks its
    // children up by itself.
    static ValuePart* Value(TKFSynchronizerPart* sync, const char* id)
    {
        return dynamic_cast<ValuePart*>(
            sync->FindPartByIDPtr(static_cast<int32_t>(Code(id)), nullptr));
    }

    // Members are destroyed in reverse order, so the parts and the owner go first, then the class
    // registrations, and the registry scope last.
    KFRegistryScope scope;
    TClassRegister<TKFLeafPart> registerLeaf;
    TClassRegister<TKFStaticTextPart> registerText;
    TClassRegister<ValuePart> registerValue;
    TClassRegister<TKFSynchronizerPart> registerSync;
    TKRCountedPtr<Owner> owner = Owner::Make();
    std::vector<TKRCountedPtr<TKFSynchronizerPart>> fClose;
};

TEST_F(Synchronizer, ItsKeysAreWrittenAfterTheNodePartsAndReadBack)
{
    TKRCountedPtr<TKFSynchronizerPart> part;
    TKFSynchronizerPart::Create(part);
    EXPECT_STREQ(part->GetClassName(), "TKFSynchronizerPart");
    EXPECT_EQ(part->GetSectionKey(), KFCode("Sync"));
    // The node part's own tokens are taken from the part itself, so what is fixed here is the
    // three keys, their order and their place at the end; an unset code is written as ''''.
    EXPECT_EQ(Tokens(part, false), Tokens(part, true) + "SrcP ''''\r\nDstP ''''\r\nDtaT ''''\r\n");
    part->Close();

    TKRCountedPtr<TKFSynchronizerPart> read =
        Read(Record("SrcP srce\r\nDstP dest\r\nDtaT bool\r\n"));
    ASSERT_TRUE(read);
    EXPECT_EQ(Tokens(read, false), Tokens(read, true) + "SrcP srce\r\nDstP dest\r\nDtaT bool\r\n");
    EXPECT_EQ(read->GetSourcePart(), Value(read, "srce")->AsPart());
    EXPECT_EQ(read->GetDestinationPart(), Value(read, "dest")->AsPart());
}

TEST_F(Synchronizer, AFlagIsCopiedWithoutTheDestinationsReport)
{
    TKRCountedPtr<TKFSynchronizerPart> sync =
        Read(Record("SrcP srce\r\nDstP dest\r\nDtaT bool\r\n"));
    ASSERT_TRUE(sync);
    Value(sync, "srce")->flag = 1;
    Report(sync, KFCode("srce"));
    ValuePart* destination = Value(sync, "dest");
    EXPECT_EQ(destination->flag, 1);
    ASSERT_EQ(destination->sets.size(), 1u);
    EXPECT_EQ(destination->sets[0].type, KFValueTypeBool);
    EXPECT_TRUE(destination->sets[0].invalidate);
    EXPECT_FALSE(destination->sets[0].notify);
    // The source's change went on up; the destination told nothing.
    EXPECT_EQ(owner->changes, std::vector<std::string>{"srce"});

    // Numbers of both widths the same way.
    for (const char* type : {"in32", "re64"}) {
        TKRCountedPtr<TKFSynchronizerPart> numbers =
            Read(Record(std::string("SrcP srce\r\nDstP dest\r\nDtaT ") + type + "\r\n"));
        ASSERT_TRUE(numbers);
        // Both values would suffer in a 32-bit float: 123456789 would turn into 123456792 and the
        // real would keep about seven digits, so exact equality shows that the value kept its
        // type's full width.
        Value(numbers, "srce")->number = 123456789;
        Value(numbers, "srce")->real = 2.718281828459045;
        Report(numbers, KFCode("srce"));
        if (std::string(type) == "in32")
            EXPECT_EQ(Value(numbers, "dest")->number, 123456789);
        else
            EXPECT_EQ(Value(numbers, "dest")->real, 2.718281828459045);
    }
}

TEST_F(Synchronizer, TextIsCopiedThroughAString)
{
    TKRCountedPtr<TKFSynchronizerPart> sync =
        Read(Record("SrcP srce\r\nDstP dest\r\nDtaT str\r\n", "TKFStaticTextPart", "STxt"));
    ASSERT_TRUE(sync);
    ASSERT_EQ(sync->GetDataType(), KFValueTypeString);
    TKFLeafPart* source = sync->FindPartByIDPtr(KFCode("srce"), nullptr);
    const TKRDynamicString text("a longer text than four bytes hold");
    // Notify is off, so the copy is started by the Report below and not by this call.
    source->SetValue(&text, KFValueTypeString, false, false);
    Report(sync, KFCode("srce"));
    TKRDynamicString copied;
    sync->FindPartByIDPtr(KFCode("dest"), nullptr)->GetValue(&copied, KFValueTypeString);
    EXPECT_EQ(Str(copied), "a longer text than four bytes hold");
}

TEST_F(Synchronizer, OtherTypesSendersMessagesAndMissingKeysCopyNothing)
{
    // Each row departs from a working setup, srce to dest as in32, in one point, so a copy that
    // slips through points to one condition.
    struct Case {
        const char* what;
        const char* keys;
        const char* sender;
        uint32_t message;
    } cases[] = {
        {"a rectangle", "SrcP srce\r\nDstP dest\r\nDtaT rect\r\n", "srce", 5},
        {"another child", "SrcP srce\r\nDstP dest\r\nDtaT in32\r\n", "othr", 5},
        {"another message", "SrcP srce\r\nDstP dest\r\nDtaT in32\r\n", "srce", 2},
        {"no data type", "SrcP srce\r\nDstP dest\r\n", "srce", 5},
        {"no destination key", "SrcP srce\r\nDtaT in32\r\n", "srce", 5},
        {"no source key", "DstP dest\r\nDtaT in32\r\n", "srce", 5},
        {"a destination that is absent", "SrcP srce\r\nDstP gone\r\nDtaT in32\r\n", "srce", 5},
    };
    for (const Case& c : cases) {
        TKRCountedPtr<TKFSynchronizerPart> sync = Read(Record(c.keys));
        ASSERT_TRUE(sync) << c.what;
        Value(sync, "srce")->number = 7;
        TKFLeafPart* sender = sync->FindPartByIDPtr(static_cast<int32_t>(Code(c.sender)), nullptr);
        sync->HandleMessage(c.message, sender->AsResponder(), 0);
        // The source must not even be asked: reads would be 1 had the value been fetched and then
        // dropped.
        EXPECT_EQ(Value(sync, "srce")->reads, 0) << c.what;
        EXPECT_TRUE(Value(sync, "dest")->sets.empty()) << c.what;
        EXPECT_EQ(Value(sync, "dest")->number, 0) << c.what;
    }
}

} // namespace kfsynchronizerparttest
