/*
 * Defines the shared state as it stands before a run.
 */
#include "SiftonGlobals.h"

char g_InputPath[SiftonInputPathSize] = {};
KRErr g_InputOpenError = KRNoErr;
TSiftonConsole* g_RunConsole = nullptr;
