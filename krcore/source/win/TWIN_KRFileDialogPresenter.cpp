/*
 * Shows the Windows open, save and folder dialogs and turns the answers into file objects or a
 * path. PresentFileDialog fills a record whose custom field points to a TWIN_KRFileDialogState;
 * the hook procedures fetch that state from their window and update the type, the Options tick and
 * the name while the dialog runs. When the dialog closes, PresentFileDialog reads the results back
 * from the same state. The Options ticks and the last folder stay in globals between calls, and
 * the dialogs themselves are reached through the fCalls table.
 */
#include "TWIN_KRFileDialogPresenter.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "KRFile.h"
#include "KRFileTypeList.h"
#include "KRString.h"
#include "KRWideTextWin.h"
#include "TWIN_KRPlatformWindow.h"

namespace {

// Controls of the system's dialog and of our templates.
constexpr int kTypeBox = 1136;
constexpr int kNameBox = 1152;
constexpr int kOptionsBox = 1999;
constexpr DWORD kInvalidFileName = 12290;
constexpr DWORD kNameUnits = 256;
// Several files come back in one buffer, the folder followed by the names, hence the much larger
// size. Both sizes count UTF-16 units, not bytes.
constexpr DWORD kSeveralNameUnits = 64000;
constexpr DWORD kTitleUnits = 256;

// What the dialogs remember between calls; both Options boxes start ticked.
bool g_openOptions = true;
// Also serves the open dialog for several files: PresentFileDialog uses g_openOptions just when
// opening a single one.
bool g_saveOptions = true;
// Owned here: PresentFolderChooser frees it when a newer folder takes its place.
LPITEMIDLIST g_keptFolder = nullptr;

TKRDynamicString& RememberedTypedName()
{
    static TKRDynamicString name;
    return name;
}

// Stops at the first NUL, so it suits a single name and not the several-files answer, which
// SelectedBlock handles.
std::string Narrow(const wchar_t* units) { return KRUTF8FromUTF16(units, std::wcslen(units)); }

TKRDynamicString Utf8(const std::string& s)
{
    return TKRDynamicString(s.data(), static_cast<uint32_t>(s.size()));
}

std::wstring Wide(const TKRString& text) { return KRUTF16FromUTF8(text.GetCString()); }

// Gives null for messages that arrive before WM_INITDIALOG has stored the state, which is why
// callers test it.
TWIN_KRFileDialogState* StateOf(HWND hook)
{
    return reinterpret_cast<TWIN_KRFileDialogState*>(GetWindowLongPtrW(hook, DWLP_USER));
}

// For WM_INITDIALOG the system passes the address of the OPENFILENAMEW record, and its lCustData
// leads to our state. The hook window is a child holding our template, so the dialog to centre is
// its parent.
void BeginHook(HWND hook, LPARAM param)
{
    const auto* record = reinterpret_cast<const OPENFILENAMEW*>(param);
    auto* state = record ? reinterpret_cast<TWIN_KRFileDialogState*>(record->lCustData) : nullptr;
    SetWindowLongPtrW(hook, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
    KRCentreWindowOnScreen(GetParent(hook));
    if (state)
        CheckDlgButton(hook, kOptionsBox, state->options ? BST_CHECKED : BST_UNCHECKED);
}

// The system grows its dialog by our template after our initialisation: centred again
// once it is laid out, or it would stand off-centre by the template's size.
void CentreWhenLaidOut(HWND hook, UINT message, LPARAM lParam)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (message == WM_NOTIFY && header && header->code == static_cast<UINT>(CDN_INITDONE))
        KRCentreWindowOnScreen(GetParent(hook));
}

void TakeOptionsTick(HWND hook)
{
    TWIN_KRFileDialogState* state = StateOf(hook);
    if (!state)
        return;
    // Any other answer, such as the indeterminate state, leaves the option as it was.
    const LRESULT check = SendDlgItemMessageW(hook, kOptionsBox, BM_GETCHECK, 0, 0);
    if (check == BST_CHECKED)
        state->options = true;
    else if (check == BST_UNCHECKED)
        state->options = false;
}

// Adapts the name typed to the extension of the selected file type. The box is rewritten just when
// KRFileNameWithExtension says there is a new name, so otherwise the user's text and caret are
// left alone.
void UpdateNameBox(HWND hook)
{
    TWIN_KRFileDialogState* state = StateOf(hook);
    if (!state)
        return;
    HWND dialog = GetParent(hook);
    // One unit more than the 510 offered to the dialog, so the text stays terminated.
    wchar_t typedName[511] = {};
    SendMessageW(dialog, CDM_GETSPEC, 510, reinterpret_cast<LPARAM>(typedName));
    TKRDynamicString extension;
    KRGetFileTypeExtension(state->types, state->selectedType, extension);
    TKRDynamicString name;
    if (!KRFileNameWithExtension(Utf8(Narrow(typedName)), extension, name))
        return;
    const std::wstring units = Wide(name);
    SendMessageW(dialog, CDM_SETCONTROLTEXT, kNameBox, reinterpret_cast<LPARAM>(units.c_str()));
}

// Both hooks, after their own handling: initialisation, a new choice in the type box
// and a click on the Options box.
void CommonHookWork(HWND hook, UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool start = message == WM_INITDIALOG;
    const bool selection = message == KRFileDialogSelectionMessage() && wParam == kTypeBox;
    const bool options = message == WM_COMMAND && LOWORD(wParam) == kOptionsBox;
    if (!start && !selection && !options)
        return;
    TWIN_KRFileDialogState* state = StateOf(hook);
    // Asks for the box's state without a type change by default; with no state at hand the value 1
    // shows the box disabled.
    int32_t boxState = state ? state->OptionsBoxState(false) : 1;
    if ((start || selection) && state) {
        // The new type must be selected before its extension is read below, or the dialog would
        // get the extension of the former type.
        if (selection)
            state->SelectIndex(static_cast<int16_t>(LOWORD(lParam)));
        boxState = state->OptionsBoxState(true);
        TKRDynamicString extension;
        KRGetFileTypeExtension(state->types, state->selectedType, extension);
        const std::wstring units = Wide(extension);
        SendMessageW(GetParent(hook), CDM_SETDEFEXT, 0, reinterpret_cast<LPARAM>(units.c_str()));
        UpdateNameBox(hook);
    }
    SetActiveWindow(GetParent(hook));
    if (HWND box = GetDlgItem(hook, kOptionsBox)) {
        // 0 shows the box enabled and 1 shows it disabled; any other value leaves it untouched.
        if (boxState == 0 || boxState == 1) {
            ShowWindow(box, SW_SHOW);
            EnableWindow(box, boxState == 0);
        }
    }
}

UINT_PTR CALLBACK OpenHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Has to come before CommonHookWork, which on this same message already looks up the state
    // that BeginHook stores.
    if (message == WM_INITDIALOG)
        BeginHook(hook, lParam);
    else if (message == WM_COMMAND && LOWORD(wParam) == kOptionsBox)
        TakeOptionsTick(hook);
    CentreWhenLaidOut(hook, message, lParam);
    // Help (1038) and 2000 are the system's to handle.
    CommonHookWork(hook, message, wParam, lParam);
    // Zero lets the system carry on with its own handling of the message.
    return 0;
}

