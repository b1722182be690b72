// The editor's part readers over records the test lays out: which class each record
// becomes with QMPartReader (part kinds decide) and with TPartReader (registrations
// decide), the record's class name kept on the part, the children of a substitute node
// read, the errors of unknown names, and the reader hook as it was after every read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRException.h"
#include "controls/KFStaticTextPart.h"
#include "editors/parteditors/QMPartKind.h"
#include "editors/visual/QMPartReader.h"
#include "parts/KFNodePart.h"
#include "quillmark/editors/parteditors/QMPartEditorTestSupport.h"
#include "support/KFPartTestSupport.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/StreamTestSupport.h"

namespace qmpartreadertest {

// The leaf's class name. The class is registered below but has no part kind, so the visual reader
// falls back to a record's ancestor or to a plain leaf for it.
struct LeafTag {
    static constexpr const char* name = "QMTestLeaf";
};
using TestLeaf = KFNamedTestPart<LeafTag>;

// A registered node class no part kind knows.
class TestGroup : public TKFNodePart {
public:
    // The rows and the disabled test name this class by the same string as a literal, so a new
    // name has to change there too.
    static constexpr const char* kClassName = "QMTestGroup";
    const char* GetClassName() override { return kClassName; }
    static void Create(TKRCountedPtr<TestGroup>& out)
    {
        TKRCountedPtrOut<TestGroup>(&out).AdoptNew(new TestGroup);
    }
};

// A record of the class, read as the ancestor, with the section's tokens.
std::string Record(const std::string& className, const std::string& ancestor,
                   const std::string& section)
{
    // The section brings its own line end, so the closing brace follows it directly. The extension
    // Ext7 is the same in each record, and the row test looks for it on the part made.
    return "PCls {\r\nClsN \"" + className + "\"\r\nPExt Ext7\r\nRClN \"" + ancestor + "\"\r\n" +
           section + "}\r\n";
}

// This and the leaf's section have to stay above the group's text: strings of one source file are
// initialized in the order of their definitions, and the group is built from both.
const std::string kLabel = "STxt {\r\nPIDT 5\r\nTitl \"Hello\"\r\n}\r\n";
const std::string kLeaf = "Part {\r\nPIDT 6\r\n}\r\n";
// A node holding one label and one plain leaf.
const std::string kGroup =
    "Node {\r\nPIDT 7\r\nChld {\r\n" + Record("TKFStaticTextPart", "TKFStaticTextPart", kLabel) +
    "}\r\nChld {\r\n" + Record("TKFLeafPart", "TKFLeafPart", kLeaf) + "}\r\n}\r\n";

// Not null, so that a hook put back after a read can be told from one merely cleared.
KFPartReaderFactory const kSomeOtherFactory = &QMCreateTPartReader;

class PartReaders : public testing::Test {
protected:
    // Runs after the members are constructed, so the test's own kinds holder and the registry
    // scope are in place before the kinds are made.
    void SetUp() override { QMCreatePartKinds(); }
    // The hook is global: a value left in it would reach the tests that run later.
    void TearDown() override { EXPECT_EQ(g_KFPartReaderFactory, nullptr); }

    // The record read with the factory installed; the hook holds what it held before
    // afterwards, also when the read raised.
    RaisedError Read(KFPartReaderFactory factory, const std::string& text,
                     TKRCountedPtr<TKFLeafPart>& out)
    {
        g_KFPartReaderFactory = kSomeOtherFactory;
        RaisedError raised;
        {
            // The inner block ends this object's life before the hook is checked, since it is its
            // destructor that puts the old factory back.
            QMInstallPartReaderFactory installed(factory);
            TextInput in(text);
            // The error comes back as a value, so the checks and the reset below run after a
            // failed read too.
            raised = Raised([&] { KFReadPartFromStream(*in, out); });
        }
        EXPECT_EQ(g_KFPartReaderFactory, kSomeOtherFactory);
        g_KFPartReaderFactory = nullptr;
        return raised;
    }

