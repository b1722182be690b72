// The host's service interfaces: one identity and count for all, components made or
// refused, module scopes, string items and resources, handles, text styles, file
// streams (compressed ones as gzip members), the companion file, the mouse and keys
// read from a script, and component actions posted through the history.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KRComponentRecord.h"
#include "KRDynamicString.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRResourceFile.h"
#include "KRTextStyle.h"
#include "KRTranscoder.h"
#include "KRiostream.h"
#include "KRstrstream.h"
#include "componentserver/Component.h"
#include "componentserver/ComponentClass.h"
#include "componentserver/ComponentModule.h"
#include "componentserver/ComponentServer.h"
#include "comsupport/ComponentTestSupport.h"
#include "comsupport/ShTestActions.h"
#include "sharedimplementation/ShAction.h"
#include "sharedimplementation/ShFileStream.h"
#include "sharedimplementation/ShModuleServices.h"
#include "sharedimplementation/ShServices.h"
#include "sharedimplementation/ShTokenStream.h"
#include "sharedimplementation/ShUtilities.h"
#include "support/KFTestApplication.h"
#include "support/KRScriptedInput.h"
#include "support/KRStringListBytes.h"
#include "support/KRTempFolder.h"
#include "testdlls/componentmodule.h"

namespace shservicestest {

using Log = ShTestLog;

constexpr uint32_t kFamily = FourCC("test");
constexpr KRTestGuid kMadeInterface = {0x11111111, 0x2222, 0x3333, {4, 5, 6, 7, 8, 9, 10, 11}};
constexpr KRTestGuid kMadeClass = {0x0C0FFEE0, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

// The host made by the start-up seam for each test, in an application.
class ShServices : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        ASSERT_EQ(gShUtilities, nullptr);
        ShCreateHostUtilities();
    }
    void TearDown() override
    {
        ShReleaseHostUtilities();
        if (fServer)
            KRDeleteComponentServer();
        fFiles.clear();
        for (const std::string& path : fLibraries)
            KRFreeLoadedLibrary(path);
        ApplicationTest::TearDown();
    }
    // A server with the family 'test' and the classes of the file.
    void MakeServer(ResourceFileBuilder& classes)
    {
        fServer = KRCreateComponentServer();
        fServer->RegisterFamily(TKRString63("Tests"), nullptr, kFamily, TComponent::Create, 0, -1,
                                1, false);
        TKRResourceFile* file = Open(classes);
        fServer->ScanCOMPResources(nullptr, nullptr, file, nullptr, 0, nullptr, nullptr);
    }
    TKRResourceFile* Open(ResourceFileBuilder& builder)
    {
        const std::string path = tmp / ("file" + std::to_string(fFiles.size()) + ".rsrc");
        fFiles.push_back(std::make_unique<KRScopedResourceImage>(path, builder.Build()));
        return fFiles.back()->Get();
    }
    static KRTestCOMP Comp(uint32_t classId, const std::string& name, int32_t version = 1)
    {
        KRTestCOMP record;
        record.familyId = kFamily;
        record.classId = classId;
        record.name = name;
        record.classVersion = version;
        return record;
    }
    static KRErr Failure(const std::function<void()>& f, int32_t& line, std::string& source)
    {
        try {
            f();
        } catch (const TKRException& e) {
            line = e.GetLine();
            source = e.GetSourceFile() ? e.GetSourceFile() : "";
            return e.GetCode();
        }
        return KRNoErr;
    }

    TComponentServer* fServer = nullptr;
    KRRecordedAlerts fAlerts;
    std::vector<std::unique_ptr<KRScopedResourceImage>> fFiles;
    std::vector<std::string> fLibraries;
};

