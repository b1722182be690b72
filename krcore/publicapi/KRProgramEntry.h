// The entry of a graphical program, the module hook both programs call first, and a
// pseudo-random sequence of its own for every thread.
#pragma once

#include <cstdint>

// The framework's entry of a graphical program: creates and runs the application
// and returns when it ends.
using KRApplicationMain = void (*)();

// Records the instance, runs the platform start-up on the command line (the
// arguments after the program's name) and, when this instance goes on running,
// the application main: 0 then. -1 when a running instance took the command line
// over (the application main never runs).
int32_t KRWinMain(void* instance, void* previousInstance, const wchar_t* commandLine,
                  int32_t showCommand, KRApplicationMain applicationMain);

// Does nothing; both programs call it first.
void KRInitModule();

// Makes the memory manager forget its pools: the next allocation starts new ones.
void KRForgetMemoryPools();

// value * 1103515245 + 12345, modulo 2^32.
uint32_t KRRandomStep(uint32_t value);
// The calling thread's next value; a thread starts from 0, so its first is 12345.
// A thread without thread-local values always answers 12345.
uint32_t KRRandom();
void KRSetRandomSeed(uint32_t seed);
void KRReleaseRandomKey();