    QMOwnPartKinds kinds;
    // Declared before the registrations, so it is constructed before them and destroyed after
    // them.
    KFRegistryScope registry;
    TClassRegister<TKFLeafPart> leaf;
    TClassRegister<TKFNodePart> node;
    // TKFRadioPart has no registration among these: the row with a kind whose class is not
    // registered depends on that.
    TClassRegister<TKFStaticTextPart> label;
    TClassRegister<TestLeaf> testLeaf;
    TClassRegister<TestGroup> testGroup;
    KFRecordingAlertPresenter alerts;
};

// A null class made marks a row that expects an error. Otherwise the error and line are not looked
// at.
struct ReaderRow {
    const char* what;
    bool visual; // QMPartReader, else TPartReader
    const char* className;
    const char* ancestor;
    const std::string* section;
    // The class of the part made, or the error raised.
    const char* made;
    KRErr error;
    // With -1 the raise's place is not checked. From 0 up, both the line and the source path have
    // to match.
    int32_t line;
};

TEST_F(PartReaders, EachRecordBecomesTheClassItsReaderChooses)
{
    // The visual rows follow one order: the record's class if it has a kind, then its ancestor if
    // that has one, then a plain node or leaf, whichever the ancestor is. So MyGroup over
    // QMTestGroup becomes TKFNodePart although QMTestGroup is registered. The ancestor has to be
    // registered for that last step, and a kind alone does not replace the registration of its
    // class.
    const ReaderRow rows[] = {
        {"a class with a kind, also when its ancestor has one", true, "TKFStaticTextPart",
         "TKFLeafPart", &kLabel, "TKFStaticTextPart", 0, 0},
        {"no kind, an ancestor with one", true, "MyLabel", "TKFStaticTextPart", &kLabel,
         "TKFStaticTextPart", 0, 0},
        {"registered without a kind, the ancestor with one", true, "QMTestLeaf",
         "TKFStaticTextPart", &kLabel, "TKFStaticTextPart", 0, 0},
        {"unregistered, a node ancestor without a kind", true, "MyGroup", "QMTestGroup", &kGroup,
         "TKFNodePart", 0, 0},
        {"unregistered, a leaf ancestor without a kind", true, "MyLeaf", "QMTestLeaf", &kLeaf,
         "TKFLeafPart", 0, 0},
        {"registered without a kind, itself its ancestor", true, "QMTestGroup", "QMTestGroup",
         &kGroup, "TKFNodePart", 0, 0},
        {"an unregistered ancestor", true, "MyLabel", "MyBaseLabel", &kLabel, nullptr,
         KRErrClassNotRegistered, -1},
        {"a kind whose class is not registered", true, "TKFRadioPart", "TKFRadioPart", &kLeaf,
         nullptr, KRErrClassNotRegistered, -1},
        {"the palette reader: a registered class as itself", false, "QMTestGroup", "TKFNodePart",
         &kGroup, "QMTestGroup", 0, 0},
        {"the palette reader: an unregistered class as its ancestor", false, "MyLabel",
         "TKFStaticTextPart", &kLabel, "TKFStaticTextPart", 0, 0},
        {"the palette reader: both unregistered", false, "MyLabel", "MyBaseLabel", &kLabel, nullptr,
         KRErrBadParameter, QMPartReaderLineNoPart},
    };
    for (const ReaderRow& row : rows) {
        SCOPED_TRACE(row.what);
        // A new pointer for each row, so an error row cannot find the part of the row before.
        TKRCountedPtr<TKFLeafPart> part;
        const RaisedError raised = Read(row.visual ? &QMCreatePartReader : &QMCreateTPartReader,
                                        Record(row.className, row.ancestor, *row.section), part);
        if (!row.made) {
            EXPECT_EQ(raised.code, row.error);
            EXPECT_FALSE(part);
            if (row.line >= 0) {
                EXPECT_EQ(raised.line, row.line);
                EXPECT_EQ(raised.source, QMPartReaderSourcePath);
            }
            continue;
        }
        ASSERT_EQ(raised.code, 0) << std::hex << raised.code;
        ASSERT_TRUE(part);
        EXPECT_STREQ(part->GetClassName(), row.made);
        // The record's name, not that of the class made: the MyLabel row makes a TKFStaticTextPart
        // that still holds "MyLabel".
        EXPECT_EQ(std::string(part->GetStoredClassName().GetCString()), row.className);
        EXPECT_EQ(part->GetExtensionCode(), static_cast<int32_t>(KFCode("Ext7")));
        EXPECT_TRUE(alerts.alerts.empty());
        part->AsPart()->Close();
    }
}

TEST_F(PartReaders, ASubstituteNodeReadsItsChildrenAndWritesTheRecordsName)
{
    TKRCountedPtr<TKFLeafPart> part;
    ASSERT_EQ(Read(&QMCreatePartReader, Record("MyGroup", "QMTestGroup", kGroup), part).code, 0);
    ASSERT_TRUE(part);
    auto* group = dynamic_cast<TKFNodePart*>(part.Get());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetPartID(), 7);
    TKRCountedPtrArray<TKFLeafPart>& children = group->GetChildren();
    // The children keep the record's order: the label with ID 5, then the leaf with ID 6.
    ASSERT_EQ(children.GetCount(), 2u);
    auto* label = dynamic_cast<TKFStaticTextPart*>(children[0]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetPartID(), 5);
    EXPECT_EQ(std::string(label->GetTitle().GetCString()), "Hello");
    EXPECT_STREQ(children[1]->GetClassName(), "TKFLeafPart");
    EXPECT_EQ(children[1]->GetPartID(), 6);
    const std::string written = KFWrittenRecord(part);
    // Searching backwards from position 0 can match only at the very start, so 0 means the text
    // begins with this head. It names MyGroup, not the TKFNodePart that stood in for it.
    EXPECT_EQ(written.rfind("PCls {\r\nClsN \"MyGroup\"\r\nPExt Ext7\r\n", 0), 0u) << written;
    part->AsPart()->Close();
}

