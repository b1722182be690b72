// The part resources' creators: the new bytes of a window, a dialog and a node read back
// as those parts; the strings of a record collected without its class names and
// replaced again byte for byte (also strings holding quotes and backslashes); a list
// shorter than the record's strings leaves the later ones as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRMemMgr.h"
#include "KRTranscoder.h"
#include "controls/KFStaticTextPart.h"
#include "editors/visual/QMPartResourceCreator.h"
#include "parts/KFNodePart.h"
#include "parts/KFPartRegistry.h"
#include "quillmark/editors/parteditors/QMPartEditorTestSupport.h"
#include "support/KFPartTestSupport.h"
#include "support/KFTestApplication.h"
#include "support/StreamTestSupport.h"
#include "windows/KFDialogoidPart.h"
#include "windows/KFWindoidPart.h"

namespace qmpartresourcecreatortest {

std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

std::vector<std::string> Texts(const QMStringList& list)
{
    std::vector<std::string> out;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        out.push_back(Text(list[i]));
    return out;
}

QMStringList List(const std::vector<std::string>& texts)
{
    QMStringList list;
    for (const std::string& t : texts)
        list.Append(TKRDynamicString(t.c_str()));
    return list;
}

// The bytes as a block of the memory manager, as a node holds them.
void* Block(const std::string& bytes)
{
    void* block = KRAllocate(bytes.size());
    memcpy(block, bytes.data(), bytes.size());
    return block;
}

class PartCreators : public ApplicationTest {
protected:
    // The creator's new bytes, read as the framework reads a part resource.
    TKRCountedPtr<TKFLeafPart> ReadNew(QMEditorCreator& creator)
    {
        uint32_t size = 0;
        void* bytes = creator.CreateNewResourceData(size);
        EXPECT_NE(bytes, nullptr);
        EXPECT_GT(size, 0u);
        const std::string text(static_cast<const char*>(bytes), size);
        KRFree(bytes);
        lastRecord = text;
        TextInput in(text, KRTranscoderMacRoman);
        TKRCountedPtr<TKFLeafPart> part;
        KFReadPartFromStream(*in, part);
        return part;
    }
    static TKRPoint Size(TKFLeafPart* part)
    {
        TKRPoint size;
        part->GetSize(size);
        return size;
    }
    // A node of two titled labels, one holding a quote and a backslash, written as the
    // part writer writes it.
    static std::string TitledRecord()
    {
        TKRCountedPtr<TKFNodePart> node;
        TKFNodePart::Create(node);
        const char* titles[] = {"say \"hi\" \\ there", "plain"};
        for (const char* title : titles) {
            TKRCountedPtr<TKFStaticTextPart> label;
            TKFStaticTextPart::Create(label);
            label->SetTitle(TKRDynamicString(title));
            node->AddChild(label.Get());
        }
        TKRstrstream out(KRTranscoderMacRoman);
        KFWritePartToStream(out, node.Get());
        return WrittenText(out);
    }
    // The record's strings replaced by the list: the new bytes.
    static std::string Replaced(QMEditorCreator& creator, const std::string& record,
                                const QMStringList& strings)
    {
        void* bytes = Block(record);
        uint32_t size = static_cast<uint32_t>(record.size());
        creator.ReplaceStrings(&bytes, &size, strings);
        const std::string text(static_cast<const char*>(bytes), size);
        KRFree(bytes);
        return text;
    }

    // The size the record's root holds.
    std::string RootSize() const { return Value("PSzT "); }
    // The first value of the key in the record.
    std::string Value(const std::string& key) const
    {
        const size_t at = lastRecord.find(key);
        if (at == std::string::npos)
            return "";
        const size_t from = at + key.size();
        return lastRecord.substr(from, lastRecord.find('\r', from) - from);
    }

