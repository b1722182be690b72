// The platform start-up of a graphical program: the processor, the single instance
// per executable and the hand-over of the command line's files to a running one.
#pragma once

#include <windows.h>

#include <cstdint>

#include "KRArray.h"
#include "KRDynamicString.h"
#include "KRFile.h"

// Holds the command line (UTF-8) and this instance's marker window.
class TWIN_KRStartup : public TKRDynamicString {
public:
    explicit TWIN_KRStartup(const TKRString& commandLine);
    // Restores the exception handlers (and ends the platform if still needed).
    ~TWIN_KRStartup() override;
    TWIN_KRStartup(const TWIN_KRStartup&) = delete;
    TWIN_KRStartup& operator=(const TWIN_KRStartup&) = delete;

    // True when this instance goes on running: it left its marker and posted its
    // files as an open-files event. False when a running instance of the same
    // executable took the files over.
    bool KRInitPlatform();
    // Destroys the marker window when one was made.
    void ShutdownPlatform();

    // The command line's paths, each as a file object (which need not exist).
    void SplitCommandLine(TKRCountedPtrArray<IKRFile>& files) const;

    HWND GetMarkerWindow() const { return fMarker; }

private:
    HWND fMarker;
};

// The path with its last component in its long form; false when nothing is found.
bool KRGetLongPathName(const TKRString& path, TKRString& result);

// Whether the processor has MMX (CPUID function 1, EDX bit 23).
bool KRHasMMX();
// The processor class of CPUID function 1: 1, 2, 3, or 0 when none fits. False when
// the processor cannot be asked (class 0).
bool KRGetProcessorClass(uint32_t& processorClass);
// The class of a signature (the EAX of CPUID function 1).
uint32_t KRProcessorClassOfSignature(uint32_t signature);
// What start-up found: whether a class was found, and whether it is class 2 or 3.
void KRGetProcessorClassFlags(bool& known, bool& class2, bool& class3);
