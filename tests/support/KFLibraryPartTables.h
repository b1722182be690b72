// The part-class registrations of the libraries above the framework, one table per
// library in construction order: the registered name and the class name a default
// instance answers (some classes keep the answer of the framework class they derive
// from, so their records name that class). The checks go over every row: the name finds
// its one registration, a default instance is of the class, and its record, read under
// the registered name, writes back the same in both forms.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "KRArray.h"
#include "core/KFEditorBuild.h"
#include "parts/KFPartRegistry.h"
#include "support/KFPartTable.h"
#include "support/KFPartTestSupport.h"
#include "support/KRProcessWindows.h"
#include "support/StreamTestSupport.h"

struct KFLibraryPartRow {
    const char* registeredName;
    const char* answeredName;
    // Child records the class needs to load as intended, put at the end of the default
    // instance's own list of children.
    std::string children;
};

// The component library's user-interface parts, then its preferences dialog's two.
inline const std::vector<KFLibraryPartRow>& KFComponentLibraryPartTable()
{
    static const std::vector<KFLibraryPartRow> rows = {
        {"TComponentUIPart", "TKFNodePart", ""},
        {"TSingleComponentChooser", "TComponentListPartElement", ""},
        {"TSingleCompChooserWithPreview", "TSingleCompChooserWithPreview", ""},
        {"TComponentListPartElement", "TComponentListPartElement", ""},
        {"TComponentListPart", "TKFEditableCollapsibleListPart", ""},
        {"TMultipleComponentChooser", "TKFCollapsiblePart", ""},
        {"TMultiCompChooserWithSCC", "TKFCollapsiblePart", ""},
        {"TPopupFamilyID", "TPopupFamilyID", ""},
        {"TComponentTreePart", "TComponentTreePart", ""},
        {"TComponentTreeExplorerTreePart", "TComponentTreeExplorerTreePart", ""},
        {"TComponentTreeExplorerAreaPart", "TComponentTreeExplorerAreaPart", ""},
        // Its tree pane in a scroll part, its area and the split bar between them.
        {"TComponentTreeExplorerPart", "TComponentTreeExplorerPart",
         KFChildRecord("TKFScrollPart", "Scrl", KFCode("Scrl"),
                       "PSzT 200,300\r\n" +
                           KFChildRecord("TComponentTreeExplorerTreePart", "Node", KFCode("TExT"),
                                         "PSzT 200,300\r\nCInN 1\r\n") +
                           "CInN 1\r\n") +
             KFChildRecord("TComponentTreeExplorerAreaPart", "Node", KFCode("TExA"),
                           "PPsT 204,0\r\nPSzT 296,300\r\nCInN 1\r\n") +
             KFChildRecord("TKFSplitBarPart", "Part", KFCode("TExS"),
                           "PPsT 200,0\r\nPSzT 4,300\r\n")},
        {"TParameterPart", "TKFNodePart", ""},
        {"TAutoPMAPPart", "TKFStackingPart", ""},
        {"TKFVectorPart", "TKFVectorPart", ""},
        {"TKFPreferencesDialog", "TKFPreferencesDialog", ""},
        {"TKFShowPrefColorsPart", "TKFShowPrefColorsPart", ""},
    };
    return rows;
}

inline const std::vector<KFLibraryPartRow>& KFBrowserPartTable()
{
    static const std::vector<KFLibraryPartRow> rows = {
        {"TCommonBrowserPart", "TCommonBrowserPart", ""},
        {"TBrowserPart", "TBrowserPart", ""},
        {"TBrowserContentPart", "TBrowserContentPart", ""},
        // Its list of presets ('HLst').
        {"TPresetPart", "TPresetPart",
         KFChildRecord("TKFHierarchicalListPart", "CLst", 0x484C7374)},
        {"TKFNewOptions", "TKFNewOptions", ""},
        {"TBrowserDialog", "TBrowserDialog", ""},
        {"TComponentDocumentWindow", "TComponentDocumentWindow", ""},
    };
    return rows;
}

// The image library's parts, then the colour-management panel, registered in its own
// unit.
inline const std::vector<KFLibraryPartRow>& KFImageLibraryPartTable()
{
    static const std::vector<KFLibraryPartRow> rows = {
        {"TImagePart", "TImagePart", ""},
        {"TStandardMovieController", "TStandardMovieController", ""},
        {"TStandardMovieDisplay", "TStandardMovieDisplay", ""},
        {"TColorPickerSwatch", "TColorPickerSwatch", ""},
        {"TColorPickerPart", "TColorPickerPart", ""},
        {"TGradientPickerPart", "TGradientPickerPart", ""},
        {"TGradientBitmapPart", "TGradientBitmapPart", ""},
        {"TBitmapSliderPart", "TBitmapSliderPart", ""},
        {"TKFScratchDiskPopup", "TKFScratchDiskPopup", ""},
        {"TPrintPreviewPart", "TPrintPreviewPart", ""},
        {"TPageSetupNodePart", "TPageSetupNodePart", ""},
        {"TColorUINodePart", "TColorUINodePart", ""},
    };
    return rows;
}

