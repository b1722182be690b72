/*
 * Carries old translations over to a new English version by matching resources on type and id, and
 * strings on their English text. VisitFile handles one file: it derives the matching paths, then
 * calls Relocalize when both old files exist, otherwise CopyNewStrings and ReportNewFile.
 * Relocalize passes a resource found in all three files to MergeResourceStrings and writes one
 * lacking an old counterpart in English. The visits share the open report and the running word
 * total, which the destructor prints last. Each visit keeps one order: ask about an old reference
 * file, write temporaries, close them, copy the reference for the translators, put the files in
 * place.
 */
#include "core/localizers/IncrementalLocalizer.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "KRException.h"
#include "KRFile.h"
#include "KRFileTypeList.h"
#include "KRReplacingFile.h"
#include "KRResourceFile.h"
#include "KRResourceStrings.h"
#include "KRToken.h"
#include "KRTokenValues.h"
#include "core/KFApplication.h"
#include "core/KFCode.h"
#include "core/localizers/QMReplacingTextFile.h"
#include "core/localizers/QMStringTable.h"
#include "windows/KFAlert.h"

namespace {

// Key of the id that BeginBlock writes at the head of each resource's block.
constexpr uint32_t kIdKey = KFCode("RsID");

// Sorted, for the binary search.
constexpr uint32_t kNeverRelocalized[] = {
    KFCode("ALIB"), KFCode("APIL"), KFCode("APIV"), KFCode("Body"), KFCode("CICN"), KFCode("CINF"),
    KFCode("CONT"), KFCode("COPP"), KFCode("CPUI"), KFCode("CURS"), KFCode("Cmpp"), KFCode("DPND"),
    KFCode("GOST"), KFCode("GUID"), KFCode("GUIs"), KFCode("LCDs"), KFCode("MBAR"), KFCode("Matr"),
    KFCode("RADI"), KFCode("RERR"), KFCode("SCEN"), KFCode("TOGG"), KFCode("TRSL"), KFCode("TxSt"),
    KFCode("UImg"), KFCode("View"), KFCode("Xs2n"), KFCode("cicn"), KFCode("clut"), KFCode("ctpw"),
    KFCode("data"), KFCode("dctb"), KFCode("disX"), KFCode("icl8"), KFCode("lfdf"), KFCode("mdlr"),
    KFCode("modu"), KFCode("prfs"), KFCode("repX"), KFCode("reqX"), KFCode("scmd"), KFCode("vers"),
};
// Catches an entry added or lost by accident. It does not check the order: a code inserted out of
// place compiles, but the binary search may then miss it or its neighbours. Capitals sort before
// small letters, so 'CURS' stands before 'Cmpp'.
static_assert(sizeof kNeverRelocalized / sizeof kNeverRelocalized[0] == 42, "42 types");

const char kOverrideQuestion[] =
    "Do you want to override the existing file ? Pressing cancel will abort the localiser.";
// The answer of KFShowAlert that AskToOverride takes as Cancel; with any other answer the visit
// goes on.
constexpr int32_t kCancelButton = 1;

// Turns a returned error code into an exception, so that a chain of file calls stops at the first
// failure and later steps can rely on the earlier ones.
void RaiseIf(KRErr err)
{
    if (err != KRNoErr)
        KR_THROW(err);
}

// KRNewFile reports failure here only through a pointer left null, which becomes an out-of-memory
// error. Callers can therefore use the result without a null test.
TKRCountedPtr<IKRFile> NewFile()
{
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    if (!file)
        KR_THROW(KRErrOutOfMemory);
    return file;
}

// Passes true where the helpers for plain files pass false, because the path names a folder.
TKRCountedPtr<IKRFile> FolderOn(const TKRString& path)
{
    TKRCountedPtr<IKRFile> folder = NewFile();
    RaiseIf(folder->SetFullPathName(path.GetCString(), true));
    return folder;
}

// The file at the relative path (its leading separator kept) below the folder.
TKRCountedPtr<IKRFile> FileBelow(const TKRString& folder, const TKRString& relative)
{
    TKRCountedPtr<IKRFile> file = NewFile();
    RaiseIf(file->SetPathRelativeTo(relative.GetCString(), folder.GetCString(), false));
    return file;
}

// Works on a second file object set from the first, so the caller's object keeps its own
// extension. CopyNewStrings depends on this: it derives the "txt" companion from the new English
// file, which VisitFile still needs unchanged for ReportNewFile.
TKRCountedPtr<IKRFile> WithExtension(IKRFile* file, const char* extension)
{
    TKRCountedPtr<IKRFile> other = NewFile();
    RaiseIf(other->SetFromFile(file));
    RaiseIf(other->SetExtension(extension));
    return other;
}

// A resource file opened read-only for the visit, its companion's strings read. The
// application's own file is made current again at once (the file current before when
// there is none), so that nothing else of the program looks its resources up here; that
// file is current again when the visit's file closes.
class TReadOnlyResources {
public:
    // fBefore must be declared ahead of fFile: members are initialized in that order, and the
    // current file has to be noted before opening fFile changes it. The current file is also set
    // back before the open error is raised, so a failed open takes the same path.
    explicit TReadOnlyResources(IKRFile* file)
        : fBefore(KRGetCurrentResourceFile()), fFile(file, false, false)
    {
        TKFApplication* application = KFGetApplication();
        TKRResourceFile* own = application ? application->GetResourceFiles() : nullptr;
        KRSetCurrentResourceFile(own ? own : fBefore);
        RaiseIf(fFile.GetOpenError());
        fFile.ReadLocalizedStrings();
    }
    TKRResourceFile& operator*() { return fFile; }
    TKRResourceFile* operator->() { return &fFile; }

private:
    TKRResourceFile* fBefore;
    TKRResourceFile fFile;
};

// The resources of one type in id order; those that did not load come last, as nulls.
class TSortedResources {
public:
    TSortedResources(TKRResourceFile& file, uint32_t type)
    {
        const uint32_t count = file.CountResources(type);
        fHandles.reserve(count);
        // Resource indexes start at 1 and run up to and including the count. A resource that fails
        // to load still takes a slot as null, so the caller can report it instead of losing it
        // silently.
        for (uint32_t i = 1; i <= count; ++i) {
            TKRResourceHandle* handle = nullptr;
            if (file.GetIndexedResource(type, i, handle, true) != KRNoErr)
                handle = nullptr;
            fHandles.push_back(handle);
        }
        std::stable_sort(fHandles.begin(), fHandles.end(),
                         [](TKRResourceHandle* a, TKRResourceHandle* b) {
                             // A loaded handle sorts before a null one, and two nulls compare as
                             // equal, which keeps the ordering valid for the sort. Ids 130, null,
                             // 128 come out as 128, 130, null.
                             if (!a || !b)
                                 return a && !b;
                             return a->GetId() < b->GetId();
                         });
    }
    // Each loaded handle is released once, here. Pointers taken from Handles() must not outlive
    // this object, and copying is ruled out because a copy would release the same handles again.
    ~TSortedResources()
    {
        for (TKRResourceHandle* handle : fHandles)
            if (handle)
                handle->Release();
    }
    TSortedResources(const TSortedResources&) = delete;
    TSortedResources& operator=(const TSortedResources&) = delete;

