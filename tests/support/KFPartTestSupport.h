// Helpers for tests of the part registry and part records: a registry of the test's
// own for registrations that must not outlive it, and small part classes to register.
#pragma once

#include <string>

#include "KRTranscoder.h"
#include "KRstrstream.h"
#include "parts/KFLeafPart.h"
#include "parts/KFPartRegistry.h"
#include "support/StreamTestSupport.h"

// Installs an empty registry for its lifetime; the registrations made meanwhile must
// end before it does.
class KFRegistryScope {
public:
    KFRegistryScope() : fPrevious(KFSetClassRegistryState(&fState)) {}
    ~KFRegistryScope() { KFSetClassRegistryState(fPrevious); }
    KFRegistryScope(const KFRegistryScope&) = delete;
    KFRegistryScope& operator=(const KFRegistryScope&) = delete;
    const TKFClassRegistryState& State() const { return fState; }

private:
    TKFClassRegistryState fState = {nullptr, 0};
    TKFClassRegistryState* fPrevious;
};

// A part class of its own name for registrations: Tag::name.
template <class Tag> class KFNamedTestPart : public TKFLeafPart {
public:
    static constexpr const char* kClassName = Tag::name;
    const char* GetClassName() override { return kClassName; }
    static void Create(TKRCountedPtr<KFNamedTestPart>& out)
    {
        TKRCountedPtrOut<KFNamedTestPart>(&out).AdoptNew(new KFNamedTestPart);
    }
};

// A registration target whose factory makes nothing.
class KFNothingPart : public TKFLeafPart {
public:
    static constexpr const char* kClassName = "TestNothingPart";
    static void Create(TKRCountedPtr<KFNothingPart>& out) { out = nullptr; }
};

// The text of one part record written by the framework's writer.
inline std::string KFWrittenRecord(TKFLeafPart* part)
{
    TKRstrstream out(KRTranscoderUTF8);
    KFWritePartToStream(out, part);
    return std::string(reinterpret_cast<const char*>(out.GetStart()),
                       static_cast<size_t>(out.GetOffset()));
}

// The leaf part's own tokens of a part, as every section writes them first.
inline std::string KFLeafTokens(TKFLeafPart* part)
{
    TKRstrstream out(KRTranscoderUTF8);
    part->TKFLeafPart::WriteTokens(out);
    return WrittenText(out);
}

// The record the framework writes for a part of the class, around its section text.
inline std::string KFPartRecord(const char* className, const std::string& section)
{
    return std::string("PCls {\r\nClsN \"") + className + "\"\r\nPExt ''''\r\nRClN \"" + className +
           "\"\r\n" + section + "}\r\n";
}

// The part a record's text reads into; null when it yields none.
inline TKRCountedPtr<TKFLeafPart> KFReadPartRecord(const std::string& text)
{
    TextInput in(text);
    TKRCountedPtr<TKFLeafPart> part;
    KFReadPartFromStream(*in, part);
    return part;
}
