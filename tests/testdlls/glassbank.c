/* A support library of our own: its set-up entry counts its calls and notes whether
   the window the test names already existed when it ran. */
#include <windows.h>

static unsigned g_calls;
static int g_windowExisted = -1;
static wchar_t g_watchedTitle[64];

void KRTestSupportWatch(const wchar_t* title) { lstrcpynW(g_watchedTitle, title, 64); }

int __stdcall MakeVistaUtilities(void)
{
    ++g_calls;
    g_windowExisted = FindWindowW(NULL, g_watchedTitle) != NULL;
    return 1;
}

unsigned KRTestSupportCalls(void) { return g_calls; }

int KRTestSupportWindowExisted(void) { return g_windowExisted; }
