// A file-dialog presenter for tests: installed for its lifetime, it records every
// dialog it is shown and answers from a script, in order: a path and a type, or a
// cancel; several paths for the open dialog that takes several files, a folder for the
// folder chooser. An answer may tick the Options box, and then the option callback gives the
// verdict after the user confirmed, as with the system's dialog. With the script run
// out it cancels, so no test ever waits for a person.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "KRDynamicString.h"
#include "KRFile.h"
#include "KRFileDialogs.h"
#include "KRFileTypeList.h"
#include "KRString.h"

class KRScriptedFileDialog : public IKRFileDialogPresenter {
public:
    struct Shown {
        bool save = false;
        bool several = false;
        bool folder = false;
        std::string prompt;
        std::string initialPath; // the file's path as the dialog got it
        uint32_t initialType = 0;
        uint32_t typeCount = 0;
        bool hasOptionProc = false;
        bool hasNameProc = false;
        int32_t verdict = -1; // the option callback's answer, -1 when not asked
    };

    KRScriptedFileDialog() : fBefore(KRSetFileDialogPresenter(this)) {}
    ~KRScriptedFileDialog() { KRSetFileDialogPresenter(fBefore); }
    KRScriptedFileDialog(const KRScriptedFileDialog&) = delete;
    KRScriptedFileDialog& operator=(const KRScriptedFileDialog&) = delete;

    // The next dialog chooses the path; a type of 0 keeps the one the dialog got.
    void Choose(const std::string& path, uint32_t type = 0, bool optionsTicked = false)
    {
        fAnswers.push_back({true, path, type, optionsTicked});
    }
    // The next open dialog for several files chooses these.
    void ChooseFiles(const std::vector<std::string>& paths, uint32_t type = 0)
    {
        fAnswers.push_back({true, std::string(), type, false, paths});
    }
    // The next folder chooser chooses the folder (given ending in a separator).
    void ChooseFolder(const std::string& path) { fAnswers.push_back({true, path, 0, false}); }
    void Cancel() { fAnswers.push_back({false, std::string(), 0, false}); }

    bool PresentFileDialog(const TKRFileDialogRequest& request) override
    {
        Shown record;
        record.save = request.save;
        record.several = request.several;
        if (request.prompt)
            record.prompt = Text(*request.prompt);
        if (request.file) {
            TKRDynamicString path;
            request.file->GetPathName(path);
            record.initialPath = Text(path);
        }
        if (request.selectedType)
            record.initialType = *request.selectedType;
        record.typeCount = request.types ? request.types->GetCount() : 0;
        record.hasOptionProc = request.optionProc != nullptr;
        record.hasNameProc = request.nameProc != nullptr;
        shown.push_back(record);
        if (fAnswers.empty())
            return false;
        const Answer answer = fAnswers.front();
        fAnswers.pop_front();
        if (!answer.chosen)
            return false;
        uint32_t type = answer.type != 0 ? answer.type : *request.selectedType;
        if (answer.optionsTicked && request.optionProc) {
            const int32_t verdict = request.optionProc(1, request.types, type, request.optionData);
            shown.back().verdict = verdict;
            if (verdict != 2)
                return false;
        }
        if (request.several) {
            for (const std::string& path : answer.paths) {
                TKRCountedPtr<IKRFile> file;
                KRNewFile(&file);
                file->SetFullPathName(path.c_str(), false);
                request.files->Append(file.Get());
            }
        } else {
            request.file->SetFullPathName(answer.path.c_str(), false);
        }
        *request.selectedType = type;
        return true;
    }

    bool PresentFolderChooser(const TKRString& prompt, TKRString& path) override
    {
        Shown record;
        record.folder = true;
        record.prompt = Text(prompt);
        shown.push_back(record);
        if (fAnswers.empty())
            return false;
        const Answer answer = fAnswers.front();
        fAnswers.pop_front();
        if (!answer.chosen)
            return false;
        path = TKRDynamicString(answer.path.c_str());
        return true;
    }

    static std::string Text(const TKRString& s)
    {
        return std::string(s.GetCString(), s.GetByteLength());
    }

    std::vector<Shown> shown;

private:
    struct Answer {
        bool chosen;
        std::string path;
        uint32_t type;
        bool optionsTicked;
        std::vector<std::string> paths = {};
    };
    IKRFileDialogPresenter* fBefore;
    std::deque<Answer> fAnswers;
};
