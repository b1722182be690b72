#include "comsupportui/ComponentStreamService.h"

#include "KRException.h"
#include "KRToken.h"
#include "KRTokenValues.h"
#include "componentserver/ComponentFamily.h"
#include "componentserver/ComponentServer.h"
#include "comsupportui/ComponentIO2.h"
#include "comsupportui/ComponentStreamers.h"
#include "sharedimplementation/ParameterComponent.h"
#include "sharedimplementation/ShTokenStream.h"

namespace {

TKRiostream& Raw(IShTokenStream* stream)
{
    TKRiostream* raw = nullptr;
    if (!stream || stream->QueryInterface(IID_ShRawTokenStream, &raw) != KRNoErr || !raw)
        KR_THROW(KRErrBadParameter);
    return *raw;
}

// A step's exception as its code. Code 0 is no failure but a read given up on purpose
// (the person abandoned it at a missing class): it goes on to the reader of the file.
template <class Step> KRErr Answer(Step step)
{
    try {
        step();
    } catch (const TKRException& e) {
        if (e.GetCode() == KRNoErr)
            throw;
        return e.GetCode();
    }
    return KRNoErr;
}

// The family a stored block's key stands for: a family of that id, else the family
// that has a class of that id (the component utilities key a preset by its class).
uint32_t FamilyForKey(uint32_t key)
{
    TComponentServer* server = KRGetComponentServer();
    if (!server || server->FindFamily(key))
        return key;
    for (uint32_t i = 0; i < server->CountFamilies(); ++i) {
        TComponentFamily* family = server->GetFamily(i);
        if (family && family->FindClass(key))
            return family->GetFamilyID();
    }
    return key;
}

class TComponentStreamService : public IKRComponentStreamService {
public:
    // A file's reads and writes share nothing the service keeps: what one read learns
    // (the classes to skip) lives in its stream.
    void BeginRead() override {}
    void EndRead() override {}
    void BeginWrite() override {}
    void EndWrite() override {}

    KRErr BeginComponentRead(IShTokenStream* stream) override
    {
        return Answer([&] { KRReadBeginBlock(Raw(stream)); });
    }
    KRErr GetStoredClassId(IShTokenStream* stream, uint32_t& classId) override
    {
        return Answer([&] {
            TKRiostream& raw = Raw(stream);
            classId = KRReadTokenKey(raw);
            // The class's version may stand before its block.
            char token[KRTokenBufferSize];
            const KRErr read = KRReadRawToken(raw, token, false);
            if (read != KRNoErr)
                throw TKRException(read);
            if (!KRIsBeginBlock(token))
                KRReadBeginBlock(raw);
        });
    }
    bool CanStream(IComponent* component) override
    {
        if (!component)
            return false;
        try {
            return KRFindComponentStreamerFactory(component->GetFamilyID()) != nullptr;
        } catch (const TKRException&) {
            return false;
        }
    }
    KRErr ReadInto(IShTokenStream* stream, IComponent* component) override
    {
        return Answer([&] {
            TKRiostream& raw = Raw(stream);
            TKROwnedPtr<TComponentStreamer> streamer(KRMakeComponentStreamer(component));
            if (!streamer)
                KR_THROW(KRErrBadParameter);
            streamer->ReadBlock(raw);
            TKRCountedPtr<IComponentParameters> parameters;
            component->QueryInterface(IID_IComponentParameters, &parameters);
            if (parameters)
                parameters->Notify(true, false);
        });
    }
    KRErr EndComponentRead(IShTokenStream* stream) override
    {
        return Answer([&] { KRReadEndBlock(Raw(stream)); });
    }
    KRErr CreateFromStream(IShTokenStream* stream, uint32_t key,
                           TKRCountedPtr<IComponent>& out) override
    {
        out = nullptr;
        return Answer([&] { KRReadComponent(Raw(stream), FamilyForKey(key), out); });
    }
    KRErr WriteFrom(IShTokenStream* stream, uint32_t key, IComponent* component) override
    {
        return Answer([&] {
            TKRiostream& raw = Raw(stream);
            TKROwnedPtr<TComponentStreamer> streamer(KRMakeComponentStreamer(component));
            KRWriteOptionalStreamBasedBlock(raw, key, streamer.Get());
        });
    }
};

TComponentStreamService gLibraryService;
IKRComponentStreamService* gInstalled = nullptr;

} // namespace

IKRComponentStreamService* KRGetComponentStreamService()
{
    return gInstalled ? gInstalled : &gLibraryService;
}

IKRComponentStreamService* KRSetComponentStreamService(IKRComponentStreamService* service)
{
    IKRComponentStreamService* before = gInstalled;
    gInstalled = service;
    return before;
}
