/*
 * Walks the new English tree and, for each folder with an infos.txt, merges that list with the old
 * localized one into a list for the new localized tree. A nested walker hands each file to the
 * localizer, which ignores other names. A folder is carried from tree to tree by cutting the
 * English base off its path and putting the rest behind another base. New entries and new folders
 * are noted in a report that Run opens before the walk, so the reporting methods and ProcessFile
 * work only during a run.
 */
#include "core/localizers/WizardLocalizer.h"

#include <cstring>

#include "KRException.h"
#include "core/localizers/QMInfoList.h"
#include "core/localizers/QMReplacingTextFile.h"

namespace {

const char kInfoFileName[] = "infos.txt";

TKRCountedPtr<IKRFile> NewFile()
{
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    if (!file)
        KR_THROW(KRErrOutOfMemory);
    return file;
}

TKRDynamicString Joined(const TKRString& a, const TKRString& b)
{
    TKRDynamicString text(a);
    text.Append(b);
    return text;
}

} // namespace

const char QMUnusableExtensionAlert[] =
    "The language extension cannot be part of a file name: it must not hold \\ / : * ? "
    "\" < > |, \"..\" or control characters";

bool QMIsUsableLanguageExtension(const TKRString& extension)
{
    const char* bytes = extension.GetCString();
    const uint32_t length = extension.GetByteLength();
    for (uint32_t i = 0; i < length; ++i) {
        // Unsigned, because bytes of non-ASCII characters could be negative as plain char and
        // would then be refused as control characters.
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x20 || std::strchr("\\/:*?\"<>|", c) != nullptr)
            return false;
        // A single dot passes: ".de" is usable, "..de" is not.
        if (c == '.' && i + 1 < length && bytes[i + 1] == '.')
            return false;
    }
    // An empty extension passes too, and the localized file is then called infos.txt.
    return true;
}

// The walk of the new English tree, every file handed to the localizer.
class QMWizardLocalizer::TWalker : public TRecursiveFileIterator {
public:
    // The walker keeps only a reference, so the localizer must outlive it; Run holds the walker in
    // a local for that long.
    TWalker(QMWizardLocalizer& localizer)
        : TRecursiveFileIterator(localizer.fNewEnglish.GetCString(), true, nullptr, false),
          fLocalizer(localizer)
    {
    }
    void VisitFile(IKRFile* file) override { fLocalizer.ProcessFile(file); }

private:
    QMWizardLocalizer& fLocalizer;
};

QMWizardLocalizer::QMWizardLocalizer(const TKRString& newEnglish, const TKRString& oldLocalized,
                                     const TKRString& newLocalized, const TKRString& extension)
    : fNewEnglish(newEnglish), fOldLocalized(oldLocalized), fNewLocalized(newLocalized),
      fExtension(extension)
{
}

QMWizardLocalizer::~QMWizardLocalizer() = default;

void QMWizardLocalizer::Run()
{
    // The extension goes into a file name joined to a folder: anything that would take
    // the name elsewhere is refused before a file is opened.
    if (!QMIsUsableLanguageExtension(fExtension))
        KRThrow(KRErrBadParameter, QMWizardLocalizerSourcePath, QMWizardLocalizerLineExtension);
    TKRCountedPtr<IKRFile> reportFile = NewFile();
    const TKRDynamicString reportPath = Joined(fNewLocalized, TKRDynamicString("report.txt"));
    if (reportFile->SetFullPathName(reportPath.GetCString(), false) != KRNoErr)
        KR_THROW(KRErrBadFormat);
    try {
        // The report is opened before the walk, so a target folder that cannot take it stops the
        // run before any list is written.
        fReport.reset(new QMReplacingTextFile(reportFile));
    } catch (const TKRException&) {
        KR_THROW(KRErrBadFormat);
    }
    try {
        TWalker walker(*this);
        walker.Run();
    } catch (const TKRException&) {
        // The report of what was done before the error; the error is what the user
        // must see, so a report that fails now says nothing more.
        try {
            fReport->Commit();
        } catch (const TKRException&) {
        }
        // The inner handler has ended by now, so this raises the walk's error again, not the
        // report's.
        throw;
    }
    // After a complete walk, unlike above, a report that cannot be put in place is an error for
    // the caller.
    fReport->Commit();
}

void QMWizardLocalizer::Report(const char* text) { fReport->GetStream().WriteCString(text); }

void QMWizardLocalizer::Report(const TKRString& text)
{
    fReport->GetStream().Write(text.GetCString(), static_cast<int32_t>(text.GetByteLength()));
}

