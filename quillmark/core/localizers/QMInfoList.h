// Info files: the list of a wizard or demo folder's files, each with a display name, a
// comment and a demo flag ("infos.txt"; a localized folder holds its translation as
// "infos" + language extension + ".txt"). They are token text: '{', the list's 'name',
// one 'file' block per entry ('fNam', 'dNam', 'comm', 'demo'), '}'. The wizard localizer
// writes them with the UTF-8 signature and the name on the opening line; the demo tools
// in the regular block form without signature.
#pragma once

#include <cstdint>
#include <functional>

#include "KRClassArray.h"
#include "KRDynamicString.h"
#include "KRFile.h"
#include "KRiostream.h"

struct QMInfoEntry {
    // Relative to the info file's folder.
    TKRDynamicString fileName;
    TKRDynamicString displayName;
    TKRDynamicString comment;
    // 0 or 1.
    uint8_t demo = 0;
};

// How a caller opens an info file: Mac OS Roman unless it starts with the UTF-8
// signature (the wizard localizer), or UTF-8 with no signature looked for (the demo
// tools).
enum class QMInfoEncoding : uint8_t { MacRomanOrSigned, UTF8 };

// The two written forms.
enum class QMInfoForm : uint8_t { Wizard, Block };

class QMInfoList {
public:
    // The file's name and entries are added to the list. A file that does not open,
    // a missing '{' (of the list or of an entry) and a failed read raise 0x80010024; a
    // text that ends inside the list raises 0x80010027.
    void Read(IKRFile* file, QMInfoEncoding encoding);
    // The tokens of the form, with no signature.
    void WriteTokens(TKRiostream& stream, QMInfoForm form) const;
    // The whole file in place of the old one, or nothing written: the wizard form UTF-8
    // with its signature, the block form UTF-8 without. A file that refuses to be
    // written raises 0x80010024 before anything is written.
    void Write(IKRFile* file, QMInfoForm form) const;

    // The first entry whose file name is the name byte for byte; null when none.
    const QMInfoEntry* Find(const TKRString& fileName) const;
    // A list that cannot grow raises 0x80010002.
    QMInfoEntry& AddEntry();

    TKRDynamicString name;
    TKRClassArray<QMInfoEntry> entries;
};

// The localized list brought in line with the English one: the localized list's name,
// then per English entry in order its file name and demo flag with the display name
// and comment of the first localized entry of the same file name. An English entry the
// localized list lacks is handed to missing, which answers whether it comes in as it
// is (otherwise it is dropped); without missing it is dropped.
void QMMergeInfoLists(const QMInfoList& english, const QMInfoList& localized, QMInfoList& merged,
                      const std::function<bool(const QMInfoEntry&)>& missing = nullptr);

// The brace that opens an info file's text; anything else, also an empty text, raises
// 0x80010024.
void QMReadOpeningBrace(TKRiostream& stream);

// The folder's "infos.txt" into file when it exists.
bool QMFindInfoFile(const TKRString& folder, TKRCountedPtr<IKRFile>& file);

// Whether a name read from an info file stays inside the folder it is joined to: not
// empty, no drive or stream (':'), no leading separator and no component of dots only
// that holds two or more (the system reads "..", and ". ." after dropping what ends a
// name, as the parent).
bool QMIsNameInsideFolder(const TKRString& name);
