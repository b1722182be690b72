/*
 * Walks one folder for ref files and carries the returned translations into the matching tables.
 * The table's path comes from the list's by a change of extension, and the translated file's from
 * the table's name behind the translation folder; without either file the list is passed over. The
 * three tables are read and compared block by block, and strings are first replaced in memory
 * only. A cancel in an alert leaves by an exception, which ends the work before the table is
 * written.
 */
#include "core/localizers/QMTranslationUpdater.h"

#include <cstdio>

#include "KRException.h"
#include "core/KFCode.h"
#include "core/localizers/QMStringTable.h"
#include "windows/KFAlert.h"

namespace {

constexpr int32_t kOKButton = 0;
constexpr int32_t kCancelButton = 1;
constexpr uint32_t kNoType = 0xFFFFFFFF;
constexpr int32_t kNoId = -1;

void RaiseIf(KRErr err)
{
    if (err != KRNoErr)
        KR_THROW(err);
}

TKRCountedPtr<IKRFile> NewFile()
{
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    if (!file)
        KR_THROW(KRErrOutOfMemory);
    return file;
}

[[noreturn]] void Cancel() { KRThrow(KRErrSilent, nullptr, 0); }

TKRDynamicString Joined(const char* message, const TKRString& subject)
{
    TKRDynamicString text(message);
    text.Append(subject);
    return text;
}

} // namespace

QMTranslationUpdater::QMTranslationUpdater(const TKRString& newLocalized,
                                           const TKRString& translation)
    : TRecursiveFileIterator(newLocalized.GetCString(), false, nullptr, false),
      fReferenceType(KFCode("ref "), 0), fNewLocalized(newLocalized), fTranslation(translation)
{
    fReferenceType.AddExtension(TKRDynamicString("ref"));
    // Set here and not passed to the base, whose constructor runs before this member exists.
    fFilter = &fReferenceType;
}

QMTranslationUpdater::~QMTranslationUpdater() = default;

void QMTranslationUpdater::VisitFile(IKRFile* reference) { ProcessRefFile(reference); }

void QMTranslationUpdater::ProcessRefFile(IKRFile* reference)
{
    TKRCountedPtr<IKRFile> table = NewFile();
    // A file object of its own takes the new extension, so the one the walk handed over is
    // unchanged: menu.ref leads to menu.txt.
    RaiseIf(table->SetFromFile(reference));
    RaiseIf(table->SetExtension("txt"));
    TKRDynamicString name;
    table->GetName(name);
    if (!table->Exists()) {
        const TKRDynamicString text = Joined(
            "The partially translated file is missing ! Pressing cancel will abort the updater "
            "(recomended).",
            name);
        // Going on skips this list only; the walk then takes the next.
        if (KFShowAlert(text) == kCancelButton)
            Cancel();
        return;
    }
    TKRDynamicString translatedPath(fTranslation);
    // The name includes the extension, so the translated list is looked for as menu.txt, not as
    // menu.ref.
    translatedPath.Append(name);
    TKRCountedPtr<IKRFile> translated = NewFile();
    RaiseIf(translated->SetFullPathName(translatedPath.GetCString(), false));
    if (!translated->Exists()) {
        TKRDynamicString path;
        translated->GetPathName(path);
        ReportProblem("The translated file is missing ! Pressing cancel will abort the updater.",
                      path, kNoType, kNoId);
        return;
    }
    MergeTranslations(table, reference, translated);
}

void QMTranslationUpdater::MergeTranslations(IKRFile* tableFile, IKRFile* referenceFile,
                                             IKRFile* translatedFile)
{
    QMStringTable table, reference, translated;
    // A table that cannot be read is never written back: it would lose what it holds.
    if (!table.Read(tableFile, false))
        KR_THROW(KRErrOpenFailed);
    reference.Read(referenceFile, false);
    translated.Read(translatedFile, false);
    TKRDynamicString subject;
    TKRDynamicString extension;
    tableFile->GetName(subject);
    tableFile->GetExtension(extension);
    // Cuts the extension and its dot for the messages: menu.txt has 8 characters, less 3 and 1
    // leaves "menu".
    if (!extension.IsEmpty())
        subject.TruncateChars(subject.GetCharCount() - extension.GetCharCount() - 1);

    if (reference.GetCount() != translated.GetCount())
        KFShowAlert(Joined("The number of strings doesn't match in : ", subject));
    // Blocks are paired by position, so only those both lists have are merged: 5 and 4 blocks give
    // 4.
    const uint32_t n =
        reference.GetCount() < translated.GetCount() ? reference.GetCount() : translated.GetCount();
    bool success = true;
    for (uint32_t i = 0; i < n; ++i) {
        const QMStringTableEntry& asked = *reference.GetEntry(i);
        const QMStringTableEntry& given = *translated.GetEntry(i);
        // The same position must name the same resource in both lists. The ids are compared as 16
        // bits, as Find does it.
        if (asked.type != given.type ||
            static_cast<uint16_t>(asked.id) != static_cast<uint16_t>(given.id) ||
            asked.strings.GetCount() != given.strings.GetCount()) {
            ReportProblem("The resource ids, type or number of strings do not match, press "
                          "cancel to abort ",
                          subject, asked.type, asked.id);
            // The loop goes on after a problem, so that one run reports all of a table's
            // mismatches; the flag only bars the write.
            success = false;
            continue;
        }
        QMStringTableEntry* target = table.Find(asked.type, asked.id);
        if (!target) {
            ReportProblem("Cannot find the resource ", subject, asked.type, asked.id);
            success = false;
            continue;
        }
        for (uint32_t j = 0; j < given.strings.GetCount(); ++j) {
            const QMIndexedString& string = given.strings[j];
            // A string without an index takes its position in the block, so the third one goes to
            // 2. The 64 bits let a signed index meet an unsigned count without wrapping.
            const int64_t index =
                string.index == QMNoStringIndex ? static_cast<int64_t>(j) : string.index;
            // Only a position of the entry is a target: -2 or below is no index either.
            if (index < 0 || index >= static_cast<int64_t>(target->strings.GetCount())) {
                ReportProblem("Invalid string ID ", subject, asked.type, asked.id);
                success = false;
                continue;
            }
            // Changes memory only; if a later string is refused, this one is dropped along with
            // the table.
            target->strings[static_cast<uint32_t>(index)].text = string.text;
        }
    }
    if (success)
        table.Write(tableFile, false, false, nullptr);
}

void QMTranslationUpdater::ReportProblem(const char* message, const TKRString& subject,
                                         uint32_t type, int32_t id)
{
    TKRDynamicString text = Joined(message, subject);
    // Both must hold their marker for the resource part to be left out, since a real resource may
    // have the id -1.
    if (type != kNoType || id != kNoId) {
        TKRString15 code;
        code.SetNumberOrCode(type, true);
        // Room for the longest 32-bit number, -2147483648, with its closing zero: 12 bytes.
        char number[16];
        std::snprintf(number, sizeof number, "%ld", static_cast<long>(id));
        text.Append(TKRDynamicString(" (resource: "));
        text.Append(code);
        text.Append(TKRDynamicString(", number: "));
        text.Append(TKRDynamicString(number));
        text.Append(TKRDynamicString(")"));
    }
    // Raising here passes through MergeTranslations before its write, so the current table stays
    // as it was, while tables finished earlier keep their new strings.
    if (KFShowAlert(text) != kOKButton)
        Cancel();
}

void QMRunTranslationUpdater(const TKRString& newLocalized, const TKRString& translation)
{
    QMTranslationUpdater updater(newLocalized, translation);
    updater.Run();
}