void QMWizardLocalizer::ReportLineEnd() { fReport->GetStream().Write("\r\n", 2); }

void QMWizardLocalizer::RelativePath(TKRString& result, const TKRString& path,
                                     const TKRString& base)
{
    const uint32_t length = base.GetByteLength();
    // The length is tested first, so the comparison cannot read past a shorter path. The match is
    // byte for byte, so a difference in case raises as well.
    if (path.GetByteLength() < length ||
        std::memcmp(path.GetCString(), base.GetCString(), length) != 0)
        KRThrow(KRErrBadParameter, QMWizardLocalizerSourcePath, QMWizardLocalizerLineRelativePath);
    result = TKRDynamicString(path.GetCString() + length, path.GetByteLength() - length);
}

void QMWizardLocalizer::LocalizedInfoFileOf(const TKRString& folder,
                                            TKRCountedPtr<IKRFile>& file) const
{
    // The extension is inserted as given, with no separator added: ".de" makes infos.de.txt and
    // "_fr" makes infos_fr.txt.
    TKRDynamicString path = Joined(folder, TKRDynamicString("infos"));
    path.Append(fExtension);
    path.Append(TKRDynamicString(".txt"));
    file = NewFile();
    if (file->SetFullPathName(path.GetCString(), false) != KRNoErr)
        KR_THROW(KRErrBadParameter);
}

bool QMWizardLocalizer::FindLocalizedInfoFile(const TKRString& folder,
                                              TKRCountedPtr<IKRFile>& file) const
{
    // The file is set even when the answer is false; it then names the place where the list was
    // looked for.
    LocalizedInfoFileOf(folder, file);
    return file->Exists();
}

void QMWizardLocalizer::CreateLocalizedInfoFile(const TKRString& folder,
                                                TKRCountedPtr<IKRFile>& file) const
{
    TKRCountedPtr<IKRFile> folderObject = NewFile();
    if (folderObject->SetFullPathName(folder.GetCString(), true) == KRNoErr &&
        !folderObject->Exists())
        folderObject->CreateWithParents();
    // Whether the folder is there now decides, not the result of making it, so a folder that
    // already existed and one just made are treated alike.
    if (!folderObject->Exists())
        KRThrow(KRErrBadParameter, QMWizardLocalizerSourcePath, QMWizardLocalizerLineCreate);
    // Only names the file; the list's Write puts it there.
    LocalizedInfoFileOf(folder, file);
}

void QMWizardLocalizer::ProcessFile(IKRFile* file)
{
    TKRDynamicString name;
    file->GetName(name);
    if (!(name == TKRDynamicString(kInfoFileName)))
        return;
    TKRDynamicString folder, relative;
    file->GetFolderPath(folder);
    // Raises when the walk's path does not start with the English base exactly as it was given.
    RelativePath(relative, folder, fNewEnglish);

    Report("*********** Processing \"");
    Report(relative);
    Report(kInfoFileName);
    Report("\" ***********");
    ReportLineEnd();

    const TKRDynamicString oldFolder = Joined(fOldLocalized, relative);
    const TKRDynamicString newFolder = Joined(fNewLocalized, relative);
    TKRCountedPtr<IKRFile> oldInfo;
    // The old localized list decides the path: without one there is nothing to merge, and the
    // folder is only noted in the report.
    if (FindLocalizedInfoFile(oldFolder, oldInfo)) {
        QMInfoList english, old, merged;
        english.Read(file, QMInfoEncoding::MacRomanOrSigned);
        old.Read(oldInfo, QMInfoEncoding::MacRomanOrSigned);
        // Called during the merge, so the lines about new entries stand under this folder's
        // heading.
        QMMergeInfoLists(english, old, merged, [this](const QMInfoEntry& entry) {
            Report("File \"");
            Report(entry.fileName);
            Report("\" is new and need to be localized");
            ReportLineEnd();
            return true;
        });
        // The target folder is made only after both lists were read and merged, so an error raised
        // before this leaves no empty folder behind.
        TKRCountedPtr<IKRFile> newInfo;
        CreateLocalizedInfoFile(newFolder, newInfo);
        merged.Write(newInfo, QMInfoForm::Wizard);
    } else {
        Report("Folder is new and need to be relocalized");
        ReportLineEnd();
    }
    ReportLineEnd();
}

void QMRunWizardLocalizer(const TKRString& newEnglish, const TKRString& oldLocalized,
                          const TKRString& newLocalized, const TKRString& extension)
{
    // The localizer lives for this one run, and errors from Run pass on to the caller.
    QMWizardLocalizer localizer(newEnglish, oldLocalized, newLocalized, extension);
    localizer.Run();
}