TEST_F(ShServices, EveryServiceIsTheHostsIdentityAndCountsOnTheHost)
{
    const KRInterfaceId ids[] = {
        IID_IShThreadServices,    IID_IShCooperativeThreads, IID_IShMemoryServices,
        IID_IShComponentServices, IID_IShResourceServices,   IID_IShFileServices,
        IID_IShFileTypeServices,  IID_IShNullServices,       IID_IShTextStyleServices,
        IID_IShCreationServices,  IID_IShCursorServices,     IID_IShObjectServices,
        IID_IShNetworkServices,   IID_IShMenuServices,       IID_IShWindowServices,
        IID_IShInputServices,     IID_IShModuleServices,     IID_IShMessageHookServices,
        IID_IShObjectDictionary};
    EXPECT_EQ(gShUtilities->GetRefCount(), 1u + ShServiceInterfaceCount);
    std::vector<IKRUnknown*> seen;
    for (const KRInterfaceId& id : ids) {
        SCOPED_TRACE(seen.size());
        TKRCountedPtr<IKRUnknown> service;
        ASSERT_EQ(gShUtilities->QueryInterface(id, &service), KRNoErr);
        ASSERT_NE(service.Get(), nullptr);
        for (IKRUnknown* other : seen)
            EXPECT_NE(other, service.Get()) << "one object per identifier";
        seen.push_back(service.Get());
        TKRCountedPtr<IShUtilities> utilities;
        EXPECT_EQ(service->QueryInterface(IID_IShUtilities, &utilities), KRNoErr);
        EXPECT_EQ(utilities.Get(), gShUtilities->AsUtilities());
        utilities = nullptr;
        const uint32_t count = gShUtilities->GetRefCount();
        EXPECT_EQ(service->AddRef(), count + 1) << "the host's count";
        EXPECT_EQ(service->Release(), count);
        EXPECT_EQ(gShUtilities->GetRefCount(), count);
    }
    EXPECT_EQ(static_cast<IKRUnknown*>(gShMemoryServices.Get()), seen[2]);
    EXPECT_EQ(static_cast<IKRUnknown*>(gShModuleServices.Get()), seen[16]);
}

