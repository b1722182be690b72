/*
 * Sets the process-wide hooks the framework works through, hands control to the platform entry,
 * and afterwards resets the hooks in reverse order, the component start-up aside. The platform
 * entry gets the command line without the program's name.
 */
#include "core/QMProgramMain.h"

#include "KRProgramEntry.h"
#include "componentserver/ComponentStartup.h"
#include "comsupportui/KFPrefsManager.h"
#include "controls/KFColorPickers.h"
#include "core/KFApplication.h"
#include "core/QMApplication.h"
#include "sharedimplementation/LibraryResampler.h"

namespace {

void CreateApplication(TKRCountedPtr<TKFApplication>& out) { QMCreateApplication(&out); }

} // namespace

const wchar_t* QMSkipProgramName(const wchar_t* commandLine)
{
    if (!commandLine)
        return L"";
    // The answer points into the caller's line and lives only as long as it does. The line "C:\My
    // Apps\q.exe" a.txt, with its quotes, gives a.txt; a quote that is never closed runs to the
    // end and gives an empty string.
    const wchar_t* at = commandLine;
    if (*at == L'"') {
        ++at;
        while (*at && *at != L'"')
            ++at;
        if (*at == L'"')
            ++at;
    } else {
        while (*at && *at != L' ' && *at != L'\t')
            ++at;
    }
    while (*at == L' ' || *at == L'\t')
        ++at;
    return at;
}

int32_t QMProgramMain(void* instance, const wchar_t* commandLine)
{
    KRInstallComponentStartup();
    KFInstallPrefsManager();
    KFSetApplicationFactory(CreateApplication);
    // The editor links the image library: its colour parts open the library's picker.
    KFSetUsesLibraryColorPicker(true);
    // Its image parts scale through the library's resampler.
    IKRImageResampler* resampler = KRSetImageResampler(KRGetLibraryResampler());
    KFSetGraphicalStartUp(true);
    // The hooks must be in place before this call, as the application is made and run inside it.
    const int32_t result =
        KRWinMain(instance, nullptr, QMSkipProgramName(commandLine), 0, KFApplicationMain);
    KFSetGraphicalStartUp(false);
    KRSetImageResampler(resampler);
    KFSetUsesLibraryColorPicker(false);
    KFSetApplicationFactory(nullptr);
    KFSetPrefsManager(nullptr);
    return result;
}
