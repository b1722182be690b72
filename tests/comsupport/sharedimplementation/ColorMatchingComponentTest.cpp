/*
 * Exercises a component that passes thirteen colour-matching operations on to an engine obtained
 * from its implementation. The fixture registers a class from a copied test module, attaches that
 * class to a component, and leaves an unrelated resource file current. A recording engine then
 * notes what reaches it and which resource file is current at that moment. The tests compare those
 * notes with the call made, and check that the caller's file is current again after normal
 * returns, failures and exceptions. The last test follows the engine's lifetime as implementations
 * are replaced, removed or dropped with the component.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KRException.h"
#include "KRPixelBufferInfo.h"
#include "KRResourceFile.h"
#include "componentserver/ComponentClass.h"
#include "componentserver/ComponentModule.h"
#include "componentserver/ComponentServer.h"
#include "comsupport/ComponentTestSupport.h"
#include "sharedimplementation/ColorMatchingComponent.h"
#include "sharedimplementation/ShModuleServices.h"
#include "support/KRTempFolder.h"

namespace colormatchingcomponenttest {

using Texts = std::vector<std::string>;

constexpr KRTestGuid kInterface = {
    0x0F4D8A13, 0x27C6, 0x4E9B, {0x8D, 0x52, 0xA1, 0x3E, 0x6B, 0x07, 0xF9, 0x2C}};
constexpr KRTestGuid kClass = {
    0x6C1B2E40, 0x93A7, 0x4D25, {0xB1, 0x0E, 0x52, 0x7F, 0x3A, 0x90, 0xC4, 0x18}};

// Buffers are compared by identity: the text holds the pointer itself, so the engine never has to
// read the structure behind it.
std::string Address(const void* p)
{
    char text[24];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
}

// The test's engine: notes each call with its arguments and the current resource file,
// answers the status it is given, and throws when asked to.
class TestEngine final : public IColorMatchingEngine {
public:
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        // Only the engine's own interface id is recognised; a request for another id is refused.
        if (id == IID_IColorMatchingEngine)
            return KRAnswerInterface<IColorMatchingEngine>(slot, this);
        return KRRefuseInterface(slot);
    }
    uint32_t AddRef() override { return ++count; }
    uint32_t Release() override
    {
        // The remaining count is copied first because count is a member and no longer exists once
        // the object has deleted itself.
        const uint32_t left = --count;
        if (left == 0) {
            ++deleted;
            delete this;
        }
        return left;
    }

    KRErr ConvertPixels(const TKRPixelBufferInfo* source,
                        const TKRPixelBufferInfo* destination) override
    {
        return Note("ConvertPixels " + Address(source) + " " + Address(destination));
    }
    // The table of operations has no entry for the five reserved slots. They still record their
    // names, so a call that lands in one of them by mistake shows up as the wrong note.
    KRErr ReservedA() override { return Note("ReservedA"); }
    KRErr ReservedB() override { return Note("ReservedB"); }
    KRErr ReservedC() override { return Note("ReservedC"); }
    KRErr ReservedD() override { return Note("ReservedD"); }
    KRErr ReservedE() override { return Note("ReservedE"); }
    KRErr CheckGamut(const TKRPixelBufferInfo* source, const TKRPixelBufferInfo* mask) override
    {
        return Note("CheckGamut " + Address(source) + " " + Address(mask));
    }
    KRErr SetProfileTextA(const char* text) override { return Note("TextA " + std::string(text)); }
    KRErr SetProfileTextB(const char* text) override { return Note("TextB " + std::string(text)); }
    KRErr SetProfileTextC(const char* text) override { return Note("TextC " + std::string(text)); }
    KRErr SetProfileTextD(const char* text) override { return Note("TextD " + std::string(text)); }
    KRErr SetValueA(int32_t v) override { return Note("ValueA " + std::to_string(v)); }
    KRErr SetValueB(int32_t v) override { return Note("ValueB " + std::to_string(v)); }
    KRErr SetValueC(int32_t v) override { return Note("ValueC " + std::to_string(v)); }
    KRErr SetValueD(int32_t v) override { return Note("ValueD " + std::to_string(v)); }
    KRErr SetValueE(int32_t v) override { return Note("ValueE " + std::to_string(v)); }
    KRErr SetValueF(int32_t v) override { return Note("ValueF " + std::to_string(v)); }
    KRErr SetValueG(int32_t v) override { return Note("ValueG " + std::to_string(v)); }

    // Starts at one for the reference held by whoever creates the engine; SetImplementation takes
    // that reference over.
    uint32_t count = 1;
    KRErr answer = 0;
    // 1: a TKRException of throwCode; 2: something else.
    int throwKind = 0;
    KRErr throwCode = 0;
    Texts calls;
    std::string currentFile;
    // Shared by the engines because it must still be readable after an instance is gone. SetUp
    // resets it, so each test counts from zero.
    static inline int deleted = 0;

private:
    // Private, so an engine cannot be put on the stack or deleted directly; its life ends through
    // Release.
    ~TestEngine() = default;
    KRErr Note(const std::string& call)
    {
        // The call and the current file are recorded before anything is thrown, so the exception
        // test can still check the state the engine saw.
        calls.push_back(call);
        currentFile = KRCurrentResourcePath();
        if (throwKind == 1)
            KR_THROW(throwCode);
        if (throwKind == 2)
            throw 7;
        return answer;
    }
};

// An implementation without the engine's interface.
class NoEngine final : public IKRUnknown {
public:
    KRErr QueryInterface(const KRInterfaceId&, void* slot) override
    {
        // Refusing every request gives the component an implementation that is present but yields
        // no engine, a different case from having no implementation at all.
        return KRRefuseInterface(slot);
    }
    uint32_t AddRef() override { return ++fCount; }
    uint32_t Release() override
    {
        const uint32_t left = --fCount;
        if (left == 0)
            delete this;
        return left;
    }

private:
    ~NoEngine() = default;
    uint32_t fCount = 1;
};

// One row of the operation table: the name labels failures, call runs the operation on a
// component, and noted is the exact text TestEngine must record for it.
struct Operation {
    const char* name;
    std::function<KRErr(TColorMatchingComponent&)> call;
    std::string noted; // what the engine notes
};

// Only their addresses matter, so they stay zeroed. Being globals, they can be used by the lambdas
// without a capture.
TKRPixelBufferInfo gSource{}, gDestination{};

// Arguments differ between operations of the same kind, so a call forwarded to a neighbouring
// method gives the wrong note. The negative and extreme numbers show that the full signed 32-bit
// range gets through: INT32_MIN must arrive as -2147483648.
std::vector<Operation> TheThirteen()
{
    const std::string buffers = Address(&gSource) + " " + Address(&gDestination);
    return {
        {"ConvertPixels", [](auto& c) { return c.ConvertPixels(&gSource, &gDestination); },
         "ConvertPixels " + buffers},
        {"CheckGamut", [](auto& c) { return c.CheckGamut(&gSource, &gDestination); },
         "CheckGamut " + buffers},
        {"SetProfileTextA", [](auto& c) { return c.SetProfileTextA("C:\\a.icm"); },
         "TextA C:\\a.icm"},
        {"SetProfileTextB", [](auto& c) { return c.SetProfileTextB("b"); }, "TextB b"},
        {"SetProfileTextC", [](auto& c) { return c.SetProfileTextC("c"); }, "TextC c"},
        {"SetProfileTextD", [](auto& c) { return c.SetProfileTextD("d"); }, "TextD d"},
        {"SetValueA", [](auto& c) { return c.SetValueA(1); }, "ValueA 1"},
        {"SetValueB", [](auto& c) { return c.SetValueB(-2); }, "ValueB -2"},
        {"SetValueC", [](auto& c) { return c.SetValueC(3); }, "ValueC 3"},
        {"SetValueD", [](auto& c) { return c.SetValueD(INT32_MIN); }, "ValueD -2147483648"},
        {"SetValueE", [](auto& c) { return c.SetValueE(5); }, "ValueE 5"},
        {"SetValueF", [](auto& c) { return c.SetValueF(6); }, "ValueF 6"},
        {"SetValueG", [](auto& c) { return c.SetValueG(INT32_MAX); }, "ValueG 2147483647"},
    };
}

// A colour-matching component of a class in the test module, whose resource file
// Module.dat lies beside it; another file is current outside the calls.
class ColorMatching : public testing::Test {
protected:
    // The order matters: the module copy and its Module.dat must be on disk before the module
    // opens its resource file, and the scan must run before the class can be looked up. The
    // unrelated file is made current last, so that the setup itself cannot leave the class's file
    // current.
    void SetUp() override
    {
        KRStartResourceFiles();
        TestEngine::deleted = 0;
        fServer = KRCreateComponentServer();
        const std::string path = KRCopyTestModule(fTmp, "Module.dll");
        ResourceFileBuilder records;
        KRTestCOMP comp;
        // The scan registers the class under this family and class id, and FindClass below must
        // ask for the same pair.
        comp.familyId = FourCC("cmat");
        comp.classId = FourCC("Test");
        comp.name = "Matching";
        comp.classVersion = 1;
        records.Add(FourCC("COMP"), 128, KRCOMPBytes(comp));
        records.Add(FourCC("GUID"), 128, KRGuidResourceBytes(kInterface, kClass));
        const std::vector<uint8_t> image = records.Build();
        ASSERT_TRUE(KRWriteWholeFile(fTmp / "Module.dat", std::string(image.begin(), image.end())));
        ShMakeModuleFromFile(fModule, path.c_str(), true);
        auto* module = static_cast<TComponentModule*>(fModule.Get());
        fServer->ScanCOMPResources(module, nullptr, module->OpenResourceFile(), nullptr, 0, nullptr,
                                   nullptr);
        fClass = fServer->FindClass(FourCC("cmat"), FourCC("Test"));
        // A fatal failure here makes the framework skip the test body, so no test runs with a null
        // class record; TearDown still runs.
        ASSERT_NE(fClass, nullptr);
        ResourceFileBuilder elsewhere;
        fOther = std::make_unique<KRScopedResourceImage>(fTmp / "other.rsrc", elsewhere.Build());
        // With a file other than the class's own current, a test can tell both that a call
        // switched files and that it switched back.
        KRSetCurrentResourceFile(fOther->Get());
        TColorMatchingComponent::Create(fComponent);
        fComponent->SetClassRecord(fClass);
    }
    void TearDown() override
    {
        // The component goes first, while the server, its class record and the module still exist.
        // The library is freed last, yet before the temporary folder holding it is destroyed,
        // since members are destroyed only after TearDown.
        fComponent = nullptr;
        KRDeleteComponentServer();
        fModule = nullptr;
        fOther.reset();
        KRFreeLoadedLibrary(fTmp / "Module.dll");
    }
    TColorMatchingComponent& Component()
    {
        // The downcast holds because SetUp creates the component through
        // TColorMatchingComponent::Create.
        return *static_cast<TColorMatchingComponent*>(fComponent.Get());
    }
    // A new engine handed to the component, which adopts its first reference.
    TestEngine* GiveEngine()
    {
        // The pointer returned is borrowed: it stays valid only until the component gets another
        // implementation or is itself released, unless the test adds a reference.
        auto* engine = new TestEngine;
        fComponent->SetImplementation(engine);
        return engine;
    }

    KRTempFolder fTmp;
    KRRecordedAlerts fAlerts;
    TComponentServer* fServer = nullptr;
    TKRCountedPtr<IComponentModule> fModule;
    TComponentClass* fClass = nullptr;
    std::unique_ptr<KRScopedResourceImage> fOther;
    TKRCountedPtr<TComponent> fComponent;
};

TEST_F(ColorMatching, WithoutAnEngineEveryOperationAnswersNoImplementation)
{
    // The pass without an implementation has to come first, because the one set in the second pass
    // stays with the component.
    for (bool withOtherImplementation : {false, true}) {
        SCOPED_TRACE(withOtherImplementation ? "an implementation without the engine" : "none");
        if (withOtherImplementation)
            fComponent->SetImplementation(new NoEngine);
        EXPECT_EQ(Component().GetEngine(), nullptr);
        for (const Operation& op : TheThirteen()) {
            EXPECT_EQ(op.call(Component()), KRErrNoImplementation) << op.name;
            // The caller's file must remain current even when there is no engine to forward to.
            EXPECT_EQ(KRGetCurrentResourceFile(), fOther->Get()) << op.name;
        }
    }
}

TEST_F(ColorMatching, EachOperationForwardsItsArgumentsAndStatusWithTheClassesFileCurrent)
{
    TestEngine* engine = GiveEngine();
    ASSERT_EQ(Component().GetEngine(), engine);
    // Kept without a reference of its own: the component's one is the only one.
    EXPECT_EQ(engine->count, 1u);
    // The first operation returns this large positive status and the second KRErrNotImplemented.
    // While the value is not above zero, each later operation gets one more than the last, so a
    // fixed or remembered status would not match.
    KRErr answer = 0x7FFF0000;
    for (const Operation& op : TheThirteen()) {
        SCOPED_TRACE(op.name);
        // Notes from the previous operation are dropped so that they cannot satisfy the checks
        // below. The comparison with a one-element list also proves that the engine was called
        // exactly once.
        engine->calls.clear();
        engine->currentFile.clear();
        engine->answer = answer;
        EXPECT_EQ(op.call(Component()), answer);
        EXPECT_EQ(engine->calls, Texts{op.noted});
        EXPECT_EQ(engine->currentFile, fTmp / "Module.dat");
        EXPECT_EQ(KRGetCurrentResourceFile(), fOther->Get());
        // Failures come back unchanged too.
        answer = answer > 0 ? KRErrNotImplemented : answer + 1;
    }
    // Checked again after all the operations: a forwarded call that took a reference without
    // giving it back would leave the count above one.
    EXPECT_EQ(engine->count, 1u);
}

TEST_F(ColorMatching, AnEnginesExceptionArrivesWithTheCallersFileCurrentAgain)
{
    TestEngine* engine = GiveEngine();
    engine->throwKind = 1;
    engine->throwCode = KRErrOutOfMemory;
    for (const Operation& op : TheThirteen()) {
        SCOPED_TRACE(op.name);
        engine->currentFile.clear();
        try {
            op.call(Component());
            // Reached only if the call returned normally; without it, an exception swallowed by
            // the component would go unnoticed.
            ADD_FAILURE() << "nothing thrown";
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), KRErrOutOfMemory);
            // The throw happens in Note, so the exception must still name this test's source file.
            // One caught and raised anew by the component would name another place.
            EXPECT_STREQ(e.GetSourceFile(),
                         "tests/comsupport/sharedimplementation/ColorMatchingComponentTest.cpp");
        }
        EXPECT_EQ(engine->currentFile, fTmp / "Module.dat");
        EXPECT_EQ(KRGetCurrentResourceFile(), fOther->Get());
    }
    // Anything else passes through as it is, the scope ended all the same.
    engine->throwKind = 2;
    // The engine throws the integer 7, which is not a TKRException, so restoring the file must not
    // depend on the exception's type.
    EXPECT_THROW(Component().SetValueC(1), int);
    EXPECT_EQ(KRGetCurrentResourceFile(), fOther->Get());
}

TEST_F(ColorMatching, TheEngineFollowsTheImplementationAndGoesWithTheComponent)
{
    GiveEngine();
    TestEngine* second = GiveEngine();
    // The first implementation was released when the second took its place.
    EXPECT_EQ(TestEngine::deleted, 1);
    EXPECT_EQ(Component().GetEngine(), second);
    // Setting null releases the second engine, so its pointer must not be used from here on. The
    // component must also forget its engine, or the next operation would call into a deleted
    // object.
    fComponent->SetImplementation(nullptr);
    EXPECT_EQ(TestEngine::deleted, 2);
    EXPECT_EQ(Component().GetEngine(), nullptr);
    EXPECT_EQ(Component().SetValueA(0), KRErrNoImplementation);

    GiveEngine();
    // Dropping the fixture's reference destroys the component, which releases the third engine.
    // Together with the two before it, that makes three deletions.
    fComponent = nullptr;
    EXPECT_EQ(TestEngine::deleted, 3);
}

} // namespace colormatchingcomponenttest
