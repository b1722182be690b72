// The editor's class registrations: every alias is listed as the plain framework class,
// the framework's own window class stays first, and a load with an own class switched
// on puts both flags back, also when the load raises.
#include <gtest/gtest.h>

#include <string>

#include "KRException.h"
#include "KRFile.h"
#include "KRResourceFile.h"
#include "KRVolume.h"
#include "browser/BrowserContentPart.h"
#include "browser/BrowserDialog.h"
#include "browser/BrowserPart.h"
#include "browser/CommonBrowserPart.h"
#include "browser/ComponentDocumentWindow.h"
#include "browser/KFNewOptions.h"
#include "browser/PresetPart.h"
#include "colormanagement/ColorUI.h"
#include "core/QMClassRegistrations.h"
#include "core/QMDialogs.h"
#include "editors/visual/QMPartReader.h"
#include "parts/KFNodePart.h"
#include "parts/KFPartRegistry.h"
#include "support/KFPartTestSupport.h"
#include "support/KFTestApplication.h"
#include "support/KRResourceImageFile.h"
#include "support/KRTempFolder.h"
#include "support/RecordTestSupport.h"
#include "support/ResourceFileBuilder.h"
#include "windows/KFDialogoidPart.h"
#include "windows/KFWindoidPart.h"
#include "windows/KFWindow.h"

