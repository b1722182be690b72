// What the tests of browser files share: a component of a class id and a value, a
// component stream service that keeps such a component as a block holding its value
// (each step of a read can be made to fail), the bytes of the browser's preview planes
// built from the packing rules, and the folder of a preset family the tests save into.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "BrowserTestSupport.h"
#include "KRReplacingFile.h"
#include "KRResourceFile.h"
#include "KRToken.h"
#include "KRTokenValues.h"
#include "browser/BrowserPreview.h"
#include "comsupportui/ComponentStreamService.h"
#include "sharedimplementation/ShTokenStream.h"

namespace browsertest {

constexpr uint32_t kValueKey = KFCode("valu");

// A component of a class whose settings are one number.
class TestComponent : public TKRCountedObject, public IComponent {
public:
    TestComponent(uint32_t classId, int32_t value, const char* name = "Thing")
        : classId(classId), value(value), name(name)
    {
    }
    static TKRCountedPtr<TestComponent> Make(uint32_t classId, int32_t value,
                                             const char* name = "Thing")
    {
        TKRCountedPtr<TestComponent> made;
        TKRCountedPtrOut<TestComponent>(&made).AdoptNew(new TestComponent(classId, value, name));
        return made;
    }
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        if (id == IID_IComponent)
            return KRAnswerInterface<IComponent>(slot, this);
        return TKRCountedObject::QueryInterface(id, slot);
    }
    uint32_t AddRef() override { return TKRCountedObject::AddRef(); }
    uint32_t Release() override { return TKRCountedObject::Release(); }
    uint32_t GetFamilyID() override { return KFCode("fmly"); }
    uint32_t GetClassID() override { return classId; }
    KRErr GetName(TKRString& text) override
    {
        text.SetText(name.data(), static_cast<uint32_t>(name.size()));
        return KRNoErr;
    }
    int32_t GetClassVersion() override { return 1; }
    uint8_t ReservedHookA(void*) override { return 0; }
    void ReservedHookB(void*) override {}
    IKRUnknown* GetPreferences() override { return nullptr; }
    void SetImplementation(IKRUnknown* implementation) override
    {
        if (implementation)
            implementation->Release();
    }
    void CreateInstanceOfSameClass(TKRCountedPtr<IComponent>& out) override
    {
        out = Make(classId, 0).Get();
    }
    void FinalRelease() override {}

    uint32_t classId;
    int32_t value;
    std::string name;
};

// Reads the 'valu' of a component's block.
class ValueReader : public TKRStreamBased {
public:
    void ReadToken(uint32_t key, TKRiostream& stream) override
    {
        if (key == kValueKey)
            value = KRReadTokenLong(stream);
        else
            TKRStreamBased::ReadToken(key, stream);
    }
    int32_t value = 0;
};

// Keeps a TestComponent as "<key> {", "<class id> {", "valu <n>", "}", "}". Installed for
// its lifetime; failAt names a step ("begin", "class", "read", "end", "create", "write")
// that answers failure instead; streamless names a class whose components have no
// streamer.
class ScriptedStreamService : public IKRComponentStreamService {
public:
    ScriptedStreamService() : fBefore(KRSetComponentStreamService(this)) {}
    ~ScriptedStreamService() { KRSetComponentStreamService(fBefore); }
    ScriptedStreamService(const ScriptedStreamService&) = delete;
    ScriptedStreamService& operator=(const ScriptedStreamService&) = delete;

    void BeginRead() override { calls.push_back("BeginRead"); }
    void EndRead() override { calls.push_back("EndRead"); }
    void BeginWrite() override { calls.push_back("BeginWrite"); }
    void EndWrite() override { calls.push_back("EndWrite"); }
    KRErr BeginComponentRead(IShTokenStream* stream) override
    {
        calls.push_back("BeginComponentRead");
        if (failAt == "begin")
            return failure;
        KRReadBeginBlock(Raw(stream));
        return KRNoErr;
    }
    KRErr GetStoredClassId(IShTokenStream* stream, uint32_t& classId) override
    {
        calls.push_back("GetStoredClassId");
        if (failAt == "class")
            return failure;
        char token[KRTokenBufferSize];
        const KRErr read = KRReadRawToken(Raw(stream), token, false);
        if (read != KRNoErr)
            return read;
        classId = KRKeyFromString(token);
        return KRNoErr;
    }
    bool CanStream(IComponent* component) override
    {
        return component && component->GetClassID() != streamless;
    }
    KRErr ReadInto(IShTokenStream* stream, IComponent* component) override
    {
        calls.push_back("ReadInto");
        if (failAt == "read")
            return failure;
        ValueReader reader;
        reader.ReadBlock(Raw(stream));
        static_cast<TestComponent*>(component)->value = reader.value;
        return KRNoErr;
    }
    KRErr EndComponentRead(IShTokenStream* stream) override
    {
        calls.push_back("EndComponentRead");
        if (failAt == "end")
            return failure;
        KRReadEndBlock(Raw(stream));
        return KRNoErr;
    }
    KRErr CreateFromStream(IShTokenStream* stream, uint32_t key,
                           TKRCountedPtr<IComponent>& out) override
    {
        calls.push_back("CreateFromStream");
        createdFor.push_back(key);
        if (failAt == "create")
            return failure;
        KRReadBeginBlock(Raw(stream));
        char token[KRTokenBufferSize];
        const KRErr read = KRReadRawToken(Raw(stream), token, false);
        if (read != KRNoErr)
            return read;
        ValueReader reader;
        reader.ReadBlock(Raw(stream));
        KRReadEndBlock(Raw(stream));
        out = TestComponent::Make(KRKeyFromString(token), reader.value).Get();
        return KRNoErr;
    }
    KRErr WriteFrom(IShTokenStream* stream, uint32_t key, IComponent* component) override
    {
        calls.push_back("WriteFrom");
        if (failAt == "write")
            return failure;
        TKRiostream& raw = Raw(stream);
        KRWriteBeginBlock(raw, key, false);
        KRWriteBeginBlock(raw, component->GetClassID(), false);
        KRWriteLongToken(raw, kValueKey, static_cast<TestComponent*>(component)->value);
        KRWriteEndBlock(raw);
        KRWriteEndBlock(raw);
        return KRNoErr;
    }

