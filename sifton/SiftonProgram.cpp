/*
 * Takes the program from its arguments to an exit code. The path is checked first, while nothing
 * is written, then copied to the global state; the application is created, started and run, and
 * one teardown at the end serves success and failure alike. The run reports back in two ways: an
 * exception means the extraction failed, while an input that does not open is left in
 * g_InputOpenError and read after Run returns.
 */
#include "SiftonProgram.h"

#include <cstring>
#include <string>

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRMemMgr.h"
#include "KRMessageStrings.h"
#include "KRThreadLocal.h"
#include "SiftonGlobals.h"
#include "TShellApplication.h"
#include "TSiftonConsole.h"
#include "core/KFOwner.h"
#include "core/KFResponder.h"

namespace {

const char* const kWrongParameters = "Wrong number of parameters\n";
const char* const kRunFailed = "the extraction failed; the outputs are as they were";

// The file a path opens: the system drops the dots and spaces that end a file name, so
// "Foo.dat " and "Foo.dat." open Foo.dat. A path that would be left naming a folder is
// kept as typed.
std::string OpenedName(const char* argument)
{
    // "Foo.dat. ." is cut to "Foo.dat". "dir\.." would be cut to "dir\" and ".." to nothing, so
    // both come back as typed.
    std::string name(argument);
    while (!name.empty() && (name.back() == ' ' || name.back() == '.'))
        name.pop_back();
    if (name.empty() || name.back() == '\\' || name.back() == '/' || name.back() == ':')
        return argument;
    return name;
}

} // namespace

int SiftonCheckInput(const char* argument, TSiftonConsole& console)
{
    // 1023 bytes pass and 1024 are refused, which leaves room for the terminating zero when
    // SiftonMain copies the path.
    if (std::strlen(argument) >= SiftonInputPathSize) {
        std::string shown(argument, 60);
        shown += "...";
        console.ReportError(shown.c_str(), "the path is longer than 1023 bytes", KRErrBadParameter);
        return SiftonExitRefused;
    }
    TKRCountedPtr<IKRFile> input, data, strings;
    KRNewFile(&input);
    KRNewFile(&data);
    KRNewFile(&strings);
    KRErr err = input->SetFullPathName(OpenedName(argument).c_str(), false);
    // Both outputs start as the input's path and then change extension: Foo.rsrc gives Foo.dat and
    // Foo.txt. The first error skips the remaining steps and is the one reported.
    if (err == KRNoErr)
        err = data->SetFromFile(input);
    if (err == KRNoErr)
        err = strings->SetFromFile(input);
    if (err == KRNoErr)
        err = data->SetExtension("dat");
    if (err == KRNoErr)
        err = strings->SetExtension("txt");
    if (err != KRNoErr) {
        console.ReportError(argument, "does not open as a resource file", err);
        return SiftonExitCannotOpen;
    }
    TKRDynamicString extension;
    input->GetExtension(extension);
    const bool outputName = std::strcmp(extension.GetCString(), "dat") == 0 ||
                            std::strcmp(extension.GetCString(), "txt") == 0;
    // Either reason is enough: an input that carries an output's extension, or one that is the
    // same file as an output.
    if (outputName || input->IsSameFile(data) || input->IsSameFile(strings)) {
        console.ReportError(argument, "the input would be overwritten by an output",
                            KRErrBadParameter);
        return SiftonExitRefused;
    }
    return SiftonExitSuccess;
}

int SiftonMain(int argc, char** argv, TSiftonConsole& console)
{
    if (argc != 2) {
        console.WriteOut(kWrongParameters);
        // The program's own name is not counted: argc 3 reports 2 arguments, and argc 0 reports 0
        // instead of -1.
        const std::string why = "one resource file path expected, " +
                                std::to_string(argc > 0 ? argc - 1 : 0) + " arguments given";
        console.ReportError("usage", why.c_str(), KRErrBadParameter);
        return SiftonExitUsage;
    }
    const char* argument = argv[1];
    const int refusal = SiftonCheckInput(argument, console);
    if (refusal != SiftonExitSuccess)
        return refusal;
    // Fits because SiftonCheckInput has refused longer paths. The argument is kept as typed,
    // without the trimming of OpenedName.
    std::strcpy(g_InputPath, argument);

    TKRCountedPtr<TKFApplication> app;
    CreateShellApplication(app);
    KFSetRootResponder(app);
    KFSetDefaultOwner(app);
    // The application must exist by now, since it decides whether the thread layer uses
    // multiprocessing.
    KRStartThreadLayer(app->UsesMultiprocessing());
    KREnableThreadSafeMemory();
    int exitCode = SiftonExitSuccess;
    if (!app->StartUp()) {
        console.ReportError(g_InputPath, "the framework did not start", app->GetStartUpError());
        exitCode = SiftonExitFailed;
    } else {
        TKRCountedPtr<IKRFile> file;
        KRNewFile(&file);
        file->SetFullPathName(g_InputPath, false);
        TKRDynamicString fileName;
        file->GetBaseName(fileName);
        file = nullptr;
        const std::string line =
            std::string("Extracting Resources: ") + fileName.GetCString() + "\n";
        console.WriteOut(line.c_str());

        // Cleared before each run, or an earlier run's error in the same process would be reported
        // for this one.
        g_InputOpenError = KRNoErr;
        g_RunConsole = &console;
        try {
            app->Run();
        } catch (const TKRException& e) {
            console.ReportException(g_InputPath, kRunFailed, e);
            exitCode = SiftonExitFailed;
        } catch (...) {
            // An exception of another type carries no code to show, so the general failure code
            // stands in. Catching it here also lets the teardown below run.
            console.ReportError(g_InputPath, kRunFailed, KRErrFailed);
            exitCode = SiftonExitFailed;
        }
        g_RunConsole = nullptr;
        // Looked at only when nothing was raised, so one run reports one failure.
        if (exitCode == SiftonExitSuccess && g_InputOpenError != KRNoErr) {
            console.ReportError(g_InputPath, "does not open as a resource file", g_InputOpenError);
            exitCode = SiftonExitCannotOpen;
        }
    }
    KRReleaseCachedTables();
    // The framework's pointers to the application are cleared before it is closed and let go; the
    // thread layer stops after that.
    KFSetRootResponder(nullptr);
    KFSetDefaultOwner(nullptr);
    app->Close();
    app = nullptr;
    KRStopThreadLayer();
    return exitCode;
}
