#include "componentserver/ComponentStartup.h"

#include "KRFixedString.h"
#include "componentserver/Component.h"
#include "componentserver/ComponentModule.h"
#include "componentserver/ComponentServer.h"
#include "core/KFApplication.h"
#include "core/KFComponentStartup.h"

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
            server->RegisterFamily(noName, nullptr, family, TComponent::Create, 0, -1, 1, false);
    }

    void RegisterApplicationFile(TKFApplication&, TKRResourceFile* file) override
    {
        TComponentServer* server = KRGetComponentServer();
        if (server && file)
            server->RegisterFromResourceFile(file, KRApplicationBuiltInCreator);
    }

    void BeginShutDown(TKFApplication&) override
    {
        TComponentServer* server = KRGetComponentServer();
        if (!server)
            return;
        KRNotifyRegiComponents();
        server->CleanUpModules();
    }

    void EndShutDown(TKFApplication&) override
    {
        KRDeleteComponentServer();
        KRDeleteComponentCriticalSection();
    }
};

TComponentStartup gStartup;

} // namespace

void KRInstallComponentStartup() { KFSetComponentStartup(&gStartup); }

void KRApplicationBuiltInCreator(const KRInterfaceId& classIdentifier,
                                 TKRCountedPtr<IKRBuiltInImplementation>& out)
{
    out = nullptr;
    if (TKFApplication* application = KFGetApplication())
        application->CreateBuiltInImplementation(classIdentifier, out);
}