TEST_F(ShServices, ComponentsAndObjectsAreMadeOrTheCallerHearsThatNothingWas)
{
    ResourceFileBuilder classes;
    classes.Add(FourCC("COMP"), 128, KRCOMPBytes(Comp(FourCC("Made"), "Made class")));
    classes.Add(FourCC("GUID"), 128, KRGuidResourceBytes(kMadeInterface, kMadeClass));
    classes.Add(FourCC("COMP"), 129, KRCOMPBytes(Comp(FourCC("Hide"), "Hidden class", 3)));
    MakeServer(classes);
    IShComponentServices* components = gShComponentServices;

    const int32_t live = KRGetLiveComponentCount();
    EXPECT_EQ(components->CreateComponent(kFamily, FourCC("Made"), nullptr), KRErrInvalidArgument);
    EXPECT_EQ(KRGetLiveComponentCount(), live) << "nothing made";
    TKRCountedPtr<IComponent> out;
    EXPECT_EQ(components->CreateComponent(kFamily, FourCC("None"), &out), KRErrNoImplementation);
    EXPECT_EQ(out.Get(), nullptr);
    EXPECT_EQ(components->CreateComponent(kFamily, FourCC("Made"), &out), KRNoErr);
    ASSERT_NE(out.Get(), nullptr);
    EXPECT_EQ(out->GetClassID(), FourCC("Made"));
    EXPECT_EQ(components->CreateComponentWithSubID(kFamily, FourCC("Hide"), 2, &out),
              KRErrNoImplementation)
        << "no registration of version 2";
    EXPECT_EQ(components->CreateComponentWithSubID(kFamily, FourCC("Hide"), 3, &out), KRNoErr);
    EXPECT_EQ(out->GetClassVersion(), 3);
    out = nullptr;

    // The two streams by their class ids; a registered class by its identifier.
    TKRCountedPtr<IShFileStream> fileStream;
    EXPECT_EQ(components->CreateObject(CLSID_ShFileStream, IID_IShFileStream, &fileStream),
              KRNoErr);
    ASSERT_NE(fileStream.Get(), nullptr);
    EXPECT_TRUE(fileStream->HasFailed()) << "not opened yet";
    TKRCountedPtr<IShTokenStream> tokens;
    EXPECT_EQ(components->CreateObject(CLSID_ShTokenStream, IID_IShTokenStream, &tokens), KRNoErr);
    ASSERT_NE(tokens.Get(), nullptr);
    TKRCountedPtr<IComponent> made;
    EXPECT_EQ(components->CreateObject(KRInterfaceIdOf(kMadeClass), IID_IComponent, &made),
              KRNoErr);
    ASSERT_NE(made.Get(), nullptr);
    EXPECT_EQ(made->GetClassID(), FourCC("Made"));
    const KRInterfaceId unknown = KRInterfaceIdOf({0xDEAD, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}});
    EXPECT_EQ(components->CreateObject(unknown, IID_IComponent, &made), KRErrNoImplementation)
        << "nothing made is not success";
    EXPECT_EQ(made.Get(), nullptr);

    TCOMPRecord record;
    TComponentClass* found = nullptr;
    EXPECT_EQ(components->GetClassInfo(kFamily, FourCC("Made"), &record, &found), KRNoErr);
    EXPECT_EQ(found, components->FindClass(kFamily, FourCC("Made")));
    EXPECT_STREQ(record.name.GetCString(), "Made class");
    EXPECT_EQ(components->GetClassInfo(kFamily, FourCC("None"), &record, &found),
              KRErrNoImplementation);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(components->CreateByClassRecord(components->FindClass(kFamily, FourCC("Made")), &out),
              KRNoErr);
    ASSERT_NE(out.Get(), nullptr);
    TKRArray<TComponentClass*> list;
    EXPECT_EQ(components->EnumerateClasses(kFamily, &list, ShEnumerateSorted), KRNoErr);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_STREQ(list[0]->GetName().GetCString(), "Hidden class") << "sorted by name";
    // Binding and updating are the user-interface library's (its tests); here only what
    // they refuse without anything to work on.
    EXPECT_EQ(components->BindPreferences(nullptr, nullptr), KRErrInvalidArgument);
    EXPECT_EQ(components->UpdateComponentPart(nullptr), KRErrInvalidArgument);
    int32_t unshown = 0;
    EXPECT_EQ(components->UpdateComponentPart(&unshown), KRErrBadParameter);
    EXPECT_EQ(components->ReservedF(), KRErrInterfaceNotImplemented);
}

