// The file dialogs: the user picks a file to open, or a name to save under, from a
// list of file types. What shows a dialog is replaceable. The default presenter
// never waits: it writes the dialog's kind and prompt to standard error and answers
// "cancelled" at once, so that no console run or test can hang on a dialog. The
// platform layer installs the system's dialogs; tests install one that answers a
// scripted path and type. Nothing here raises.
#pragma once

#include <cstdint>

#include "KRArray.h"

class IKRFile;
class TKRFileTypeList;
class TKRString;

// Asked while the dialog runs and once it was confirmed. Phase 2: the state of the
// Options box (0 shown and enabled, 1 shown and disabled, anything else leaves it
// alone). Phase 1, the verdict after the user confirmed with the Options box ticked:
// 2 accepts the choice, anything else rejects it.
using KRFileDialogOptionProc = int32_t (*)(int32_t phase, const TKRFileTypeList* types,
                                           uint32_t selectedType, void* data);
// Save dialogs only. Phases 1 and 2 are yes-or-no questions about the typed name;
// phase 3 reports that the user was warned about it.
using KRFileDialogNameProc = uint8_t (*)(int32_t phase, const TKRString& name, void* data);

// One dialog as its presenter gets it.
struct TKRFileDialogRequest {
    bool save = false;
    // The open dialog that takes several files: they are appended to files as new file
    // objects, and the request's file only gives the folder to start in.
    bool several = false;
    TKRCountedPtrArray<IKRFile>* files = nullptr;
    const TKRString* prompt = nullptr; // empty gives the dialog its default title
    // In: its folder is where the dialog starts, its name the proposed name. Out: the
    // chosen path, set only when the dialog answers true.
    IKRFile* file = nullptr;
    const TKRFileTypeList* types = nullptr;
    // In: the type or family the filter starts at ('****' for all readable types).
    // Out: the type of the filter chosen.
    uint32_t* selectedType = nullptr;
    KRFileDialogOptionProc optionProc = nullptr;
    void* optionData = nullptr;
    KRFileDialogNameProc nameProc = nullptr;
    void* nameData = nullptr;
};

class IKRFileDialogPresenter {
public:
    // True when a file was chosen and accepted; the request's file and type then
    // hold the choice. A cancelled or failed dialog answers false and changes nothing.
    virtual bool PresentFileDialog(const TKRFileDialogRequest& request) = 0;
    // True when a folder was chosen; its path, ending in a separator, is then in path.
    virtual bool PresentFolderChooser(const TKRString& prompt, TKRString& path) = 0;

protected:
    ~IKRFileDialogPresenter() = default;
};

// Answers the presenter installed before (null for the default); null puts the
// default back. User-interface thread only.
IKRFileDialogPresenter* KRSetFileDialogPresenter(IKRFileDialogPresenter* presenter);
// The presenter dialogs go to now (the default when none is installed).
IKRFileDialogPresenter* KRGetFileDialogPresenter();

// True when a file was chosen and accepted: the file then names it and the type is
// the chosen filter's.
bool KRChooseFileToOpen(const TKRString& prompt, IKRFile* file, const TKRFileTypeList* types,
                        uint32_t& selectedType, KRFileDialogOptionProc optionProc,
                        void* optionData);
bool KRChooseFileToSave(const TKRString& prompt, IKRFile* file, const TKRFileTypeList* types,
                        uint32_t& selectedType, KRFileDialogOptionProc optionProc, void* optionData,
                        KRFileDialogNameProc nameProc, void* nameData);

// The open dialog that takes several files: the initial file's folder is where it
// starts; one new file object per chosen file is appended to files.
bool KRChooseFilesToOpen(const TKRString& prompt, IKRFile* initialFile,
                         TKRCountedPtrArray<IKRFile>& files, const TKRFileTypeList* types,
                         uint32_t& selectedType, KRFileDialogOptionProc optionProc,
                         void* optionData);
// True when a folder was chosen: path then holds it, ending in a separator.
bool KRChooseFolder(const TKRString& prompt, TKRString& path);

// The system's file dialogs and folder chooser from now on. Only a graphical program
// calls this: a console run never waits for a person.
void KRInstallSystemFileDialogs();

// The open dialog; when a file was chosen, the records of the list that describe it
// (KRGetFileTypeInfo with the chosen type) are appended to fitting.
bool KRChooseFileToOpenWithTypes(const TKRString& prompt, IKRFile* file,
                                 const TKRFileTypeList* types, uint32_t& selectedType,
                                 TKRFileTypeList* fitting, KRFileDialogOptionProc optionProc,
                                 void* optionData);