    static TKRiostream& Raw(IShTokenStream* stream)
    {
        TKRiostream* raw = nullptr;
        EXPECT_EQ(stream->QueryInterface(IID_ShRawTokenStream, &raw), KRNoErr);
        return *raw;
    }

    std::string failAt;
    KRErr failure = KRErrBadFormat;
    uint32_t streamless = 0;
    std::vector<std::string> calls;
    std::vector<uint32_t> createdFor;

private:
    IKRComponentStreamService* fBefore;
};

// Installed for its lifetime: the flush before a file takes another's place, or the
// replacement itself, fails with the code given.
struct RefusingReplacement : TKRResourceWriterFiles {
    RefusingReplacement() { KRSetResourceWriterFiles(this); }
    ~RefusingReplacement() override { KRSetResourceWriterFiles(nullptr); }
    KRErr flush = KRNoErr;
    KRErr replace = KRNoErr;
    KRErr Flush(IKRFile* file) override
    {
        return flush != KRNoErr ? flush : TKRResourceWriterFiles::Flush(file);
    }
    KRErr Replace(IKRFile* target, IKRFile* replacement) override
    {
        return replace != KRNoErr ? replace : TKRResourceWriterFiles::Replace(target, replacement);
    }
};

// An operation by its place in the host's utilities table, as a module compiled
// elsewhere calls it.
template <class R, class... A> R CallPlace(IKRUnknown* utilities, int place, A... arguments)
{
    using Entry = R(__thiscall*)(IKRUnknown*, A...);
    void** table = *reinterpret_cast<void***>(utilities);
    return reinterpret_cast<Entry>(table[place])(utilities, arguments...);
}
enum : int {
    kSavePresetPlace = 49,
    kCreatePresetFilePlace = 50,
    kUpdatePresetPlace = 51,
};

// ---- preview planes by the packing rules

// PackBits with normal headers, for planes whose bytes are all equal (repeats of at
// most 128: header 257 - n) or whose neighbours all differ (literal runs of at most 127:
// header n - 1).
inline std::vector<uint8_t> PackedPlane(const std::vector<uint8_t>& plane)
{
    std::vector<uint8_t> out;
    bool constant = true;
    for (size_t i = 1; i < plane.size(); ++i)
        constant = constant && plane[i] == plane[0];
    size_t at = 0;
    while (at < plane.size()) {
        const size_t left = plane.size() - at;
        if (constant) {
            const size_t n = left < 128 ? left : 128;
            out.push_back(static_cast<uint8_t>(257 - n));
            out.push_back(plane[at]);
            at += n;
        } else {
            const size_t n = left < 127 ? left : 127;
            out.push_back(static_cast<uint8_t>(n - 1));
            out.insert(out.end(), plane.begin() + static_cast<long>(at),
                       plane.begin() + static_cast<long>(at + n));
            at += n;
        }
    }
    return out;
}

// Six-bit text: three bytes, least significant first, give four characters of six bits
// plus '0'; one or two bytes left over give two or three.
inline std::string SixBitText(const std::vector<uint8_t>& bytes)
{
    std::string text;
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = bytes[i] | (bytes[i + 1] << 8) | (bytes[i + 2] << 16);
        for (int k = 0; k < 4; ++k)
            text.push_back(static_cast<char>(((v >> (6 * k)) & 63) + '0'));
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t v = bytes[i];
        if (rest == 2)
            v |= bytes[i + 1] << 8;
        for (size_t k = 0; k <= rest; ++k)
            text.push_back(static_cast<char>(((v >> (6 * k)) & 63) + '0'));
    }
    return text;
}

// The bytes of a preview's pixels: plane p of pixel i is plane(p, i).
template <class Plane> std::vector<uint8_t> PixelBytes(int32_t pixels, Plane plane)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(pixels) * 4);
    for (int32_t i = 0; i < pixels; ++i)
        for (int32_t p = 0; p < 4; ++p)
            bytes[static_cast<size_t>(4 * i + p)] = plane(p, i);
    return bytes;
}

// The four planes of the pixel bytes as the 'Prev' block stores them, white space left
// out: each plane packed, then in six-bit text.
inline std::string PlanesText(const std::vector<uint8_t>& pixels)
{
    std::string text;
    for (size_t p = 0; p < 4; ++p) {
        std::vector<uint8_t> plane;
        for (size_t i = p; i < pixels.size(); i += 4)
            plane.push_back(pixels[i]);
        text += SixBitText(PackedPlane(plane));
    }
    return text;
}

inline std::string WithoutWhiteSpace(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t')
            out.push_back(c);
    return out;
}

// A fixture's planes: 0 constant, 1 and 3 counting (no two neighbours equal), 2 blank.
inline uint8_t FixturePlane(int32_t plane, int32_t pixel)
{
    switch (plane) {
    case 0:
        return 0x40;
    case 1:
        return static_cast<uint8_t>(pixel * 7);
    case 2:
        return 0xFF;
    default:
        return static_cast<uint8_t>(pixel);
    }
}

} // namespace browsertest