TEST_F(ShServices, AModuleScopeMakesTheClassesFileCurrentUntilItIsClosed)
{
    // The test module with a resource file beside it, holding 'STR#' 1000.
    const std::string path = KRCopyTestModule(tmp, "Scoped.dll");
    fLibraries.push_back(path);
    ResourceFileBuilder moduleFile;
    moduleFile.Add(FourCC("STR#"), 1000, KRStringListBytes({"of the module"}));
    const std::vector<uint8_t> image = moduleFile.Build();
    ASSERT_TRUE(KRWriteWholeFile(tmp / "Scoped.dat", std::string(image.begin(), image.end())));
    TKRCountedPtr<IComponentModule> module;
    ShMakeModuleFromFile(module, path.c_str(), true);
    ResourceFileBuilder none;
    MakeServer(none);
    TCOMPRecord comp;
    comp.familyId = kFamily;
    comp.classId = FourCC("Modu");
    comp.classVersion = 1;
    TComponentIdentifiers ids;
    ids.interfaceId = kTestModuleInterface;
    ids.classId = kTestModuleClass;
    fServer->RegisterClass(comp, nullptr, ids, static_cast<TComponentModule*>(module.Get()), 200,
                           nullptr, nullptr);
    ResourceFileBuilder own;
    own.Add(FourCC("STR#"), 1000, KRStringListBytes({"of the program"}));
    Open(own);

    IShResourceServices* resources = gShResourceServices;
    int32_t line = 0;
    std::string source;
    TModuleResourceScope* scope = nullptr;
    EXPECT_EQ(
        Failure([&] { resources->OpenModuleScope(kFamily, FourCC("None"), &scope); }, line, source),
        KRErrBadParameter);
    EXPECT_EQ(line, 2944);
    EXPECT_EQ(source, "comsupport/sharedimplementation/ShUtilities");
    EXPECT_EQ(Failure([&] { resources->OpenModuleScope(kFamily, FourCC("Modu"), nullptr); }, line,
                      source),
              KRErrBadParameter);
    EXPECT_EQ(line, 2945);

    const std::string before = KRCurrentResourcePath();
    TKRDynamicString text;
    EXPECT_EQ(resources->OpenModuleScope(kFamily, FourCC("Modu"), &scope), KRNoErr);
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(KRCurrentResourcePath(), tmp / "Scoped.dat");
    EXPECT_EQ(resources->GetIndexedString(text, 1000, 1), KRNoErr);
    EXPECT_EQ(KFText(text), "of the module");
    EXPECT_EQ(resources->CloseModuleScope(scope), KRNoErr);
    EXPECT_EQ(KRCurrentResourcePath(), before);
    EXPECT_EQ(resources->GetIndexedString(text, 1000, 1), KRNoErr);
    EXPECT_EQ(KFText(text), "of the program");
    EXPECT_EQ(resources->GetClassString(kFamily, FourCC("Modu"), text, 1000, 1), KRNoErr);
    EXPECT_EQ(KFText(text), "of the module");
    EXPECT_EQ(KRCurrentResourcePath(), before) << "the class's scope closed again";
}

TEST_F(ShServices, StringItemsAndResourcesComeAsDetachedHandles)
{
    ResourceFileBuilder builder;
    builder.Add(FourCC("STR#"), 300, KRStringListBytes({"alpha", "beta"}));
    builder.Add(FourCC("Data"), 5, std::vector<uint8_t>{1, 2, 3});
    OpenResources(builder);
    IShResourceServices* resources = gShResourceServices;

    TKRResourceHandle* item = nullptr;
    EXPECT_EQ(resources->GetStringListItem(300, 2, &item), KRNoErr);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsDetached());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(item->GetData()), item->GetSize()), "beta");
    EXPECT_EQ(resources->ReleaseResource(item), KRNoErr);
    // Outside the list the caller's cell stays as it was; a list that is not there gives
    // null.
    TKRResourceHandle sentinel(nullptr, 0, 1, 0, true, nullptr);
    for (int32_t index : {0, 3, -1}) {
        item = &sentinel;
        EXPECT_EQ(resources->GetStringListItem(300, index, &item), KRNoErr);
        EXPECT_EQ(item, &sentinel) << index;
    }
    item = &sentinel;
    EXPECT_EQ(resources->GetStringListItem(301, 1, &item), KRNoErr);
    EXPECT_EQ(item, nullptr);

    TKRResourceHandle* copy = nullptr;
    EXPECT_EQ(resources->GetResource(FourCC("Data"), 5, &copy), KRNoErr);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsDetached());
    EXPECT_EQ(std::vector<uint8_t>(copy->GetData(), copy->GetData() + copy->GetSize()),
              (std::vector<uint8_t>{1, 2, 3}));
    copy->Release();
    EXPECT_NE(resources->GetResource(FourCC("Data"), 6, &copy), KRNoErr);
    EXPECT_EQ(copy, nullptr);
}

