// The wizard localizer: given the new English wizard folder, the old localized one, the
// new localized one and a language extension, it walks the new English tree and, for
// every folder with an "infos.txt", writes the localized info file ("infos" + extension
// + ".txt") of the matching new localized folder: the English list's files, order and
// demo flags with the old localized names and comments, new files in English.
// "report.txt" in the new localized folder says what was done.
#pragma once

#include <cstdint>
#include <memory>

#include "KRDynamicString.h"
#include "KRFile.h"
#include "KRRecursiveFileIterator.h"

class QMReplacingTextFile;

// Where the wizard localizer's errors are raised from.
constexpr const char* QMWizardLocalizerSourcePath = "quillmark/core/WizardLocalizer";
enum : int32_t {
    // The new localized info file could not be made.
    QMWizardLocalizerLineCreate = 171,
    // A path outside the new English folder.
    QMWizardLocalizerLineRelativePath = 222,
    // A language extension that cannot be part of a file name.
    QMWizardLocalizerLineExtension = 60,
};

// Whether a typed language extension can go into the localized info file's name and
// keep it in its folder: no separator, no "..", no drive or stream (':') and no
// character a file name cannot hold (control characters, * ? " < > |). Empty is fine.
bool QMIsUsableLanguageExtension(const TKRString& extension);
// The alert's text for an extension that is not.
extern const char QMUnusableExtensionAlert[];

class QMWizardLocalizer {
public:
    // Folder paths end with the separator; the extension may be empty.
    QMWizardLocalizer(const TKRString& newEnglish, const TKRString& oldLocalized,
                      const TKRString& newLocalized, const TKRString& extension);
    ~QMWizardLocalizer();
    QMWizardLocalizer(const QMWizardLocalizer&) = delete;
    QMWizardLocalizer& operator=(const QMWizardLocalizer&) = delete;

    // Refuses (0x80010005) an extension QMIsUsableLanguageExtension does not take,
    // before anything is written. Opens the report, walks the tree, and puts the report in the old
    // one's place, also when the walk ended in error (it then tells how far the walk came). A
    // report that cannot be written raises once the walk is done.
    void Run();
    // One file of the walk; only "infos.txt" (case counts) is processed.
    void ProcessFile(IKRFile* file);

    // The path without the base's leading characters; a path that does not start with
    // the base byte for byte raises 0x80010005.
    static void RelativePath(TKRString& result, const TKRString& path, const TKRString& base);
    // The folder's "infos" + extension + ".txt" into file when it exists.
    bool FindLocalizedInfoFile(const TKRString& folder, TKRCountedPtr<IKRFile>& file) const;
    // That file's object, with every missing folder of its path made (the file itself
    // is written whole later). A folder that then does not exist raises 0x80010005.
    void CreateLocalizedInfoFile(const TKRString& folder, TKRCountedPtr<IKRFile>& file) const;

private:
    class TWalker;

    void Report(const char* text);
    void Report(const TKRString& text);
    void ReportLineEnd();
    void LocalizedInfoFileOf(const TKRString& folder, TKRCountedPtr<IKRFile>& file) const;

    TKRDynamicString fNewEnglish;
    TKRDynamicString fOldLocalized;
    TKRDynamicString fNewLocalized;
    TKRDynamicString fExtension;
    std::unique_ptr<QMReplacingTextFile> fReport;
};

// The tool-table entry: the localizer on the stack, run and destroyed.
void QMRunWizardLocalizer(const TKRString& newEnglish, const TKRString& oldLocalized,
                          const TKRString& newLocalized, const TKRString& extension);