    const std::vector<TKRResourceHandle*>& Handles() const { return fHandles; }

private:
    std::vector<TKRResourceHandle*> fHandles;
};

// A resource of one file only; released with the scope.
class TFoundResource {
public:
    // Any lookup error counts as "not there", leaving Get() null. Relocalize reads a null from the
    // old English file as a new resource, and one from the old localized file as a missing
    // translation.
    TFoundResource(TKRResourceFile& file, uint32_t type, int16_t id)
    {
        if (file.GetResourceHere(type, id, fHandle, false) != KRNoErr)
            fHandle = nullptr;
    }
    ~TFoundResource()
    {
        if (fHandle)
            fHandle->Release();
    }
    TFoundResource(const TFoundResource&) = delete;
    TFoundResource& operator=(const TFoundResource&) = delete;
    TKRResourceHandle* Get() const { return fHandle; }

private:
    TKRResourceHandle* fHandle = nullptr;
};

// A copy of a file that takes the target's place once put there. Without a source
// nothing is copied and nothing is said; a copy that fails midway raises before any
// file is put in place.
class TPendingCopy {
public:
    TPendingCopy(IKRFile* source, IKRFile* target)
    {
        if (!source->Exists())
            return;
        // The replacing file is created only once the source is known to exist. Otherwise fFile
        // stays empty, and PutInPlace leaves the target untouched.
        fFile.emplace(target);
        RaiseIf(source->CopyTo(fFile->GetTemporary()));
    }
    void PutInPlace()
    {
        if (fFile)
            fFile->PutInPlace();
    }

private:
    std::optional<TKRReplacingFile> fFile;
};

// Null means no resource or no string list at all, which is not the same as an empty list:
// MergeResourceStrings writes no block for a null new list, but an empty block for an empty one.
// The result points into the resource, so its handle must still be held while it is used.
const TKRClassArray<TKRDynamicString>* StringsOf(TKRResourceHandle* resource)
{
    TResourceStrings* strings = resource ? resource->GetLocalizedStrings() : nullptr;
    return strings ? &strings->strings : nullptr;
}

// Writes the text as held, with line breaks unexpanded and no words counted. It serves the output
// table; text for the translators is counted where it goes into the reference table.
void WriteString(TKRiostream& stream, const TKRString& text)
{
    QMIndexedString string;
    string.text = text;
    QMWriteTableString(stream, string, false, false, nullptr);
}

// Opens the block and writes its id; the caller adds the strings and must close it with
// KRWriteEndBlock.
void BeginBlock(TKRiostream& stream, TKRResourceHandle* resource)
{
    KRWriteBeginBlock(stream, QMTableBlockKey(resource->GetType()), false);
    KRWriteShortToken(stream, kIdKey, resource->GetId());
}

// The name cut to 40 characters and filled with blanks to 40.
void Padded40(const TKRString& name, TKRDynamicString& out)
{
    // The limit counts characters, not bytes, and KRUTF8CharOffset turns it into a byte length, so
    // a multi-byte character is never split. A name of 5 characters gets 35 blanks; one of 45
    // keeps its first 40 and gets none.
    const char* text = name.GetCString();
    const uint32_t count = name.GetCharCount() < 40 ? name.GetCharCount() : 40;
    out.SetText(text, KRUTF8CharOffset(text, static_cast<int32_t>(count)));
    for (uint32_t i = count; i < 40; ++i)
        out.AppendBytes(" ", 1);
}

} // namespace

