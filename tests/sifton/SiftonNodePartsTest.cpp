// Whole part trees in-process: a node's children are written inside its section, each
// child's strings are collected in the order the tree writes them, and a class that this
// program does not register comes back under its own name with its children.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SiftonRun.h"
#include "SiftonTestSupport.h"
#include "parts/KFLeafPart.h"
#include "parts/KFPartRegistry.h"

using namespace records;
using namespace sifton;

namespace {

// Builds part records as token text, stores them in a resource file, runs the extractor on it and
// checks what reaches the data and strings outputs. The text builders nest: Header leaves its PCls
// section open, and the leaf, node and image builders add their own section and then close both,
// so a finished record can go in as a child of Node. The tests write the input before the
// extraction and read Data() and Strings() only after it. One test goes further and loads the tree
// back from those two outputs.
std::string Header(const std::string& className, const std::string& ancestor)
{
    return "PCls {\r\nClsN \"" + className + "\"\r\nPExt ''''\r\nRClN \"" + ancestor + "\"\r\n";
}

// The entries go straight between the PIDT line and the closing brace, so they must be whole lines
// that end in \r\n. With id 2 and the entry wLnk "first", the Part section holds PIDT 2, then the
// link, then its brace.
std::string SiftonNodePartsLeaf(int id, const std::string& entries = "")
{
    return Header("TKFLeafPart", "TKFLeafPart") + "Part {\r\nPIDT " + std::to_string(id) + "\r\n" +
           entries + "}\r\n}\r\n";
}

// A node record of the class read as the ancestor, holding the children's records.
std::string Node(const std::string& className, const std::string& ancestor, int id,
                 const std::vector<std::string>& children)
{
    // Two sections are open after this text, PCls and Node; the two braces in the return close
    // them, Node first.
    std::string text =
        Header(className, ancestor) + "Node {\r\nPIDT " + std::to_string(id) + "\r\n";
    // Each child is a complete record that ends its own last line, so the brace closing its Chld
    // section starts a new one. With no children the Node section holds just its PIDT line.
    for (const std::string& child : children)
        text += "Chld {\r\n" + child + "}\r\n";
    return text + "}\r\n}\r\n";
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    // The search resumes one character after the last hit, so overlapping hits would count too:
    // "aa" is found twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class NodeParts : public ExtractionFixture {};

TEST_F(NodeParts, ANodeHoldingALeafWithALinkWritesTheLinkAsItsIndex)
{
    ResourceFileBuilder b;
    // The name and the attributes 0x20 are there to be lost: the checks below expect an empty name
    // and zero attributes in the output.
    b.AddNamed(::FourCC("Node"), 128, "Panel",
               Raw(Node("TKFNodePart", "TKFNodePart", 1,
                        {SiftonNodePartsLeaf(2, "wLnk \"http://example.com/help\"\r\n")})),
               0x20);
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));

    const std::vector<Listed> out = ListResources(Data());
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(::FourCC("Node"), out[0].type);
    EXPECT_EQ(128, out[0].id);
    EXPECT_EQ("", out[0].name);
    EXPECT_EQ(0u, out[0].attributes);
    const std::string text(out[0].data.begin(), out[0].data.end());
    // Position 0 means that nothing may come before the class header.
    EXPECT_EQ(0u, text.find(Header("TKFNodePart", "TKFNodePart") + "Node {\r\n")) << text;
    EXPECT_NE(std::string::npos,
              text.find("Chld {\r\n" + Header("TKFLeafPart", "TKFLeafPart") + "Part {\r\n"))
        << text;
    // The line ends on both sides make this match a whole line, so the index must stand alone,
    // without quotes or further digits.
    EXPECT_NE(std::string::npos, text.find("\r\nwLnk 0\r\n")) << text;
    EXPECT_EQ(std::string::npos, text.find("example")) << text;
    EXPECT_EQ(StringsFile(Block("Node", 128, {"http://example.com/help"})),
              KRReadWholeFile(Strings()));
}