// Does the save dialog's own part; SaveHook runs the shared work afterwards and returns this
// answer.
UINT_PTR SaveHookOwn(HWND hook, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        BeginHook(hook, lParam);
        KRFileDialogFileNameOKMessage();
        return 0;
    }
    if (message == WM_COMMAND) {
        // Help (1038) is the system's to handle.
        const WORD id = LOWORD(wParam);
        // Notification 1 is the combo box's selection change. On OK the hook sees the command
        // before the dialog does, so the name already has its extension when the system reads it.
        if ((id == kTypeBox && HIWORD(wParam) == 1) || id == IDOK)
            UpdateNameBox(hook);
        else if (id == kOptionsBox)
            TakeOptionsTick(hook);
        return 0;
    }
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header)
            return 0;
        if (header->code == static_cast<UINT>(CDN_SELCHANGE)) {
            // Picking a shortcut in the list must not replace the name typed.
            HWND dialog = GetParent(hook);
            wchar_t box[256] = {};
            GetDlgItemTextW(dialog, kNameBox, box, 256);
            TKRDynamicString& remembered = RememberedTypedName();
            // The remembered name goes in by reference and may change; a true result means the box
            // must be set back to it.
            if (KRKeepTypedFileName(Utf8(Narrow(box)), remembered)) {
                const std::wstring units = Wide(remembered);
                SetDlgItemTextW(dialog, kNameBox, units.c_str());
            }
            return 1;
        }
        return 0;
    }
    const UINT nameOK = KRFileDialogFileNameOKMessage();
    // Registration gives 0 on failure, and 0 is also the number of WM_NULL, so an unregistered
    // message must not be compared.
    if (nameOK != 0 && message == nameOK) {
        TWIN_KRFileDialogState* state = StateOf(hook);
        const int32_t answer = state && state->record.lpstrFile
                                   ? state->CheckFileName(Utf8(Narrow(state->record.lpstrFile)))
                                   : 0;
        // The system refuses a name only on a non-zero result here, and refusing on
        // the answer would refuse every name with an extension.
        SetWindowLongPtrW(hook, DWLP_MSGRESULT, 0);
        return static_cast<UINT_PTR>(answer);
    }
    return 0;
}

