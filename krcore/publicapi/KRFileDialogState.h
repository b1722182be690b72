// What a file dialog works out for itself, apart from the system's dialog: the filter
// text and its entries, the type each entry stands for, the name box kept in step with
// the chosen type, the save dialog's check of a confirmed name, and the verdict. The
// platform's dialogs run on this; nothing here shows anything.
//
// Entries of the filter are numbered from 1: the all-readable entry (open dialogs only),
// then one per family shown, then one per type of the list, in list order.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRClassArray.h"
#include "KRDynamicString.h"
#include "KRFileDialogs.h"

class IKRFile;
class TKRFileTypeList;
class TKRString;

// The filter text: description and pattern list of every entry, each part followed by
// '|'. The families shown (those of the family list with a type in the list, in the
// family list's order, only when the types span more than one family) are appended to
// shownFamilies. No types give the empty text.
void KRBuildFileFilter(const TKRFileTypeList* types, bool openMode,
                       TKRValueArray<uint32_t>& shownFamilies, TKRDynamicString& filter);

// The first extension of the type's record in the list, or in the registry when no list
// is given; empty for an unknown type or one without extensions.
void KRGetFileTypeExtension(const TKRFileTypeList* types, uint32_t type, TKRString& extension);

// The name box's text with everything from its last "." replaced by "." and the
// extension in lower case. False, and result untouched, for an empty text.
bool KRFileNameWithExtension(const TKRString& name, const TKRString& extension,
                             TKRDynamicString& result);

// The save dialog's name box after the file list's selection changed: a name that is not
// a shortcut ("lnk") is remembered; true when the box must get the remembered text back.
bool KRKeepTypedFileName(const TKRString& box, TKRDynamicString& remembered);

// The several-files answer: NUL-terminated strings ending with an empty one. One string
// is one full path; more are a folder and the names in it. length bounds the block.
void KRSplitSelectedFiles(const char* block, uint32_t length,
                          TKRClassArray<TKRDynamicString>& paths);

// Where a window of the size sits centred on the screen; halves rounded down, also when
// the window is the larger.
void KRCentredWindowOrigin(int32_t screenWidth, int32_t screenHeight, int32_t width, int32_t height,
                           int32_t& left, int32_t& top);

// One running dialog.
class TKRFileDialogState {
public:
    TKRFileDialogState(const TKRFileDialogRequest& request, bool openMode);
    virtual ~TKRFileDialogState() = default;
    TKRFileDialogState(const TKRFileDialogState&) = delete;
    TKRFileDialogState& operator=(const TKRFileDialogState&) = delete;

    // Builds the filter and keeps the families shown.
    void BuildFilter(TKRDynamicString& filter);
    // The entry the dialog opens on; the selected type may become the record's code.
    // With a file (single-file dialogs) and a record found for the type, the file gets
    // the record's first extension and its name goes to initialName unless it begins
    // with ".".
    uint32_t InitialEntry(IKRFile* file, TKRDynamicString& initialName);
    // The filter box's selection (from 0) changed; an index past the last entry changes
    // nothing.
    void SelectIndex(int32_t index);
    // The entry the system reported once the dialog was confirmed.
    void TakeReportedEntry(uint32_t entry);
    // The Options box's state: 0 shown and enabled, 1 shown and disabled, any other
    // left alone. askCallback on initialisation and on a new filter choice.
    int32_t OptionsBoxState(bool askCallback) const;
    // After the user confirmed: the option callback's verdict when the box is ticked.
    bool Accepts() const;
    // The save dialog's check of a confirmed path: may set the show-again flag and warn
    // through the name callback. 1 or 0, the hook's answer.
    int32_t CheckFileName(const TKRString& path);
    uint32_t EntryCount() const;

    const TKRFileTypeList* types = nullptr;
    TKRValueArray<uint32_t> families;
    bool openMode = false;
    bool options = false;
    KRFileDialogOptionProc optionProc = nullptr;
    void* optionData = nullptr;
    KRFileDialogNameProc nameProc = nullptr;
    void* nameData = nullptr;
    bool showAgain = false;
    uint32_t selectedType = 0;
};