// The record with each quoted answered name of the row's class (its 'ClsN' and 'RClN')
// made the registered one, as a record naming the registered class holds it.
inline std::string KFRecordNamingRow(std::string record, const KFLibraryPartRow& row)
{
    const std::string answered = std::string("\"") + row.answeredName + "\"";
    const std::string registered = std::string("\"") + row.registeredName + "\"";
    const size_t end = record.find("\r\n", record.find("RClN "));
    for (size_t at = record.find(answered); at != std::string::npos && at < end;
         at = record.find(answered, at + registered.size())) {
        record.replace(at, answered.size(), registered);
    }
    return record;
}

// The record of a default instance of the row under its registered name, with the
// children the class needs.
inline std::string KFLibraryRowRecord(TKFLeafPart* made, const KFLibraryPartRow& row)
{
    std::string record = KFRecordNamingRow(KFWrittenRecord(made), row);
    const size_t count = record.rfind("CInN 1\r\n");
    if (!row.children.empty() && count != std::string::npos)
        record.insert(count, row.children);
    return record;
}

// One row of the check below.
inline void KFCheckLibraryRegistration(const KFLibraryPartRow& row)
{
    TKRArray<TClassRegistry*> found;
    KFFindClassRegistrations(TKRString255(row.registeredName), found);
    ASSERT_EQ(found.GetCount(), 1u);
    EXPECT_TRUE(found[0]->IsEnabled());
    TKRCountedPtr<TKFLeafPart> made;
    KFCreateDefaultPart(TKRString255(row.registeredName), 0, &made, true);
    ASSERT_TRUE(made);
    EXPECT_STREQ(made->GetClassName(), row.answeredName);
    made->SetPersistent(true);
    const std::string record = KFLibraryRowRecord(made, row);
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(record);
    ASSERT_TRUE(read);
    // The same class as the registration makes: its name is the class's own.
    EXPECT_EQ(typeid(*read), typeid(*made));
    made->AsPart()->Close();
    read->AsPart()->Close();
}

// Each name finds one enabled registration, whose default instance answers the row's
// class name and whose record, read under the name, is of the registration's class.
inline void KFCheckLibraryRegistrations(const std::vector<KFLibraryPartRow>& rows)
{
    const int windows = KRCountProcessWindows();
    for (const KFLibraryPartRow& row : rows) {
        SCOPED_TRACE(row.registeredName);
        const RaisedError raised = Raised([&] { KFCheckLibraryRegistration(row); });
        EXPECT_EQ(raised.code, 0u) << raised.source << ":" << raised.line;
    }
    EXPECT_EQ(windows, KRCountProcessWindows());
}

// One row of the round trip below.
inline void KFCheckLibraryRoundTrip(const KFLibraryPartRow& row)
{
    TKRCountedPtr<TKFLeafPart> made;
    KFCreateDefaultPart(TKRString255(row.registeredName), 0, &made, true);
    ASSERT_TRUE(made);
    made->SetPersistent(true);
    const std::string written = KFLibraryRowRecord(made, row);
    made->AsPart()->Close();
    TKRCountedPtr<TKFLeafPart> first = KFReadPartRecord(written);
    ASSERT_TRUE(first);
    first->SetPersistent(true);
    const std::string once = KFRecordNamingRow(KFWrittenRecord(first), row);
    first->AsPart()->Close();
    TKRCountedPtr<TKFLeafPart> second = KFReadPartRecord(once);
    ASSERT_TRUE(second);
    second->SetPersistent(true);
    EXPECT_EQ(KFRecordNamingRow(KFWrittenRecord(second), row), once);
    // The children given are kept, each under its id.
    for (size_t at = row.children.find("PIDT "); at != std::string::npos;
         at = row.children.find("PIDT ", at + 1)) {
        const std::string id = row.children.substr(at, row.children.find('\n', at) - at);
        EXPECT_NE(once.find(id), std::string::npos) << id << " lost in\n" << once;
    }
    second->AsPart()->Close();
}

// A default instance of every row written, read under its name and written again gives
// the same text at every further write, in the form given.
inline void KFCheckLibraryRoundTrips(const std::vector<KFLibraryPartRow>& rows, bool editorForm)
{
    KFScopedEditorBuild form(editorForm);
    const int windows = KRCountProcessWindows();
    for (const KFLibraryPartRow& row : rows) {
        SCOPED_TRACE(row.registeredName);
        const RaisedError raised = Raised([&] { KFCheckLibraryRoundTrip(row); });
        EXPECT_EQ(raised.code, 0u) << raised.source << ":" << raised.line;
    }
    EXPECT_EQ(windows, KRCountProcessWindows());
}