UINT_PTR CALLBACK SaveHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam)
{
    const UINT_PTR answer = SaveHookOwn(hook, message, wParam, lParam);
    CentreWhenLaidOut(hook, message, lParam);
    CommonHookWork(hook, message, wParam, lParam);
    return answer;
}

// "|" ends every part of the filter; the system wants NULs and one more at the end.
std::wstring FilterUnits(const TKRString& filter)
{
    // For example "Text|*.txt|" becomes Text, NUL, *.txt, NUL and then the closing NUL that ends
    // the list.
    std::wstring units = Wide(filter);
    for (wchar_t& c : units)
        if (c == L'|')
            c = L'\0';
    units.push_back(L'\0');
    return units;
}

void SetName(std::vector<wchar_t>& buffer, const std::wstring& name)
{
    // Clears the remains of an earlier, longer name. The name must be shorter than the buffer to
    // leave room for its NUL: with 256 units, 255 fit and 256 leave the buffer empty.
    std::fill(buffer.begin(), buffer.end(), L'\0');
    // A name cut to fit would name another file: one that does not fit stays out.
    if (name.size() < buffer.size())
        std::copy(name.begin(), name.end(), buffer.begin());
}

// The several-files answer up to and with the first of its two closing NULs.
std::string SelectedBlock(const std::vector<wchar_t>& buffer)
{
    // For "C:\d", "a" and "b", each followed by a NUL and the list by one more, the closing pair
    // sits at 8 and 9, so end stops at 8 and 9 units are returned. The bound ends the search at
    // the last unit if no pair is found.
    size_t end = 0;
    while (end + 1 < buffer.size() && !(buffer[end] == L'\0' && buffer[end + 1] == L'\0'))
        ++end;
    return KRUTF8FromUTF16(buffer.data(), end + 1);
}

// A path that cannot be turned into a file object is left out without an error, so the list may be
// shorter than the user's selection.
void AppendFiles(const std::vector<wchar_t>& buffer, TKRCountedPtrArray<IKRFile>* files)
{
    if (!files)
        return;
    const std::string block = SelectedBlock(buffer);
    TKRClassArray<TKRDynamicString> paths;
    KRSplitSelectedFiles(block.data(), static_cast<uint32_t>(block.size()), paths);
    for (uint32_t i = 0; i < paths.GetCount(); ++i) {
        TKRCountedPtr<IKRFile> file;
        KRNewFile(&file);
        if (file && file->SetFullPathName(paths[i].GetCString(), false) == KRNoErr)
            files->Append(file.Get());
    }
}

} // namespace