TEST_F(ShServices, HandlesAndTheStyleTableRefuseWhatTheyDoNotHold)
{
    IShMemoryServices* memory = gShMemoryServices;
    EXPECT_EQ(memory->ResizeHandle(nullptr, 16), -1);
    EXPECT_EQ(memory->GetHandleSize(nullptr), 0u);
    void* handle = memory->AllocateHandle(8);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(memory->ResizeHandle(handle, 40), 0);
    EXPECT_EQ(memory->GetHandleSize(handle), 40u);
    const auto* bytes = static_cast<const uint8_t*>(memory->LockHandle(handle));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[0], 0) << "zero-filled";
    memory->UnlockHandle(handle);
    memory->FreeHandle(handle);
    void* zeroed = memory->AllocateZeroed(4, 5);
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(
        std::vector<uint8_t>(static_cast<uint8_t*>(zeroed), static_cast<uint8_t*>(zeroed) + 20),
        std::vector<uint8_t>(20, 0));
    memory->FreeBlock(zeroed);

    IShTextStyleServices* styles = gShTextStyleServices;
    TShStyleRecord record;
    EXPECT_EQ(styles->GetStyleRecord(2, &record), KRNoErr);
    EXPECT_EQ(record.size, KRGetStandardTextStyle(2)->GetSize());
    for (int32_t n : {KRStandardTextStyleCount, -1, 1000}) {
        TShStyleRecord untouched;
        untouched.face = 77;
        untouched.size = 99;
        EXPECT_EQ(styles->GetStyleRecord(n, &untouched), KRErrInvalidArgument) << n;
        EXPECT_EQ(untouched.face, 77u) << n;
        EXPECT_EQ(untouched.size, 99u) << n;
    }
    TKRTextStyle style;
    EXPECT_EQ(styles->GetStandardTextStyle(KRStandardTextStyleCount, &style), KRErrInvalidArgument);
}

TEST_F(ShServices, ACompressedStreamWritesAGzipMemberThatReadsBack)
{
    IShFileServices* files = gShFileServices;
    for (const bool compressed : {true, false}) {
        SCOPED_TRACE(compressed);
        const std::string path = tmp / (compressed ? "packed.txt" : "plain.txt");
        TKRCountedPtr<IKRFile> file;
        EXPECT_EQ(files->NewFileFromPath(path.c_str(), &file), KRNoErr);
        ASSERT_NE(file.Get(), nullptr);
        TKRiostream* out = nullptr;
        EXPECT_EQ(files->OpenFileStream(file, KRFilePermissionWrite, compressed,
                                        KRTranscoderMacRoman, &out),
                  KRNoErr);
        ASSERT_NE(out, nullptr);
        const std::string text = "Twelve words of token text, and twelve words again.";
        out->Write(text.data(), static_cast<int32_t>(text.size()));
        delete out;
        const std::string raw = KRReadWholeFile(path);
        ASSERT_GE(raw.size(), 2u);
        EXPECT_EQ(uint8_t(raw[0]) == 0x1F && uint8_t(raw[1]) == 0x8B, compressed)
            << "the gzip magic";

        TKRiostream* in = nullptr;
        EXPECT_EQ(files->OpenFileStream(file, KRFilePermissionRead, compressed,
                                        KRTranscoderMacRoman, &in),
                  KRNoErr);
        ASSERT_NE(in, nullptr);
        std::string back(text.size(), '\0');
        in->Read(&back[0], static_cast<int32_t>(back.size()));
        EXPECT_EQ(back, text);
        delete in;
    }
    int32_t line = 0;
    std::string source;
    TKRiostream* none = nullptr;
    EXPECT_EQ(Failure([&] { files->OpenFileStream(nullptr, 1, true, 0, &none); }, line, source),
              KRErrBadParameter);
    EXPECT_EQ(line, 1706);
    EXPECT_EQ(source, "comsupport/sharedimplementation/ShUtilities");
    TKRCountedPtr<IKRFile> noFile;
    EXPECT_EQ(Failure([&] { files->NewFileFromPath(nullptr, &noFile); }, line, source),
              KRErrBadParameter);
    EXPECT_EQ(line, 1597);
}

