// A component module for the component tests, built on the interface headers alone: one
// class whose implementation aggregates with its outer object, answers the module
// client and the 'regi' notification itself and hands every other identifier to its
// outer object. Every entry reports to the test program; no exception leaves it.
#include <string>

#include "KRUnknownInterface.h"
#include "componentmodule.h"

extern "C" void KRTestModuleReport(const char* event);

namespace {

void Report(const char* event) noexcept { KRTestModuleReport(event); }

void Report(const char* event, const char* detail) noexcept
{
    Report((std::string(event) + " " + detail).c_str());
}

class Implementation final : public IComponentModuleClient, public IRegiNotification {
public:
    explicit Implementation(IKRUnknown* outer) : fOuter(outer) {}

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        if (id == IID_IComponentModuleClient)
            return KRAnswerInterface<IComponentModuleClient>(slot, this);
        if (id == IID_IRegiNotification)
            return KRAnswerInterface<IRegiNotification>(slot, this);
        if (fOuter)
            return fOuter->QueryInterface(id, slot);
        return KRRefuseInterface(slot);
    }
    uint32_t AddRef() override { return ++fCount; }
    uint32_t Release() override
    {
        const uint32_t count = --fCount;
        if (count == 0) {
            Report("destroyed");
            delete this;
        }
        return count;
    }

    void SetModulePath(const char* path) override { Report("path", path); }

    void ReservedA() override { Report("regi A"); }
    void ReservedB() override { Report("regi B"); }
    void ProgramEnding() override { Report("regi"); }

private:
    ~Implementation() = default;

    IKRUnknown* fOuter; // not counted: the outer object owns this one
    uint32_t fCount = 1;
};

class Factory final : public IKRClassFactory {
public:
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        if (id == IID_IClassFactory || id == IID_IUnknown)
            return KRAnswerInterface<IKRClassFactory>(slot, this);
        return KRRefuseInterface(slot);
    }
    // One factory for the life of the library.
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }

    KRErr CreateInstance(IKRUnknown* outer, const KRInterfaceId& id, void* slot) override
    {
        if (id != kTestModuleInterface && id != IID_IUnknown) {
            Report("create refused");
            return KRRefuseInterface(slot);
        }
        Implementation* made = nullptr;
        try {
            made = new Implementation(outer);
        } catch (...) {
            return KRErrOutOfMemory;
        }
        Report(outer ? "created with outer" : "created alone");
        const KRErr answer = KRAnswerInterface<IKRUnknown>(
            slot, static_cast<IKRUnknown*>(static_cast<IComponentModuleClient*>(made)));
        made->Release();
        return answer;
    }
    KRErr LockServer(int32_t) override { return KRNoErr; }
};

Factory gFactory;

// The code a class factory gives for a class it does not make.
constexpr KRErr kClassNotAvailable = KRCode(0x80040111);

} // namespace

extern "C" {

KRErr __stdcall KRDllGetClassObject(const KRInterfaceId& classIdentifier,
                                    const KRInterfaceId& interfaceId, void* slot)
{
    if (classIdentifier != kTestModuleClass) {
        Report("class refused");
        return kClassNotAvailable;
    }
    Report("class object");
    if (interfaceId != IID_IClassFactory)
        return KRRefuseInterface(slot);
    return KRAnswerInterface<IKRClassFactory>(slot, &gFactory);
}

int32_t __stdcall KRDllInit(IKRUnknown* host)
{
    if (!host) {
        Report("init");
        return 0;
    }
    // What a module does with the host: asks it for its utilities.
    TKRCountedPtr<IKRUnknown> utilities;
    const bool answered =
        host->QueryInterface(IID_IShUtilities, &utilities) == KRNoErr && utilities.Get() != nullptr;
    Report(answered ? "init with host utilities" : "init with host");
    return 0;
}

int32_t __stdcall KRDllInitWin(void*, void*)
{
    Report("init win");
    return 0;
}

int32_t __stdcall KRDllCleanUp()
{
    Report("clean up");
    return 0;
}

int32_t __stdcall KRDllInitExceptionTranslator()
{
    Report("thread started");
    return 0;
}

int32_t __stdcall KRDllCleanUpExceptionTranslator()
{
    Report("thread ended");
    return 0;
}

} // extern "C"
