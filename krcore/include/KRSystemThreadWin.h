// The Windows side of semaphores and worker threads, for the Windows layer and its
// tests.
#pragma once

#include <windows.h>

#include "KRPlatform.h"

// Length 12, no descriptor, inheritable: what semaphores and worker threads are made
// with.
void KRInitSecurityAttributes(SECURITY_ATTRIBUTES& attributes);
HANDLE KRGetSemaphoreHandle(const KRSemaphore* semaphore);
