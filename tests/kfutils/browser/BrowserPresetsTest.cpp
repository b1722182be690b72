// A component's settings in a preset file outside any group, as the component utilities
// keep them: saved, read into a held component, made into a new one; and the host's
// three preset operations called through their places in its table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BrowserFileTestSupport.h"
#include "browser/BrowserPresets.h"
#include "sharedimplementation/ShUtilities.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/StreamTestSupport.h"

namespace {

using namespace browsertest;

// Serves both as the component's class and as the key of its block, so 'clsA' appears twice in a
// saved file, one inside the other.
constexpr uint32_t kBrowserPresetsClass = KFCode("clsA");

class Presets : public BrowserTest {
protected:
    // The folder P is made before any test runs, because At gives paths inside it and saving is
    // tested on files, not on making folders.
    void SetUp() override
    {
        BrowserTest::SetUp();
        ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"P", nullptr}}));
        ShMakeUtilities(fHost);
    }
    std::string At(const std::string& name) const { return tmp / ("P\\" + name); }
    // Makes a file object for a path without asking that anything exist there. The flag tells
    // whether the path names a folder.
    static TKRCountedPtr<IKRFile> FileAt(const std::string& path, bool folder = false)
    {
        TKRCountedPtr<IKRFile> file;
        KRNewFile(&file);
        file->SetPathName(path.c_str(), folder);
        return file;
    }
    // The typed way in, for direct calls where an error is raised as an exception.
    IShUtilities* Host() { return fHost->AsUtilities(); }
    // The same object seen as its bare interface, for calls made by position in the table, where
    // an error comes back as a code.
    IKRUnknown* Table() { return fHost->AsUtilities(); }
    // Goes by way of IComponent, which settles through which base the component is handed over.
    static IKRUnknown* Unknown(TestComponent* component)
    {
        return static_cast<IComponent*>(component);
    }

    ScriptedStreamService fService;
    KFRecordingAlertPresenter fAlerts;
    TKRCountedPtr<ShUtilities> fHost;
};

TEST_F(Presets, SavedAlonePresetsLoadIntoAHeldComponentOrMakeOne)
{
    TKRCountedPtr<TestComponent> saved = TestComponent::Make(kBrowserPresetsClass, 5);
    // Leaves other text in the target first, so the save has to replace a file and not just create
    // one.
    ASSERT_TRUE(KRWriteWholeFile(At("x.prs"), "older"));
    KFBrowserSavePreset(saved, TKRDynamicString(At("x.prs").c_str()));
    EXPECT_TRUE(fAlerts.alerts.empty()) << "an existing file is replaced without asking";
    // The file opens with the UTF-8 byte order mark. The browser's own block comes first and names
    // the class, then the component's block, keyed by its class, holds a block of that class with
    // the value.
    EXPECT_EQ(KRReadWholeFile(At("x.prs")), "\xEF\xBB\xBF"
                                            "brow {\r\nkind clsA\r\nprvw 0\r\ncomm \"\"\r\n}\r\n"
                                            "clsA {\r\nclsA {\r\nvalu 5\r\n}\r\n}\r\n");
    EXPECT_EQ(NamesIn(tmp / "P"), std::vector<std::string>{"x.prs"});

    // Starts at 0, so the 5 read below can only have come from the file.
    TKRCountedPtr<TestComponent> held = TestComponent::Make(kBrowserPresetsClass, 0);
    KFBrowserLoadPreset(held, TKRDynamicString(At("x.prs").c_str()));
    EXPECT_EQ(held->value, 5);
    EXPECT_TRUE(fService.createdFor.empty()) << "the held component is read into";

    TKRCountedPtr<IComponent> made;
    KFBrowserMakeComponentFromPreset(kBrowserPresetsClass, TKRDynamicString(At("x.prs").c_str()),
                                     made);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetClassID(), kBrowserPresetsClass);
    EXPECT_EQ(static_cast<TestComponent*>(made.Get())->value, 5);
    // One creation in all: the load before it added none, and making the new component asked the
    // service once for its class.
    EXPECT_EQ(fService.createdFor, std::vector<uint32_t>{kBrowserPresetsClass});

    // A component of another class finds no block of its own in the file; a block of
    // its key that holds another class is refused.
    TKRCountedPtr<TestComponent> other = TestComponent::Make(KFCode("clsB"), 0);
    // The file has no block under 'clsB', so loading leaves the component as it was and raises
    // nothing.
    KFBrowserLoadPreset(other, TKRDynamicString(At("x.prs").c_str()));
    EXPECT_EQ(other->value, 0);
    // The outer key fits the component but the block inside is of 'clsA', so the reader gets as
    // far as the class check and stops there.
    ASSERT_TRUE(KRWriteWholeFile(At("mixed.prs"), "\xEF\xBB\xBF"
                                                  "clsB {\r\nclsA {\r\nvalu 3\r\n}\r\n}\r\n"));
    const RaisedError refused =
        Raised([&] { KFBrowserLoadPreset(other, TKRDynamicString(At("mixed.prs").c_str())); });
    EXPECT_EQ(refused.code, KRErrBadParameter);
    EXPECT_EQ(refused.line, 1309);
    EXPECT_EQ(other->value, 0);
    // Holds the browser's block but no component. Loading into a held component puts up with a
    // missing block, but making a new one cannot, so it raises an error and leaves the pointer
    // empty.
    ASSERT_TRUE(KRWriteWholeFile(At("empty.prs"), "\xEF\xBB\xBF"
                                                  "brow {\r\n}\r\n"));
    TKRCountedPtr<IComponent> none;
    EXPECT_EQ(Raised([&] {
                  KFBrowserMakeComponentFromPreset(kBrowserPresetsClass,
                                                   TKRDynamicString(At("empty.prs").c_str()), none);
              }).code,
              KRErrBadParameter);
    EXPECT_EQ(none, nullptr);
}

