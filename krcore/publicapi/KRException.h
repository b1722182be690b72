// The one exception type of the system: an error code, where it was raised and an
// optional message that describes this occurrence. Thrown by value, caught by
// reference at the boundaries (action performing, the event loop, start-up and run,
// cooperative threads and workers).
#pragma once

#include <cstdint>

#include "KRErrors.h"
#include "KRObject.h"

class TKRString;

class TKRException : public TKRObject {
public:
    explicit TKRException(KRErr code, const char* sourceFile = nullptr, int32_t line = 0);
    // Takes ownership of message.
    TKRException(KRErr code, TKRString* message, const char* sourceFile, int32_t line);
    // Copying hands the message over: exactly one exception owns it.
    TKRException(const TKRException& other);
    TKRException& operator=(const TKRException& other);
    ~TKRException();

    KRErr GetCode() const { return fCode; }
    virtual const char* GetSourceFile() const;
    int32_t GetLine() const { return fLine; }
    TKRString* GetMessage() const { return fMessage; }

private:
    KRErr fCode;
    const char* fSourceFile;
    int32_t fLine;
    mutable TKRString* fMessage;
};

// Raise with the caller's source file and line.
[[noreturn]] void KRThrow(KRErr code, const char* sourceFile, int32_t line);
[[noreturn]] void KRThrow(KRErr code, TKRString* message, const char* sourceFile, int32_t line);
#define KR_THROW(code) KRThrow((code), __FILE__, __LINE__)
#define KR_THROW_MESSAGE(code, message) KRThrow((code), (message), __FILE__, __LINE__)
// Raise code when the condition does not hold.
#define KR_REQUIRE(condition, code)                                                            \
    do {                                                                                       \
        if (!(condition))                                                                      \
            KR_THROW(code);                                                                    \
    } while (0)

// The body of every pure virtual operation: throws KRErrPureVirtualCall.
[[noreturn]] void KRPureVirtualCalled();

// Structured system exceptions: a breakpoint (0x80000003) is left to the system
// (the function returns); every other one is thrown as KRErrSystemException.
constexpr uint32_t KRSystemBreakpointCode = 0x80000003;
void KRTranslateStructuredException(uint32_t systemCode, void* exceptionInformation);

// Installed as the terminate handler: throws KRErrSystemException.
[[noreturn]] void KRTerminateHandler();
constexpr const char* KRTerminateHandlerFile = "krcore/source/common/KRException";
constexpr int32_t KRTerminateHandlerLine = 52;

// The run time's invalid-parameter handler: returns, so the call that met the bad
// parameter gives its error value back and the program goes on.
void KRInvalidParameterHandler(const wchar_t* expression, const wchar_t* function,
                               const wchar_t* file, unsigned int line, uintptr_t reserved);

// With true: error mode without critical-error boxes, the terminate and
// invalid-parameter handlers. With false: puts back what was there before.
void KRInstallExceptionHandlers(bool install);
