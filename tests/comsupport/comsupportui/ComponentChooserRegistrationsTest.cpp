// The registrations of the choosers' and the parameter parts' classes: each name makes its class,
// which answers the class name of the table, and each record read back under its name and written
// again keeps its tokens.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "KRstrstream.h"
#include "comsupport/comsupportui/ChooserTestSupport.h"
#include "comsupportui/AutoPMAPPart.h"
#include "comsupportui/KFVectorPart.h"
#include "comsupportui/MultipleComponentChooser.h"
#include "comsupportui/ParameterPart.h"
#include "comsupportui/PopupFamilyID.h"
#include "comsupportui/SingleCompChooserWithPreview.h"
#include "parts/KFPartRegistry.h"
#include "support/KFPartTestSupport.h"

namespace {

struct Row {
    const char* registered;
    const char* answered;
    std::function<bool(TKFLeafPart*)> isClass;
};

template <class T> std::function<bool(TKFLeafPart*)> Is()
{
    return [](TKFLeafPart* p) { return dynamic_cast<T*>(p) != nullptr; };
}

const Row kRows[] = {
    {"TSingleComponentChooser", "TComponentListPartElement", Is<TSingleComponentChooser>()},
    {"TSingleCompChooserWithPreview", "TSingleCompChooserWithPreview",
     Is<TSingleCompChooserWithPreview>()},
    {"TComponentListPartElement", "TComponentListPartElement", Is<TComponentListPartElement>()},
    {"TComponentListPart", "TKFEditableCollapsibleListPart", Is<TComponentListPart>()},
    {"TMultipleComponentChooser", "TKFCollapsiblePart", Is<TMultipleComponentChooser>()},
    {"TMultiCompChooserWithSCC", "TKFCollapsiblePart", Is<TMultiCompChooserWithSCC>()},
    {"TPopupFamilyID", "TPopupFamilyID", Is<TPopupFamilyID>()},
    {"TParameterPart", "TKFNodePart", Is<TParameterPart>()},
    {"TAutoPMAPPart", "TKFStackingPart", Is<TAutoPMAPPart>()},
    {"TKFVectorPart", "TKFVectorPart", Is<TKFVectorPart>()},
};

// The record with the class's answered name replaced by the registered one, read.
void ReadAs(std::string text, const Row& row, TKRCountedPtr<TKFLeafPart>& out)
{
    const std::string answered = std::string("\"") + row.answered + "\"";
    const std::string registered = std::string("\"") + row.registered + "\"";
    for (size_t at = text.find(answered); at != std::string::npos;
         at = text.find(answered, at + registered.size()))
        text.replace(at, answered.size(), registered);
    TKRstrstreamFromText stream(text.c_str(), KRTranscoderUTF8);
    KFReadPartFromStream(stream, out);
}

using ChooserRegistrations = ChooserTest;

} // namespace

TEST_F(ChooserRegistrations, EachNameMakesItsClassAndItsRecordReadsBack)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.registered);
        TKRCountedPtr<TKFLeafPart> made;
        KFCreateDefaultPart(TKRString63(row.registered), 0, &made, true);
        ASSERT_TRUE(made);
        EXPECT_TRUE(row.isClass(made.Get()));
        EXPECT_STREQ(made->GetClassName(), row.answered);
        made->SetPersistent(true);

        TKRCountedPtr<TKFLeafPart> first, second;
        ReadAs(KFWrittenRecord(made.Get()), row, first);
        ASSERT_TRUE(first);
        EXPECT_TRUE(row.isClass(first.Get()));
        const std::string once = KFWrittenRecord(first.Get());
        ReadAs(once, row, second);
        ASSERT_TRUE(second);
        EXPECT_EQ(KFWrittenRecord(second.Get()), once);
        made->Close();
        first->Close();
        second->Close();
    }

    // Each name is registered once.
    for (const Row& row : kRows) {
        TKRArray<TClassRegistry*> found;
        KFFindClassRegistrations(TKRString63(row.registered), found);
        EXPECT_EQ(found.GetCount(), 1u) << row.registered;
    }
}