// A stream that says when it goes.
class WatchedStream : public TKRstrstream {
public:
    explicit WatchedStream(bool& gone) : TKRstrstream(KRTranscoderMacRoman), fGone(gone) {}
    ~WatchedStream() override { fGone = true; }

private:
    bool& fGone;
};

TEST_F(ShServices, FilesTheirCompanionTokenStreamsAndTexts)
{
    IShFileServices* files = gShFileServices;
    EXPECT_EQ(files->GetPathSeparator(), '\\');
    TKRDynamicString text("x");
    EXPECT_EQ(files->GetPathSeparatorText(text), KRNoErr);
    EXPECT_EQ(KFText(text), "\\");
    int32_t limit = 0;
    EXPECT_EQ(files->GetNameLimit(&limit), KRNoErr);
    EXPECT_EQ(limit, 250);
    EXPECT_EQ(files->GetNameLimit(nullptr), KRErrInvalidArgument);

    ResourceFileBuilder builder;
    builder.Add(FourCC("STR#"), 9950, KRStringListBytes({"Companion.ini", "second"}));
    OpenResources(builder);
    TKRCountedPtr<IKRFile> file, companion;
    files->NewFileFromPath((tmp / "Document.rsr").c_str(), &file);
    EXPECT_EQ(files->GetCompanionFile(file, &companion), KRNoErr);
    ASSERT_NE(companion.Get(), nullptr);
    EXPECT_EQ(KFPathOf(companion), tmp / "Companion.ini") << "item 1, beside the file";

    // Owned, the stream goes with the token stream; borrowed, it stays the caller's.
    for (const bool owned : {true, false}) {
        bool gone = false;
        auto* stream = new WatchedStream(gone);
        TKRCountedPtr<IShTokenStream> tokens;
        EXPECT_EQ(files->MakeTokenStream(stream, owned, &tokens), KRNoErr);
        ASSERT_NE(tokens.Get(), nullptr);
        tokens = nullptr;
        EXPECT_EQ(gone, owned) << owned;
        if (!owned)
            delete stream;
    }

    const struct {
        uint32_t kind;
        const char* in;
        const char* out;
    } conversions[] = {
        {ShConvertUpperCase, "Mixed", "MIXED"},           {ShConvertUpperCaseToo, "Mixed", "MIXED"},
        {ShConvertLowerCase, "Mixed", "mixed"},           {ShConvertTrimZeros, "2.500", "2.5"},
        {ShConvertIncrementNumber, "Copy 19", "Copy 20"},
    };
    for (const auto& c : conversions) {
        TKRDynamicString converted(c.in);
        EXPECT_EQ(files->ConvertText(c.kind, converted), KRNoErr) << c.kind;
        EXPECT_EQ(KFText(converted), c.out) << c.kind;
    }
    TKRDynamicString unchanged("Same");
    EXPECT_EQ(files->ConvertText(5, unchanged), KRErrInvalidArgument);
    EXPECT_EQ(KFText(unchanged), "Same");
}

// A press as the script gives it: button reads in order, positions in order (the first
// is where the press starts); one tick passes at every read of the clock.
struct PressCase {
    const char* name;
    std::vector<bool> buttons;
    std::vector<TKRPoint> positions;
    bool held, click, drag;
};

