/*
 * Checks the error codes and their text indexes, then how TKRException carries a code, a place and
 * a message, and last the handlers that turn system failures into that exception. Who owns a
 * message is followed by counting its deletions: copies and assignments hand it on, so one
 * exception at a time holds it. The handler tests switch process-wide handlers off and on again
 * and must end with them installed, since other tests expect the state that the program's start-up
 * made.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <initializer_list>

#include "KRException.h"
#include "KRPagedArray.h"
#include "KRString.h"
#include "KRTokenValues.h"
#include "support/StreamTestSupport.h"

namespace {

struct TextIndexCase {
    uint32_t code;
    int index;
};

// Index 31 is also the answer for values such as 0, 1 and 1000 and for the sum 0x80010103 in the
// last row. Indexes are not unique: 0x8001753A shares 4 with 0x80010006, so a code cannot be found
// back from its index.
const TextIndexCase kTextIndexes[] = {
    {0x80010001, 31}, {0x80010002, 1},  {0x80010003, 31}, {0x80010004, 2},
    {0x80010005, 3},  {0x80010006, 4},  {0x80010009, 5},  {0x8001000A, 6},
    {0x8001000B, 32}, {0x8001000E, 31}, {0x80010022, 11}, {0x80010024, 12},
    {0x80010026, 13}, {0x80010027, 14}, {0x8001002A, 15}, {0x8001002B, 16},
    {0x8001002D, 17}, {0x8001002E, 18}, {0x8001002F, 19}, {0x80010031, 20},
    {0x80010032, 10}, {0x80010035, 21}, {0x80010036, 22}, {0x80010037, 31},
    {0x80010041, 7},  {0x80010057, 31}, {0x80010066, 24}, {0x8001006C, 8},
    {0x80010080, 25}, {0x80010081, 31}, {0x800100C0, 23}, {0x800100C2, 31},
    {0x800100C4, 31}, {0x800100C6, 31}, {0x800101EA, 9},  {0x80014001, 31},
    {0x80014002, 31}, {0x80014003, 31}, {0x80014004, 31}, {0x80014005, 31},
    {0x80017536, 26}, {0x80017537, 27}, {0x80017538, 28}, {0x80017539, 29},
    {0x8001753A, 4},  {0x8001753B, 30}, {0x80040001, 31}, {0x80040002, 31},
    {0, 31},          {0xFFFFFFFF, 31}, {0xFFFFFFFE, 31}, {0xFFFFFFFA, 31},
    {1, 31},          {5, 31},          {1000, 31},       {1028, 31},
    {1032, 31},       {0x80010003 + 0x100, 31},
};

TEST(ErrorCodes, EveryCodeHasItsTextIndex)
{
    for (const TextIndexCase& c : kTextIndexes)
        EXPECT_EQ(KRGetErrorTextIndex(KRCode(c.code)), c.index) << std::hex << c.code;
}

TEST(ErrorCodes, NamedConstantsHaveTheirValues)
{
    // Codes are signed, so 0x80010002 is held as -2147418110. The cast brings back the unsigned
    // form the constants are written in.
    EXPECT_EQ(static_cast<uint32_t>(KRErrOutOfMemory), 0x80010002u);
    EXPECT_EQ(static_cast<uint32_t>(KRErrBadFormat), 0x80010024u);
    EXPECT_EQ(static_cast<uint32_t>(KRErrSilent), 0x80010080u);
    EXPECT_EQ(static_cast<uint32_t>(KRErrCancelled), 0x800101EAu);
    EXPECT_EQ(static_cast<uint32_t>(KRErrClassNotRegistered), 0x8001753Bu);
    EXPECT_LT(KRErrFailed, 0) << "family codes are negative as signed values";
}

TEST(ErrorCodes, OnlyZeroAndSilentAreNeverShown)
{
    EXPECT_TRUE(KRIsSilentError(0));
    EXPECT_TRUE(KRIsSilentError(KRErrSilent));
    // A cancelled action has a code of its own and does not count as silent, so code that wants no
    // alert for it has to use KRErrSilent.
    EXPECT_FALSE(KRIsSilentError(KRErrCancelled));
    EXPECT_FALSE(KRIsSilentError(KRErrGeneric));
}

// A message whose destruction is counted.
class CountedMessage : public TKRString15 {
public:
    // The counter must outlive the message, which an exception deletes through the base's virtual
    // destructor.
    explicit CountedMessage(int* deaths) : fDeaths(deaths) {}
    ~CountedMessage() override { ++*fDeaths; }

private:
    int* fDeaths;
};

TEST(Exception, WithoutFileHasLineZero)
{
    TKRException e(KRErrBadParameter, nullptr, 77);
    EXPECT_EQ(e.GetCode(), KRErrBadParameter);
    EXPECT_EQ(e.GetSourceFile(), nullptr);
    EXPECT_EQ(e.GetLine(), 0);
    EXPECT_EQ(e.GetMessage(), nullptr);
}

TEST(Exception, RaiseHelperRecordsFileAndLine)
{
    // Counts from this line to the raise two lines below. A line put in between makes the check
    // fail.
    const int expectedLine = __LINE__ + 2;
    try {
        KR_THROW(KRErrBadParameter);
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        ASSERT_NE(e.GetSourceFile(), nullptr);
        // Looks for the name inside the path, so folders in front of it do not matter here.
        EXPECT_NE(std::strstr(e.GetSourceFile(), "KRExceptionTest.cpp"), nullptr);
        EXPECT_EQ(e.GetLine(), expectedLine);
        // Leaving the handler normally would run on into the FAIL below.
        return;
    }
    FAIL() << "nothing was thrown";
}

// Where an error was raised is named from the project's root, whatever folder the
// build ran in: in a library source, in a header's inline code and in this file.
TEST(Exception, RaisesNameTheirSourceFromTheProjectsRoot)
{
    struct Case {
        const char* source;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*raise)();
    };
    const Case cases[] = {
        {"krcore/source/common/KRTokenValues.cpp",
         [] { KRRequireReadableTokenCode(0x41274243); }}, // 'A'BC' holds a quote
        {"krcore/publicapi/KRPagedArray.h",
         [] { TKRPagedArray<int32_t>(0, 4, 2, 1).RemoveLast(); }},
        {"tests/krcore/KRExceptionTest.cpp", [] { KR_THROW(KRErrFailed); }},
    };
    for (const Case& c : cases) {
        const RaisedError raised = Raised(c.raise);
        EXPECT_NE(raised.code, KRNoErr) << c.source;
        // The whole path must match here, unlike the search for the bare name in the test above.
        EXPECT_EQ(raised.source, c.source);
        EXPECT_GT(raised.line, 0) << c.source;
    }
}

TEST(Exception, RequireThrowsOnlyWhenTheConditionFails)
{
    EXPECT_NO_THROW(KR_REQUIRE(1 + 1 == 2, KRErrBadParameter));
    try {
        KR_REQUIRE(1 + 1 == 3, KRErrBadFormat);
        // Reports by returning from the test rather than by throwing, so the handler below does
        // not take it for the expected exception.
        FAIL() << "nothing was thrown";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadFormat);
        EXPECT_GT(e.GetLine(), 0);
    }
}

TEST(Exception, CopyHandsTheMessageOver)
{
    int deaths = 0;
    {
        TKRException original(KRErrSystem, new CountedMessage(&deaths), "here.cpp", 12);
        TKRString* message = original.GetMessage();
        // The copy takes the message pointer and leaves null behind. Were both to keep it, both
        // destructors would delete it and the count would reach 2. Code, file and line are copied
        // and stay valid in the original.
        TKRException copy(original);
        EXPECT_EQ(original.GetMessage(), nullptr);
        EXPECT_EQ(copy.GetMessage(), message);
        EXPECT_EQ(copy.GetCode(), KRErrSystem);
        EXPECT_STREQ(copy.GetSourceFile(), "here.cpp");
        EXPECT_EQ(copy.GetLine(), 12);
        EXPECT_EQ(original.GetLine(), 12);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(Exception, AssignmentHandsOverAndDropsTheOldMessage)
{
    int firstDeaths = 0, secondDeaths = 0;
    {
        TKRException a(KRErrFailed, new CountedMessage(&firstDeaths), nullptr, 0);
        TKRException b(KRErrSystem, new CountedMessage(&secondDeaths), nullptr, 0);
        // The message a held before is deleted during the assignment, so its count is 1 here and
        // not first at the end of the block.
        a = b;
        EXPECT_EQ(firstDeaths, 1) << "the replaced message belongs to nobody else";
        EXPECT_EQ(b.GetMessage(), nullptr);
        EXPECT_EQ(a.GetCode(), KRErrSystem);
        // An assignment that deleted the old message before looking at its source would lose it
        // here.
        a = a;
        EXPECT_NE(a.GetMessage(), nullptr) << "self-assignment keeps the message";
    }
    EXPECT_EQ(firstDeaths, 1);
    EXPECT_EQ(secondDeaths, 1);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcatch-value"
TEST(Exception, ThrowAndCatchKeepOneOwner)
{
    int deaths = 0;
    try {
        try {
            // The message travels through the thrown object, a handler by reference and a rethrow,
            // and then into the copy made by the outer handler. It must still be alive there and
            // be deleted once after it.
            KR_THROW_MESSAGE(KRErrSystem, new CountedMessage(&deaths));
        } catch (TKRException& e) {
            EXPECT_NE(e.GetMessage(), nullptr);
            throw;
        }
    } catch (TKRException e) { // NOLINT: by value on purpose, one more copy
        EXPECT_NE(e.GetMessage(), nullptr);
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);
}
#pragma GCC diagnostic pop

// Calls a pure virtual operation from the base constructor, where the object's
// table is still the base's. The call goes through a function the optimiser may not
// analyse, so that it cannot see the dynamic type and drop the call as undefined.
} // namespace

// Outside the unnamed namespace: there the optimiser knows every derived class and
// turns the call into the only override.
class PureBase;
// Volatile, so that the pointer read back in the constructor is not known to be the object under
// construction.
PureBase* volatile g_pureTarget = nullptr;
// Declared ahead of the class because the constructor calls it, and defined after it because the
// body needs the complete type.
__attribute__((noipa)) void CallPureOf(PureBase* object);

class PureBase {
public:
    PureBase()
    {
        g_pureTarget = this;
        CallPureOf(g_pureTarget);
    }
    virtual ~PureBase() = default;
    virtual void Pure() = 0;
};

__attribute__((noipa)) void CallPureOf(PureBase* object) { object->Pure(); }

class PureDerived : public PureBase {
public:
    // Lets the class be instantiated. The base constructor makes its call before this override is
    // in place.
    void Pure() override {}
};

namespace {

TEST(Exception, PureVirtualCallThrows)
{
    try {
        // Constructing the object is the whole test: the exception leaves the base constructor, so
        // d never comes to exist.
        PureDerived d;
        FAIL() << "the pure call returned";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrPureVirtualCall);
        EXPECT_EQ(e.GetSourceFile(), nullptr);
    }
    EXPECT_THROW(KRPureVirtualCalled(), TKRException);
}

TEST(Exception, TranslatorLeavesBreakpointsAlone)
{
    EXPECT_NO_THROW(KRTranslateStructuredException(KRSystemBreakpointCode, nullptr));
    // These are the Windows codes for an access violation, an integer division by zero and a stack
    // overflow. All three come out as the same error without a source file.
    for (uint32_t code : {0xC0000005u, 0xC0000094u, 0xC00000FDu}) {
        try {
            KRTranslateStructuredException(code, nullptr);
            FAIL() << std::hex << code;
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), KRErrSystemException);
            EXPECT_EQ(e.GetSourceFile(), nullptr);
        }
    }
}

TEST(Exception, TerminateHandlerThrowsWithItsPlace)
{
    try {
        KRTerminateHandler();
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrSystemException);
        // The name is compared as a literal without a file extension, and the line as a fixed
        // number. A place taken from __FILE__ would not match.
        EXPECT_STREQ(e.GetSourceFile(), "krcore/source/common/KRException");
        EXPECT_EQ(e.GetLine(), 52);
    }
}

TEST(Exception, InstalledTerminateHandlerIsOurs)
{
    // The test program's start-up installed the handlers.
    EXPECT_EQ(std::get_terminate(), &KRTerminateHandler);
    KRInstallExceptionHandlers(false);
    EXPECT_NE(std::get_terminate(), &KRTerminateHandler);
    // Put back for the tests that run after this one in the same process.
    KRInstallExceptionHandlers(true);
    EXPECT_EQ(std::get_terminate(), &KRTerminateHandler);
}

TEST(Exception, InvalidParameterHandlerIsInstalledWhereTheRunTimeHasOne)
{
    using Handler = void(__cdecl*)(const wchar_t*, const wchar_t*, const wchar_t*, unsigned int,
                                   uintptr_t);
    using Getter = Handler(__cdecl*)();
    // Looked up by name at run time, since not every C run time exports the function and a direct
    // call might not link.
    Getter get = nullptr;
    // GetModuleHandleA finds modules that are already loaded and loads none, so a run time the
    // program does not use is passed over.
    for (const char* name : {"ucrtbase.dll", "msvcrt.dll"})
        if (HMODULE m = GetModuleHandleA(name))
            if (FARPROC f = GetProcAddress(m, "_get_invalid_parameter_handler")) {
                get = reinterpret_cast<Getter>(reinterpret_cast<void*>(f));
                break;
            }
    if (!get)
        GTEST_SKIP() << "this run time has no invalid-parameter handler";
    EXPECT_NE(get(), nullptr);
    KRInstallExceptionHandlers(false);
    EXPECT_EQ(get(), nullptr);
    KRInstallExceptionHandlers(true);
    EXPECT_NE(get(), nullptr);
}

} // namespace
