// Preset files of real parameter components, through the component library's own stream
// service and the streamers: the text a save writes, the settings read back into a held
// component and into a new one, and the host's preset operations as a module calls them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BrowserFileTestSupport.h"
#include "browser/BrowserPresetServices.h"
#include "browser/BrowserPresets.h"
#include "comsupport/comsupportui/ComponentUITestSupport.h"
#include "comsupportui/ComponentStreamers.h"
#include "sharedimplementation/ShUtilities.h"

namespace {

using namespace browsertest;

constexpr uint32_t kClass = FourCC("clsA");
constexpr uint32_t kValue = FourCC("valu");

// Fixture with one component class, holding a single int32 parameter, and a directory P for the
// preset files.
class ComponentPresets : public ComponentUITest {
protected:
    // The streamer factory, the class and the file type that ties PRST to the extension prs are
    // all in place before Register is called.
    void SetUp() override
    {
        ComponentUITest::SetUp();
        KRAddComponentStreamerFactory(kTestFamily, TComponentStreamer::Create);
        KRTestClass c;
        c.classId = kClass;
        c.name = "Kept";
        c.parameters = {{kValue, FourCC("in32"), 0}};
        AddClass(c);
        resources.Add(FourCC("FTYP"), 7778, FileTypes({{"PRST", "prs"}}));
        Register();
        ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"P", nullptr}}));
    }
    std::string At(const std::string& name) const { return tmp / ("P\\" + name); }
    // Makes a component and writes the value straight into its implementation's storage, so a test
    // starts from a known setting without going through a preset.
    TKRCountedPtr<TDataComponent> WithValue(int32_t value)
    {
        TKRCountedPtr<TDataComponent> component = Make(kClass);
        ImplementationOf(component)->Value<int32_t>(kValue) = value;
        component->AsParameters()->SetOption0(0);
        return component;
    }
    // The component has to be a TDataComponent of the test library, since the result of the cast
    // is used without a check.
    static int32_t ValueOf(IComponent* component)
    {
        return ImplementationOf(dynamic_cast<TDataComponent*>(component))->Value<int32_t>(kValue);
    }
};

TEST_F(ComponentPresets, APresetKeepsTheComponentsSettingsUnderItsClass)
{
    ASSERT_EQ(KRGetComponentStreamService() != nullptr, true);
    TKRCountedPtr<TDataComponent> saved = WithValue(5);
    KFBrowserSavePreset(saved, TKRDynamicString(At("x.prs").c_str()));
    // The whole file is compared byte for byte: a UTF-8 byte order mark, CRLF line ends, the brow
    // block naming the class as its kind, then the settings in a clsA block nested in another. A
    // change in order or spacing fails here.
    EXPECT_EQ(KRReadWholeFile(At("x.prs")), "\xEF\xBB\xBF"
                                            "brow {\r\nkind clsA\r\nprvw 0\r\ncomm \"\"\r\n}\r\n"
                                            "clsA {\r\nclsA {\r\nvalu 5\r\nisEx 0\r\n}\r\n}\r\n");

    // The held component starts at 0, so the 5 can only have come from the file.
    TKRCountedPtr<TDataComponent> held = WithValue(0);
    KFBrowserLoadPreset(held, TKRDynamicString(At("x.prs").c_str()));
    EXPECT_EQ(ValueOf(held), 5);

    TKRCountedPtr<IComponent> made;
    KFBrowserMakeComponentFromPreset(kClass, TKRDynamicString(At("x.prs").c_str()), made);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetFamilyID(), kTestFamily);
    EXPECT_EQ(made->GetClassID(), kClass);
    EXPECT_EQ(ValueOf(made), 5);
    // Loading by class makes a new object rather than handing back the held one. Both sides are
    // compared as IComponent pointers.
    EXPECT_NE(made.Get(), static_cast<IComponent*>(held.Get()));
}

TEST_F(ComponentPresets, TheHostSavesAndUpdatesThroughItsTable)
{
    TKRCountedPtr<TDataComponent> component = WithValue(3);
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetPathName(At("host.prs").c_str(), false);
    // Saving and updating are called by their places in the host's table, as a module calls them,
    // so a moved entry would show up here.
    IKRUnknown* host = gShUtilities->AsUtilities();
    IKRUnknown* object = static_cast<IComponent*>(component.Get());
    EXPECT_EQ((CallPlace<KRErr, IKRUnknown*, IKRFile*>(host, kSavePresetPlace, object, file.Get())),
              KRNoErr);
    // The value changes between the two calls. Reading back 4 rather than 3 proves that the update
    // wrote over the saved file.
    ImplementationOf(component)->Value<int32_t>(kValue) = 4;
    EXPECT_EQ(
        (CallPlace<KRErr, IKRUnknown*, IKRFile*>(host, kUpdatePresetPlace, object, file.Get())),
        KRNoErr);
    TKRCountedPtr<TDataComponent> held = WithValue(0);
    KFBrowserLoadPreset(held, TKRDynamicString(At("host.prs").c_str()));
    EXPECT_EQ(ValueOf(held), 4);
}

TEST_F(ComponentPresets, ThePresetServiceMakesAComponentOfTheFamilyFromAFile)
{
    TKRCountedPtr<TDataComponent> saved = WithValue(9);
    KFBrowserSavePreset(saved, TKRDynamicString(At("kept.prs").c_str()));
    EXPECT_EQ(KFBrowserStoredPresetClass(TKRDynamicString(At("kept.prs").c_str())), kClass);
    // This file has a brow block without a kind, so it names no class to make a component from.
    ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"P\\plain.prs", "brow {\r\ncomm \"\"\r\n}\r\n"}}));
    struct Case {
        const char* file;
        uint32_t family;
        bool made;
    };
    // Only the right family with a complete file succeeds. The others fail on a foreign family, a
    // file without a class and a file that does not exist.
    for (const Case& c :
         {Case{"kept.prs", kTestFamily, true}, Case{"kept.prs", FourCC("othr"), false},
          Case{"plain.prs", kTestFamily, false}, Case{"missing.prs", kTestFamily, false}}) {
        // The trace names the file and the family, because all four cases fail at the same lines.
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.family));
        TKRCountedPtr<IKRFile> file;
        KRNewFile(&file);
        file->SetPathName(At(c.file).c_str(), false);
        TKRCountedPtr<IComponent> made;
        const KRErr answer = KFBrowserPresetServices()->LoadComponent(c.family, file.Get(), &made);
        EXPECT_EQ(answer == KRNoErr, c.made);
        // The error code and the pointer have to agree: a failed load leaves the pointer null.
        EXPECT_EQ(made != nullptr, c.made);
        if (made) {
            EXPECT_EQ(made->GetClassID(), kClass);
            EXPECT_EQ(ValueOf(made), 9);
        }
    }
    // A null file is told apart from an unreadable one by its own error code.
    TKRCountedPtr<IComponent> none;
    EXPECT_EQ(KFBrowserPresetServices()->LoadComponent(kTestFamily, nullptr, &none),
              KRErrBadParameter);
}

} // namespace
