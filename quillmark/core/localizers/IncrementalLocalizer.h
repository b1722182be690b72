// The incremental localizer: given the old English, new English, old localized, new
// localized and translation folders, it visits every resource file of the new English
// folder and writes, in the new localized folder, the file's localized string table:
// strings whose English text did not change keep their old translation, the others
// stay in English and are listed in a reference table ("ref") of strings to translate,
// which also goes to the translation folder. "report.log" in the new localized folder
// logs every step and ends with an estimate of the words to translate.
//
// Every file it writes takes the old file's place only once it is complete; the files
// of one visit are all written before any of them is put in place.
#pragma once

#include <cstdint>
#include <memory>

#include "KRDynamicString.h"
#include "KRFileTypeRecord.h"
#include "KRRecursiveFileIterator.h"

class QMReplacingTextFile;
class TKRResourceHandle;
class TKRiostream;

// The report's name in the new localized folder. Not "report.txt": that is the table of
// a resource file named "report".
constexpr const char* QMIncrementalLocalizerReportName = "report.log";

// Where the localizer's errors are raised from.
constexpr const char* QMIncrementalLocalizerSourcePath = "quillmark/core/IncrementalLocalizer";
enum : int32_t {
    // The new localized or the translation folder is one of the other folders.
    QMIncrementalLocalizerLineSameFolder = 118,
};

class QMIncrementalLocalizer : public TRecursiveFileIterator {
public:
    // Folder paths end with the separator. Refuses (0x80010005) a new localized or a
    // translation folder that is the same folder as another of the five, before
    // anything is written; otherwise opens the report.
    QMIncrementalLocalizer(const TKRString& oldEnglish, const TKRString& newEnglish,
                           const TKRString& oldLocalized, const TKRString& newLocalized,
                           const TKRString& translation);
    // The finish step: the word total at the end of the report, which then takes the
    // old report's place (also after a cancel or an error).
    ~QMIncrementalLocalizer() override;

    // One resource file of the new English folder.
    void VisitFile(IKRFile* newEnglish) override;

    // Both old versions exist: the output table merged from the three files.
    void Relocalize(IKRFile* output, IKRFile* newEnglish, IKRFile* oldEnglish,
                    IKRFile* oldLocalized);
    // One resource of both old versions into the output stream; the strings to
    // translate into the reference stream. True when a reference block was written.
    bool MergeResourceStrings(TKRiostream& output, TKRiostream& reference,
                              TKRResourceHandle* newEnglish, TKRResourceHandle* oldEnglish,
                              TKRResourceHandle* oldLocalized);
    // A file without an old localized version: its English table is the output table,
    // and all of it is to translate.
    void CopyNewStrings(IKRFile* newEnglish, IKRFile* output);
    // The report's lines for such a file.
    void ReportNewFile(IKRFile* newEnglish);
    // CR LF, the resource's type, id and name, the tag and, with a string list, a line
    // end and (when it holds any) the strings' heading.
    void WriteResourceLine(TKRResourceHandle* resource, const char* tag);
    // The resource's block: 'RsID' and its strings, as held (raw) or with their line
    // breaks expanded, their words counted when asked; each index goes to the report.
    void WriteResourceStrings(TKRiostream& stream, TKRResourceHandle* resource, bool raw,
                              bool count);

    int32_t GetWordTotal() const { return fWordTotal; }

private:
    // The override question for a reference file left by an earlier run: Cancel ends
    // the walk (the silent cancel) before anything of the file is written.
    void AskToOverride(IKRFile* reference);
    // The translation folder's copy of the reference file: the output table's name.
    TKRCountedPtr<IKRFile> ForTranslators(IKRFile* output);
    void Report(const char* text);
    void ReportLineEnd();
    void ReportNumber(int32_t value);
    // Each index and ",  ".
    void ReportIndex(uint32_t index);
    // "\t%s %5d %-40.40s ": the type, the id and the name.
    void ReportResource(TKRResourceHandle* resource);
    void ReportTypeError(int32_t error);
    void ReportResourceError();

    TKRFileTypeRecord fFilterRecord;
    TKRCountedPtr<IKRFile> fReportFile;
    std::unique_ptr<QMReplacingTextFile> fReport;
    TKRDynamicString fOldEnglish;
    TKRDynamicString fNewEnglish;
    TKRDynamicString fOldLocalized;
    TKRDynamicString fNewLocalized;
    TKRDynamicString fTranslation;
    int32_t fWordTotal = 0;
};

// The types never relocalized (42), and those a new file's report counts as not
// localizable (the same and 'ghmn').
bool QMIsNeverRelocalized(uint32_t type);
bool QMIsNotLocalizableInNewFile(uint32_t type);

// The tool-table entry: the walker on the stack, run and destroyed.
void QMRunIncrementalLocalizer(const TKRString& oldEnglish, const TKRString& newEnglish,
                               const TKRString& oldLocalized, const TKRString& newLocalized,
                               const TKRString& translation);
