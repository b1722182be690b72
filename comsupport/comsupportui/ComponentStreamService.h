// The process-wide component stream service: what a reader or writer of files that
// hold whole components (the browser's preset files) asks of the component library.
// A stored component is a block under a key of the file's, holding the component's own
// block under its class id; the service reads it into a component, makes one from it,
// or writes one. Every stream it is given is a token-stream object over the file's
// stream.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"
#include "KRErrors.h"
#include "componentserver/ComponentInterfaces.h"

class IShTokenStream;

class IKRComponentStreamService {
public:
    // Around the whole read or write of one file.
    virtual void BeginRead() = 0;
    virtual void EndRead() = 0;
    virtual void BeginWrite() = 0;
    virtual void EndWrite() = 0;

    // A stored component, the stream just behind the block's key: its opening, the
    // class id it was written for, the component's settings read into a component of
    // that class, its closing. Each answers 0 or the reader's code.
    virtual KRErr BeginComponentRead(IShTokenStream* stream) = 0;
    virtual KRErr GetStoredClassId(IShTokenStream* stream, uint32_t& classId) = 0;
    // True when the component's settings can go through a stream (its family has a
    // streamer).
    virtual bool CanStream(IComponent* component) = 0;
    virtual KRErr ReadInto(IShTokenStream* stream, IComponent* component) = 0;
    virtual KRErr EndComponentRead(IShTokenStream* stream) = 0;
    // The whole block into a new component, for the block's key; out stays empty when
    // no component can be made for the stored class.
    virtual KRErr CreateFromStream(IShTokenStream* stream, uint32_t key,
                                   TKRCountedPtr<IComponent>& out) = 0;
    // The component as a block under the key.
    virtual KRErr WriteFrom(IShTokenStream* stream, uint32_t key, IComponent* component) = 0;

protected:
    ~IKRComponentStreamService() = default;
};

// The service in use: the component library's own (over the component streamers)
// unless one was installed.
IKRComponentStreamService* KRGetComponentStreamService();
// Installs a service (null puts the library's back) and answers the one before.
IKRComponentStreamService* KRSetComponentStreamService(IKRComponentStreamService* service);
