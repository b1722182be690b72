// Folder paths as token files name them (absolute, or relative to the program folder
// with one leading separator), folder-list files (the folders a browser dialog offers,
// with their preview layouts and separators), the folder name files and the set-up of a
// new folder from the program's templates.
#pragma once

#include <cstdint>

#include "KRClassArray.h"
#include "KRFile.h"
#include "KRFixedString.h"

class TKRString;

// 'STR#' 7779: the template folder (item 1), the folder name file (item 2) and the
// template stem (item 4). 'FTYP' 7777 holds the templates' 'TEXT' type.
constexpr int16_t KFBrowserFolderFiles = 7779;
constexpr int32_t KFBrowserTemplateFolderItem = 1;
constexpr int32_t KFBrowserNameFileItem = 2;
constexpr int32_t KFBrowserTemplateStemItem = 4;
constexpr int16_t KFBrowserTemplateFileTypes = 7777;

struct TBrowserFolderListEntry {
    TKRString1023 path;
    int32_t previewLayout = -1;
};

struct TBrowserFolderList {
    int32_t defaultPreviewLayout = 0;
    TKRClassArray<TBrowserFolderListEntry> entries;
};

// Every backslash, slash and colon (but a drive's colon at index 1) becomes the
// separator, in place.
void KFBrowserConvertSeparators(TKRString& path);
// The program's folder, with its trailing separator.
void KFBrowserGetProgramFolder(TKRString& path);

// The absolute folder path into out (also answered). One leading separator makes the
// path relative to the program folder, or to the application's first standard folder;
// with create a missing folder is made and set up.
TKRString& KFBrowserResolveFolderPath(TKRString& out, const TKRString& path, bool relativeToProgram,
                                      bool create);
// The folder list of a token file or a folder (its subfolders), relative to the program
// folder; nothing when it is not there.
void KFBrowserReadFolderList(const TKRString& path, TBrowserFolderList& list);
// The folder's name file of the suffix, holding the name.
void KFBrowserWriteFolderNameFile(const TKRString& folderPath, const TKRString& suffix,
                                  const TKRString& name);
// The name files of a folder just made: its default one, and those of the templates
// that list it.
void KFBrowserSetUpNewFolder(IKRFile* folder);