bool QMIsNeverRelocalized(uint32_t type)
{
    return std::binary_search(std::begin(kNeverRelocalized), std::end(kNeverRelocalized), type);
}

// 'ghmn' is excluded only from the report on a new file. Relocalize tests QMIsNeverRelocalized
// alone, so it still merges that type when the old versions exist.
bool QMIsNotLocalizableInNewFile(uint32_t type)
{
    return type == KFCode("ghmn") || QMIsNeverRelocalized(type);
}

QMIncrementalLocalizer::QMIncrementalLocalizer(const TKRString& oldEnglish,
                                               const TKRString& newEnglish,
                                               const TKRString& oldLocalized,
                                               const TKRString& newLocalized,
                                               const TKRString& translation)
    : TRecursiveFileIterator(newEnglish.GetCString(), false, nullptr, false),
      fOldEnglish(oldEnglish), fNewEnglish(newEnglish), fOldLocalized(oldLocalized),
      fNewLocalized(newLocalized), fTranslation(translation)
{
    // A folder written into that is also read, or written twice, would have its tables
    // replaced by others before they are read.
    const TKRString* const folders[] = {&oldEnglish, &newEnglish, &oldLocalized, &newLocalized,
                                        &translation};
    // The positions matter: 3 and 4 in the loop below are the new localized and translation
    // folders, the ones written into. The three folders that are only read may coincide with each
    // other.
    TKRCountedPtr<IKRFile> objects[5];
    for (int i = 0; i < 5; ++i)
        objects[i] = FolderOn(*folders[i]);
    for (int written : {3, 4})
        for (int other = 0; other < 5; ++other)
            if (other != written && objects[written]->IsSameFile(objects[other]))
                KRThrow(KRErrBadParameter, QMIncrementalLocalizerSourcePath,
                        QMIncrementalLocalizerLineSameFolder);

    // The registry's resource files, copied: the walk outlives no change to the registry.
    if (const TKRFileTypeList* registry = KRGetFileTypeRegistry())
        if (const TKRFileTypeRecord* resources = registry->Find(KFCode("Rsrc"))) {
            // The filter points at this object's own record, so it stays valid for the whole walk.
            // It is set here and not passed to the base constructor, because the base is built
            // before fFilterRecord. Without a registry or an 'Rsrc' record the filter stays null.
            fFilterRecord = *resources;
            fFilter = &fFilterRecord;
        }

    // Every table written here has the extension "txt" and every reference file "ref":
    // a report with another extension can never take the place of either.
    fReportFile = NewFile();
    TKRDynamicString reportPath(newLocalized);
    reportPath.Append(TKRDynamicString(QMIncrementalLocalizerReportName));
    RaiseIf(fReportFile->SetFullPathName(reportPath.GetCString(), false));
    // Comes last, after the folder checks. If anything in the constructor raises, the destructor
    // does not run, so the destructor can count on fReport being there.
    fReport.reset(new QMReplacingTextFile(fReportFile));
}