namespace qmclassregistrationstest {

using records::Code;

// The about box's record from the built resource data.
std::string AboutBoxRecord()
{
    // Opens the data file on its own, without an application, and returns the record as text so
    // that a test can edit it. A resource that cannot be read gives an empty string, which the
    // caller has to check for.
    TKRCountedPtr<IKRFile> path;
    KRNewFile(&path);
    path->SetFullPathName(QM_DATA_FILE, false);
    TKRResourceFile data(path, false, false);
    TKRResourceHandle* handle = nullptr;
    if (data.GetResourceHere(Code("Dlog"), 10501, handle, true) != KRNoErr || !handle)
        return std::string();
    // The size is passed because the data is not taken to end in a zero byte. The text is a copy,
    // so the handle can be released and the file closed before the function returns.
    const std::string text(reinterpret_cast<const char*>(handle->GetData()), handle->GetSize());
    handle->Release();
    return text;
}

records::Bytes Bytes(const std::string& text) { return records::Bytes(text.begin(), text.end()); }

// Whether a load would find the editor's own class and its alias switched on for one class name.
struct Flags {
    bool own;
    bool alias;
};

Flags FlagsOf(const char* name)
{
    // Sorts the registrations of a name by comparing each with its alias. For a name without an
    // alias the pointer is null, so each registration counts as an own class and the alias flag is
    // false.
    TClassRegistry* alias = QMFindClassAlias(TKRDynamicString(name));
    TKRArray<TClassRegistry*> found;
    KFFindClassRegistrations(TKRDynamicString(name), found);
    bool own = false;
    for (uint32_t i = 0; i < found.GetCount(); ++i)
        if (found[i] != alias && found[i]->IsEnabled())
            own = true;
    return {own, alias && alias->IsEnabled()};
}

TEST(EditorClasses, EveryAliasMakesItsPlainFrameworkClass)
{
    struct Row {
        const char* name;
        const char* makes;
        bool enabled;
    };
    // The alias for \"TKFWindow\" is the one that starts switched off, because the framework
    // registers a class under that same name. The rest are on, so an ordinary load gets the plain
    // framework class.
    const Row rows[] = {
        {"TQMInfoDlg", "TKFDialogoidPart", true},
        {"TQMNewDlg", "TKFDialogoidPart", true},
        {"TQMWindow", "TKFWindoidPart", true},
        {"TQMStringInfoDialog", "TKFDialogoidPart", true},
        {"TQMBodyPartWindow", "TKFWindoidPart", true},
        {"TQMCOMPWindow", "TKFWindoidPart", true},
        {"TQMHexWindow", "TKFWindoidPart", true},
        {"TQMMenuEntryNodePart", "TKFNodePart", true},
        {"TQMMenubarWindow", "TKFWindoidPart", true},
        {"TQMMenuWindow", "TKFWindoidPart", true},
        {"TQMStringEntryNodePart", "TKFNodePart", true},
        {"TQMStringWindow", "TKFWindoidPart", true},
        {"TQMTextualResourceEditorInterface", "TKFWindoidPart", true},
        {"TGetCICNResIDDialog", "TKFDialogoidPart", true},
        {"TQMUIImageEditorInterface", "TKFWindoidPart", true},
        {"TQMWindowPartEditorInterface", "TKFWindoidPart", true},
        {"TKFWindow", "TKFWindoidPart", false},
        {"TQMPartIDDialog", "TKFDialogoidPart", true},
        {"TMappedStringResWindow", "TKFWindoidPart", true},
        {"TQMColumnInfoNode", "TKFNodePart", true},
        {"TQMFontPalette", "TKFWindoidPart", true},
        {"TQMImageInfoNode", "TKFNodePart", true},
        {"TQMPartEditorWindow", "TKFWindoidPart", true},
        {"TQMPartHierarchyWindow", "TKFWindoidPart", true},
    };
    for (const Row& row : rows) {
        TClassRegistry* alias = QMFindClassAlias(TKRDynamicString(row.name));
        ASSERT_NE(alias, nullptr) << row.name;
        EXPECT_EQ(alias->IsEnabled(), row.enabled) << row.name;
        TKRCountedPtr<TKFLeafPart> part;
        // Calls the factory directly and not through a load by name, so the alias that is switched
        // off is tested as well.
        alias->GetFactory()(&part);
        ASSERT_NE(part, nullptr) << row.name;
        EXPECT_EQ(std::string(part->GetClassName()), row.makes) << row.name;
        auto* windoid = dynamic_cast<TKFWindoidPart*>(part.Get());
        // A part that is both a windoid and a dialogoid is left out here, and a node gives a null
        // pointer. Only the plain windoids have to be of the document kind.
        if (windoid && !dynamic_cast<TKFDialogoidPart*>(windoid)) {
            EXPECT_EQ(windoid->GetKind(), KFWindoidKindDocument) << row.name;
        }
        part->AsPart()->Close();
    }
    // A framework class for which the editor has no alias gives null and not some default
    // registration.
    EXPECT_EQ(QMFindClassAlias(TKRDynamicString("TKFNodePart")), nullptr);

    // The framework's window class answers first; the editor's alias stays behind it.
    TKRArray<TClassRegistry*> windows;
    KFFindClassRegistrations(TKRDynamicString("TKFWindow"), windows);
    ASSERT_EQ(windows.GetCount(), 2u);
    int enabled = 0;
    // Exactly one of the two may be on, otherwise the name would be ambiguous or could not be
    // loaded at all. The check after the loop shows that the alias is the one that is off.
    for (uint32_t i = 0; i < windows.GetCount(); ++i)
        enabled += windows[i]->IsEnabled() ? 1 : 0;
    EXPECT_EQ(enabled, 1);
    EXPECT_FALSE(QMFindClassAlias(TKRDynamicString("TKFWindow"))->IsEnabled());
}

TEST(EditorClasses, AnOwnLoadSwitchesThePairAndPutsItBackOnEveryPath)
{
    KRStartResourceFiles();
    KRTempFolder tmp;
    // The program's about box under the class name, whole and broken off midway.
    std::string record = AboutBoxRecord();
    ASSERT_FALSE(record.empty());
    const std::string from = "ClsN \"TKFDialogoidPart\"";
    // The record is text, so changing the class name in it is enough to send the load to another
    // registration. If the name were not found, replace would throw std::out_of_range and the test
    // would fail here.
    record.replace(record.find(from), from.size(), "ClsN \"TQMInfoDlg\"");
    ResourceFileBuilder b;
    b.Add(Code("Dlog"), 130, Bytes(record));
    // The first half of the same record: the class name has to be resolved while the flags are
    // switched, and then the text ends too early, which makes the load raise.
    b.Add(Code("Dlog"), 131, Bytes(record.substr(0, record.size() / 2)));
    TKRResourceFile* file = KROpenResourceImage(tmp / "own.rsrc", b.Build());
    ASSERT_NE(file, nullptr);

    TKRCountedPtr<TKFLeafPart> part;
    // An ordinary load comes first and shows the normal state: the alias answers for
    // \"TQMInfoDlg\" and makes the framework's dialogoid.
    KFLoadPartFromResource(Code("Dlog"), 130, &part, false);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(std::string(part->GetClassName()), "TKFDialogoidPart") << "the alias by default";
    part->AsPart()->Close();

    // The own class is on only during this call. The same record as before now makes a TQMInfoDlg,
    // and the two checks on the flags show that the pair is back as it was.
    QMLoadWithOwnClass(TKRDynamicString("TQMInfoDlg"), Code("Dlog"), 130, part);
    ASSERT_NE(part, nullptr);
    EXPECT_NE(dynamic_cast<TQMInfoDlg*>(part.Get()), nullptr) << "the own class";
    part->AsPart()->Close();
    // Released before the next load, so the test does not carry the closed dialog into the call
    // that raises.
    part = nullptr;
    EXPECT_FALSE(FlagsOf("TQMInfoDlg").own);
    EXPECT_TRUE(FlagsOf("TQMInfoDlg").alias);

    bool raised = false;
    try {
        // An exception leaves the function halfway, so the flags can be right afterwards only if
        // they are restored on that path too. Left switched, they would make each later load of
        // the name produce the own class.
        QMLoadWithOwnClass(TKRDynamicString("TQMInfoDlg"), Code("Dlog"), 131, part);
    } catch (const TKRException&) {
        raised = true;
    }
    EXPECT_TRUE(raised);
    EXPECT_FALSE(FlagsOf("TQMInfoDlg").own) << "a throwing load switches back too";
    EXPECT_TRUE(FlagsOf("TQMInfoDlg").alias);
    // No application took this file over, so the test deletes it itself, and does so before it
    // starts the resource files afresh.
    delete file;
    KRStartResourceFiles();
}

TEST(EditorClasses, TheEditorsOwnClassesStandBeforeTheirAliases)
{
    struct Row {
        const char* name;
        bool ownEnabled;
        bool aliased;
    };
    // The two columns are opposites in each row. An own class with an alias starts switched off,
    // because the alias answers for its name; one without an alias is on, being the only
    // registration there is.
    const Row rows[] = {
        {"TQMHexWindow", false, true},
        {"TQMBinaryDisplayPart", true, false},
        {"TQMMenuEntryNodePart", false, true},
        {"TQMMenubarWindow", false, true},
        {"TQMMenuWindow", false, true},
        {"TQMStringEntryNodePart", false, true},
        {"TQMStringWindow", false, true},
        {"TQMWindowPartEditorInterface", false, true},
        {"TMappedStringResWindow", false, true},
        {"TQMColumnInfoNode", false, true},
        {"TQMBodyPartImageDisplay", true, false},
        {"TQMBodyPartWindow", false, true},
        {"TQMCOMPWindow", false, true},
        {"TQMFileTypeEditorWindow", true, false},
        {"TQMTextualResourceEditorInterface", false, true},
        {"TQMFontPalette", false, true},
        {"TKFFontMenuItemPart", true, false},
        {"TQMPartHierarchyWindow", false, true},
        {"TQMPartHierarchyPart", true, false},
        {"TQMPartPalette", true, false},
        {"TQMPartPaletteScrollPart", true, false},
        {"TGetCICNResIDDialog", false, true},
        {"TQMUIImageEditorInterface", false, true},
        {"TQMPixelEditPart", true, false},
        {"TQMImageInfoNode", false, true},
        {"TQMImageDropOnPart", true, false},
    };
    for (const Row& row : rows) {
        TKRArray<TClassRegistry*> found;
        KFFindClassRegistrations(TKRDynamicString(row.name), found);
        // An aliased name has two registrations, the own class first and the alias second. The
        // order is part of the check, since the lines below take the first one found as the own
        // class.
        ASSERT_EQ(found.GetCount(), row.aliased ? 2u : 1u) << row.name;
        // The first one found makes the editor's own class: a load that enables it gets it.
        EXPECT_EQ(found[0]->IsEnabled(), row.ownEnabled) << row.name;
        TKRCountedPtr<TKFLeafPart> part;
        found[0]->GetFactory()(&part);
        ASSERT_NE(part, nullptr) << row.name;
        // The own class reports the name it is registered under, whereas an alias makes a part
        // that reports the framework's class name.
        EXPECT_EQ(std::string(part->GetClassName()), row.name);
        part->AsPart()->Close();
        // With an alias, the second registration has to be that alias, so the comparison is true.
        // Without one, the first registration is compared with null, which gives false. Both
        // results have to equal the row's column.
        EXPECT_EQ(found[row.aliased ? 1 : 0] == QMFindClassAlias(TKRDynamicString(row.name)),
                  row.aliased)
            << row.name;
    }
}

// The visual editor reads an edited 'Wind' with "TKFWindow" making a windoid: the alias
// alone is on meanwhile, and both flags are back however the scope ends.
TEST(EditorClasses, TheWindowAliasAloneServesWhileAnEditedWindowIsRead)
{
    TKRArray<TClassRegistry*> windows;
    KFFindClassRegistrations(TKRDynamicString("TKFWindow"), windows);
    ASSERT_EQ(windows.GetCount(), 2u);
    TClassRegistry* alias = QMFindClassAlias(TKRDynamicString("TKFWindow"));
    ASSERT_NE(alias, nullptr);
    // Picks whichever of the two is not the alias, so this test does not depend on the order of
    // registration.
    TClassRegistry* framework = windows[0] == alias ? windows[1] : windows[0];
    // The first round leaves the scope normally and the second by an exception. Both have to end
    // in the same state.
    for (bool raise : {false, true}) {
        try {
            // The switch lasts as long as this object. Its destructor runs before the handler is
            // entered, so the flags are already back when the checks after the try block read
            // them.
            QMAliasOnlyScope scope(TKRDynamicString("TKFWindow"));
            EXPECT_TRUE(alias->IsEnabled());
            EXPECT_FALSE(framework->IsEnabled());
            if (raise)
                throw TKRException(KRErrBadFormat);
        } catch (const TKRException&) {
        }
        EXPECT_FALSE(alias->IsEnabled()) << raise;
        EXPECT_TRUE(framework->IsEnabled()) << raise;
    }
}

// The user-interface libraries' classes come first in the editor's table: the image
// library's panel, then the browser's seven. Each is registered once, on, and makes its
// own class.
TEST(EditorClasses, TheLibrariesClassesAreRegisteredInTheEditor)
{
    // The class name alone could be right for a wrong object, so each row also has its own type
    // test. The lambdas capture nothing, which lets them convert to plain function pointers.
    struct Row {
        const char* name;
        bool (*is)(TKFLeafPart*);
    };
    const Row rows[] = {
        {"TColorUINodePart", [](TKFLeafPart* p) { return !!dynamic_cast<TColorUINodePart*>(p); }},
        {"TCommonBrowserPart",
         [](TKFLeafPart* p) { return !!dynamic_cast<TCommonBrowserPart*>(p); }},
        {"TBrowserPart", [](TKFLeafPart* p) { return !!dynamic_cast<TBrowserPart*>(p); }},
        {"TBrowserContentPart",
         [](TKFLeafPart* p) { return !!dynamic_cast<TBrowserContentPart*>(p); }},
        {"TPresetPart", [](TKFLeafPart* p) { return !!dynamic_cast<TPresetPart*>(p); }},
        {"TKFNewOptions", [](TKFLeafPart* p) { return !!dynamic_cast<TKFNewOptions*>(p); }},
        {"TBrowserDialog", [](TKFLeafPart* p) { return !!dynamic_cast<TBrowserDialog*>(p); }},
        {"TComponentDocumentWindow",
         [](TKFLeafPart* p) { return !!dynamic_cast<TComponentDocumentWindow*>(p); }},
    };
    for (const Row& row : rows) {
        TKRArray<TClassRegistry*> found;
        KFFindClassRegistrations(TKRDynamicString(row.name), found);
        // One registration and no alias means that a load by name gets the library's class
        // straight away, with no flags to switch first.
        ASSERT_EQ(found.GetCount(), 1u) << row.name;
        EXPECT_TRUE(found[0]->IsEnabled()) << row.name;
        EXPECT_EQ(QMFindClassAlias(TKRDynamicString(row.name)), nullptr) << row.name;
        TKRCountedPtr<TKFLeafPart> part;
        found[0]->GetFactory()(&part);
        ASSERT_NE(part, nullptr) << row.name;
        EXPECT_EQ(std::string(part->GetClassName()), row.name);
        EXPECT_TRUE(row.is(part.Get())) << row.name;
        part->AsPart()->Close();
    }
}

// The image library's classes as the palette's reader makes them: each record becomes
// its own class and writes back unchanged (the visual editor's reader stands a plain
// node or leaf in for a class it has no part kind for).
TEST(EditorClasses, TheImageLibrarysRecordsWriteBackThroughThePalettesReader)
{
    // The palette's reader is in use only while this object lives; after the test, reading a part
    // record goes back to the earlier factory.
    QMInstallPartReaderFactory installed(&QMCreateTPartReader);
    // The scratch-disk popup lists the machine's disks: none here, past the last drive.
    struct NoDrives {
        // Keeps the query that was in place and installs one that gives no label for any drive.
        // The destructor puts the old one back even when an assertion leaves the test early, so
        // the result does not depend on the machine's disks.
        KRDriveLabelQuery before = KRSetDriveLabelQuery([](int32_t, std::string&) { return 1; });
        ~NoDrives() { KRSetDriveLabelQuery(before); }
    } noDrives;
    for (const char* name :
         {"TImagePart", "TStandardMovieController", "TStandardMovieDisplay", "TPrintPreviewPart",
          "TPageSetupNodePart", "TKFScratchDiskPopup", "TColorUINodePart", "TColorPickerSwatch",
          "TBitmapSliderPart", "TGradientBitmapPart", "TGradientPickerPart", "TColorPickerPart"}) {
        SCOPED_TRACE(name);
        TKRCountedPtr<TKFLeafPart> made;
        KFCreateDefaultPart(TKRDynamicString(name), 0, &made, true);
        ASSERT_NE(made, nullptr);
        // A default part is written, read and written again; that second text is then read and
        // written once more. The comparison is between the last two texts, so the record has to be
        // stable once the reader has made the part from it.
        const std::string record = KFWrittenRecord(made);
        made->AsPart()->Close();
        TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(record);
        ASSERT_NE(read, nullptr);
        // The name has to survive the reading: a plain node standing in for the class would report
        // a different one and fail here.
        EXPECT_STREQ(read->GetClassName(), name);
        const std::string once = KFWrittenRecord(read);
        // Each part is closed once its record has been taken, so only one of the three copies is
        // open at a time.
        read->AsPart()->Close();
        TKRCountedPtr<TKFLeafPart> again = KFReadPartRecord(once);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(KFWrittenRecord(again), once);
        again->AsPart()->Close();
    }
}

} // namespace qmclassregistrationstest
