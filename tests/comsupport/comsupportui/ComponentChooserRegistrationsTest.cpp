// The registrations of the choosers' and the parameter parts' classes: each name makes its class,
// which answers the class name of the table, and each record read back under its name and written
// again keeps its tokens.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KRstrstream.h"
#include "comsupport/comsupportui/ChooserTestSupport.h"
#include "comsupportui/AutoPMAPPart.h"
#include "comsupportui/KFVectorPart.h"
#include "comsupportui/MultipleComponentChooser.h"
#include "comsupportui/ParameterPart.h"
#include "comsupportui/PopupFamilyID.h"
#include "comsupportui/SingleCompChooserWithPreview.h"
#include "parts/KFPartRegistry.h"
#include "support/KFLibraryPartTables.h"
#include "support/KFPartTestSupport.h"

namespace {

struct Row {
    const char* registered;
    std::function<bool(TKFLeafPart*)> isClass;
    const char* answered; // the library table's
};

template <class T> std::function<bool(TKFLeafPart*)> Is()
{
    return [](TKFLeafPart* p) { return dynamic_cast<T*>(p) != nullptr; };
}

// The choosers' and the parameter parts' rows of the library's table, with the class
// each name makes.
std::vector<Row> Rows()
{
    const std::vector<Row> classes = {
        {"TSingleComponentChooser", Is<TSingleComponentChooser>(), nullptr},
        {"TSingleCompChooserWithPreview", Is<TSingleCompChooserWithPreview>(), nullptr},
        {"TComponentListPartElement", Is<TComponentListPartElement>(), nullptr},
        {"TComponentListPart", Is<TComponentListPart>(), nullptr},
        {"TMultipleComponentChooser", Is<TMultipleComponentChooser>(), nullptr},
        {"TMultiCompChooserWithSCC", Is<TMultiCompChooserWithSCC>(), nullptr},
        {"TPopupFamilyID", Is<TPopupFamilyID>(), nullptr},
        {"TParameterPart", Is<TParameterPart>(), nullptr},
        {"TAutoPMAPPart", Is<TAutoPMAPPart>(), nullptr},
        {"TKFVectorPart", Is<TKFVectorPart>(), nullptr},
    };
    std::vector<Row> rows;
    for (const Row& c : classes)
        for (const KFLibraryPartRow& row : KFComponentLibraryPartTable())
            if (std::string(row.registeredName) == c.registered)
                rows.push_back({c.registered, c.isClass, row.answeredName});
    EXPECT_EQ(rows.size(), classes.size()) << "a class that is no row of the library's table";
    return rows;
}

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
    const std::vector<Row> rows = Rows();
    for (const Row& row : rows) {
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
    for (const Row& row : rows) {
        TKRArray<TClassRegistry*> found;
        KFFindClassRegistrations(TKRString63(row.registered), found);
        EXPECT_EQ(found.GetCount(), 1u) << row.registered;
    }
}