TEST_F(Presets, TheHostsPresetOperationsThroughTheirPlaces)
{
    TKRCountedPtr<TestComponent> component = TestComponent::Make(kBrowserPresetsClass, 5, "Kept");
    TKRCountedPtr<IKRFile> file = FileAt(At("host.prs"));
    // The type list gives the result and the arguments of the function at that place, and it has
    // to match the real function. The outer parentheses keep the commas of the type list from
    // splitting the macro's arguments.
    EXPECT_EQ((CallPlace<KRErr, IKRUnknown*, IKRFile*>(Table(), kSavePresetPlace,
                                                       Unknown(component), file.Get())),
              KRNoErr);
    EXPECT_NE(KRReadWholeFile(At("host.prs")).find("valu 5"), std::string::npos);

    // A changed value makes the update visible in the file: 5 before, 8 after.
    component->value = 8;
    EXPECT_EQ((CallPlace<KRErr, IKRUnknown*, IKRFile*>(Table(), kUpdatePresetPlace,
                                                       Unknown(component), file.Get())),
              KRNoErr);
    EXPECT_NE(KRReadWholeFile(At("host.prs")).find("valu 8"), std::string::npos);
    // Updating needs a file that is already there. It answers with a code and creates nothing, as
    // the listing below shows.
    TKRCountedPtr<IKRFile> missing = FileAt(At("missing.prs"));
    EXPECT_EQ((CallPlace<KRErr, IKRUnknown*, IKRFile*>(Table(), kUpdatePresetPlace,
                                                       Unknown(component), missing.Get())),
              KRErrFileNotFound);
    EXPECT_EQ(NamesIn(tmp / "P"), std::vector<std::string>{"host.prs"});

    // A new file in a folder is named after the component; an existing one is asked for.
    TKRCountedPtr<IKRFile> folder = FileAt(tmp / "P", true);
    // Given a folder, the operation picks the file name itself: the component "Kept" becomes
    // Kept.prs.
    EXPECT_EQ((CallPlace<KRErr, IKRUnknown*, IKRFile*>(Table(), kCreatePresetFilePlace,
                                                       Unknown(component), folder.Get())),
              KRNoErr);
    EXPECT_NE(KRReadWholeFile(At("Kept.prs")).find("valu 8"), std::string::npos);
    // Scripts the answer to the question about the existing file. Here 1 ends the operation as
    // cancelled, so the 9 set next must not reach the file.
    fAlerts.Script({1});
    component->value = 9;
    EXPECT_EQ((CallPlace<KRErr, IKRUnknown*, IKRFile*>(Table(), kCreatePresetFilePlace,
                                                       Unknown(component), folder.Get())),
              KRErrCancelled);
    EXPECT_EQ(fAlerts.alerts.size(), 1u);
    EXPECT_NE(KRReadWholeFile(At("Kept.prs")).find("valu 8"), std::string::npos);

    // What is not a component is answered with a code, not raised into the module.
    TKRCountedPtr<TBrowserFolder> notComponent;
    // A browser folder stands in as an object that is counted like a component but is not one.
    NewBrowserFolder(nullptr, true, notComponent);
    EXPECT_EQ((CallPlace<KRErr, IKRUnknown*, IKRFile*>(
                  Table(), kSavePresetPlace,
                  static_cast<IKRUnknown*>(static_cast<TKRCountedObject*>(notComponent.Get())),
                  file.Get())),
              KRErrBadParameter);
    EXPECT_EQ((CallPlace<KRErr, IKRUnknown*, IKRFile*>(
                  Table(), kSavePresetPlace, Unknown(component), static_cast<IKRFile*>(nullptr))),
              KRErrBadParameter);
    // Makes the component's writing fail halfway. Its value is 9 by now, so finding 8 in the file
    // shows that the earlier contents were kept.
    fService.failAt = "write";
    EXPECT_EQ((CallPlace<KRErr, IKRUnknown*, IKRFile*>(Table(), kSavePresetPlace,
                                                       Unknown(component), file.Get())),
              KRErrBadFormat);
    EXPECT_NE(KRReadWholeFile(At("host.prs")).find("valu 8"), std::string::npos);

    // Without the browser's store each raises at its line again.
    IShPresetStore* store = ShSetPresetStore(nullptr);
    ASSERT_NE(store, nullptr) << "the browser installed its store at start-up";
    // Called through the typed interface and not through the table, so the error arrives as an
    // exception whose line can be compared.
    EXPECT_EQ(Raised([&] { Host()->SavePreset(Unknown(component), file); }).line, 911);
    EXPECT_EQ(Raised([&] { Host()->CreatePresetFile(Unknown(component), folder); }).line, 940);
    EXPECT_EQ(Raised([&] { Host()->UpdatePreset(Unknown(component), file); }).line, 981);
    // The store is shared beyond this test, so leaving it out would make later preset calls in the
    // same process fail.
    ShSetPresetStore(store);
}

} // namespace