UINT KRFileDialogSelectionMessage()
{
    // The system picks the number at run time, the same one for this text in every program, so it
    // is asked for once and kept.
    static const UINT message = RegisterWindowMessageW(L"commdlg_LBSelChangedNotify");
    return message;
}

UINT KRFileDialogFileNameOKMessage()
{
    static const UINT message = RegisterWindowMessageW(L"commdlg_FileNameOK");
    return message;
}

void KRCentreWindowOnScreen(HWND window)
{
    RECT area;
    if (!window || !GetWindowRect(window, &area))
        return;
    int32_t left = 0;
    int32_t top = 0;
    // Measures the primary screen, so a dialog on another monitor is placed there too.
    KRCentredWindowOrigin(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                          area.right - area.left, area.bottom - area.top, left, top);
    SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CALLBACK KRFolderChooserCallback(HWND window, UINT message, LPARAM, LPARAM)
{
    // Posting instead of sending lets the browser finish its initialisation before it selects the
    // folder. FALSE tells it that the parameter is an item identifier and not a path string.
    if (message == BFFM_INITIALIZED) {
        KRCentreWindowOnScreen(window);
        // The identifier, not its path: the browser opens there even when the path
        // cannot be told.
        if (g_keptFolder)
            PostMessageW(window, BFFM_SETSELECTIONW, FALSE, reinterpret_cast<LPARAM>(g_keptFolder));
    }
    return 0;
}

const TWIN_KRFileDialogCalls& KRSystemFileDialogCalls()
{
    // The order has to follow the fields of TWIN_KRFileDialogCalls, since the values are assigned
    // by position.
    static const TWIN_KRFileDialogCalls calls = {GetOpenFileNameW, GetSaveFileNameW,
                                                 CommDlgExtendedError, SHBrowseForFolderW,
                                                 SHGetPathFromIDListW};
    return calls;
}

bool TWIN_KRFileDialogPresenter::PresentFileDialog(const TKRFileDialogRequest& request)
{
    // Without either there is nowhere to put an answer.
    if (!request.file && !request.several)
        return false;
    const bool open = !request.save;
    const bool single = !request.several;
    TWIN_KRFileDialogState state(request, open);
    state.options = open && single ? g_openOptions : g_saveOptions;
    TKRDynamicString filter;
    state.BuildFilter(filter);
    const std::wstring filterUnits = FilterUnits(filter);
    TKRDynamicString initialName;
    const uint32_t entry = state.InitialEntry(single ? request.file : nullptr, initialName);

    // The record below holds plain pointers into this buffer, the title, the filter, the folder
    // and the prompt, so all of them must live until the dialog calls are over.
    std::vector<wchar_t> name(single ? kNameUnits : kSeveralNameUnits, L'\0');
    SetName(name, Wide(initialName));
    std::vector<wchar_t> title(kTitleUnits, L'\0');
    std::wstring folder;
    if (request.file) {
        TKRDynamicString path;
        if (request.file->GetFolderPath(path) == KRNoErr)
            folder = Wide(path);
    }
    const std::wstring prompt = request.prompt ? Wide(*request.prompt) : std::wstring();

    OPENFILENAMEW& record = state.record;
    record.lStructSize = KRFileDialogRecordSize;
    record.hwndOwner = GetActiveWindow();
    record.hInstance = KRGetProgramInstance();
    record.lpstrFilter = filterUnits.c_str();
    record.nFilterIndex = entry;
    record.lpstrFile = name.data();
    record.nMaxFile = static_cast<DWORD>(name.size());
    record.lpstrFileTitle = title.data();
    record.nMaxFileTitle = kTitleUnits;
    // Null lets the system choose its own starting folder, and for the line below its own title.
    record.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    record.lpstrTitle = prompt.empty() ? nullptr : prompt.c_str();
    // The hook and template flags are what make the system use lpfnHook and lpTemplateName;
    // without them both fields are ignored.
    record.Flags = OFN_HIDEREADONLY | OFN_SHOWHELP | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE |
                   OFN_EXTENSIONDIFFERENT | OFN_PATHMUSTEXIST | OFN_EXPLORER;
    if (open)
        record.Flags |= OFN_FILEMUSTEXIST | (single ? 0 : OFN_ALLOWMULTISELECT);
    else
        record.Flags |= OFN_OVERWRITEPROMPT;
    record.lCustData = reinterpret_cast<LPARAM>(&state);
    record.lpfnHook = open ? OpenHook : SaveHook;
    record.lpTemplateName = open ? L"KROPEN95" : L"KRSAVE95";

    bool chosen = false;
    if (open) {
        chosen = fCalls.getOpenFileName(&record) != FALSE;
    } else {
        // The retry with a plain name happens once in the whole loop, so a system that rejects
        // that one too cannot keep it going. Cancelling ends the loop with chosen false.
        bool retried = false;
        for (;;) {
            chosen = fCalls.getSaveFileName(&record) != FALSE;
            if (!chosen) {
                // The proposed name is no valid file name: offer a plain one instead.
                if (retried || fCalls.commDlgExtendedError() != kInvalidFileName)
                    break;
                retried = true;
                SetName(name, L"Untitled");
                continue;
            }
            if (!state.showAgain)
                break;
            // Reset before the dialog reopens, so that it appears a further time just if the new
            // round asks for it. The name buffer is not cleared and still holds the user's last
            // entry.
            state.showAgain = false;
        }
    }
    // A cancelled dialog leaves the remembered tick unchanged. After a choice it is stored even if
    // Accepts then turns the answer down.
    if (!chosen)
        return false;
    (open && single ? g_openOptions : g_saveOptions) = state.options;
    if (!state.Accepts())
        return false;
    if (single)
        request.file->SetFullPathName(Narrow(name.data()).c_str(), false);
    else
        AppendFiles(name, request.files);
    // The system has by now put the filter entry in use into nFilterIndex; it must be taken over
    // before selectedType is handed to the caller.
    state.TakeReportedEntry(record.nFilterIndex);
    if (request.selectedType)
        *request.selectedType = state.selectedType;
    return true;
}

bool TWIN_KRFileDialogPresenter::PresentFolderChooser(const TKRString& prompt, TKRString& path)
{
    // The folder browser needs COM on this thread. The call also succeeds when COM was already
    // initialised in this mode, and each success needs its own CoUninitialize; a failure must not
    // get one, hence the test at the end.
    const HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    wchar_t display[MAX_PATH] = {};
    const std::wstring title = Wide(prompt);
    BROWSEINFOW info = {};
    info.hwndOwner = GetActiveWindow();
    info.pidlRoot = nullptr;
    info.pszDisplayName = display;
    info.lpszTitle = title.empty() ? nullptr : title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = KRFolderChooserCallback;
    LPITEMIDLIST item = fCalls.browseForFolder(&info);
    bool chosen = false;
    if (item) {
        wchar_t units[MAX_PATH] = {};
        // Items that are not real folders on disk have no path; then path keeps its old text and
        // the result is false. The test for an empty text also makes the back() call below valid.
        if (fCalls.getPathFromIDList(item, units) && units[0] != L'\0') {
            std::string chosenPath = Narrow(units);
            // "C:\Docs" becomes "C:\Docs\", while a root such as "C:\" already ends that way and
            // stays as it is.
            if (chosenPath.back() != '\\')
                chosenPath += '\\';
            path = Utf8(chosenPath);
            chosen = true;
        }
        // The next chooser opens where this one ended, path or not.
        if (g_keptFolder)
            CoTaskMemFree(g_keptFolder);
        // Ownership passes to the global, so item is not freed here. Cancelling gives no item and
        // keeps the former folder.
        g_keptFolder = item;
    }
    if (SUCCEEDED(started))
        CoUninitialize();
    return chosen;
}

void KRInstallSystemFileDialogs()
{
    // Static because its address is handed on and used after this function returns.
    static TWIN_KRFileDialogPresenter presenter(KRSystemFileDialogCalls());
    KRSetFileDialogPresenter(&presenter);
}
