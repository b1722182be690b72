// The demo tools. The demo localizer brings the info files of a localized demo folder in
// line with the English demo folder: same files, order and demo flags, translated names
// and comments. The demo converter walks a wizard folder and reduces every file an info
// file flags as a demo to its preview and version information.
//
// A demo folder's top "infos.txt" names its sub-folders: '{', one 'fold' (a quoted
// name) per sub-folder, '}'; each sub-folder has an "infos.txt" of its own. A name of an
// info file that would lead out of its folder is passed over. Every file is rewritten
// whole or not at all.
#pragma once

#include <cstdint>

#include "KRDynamicString.h"
#include "KRFile.h"
#include "KRRecursiveFileIterator.h"

class QMInfoList;

// Where the demo tools' errors are raised from.
constexpr const char* QMDemoToolsSourcePath = "quillmark/core/DemoWizardConverter";
enum : int32_t {
    // An English sub-folder without its "infos.txt".
    QMDemoToolsLineNoInfoFile = 86,
};

class QMDemoLocalizer {
public:
    // Folder paths end with the separator.
    QMDemoLocalizer(const TKRString& english, const TKRString& localized);
    // Nothing when the English folder has no "infos.txt". A token error of the top list
    // raises its code.
    void Run();

private:
    void LocalizeFolder(const TKRString& name);

    TKRDynamicString fEnglish;
    TKRDynamicString fLocalized;
    TKRDynamicString fSeparator;
};

class QMDemoConverter : public TRecursiveFileIterator {
public:
    // The wizard folder, ending with the separator; the walk enters sub-folders.
    explicit QMDemoConverter(const TKRString& folder);

    // Only "infos.txt" (case counts): the files its list flags as demos.
    void VisitFile(IKRFile* file) override;
    void ProcessFile(IKRFile* file) { VisitFile(file); }
    // Every flagged file of the list in the folder (ending with the separator) that
    // exists.
    void ConvertFilesOfList(const TKRString& folder, const QMInfoList& list);
    // The scene file keeps its '3DC ' block's version and preview keys, then 'demo' 1,
    // and its 'Prev' and 'brow' values; compressed when it was. A stream that fails
    // raises 0x80010024, a token error its code; the file is then as it was.
    static void ConvertToDemo(IKRFile* file);
};

// The tool-table entries.
void QMRunDemoLocalizer(const TKRString& english, const TKRString& localized);
void QMRunDemoConverter(const TKRString& folder);