    std::string lastRecord;
    // The creators make and delete part kinds: the test's own.
    QMOwnPartKinds kinds;
};

TEST_F(PartCreators, NewBytesReadBackAsTheirParts)
{
    QMPartResourceCreator wind;
    QMDialogPartCreator dlog;
    QMNodePartCreator node;
    EXPECT_TRUE(wind.IsPartResourceType() && dlog.IsPartResourceType() &&
                node.IsPartResourceType());
    EXPECT_TRUE(wind.CanCreateNew() && dlog.CanCreateNew() && node.CanCreateNew());

    TKRCountedPtr<TKFLeafPart> window = ReadNew(wind);
    auto* windoid = dynamic_cast<TKFWindoidPart*>(window.Get());
    ASSERT_NE(windoid, nullptr);
    EXPECT_EQ(dynamic_cast<TKFDialogoidPart*>(windoid), nullptr);
    EXPECT_EQ(windoid->GetKind(), KFWindoidKindDocument);
    const TKRWindowInfo& info = windoid->GetWindowInfo();
    EXPECT_EQ(info.closeBox, 1);
    EXPECT_EQ(info.resizable, 1);
    EXPECT_EQ(info.growState, 12u);
    ASSERT_NE(windoid->GetContentPartRaw(), nullptr);
    // The information's bounds are the content's; the frame goes round them.
    EXPECT_EQ(Size(windoid->GetContentPartRaw()).x, 200);
    EXPECT_EQ(Size(windoid->GetContentPartRaw()).y, 200);
    EXPECT_EQ(windoid->GetContentPartRaw()->GetPartInfo().erasesBackground, 1);
    windoid->Close();

    TKRCountedPtr<TKFLeafPart> dialog = ReadNew(dlog);
    auto* dialogoid = dynamic_cast<TKFDialogoidPart*>(dialog.Get());
    ASSERT_NE(dialogoid, nullptr);
    EXPECT_EQ(RootSize(), "300,300");
    EXPECT_EQ(dialogoid->GetWindowInfo().closeBox, 1);
    EXPECT_EQ(dialogoid->GetWindowInfo().resizable, 1);
    ASSERT_NE(dialogoid->GetContentPartRaw(), nullptr);
    EXPECT_EQ(dialogoid->GetContentPartRaw()->GetPartInfo().erasesBackground, 1);
    dialogoid->Close();

    TKRCountedPtr<TKFLeafPart> part = ReadNew(node);
    ASSERT_TRUE(part);
    EXPECT_STREQ(part->GetClassName(), "TKFNodePart");
    EXPECT_EQ(Size(part.Get()).x, 200);
    EXPECT_EQ(Size(part.Get()).y, 200);
    EXPECT_EQ(RootSize(), "200,200");
    EXPECT_TRUE(static_cast<TKFNodePart*>(part.Get())->AnswersPartLookup());
}

TEST_F(PartCreators, CollectedStringsReplaceToTheSameBytes)
{
    QMNodePartCreator creator;
    const std::string record = TitledRecord();
    QMStringList collected;
    creator.CollectStrings(record.data(), static_cast<uint32_t>(record.size()), collected);
    // The class names are not among them; each title comes as the label holds it.
    EXPECT_EQ(Texts(collected), (std::vector<std::string>{"say \"hi\" \\ there", "plain"}));
    EXPECT_EQ(Replaced(creator, record, collected), record);
    // Twice round, as the localizers go: nothing grows.
    EXPECT_EQ(Replaced(creator, Replaced(creator, record, collected), collected), record);
}

TEST_F(PartCreators, ReplacedStringsReadBackAndAShortListKeepsTheRest)
{
    QMNodePartCreator creator;
    const std::string record = TitledRecord();
    const std::string replaced = Replaced(creator, record, List({"a \\\"new\\\" one"}));
    TextInput in(replaced, KRTranscoderMacRoman);
    TKRCountedPtr<TKFLeafPart> part;
    KFReadPartFromStream(*in, part);
    ASSERT_TRUE(part);
    TKRCountedPtrArray<TKFLeafPart>& children =
        static_cast<TKFNodePart*>(part.Get())->GetChildren();
    ASSERT_EQ(children.GetCount(), 2u);
    EXPECT_EQ(Text(static_cast<TKFStaticTextPart*>(children[0])->GetTitle()), "a \\\"new\\\" one");
    EXPECT_EQ(Text(static_cast<TKFStaticTextPart*>(children[1])->GetTitle()), "plain");
    EXPECT_EQ(part->GetStoredClassName(), TKRString255("TKFNodePart"));
    // An empty list changes nothing.
    EXPECT_EQ(Replaced(creator, record, QMStringList()), record);
}

TEST_F(PartCreators, TextThatIsNotATokenRecordRaises)
{
    QMNodePartCreator creator;
    const std::string broken = "PCls {\r\nClsN \"TKFNodePart\"\r\nNode {\r\nTitl \"open";
    QMStringList collected;
    EXPECT_NE(Raised([&] {
                  creator.CollectStrings(broken.data(), uint32_t(broken.size()), collected);
              }).code,
              0);
    void* bytes = Block(broken);
    uint32_t size = static_cast<uint32_t>(broken.size());
    EXPECT_NE(Raised([&] { creator.ReplaceStrings(&bytes, &size, List({"x"})); }).code, 0);
    // The bytes are the caller's as they were.
    EXPECT_EQ(std::string(static_cast<const char*>(bytes), size), broken);
    KRFree(bytes);
}

} // namespace qmpartresourcecreatortest
