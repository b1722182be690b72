// The editor's form of the application's start-up and shutdown with the component
// steps installed, through the framework's own entry with a run that returns at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRFile.h"
#include "KRResourceFile.h"
#include "componentserver/Component.h"
#include "componentserver/ComponentFamily.h"
#include "componentserver/ComponentModule.h"
#include "componentserver/ComponentServer.h"
#include "componentserver/ComponentStartup.h"
#include "comsupport/ComponentTestSupport.h"
#include "core/KFApplication.h"
#include "core/KFComponentStartup.h"
#include "core/KFEditorBuild.h"
#include "sharedimplementation/ComponentPreferences.h"
#include "sharedimplementation/ParameterComponent.h"
#include "sharedimplementation/ShUtilities.h"
#include "support/KRFreshProgram.h"
#include "support/KRTempFolder.h"

namespace componentstartuptest {

using Texts = std::vector<std::string>;

// What the application and its Listener saw at each step, kept so that a test can check it after
// the program has ended. Fields filled during the run start at the value a test does not expect,
// so a step that never happened cannot pass for a good one.
struct StartupLog {
    Texts steps;
    std::vector<uint32_t> preferencesDuringRun;
    // Starts true because the test expects false: only a ProgramEnding call that finds no registry
    // can clear it. hostAtServices starts true for the same reason.
    bool registryAtRegi = true;
    std::string componentsFileAtRegi;
    bool lockBeforeServer = false;
    std::vector<uint32_t> familiesAtCompanion;
    bool serverDuringRun = false;
    bool partClassDuringRun = false;
    bool createdByTheApplication = false;
    bool serverAtServices = false;
    Texts heardIn;
    bool hostDuringRun = false;
    bool hostAtRegi = false;
    bool hostAtServices = true;
    bool partIsDataComponent = false;
    // The preferences component 'Pr01' through the registry: -1 when none was made,
    // else its interface-shown option.
    int preferencesShown = -1;
};
// These are globals because the framework makes the application through a factory that takes no
// test data. RunTheProgram resets the log before each run.
StartupLog gLog;
std::string gCompanionPath;
// Empty means the application has no preferences file. A test that sets it clears it right after
// its run, or the next test's application would open that path too.
std::string gPreferencesPath;

// The built-in implementation behind each component the program makes. It answers only the notice
// interface, so any other interface a component offers cannot come from here.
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
        // The new count is copied first, since fCount is gone once the object has deleted itself.
        const uint32_t count = --fCount;
        if (count == 0)
            delete this;
        return count;
    }
    void SetOwnerComponent(IKRUnknown*) override {}
    void ReservedA() override {}
    void ReservedB() override {}
    void ProgramEnding() override
    {
        gLog.steps.push_back("regi");
        gLog.heardIn.push_back(KRCurrentResourcePath());
        gLog.registryAtRegi = KRGetComponentPreferencesRegistry() != nullptr;
        gLog.hostAtRegi = gShUtilities != nullptr;
        // The file is read at the moment of the notice, as its contents after the program has
        // ended could not show whether it was written before or after this call.
        if (!gPreferencesPath.empty())
            gLog.componentsFileAtRegi = KRReadWholeFile(gPreferencesPath + " Components");
    }

private:
    ~Listener() = default;
    // Starts at one for the maker's own reference, which AdoptNew takes over without adding
    // another. The private destructor leaves Release as the one way to end the object.
    uint32_t fCount = 1;
};

