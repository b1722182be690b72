// The extractor's application object: the framework's application with its run
// replaced by the extraction, so that the framework starts and stops as in any program
// but no event loop runs and no window opens.
#pragma once

#include "KRCountedPtrHelper.h"
#include "core/KFApplication.h"

class TShellApplication : public TKFApplication {
public:
    TShellApplication();
    ~TShellApplication() override;

    // The extraction of g_InputPath; what it could not do leaves it as a TKRException.
    void Run() override;
};

// Gives back what the pointer held and stores a new application in it.
void CreateShellApplication(TKRCountedPtr<TKFApplication>& app);
