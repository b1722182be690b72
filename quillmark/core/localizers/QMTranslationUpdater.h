// The translation updater: the incremental localizer left in the new localized folder,
// per resource file, a partially translated table ("txt") and the list of its strings to
// translate ("ref"); the translators return the lists, translated, in the translation
// folder under the tables' names. For every "ref" file of the new localized folder the
// updater puts each translated string into the table at the index its reference entry
// names and rewrites the table. A table with any reported problem stays as it was.
#pragma once

#include <cstdint>

#include "KRDynamicString.h"
#include "KRFile.h"
#include "KRFileTypeRecord.h"
#include "KRRecursiveFileIterator.h"

class QMTranslationUpdater : public TRecursiveFileIterator {
public:
    // Folder paths end with the separator.
    QMTranslationUpdater(const TKRString& newLocalized, const TKRString& translation);
    ~QMTranslationUpdater() override;

    // A reference file of the new localized folder.
    void VisitFile(IKRFile* reference) override;
    void ProcessRefFile(IKRFile* reference);
    void MergeTranslations(IKRFile* table, IKRFile* reference, IKRFile* translated);
    // The message, the subject and, unless both are -1, the resource's type and id, in
    // the standard alert; any button but OK ends the walk (the silent cancel).
    void ReportProblem(const char* message, const TKRString& subject, uint32_t type, int32_t id);

private:
    TKRFileTypeRecord fReferenceType;
    TKRDynamicString fNewLocalized;
    TKRDynamicString fTranslation;
};

// The tool-table entry: the walker on the stack, run and destroyed.
void QMRunTranslationUpdater(const TKRString& newLocalized, const TKRString& translation);
