/*
 * Ties the component library to the application's start-up and shutdown through one static object
 * that the install function hands to the framework. Start-up makes the lock, the server and the
 * families before the application's resource file is scanned, because the scan drops built-in
 * records of unregistered families. Shutdown writes the preferences and lets components and
 * modules finish while the server still exists, and then deletes the server and the lock. The
 * preferences registry held by the object lives from the reading of the preferences until
 * shutdown.
 */
#include "componentserver/ComponentStartup.h"

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRFixedString.h"
#include "componentserver/Component.h"
#include "componentserver/ComponentModule.h"
#include "componentserver/ComponentServer.h"
#include "comsupportui/ComponentStreamers.h"
#include "comsupportui/PrefsComponent.h"
#include "core/KFApplication.h"
#include "core/KFComponentStartup.h"
#include "sharedimplementation/ComponentPreferences.h"
#include "sharedimplementation/ParameterComponent.h"
#include "sharedimplementation/ShUtilities.h"

namespace {

constexpr uint32_t kFrameworkFamilies[] = {
    0x70617274, // 'part'
    0x64727043, // 'drpC'
    0x64727041, // 'drpA'
};

class TComponentStartup : public TKFComponentStartup {
public:
    void CreateComponentServer() override { KRCreateComponentServer(); }

    void BeginStartUp(TKFApplication& application) override
    {
        KRCreateComponentCriticalSection();
        application.CreateComponentServer();
        TComponentServer* server = KRGetComponentServer();
        if (!server)
            return;
        const TKRString15 noName;
        for (uint32_t family : kFrameworkFamilies)
            server->RegisterFamily(noName, nullptr, family, TDataComponent::Create, 0, -1, 1,
                                   false);
        KRRegisterPrefsFamily();
        // The preferences registry reads and writes each preferences object through its
        // streamer.
        KRSetPreferencesSettingsMaker(KRMakeComponentSettings);
    }

    void RegisterApplicationFile(TKFApplication&, TKRResourceFile* file) override
    {
        TComponentServer* server = KRGetComponentServer();
        if (server && file)
            server->RegisterFromResourceFile(file, KRApplicationBuiltInCreator);
        // Modules loaded from now on get the host with their first load.
        ShCreateHostUtilities();
    }

    void ReadPreferences(TKFApplication& application) override
    {
        // The components' preferences beside the application's own.
        IKRFile* preferences = application.GetPreferencesFile();
        TKRCountedPtr<IKRFile> components;
        KRNewFile(&components);
        TKRDynamicString path;
        // A registry that already exists is kept, so a second call reads nothing. Without a
        // preferences file or its path no registry is made, and shutdown then has nothing to
        // write.
        if (fRegistry || !preferences || !components || preferences->GetPathName(path) != KRNoErr)
            return;
        // A preferences path ending in "Editor" gives a second file ending in "Editor Components"
        // in the same folder.
        path.Append(TKRDynamicString(" Components"));
        if (components->SetPathName(path.GetCString(), false) != KRNoErr)
            return;
        KRMakeComponentPreferencesRegistry(fRegistry, components);
        fRegistry->ReadBlocks();
    }

    void BeginShutDown(TKFApplication&) override
    {
        // Written before the 'regi' notice and the modules' clean-up, while the server and its
        // modules are still in place.
        if (fRegistry) {
            // Preferences that cannot be saved are simply not saved at the end.
            try {
                fRegistry->WriteBlocks();
            } catch (const TKRException&) {
            }
            fRegistry = nullptr;
        }
        TComponentServer* server = KRGetComponentServer();
        if (server) {
            KRNotifyRegiComponents();
            server->CleanUpModules();
        }
        // Modules may still use the host while they clean up.
        ShReleaseHostUtilities();
    }

    // Repeats the release of the registry and the host, so both are let go even when BeginShutDown
    // did not run; preferences are not written here. The lock goes last, after the server.
    void EndShutDown(TKFApplication&) override
    {
        fRegistry = nullptr;
        KRSetPreferencesSettingsMaker(nullptr);
        ShReleaseHostUtilities();
        KRDeleteComponentServer();
        KRDeleteComponentCriticalSection();
    }

private:
    TKRCountedPtr<TComponentPreferencesRegistry> fRegistry;
};

TComponentStartup gStartup;

} // namespace

void KRInstallComponentStartup() { KFSetComponentStartup(&gStartup); }

void KRApplicationBuiltInCreator(const KRInterfaceId& classIdentifier,
                                 TKRCountedPtr<IKRBuiltInImplementation>& out)
{
    // Cleared first, so without an application the caller gets null rather than an old object.
    out = nullptr;
    if (TKFApplication* application = KFGetApplication())
        application->CreateBuiltInImplementation(classIdentifier, out);
}