// Records each framework step by name, with the state found at that moment. CreateComponentServer
// and ShutDownServices also call the base, whose work the run needs; the other overrides replace
// it.
class ComponentsApplication : public TKFApplication {
public:
    static void Create(TKRCountedPtr<TKFApplication>& out)
    {
        TKRCountedPtrOut<TKFApplication>(&out).AdoptNew(new ComponentsApplication);
    }
    // As OpenPreferences would: the program's preferences file.
    ComponentsApplication()
    {
        if (gPreferencesPath.empty())
            return;
        KRNewFile(&fPreferencesFile);
        fPreferencesFile->SetFullPathName(gPreferencesPath.c_str(), false);
    }
    void CreateComponentServer() override
    {
        gLog.steps.push_back("server");
        // Looked at before the base call, so a true value shows that the lock was there before the
        // server was made.
        gLog.lockBeforeServer = KRGetComponentCriticalSection() != nullptr;
        // The base call has to come first: it makes the server that the family below is registered
        // with.
        TKFApplication::CreateComponentServer();
        // As a library of the program would: a family of its own, before the scan.
        if (TComponentServer* server = KRGetComponentServer())
            server->RegisterFamily(TKRString15(""), nullptr, FourCC("regi"), TComponent::Create, 0,
                                   -1, 1, false);
    }
    void GetCompanionDataFile(TKRCountedPtr<IKRFile>* out) override
    {
        gLog.steps.push_back("companion");
        // The families are listed when the companion file is asked for, which shows which ones are
        // in place before its classes are read.
        if (TComponentServer* server = KRGetComponentServer())
            for (uint32_t i = 0; i < server->CountFamilies(); ++i)
                gLog.familiesAtCompanion.push_back(server->GetFamily(i)->GetFamilyID());
        // The step is already logged here, so a call without an out pointer still counts as one.
        if (!out)
            return;
        KRNewFile(out);
        (*out)->SetFullPathName(gCompanionPath.c_str(), false);
    }
    // The id is ignored: every class gets a Listener. Each call adds a "built-in" step, so the
    // steps also count the components made this way.
    void CreateBuiltInImplementation(const KRInterfaceId&,
                                     TKRCountedPtr<IKRBuiltInImplementation>& out) override
    {
        gLog.steps.push_back("built-in");
        TKRCountedPtrOut<IKRBuiltInImplementation>(&out).AdoptNew(new Listener);
    }
    void Run() override
    {
        gLog.steps.push_back("run");
        TComponentServer* server = KRGetComponentServer();
        gLog.serverDuringRun = server != nullptr;
        gLog.hostDuringRun = gShUtilities != nullptr;
        // Without a server, as in the extractor's form, the remaining fields keep their starting
        // values.
        if (!server)
            return;
        TComponentClass* part = server->FindClass(FourCC("part"), FourCC("Dial"));
        gLog.partClassDuringRun = part != nullptr;
        if (part) {
            // Both counted pointers let go at the end of this block, so the run itself holds no
            // component when the shutdown begins.
            TKRCountedPtr<TComponent> made;
            server->CreateInstance(made, FourCC("part"), FourCC("Dial"));
            TKRCountedPtr<IComponentParameters> parameters;
            // The Listener refuses this interface, so a filled pointer shows that the component
            // itself provides it.
            if (made)
                made->QueryInterface(IID_IComponentParameters, &parameters);
            gLog.partIsDataComponent = parameters.Get() != nullptr;
        }
        gLog.createdByTheApplication = part && part->GetCreator() == KRApplicationBuiltInCreator;
        if (TComponentPreferencesRegistry* registry = KRGetComponentPreferencesRegistry()) {
            for (uint32_t i = 0; i < registry->CountEntries(); ++i)
                gLog.preferencesDuringRun.push_back(registry->GetEntry(i)->id);
            // A saved entry can exist without a registered class. Then no component is asked for,
            // preferencesShown stays -1 and the entry remains plain text, as in the test whose
            // companion file holds only 'regi'.
            if (server->FindClass(KRPreferencesFamily, FourCC("Pr01")))
                if (IComponentPreferences* preferences = registry->GetPreferences(FourCC("Pr01"))) {
                    TKRCountedPtr<IComponentParameters> parameters;
                    preferences->GetParameters()->QueryInterface(IID_IComponentParameters,
                                                                 &parameters);
                    if (parameters)
                        gLog.preferencesShown = parameters->GetOption0() ? 1 : 0;
                }
            // What the registry keeps goes back to the file at the end.
            registry->GetFile()->Delete();
        }
    }
    void ShutDownServices() override
    {
        gLog.steps.push_back("services");
        // Both states are taken before the base call, so they show what is still alive when the
        // services begin to shut down.
        gLog.serverAtServices = KRGetComponentServer() != nullptr;
        gLog.hostAtServices = gShUtilities != nullptr;
        TKFApplication::ShutDownServices();
    }
};

