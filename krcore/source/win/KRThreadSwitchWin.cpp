// What a cooperative stack switch needs of the system: the thread information
// block words, committed stack memory and the register save, resume and stack
// change, written in i686 assembly since no C++ construct can move the stack.
#include <windows.h>

#include "KRPlatform.h"

namespace {

DWORD g_mainThreadId = 0;

// The block's own address sits at fs:0x18.
NT_TIB* Tib()
{
    NT_TIB* tib;
    asm volatile("movl %%fs:0x18, %0" : "=r"(tib));
    return tib;
}

} // namespace

void KRRecordMainThread() { g_mainThreadId = GetCurrentThreadId(); }

bool KRIsMainThread() { return GetCurrentThreadId() == g_mainThreadId; }

void KRThreadSwitchHook() {}

void* KRGetStackBaseWord() { return Tib()->StackBase; }
void KRSetStackBaseWord(void* value) { Tib()->StackBase = value; }
void* KRGetStackLimitWord() { return Tib()->StackLimit; }
void KRSetStackLimitWord(void* value) { Tib()->StackLimit = value; }
void* KRGetExceptionChainWord() { return Tib()->ExceptionList; }
void KRSetExceptionChainWord(void* value)
{
    Tib()->ExceptionList = static_cast<EXCEPTION_REGISTRATION_RECORD*>(value);
}

// cdecl, leading underscore. Buffer layout: ebp, ebx, esi, edi, esp, eip.
asm(R"(
    .text
    .globl _KRSaveRegisters
    .def _KRSaveRegisters; .scl 2; .type 32; .endef
_KRSaveRegisters:
    movl 4(%esp), %eax
    movl %ebp, 0(%eax)
    movl %ebx, 4(%eax)
    movl %esi, 8(%eax)
    movl %edi, 12(%eax)
    leal 4(%esp), %ecx
    movl %ecx, 16(%eax)
    movl (%esp), %ecx
    movl %ecx, 20(%eax)
    xorl %eax, %eax
    ret

    .globl _KRResumeRegisters
    .def _KRResumeRegisters; .scl 2; .type 32; .endef
_KRResumeRegisters:
    movl 4(%esp), %ecx
    movl 8(%esp), %eax
    movl 0(%ecx), %ebp
    movl 4(%ecx), %ebx
    movl 8(%ecx), %esi
    movl 12(%ecx), %edi
    movl 16(%ecx), %esp
    jmp *20(%ecx)

    .globl _KRContinueOnStack
    .def _KRContinueOnStack; .scl 2; .type 32; .endef
_KRContinueOnStack:
    movl 4(%esp), %eax
    movl 8(%esp), %ecx
    movl 12(%esp), %edx
    andl $-16, %eax
    movl %eax, %esp
    xorl %ebp, %ebp
    subl $12, %esp
    pushl %edx
    call *%ecx
    ud2
)");
