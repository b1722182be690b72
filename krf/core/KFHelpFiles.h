// The two token files of the help folder beside the program: ":help.txt" lists the
// topic folders in the order wanted ('Fold'), and each topic folder's ":infos.txt"
// names its menu text ('Name') and its document ('File'). An entry of the web and
// help menus is one text: the menu text, "{}", then the target.
#pragma once

#include "KRClassArray.h"
#include "KRDynamicString.h"

class IKRFile;
class TKRString;

// Where the help files' errors are raised from.
constexpr const char* KFHelpFilesSourcePath = "krf/KFHelpFiles";

// A null file raises KRErrBadParameter, a file that cannot be opened as token text
// KRErrBadFormat, and malformed token text the reader's code; a missing file answers
// false. Each 'Fold' value is appended, with a separator in front when it has none.
bool KFReadHelpFolderList(IKRFile* file, TKRClassArray<TKRDynamicString>& list);
// The entry becomes Name + "{}" + relativePath + File (the last of each key).
bool KFReadHelpInfo(IKRFile* file, const TKRString& relativePath, TKRString& entry);

// The part of an entry the menu shows: up to its last "{", or all of it.
TKRDynamicString KFGetMenuEntryText(const TKRString& entry);
// The part after the last "}"; false when the entry has no "}".
bool KFGetMenuEntryTarget(const TKRString& entry, TKRString& target);

// True when path, taken apart at its separators with "." and ".." applied, lies
// inside folder (a folder path ending with the separator); letter case is ignored.
bool KFIsPathInsideFolder(const TKRString& path, const TKRString& folder);