TEST_F(NodeParts, AnUnregisteredClassComesBackUnderItsNameWithItsChildren)
{
    ResourceFileBuilder b;
    // ClsN and RClN differ here, so the header check below can tell whether the class's own name
    // was kept or replaced by the ancestor's.
    b.Add(::FourCC("Dlog"), 200,
          Raw(Node("MyPanel", "TKFNodePart", 1,
                   {SiftonNodePartsLeaf(2, "wLnk \"first\"\r\n"),
                    SiftonNodePartsLeaf(3, "wLnk \"second\"\r\n")})));
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));

    const std::vector<Listed> out = ListResources(Data());
    ASSERT_EQ(1u, out.size());
    const std::string text(out[0].data.begin(), out[0].data.end());
    EXPECT_EQ(0u, text.find(Header("MyPanel", "TKFNodePart") + "Node {\r\n")) << text;
    EXPECT_EQ(2u, Count(text, "Chld {\r\n")) << text;
    EXPECT_LT(text.find("PIDT 2\r\n"), text.find("PIDT 3\r\n")) << text;
    EXPECT_NE(std::string::npos, text.find("wLnk 0\r\n")) << text;
    EXPECT_NE(std::string::npos, text.find("wLnk 1\r\n")) << text;
    // Indexes follow the order of the children: leaf 2 comes first, so "first" is string 0 and
    // "second", from leaf 3, is string 1.
    EXPECT_EQ(StringsFile(Block("Dlog", 200, {"first", "second"})), KRReadWholeFile(Strings()));
}

// A node reference loads the shared tree from the input while it is handled but writes
// only the id: the shared tree's strings belong to the shared tree's own block. One that
// names a missing tree is written all the same.
TEST_F(NodeParts, AReferenceWritesItsIdAndLeavesTheSharedTreesStringsToThatTree)
{
    // The text stops after NRes so that each resource can append its own id; what is appended must
    // also close the NRef and PCls sections.
    const std::string reference = "PCls {\r\nClsN \"TKFNodeReferencePart\"\r\nPExt ''''\r\n"
                                  "RClN \"TKFNodeReferencePart\"\r\nNRef {\r\nPIDT 1\r\nNRes ";
    ResourceFileBuilder b;
    b.Add(::FourCC("Node"), 128, Raw(reference + "300\r\nCInN 1\r\n}\r\n}\r\n"));
    // No resource 999 is added, so this is the reference to a missing tree; 128 names the leaf
    // tree stored as 300.
    b.Add(::FourCC("Node"), 129, Raw(reference + "999\r\nCInN 1\r\n}\r\n}\r\n"));
    b.Add(::FourCC("Node"), 300, Raw(SiftonNodePartsLeaf(30, "wLnk \"shared\"\r\n")));
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));

    const std::vector<Listed> out = ListResources(Data());
    ASSERT_EQ(3u, out.size());
    // The first two outputs are the references 128 and 129, and the third is the shared tree.
    for (int i = 0; i < 2; ++i) {
        const std::string text(out[i].data.begin(), out[i].data.end());
        SCOPED_TRACE(text);
        EXPECT_EQ(0u, text.find(Header("TKFNodeReferencePart", "TKFNodeReferencePart") +
                                "NRef {\r\nPIDT 1\r\n"));
        EXPECT_NE(std::string::npos, text.find(i == 0 ? "\r\nNRes 300\r\n" : "\r\nNRes 999\r\n"));
        // A Chld or wLnk here would mean that the shared tree's content had been copied into the
        // reference.
        EXPECT_EQ(std::string::npos, text.find("Chld"));
        EXPECT_EQ(std::string::npos, text.find("wLnk"));
    }
    const std::string shared(out[2].data.begin(), out[2].data.end());
    EXPECT_NE(std::string::npos, shared.find("\r\nwLnk 0\r\n")) << shared;
    // The references still get blocks, with no strings in them, and "shared" appears once, under
    // 300.
    EXPECT_EQ(StringsFile(
                  {Block("Node", 128, {}), Block("Node", 129, {}), Block("Node", 300, {"shared"})}),
              KRReadWholeFile(Strings()));
}

