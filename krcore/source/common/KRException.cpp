/*
 * Carries an error code, an optional source position and an optional message, and turns several
 * runtime failures into such exceptions. The message has one owner at a time: copying or assigning
 * moves it to the new object and leaves the old one without, and the last holder deletes it.
 * KRGetErrorTextIndex separately maps codes to entries in the error string list.
 */
#include "KRException.h"

#include "KRString.h"

// A line means nothing without its file, so fLine is 0 when sourceFile is null. The file name is
// kept as a pointer and must stay valid.
TKRException::TKRException(KRErr code, const char* sourceFile, int32_t line)
    : fCode(code), fSourceFile(sourceFile), fLine(sourceFile ? line : 0), fMessage(nullptr)
{
}

TKRException::TKRException(KRErr code, TKRString* message, const char* sourceFile, int32_t line)
    : fCode(code), fSourceFile(sourceFile), fLine(sourceFile ? line : 0), fMessage(message)
{
}

TKRException::TKRException(const TKRException& other)
    : fCode(other.fCode), fSourceFile(other.fSourceFile), fLine(other.fLine),
      fMessage(other.fMessage)
{
    // Taking the message away from a const object needs fMessage to be mutable. Without this line
    // both destructors would delete it.
    other.fMessage = nullptr;
}

TKRException& TKRException::operator=(const TKRException& other)
{
    // On self-assignment the message would be deleted and then kept, hence the test.
    if (this != &other) {
        delete fMessage;
        fCode = other.fCode;
        fSourceFile = other.fSourceFile;
        fLine = other.fLine;
        fMessage = other.fMessage;
        other.fMessage = nullptr;
    }
    return *this;
}

TKRException::~TKRException() { delete fMessage; }

const char* TKRException::GetSourceFile() const { return fSourceFile; }

void KRThrow(KRErr code, const char* sourceFile, int32_t line)
{
    throw TKRException(code, sourceFile, line);
}

// The exception takes over message, so it must come from new and the caller must not delete it.
void KRThrow(KRErr code, TKRString* message, const char* sourceFile, int32_t line)
{
    throw TKRException(code, message, sourceFile, line);
}

void KRPureVirtualCalled() { throw TKRException(KRErrPureVirtualCall); }

// The run time calls this for a pure virtual call.
extern "C" void __cxa_pure_virtual() { KRPureVirtualCalled(); }

void KRTranslateStructuredException(uint32_t systemCode, void*)
{
    // Returning without a throw leaves a breakpoint to the system's own handling.
    if (systemCode == KRSystemBreakpointCode)
        return;
    throw TKRException(KRErrSystemException);
}

void KRTerminateHandler()
{
    throw TKRException(KRErrSystemException, KRTerminateHandlerFile, KRTerminateHandlerLine);
}

void KRInvalidParameterHandler(const wchar_t*, const wchar_t*, const wchar_t*, unsigned int,
                               uintptr_t)
{
}

int KRGetErrorTextIndex(KRErr code)
{
    struct Entry {
        uint32_t code;
        int index;
    };
    static const Entry kIndexes[] = {
        {0x80010002, 1},  {0x80010004, 2},  {0x80010005, 3},  {0x80010006, 4},
        {0x80010009, 5},  {0x8001000A, 6},  {0x8001000B, 32}, {0x80010022, 11},
        {0x80010024, 12}, {0x80010026, 13}, {0x80010027, 14}, {0x8001002A, 15},
        {0x8001002B, 16}, {0x8001002D, 17}, {0x8001002E, 18}, {0x8001002F, 19},
        {0x80010031, 20}, {0x80010032, 10}, {0x80010035, 21}, {0x80010036, 22},
        {0x80010041, 7},  {0x80010066, 24}, {0x8001006C, 8},  {0x80010080, 25},
        {0x800100C0, 23}, {0x800101EA, 9},  {0x80017536, 26}, {0x80017537, 27},
        {0x80017538, 28}, {0x80017539, 29}, {0x8001753A, 4},  {0x8001753B, 30},
    };
    // Compared as unsigned because these codes have the top bit set. Several codes may share a
    // text: 0x80010006 and 0x8001753A both give 4. Indexes do not follow code order, as 0x8001000B
    // gives 32.
    for (const Entry& e : kIndexes)
        if (e.code == static_cast<uint32_t>(code))
            return e.index;
    return 31;
}
