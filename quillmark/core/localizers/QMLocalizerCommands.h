// The application's eight tool commands, 10000 to 10007: what each asks of the user
// (a folder chooser or one of the path dialogs 'Dlog' 5000 and 5001), how it checks the
// answers and which tool of the tool table then does the work.
#pragma once

#include <cstdint>

class TKRString;

enum : int32_t {
    QMFirstLocalizerCommand = 10000,
    QMLastLocalizerCommand = 10007,
};

// The path dialogs.
enum : int16_t {
    QMLocalizerPathsDialog = 5000,
    QMWizardPathsDialog = 5001,
};

// The tools the commands run, each given folder paths that end with the separator. A
// tool that stops at the user's request raises the silent cancel 0x80010080. A null
// entry is a tool that does nothing.
struct QMLocalizerTools {
    void (*incrementalLocalizer)(const TKRString& oldEnglish, const TKRString& newEnglish,
                                 const TKRString& oldLocalized, const TKRString& newLocalized,
                                 const TKRString& translation);
    void (*translationUpdater)(const TKRString& newLocalized, const TKRString& translation);
    void (*demoLocalizer)(const TKRString& english, const TKRString& localized);
    void (*demoConverter)(const TKRString& folder);
    void (*sceneCompressor)(const TKRString& folder, bool compress);
    void (*wizardLocalizer)(const TKRString& newEnglish, const TKRString& oldLocalized,
                            const TKRString& newLocalized, const TKRString& extension);
    void (*textToUTF8)(const TKRString& folder);
    void (*componentUpgrade)(const TKRString& folder);
};

// Installs the table (null: the program's own) and answers the one installed before
// (null when it was the program's own).
const QMLocalizerTools* QMSetLocalizerTools(const QMLocalizerTools* tools);
const QMLocalizerTools& QMGetLocalizerTools();

// False for an empty path; otherwise whether the folder of the path exists. The
// folder's path, with its separator, goes to folderPath when given.
bool QMPathsExist(const TKRString& path, TKRString* folderPath = nullptr);

// Runs the command's tool. A tool's silent cancel ends the command quietly; any other
// error leaves it for the application's error alert.
void QMRunLocalizerCommand(int32_t command);