// The new '.dat' with the new '.txt' as its companion gives the tree back with each
// child's original link.
TEST_F(NodeParts, TheCompanionReaderGivesBackTheLinksOfEveryChild)
{
    ResourceFileBuilder b;
    // Leaf 4 sits inside node 3, one level below leaf 2, so the links are checked at two depths.
    b.Add(::FourCC("Wind"), 9,
          Raw(Node("TKFNodePart", "TKFNodePart", 1,
                   {SiftonNodePartsLeaf(2, "wLnk \"http://a.example/\"\r\n"),
                    Node("TKFNodePart", "TKFNodePart", 3,
                         {SiftonNodePartsLeaf(4, "wLnk \"mailto:b@example.com\"\r\n")})})));
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));

    // The outputs must be open before the load below, which is given only a type and an id. The
    // file is declared ahead of the tree pointers, so those are destroyed first.
    std::unique_ptr<TKRResourceFile> data;
    // A fatal assertion in a helper returns only from that helper; the wrapper ends the test here
    // as well.
    ASSERT_NO_FATAL_FAILURE(OpenDataWithStrings(data));
    TKRCountedPtr<TKFLeafPart> tree;
    KFLoadPartFromResource(::FourCC("Wind"), 9, &tree, true);
    ASSERT_TRUE(tree);
    TKRCountedPtr<TKFLeafPart> a, b2;
    a = tree->FindPartByIDPtr(2, nullptr);
    // The search starts at the root and has to go through node 3 to reach this leaf.
    b2 = tree->FindPartByIDPtr(4, nullptr);
    ASSERT_TRUE(a);
    ASSERT_TRUE(b2);
    ASSERT_NE(nullptr, a->GetWebLink());
    ASSERT_NE(nullptr, b2->GetWebLink());
    EXPECT_STREQ("http://a.example/", a->GetWebLink()->GetCString());
    EXPECT_STREQ("mailto:b@example.com", b2->GetWebLink()->GetCString());
    tree->Close();
}

} // namespace

#include "KRSharedResource.h"
#include "support/KRUIImageBytes.h"

namespace {

// The token Imag is used twice: as the part's own section and, inside ImgT, as the entry with the
// image id. ImagePart(2, 700) writes PIDT 2 and Imag 700, and its last three braces close ImgT,
// the outer Imag and PCls.
std::string ImagePart(int id, int imageID)
{
    return Header("TKFImagePart", "TKFImagePart") + "Imag {\r\nPIDT " + std::to_string(id) +
           "\r\nImgT {\r\nImag " + std::to_string(imageID) + "\r\n}\r\ntile 0\r\n}\r\n}\r\n";
}

// The extractor reads the image parts, which load their images from the file being
// extracted; the good one and the malformed one both keep their ids.
TEST_F(NodeParts, ImagePartsKeepTheirImageIdsWhetherTheImagesLoadOrNot)
{
    const kruimage::Bytes good = kruimage::GreyImage(4, 4, 100);
    // This calls the Header of kruimage, which returns bytes, not the token text builder above.
    const kruimage::Bytes malformed = kruimage::Header(0, 4, 4, 2);
    ResourceFileBuilder b;
    b.Add(::FourCC("Node"), 128,
          Raw(Node("TKFNodePart", "TKFNodePart", 1, {ImagePart(2, 700), ImagePart(3, 701)})));
    b.Add(::FourCC("UImg"), 700, good);
    b.Add(::FourCC("UImg"), 701, malformed);
    WriteInput(b);
    ASSERT_EQ(KRNoErr, SiftonExtractResources(Input().c_str()));
    KRReleaseAllSharedResources();

    const std::vector<Listed> out = ListResources(Data());
    ASSERT_EQ(3u, out.size());
    const std::string text(out[0].data.begin(), out[0].data.end());
    // The whole ImgT section is matched, so the id must be its only entry, and it must occur
    // exactly once.
    EXPECT_EQ(1u, Count(text, "ImgT {\r\nImag 700\r\n}\r\n")) << text;
    EXPECT_EQ(1u, Count(text, "ImgT {\r\nImag 701\r\n}\r\n")) << text;
    for (const Listed& listed : out)
        if (listed.type == ::FourCC("UImg")) {
            // Both images must come out byte for byte as they went in, the malformed one included.
            EXPECT_EQ(listed.data, listed.id == 700 ? good : malformed) << listed.id;
        }
}

} // namespace