TEST_F(ShServices, PressesAreToldApartByTimeAndTheOnePixelSquare)
{
    KRScriptedInput input;
    const TKRPoint at(100, 100);
    const std::vector<bool> down(60, true);
    std::vector<bool> releasedAt9(9, true), releasedAt10(10, true);
    releasedAt9.push_back(false);
    releasedAt10.push_back(false);
    // The forty-first poll would see the move; the time has run out by then.
    std::vector<TKRPoint> movedLate(41, at);
    movedLate.push_back(TKRPoint(100, 101));
    const PressCase cases[] = {
        {"held 41 ticks in place", down, {at}, true, false, false},
        {"released at 9 ticks", releasedAt9, {at}, false, true, false},
        {"released at 10 ticks", releasedAt10, {at}, false, false, false},
        {"out at 5", down, {at, at, at, at, at, TKRPoint(101, 100)}, false, false, true},
        {"up and left stays in", down, {at, TKRPoint(99, 99)}, true, false, false},
        {"out after the time", down, movedLate, true, false, false},
    };
    IShInputServices* inputs = gShInputServices;
    for (const PressCase& c : cases) {
        const std::function<bool()> asks[] = {[&] { return inputs->IsHeldInPlace(); },
                                              [&] { return inputs->IsClick(); },
                                              [&] { return inputs->IsDragStart(); }};
        const bool expected[] = {c.held, c.click, c.drag};
        for (int i = 0; i < 3; ++i) {
            input.now = 0;
            input.tickStep = 1;
            input.buttonReads = input.positionReads = 0;
            input.buttons = c.buttons;
            input.positions = c.positions;
            EXPECT_EQ(asks[i](), expected[i]) << c.name << ", question " << i;
        }
    }

    // The extra modifier answers at once: not held, a click, no drag.
    KRModifierState extra;
    extra.reserved = 1;
    input.modifiers = {extra};
    input.buttons = down;
    input.buttonReads = 0;
    EXPECT_EQ(inputs->GetExtraModifier(), 1);
    EXPECT_FALSE(inputs->IsHeldInPlace());
    EXPECT_TRUE(inputs->IsClick());
    EXPECT_FALSE(inputs->IsDragStart());
    EXPECT_EQ(input.buttonReads, 0) << "the mouse was not watched";
}

TEST_F(ShServices, TheModifierBytes)
{
    KRScriptedInput input;
    IShInputServices* inputs = gShInputServices;
    const struct {
        uint8_t control, shift, alt;
        uint16_t controlAnswer;
    } cases[] = {{1, 0, 0, 0x0001}, {0, 1, 0, 0x0100}, {1, 1, 1, 0x0101}, {0, 0, 1, 0}};
    for (const auto& c : cases) {
        KRModifierState state;
        state.control = c.control;
        state.shift = c.shift;
        state.alt = c.alt;
        input.modifiers = {state};
        EXPECT_EQ(inputs->IsControlDown(), c.controlAnswer);
        EXPECT_EQ(inputs->IsShiftDown(), c.shift);
        EXPECT_EQ(inputs->IsAltDown(), c.alt);
        EXPECT_EQ(inputs->GetExtraModifier(), 0);
    }
}

TEST_F(ShServices, APostedComponentActionRunsThroughTheHistoryAndUndoes)
{
    Log log;
    TKRCountedPtr<ShTestComponentAction> action;
    TKRCountedPtrOut<ShTestComponentAction>(&action).AdoptNew(new ShTestComponentAction(log));
    TKRCountedPtr<TKFActionResponder> responder;
    TKRCountedPtrOut<TKFActionResponder>(&responder).AdoptNew(new TKFActionResponder);
    IShInputServices* inputs = gShInputServices;
    EXPECT_EQ(inputs->PostComponentAction(nullptr, 7, responder), 1);
    EXPECT_EQ(inputs->PostComponentAction(action, 7, responder), KRNoErr);
    EXPECT_TRUE(log.empty()) << "posted, not done";
    app->RunDeferredActions();
    EXPECT_EQ(log, (Log{"do", "notify 0"}));
    ASSERT_EQ(responder->CountHistory(), 1u);
    responder->UndoOrRedo(KFUndoCommand);
    EXPECT_EQ(log, (Log{"do", "notify 0", "undo", "notify 1"}));
    responder->Disconnect();
    EXPECT_EQ(action->GetRefCount(), 1u);
}

} // namespace shservicestest
