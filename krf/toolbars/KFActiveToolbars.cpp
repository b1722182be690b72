// The active toolbars: one selected tool command across all of them, the idle refresh
// of their command status and their tool keys.
#include "KRException.h"
#include "core/KFResponder.h"
#include "toolbars/KFToolbarPart.h"

// Nonzero only while KFCanSelectGlobalCommand is asking the first responder about that command.
int32_t g_KFPendingToolCommand = 0;

TKRArray<TKFToolbarPart*> g_KFActiveToolbars;

namespace {

// A copy: a toolbar's answer may change the list.
void ActiveCopy(TKRArray<TKFToolbarPart*>& out) { out = g_KFActiveToolbars; }

} // namespace

void KFBeginToolbarsStatusUpdate()
{
    TKRArray<TKFToolbarPart*>& list = g_KFActiveToolbars;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        list[i]->BeginStatusUpdate();
}

void KFEndToolbarsStatusUpdate()
{
    TKRArray<TKFToolbarPart*>& list = g_KFActiveToolbars;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        list[i]->EndStatusUpdate();
}

void KFEnableToolbarCommand(int32_t command, bool enabled)
{
    TKRArray<TKFToolbarPart*>& list = g_KFActiveToolbars;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        if (list[i]->HasCommand(command, true))
            list[i]->EnableCommand(command, enabled);
}

// A pending command counts as selected already, so a responder that asks during the request sees
// the proposed state. Otherwise the first toolbar with a nonzero selection decides, and 0 means
// that none has one.
int32_t KFGetGlobalSelectedCommand()
{
    if (g_KFPendingToolCommand != 0)
        return g_KFPendingToolCommand;
    TKRArray<TKFToolbarPart*>& list = g_KFActiveToolbars;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        if (const int32_t selected = list[i]->GetSelectedCommand())
            return selected;
    return 0;
}

// The first responder can veto the command. With no responder, or when the request raises a
// TKRException, the answer is yes.
bool KFCanSelectGlobalCommand(int32_t command)
{
    // Read before the pending command is set; afterwards this call would return the new command as
    // the old one.
    const int32_t old = KFGetGlobalSelectedCommand();
    TKFResponder* first = KFGetFirstResponderPtr();
    if (!first)
        return true;
    bool answer = true;
    g_KFPendingToolCommand = command;
    try {
        answer = KFDispatchTwoValueRequest(first, old, command);
    } catch (const TKRException&) {
        answer = true;
    }
    g_KFPendingToolCommand = 0;
    return answer;
}

void KFSelectGlobalCommand(int32_t command, bool redraw)
{
    // Command 0 clears the selection and is not put to the responder.
    if (command != 0 && !KFCanSelectGlobalCommand(command))
        return;
    TKRArray<TKFToolbarPart*> list;
    ActiveCopy(list);
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        if (list[i]->HasCommand(command, false))
            list[i]->SelectCommand(command, redraw, 0);
    // The second pass clears toolbars whose selection is something else, which keeps one tool
    // selected across all of them. If one toolbar has 12 selected and 15 is chosen in another, the
    // first pass selects 15 there and this one sends 0 to the first.
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        if (command == 0 || list[i]->GetSelectedCommand() != command)
            list[i]->SelectCommand(0, redraw, 0);
}

// The first toolbar in list order that knows the key wins, and its FindToolForKey fills both
// commands.
bool KFFindToolbarKey(uint16_t key, bool control, bool alt, int32_t& command, int32_t& clickCommand)
{
    TKRArray<TKFToolbarPart*>& list = g_KFActiveToolbars;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        if (list[i]->FindToolForKey(key, control, alt, command, clickCommand))
            return true;
    return false;
}

bool KFIsCommandInToolbarNamed(const TKRString& name, int32_t command)
{
    TKRArray<TKFToolbarPart*>& list = g_KFActiveToolbars;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        if (list[i]->HasCommand(command, true) && KFToolbarNamesMatch(list[i]->GetTitle(), name))
            return true;
    return false;
}

// Compares up to the first colon or the end of the shorter name, so "Draw:2" matches "Draw", and
// "Draw" also matches "Drawing". An empty name matches any other.
bool KFToolbarNamesMatch(const TKRString& a, const TKRString& b)
{
    const int32_t na = static_cast<int32_t>(a.GetCharCount());
    const int32_t nb = static_cast<int32_t>(b.GetCharCount());
    for (int32_t i = 0;; ++i) {
        if (i >= na || i >= nb)
            return true;
        const uint16_t ca = a.GetCharAt(i), cb = b.GetCharAt(i);
        if (ca == ':' || cb == ':')
            return true;
        if (ca != cb)
            return false;
    }
}

// ---- the command list of a load

bool TToolCommandList::Contains(int32_t command) const
{
    for (uint32_t i = 0; i < fCommands.GetCount(); ++i)
        if (fCommands[i] == command)
            return true;
    return false;
}

// Reaches only toolbars that are in the active list at the time of the call; a toolbar added later
// is not touched.
void TToolCommandList::EnableAll() const
{
    for (uint32_t i = 0; i < fCommands.GetCount(); ++i)
        KFEnableToolbarCommand(fCommands[i], true);
}