QMIncrementalLocalizer::~QMIncrementalLocalizer()
{
    // Nothing leaves a destructor: a report that cannot be finished stays as it was.
    try {
        // Runs after the last visit, when the word total is final, and also while an exception
        // unwinds the stack. Commit must follow the last Report call, since it completes the file.
        ReportLineEnd();
        ReportLineEnd();
        Report(std::string(59, '*').c_str());
        ReportLineEnd();
        Report("The number of words to translate is about : ");
        ReportNumber(fWordTotal);
        ReportLineEnd();
        ReportLineEnd();
        fReport->Commit();
    } catch (const TKRException&) {
    }
}

void QMIncrementalLocalizer::Report(const char* text) { fReport->GetStream().WriteCString(text); }

void QMIncrementalLocalizer::ReportLineEnd()
{
    fReport->GetStream().ApplyOutputManipulator(KRStreamEndLine);
}

void QMIncrementalLocalizer::ReportNumber(int32_t value)
{
    // The longest value, -2147483648, takes 11 characters and the closing zero, so 16 bytes are
    // enough.
    char text[16];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
    Report(text);
}

// Indexes are logged counting from 0, as they are stored. Strings 0 and 3 appear as "0,  3,  ",
// with the separator after the last one too.
void QMIncrementalLocalizer::ReportIndex(uint32_t index)
{
    ReportNumber(static_cast<int32_t>(index));
    Report(",  ");
}

// Leaves the line open, so that a tag or message can follow in the same row. The id is
// right-aligned in five places: 128 is preceded by two blanks, while -32768 needs six and shifts
// the rest by one.
void QMIncrementalLocalizer::ReportResource(TKRResourceHandle* resource)
{
    TKRString15 type;
    type.SetNumberOrCode(resource->GetType(), true);
    TKRDynamicString name;
    Padded40(resource->GetName(), name);
    char id[16];
    std::snprintf(id, sizeof id, "%5d", static_cast<int>(resource->GetId()));
    Report("\t");
    Report(type.GetCString());
    Report(" ");
    Report(id);
    Report(" ");
    Report(name.GetCString());
    Report(" ");
}

void QMIncrementalLocalizer::ReportTypeError(int32_t error)
{
    Report("\t error in GetIndType: ");
    ReportNumber(error);
    ReportLineEnd();
}

// The number is a fixed 0, because TSortedResources keeps only a null for a resource that failed
// to load and drops its error code.
void QMIncrementalLocalizer::ReportResourceError()
{
    Report("\t error in GetIndResource: ");
    ReportNumber(0);
    ReportLineEnd();
}

void QMIncrementalLocalizer::WriteResourceLine(TKRResourceHandle* resource, const char* tag)
{
    ReportLineEnd();
    ReportResource(resource);
    char text[32];
    // The tag is cut at 18 characters and filled to at least 2, so with the tab, the blank and the
    // closing zero it needs at most 21 of the 32 bytes.
    std::snprintf(text, sizeof text, "\t%-2.18s ", tag);
    Report(text);
    if (const TKRClassArray<TKRDynamicString>* strings = StringsOf(resource)) {
        ReportLineEnd();
        // The heading ends without a line end, because callers append the string indexes straight
        // after it through ReportIndex. With an empty list there are no indexes to follow, so it
        // is left out.
        if (strings->GetCount() > 0)
            Report("\t           Strg : # ");
    }
}

void QMIncrementalLocalizer::WriteResourceStrings(TKRiostream& stream, TKRResourceHandle* resource,
                                                  bool raw, bool count)
{
    // A resource without strings still gets a block, holding only its id.
    BeginBlock(stream, resource);
    if (const TKRClassArray<TKRDynamicString>* strings = StringsOf(resource))
        for (uint32_t i = 0; i < strings->GetCount(); ++i) {
            QMIndexedString string;
            string.text = (*strings)[i];
            QMWriteTableString(stream, string, false, !raw, count ? &fWordTotal : nullptr);
            ReportIndex(i);
        }
    KRWriteEndBlock(stream);
}

