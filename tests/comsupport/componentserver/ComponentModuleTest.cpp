/*
 * Exercises TComponentModule against a real library: a test module is copied into a temporary
 * folder, wrapped by the host's module service and driven through Load, Unload and CreateInstance.
 * The library reports its entries as they run, and the tests compare those texts, in order, with
 * what a call should have caused. Reading the reports also empties them, so an expectation covers
 * just what happened since the last read. Beside the reports the tests watch the load count,
 * whether the library is open in the process, the alerts shown and the current resource file.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KRFile.h"
#include "KRResourceFile.h"
#include "KRUnknownInterface.h"
#include "componentserver/Component.h"
#include "componentserver/ComponentClass.h"
#include "componentserver/ComponentModule.h"
#include "comsupport/ComponentTestSupport.h"
#include "sharedimplementation/ShModuleServices.h"
#include "sharedimplementation/ShUtilities.h"
#include "support/KRStringListBytes.h"
#include "support/KRTempFolder.h"
#include "testdlls/componentmodule.h"

namespace componentmoduletest {

using Texts = std::vector<std::string>;

// The folder is declared first and so destroyed last, after TearDown has freed the libraries
// copied into it; a library still loaded could keep its file from being deleted.
class Modules : public testing::Test {
protected:
    void SetUp() override
    {
        KRStartResourceFiles();
        KRClearModuleReports();
    }
    void TearDown() override
    {
        // The test's own pointers are gone by now, but a module released with a single load leaves
        // its library in the process, so the recorded paths are freed here.
        for (const std::string& path : fLibraries)
            KRFreeLoadedLibrary(path);
    }

    // The test module copied into the folder as name + ".dll", with its resource file
    // beside it when asked; made through the host's module service.
    TComponentModule* Make(const std::string& name, bool withResourceFile,
                           TKRCountedPtr<IComponentModule>& out)
    {
        const std::string path = KRCopyTestModule(fTmp, name + ".dll");
        fLibraries.push_back(path);
        if (withResourceFile) {
            ResourceFileBuilder builder;
            builder.Add(FourCC("STR#"), 1000, KRStringListBytes({"of the module"}));
            const std::vector<uint8_t> image = builder.Build();
            // The data file shares the library's base name: Probe.dll goes with Probe.dat.
            EXPECT_TRUE(
                KRWriteWholeFile(fTmp / (name + ".dat"), std::string(image.begin(), image.end())));
        }
        ShMakeModuleFromFile(out, path.c_str(), withResourceFile);
        // The pointer returned is borrowed: the reference is held by out, so the caller must keep
        // that alive.
        return static_cast<TComponentModule*>(out.Get());
    }

    KRTempFolder fTmp;
    KRRecordedAlerts fAlerts;
    std::vector<std::string> fLibraries;
};

std::string ModulePath(TComponentModule* module)
{
    TKRDynamicString path;
    module->GetFile()->GetPathName(path);
    return std::string(path.GetCString(), path.GetByteLength());
}

TEST_F(Modules, TheModuleAnswersItsInterfaceAndItsIdentity)
{
    TKRCountedPtr<IComponentModule> made;
    TComponentModule* module = Make("Query", false, made);
    TKRCountedPtr<IComponentModule> asModule;
    EXPECT_EQ(module->QueryInterface(IID_IComponentModule, &asModule), KRNoErr);
    EXPECT_EQ(asModule.Get(), made.Get());
    TKRCountedPtr<IKRUnknown> identity;
    EXPECT_EQ(made->QueryInterface(IID_IUnknown, &identity), KRNoErr);
    // The identity is the IKRUnknown reached through the TKRCountedObject base; another base's
    // pointer could name the same object and still compare unequal.
    EXPECT_EQ(identity.Get(), static_cast<IKRUnknown*>(static_cast<TKRCountedObject*>(module)));
    EXPECT_EQ(module->QueryInterface(IID_IComponent, &identity), KRErrNoInterface);
    EXPECT_EQ(identity.Get(), nullptr);
    // Two references are left, made and asModule: the one identity held went when its cell was
    // reused.
    EXPECT_EQ(module->GetRefCount(), 2u);
    EXPECT_EQ(module->GetLoadCount(), 0);
    EXPECT_FALSE(module->IsLibraryOpen());
}

TEST_F(Modules, TwoLoadsOpenTheLibraryOnceAndTheSecondUnloadFreesIt)
{
    TKRCountedPtr<IComponentModule> made;
    TComponentModule* module = Make("Twice", false, made);
    const std::string path = ModulePath(module);
    EXPECT_FALSE(KRIsLibraryLoaded(path));
    EXPECT_TRUE(made->Load());
    EXPECT_TRUE(made->Load());
    // Two loads, one opening: the init entries run when the count goes from 0 to 1 and not again
    // at 2.
    EXPECT_EQ(KRModuleReportTexts(), (Texts{"init", "init win"}));
    EXPECT_EQ(module->GetLoadCount(), 2);
    EXPECT_TRUE(KRIsLibraryLoaded(path));

    // The clean-up entry runs at both unloads, even this one, which takes the count from 2 to 1
    // and leaves the library open.
    made->Unload();
    EXPECT_EQ(KRModuleReportTexts(), Texts{"clean up"});
    EXPECT_TRUE(KRIsLibraryLoaded(path));
    made->Unload();
    EXPECT_EQ(KRModuleReportTexts(), Texts{"clean up"});
    EXPECT_EQ(module->GetLoadCount(), 0);
    EXPECT_FALSE(module->IsLibraryOpen());
    EXPECT_FALSE(KRIsLibraryLoaded(path));

    // Opened again, it runs its init entries again.
    EXPECT_TRUE(made->Load());
    EXPECT_EQ(KRModuleReportTexts(), (Texts{"init", "init win"}));
    made->Unload();
    EXPECT_TRUE(fAlerts.Texts().empty());
}

// Once start-up has made the host, a module's first load hands its init entry the host's
// utilities, which the module can ask for by their identifier.
TEST_F(Modules, AModuleLoadedAfterStartUpGetsTheHostsUtilities)
{
    ASSERT_EQ(gShUtilities, nullptr);
    ShCreateHostUtilities();
    // Taken before the load, so that a reference the module failed to release would show as a
    // higher count afterwards.
    const uint32_t hostCount = gShUtilities->GetRefCount();
    TKRCountedPtr<IComponentModule> made;
    Make("Hosted", false, made);
    EXPECT_TRUE(made->Load());
    EXPECT_EQ(KRModuleReportTexts(), (Texts{"init with host utilities", "init win"}));
    EXPECT_EQ(gShUtilities->GetRefCount(), hostCount) << "the module gave its reference back";
    made->Unload();
    ShReleaseHostUtilities();

    // Without the host the module gets none.
    EXPECT_TRUE(made->Load());
    // The clean up at the front belongs to the Unload made while the host still existed, as the
    // reports were not read in between. The plain init shows that the utilities are looked up
    // again at this opening, not remembered.
    EXPECT_EQ(KRModuleReportTexts(), (Texts{"clean up", "init", "init win"}));
    made->Unload();
}

TEST_F(Modules, TheLibraryLoadsWithTheSystemsDefaultErrorHandlingAndTheModeComesBack)
{
    TKRCountedPtr<IComponentModule> made;
    TComponentModule* module = Make("Modes", false, made);
    // Critical errors failed quietly and no general-protection box: the caller's own.
    const uint32_t callers = 0x0003;
    // The call sets a mode and returns the one it replaced; the checks below use it both to read
    // the mode and to restore the old one.
    const uint32_t before = KRSetProcessErrorMode(callers);
    ASSERT_TRUE(made->Load());
    EXPECT_EQ(KRTestModuleErrorModeAtLoad(ModulePath(module)), 0u);
    EXPECT_EQ(KRSetProcessErrorMode(before), callers);
    // A library that fails to load puts the mode back too.
    KRSetProcessErrorMode(callers);
    TKRCountedPtr<IComponentModule> missing;
    ShMakeModuleFromFile(missing, (fTmp / "Missing.dll").c_str(), false);
    EXPECT_FALSE(missing->Load());
    EXPECT_EQ(KRSetProcessErrorMode(before), callers);
    made->Unload();
    // The failed load was counted as well, so it is given back like the other.
    missing->Unload();
}

TEST_F(Modules, TheInitEntriesRunWithTheModulesResourceFileCurrentWhenItHasOne)
{
    ResourceFileBuilder app;
    app.Add(FourCC("STR#"), 1000, KRStringListBytes({"of the application"}));
    KRScopedResourceImage application(fTmp / "app.rsrc", app.Build());
    ASSERT_EQ(KRGetCurrentResourceFile(), application.Get());

    TKRCountedPtr<IComponentModule> with, without;
    TComponentModule* a = Make("WithFile", true, with);
    TComponentModule* b = Make("WithoutFile", false, without);
    ASSERT_TRUE(with->Load());
    for (const KRModuleReport& report : KRTakeModuleReports())
        EXPECT_EQ(report.currentFile, fTmp / "WithFile.dat") << report.text;
    EXPECT_EQ(KRGetCurrentResourceFile(), application.Get());
    ASSERT_TRUE(without->Load());
    const std::vector<KRModuleReport> reports = KRTakeModuleReports();
    ASSERT_EQ(reports.size(), 2u);
    // A module without a file leaves the current one alone, so its two init entries see the
    // application's.
    for (const KRModuleReport& report : reports)
        EXPECT_EQ(report.currentFile, application.Path()) << report.text;

    // The module's file is opened once and kept; none for the other.
    TKRResourceFile* file = a->OpenResourceFile();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(a->OpenResourceFile(), file);
    EXPECT_EQ(KRPathOfResourceFile(file), fTmp / "WithFile.dat");
    EXPECT_EQ(b->OpenResourceFile(), nullptr);
    KRSetCurrentResourceFile(application.Get());
    with->Unload();
    without->Unload();
    // The module closes the file it opened when it goes.
    const uint32_t record = file->GetRecordIndex();
    with = nullptr;
    EXPECT_EQ(KRFindOpenRecordedFile(record), nullptr);
    EXPECT_EQ(KRGetCurrentResourceFile(), application.Get());
}

TEST_F(Modules, AModuleOfUnknownAvailabilityLooksForItsResourceFileOnce)
{
    TKRCountedPtr<IComponentModule> made;
    // Made only for its files: Probe.dll and Probe.dat are now in the folder. The module under
    // test is a second one, built on the same path with its availability still unknown.
    Make("Probe", true, made);
    TKRCountedPtr<IKRFile> library;
    KRNewFile(&library);
    library->SetPathName((fTmp / "Probe.dll").c_str(), false);
    TKRCountedPtr<TComponentModule> probe;
    // The new object goes straight into the cell, which takes over its first reference without
    // adding another.
    probe.GetCell()[0] = new TComponentModule(library, KRModuleAvailabilityUnknown);
    EXPECT_TRUE(probe->IsAvailable());
    EXPECT_EQ(probe->GetAvailability(), KRModuleAvailable);

    TKRCountedPtr<IKRFile> other;
    KRNewFile(&other);
    other->SetPathName((fTmp / "NoFile.dll").c_str(), false);
    TKRCountedPtr<TComponentModule> lone;
    lone.GetCell()[0] = new TComponentModule(other, KRModuleAvailabilityUnknown);
    EXPECT_FALSE(lone->IsAvailable());
    EXPECT_EQ(lone->GetAvailability(), KRModuleUnavailable);
    // Once known, the disk is not asked again.
    ASSERT_TRUE(KRWriteWholeFile(fTmp / "NoFile.dat", "x"));
    EXPECT_FALSE(lone->IsAvailable());
    EXPECT_EQ(lone->OpenResourceFile(), nullptr);
}

TEST_F(Modules, AFileThatIsNoLibraryAndAMissingFileAlertAndAnswerFalse)
{
    ASSERT_TRUE(KRWriteWholeFile(fTmp / "Junk.dll", std::string(600, 'J')));
    for (const char* name : {"Junk.dll", "Missing.dll"}) {
        fAlerts.Texts().clear();
        TKRCountedPtr<IComponentModule> made;
        ShMakeModuleFromFile(made, (fTmp / name).c_str(), false);
        auto* module = static_cast<TComponentModule*>(made.Get());
        EXPECT_FALSE(made->Load()) << name;
        EXPECT_EQ(fAlerts.Texts(), Texts{std::string(name) + " failed to load !"});
        EXPECT_TRUE(KRModuleReportTexts().empty());
        // The load stays counted until it is given back.
        EXPECT_EQ(module->GetLoadCount(), 1);
        // The library is tried only on the step from 0 to 1. This load merely raises the count to
        // 2, so it answers true and shows no second alert, although nothing is open.
        EXPECT_TRUE(made->Load());
        TKRCountedPtr<IKRUnknown> out;
        // With no library the call reports no error and leaves the cell empty, so a caller has to
        // look at the pointer and not just the status.
        EXPECT_EQ(made->CreateInstance(kTestModuleClass, nullptr, kTestModuleInterface, &out),
                  KRNoErr);
        EXPECT_EQ(out.Get(), nullptr);
        // Three unloads match the failed load, the load that answered true and the one made by
        // CreateInstance.
        made->Unload();
        made->Unload();
        made->Unload();
        EXPECT_EQ(module->GetLoadCount(), 0);
        EXPECT_EQ(fAlerts.Texts().size(), 1u);
    }
}

TEST_F(Modules, ImplementationsComeFromTheClassFactoryUnderTheComponentLock)
{
    KRCreateComponentCriticalSection();
    TKRCountedPtr<IComponentModule> made;
    TComponentModule* module = Make("Factory", false, made);
    TKRCountedPtr<IKRUnknown> out;
    EXPECT_EQ(made->CreateInstance(kTestModuleClass, nullptr, kTestModuleInterface, &out), KRNoErr);
    ASSERT_NE(out.Get(), nullptr);
    EXPECT_EQ(KRModuleReportTexts(), (Texts{"init", "init win", "class object", "created alone"}));
    // A class the module does not make: the entry's status, the cell as it was.
    TKRCountedPtr<IKRUnknown> refused;
    EXPECT_EQ(made->CreateInstance(kTestModuleInterface, nullptr, kTestModuleInterface, &refused),
              KRCode(0x80040111));
    EXPECT_EQ(refused.Get(), nullptr);
    // An interface the factory does not make: the factory's status.
    EXPECT_EQ(made->CreateInstance(kTestModuleClass, nullptr, IID_IComponent, &refused),
              KRErrNoInterface);
    EXPECT_EQ(KRModuleReportTexts(), (Texts{"class refused", "class object", "create refused"}));
    // Each creation loaded the module once more.
    EXPECT_EQ(module->GetLoadCount(), 3);
    // The object has to go before the unloads, because its code lives in the library they free.
    out = nullptr;
    EXPECT_EQ(KRModuleReportTexts(), Texts{"destroyed"});
    for (int i = 0; i < 3; ++i)
        made->Unload();
    KRDeleteComponentCriticalSection();
}

TEST_F(Modules, AClassMakesItsImplementationWithTheComponentAsOuterAndTellsItThePath)
{
    TKRCountedPtr<IComponentModule> made;
    TComponentModule* module = Make("Client", false, made);
    TComponentClass record;
    TComponentIdentifiers ids;
    ids.interfaceId = kTestModuleInterface;
    ids.classId = kTestModuleClass;
    record.SetIdentifiers(ids);
    record.SetModule(module);
    EXPECT_EQ(record.GetKind(), KRComponentClassInModule);

    TKRCountedPtr<TComponent> component;
    TComponent::Create(component);
    component->SetClassRecord(&record);
    TKRCountedPtr<IKRUnknown> implementation;
    record.MakeImplementation(static_cast<IComponent*>(component.Get()), implementation);
    ASSERT_NE(implementation.Get(), nullptr);
    EXPECT_EQ(KRModuleReportTexts(), (Texts{"init", "init win", "class object",
                                            "created with outer", "path " + ModulePath(module)}));
    EXPECT_EQ(record.GetLoadsHeld(), 1);
    IKRUnknown* adopted = implementation.Get();
    // SetImplementation takes over the reference it is given, so one is added for the component
    // before the local pointer drops its own. Without it the implementation would be destroyed
    // while the component still used it.
    adopted->AddRef();
    component->SetImplementation(adopted);
    implementation = nullptr;

    // The implementation answers what it offers and sends the rest to the component.
    TKRCountedPtr<IRegiNotification> regi;
    EXPECT_EQ(component->QueryInterface(IID_IRegiNotification, &regi), KRNoErr);
    ASSERT_NE(regi.Get(), nullptr);
    regi->ProgramEnding();
    regi = nullptr;
    TKRCountedPtr<IKRUnknown> identity;
    EXPECT_EQ(component->QueryInterface(IID_IUnknown, &identity), KRNoErr);
    // A query for the identity must give the component itself, not the implementation, or the pair
    // would look like two objects.
    EXPECT_EQ(identity.Get(),
              static_cast<IKRUnknown*>(static_cast<TKRSMPCountedObject*>(component.Get())));
    identity = nullptr;
    EXPECT_EQ(component->QueryInterface(IID_IComponentClone, &identity), KRErrNoInterface);

    // Without a clone the copy gets a fresh implementation from the module.
    TKRCountedPtr<IComponent> copy;
    component->CreateInstanceOfSameClass(copy);
    // The leading regi comes from ProgramEnding above. There is no second init, as the library is
    // already open.
    EXPECT_EQ(KRModuleReportTexts(),
              (Texts{"regi", "class object", "created with outer", "path " + ModulePath(module)}));
    EXPECT_EQ(record.GetLoadsHeld(), 2);
    copy = nullptr;
    component = nullptr;
    EXPECT_EQ(KRModuleReportTexts(), (Texts{"destroyed", "destroyed"}));
    // Both implementations are destroyed, yet the count stays 2: the record keeps the loads it
    // took.
    EXPECT_EQ(module->GetLoadCount(), 2);
}

TEST_F(Modules, AModuleGoingWithOneLoadKeepsItsLibraryAndWithTwoFreesIt)
{
    // The names differ, Loads1 and Loads2, so the first library, left loaded, cannot disturb the
    // check on the second.
    for (int loads : {1, 2}) {
        TKRCountedPtr<IComponentModule> made;
        TComponentModule* module = Make("Loads" + std::to_string(loads), false, made);
        const std::string path = ModulePath(module);
        for (int i = 0; i < loads; ++i)
            ASSERT_TRUE(made->Load());
        made = nullptr;
        EXPECT_EQ(KRIsLibraryLoaded(path), loads == 1) << loads;
    }
}

TEST_F(Modules, NoEntryOfAFreedLibraryIsCalled)
{
    TKRCountedPtr<IComponentModule> made;
    TComponentModule* module = Make("Freed", false, made);
    ASSERT_TRUE(made->Load());
    // While the library is open the calls reach its entries, which proves that the silence further
    // down is due to the freeing.
    module->CallThreadStarted();
    module->CallThreadEnded();
    made->Unload();
    EXPECT_EQ(KRModuleReportTexts(),
              (Texts{"init", "init win", "thread started", "thread ended", "clean up"}));
    ASSERT_FALSE(module->IsLibraryOpen());
    // Calls into the freed library would jump into memory the library no longer holds.
    module->CallCleanUp();
    module->CallThreadStarted();
    module->CallThreadEnded();
    EXPECT_TRUE(KRModuleReportTexts().empty());
}

} // namespace componentmoduletest