// Runs the whole program once in the editor's or the extractor's form. It returns a copy of the
// log, so a second run in the same test cannot change the first result.
StartupLog RunTheProgram(bool editor)
{
    // Without this reset a second run would add its steps to those of the first: "run" and
    // "services" would follow the editor's seven.
    gLog = StartupLog();
    KRRunAsAFreshProgram([editor] {
        // Must be set before the start-up is installed and stay in scope until the main entry
        // returns, as the form decides whether the component steps run.
        KFScopedEditorBuild form(editor);
        KRInstallComponentStartup();
        KFSetApplicationFactory(ComponentsApplication::Create);
        KFApplicationMain();
        // The factory and the start-up are global settings, so they are taken out again for
        // whatever runs next.
        KFSetApplicationFactory(nullptr);
        KFSetComponentStartup(nullptr);
    });
    return gLog;
}

// Fills only the fields these tests depend on; the others keep the defaults of KRTestCOMP.
KRTestCOMP Comp(uint32_t family, uint32_t classId, const char* name)
{
    KRTestCOMP record;
    record.familyId = family;
    record.classId = classId;
    record.name = name;
    record.classVersion = 1;
    return record;
}

TEST(ComponentStartup, TheEditorsFormMakesTheServerRegistersItsFileAndShutsItDownInOrder)
{
    KRTempFolder tmp;
    ResourceFileBuilder builder;
    builder.Add(FourCC("COMP"), 128, KRCOMPBytes(Comp(FourCC("part"), FourCC("Dial"), "Dial")));
    builder.Add(FourCC("COMP"), 129, KRCOMPBytes(Comp(FourCC("regi"), FourCC("Bye "), "Bye")));
    gCompanionPath = tmp / "Program.dat";
    const std::vector<uint8_t> image = builder.Build();
    ASSERT_TRUE(KRWriteWholeFile(gCompanionPath, std::string(image.begin(), image.end())));

    const StartupLog editor = RunTheProgram(true);
    // The run makes a 'part' component; the 'regi' component is made and told before
    // the services shut down.
    EXPECT_EQ(editor.steps,
              (Texts{"server", "companion", "run", "built-in", "built-in", "regi", "services"}));
    EXPECT_TRUE(editor.lockBeforeServer);
    // 'regi' comes first because the application registers it inside CreateComponentServer, before
    // the other four families are added.
    EXPECT_EQ(editor.familiesAtCompanion,
              (std::vector<uint32_t>{FourCC("regi"), FourCC("part"), FourCC("drpC"), FourCC("drpA"),
                                     FourCC("prfs")}));
    EXPECT_TRUE(editor.serverDuringRun);
    EXPECT_TRUE(editor.partClassDuringRun);
    EXPECT_TRUE(editor.partIsDataComponent);
    EXPECT_TRUE(editor.createdByTheApplication);
    // One entry means one notice, and its path shows that the companion file was the current
    // resource file while the component was told.
    EXPECT_EQ(editor.heardIn, Texts{gCompanionPath});
    // The server lives through the services' shutdown and goes after it, with the lock.
    EXPECT_TRUE(editor.serverAtServices);
    // The host is made after the registration and goes after the modules' clean-up.
    EXPECT_TRUE(editor.hostDuringRun);
    EXPECT_TRUE(editor.hostAtRegi);
    EXPECT_FALSE(editor.hostAtServices);
    EXPECT_EQ(gShUtilities, nullptr);
    EXPECT_EQ(KRGetComponentServer(), nullptr);
    EXPECT_EQ(KRGetComponentCriticalSection(), nullptr);
    EXPECT_EQ(KFGetApplication(), nullptr);

    // The extractor's form has no component step, installed or not.
    const StartupLog extractor = RunTheProgram(false);
    // Neither "server" nor "companion" appears, so those two overrides were never called although
    // the start-up was installed.
    EXPECT_EQ(extractor.steps, (Texts{"run", "services"}));
    EXPECT_FALSE(extractor.serverDuringRun);
    EXPECT_FALSE(extractor.hostDuringRun);
    EXPECT_EQ(KRGetComponentServer(), nullptr);
    EXPECT_EQ(KRGetComponentCriticalSection(), nullptr);
}