// Must come before any file of the visit is written, so that Cancel leaves nothing half done. Only
// the reference file is asked about; an existing output table is replaced without a question. The
// alert is not shown when no reference file exists.
void QMIncrementalLocalizer::AskToOverride(IKRFile* reference)
{
    if (reference->Exists() && KFShowAlert(TKRDynamicString(kOverrideQuestion)) == kCancelButton)
        KRThrow(KRErrSilent, QMIncrementalLocalizerSourcePath, 0);
}

// Appends the output's name alone to the translation folder, without the sub-folders of its
// relative path. The copy holds the reference file's content but carries the table's "txt" name.
TKRCountedPtr<IKRFile> QMIncrementalLocalizer::ForTranslators(IKRFile* output)
{
    TKRDynamicString path(fTranslation), name;
    output->GetName(name);
    path.Append(name);
    TKRCountedPtr<IKRFile> file = NewFile();
    RaiseIf(file->SetFullPathName(path.GetCString(), false));
    return file;
}

void QMIncrementalLocalizer::VisitFile(IKRFile* newEnglish)
{
    // The path below the new English folder is the key that pairs the files: the same relative
    // path is looked up under both old folders and used for the output, where only the extension
    // changes.
    TKRDynamicString relative;
    RaiseIf(newEnglish->GetPathRelativeTo(relative, fNewEnglish.GetCString()));
    TKRCountedPtr<IKRFile> oldEnglish = FileBelow(fOldEnglish, relative);
    TKRCountedPtr<IKRFile> oldLocalized = FileBelow(fOldLocalized, relative);
    TKRCountedPtr<IKRFile> output = FileBelow(fNewLocalized, relative);
    RaiseIf(output->SetExtension("txt"));

    TKRDynamicString path;
    newEnglish->GetPathName(path);
    Report(std::string(72, '_').c_str());
    ReportLineEnd();
    Report("Processing : ");
    Report(path.GetCString());
    ReportLineEnd();
    ReportLineEnd();
    if (oldEnglish->Exists() && oldLocalized->Exists()) {
        Relocalize(output, newEnglish, oldEnglish, oldLocalized);
    } else {
        // A missing old English file is reported as new even if an old localized file exists,
        // since without the old English text there is nothing to match strings against.
        Report(oldEnglish->Exists() ? "\t This file does not exist in the old localized version !!!"
                                    : "\t New file");
        ReportLineEnd();
        CopyNewStrings(newEnglish, output);
        ReportNewFile(newEnglish);
    }
    ReportLineEnd();
    ReportLineEnd();
}

void QMIncrementalLocalizer::CopyNewStrings(IKRFile* newEnglish, IKRFile* output)
{
    TKRCountedPtr<IKRFile> reference = WithExtension(output, "ref");
    AskToOverride(reference);

    // The English companion is the output table; all of it is to translate.
    TKRCountedPtr<IKRFile> english = WithExtension(newEnglish, "txt");
    // The table goes to a temporary first. If the English companion does not exist, no output
    // table is put in place, and the reference file is written from an empty string table.
    TPendingCopy table(english, output);
    QMStringTable strings;
    // A table that exists but cannot be read would leave the translators nothing.
    if (!strings.Read(english, true) && english->Exists())
        KR_THROW(KRErrOpenFailed);
    QMReplacingTextFile referenceFile(reference);
    strings.WriteEntries(referenceFile.GetStream(), false, true, &fWordTotal);
    // Closed before the copy for the translators reads the temporary, so that the copy gets the
    // complete text. The copy in turn is taken before the temporary is put in place.
    referenceFile.Close();

    TKRCountedPtr<IKRFile> translated = ForTranslators(output);
    TPendingCopy forTranslators(referenceFile.GetTemporary(), translated);
    referenceFile.PutInPlace();
    table.PutInPlace();
    forTranslators.PutInPlace();
}

