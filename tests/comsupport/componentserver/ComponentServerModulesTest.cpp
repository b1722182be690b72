/*
 * Runs the component server against classes that live in a loadable module. A test writes resource
 * records beside a copy of the test library, has the server scan them for the module, and then
 * creates implementations, sends the program-end notice, enters resource scopes or starts a
 * thread. What the library reports, what the built-in Listener hears and which resource file is
 * current afterwards show how the server reached the module. The server holds loads on the module,
 * so it is deleted before the module pointer is dropped.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KRException.h"
#include "KRResourceFile.h"
#include "componentserver/Component.h"
#include "componentserver/ComponentFamily.h"
#include "componentserver/ComponentModule.h"
#include "componentserver/ComponentServer.h"
#include "comsupport/ComponentTestSupport.h"
#include "sharedimplementation/ShModuleServices.h"
#include "support/KRStringListBytes.h"
#include "support/KRTempFolder.h"
#include "testdlls/componentmodule.h"

namespace componentservermodulestest {

using Texts = std::vector<std::string>;

constexpr KRTestGuid kModuleInterface = {
    0x0F4D8A13, 0x27C6, 0x4E9B, {0x8D, 0x52, 0xA1, 0x3E, 0x6B, 0x07, 0xF9, 0x2C}};
// Both identifiers are written into the resource file and have to match those the test library
// answers to, here kTestModuleClass; otherwise the library refuses the class.
constexpr KRTestGuid kModuleClass = {
    0x6C1B2E40, 0x93A7, 0x4D25, {0xB1, 0x0E, 0x52, 0x7F, 0x3A, 0x90, 0xC4, 0x18}};

KRTestCOMP Comp(uint32_t family, uint32_t classId, const std::string& name)
{
    KRTestCOMP record;
    record.familyId = family;
    record.classId = classId;
    record.name = name;
    // A version above zero is needed for a class to be picked when a component is made.
    record.classVersion = 1;
    return record;
}

// A built-in implementation of a 'regi' class: notes the current resource file when it
// hears that the program ends.
class Listener final : public IKRBuiltInImplementation, public IRegiNotification {
public:
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        if (id == IID_IRegiNotification)
            return KRAnswerInterface<IRegiNotification>(slot, this);
        return KRRefuseInterface(slot);
    }
    uint32_t AddRef() override { return ++fCount; }
    uint32_t Release() override
    {
        // The count is copied first, since the member is gone once the object has deleted itself.
        const uint32_t count = --fCount;
        if (count == 0)
            delete this;
        return count;
    }
    void SetOwnerComponent(IKRUnknown*) override {}
    void ReservedA() override {}
    void ReservedB() override {}
    void ProgramEnding() override { heard.push_back(KRCurrentResourcePath()); }

    // Shared by the listeners because the server makes and owns them; it outlives a test, so SetUp
    // empties it.
    static inline std::vector<std::string> heard;

private:
    ~Listener() = default;
    // The count begins at 1 for the maker; AdoptNew takes over that reference instead of adding
    // one.
    uint32_t fCount = 1;
};

// Ignores the identifier and makes a new Listener per call, so one maker serves whichever built-in
// class asks.
void MakeListener(const KRInterfaceId&, TKRCountedPtr<IKRBuiltInImplementation>& out)
{
    TKRCountedPtrOut<IKRBuiltInImplementation>(&out).AdoptNew(new Listener);
}

class ServerModules : public testing::Test {
protected:
    void SetUp() override
    {
        KRStartResourceFiles();
        KRClearModuleReports();
        Listener::heard.clear();
        fServer = KRCreateComponentServer();
    }
    void TearDown() override
    {
        // The server goes first, as its classes still hold loads on the module. Two tests have
        // deleted it already, so this call has to accept that there is none.
        KRDeleteComponentServer();
        fModule = nullptr;
        fApplication.reset();
        KRFreeLoadedLibrary(fTmp / "Module.dll");
    }
    // The test module with its resource file of 'COMP' records, scanned into the server.
    TComponentModule* ScanModule(ResourceFileBuilder& records)
    {
        const std::string path = KRCopyTestModule(fTmp, "Module.dll");
        const std::vector<uint8_t> image = records.Build();
        EXPECT_TRUE(KRWriteWholeFile(fTmp / "Module.dat", std::string(image.begin(), image.end())));
        ShMakeModuleFromFile(fModule, path.c_str(), true);
        auto* module = static_cast<TComponentModule*>(fModule.Get());
        TKRResourceFile* file = module->OpenResourceFile();
        EXPECT_NE(file, nullptr);
        // Passing the module makes the records its classes; the null arguments leave out the
        // version limits and the inclusion and exclusion lists.
        fServer->ScanCOMPResources(module, nullptr, file, nullptr, 0, nullptr, nullptr);
        return module;
    }
    void ModuleRecord(ResourceFileBuilder& builder, int16_t id, uint32_t family, uint32_t classId,
                      const std::string& name)
    {
        // The shared id ties the two resources together. The records made here name the same
        // library class, so One and Two differ only in their server entries.
        builder.Add(FourCC("COMP"), id, KRCOMPBytes(Comp(family, classId, name)));
        builder.Add(FourCC("GUID"), id, KRGuidResourceBytes(kModuleInterface, kModuleClass));
    }

    KRTempFolder fTmp;
    KRRecordedAlerts fAlerts;
    TComponentServer* fServer = nullptr;
    TKRCountedPtr<IComponentModule> fModule;
    std::unique_ptr<KRScopedResourceImage> fApplication;
};

TEST_F(ServerModules, AModuleClassOfAnUnknownFamilyGetsTheUnknownFamily)
{
    ResourceFileBuilder records;
    ModuleRecord(records, 128, FourCC("newf"), FourCC("One "), "One");
    ModuleRecord(records, 129, FourCC("newf"), FourCC("Two "), "Two");
    TComponentModule* module = ScanModule(records);
    // The family was not registered beforehand; a scan for a module creates it, and two records of
    // it give one family.
    TComponentFamily* family = fServer->FindFamily(FourCC("newf"));
    ASSERT_NE(family, nullptr);
    EXPECT_STREQ(family->GetName().GetCString(), "Unknown family");
    EXPECT_EQ(family->GetCreationFunction(), nullptr);
    EXPECT_EQ(family->GetDefaultClassID(), 0u);
    EXPECT_EQ(family->GetValue(), -1);
    EXPECT_EQ(family->GetFlag(), 1);
    EXPECT_FALSE(family->IsGroup());
    EXPECT_EQ(fServer->CountFamilies(), 1u);
    TComponentClass* one = family->FindClass(FourCC("One "));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->GetModule(), module);
    EXPECT_EQ(one->GetKind(), KRComponentClassInModule);
    EXPECT_EQ(one->GetClassIdentifier(), kTestModuleClass);
    // Both classes carry this identifier; the one scanned first is found.
    EXPECT_EQ(fServer->FindClassByIdentifier(kTestModuleClass), one);
    // Listed once for the thread entries, whatever the number of its classes.
    EXPECT_EQ(fServer->CountModules(), 1u);
    // Without a creation function no component of the family can be made.
    TKRCountedPtr<TComponent> made;
    EXPECT_THROW(fServer->CreateInstance(made, FourCC("newf"), FourCC("One ")), TKRException);
    // Its implementation still can, without an outer object.
    TKRCountedPtr<IKRUnknown> implementation;
    fServer->CreateImplementation(implementation, FourCC("newf"), FourCC("Two "));
    ASSERT_NE(implementation.Get(), nullptr);
    // The / binds tighter than the +, so the path is joined before the prefix is put in front.
    EXPECT_EQ(KRModuleReportTexts(), (Texts{"init", "init win", "class object", "created alone",
                                            "path " + fTmp / "Module.dll"}));
    implementation = nullptr;
}

TEST_F(ServerModules, CleanUpCallsEachModuleClassesCleanUpAndTheServerGivesTheLoadsBack)
{
    ResourceFileBuilder records;
    ModuleRecord(records, 128, FourCC("newf"), FourCC("One "), "One");
    ModuleRecord(records, 129, FourCC("newf"), FourCC("Two "), "Two");
    TComponentModule* module = ScanModule(records);
    fServer->RegisterFamily(TKRString63("Other"), nullptr, FourCC("bilt"), TComponent::Create, 0,
                            -1, 1, false);
    TKRCountedPtr<IKRUnknown> a, b;
    // Two creations from one class take two loads, which stay counted after the implementations
    // are released.
    fServer->CreateImplementation(a, FourCC("newf"), FourCC("One "));
    fServer->CreateImplementation(b, FourCC("newf"), FourCC("One "));
    a = nullptr;
    b = nullptr;
    KRClearModuleReports();
    EXPECT_EQ(module->GetLoadCount(), 2);
    fServer->CleanUpModules();
    EXPECT_EQ(KRModuleReportTexts(), (Texts{"clean up", "clean up"}));
    // Running the clean-up entries gives no load back; it is deleting the server that takes the
    // count from 2 to 0 and frees the library.
    EXPECT_EQ(module->GetLoadCount(), 2);
    KRDeleteComponentServer();
    EXPECT_EQ(module->GetLoadCount(), 0);
    EXPECT_FALSE(module->IsLibraryOpen());
    EXPECT_FALSE(KRIsLibraryLoaded(fTmp / "Module.dll"));
    // Only fModule still refers to the module, so the server has dropped its references too.
    EXPECT_EQ(module->GetRefCount(), 1u);
}

TEST_F(ServerModules, TheRegiNoticeReachesEveryImplementationWithItsClassesFileCurrent)
{
    ResourceFileBuilder app;
    app.Add(FourCC("COMP"), 500, KRCOMPBytes(Comp(FourCC("regi"), FourCC("Bltn"), "Built in")));
    app.Add(FourCC("COMP"), 501, KRCOMPBytes(Comp(FourCC("regi"), FourCC("Hide"), "Hidden")));
    fApplication = std::make_unique<KRScopedResourceImage>(fTmp / "app.rsrc", app.Build());
    // The family has to exist before the application's records are registered, because without a
    // module a record of an unknown family is passed over.
    fServer->RegisterFamily(TKRString63(""), nullptr, FourCC("regi"), TComponent::Create, 0, -1, 1,
                            false);
    fServer->RegisterFromResourceFile(fApplication->Get(), MakeListener);
    ResourceFileBuilder records;
    ModuleRecord(records, 128, FourCC("regi"), FourCC("Modl"), "In the module");
    ScanModule(records);
    KRSetCurrentResourceFile(fApplication->Get());
    // A hidden class hears nothing.
    fServer->FindClass(FourCC("regi"), FourCC("Hide"))->SetProperties(TKRString63("Hidden"));

    // Somewhere else current while the notice goes round.
    ResourceFileBuilder elsewhere;
    elsewhere.Add(FourCC("STR#"), 1, KRStringListBytes({"x"}));
    KRScopedResourceImage other(fTmp / "other.rsrc", elsewhere.Build());
    KRClearModuleReports();
    KRNotifyRegiComponents();
    // One entry for the two built-in classes: Bltn heard the notice, Hide did not.
    EXPECT_EQ(Listener::heard, Texts{fApplication->Path()});
    std::vector<KRModuleReport> reports = KRTakeModuleReports();
    std::vector<std::string> regi;
    // The module is first loaded for the notice, so its init texts can be mixed in; just the regi
    // reports are of interest.
    for (const KRModuleReport& report : reports)
        if (report.text == "regi")
            regi.push_back(report.currentFile);
    EXPECT_EQ(regi, Texts{fTmp / "Module.dat"});
    EXPECT_EQ(KRGetCurrentResourceFile(), other.Get());
}

TEST_F(ServerModules, AScopeByIdsMakesTheClassesFileCurrent)
{
    ResourceFileBuilder app;
    app.Add(FourCC("COMP"), 500, KRCOMPBytes(Comp(FourCC("bilt"), FourCC("Bltn"), "Built in")));
    fApplication = std::make_unique<KRScopedResourceImage>(fTmp / "app.rsrc", app.Build());
    fServer->RegisterFamily(TKRString63(""), nullptr, FourCC("bilt"), TComponent::Create, 0, -1, 1,
                            false);
    fServer->RegisterFromResourceFile(fApplication->Get(), MakeListener);
    ResourceFileBuilder records;
    ModuleRecord(records, 128, FourCC("modf"), FourCC("Modl"), "In the module");
    ScanModule(records);
    ResourceFileBuilder elsewhere;
    KRScopedResourceImage other(fTmp / "other.rsrc", elsewhere.Build());
    {
        TModuleResourceScope scope(FourCC("bilt"), FourCC("Bltn"));
        EXPECT_EQ(KRGetCurrentResourceFile(), fApplication->Get());
    }
    // Leaving the block destroys the scope, which puts back the file that was current on entry.
    EXPECT_EQ(KRGetCurrentResourceFile(), other.Get());
    {
        TModuleResourceScope scope(FourCC("modf"), FourCC("Modl"));
        EXPECT_EQ(KRCurrentResourcePath(), fTmp / "Module.dat");
    }
    EXPECT_EQ(KRGetCurrentResourceFile(), other.Get());
    {
        // No such class exists, so the scope leaves the current file as it was.
        TModuleResourceScope scope(FourCC("bilt"), FourCC("None"));
        EXPECT_EQ(KRGetCurrentResourceFile(), other.Get());
    }
    // Entered with no current file, the scope has nothing to put back.
    KRSetCurrentResourceFile(nullptr);
    {
        TModuleResourceScope scope(FourCC("bilt"), FourCC("Bltn"));
    }
    EXPECT_EQ(KRGetCurrentResourceFile(), fApplication->Get());
    KRSetCurrentResourceFile(other.Get());
}

TEST_F(ServerModules, ASystemThreadCallsTheModulesThreadEntries)
{
    ResourceFileBuilder records;
    ModuleRecord(records, 128, FourCC("newf"), FourCC("One "), "One");
    TComponentModule* module = ScanModule(records);
    // Thread entries are called only while the library is open, so the test holds a load of its
    // own; it also keeps the library open after the server is gone.
    ASSERT_TRUE(module->Load());
    KRClearModuleReports();
    auto body = [](uint32_t, void*) { KRTestComponentReport("body"); };
    ASSERT_TRUE(KRRunOneSystemThread(body, nullptr));
    EXPECT_EQ(KRModuleReportTexts(), (Texts{"thread started", "body", "thread ended"}));

    // Without the server the threads run alone.
    KRDeleteComponentServer();
    ASSERT_TRUE(KRRunOneSystemThread(body, nullptr));
    // The library is still loaded here, so the missing thread texts show that the calls came from
    // the server.
    EXPECT_EQ(KRModuleReportTexts(), Texts{"body"});
    module->Unload();
}

} // namespace componentservermodulestest
