/*
 * Reads node-reference records from text and checks which trees they bring in as children. The
 * fixture builds a resource file whose 'Node' resources hold leaf records and references, and
 * opens it before each test. A reference read or given a new id while that file is open finds its
 * tree there. The tests then look at the children's part ids, at sizes and at the text written
 * back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRResourceFile.h"
#include "parts/KFNodeReferencePart.h"
#include "parts/KFPartGlobals.h"
#include "parts/KFPartRegistry.h"
#include "support/KFPartTestSupport.h"
#include "support/KRResourceImageFile.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"
#include "support/StreamTestSupport.h"

namespace kfnodereferenceparttest {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::string LeafRecord(int32_t id)
{
    // The part id tells the tests which resource a child came from, and the size 10,10 is the one
    // the resize test expects when a tree keeps its own.
    return "PCls {\r\nClsN \"TKFLeafPart\"\r\nRClN \"TKFLeafPart\"\r\nPart {\r\nPIDT " +
           std::to_string(id) + "\r\nPSzT 10,10\r\n}\r\n}\r\n";
}

// A node-reference record with the entries given in its section.
std::string ReferenceRecord(const std::string& entries)
{
    return "PCls {\r\nClsN \"TKFNodeReferencePart\"\r\nRClN \"TKFNodeReferencePart\"\r\n"
           "NRef {\r\n" +
           entries + "}\r\n}\r\n";
}

// The cast is unchecked, so the text must name a TKFNodeReferencePart. If no part was read the
// result is null, which is why callers assert it before use.
TKRCountedPtr<TKFNodeReferencePart> ReadReference(const std::string& text)
{
    TextInput in(text);
    TKRCountedPtr<TKFLeafPart> part;
    KFReadPartFromStream(*in, part);
    // A second counted pointer keeps the part alive once the local one goes out of scope.
    TKRCountedPtr<TKFNodeReferencePart> reference(static_cast<TKFNodeReferencePart*>(part.Get()));
    return reference;
}

std::vector<int32_t> ChildIDs(TKFNodePart* node)
{
    std::vector<int32_t> ids;
    for (uint32_t i = 0; i < node->GetChildren().GetCount(); ++i)
        ids.push_back(node->GetChildren()[i]->GetPartID());
    return ids;
}

class NodeReference : public ::testing::Test {
protected:
    static void SetUpTestSuite() { KRStartResourceFiles(); }
    void SetUp() override
    {
        // Part ids differ from resource ids (resource 300 holds part 30), so a test can't mistake
        // one for the other. Resource 0 exists as well, which lets a test tell loading id 0 from
        // loading nothing.
        ResourceFileBuilder b;
        b.Add(KFCode("Node"), 0, Bytes(LeafRecord(10)));
        b.Add(KFCode("Node"), 300, Bytes(LeafRecord(30)));
        b.Add(KFCode("Node"), 301, Bytes(LeafRecord(31)));
        // One that refers to itself, and a pair that refer to each other.
        b.Add(KFCode("Node"), 400, Bytes(ReferenceRecord("PIDT 40\r\nCInN 1\r\nNRes 400\r\n")));
        b.Add(KFCode("Node"), 401, Bytes(ReferenceRecord("PIDT 41\r\nCInN 1\r\nNRes 402\r\n")));
        b.Add(KFCode("Node"), 402, Bytes(ReferenceRecord("PIDT 42\r\nCInN 1\r\nNRes 401\r\n")));
        fFile = KROpenResourceImage(fTmp / "nodes.rsrc", b.Build());
        ASSERT_NE(fFile, nullptr);
    }
    // The file is deleted here, before the fTmp member is destroyed with the fixture. If opening
    // failed the pointer is null and the delete does nothing.
    void TearDown() override { delete fFile; }

    KRTempFolder fTmp;
    TKRResourceFile* fFile = nullptr;
};

TEST_F(NodeReference, TheReferencedTreeIsLoadedButNeverWritten)
{
    TKRCountedPtr<TKFNodeReferencePart> reference =
        ReadReference(ReferenceRecord("NRes 300\r\nNRrs 0\r\nCInN 1\r\n"));
    ASSERT_TRUE(reference);
    EXPECT_STREQ(reference->GetClassName(), "TKFNodeReferencePart");
    EXPECT_EQ(reference->GetSectionKey(), KFCode("NRef"));
    EXPECT_EQ(reference->GetReferencedNodeID(), 300);
    EXPECT_FALSE(reference->GetResizeFlag());
    EXPECT_EQ(ChildIDs(reference), std::vector<int32_t>{30});
    const std::string written = KFWrittenRecord(reference);
    // The two closing braces directly after NRrs end the section and the record, so no child list
    // can follow the reference's own entries.
    EXPECT_NE(written.find("DynS 0\r\nOtoF 0\r\nCInN 1\r\nNRes 300\r\nNRrs 0\r\n}\r\n}\r\n"),
              std::string::npos)
        << written;
    EXPECT_EQ(written.find("Chld"), std::string::npos) << written;
    // Only the low 16 bits of the number are the id.
    EXPECT_EQ(ReadReference(ReferenceRecord("NRes 65836\r\nCInN 1\r\n"))->GetReferencedNodeID(),
              300);

    TKRCountedPtr<IKFNodeReferencePart> side;
    EXPECT_EQ(reference->QueryInterface(g_KFNodeReferencePartInterfaceID, &side), KRNoErr);
    // The cast gives the address of the interface within the part, which need not equal the part's
    // own address.
    EXPECT_EQ(side.Get(), static_cast<IKFNodeReferencePart*>(reference.Get()));
    TKRCountedPtr<TKFNodePart> node;
    EXPECT_EQ(reference->QueryInterface(g_KFNodePartInterfaceID, &node), KRNoErr);
    EXPECT_EQ(node.Get(), reference.Get());
}

TEST_F(NodeReference, IdZeroKeepsOnlyTheRecordsOwnChildren)
{
    // Resource 0 holds part 10, yet only the record's own child 5 is expected: a zero read from a
    // record loads nothing, unlike a zero passed to SetReferencedNodeID.
    TKRCountedPtr<TKFNodeReferencePart> reference =
        ReadReference(ReferenceRecord("NRes 0\r\nChld {\r\n" + LeafRecord(5) + "}\r\nCInN 1\r\n"));
    ASSERT_TRUE(reference);
    EXPECT_EQ(ChildIDs(reference), std::vector<int32_t>{5});
}

TEST_F(NodeReference, ANewIdReplacesEveryChild)
{
    TKRCountedPtr<TKFNodeReferencePart> reference =
        ReadReference(ReferenceRecord("NRes 300\r\nCInN 1\r\n"));
    ASSERT_TRUE(reference);
    // This reference keeps the old child alive after the replacement, so its parent pointer can
    // still be examined.
    TKRCountedPtr<TKFLeafPart> old(reference->GetChildren()[0]);
    reference->SetReferencedNodeID(301);
    EXPECT_EQ(ChildIDs(reference), std::vector<int32_t>{31});
    EXPECT_EQ(old->GetParentLeafPtr(), nullptr);
    // Id 0 is loaded too; an id no file holds leaves no child.
    reference->SetReferencedNodeID(0);
    EXPECT_EQ(ChildIDs(reference), std::vector<int32_t>{10});
    reference->SetReferencedNodeID(999);
    EXPECT_TRUE(ChildIDs(reference).empty());
    EXPECT_EQ(reference->GetReferencedNodeID(), 999);
}

TEST_F(NodeReference, WithTheResizeFlagTheTreeTakesTheReferencesSize)
{
    TKRCountedPtr<TKFNodeReferencePart> reference =
        ReadReference(ReferenceRecord("PSzT 120,80\r\nNRes 300\r\nNRrs 1\r\nCInN 1\r\n"));
    ASSERT_TRUE(reference);
    EXPECT_TRUE(reference->GetResizeFlag());
    ASSERT_EQ(reference->GetChildCount(), 1);
    TKRPoint size;
    // Leaf 30 is stored as 10,10, so 120,80 can only have come from the reference.
    reference->GetChildren()[0]->GetSize(size);
    EXPECT_EQ(size, TKRPoint(120, 80));
    // Without the flag the tree keeps its own size.
    reference->SetResizeFlag(false);
    // The flag is cleared before the id changes, so the load of 301 already sees it off.
    reference->SetReferencedNodeID(301);
    reference->GetChildren()[0]->GetSize(size);
    EXPECT_EQ(size, TKRPoint(10, 10));
}

TEST_F(NodeReference, TreesThatReferToThemselvesLoadOnce)
{
    // 400 holds a reference to 400: loaded once, the inner reference stays empty.
    TKRCountedPtr<TKFNodeReferencePart> self =
        ReadReference(ReferenceRecord("NRes 400\r\nCInN 1\r\n"));
    ASSERT_TRUE(self);
    ASSERT_EQ(ChildIDs(self), std::vector<int32_t>{40});
    // The id 40 checked above belongs to the record in resource 400, itself a reference, which
    // makes this cast valid.
    auto* inner = static_cast<TKFNodeReferencePart*>(self->GetChildren()[0]);
    EXPECT_EQ(inner->GetChildCount(), 0);

    // 401 and 402 refer to each other: the chain stops where it comes back.
    TKRCountedPtr<TKFNodeReferencePart> pair =
        ReadReference(ReferenceRecord("NRes 401\r\nCInN 1\r\n"));
    ASSERT_TRUE(pair);
    ASSERT_EQ(ChildIDs(pair), std::vector<int32_t>{41});
    auto* first = static_cast<TKFNodeReferencePart*>(pair->GetChildren()[0]);
    ASSERT_EQ(ChildIDs(first), std::vector<int32_t>{42});
    auto* second = static_cast<TKFNodeReferencePart*>(first->GetChildren()[0]);
    // The outer part loads 401 (part 41), which loads 402 (part 42). That one asks for 401 again,
    // which is still being loaded, so it gets no child.
    EXPECT_EQ(second->GetChildCount(), 0);

    // The path is empty again afterwards: the same tree loads anew.
    self->SetReferencedNodeID(400);
    // Were 400 still marked as being loaded, this list would be empty.
    EXPECT_EQ(ChildIDs(self), std::vector<int32_t>{40});
}

// A value with more numbers than its entry takes: the rest is kept as entries of its
// own, and what the part writes reads back (it was refused before) as the same text.
TEST_F(NodeReference, ATrailingListAfterTheChildrenMarkIsWrittenSoThatItReadsBack)
{
    TKRCountedPtr<TKFNodeReferencePart> reference =
        ReadReference(ReferenceRecord("CInN 1,2,3,4,5,6\r\nNRes 300\r\nNRrs 0\r\n"));
    ASSERT_TRUE(reference);
    const std::string written = KFWrittenRecord(reference);
    TKRCountedPtr<TKFNodeReferencePart> again;
    // Raised runs the read and hands back the code of what it threw, so a refused record shows up
    // as a failed comparison along with its text.
    EXPECT_EQ(Raised([&] { again = ReadReference(written); }).code, KRNoErr) << written;
    ASSERT_TRUE(again);
    // The second text is compared with the first one written, not with the input, because the
    // surplus numbers have moved to entries of their own by then.
    EXPECT_EQ(KFWrittenRecord(again), written);
}

TEST_F(NodeReference, TheRegistryKnowsTheFourPartClasses)
{
    for (const char* name :
         {"TKFLeafPart", "TKFNodePart", "TKFImagePart", "TKFNodeReferencePart"}) {
        TKRCountedPtr<TKFLeafPart> part;
        // The part is created from its class name alone, so a class missing from the registry
        // fails under that name.
        KFCreateDefaultPart(TKRString255(name), 0, &part, true);
        ASSERT_TRUE(part) << name;
        EXPECT_STREQ(part->GetClassName(), name);
    }
    // The node part's name in lower case.
    TKRCountedPtr<TKFLeafPart> node;
    // Class names must match whatever their case. IsNodePart shows that the lower-case name led to
    // the node class and not to a plain leaf.
    TextInput in(
        "PCls {\r\nClsN \"tkfnodepart\"\r\nRClN \"tkfnodepart\"\r\nNode {\r\nCInN 1\r\n}\r\n}\r\n");
    KFReadPartFromStream(*in, node);
    ASSERT_TRUE(node);
    EXPECT_TRUE(node->IsNodePart());
}

} // namespace kfnodereferenceparttest
