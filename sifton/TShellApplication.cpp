/*
 * Runs the extraction where the framework would run its application.
 */
#include "TShellApplication.h"

#include "SiftonGlobals.h"
#include "SiftonRun.h"

TShellApplication::TShellApplication() {}

TShellApplication::~TShellApplication() {}

void TShellApplication::Run()
{
    // Run returns nothing, so the extraction's result is kept in a global.
    g_InputOpenError = SiftonExtractResources(g_InputPath, g_RunConsole);
}

void CreateShellApplication(TKRCountedPtr<TKFApplication>& app)
{
    TKRCountedPtrOut<TKFApplication>(&app).AdoptNew(new TShellApplication);
}