TEST(ComponentStartup, TheComponentsPreferencesAreReadAtStartAndWrittenBeforeTheRegiNotice)
{
    KRTempFolder tmp;
    ResourceFileBuilder builder;
    // The 'regi' class is needed for the notice itself: without it ProgramEnding would not be
    // called and nothing would be logged there. No 'Pr01' class is given, so its saved text must
    // pass through unread.
    builder.Add(FourCC("COMP"), 129, KRCOMPBytes(Comp(FourCC("regi"), FourCC("Bye "), "Bye")));
    gCompanionPath = tmp / "Program.dat";
    const std::vector<uint8_t> image = builder.Build();
    ASSERT_TRUE(KRWriteWholeFile(gCompanionPath, std::string(image.begin(), image.end())));
    gPreferencesPath = tmp / "Program Prefs";
    // Compared as a whole with what the program writes, so line ends and layout must match the
    // registry's own output exactly.
    const std::string saved = "<COMPONENT>\r\nPr01 {\r\nValu 3\r\n}\r\n</COMPONENT>\r\n";
    ASSERT_TRUE(KRWriteWholeFile(gPreferencesPath + " Components", saved));

    const StartupLog log = RunTheProgram(true);
    gPreferencesPath.clear();
    EXPECT_EQ(log.preferencesDuringRun, std::vector<uint32_t>{FourCC("Pr01")});
    EXPECT_FALSE(log.registryAtRegi);
    // Run deleted the components file, so this text can only come from the write at shutdown, and
    // it was there before the notice.
    EXPECT_EQ(log.componentsFileAtRegi, saved);
    EXPECT_EQ(KRGetComponentPreferencesRegistry(), nullptr);
    EXPECT_EQ(KRReadWholeFile(tmp / "Program Prefs Components"), saved);
}

// An application that opens its preferences file only after the components were
// registered, as the editor's graphical start-up does.
class LatePreferencesApplication : public TKFApplication {
public:
    void OpenPreferencesAt(const std::string& path)
    {
        KRNewFile(&fPreferencesFile);
        fPreferencesFile->SetFullPathName(path.c_str(), false);
    }
};

// The registration finds no preferences file yet: the components' preferences are read
// at the step after the application opened its own, and once only.
TEST(ComponentStartup, TheComponentsPreferencesAreReadOnceThePreferencesFileIsKnown)
{
    KRTempFolder tmp;
    const std::string prefs = tmp / "Program Prefs";
    const std::string saved = "<COMPONENT>\r\nPr01 {\r\nValu 3\r\n}\r\n</COMPONENT>\r\n";
    ASSERT_TRUE(KRWriteWholeFile(prefs + " Components", saved));
    // Seeded with an id that is never registered, so an empty list later proves that the registry
    // was really asked.
    std::vector<uint32_t> atRegistration{FourCC("none")}, afterOpening, afterSecondStep;
    bool registryAtRegistration = true;
    bool readAgain = true;
    // The start-up steps are called by hand here instead of through the main entry, so that the
    // preferences file can be opened between two of them.
    KRRunAsAFreshProgram([&] {
        KFScopedEditorBuild form(true);
        KRInstallComponentStartup();
        TKFComponentStartup* startup = KFGetComponentStartup();
        TKRCountedPtr<LatePreferencesApplication> app;
        TKRCountedPtrOut<LatePreferencesApplication>(&app).AdoptNew(new LatePreferencesApplication);
        // Gives an empty list both when there is no registry and when it has no entries.
        auto ids = [] {
            std::vector<uint32_t> found;
            if (TComponentPreferencesRegistry* registry = KRGetComponentPreferencesRegistry())
                for (uint32_t i = 0; i < registry->CountEntries(); ++i)
                    found.push_back(registry->GetEntry(i)->id);
            return found;
        };
        startup->BeginStartUp(*app);
        startup->RegisterApplicationFile(*app, nullptr);
        registryAtRegistration = KRGetComponentPreferencesRegistry() != nullptr;
        // Without a preferences file the step has nothing to read beside.
        startup->ReadPreferences(*app);
        atRegistration = ids();
        app->OpenPreferencesAt(prefs);
        startup->ReadPreferences(*app);
        afterOpening = ids();
        // A second step keeps what the first read (and what the run changed).
        KRGetComponentPreferencesRegistry()->GetEntry(0)->FreeText();
        // The entry's text was just freed. Another read would fill it again or add a second entry,
        // so a null text and a single id show that nothing was read.
        startup->ReadPreferences(*app);
        afterSecondStep = ids();
        readAgain = KRGetComponentPreferencesRegistry()->GetEntry(0)->text != nullptr;
        startup->BeginShutDown(*app);
        startup->EndShutDown(*app);
        KFSetComponentStartup(nullptr);
    });
    EXPECT_FALSE(registryAtRegistration);
    EXPECT_TRUE(atRegistration.empty());
    EXPECT_EQ(afterOpening, std::vector<uint32_t>{FourCC("Pr01")});
    EXPECT_EQ(afterSecondStep, std::vector<uint32_t>{FourCC("Pr01")});
    EXPECT_FALSE(readAgain);
    EXPECT_EQ(KRGetComponentPreferencesRegistry(), nullptr);
}