void QMIncrementalLocalizer::ReportNewFile(IKRFile* newEnglish)
{
    // Only writes to the report; the tables are already in place by now. The sorted handles are
    // declared inside the loop, so they are released before this resource file closes.
    TReadOnlyResources file(newEnglish);
    const uint32_t types = file->CountTypes();
    for (uint32_t t = 1; t <= types; ++t) {
        uint32_t type = 0;
        const KRErr err = file->GetIndexedType(type, t);
        if (err != KRNoErr) {
            ReportTypeError(err);
            continue;
        }
        TSortedResources resources(*file, type);
        for (TKRResourceHandle* resource : resources.Handles()) {
            if (!resource) {
                ReportResourceError();
                continue;
            }
            const TKRClassArray<TKRDynamicString>* strings = StringsOf(resource);
            // A localizable resource is listed even when it has no strings. One of an excluded
            // type is mentioned only if it does carry strings, which the translators would
            // otherwise not hear about.
            if (!QMIsNotLocalizableInNewFile(type)) {
                WriteResourceLine(resource, "NEW RESOURCE");
                if (strings)
                    for (uint32_t i = 0; i < strings->GetCount(); ++i)
                        ReportIndex(i);
            } else if (strings) {
                ReportResource(resource);
                Report("New English Res Has string");
                ReportLineEnd();
            }
        }
    }
}

void QMIncrementalLocalizer::Relocalize(IKRFile* output, IKRFile* newEnglish, IKRFile* oldEnglish,
                                        IKRFile* oldLocalized)
{
    // Asked before anything is opened: Cancel leaves every file of the name as it was.
    TKRCountedPtr<IKRFile> reference = WithExtension(output, "ref");
    AskToOverride(reference);

    TReadOnlyResources newFile(newEnglish);
    TReadOnlyResources oldEnglishFile(oldEnglish);
    TReadOnlyResources oldLocalizedFile(oldLocalized);
    QMReplacingTextFile outputFile(output);
    QMReplacingTextFile referenceFile(reference);
    TKRiostream& out = outputFile.GetStream();
    TKRiostream& ref = referenceFile.GetStream();
    // Becomes true once any block goes into the reference stream, and decides at the end whether a
    // reference file is kept at all.
    bool referenceBlocks = false;

    // The new English file leads the loop, so a resource found only in the old files does not
    // reach the new table.
    const uint32_t types = newFile->CountTypes();
    for (uint32_t t = 1; t <= types; ++t) {
        uint32_t type = 0;
        const KRErr err = newFile->GetIndexedType(type, t);
        if (err != KRNoErr) {
            ReportTypeError(err);
            continue;
        }
        TSortedResources resources(*newFile, type);
        for (TKRResourceHandle* resource : resources.Handles()) {
            if (!resource) {
                ReportResourceError();
                continue;
            }
            const int16_t id = resource->GetId();
            // Excluded types go into neither table; strings in one of them are only logged as an
            // error.
            if (QMIsNeverRelocalized(type)) {
                if (StringsOf(resource)) {
                    WriteResourceLine(resource, "ERROR : ");
                    Report("New English Res Has string");
                    ReportLineEnd();
                }
                continue;
            }
            TFoundResource english(*oldEnglishFile, type, id);
            if (!english.Get()) {
                WriteResourceLine(resource, "NEW RESOURCE");
                // The same strings are written twice: as held for the output table, then with line
                // breaks expanded for the translators. Only the second call counts words,
                // otherwise each word would count double.
                WriteResourceStrings(out, resource, true, false);
                WriteResourceStrings(ref, resource, false, true);
                referenceBlocks = true;
                continue;
            }
            TFoundResource localized(*oldLocalizedFile, type, id);
            if (localized.Get()) {
                // The |= operator calls the merge every time. Rewritten as "referenceBlocks ||
                // Merge...", it would skip the merge after the first true, and the output table
                // would lose the remaining resources.
                referenceBlocks |=
                    MergeResourceStrings(out, ref, resource, english.Get(), localized.Get());
            } else {
                WriteResourceLine(resource, "ERROR : ");
                Report("This resource did not exist in the localised version, but was in the "
                       "old english one...");
                ReportLineEnd();
                WriteResourceStrings(out, resource, true, false);
                WriteResourceStrings(ref, resource, false, true);
                referenceBlocks = true;
            }
        }
    }

    // Every byte written before any file is put in place.
    outputFile.Close();
    referenceFile.Close();
    if (!referenceBlocks) {
        // Nothing to translate: no reference file, and none left from an earlier run.
        outputFile.PutInPlace();
        if (reference->Exists())
            reference->Delete();
        return;
    }
    TKRCountedPtr<IKRFile> translated = ForTranslators(output);
    // Copied from the temporary while it still exists under that name, and before anything is put
    // in place: if the copy fails, the exception leaves the old files as they were.
    TPendingCopy forTranslators(referenceFile.GetTemporary(), translated);
    referenceFile.PutInPlace();
    outputFile.PutInPlace();
    forTranslators.PutInPlace();
}

