/*
 * Checks how a component class record makes components and keeps what it has read: module loads,
 * parameter list, preview stream and data. The tests register records in the fixture's family, or
 * build one by hand, ask them for something and, where it matters, take the source away to see
 * what the record still holds. Test modules are libraries copied into a temporary folder, and they
 * log what happens to them as report texts. Resources come from an image that can be read until
 * the fixture's pointer to it is reset.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KRComponentRecord.h"
#include "KRException.h"
#include "KRMemMgr.h"
#include "KRResourceFile.h"
#include "KRstrstream.h"
#include "componentserver/Component.h"
#include "componentserver/ComponentClass.h"
#include "componentserver/ComponentFamily.h"
#include "componentserver/ComponentModule.h"
#include "comsupport/ComponentTestSupport.h"
#include "sharedimplementation/ShModuleServices.h"
#include "support/KRStringListBytes.h"
#include "support/KRTempFolder.h"
#include "testdlls/componentmodule.h"

namespace componentclasstest {

using Texts = std::vector<std::string>;

// The family id is that of the fixture's family, and the version is 1 because a class needs a
// version above zero to be found by its id.
TCOMPRecord Record(uint32_t classId, const char* name)
{
    TCOMPRecord record;
    record.familyId = FourCC("fami");
    record.classId = classId;
    record.classVersion = 1;
    record.name.SetCString(name);
    return record;
}

// Packs four characters with the first one highest, so "xdat" gives 0x78646174. The inner cast to
// uint8_t keeps a character of 0x80 or more from being sign-extended over the bytes above it. The
// text needs at least three characters, as index 3 may be the terminator but not beyond it.
uint32_t KeyOf(const std::string& text)
{
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
           uint32_t(uint8_t(text[2])) << 8 | uint32_t(uint8_t(text[3]));
}

// The pair the test module answers to. A test that wants a refusal changes one half of it.
TComponentIdentifiers ModuleIds()
{
    TComponentIdentifiers ids;
    ids.interfaceId = kTestModuleInterface;
    ids.classId = kTestModuleClass;
    return ids;
}

// Members are destroyed in reverse order, so the family goes first, then the resource image, and
// the temporary folder last, after everything that uses files in it.
class Classes : public testing::Test {
protected:
    void SetUp() override
    {
        KRStartResourceFiles();
        // The tests compare report texts exactly, so texts left by an earlier test would make them
        // fail.
        KRClearModuleReports();
    }
    void TearDown() override
    {
        // The test's own module pointers are gone by now, while fTmp and the copies in it are
        // still there.
        for (const std::string& path : fLibraries)
            KRFreeLoadedLibrary(path);
    }
    // Each name gives a separate copy of the library, whose path is noted for TearDown before
    // loading is tried. The returned pointer is borrowed from the counted pointer in out and adds
    // no reference, so the caller has to keep out alive as long as it uses the module.
    TComponentModule* Module(const std::string& name, TKRCountedPtr<IComponentModule>& out)
    {
        const std::string path = KRCopyTestModule(fTmp, name);
        fLibraries.push_back(path);
        ShMakeModuleFromFile(out, path.c_str(), false);
        return static_cast<TComponentModule*>(out.Get());
    }
    void Open(ResourceFileBuilder& builder)
    {
        // The new image is built before the assignment destroys an old one, and both use the same
        // path. A test that opens more than one image therefore resets fFile in between.
        fFile = std::make_unique<KRScopedResourceImage>(fTmp / "classes.rsrc", builder.Build());
    }

    KRTempFolder fTmp;
    KRRecordedAlerts fAlerts;
    std::vector<std::string> fLibraries;
    std::unique_ptr<KRScopedResourceImage> fFile;
    // Has no default class and makes plain TComponent objects. The tests use the records it
    // returns as plain pointers and do not delete them.
    TComponentFamily fFamily{
        FourCC("fami"), TKRString63("Family"), nullptr, TComponent::Create, KRNoClassCode, -1, 1};
};

// Follows one load through its life: taken when the first component is made, kept after that
// component is destroyed, and given back only by ReleaseModuleLoads.
TEST_F(Classes, AModuleClassAggregatesItsImplementationAndGivesItsLoadsBack)
{
    TKRCountedPtr<IComponentModule> made;
    TComponentModule* module = Module("Kind0.dll", made);
    TComponentClass* record = fFamily.AddModuleClass(Record(FourCC("Mod0"), "In module"), nullptr,
                                                     ModuleIds(), module, 1, nullptr, nullptr);
    EXPECT_EQ(record->GetKind(), KRComponentClassInModule);
    // One reference is held by made, the other by the class record.
    EXPECT_EQ(module->GetRefCount(), 2u);

    TKRCountedPtr<TComponent> component;
    record->CreateInstance(component, nullptr);
    ASSERT_NE(component.Get(), nullptr);
    EXPECT_EQ(record->GetLoadsHeld(), 1);
    EXPECT_EQ(module->GetLoadCount(), 1);
    // Reading the reports also empties them, which is why the later checks expect only the texts
    // added since.
    EXPECT_EQ(KRModuleReportTexts(), (Texts{"init", "init win", "class object",
                                            "created with outer", "path " + fTmp / "Kind0.dll"}));
    TKRCountedPtr<IRegiNotification> regi;
    EXPECT_EQ(component->QueryInterface(IID_IRegiNotification, &regi), KRNoErr);
    EXPECT_NE(regi.Get(), nullptr);
    // The interface pointer is a reference too. Both it and the component have to go before
    // "destroyed" can be reported.
    regi = nullptr;
    component = nullptr;
    EXPECT_EQ(KRModuleReportTexts(), Texts{"destroyed"});

    // The loads go back without the clean-up entry, and the last one frees the library.
    record->ReleaseModuleLoads();
    EXPECT_EQ(record->GetLoadsHeld(), 0);
    // The record lets go of the module along with the loads, so the reference count falls from 2
    // to 1 and only made still holds it.
    EXPECT_EQ(record->GetModule(), nullptr);
    EXPECT_EQ(module->GetLoadCount(), 0);
    EXPECT_FALSE(module->IsLibraryOpen());
    EXPECT_FALSE(KRIsLibraryLoaded(fTmp / "Kind0.dll"));
    EXPECT_EQ(module->GetRefCount(), 1u);
    EXPECT_TRUE(KRModuleReportTexts().empty());
}

// A refusal by the module is not an error: CreateInstance returns normally with an empty pointer,
// and the record is left holding no load for the attempt.
TEST_F(Classes, AModuleClassWhoseModuleMakesNothingMakesNoComponent)
{
    TKRCountedPtr<IComponentModule> made;
    TComponentModule* module = Module("Refuses.dll", made);
    TComponentIdentifiers wrong = ModuleIds();
    // An interface id in the place of the class id, which the module does not know as a class.
    wrong.classId = kTestModuleInterface;
    TComponentClass* record = fFamily.AddModuleClass(Record(FourCC("Mod1"), "Refused"), nullptr,
                                                     wrong, module, 1, nullptr, nullptr);
    TKRCountedPtr<TComponent> component;
    record->CreateInstance(component, nullptr);
    EXPECT_EQ(component.Get(), nullptr);
    EXPECT_EQ(record->GetLoadsHeld(), 0);
}

TEST_F(Classes, SourceNamesAndAvailability)
{
    ResourceFileBuilder builder;
    builder.Add(FourCC("STR#"), 5422, KRStringListBytes({"Built into the program"}));
    Open(builder);
    TComponentClass* builtin = fFamily.AddBuiltInClass(Record(FourCC("Bilt"), "B"), nullptr,
                                                       ModuleIds(), nullptr, 1, nullptr, nullptr);
    // Starts with other text, so that a call which leaves the name alone is noticed. The same
    // variable then serves all three calls, each of which has to replace the text before it.
    TKRString255 name("stale");
    builtin->GetSourceName(name);
    EXPECT_STREQ(name.GetCString(), "Built into the program");
    // A built-in class has no module that could be absent, so it counts as available.
    EXPECT_TRUE(builtin->IsAvailable());

    TKRCountedPtr<IComponentModule> made;
    TComponentModule* module = Module("Named.dll", made);
    TComponentClass* inModule = fFamily.AddModuleClass(Record(FourCC("Nmed"), "N"), nullptr,
                                                       ModuleIds(), module, 2, nullptr, nullptr);
    inModule->GetSourceName(name);
    // Just the file name, although the module was loaded by its full path.
    EXPECT_STREQ(name.GetCString(), "Named.dll");
    // Made without a resource file beside it.
    EXPECT_FALSE(inModule->IsAvailable());

    TKRCountedPtr<TComponentModule> fileless;
    // A module with no file has no name to give, so the name has to come back empty and not keep
    // "Named.dll".
    fileless.GetCell()[0] = new TComponentModule(nullptr, KRModuleAvailable);
    TComponentClass* lone = fFamily.AddModuleClass(Record(FourCC("Lone"), "L"), nullptr,
                                                   ModuleIds(), fileless, 3, nullptr, nullptr);
    lone->GetSourceName(name);
    EXPECT_STREQ(name.GetCString(), "");
}

// Runs four rounds, two keys with and without the message text. One refused key spoils the whole
// list, even though the entry before it is good.
TEST_F(Classes, AParameterListWithARefusedKeyFailsEveryRequest)
{
    for (bool withText : {true, false}) {
        for (const char* key : {"xdat", "isEx"}) {
            std::vector<uint8_t> map = KRPMapItemBytes(FourCC("Size"), FourCC("in32"), 0, "S", "");
            const std::vector<uint8_t> refused =
                KRPMapItemBytes(KeyOf(key), FourCC("in32"), 0, "X", "");
            map.insert(map.end(), refused.begin(), refused.end());
            ResourceFileBuilder builder;
            builder.Add(FourCC("PMap"), 400, map);
            // Without the string list there is no sentence to fill in, and the alert falls back to
            // the name and the key: "Gizmo xdat" in place of "Gizmo may not have xdat."
            if (withText)
                builder.Add(FourCC("STR#"), 2661, KRStringListBytes({"^0 may not have ^1."}));
            Open(builder);
            // Every round registers the same class id again. That does no harm, because the
            // returned record is used and not a lookup by id.
            TComponentClass* record =
                fFamily.AddBuiltInClass(Record(FourCC("Refu"), "Gizmo"), nullptr, ModuleIds(),
                                        nullptr, 400, nullptr, nullptr);
            fAlerts.Texts().clear();
            // The second attempt shows that a failure is not remembered as an empty list: it
            // throws again and shows the alert again, which makes two equal texts.
            for (int attempt = 0; attempt < 2; ++attempt) {
                try {
                    record->GetParameterList();
                    ADD_FAILURE() << key << " was accepted";
                } catch (const TKRException& e) {
                    EXPECT_EQ(e.GetCode(), -1);
                }
            }
            const std::string shown = withText ? std::string("Gizmo may not have ") + key + "."
                                               : std::string("Gizmo ") + key;
            EXPECT_EQ(fAlerts.Texts(), (Texts{shown, shown}));
            // Closes the image before the next round writes another one to the same path.
            fFile.reset();
        }
    }
}

// The list is read on the first request, and the same object is returned from then on, so callers
// may keep the pointer while the record lives.
TEST_F(Classes, AParameterListIsReadOnceAndKept)
{
    std::vector<uint8_t> map = KRPMapItemBytes(FourCC("Size"), FourCC("in32"), 0, "Size", "");
    const std::vector<uint8_t> second =
        KRPMapItemBytes(FourCC("Name"), FourCC("s255"), 8, "N", "");
    map.insert(map.end(), second.begin(), second.end());
    ResourceFileBuilder builder;
    builder.Add(FourCC("PMap"), 410, map);
    Open(builder);
    TComponentClass* record = fFamily.AddBuiltInClass(Record(FourCC("Kept"), "Kept"), nullptr,
                                                      ModuleIds(), nullptr, 410, nullptr, nullptr);
    // There is no 'PMap' 411. The record answers with an empty list, where KRLoadParameterMap
    // itself gives null for an absent resource.
    TComponentClass* none = fFamily.AddBuiltInClass(Record(FourCC("None"), "None"), nullptr,
                                                    ModuleIds(), nullptr, 411, nullptr, nullptr);
    TParameterList* list = record->GetParameterList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 2u);
    EXPECT_EQ((*list)[1].key, FourCC("Name"));
    TParameterList* empty = none->GetParameterList();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetCount(), 0u);
    // Gone from the chain, the lists stay as they were read.
    fFile.reset();
    // With the image closed a new read would find nothing, so an equal pointer and a count of 2
    // mean the list was kept.
    EXPECT_EQ(record->GetParameterList(), list);
    EXPECT_EQ(list->GetCount(), 2u);
    EXPECT_EQ(none->GetParameterList(), empty);
    EXPECT_TRUE(fAlerts.Texts().empty());
}

TEST_F(Classes, PreviewBytesOutliveTheirHandle)
{
    // The zero in the middle catches any handling as text, which would stop after 2 of the 6
    // bytes, and 0xFF catches a sign mistake.
    const std::vector<uint8_t> bytes = {'X', 'P', 0, 0xFF, 'V', 'W'};
    ResourceFileBuilder builder;
    builder.Add(FourCC("XPVW"), 420, bytes);
    // Present but empty, which has to differ from absent: 421 has a stream of length 0, while 422
    // has no stream at all.
    builder.Add(FourCC("XPVW"), 421, {});
    Open(builder);
    TComponentClass* record = fFamily.AddBuiltInClass(Record(FourCC("Prev"), "P"), nullptr,
                                                      ModuleIds(), nullptr, 420, nullptr, nullptr);
    TComponentClass* empty = fFamily.AddBuiltInClass(Record(FourCC("Empt"), "E"), nullptr,
                                                     ModuleIds(), nullptr, 421, nullptr, nullptr);
    TComponentClass* none = fFamily.AddBuiltInClass(Record(FourCC("Nopv"), "N"), nullptr,
                                                    ModuleIds(), nullptr, 422, nullptr, nullptr);
    EXPECT_TRUE(record->HasXPVWData());
    EXPECT_TRUE(empty->HasXPVWData());
    EXPECT_FALSE(none->HasXPVWData());
    EXPECT_EQ(none->GetXPVWStream(), nullptr);
    // Asked for while the image is open. This first request is what lets the stream outlive it.
    TKRstrstream* stream = record->GetXPVWStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(empty->GetXPVWStream()->GetLength(), 0);

    fFile.reset();
    EXPECT_EQ(record->GetXPVWStream(), stream);
    ASSERT_EQ(stream->GetLength(), 6);
    std::vector<uint8_t> read(6);
    // Goes back to the start, so the read does not depend on where the stream was left.
    stream->Seek(0, 0);
    stream->Read(read.data(), 6);
    EXPECT_EQ(read, bytes);
    // The class's resource file gone, a class that had none still has none.
    EXPECT_FALSE(none->HasXPVWData());
}

// A clone shares the module but nothing else: it has its own data, list and stream, and holds no
// loads. Both orders of deletion are tried, since something shared by mistake may show only when a
// particular one of the two goes first.
TEST_F(Classes, ACloneHasItsOwnDataAndTakesNoLoads)
{
    ResourceFileBuilder builder;
    builder.Add(FourCC("PMap"), 430, KRPMapItemBytes(FourCC("Size"), FourCC("in32"), 0, "S", ""));
    builder.Add(FourCC("XPVW"), 430, {1, 2, 3});
    Open(builder);
    TKRCountedPtr<IComponentModule> made;
    TComponentModule* module = Module("Clone.dll", made);

    for (bool originalFirst : {true, false}) {
        // Made by hand and not through the family, so that the test decides when it is deleted.
        auto* original = new TComponentClass;
        original->SetName(TKRString63("Original"));
        original->SetClassID(FourCC("Orig"));
        original->SetResourceID(430);
        original->SetIdentifiers(ModuleIds());
        original->SetModule(module);
        original->SetData(new TKRResourceHandle(nullptr, 4, 430, FourCC("fami"), true, nullptr));
        // A marker byte, by which the copy's data can be recognised as equal in content though at
        // another address.
        original->GetData()->GetData()[0] = 0x5A;
        // Reading the list and the preview now puts them in the original before it is cloned.
        // Otherwise there would be nothing the copy could wrongly share.
        ASSERT_NE(original->GetParameterList(), nullptr);
        ASSERT_TRUE(original->HasXPVWData());
        TKRCountedPtr<IKRUnknown> implementation;
        original->MakeImplementation(nullptr, implementation);
        ASSERT_NE(implementation.Get(), nullptr);
        // Dropping the implementation does not give its load back: the record still holds 1.
        implementation = nullptr;
        ASSERT_EQ(original->GetLoadsHeld(), 1);
        const int32_t loadsBefore = module->GetLoadCount();
        const uint32_t refsBefore = module->GetRefCount();

        TKROwnedPtr<TComponentClass> copy;
        original->Clone(copy);
        ASSERT_NE(copy.Get(), nullptr);
        EXPECT_STREQ(copy->GetName().GetCString(), "Original");
        EXPECT_EQ(copy->GetClassID(), FourCC("Orig"));
        EXPECT_EQ(copy->GetClassIdentifier(), kTestModuleClass);
        EXPECT_EQ(copy->GetModule(), module);
        // The copy holds its own reference to the module, so it can outlive the original.
        EXPECT_EQ(module->GetRefCount(), refsBefore + 1);
        EXPECT_EQ(copy->GetLoadsHeld(), 0);
        ASSERT_NE(copy->GetData(), nullptr);
        EXPECT_NE(copy->GetData(), original->GetData());
        EXPECT_EQ(copy->GetData()->GetData()[0], 0x5A);
        // Read again on first use, into lists and streams of its own.
        EXPECT_NE(copy->GetParameterList(), original->GetParameterList());
        EXPECT_NE(copy->GetXPVWStream(), original->GetXPVWStream());

        const volatile uint32_t* originalData =
            reinterpret_cast<const volatile uint32_t*>(static_cast<void*>(original->GetData()));
        const volatile uint32_t* copyData =
            reinterpret_cast<const volatile uint32_t*>(static_cast<void*>(copy->GetData()));
        if (originalFirst) {
            delete original;
            EXPECT_EQ(originalData[1], KRFreedBlockFill);
            EXPECT_EQ(copy->GetData()->GetData()[0], 0x5A);
            // Only the original held a load, so deleting it takes one off. In the other branch,
            // deleting the copy leaves the count as it was.
            EXPECT_EQ(module->GetLoadCount(), loadsBefore - 1);
            copy = nullptr;
            EXPECT_EQ(copyData[1], KRFreedBlockFill);
        } else {
            copy = nullptr;
            EXPECT_EQ(copyData[1], KRFreedBlockFill);
            EXPECT_EQ(module->GetLoadCount(), loadsBefore);
            EXPECT_EQ(original->GetData()->GetData()[0], 0x5A);
            delete original;
            EXPECT_EQ(originalData[1], KRFreedBlockFill);
        }
        // The only load, the original's, went back: the library is free again.
        EXPECT_EQ(module->GetLoadCount(), 0);
        EXPECT_FALSE(module->IsLibraryOpen());
        // Both records have dropped their references: one added by the clone and removed again,
        // and the original's, which refsBefore had counted.
        EXPECT_EQ(module->GetRefCount(), refsBefore - 1);
    }
}

} // namespace componentclasstest