// A disabled registration is not there for either reader: the editor switches names off
// around its loads.
TEST_F(PartReaders, ADisabledAncestorIsNotRegistered)
{
    // The same record reads as a TKFNodePart while this registration is enabled.
    testGroup.SetEnabled(false);
    TKRCountedPtr<TKFLeafPart> part;
    EXPECT_EQ(Read(&QMCreatePartReader, Record("MyGroup", "QMTestGroup", kGroup), part).code,
              KRErrClassNotRegistered);
    EXPECT_FALSE(part);
    const RaisedError raised =
        Read(&QMCreateTPartReader, Record("MyGroup", "QMTestGroup", kGroup), part);
    // The palette reader finds neither MyGroup nor its ancestor, so it fails as it does for two
    // unregistered names.
    EXPECT_EQ(raised.code, KRErrBadParameter);
    EXPECT_EQ(raised.line, QMPartReaderLineNoPart);
    testGroup.SetEnabled(true);
}

TEST(PartReaderLookup, TheFirstEnabledRegistrationMakesTheInstance)
{
    KFRegistryScope registry;
    TClassRegister<TestLeaf> off(false);
    // Another class under the leaf's name, so the class of the instance shows which registration
    // answered.
    TClassRegister<TKFNodePart> alias("QMTestLeaf", true);
    TKRCountedPtr<TKFLeafPart> made;
    // The lower-case spelling finds it too: names match without regard to case. The last argument
    // decides whether a failed lookup raises.
    KFFindClassRegistry(TKRString255("qmtestleaf"), 0, &made, true);
    ASSERT_TRUE(made);
    EXPECT_STREQ(made->GetClassName(), "TKFNodePart");
    alias.SetEnabled(false);
    // The pointer still holds the node from the lookup above, so this also shows that a failed
    // lookup empties it.
    KFFindClassRegistry(TKRString255("QMTestLeaf"), 0, &made, false);
    EXPECT_FALSE(made);
    EXPECT_EQ(Raised([&] { KFFindClassRegistry(TKRString255("QMTestLeaf"), 0, &made, true); }).code,
              KRErrClassNotRegistered);
}

} // namespace qmpartreadertest