bool QMIncrementalLocalizer::MergeResourceStrings(TKRiostream& output, TKRiostream& reference,
                                                  TKRResourceHandle* newEnglish,
                                                  TKRResourceHandle* oldEnglish,
                                                  TKRResourceHandle* oldLocalized)
{
    // No string list in the new English resource means no block in either table, whatever the old
    // versions hold.
    const TKRClassArray<TKRDynamicString>* n = StringsOf(newEnglish);
    if (!n)
        return false;
    const TKRClassArray<TKRDynamicString>* e = StringsOf(oldEnglish);
    const TKRClassArray<TKRDynamicString>* l = StringsOf(oldLocalized);
    BeginBlock(output, newEnglish);
    QMStringTableEntry toTranslate;
    // Collects the strings left in English along with their positions in the resource, so that the
    // reference entry can have gaps, such as strings 2 and 5 only.
    toTranslate.type = newEnglish->GetType();
    toTranslate.id = newEnglish->GetId();

    // Every string of the resource from position first on stays in English.
    auto allInEnglish = [&](uint32_t first) {
        for (uint32_t i = first; i < n->GetCount(); ++i) {
            WriteString(output, (*n)[i]);
            ReportIndex(i);
            toTranslate.AddString(static_cast<int32_t>(i), (*n)[i]);
        }
    };
    // Without both old lists there are no pairs of English and translated text, so everything
    // stays in English.
    if (!e || !l) {
        WriteResourceLine(newEnglish, "RELOCALIZE");
        allInEnglish(0);
    } else if (e->GetCount() == l->GetCount()) {
        // First the unchanged beginning is taken over position by position. With old English
        // {Open, Close, Save}, old localized {Ouvrir, Fermer, Enregistrer} and new English {Open,
        // Save, Print}, this loop writes Ouvrir and stops at k = 1, because Save differs from
        // Close. The next loop finds Save at j = 2 and writes Enregistrer, then leaves Print in
        // English as string 2.
        uint32_t k = 0;
        const uint32_t common = std::min(n->GetCount(), e->GetCount());
        for (; k < common && (*n)[k] == (*e)[k]; ++k)
            WriteString(output, (*l)[k]);
        bool lineWritten = false;
        for (; k < n->GetCount(); ++k) {
            // From the first difference on, the whole old list is searched, so moved strings keep
            // their translation. The first match wins: if an English text occurs twice with
            // different translations, only the position-by-position pass above tells them apart.
            // The equal counts make j a valid index into the localized list too.
            uint32_t j = 0;
            while (j < e->GetCount() && !((*e)[j] == (*n)[k]))
                ++j;
            if (j < e->GetCount()) {
                WriteString(output, (*l)[j]);
                continue;
            }
            // The resource's line is written at the first string without a translation, so a fully
            // matched resource leaves no trace in the report.
            if (!lineWritten) {
                WriteResourceLine(newEnglish, "RELOCALIZE");
                lineWritten = true;
            }
            ReportIndex(k);
            WriteString(output, (*n)[k]);
            toTranslate.AddString(static_cast<int32_t>(k), (*n)[k]);
        }
    } else {
        // With unequal counts, position j in one old list need not belong to position j in the
        // other, so no old translation is used.
        ReportLineEnd();
        Report("\terr : the following Res are NOT same in oldEnglishRes and oldLangageRes.");
        WriteResourceLine(newEnglish, "RELOCALIZE");
        allInEnglish(0);
    }
    KRWriteEndBlock(output);
    // Also true for an empty new list: the output then has an empty block and the reference none.
    if (toTranslate.strings.GetCount() == 0)
        return false;
    QMWriteTableEntry(reference, toTranslate, true, true, &fWordTotal);
    return true;
}

void QMRunIncrementalLocalizer(const TKRString& oldEnglish, const TKRString& newEnglish,
                               const TKRString& oldLocalized, const TKRString& newLocalized,
                               const TKRString& translation)
{
    // The report is completed by the destructor at the end of this scope, so the object must not
    // outlive the run.
    QMIncrementalLocalizer localizer(oldEnglish, newEnglish, oldLocalized, newLocalized,
                                     translation);
    localizer.Run();
}
