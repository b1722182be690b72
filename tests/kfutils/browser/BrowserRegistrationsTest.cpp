/*
 * Checks that the browser's part classes can be brought back from a written record by their
 * registered names. Each case makes a part, writes its record, reads that record and tests the
 * real type of what comes out; the read part is then written and read once more, and the two
 * records must agree. The cases run beside the rows of KFBrowserPartTable by index, so a row added
 * there needs a case at the same place here.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BrowserTestSupport.h"
#include "browser/BrowserContentPart.h"
#include "browser/BrowserDialog.h"
#include "browser/BrowserPart.h"
#include "browser/CommonBrowserPart.h"
#include "browser/ComponentDocumentWindow.h"
#include "browser/KFNewOptions.h"
#include "browser/PresetPart.h"
#include "core/KFEditorBuild.h"
#include "lists/KFHierarchicalListPart.h"
#include "support/KFLibraryPartTables.h"
#include "support/KFPartTestSupport.h"

using namespace browsertest;

namespace {

// The common return type lets each instantiation fit the 'make' field of the cases, beside
// PresetWithList.
template <class T> TKRCountedPtr<TKFLeafPart> Made()
{
    TKRCountedPtr<T> part;
    T::Create(part);
    return TKRCountedPtr<TKFLeafPart>(part.Get());
}

// A preset part is read with its list, which it needs.
TKRCountedPtr<TKFLeafPart> PresetWithList()
{
    TKRCountedPtr<TKFLeafPart> preset = Made<TPresetPart>();
    TKRCountedPtr<TKFHierarchicalListPart> list;
    TKFHierarchicalListPart::Create(list);
    list->SetPartID(KFPresetListID);
    // Made gives back a leaf pointer, so the cast is needed to reach AddChild. It is not checked
    // at run time and relies on the part having been made as a TPresetPart.
    static_cast<TKFNodePart*>(preset.Get())->AddChild(list);
    return preset;
}

class BrowserRegistrations : public BrowserTest {
protected:
    // As a member it lasts from before SetUp until after TearDown.
    KFScopedEditorBuild fEditor{true};
};

TEST_F(BrowserRegistrations, EachNameReadsItsClassAndWritesBackAsRead)
{
    struct Case {
        const char* name;
        std::function<TKRCountedPtr<TKFLeafPart>()> make;
        std::function<bool(TKFLeafPart*)> isClass;
    };
    const std::vector<Case> cases = {
        {"TCommonBrowserPart", Made<TCommonBrowserPart>,
         [](TKFLeafPart* p) { return dynamic_cast<TCommonBrowserPart*>(p) != nullptr; }},
        {"TBrowserPart", Made<TBrowserPart>,
         [](TKFLeafPart* p) { return dynamic_cast<TBrowserPart*>(p) != nullptr; }},
        {"TBrowserContentPart", Made<TBrowserContentPart>,
         [](TKFLeafPart* p) { return dynamic_cast<TBrowserContentPart*>(p) != nullptr; }},
        {"TPresetPart", PresetWithList,
         [](TKFLeafPart* p) { return dynamic_cast<TPresetPart*>(p) != nullptr; }},
        {"TKFNewOptions", Made<TKFNewOptions>,
         [](TKFLeafPart* p) { return dynamic_cast<TKFNewOptions*>(p) != nullptr; }},
        {"TBrowserDialog", Made<TBrowserDialog>,
         [](TKFLeafPart* p) { return dynamic_cast<TBrowserDialog*>(p) != nullptr; }},
        {"TComponentDocumentWindow", Made<TComponentDocumentWindow>,
         [](TKFLeafPart* p) { return dynamic_cast<TComponentDocumentWindow*>(p) != nullptr; }},
    };
    // Every row of the browser's table, in its order, and no other class.
    ASSERT_EQ(cases.size(), KFBrowserPartTable().size());
    // The sizes were compared with an ASSERT, which ends the test on a mismatch, so the index
    // cannot run past the table.
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const KFLibraryPartRow& row = KFBrowserPartTable()[i];
        ASSERT_STREQ(c.name, row.registeredName);
        TKRCountedPtr<TKFLeafPart> made = c.make();
        // A part just made answers with the row's answeredName, while one read from a record has
        // to answer with the registered name.
        EXPECT_STREQ(made->GetClassName(), row.answeredName);
        const std::string written = KFWrittenRecord(made.Get());
        made->Close();
        EXPECT_NE(written.find(std::string("ClsN \"") + c.name + "\""), std::string::npos)
            << c.name;
        TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(written);
        ASSERT_TRUE(read) << c.name;
        EXPECT_TRUE(c.isClass(read.Get())) << c.name;
        EXPECT_STREQ(read->GetClassName(), c.name);
        const std::string record = KFWrittenRecord(read.Get());
        read->Close();
        // What must stay the same is the record of a part that was read, so the comparison starts
        // from 'record' and not from 'written'.
        TKRCountedPtr<TKFLeafPart> again = KFReadPartRecord(record);
        ASSERT_TRUE(again) << c.name;
        EXPECT_EQ(KFWrittenRecord(again.Get()), record) << c.name;
        again->Close();
    }
}

} // namespace
