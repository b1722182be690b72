/*
 * Gives the program one set of calls for choosing files and folders, whatever shows the dialogs.
 * Each file call packs its arguments into a TKRFileDialogRequest and hands it to the current
 * presenter, whose bool answer goes back to the caller. Until a presenter is installed with
 * KRSetFileDialogPresenter, a built-in one writes the question to stderr and answers that the user
 * cancelled. The installed presenter is shared by the whole program.
 */
#include "KRFileDialogs.h"

#include <cstdio>

#include "KRFileTypeList.h"
#include "KRString.h"

namespace {

void ReportCancelled(const char* kind, const TKRString* prompt)
{
    std::fputs(kind, stderr);
    // A request may come without a prompt; then only the kind is written. With the prompt "Pick"
    // the output reads "Open file: Pick" and, on the next line, "Answered: cancelled".
    if (prompt)
        std::fwrite(prompt->GetCString(), 1, prompt->GetByteLength(), stderr);
    std::fputs("\nAnswered: cancelled\n", stderr);
    std::fflush(stderr);
}

// Answers "cancelled" at once: nobody would see a dialog.
class TKRCancellingFileDialogPresenter : public IKRFileDialogPresenter {
public:
    bool PresentFileDialog(const TKRFileDialogRequest& request) override
    {
        // Save is tested first, so it decides the wording even if several is set too.
        ReportCancelled(request.save      ? "Save file: "
                        : request.several ? "Open files: "
                                          : "Open file: ",
                        request.prompt);
        return false;
    }
    // The path is left untouched, as the caller gets false.
    bool PresentFolderChooser(const TKRString& prompt, TKRString&) override
    {
        ReportCancelled("Choose folder: ", &prompt);
        return false;
    }
};

TKRCancellingFileDialogPresenter gCancellingPresenter;
// Null means that none is installed, and KRGetFileDialogPresenter then falls back to the
// cancelling one.
IKRFileDialogPresenter* gPresenter = nullptr;

} // namespace

// Returns the presenter installed before, possibly null, so that a caller can put it back later.
// The pointer is only stored, never deleted here, so the presenter must live as long as it is
// installed. Passing null brings back the cancelling one.
IKRFileDialogPresenter* KRSetFileDialogPresenter(IKRFileDialogPresenter* presenter)
{
    IKRFileDialogPresenter* before = gPresenter;
    gPresenter = presenter;
    return before;
}

IKRFileDialogPresenter* KRGetFileDialogPresenter()
{
    return gPresenter ? gPresenter : &gCancellingPresenter;
}

bool KRChooseFileToOpen(const TKRString& prompt, IKRFile* file, const TKRFileTypeList* types,
                        uint32_t& selectedType, KRFileDialogOptionProc optionProc, void* optionData)
{
    // Without a file object to work on, no dialog appears and the caller sees the same false as
    // after a cancel.
    if (!file)
        return false;
    TKRFileDialogRequest request;
    // The request holds addresses of the caller's own variables, so it is good only for the
    // duration of this call.
    request.prompt = &prompt;
    request.file = file;
    request.types = types;
    request.selectedType = &selectedType;
    request.optionProc = optionProc;
    request.optionData = optionData;
    return KRGetFileDialogPresenter()->PresentFileDialog(request);
}

bool KRChooseFileToSave(const TKRString& prompt, IKRFile* file, const TKRFileTypeList* types,
                        uint32_t& selectedType, KRFileDialogOptionProc optionProc, void* optionData,
                        KRFileDialogNameProc nameProc, void* nameData)
{
    if (!file)
        return false;
    TKRFileDialogRequest request;
    // The save flag and the name callback are what set this request apart from the one for
    // opening.
    request.save = true;
    request.prompt = &prompt;
    request.file = file;
    request.types = types;
    request.selectedType = &selectedType;
    request.optionProc = optionProc;
    request.optionData = optionData;
    request.nameProc = nameProc;
    request.nameData = nameData;
    return KRGetFileDialogPresenter()->PresentFileDialog(request);
}

// Unlike the single-file calls, a null initialFile is passed on and doesn't stop the dialog; the
// array for the chosen files travels in the request.
bool KRChooseFilesToOpen(const TKRString& prompt, IKRFile* initialFile,
                         TKRCountedPtrArray<IKRFile>& files, const TKRFileTypeList* types,
                         uint32_t& selectedType, KRFileDialogOptionProc optionProc,
                         void* optionData)
{
    TKRFileDialogRequest request;
    request.several = true;
    request.files = &files;
    request.prompt = &prompt;
    request.file = initialFile;
    request.types = types;
    request.selectedType = &selectedType;
    request.optionProc = optionProc;
    request.optionData = optionData;
    return KRGetFileDialogPresenter()->PresentFileDialog(request);
}

bool KRChooseFolder(const TKRString& prompt, TKRString& path)
{
    return KRGetFileDialogPresenter()->PresentFolderChooser(prompt, path);
}

// Opens a file as KRChooseFileToOpen does, then works out which of the offered types fit it. After
// a cancel, fitting is not touched.
bool KRChooseFileToOpenWithTypes(const TKRString& prompt, IKRFile* file,
                                 const TKRFileTypeList* types, uint32_t& selectedType,
                                 TKRFileTypeList* fitting, KRFileDialogOptionProc optionProc,
                                 void* optionData)
{
    if (!KRChooseFileToOpen(prompt, file, types, selectedType, optionProc, optionData))
        return false;
    // Both lists are optional; without either of them the choice still counts as made. The call
    // needs selectedType as it stands after the dialog.
    if (types && fitting)
        KRGetFileTypeInfo(*types, file, selectedType, fitting);
    return true;
}