TEST(ComponentStartup, ThePreferencesRegistryKeepsAPreferencesComponentThroughItsStreamer)
{
    KRTempFolder tmp;
    ResourceFileBuilder builder;
    // Here 'Pr01' has a class as well as a saved entry, so Run gets a real preferences component
    // from the registry.
    builder.Add(FourCC("COMP"), 130, KRCOMPBytes(Comp(FourCC("prfs"), FourCC("Pr01"), "Prefs")));
    gCompanionPath = tmp / "Program.dat";
    const std::vector<uint8_t> image = builder.Build();
    ASSERT_TRUE(KRWriteWholeFile(gCompanionPath, std::string(image.begin(), image.end())));
    gPreferencesPath = tmp / "Program Prefs";
    const std::string saved = "<COMPONENT>\r\nPr01 {\r\nisEx 0\r\n}\r\n</COMPONENT>\r\n";
    ASSERT_TRUE(KRWriteWholeFile(gPreferencesPath + " Components", saved));

    const StartupLog log = RunTheProgram(true);
    gPreferencesPath.clear();
    // The saved "isEx 0" must arrive as 0. A result of -1 would mean that no component was made,
    // and 1 that the saved option was not taken over.
    EXPECT_EQ(log.preferencesShown, 0) << "read through its streamer";
    // And written back through it: its parameters (none) and its shown option.
    EXPECT_EQ(KRReadWholeFile(tmp / "Program Prefs Components"), saved);
}

TEST(ComponentStartup, AFailedStartUpLeavesNoServer)
{
    // A 'COMP' cut short ends the registration, and with it the start-up.
    KRTempFolder tmp;
    std::vector<uint8_t> cut = KRCOMPBytes(Comp(FourCC("part"), FourCC("Dial"), "Dial"));
    cut.resize(100);
    ResourceFileBuilder builder;
    builder.Add(FourCC("COMP"), 128, cut);
    gCompanionPath = tmp / "Program.dat";
    const std::vector<uint8_t> image = builder.Build();
    ASSERT_TRUE(KRWriteWholeFile(gCompanionPath, std::string(image.begin(), image.end())));
    const StartupLog failed = RunTheProgram(true);
    // The start-up ends while the companion file is being registered, so neither "run" nor
    // "services" follows. The server and its lock must be gone all the same.
    EXPECT_EQ(failed.steps, (Texts{"server", "companion"}));
    EXPECT_EQ(KRGetComponentServer(), nullptr);
    EXPECT_EQ(KRGetComponentCriticalSection(), nullptr);
}

} // namespace componentstartuptest
