// The toolbar part: its tools in groups, loaded from 'TBAR' records, laid out, drawn,
// hit and selected, its command status and its part-stream tokens.
#include "toolbars/KFToolbarPart.h"

#include "KRCommandBindingsDB.h"
#include "KRException.h"
#include "KRGlobals.h"
#include "KRGraphicContext.h"
#include "KRMenuBar.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "KRTokenValues.h"
#include "KRToolbarRecords.h"
#include "core/KFApplication.h"
#include "core/KFEditorBuild.h"
#include "parts/KFDragDrop.h"
#include "parts/KFNodePart.h"

const KRInterfaceId g_KFToolbarPartInterfaceID =
    KRMakeInterfaceId(0x3DA372B9, 0x887D, 0x46EE, 0x92, 0x8E, 0xDF, 0xDA, 0xC9, 0xF3, 0xB5, 0x11);
const KRInterfaceId g_KFChangeListenerInterfaceID =
    KRMakeInterfaceId(0x9AB72E24, 0xD94F, 0x11D1, 0xA0, 0xD5, 0x00, 0xAA, 0x00, 0xD3, 0x07, 0xEB);

namespace {

// Gap between neighbouring tools of a group. A compact toolbar uses kCompactSpacing whatever
// fSpacing holds.
constexpr int32_t kDefaultSpacing = 5;
constexpr int32_t kCompactSpacing = 3;
// Gap between groups, used only in the editor build; elsewhere groups are set apart by the tool
// spacing.
constexpr int32_t kEditorGroupGap = 15;
// A tool at least this wide and high is big: its corner opens its pop-up.
constexpr int32_t kBigTool = 15;
// Side of the square at a big tool's bottom right that opens its pop-up.
constexpr int32_t kCornerSize = 9;

// Both sides must reach the limit: 15 by 15 is big, 40 by 14 is not.
bool IsBig(const TKRRect& frame)
{
    return frame.right - frame.left >= kBigTool && frame.bottom - frame.top >= kBigTool;
}

// Takes out a single entry and stops, since the indexes after it have shifted; a toolbar that is
// not in the list changes nothing.
void RemoveFirst(TKRArray<TKFToolbarPart*>& list, TKFToolbarPart* toolbar)
{
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        if (list[i] == toolbar) {
            list.RemoveElements(i, 1);
            return;
        }
}

} // namespace

const char TKFToolbarPart::kClassName[] = "TKFToolbarPart";

// Visits the tools group by group, passing over null entries. The visitor returns true to go on
// and false to stop, and the result is false when it was stopped. The searches below therefore
// stop at a match and negate the result to say that something was found. The visitor must not
// delete a group, because the loop holds a reference to it.
template <class F> bool TKFToolbarPart::ForEachTool(F visit)
{
    for (uint32_t g = 0; g < fGroups.GetCount(); ++g) {
        TToolGroup& group = *fGroups[g];
        for (uint32_t t = 0; t < group.GetCount(); ++t)
            if (group[t] && !visit(group[t]))
                return false;
    }
    return true;
}

// The active flag has to start at 0: SetActive at the end compares against it and would otherwise
// return without entering the toolbar in the list of active toolbars.
TKFToolbarPart::TKFToolbarPart(bool active)
    : fToolRecipient(nullptr), fRecipientID(0), fDragSource(nullptr), fActive(0), fRecordID(0),
      fSelectedCommand(0), fOpenGroup(nullptr), fLastShadow(0), fSpacing(kDefaultSpacing),
      fGroupGap(kEditorGroupGap), fColumns(0), fRows(0), fHolder(nullptr), fDimWhenNotTarget(0),
      fAutoSize(1), fCompact(0), fTint(KRNoTintIndex), fFirstFactor(1.0f), fSecondFactor(1.0f),
      fImageMode(0)
{
    // A toolbar holds tools, not a value of an edited object.
    SetMultipleValueFlag(KFMultipleValueTakesPart, false);
    // The channel first: a toolbar that cannot listen is never entered in the list of
    // active toolbars, which would otherwise keep a freed entry.
    TKRCommandBindingsDB* database = KRGetCommandBindingsDB();
    if (!database)
        KRThrow(KRErrBadParameter, KFToolbarPartSourcePath, KFToolbarLineNoDatabase);
    IChangeChannel* channel = database->GetChangeChannel();
    if (!channel)
        KRThrow(KRErrBadParameter, KFToolbarPartSourcePath, KFToolbarLineNoChannel);
    fBindingsChannel = channel;
    channel->AddListener(this);
    SetActive(active);
}

// The list of active toolbars holds plain pointers, so the toolbar has to take itself out before
// its memory goes.
TKFToolbarPart::~TKFToolbarPart()
{
    RemoveAllTools();
    if (fActive)
        RemoveFirst(g_KFActiveToolbars, this);
    // Also when the toolbar goes without Disconnect (a load failed half way): the
    // channel would call a freed listener at the next change.
    LeaveBindingsChannel();
    fPressedTool = nullptr;
    fMouseOverTool = nullptr;
}

void TKFToolbarPart::Create(TKRCountedPtr<TKFToolbarPart>& out)
{
    TKRCountedPtrOut<TKFToolbarPart>(&out).AdoptNew(new TKFToolbarPart(true));
}

// The slot is a counted pointer of the interface asked for, so the assignment takes the caller's
// reference. The cast to the exact interface matters, because with several bases each interface
// may lie at its own address within the object. Other ids, and a null slot, go to the base class.
KRErr TKFToolbarPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id == g_KFToolbarPartInterfaceID && slot) {
        *static_cast<TKRCountedPtr<IKFToolbarPart>*>(slot) = static_cast<IKFToolbarPart*>(this);
        return KRNoErr;
    }
    if (id == g_KFChangeListenerInterfaceID && slot) {
        *static_cast<TKRCountedPtr<IChangeListener>*>(slot) = static_cast<IChangeListener*>(this);
        return KRNoErr;
    }
    return TKFImageControlPart::QueryInterface(id, slot);
}

// The toolbar's interfaces share the base part's one reference count, so a reference taken through
// one of them can be released through another.
uint32_t TKFToolbarPart::AddRef() { return TKFImageControlPart::AddRef(); }

uint32_t TKFToolbarPart::Release() { return TKFImageControlPart::Release(); }

const char* TKFToolbarPart::GetClassName() { return kClassName; }

// Can be called twice: Disconnect and the destructor both come here, and the second call finds the
// pointer cleared and does nothing.
void TKFToolbarPart::LeaveBindingsChannel()
{
    if (fBindingsChannel) {
        fBindingsChannel->RemoveListener(this);
        fBindingsChannel = nullptr;
    }
}

void TKFToolbarPart::Disconnect()
{
    TKFImageControlPart::Disconnect();
    LeaveBindingsChannel();
}

void TKFToolbarPart::ChannelChanged(IChangeChannel* channel, uint32_t kind, IKRUnknown*)
{
    // Acts on the bindings channel this toolbar joined and on that one kind of change; once the
    // toolbar has left the channel, a late call ends here too.
    if (!channel || channel != fBindingsChannel.Get() || kind != KRBindingsChangedKind)
        return;
    TKRCommandBindingsDB* database = KRGetCommandBindingsDB();
    ForEachTool([database](TTopTool* tool) {
        tool->RefreshKeys(database);
        return true;
    });
}

// ---- links

void TKFToolbarPart::Unlink(IKFResponder*& link, int32_t which)
{
    if (!link)
        return;
    // The old partner learns which link it lost, 0 for the first and 1 for the second. It gets the
    // address of a local variable, so it must read the number during the call and not keep the
    // pointer.
    int32_t data = which;
    TKFResponder::FromInterface(link)->HandleMessage(KFPartMessageToolUnlinked,
                                                     static_cast<TKFResponder*>(this),
                                                     reinterpret_cast<intptr_t>(&data));
}

void TKFToolbarPart::SetFirstLinkedPart(IKFResponder* responder)
{
    // The message goes out while the old pointer is still in place; after the assignment there
    // would be nobody left to tell.
    Unlink(fToolRecipient, 0);
    fToolRecipient = responder;
}

void TKFToolbarPart::SetSecondLinkedPart(IKFResponder* responder)
{
    Unlink(fDragSource, 1);
    fDragSource = responder;
}

IKFResponder* TKFToolbarPart::GetSecondLinkedPart() { return fDragSource; }

// Stores the id only. Clearing the pointer makes GetToolRecipient look the part up at its next
// call, so the id can be set before that part exists.
void TKFToolbarPart::SetToolRecipientID(uint32_t id)
{
    fToolRecipient = nullptr;
    fRecipientID = id;
}

// Resolves the id on first use and keeps the result. If no part answers, the pointer stays null
// and the next call searches again, so a part that appears later is still found. An id of 0 means
// there is nothing to look up.
IKFResponder* TKFToolbarPart::GetToolRecipient()
{
    if (fRecipientID != 0 && !fToolRecipient) {
        TKRCountedPtrArray<TKFLeafPart> found;
        TKRArray<int32_t> ids;
        ids.Append(static_cast<int32_t>(fRecipientID));
        KFPartLookupRecord locate = {&found, &ids, 0};
        ReceiveMessage(KFPartMessageLookUpParts, this, reinterpret_cast<intptr_t>(&locate));
        if (found.GetCount() > 0 && found[0])
            fToolRecipient = found[0]->AsInterface();
    }
    return fToolRecipient;
}

// ---- the active flag and the orientation

void TKFToolbarPart::SetActive(bool active)
{
    // Without this test a second SetActive(true) would enter the toolbar twice, and RemoveFirst
    // takes out only one entry.
    if ((fActive != 0) == active)
        return;
    if (fActive)
        RemoveFirst(g_KFActiveToolbars, this);
    fActive = active;
    if (active)
        g_KFActiveToolbars.Append(this);
}

// One column means a vertical toolbar to LayoutTools and 0 a horizontal one, so a change here
// moves every tool.
void TKFToolbarPart::SetColumns(int32_t columns)
{
    fColumns = columns;
    LayoutTools();
}

// A value of 1 makes LayoutTools stagger the tools over two lines; other values give a single
// line.
void TKFToolbarPart::SetRows(int32_t rows)
{
    fRows = rows;
    LayoutTools();
}

void TKFToolbarPart::SwapOrientation()
{
    TKFImageControlPart::SwapOrientation();
    // Turns vertical (1) into horizontal (0) and the reverse; SetColumns also does the new layout.
    SetColumns(fColumns == 1 ? 0 : 1);
}

// ---- the value

void TKFToolbarPart::GetValue(void* value, uint32_t type)
{
    // The toolbar's value is its selected command. The 16-bit form below keeps only the low 16
    // bits, and other types are left to the base class.
    if (type == KFValueTypeInt32) {
        *static_cast<int32_t*>(value) = fSelectedCommand;
        return;
    }
    if (type == KFValueTypeInt16) {
        *static_cast<int16_t*>(value) = static_cast<int16_t>(fSelectedCommand);
        return;
    }
    TKFImageControlPart::GetValue(value, type);
}

void TKFToolbarPart::SetValue(const void* value, uint32_t type, bool invalidate, bool notify)
{
    // The integer forms only store the command: the tools' current items stay as they are and
    // nothing is redrawn. SelectCommand is the way that does both.
    if (type == KFValueTypeInt32) {
        fSelectedCommand = *static_cast<const int32_t*>(value);
        return;
    }
    if (type == KFValueTypeInt16) {
        fSelectedCommand = *static_cast<const int16_t*>(value);
        return;
    }
    TKFImageControlPart::SetValue(value, type, invalidate, notify);
}

// ---- tools

void TKFToolbarPart::LoadTools(int16_t recordID) { LoadToolsFromResource(recordID, nullptr); }

// Replays a toolbar record entry by entry through AddToolEntry. Some entries are tools, others are
// markers that open or close a group or a flyout, so their order in the record builds the
// structure. The new tools are added to those already there. If a list is given, it collects the
// commands that got a tool.
void TKFToolbarPart::LoadToolsFromResource(int16_t recordID, TToolCommandList* list)
{
    TKRResourceHandle* handle = nullptr;
    // Two values stand for no record, 0 and KFNoToolbarRecord. In that case, or when the resource
    // cannot be had, the tools stay as they are and only the layout at the end runs.
    if (recordID != 0 && recordID != KFNoToolbarRecord &&
        KRGetResource(KFToolbarRecordType, recordID, handle, true) == KRNoErr && handle) {
        TKRHeldResource held(handle);
        TToolbarResourceRecord record;
        {
            TKRResourceStream stream(handle, 1);
            KRReadToolbarRecord(stream, record);
        }
        // Forget a group or flyout left open by earlier calls, so the record's first tools do not
        // land in it.
        fOpenGroup = nullptr;
        fOpenFlyoutTool = nullptr;
        fTitle = record.title;
        fRows = record.toolbarValue;
        for (uint32_t i = 0; i < record.tools.GetCount(); ++i) {
            const TToolbarToolEntry& e = record.tools[i];
            fLastShadow = static_cast<uint8_t>(e.flag);
            // The entries are added without a layout of their own; the SetColumns call after the
            // loop does it once for the whole record.
            AddToolEntry(e.command, e.kind, e.imageIds, static_cast<uint16_t>(e.valueA), e.name,
                         e.valueB, (e.valueC & 0xFF) != 0, (e.flag & 0xFF) != 0, false, list, -1);
        }
    }
    SetColumns(fColumns);
}

// Adds a single tool and lays out at once. If no group is open, one is opened before the group
// that holds the insertBefore command, or at the end for -1. That group stays open, so the next
// call adds to it until a KFToolCloseGroup entry comes.
void TKFToolbarPart::AddTool(int32_t command, int32_t kind, const int16_t* imageIDs, uint16_t key,
                             const TKRString& name, int32_t clickCommand, bool alwaysEnabled,
                             bool shadow, int32_t insertBefore)
{
    AddToolEntry(command, kind, imageIDs, key, name, clickCommand, alwaysEnabled, shadow, true,
                 nullptr, insertBefore);
}

void TKFToolbarPart::OpenGroup(int32_t groupPosition)
{
    // An open group takes the following tools wherever it stands; the position counts only when a
    // new group is made.
    if (fOpenGroup)
        return;
    fOpenGroup = new TToolGroup;
    // A negative or too large position appends. With 3 groups, position 1 puts the new one between
    // the first and the second, while 3 puts it at the end.
    if (groupPosition < 0 || static_cast<uint32_t>(groupPosition) >= fGroups.GetCount())
        fGroups.Append(fOpenGroup);
    else
        fGroups.InsertAt(static_cast<uint32_t>(groupPosition), fOpenGroup);
}

// Makes a new, still empty tool in the caller's pointer and puts it in the open group, opening one
// if needed. When the caller passes fOpenFlyoutTool, the entries that follow become items of this
// one tool.
void TKFToolbarPart::AppendToOpenGroup(TKRCountedPtr<TTopTool>& tool, int32_t groupPosition)
{
    OpenGroup(groupPosition);
    TTopTool::Create(tool);
    fOpenGroup->Append(tool.Get());
}

// Handles one entry, either a marker or a tool. Markers change only fOpenGroup and
// fOpenFlyoutTool, which decide where the next tool entry goes. An entry that is not a marker
// becomes a tool item only if its first image exists; without it nothing is added.
void TKFToolbarPart::AddToolEntry(int32_t command, int32_t kind, const int16_t* imageIDs,
                                  uint16_t key, const TKRString& name, int32_t clickCommand,
                                  bool alwaysEnabled, bool shadow, bool relayout,
                                  TToolCommandList* list, int32_t insertBefore)
{
    TKRUIImageDisplay displays[6];
    const TKRUIImageDisplay* given[6];
    // The image settings are taken over here, when the entry is added. A later change of tint,
    // factors or mode does not reach tools that already exist.
    for (int i = 0; i < 6; ++i) {
        const int16_t id = imageIDs ? imageIDs[i] : 0;
        displays[i].SetImageID(id, fTint, fFirstFactor, fSecondFactor);
        displays[i].SetMode(fImageMode);
        given[i] = displays[i].HasImage() ? &displays[i] : nullptr;
    }
    // A command that no tool holds gives -1 as well, so the new group then goes to the end.
    const int32_t groupPosition = insertBefore == -1 ? -1 : FindGroupOfCommand(insertBefore);
    // Only such an entry may become a default selection: one without a click command of its own
    // (-1), or one that is always enabled.
    const bool modeOrAlways = clickCommand == -1 || alwaysEnabled;
    bool added = false;

    if (command == KFToolCloseFlyout) {
        // A flyout closed without having got an item would leave a tool with nothing to draw or
        // select, so it is taken out of its group again.
        if (fOpenFlyoutTool && fOpenFlyoutTool->CountItems() == 0 && fOpenGroup) {
            for (uint32_t i = 0; i < fOpenGroup->GetCount(); ++i)
                if ((*fOpenGroup)[i] == fOpenFlyoutTool.Get()) {
                    fOpenGroup->RemoveElements(i, 1);
                    break;
                }
        }
        fOpenFlyoutTool = nullptr;
    } else if (command == KFToolOpenFlyout) {
        AppendToOpenGroup(fOpenFlyoutTool, groupPosition);
    } else if (command == KFToolCloseGroup) {
        // The same for a group that stayed empty: it leaves the list before it is deleted, so
        // fGroups never holds a freed pointer.
        if (fOpenGroup && fOpenGroup->GetCount() == 0) {
            for (uint32_t i = 0; i < fGroups.GetCount(); ++i)
                if (fGroups[i] == fOpenGroup) {
                    fGroups.RemoveElements(i, 1);
                    break;
                }
            delete fOpenGroup;
        }
        fOpenGroup = nullptr;
    } else if (given[0]) {
        added = true;
        if (list)
            list->Append(command);
        // Inside an open flyout the entry becomes a further item of that tool; otherwise it gets a
        // tool of its own.
        TKRCountedPtr<TTopTool> tool = fOpenFlyoutTool;
        if (!tool)
            AppendToOpenGroup(tool, groupPosition);
        tool->AddItem(command, kind, given, key, name, clickCommand, alwaysEnabled, shadow,
                      fCompact != 0);
        // A toolbar that is not active needs a selection of its own, so the first suitable command
        // becomes it. An active one draws the global selection and skips this.
        if (!fActive && fSelectedCommand == 0 && modeOrAlways)
            fSelectedCommand = command;
    }
    // Only a command that got its tool: a default no tool holds would select nothing.
    if (list && list->GetDefault() == 0 && modeOrAlways && added)
        list->SetDefault(command);
    if (relayout)
        LayoutTools();
}

// Disconnects each tool before deleting its group, then empties the list and clears the open group
// and flyout, which would otherwise still refer to removed tools. The selection goes back to 0, so
// the next load can choose a default again.
void TKFToolbarPart::RemoveAllTools()
{
    for (uint32_t g = 0; g < fGroups.GetCount(); ++g) {
        TToolGroup* group = fGroups[g];
        for (uint32_t t = 0; t < group->GetCount(); ++t)
            if ((*group)[t])
                (*group)[t]->Disconnect();
        delete group;
    }
    fGroups.SetCount(0);
    fSelectedCommand = 0;
    fOpenGroup = nullptr;
    fOpenFlyoutTool = nullptr;
}

void TKFToolbarPart::SetToolsEnabled(bool enabled)
{
    ForEachTool([enabled](TTopTool* tool) {
        tool->SetEnabled(enabled);
        return true;
    });
    Invalidate();
}

// ---- queries over the tools

bool TKFToolbarPart::HasCommand(int32_t command, bool anyItem)
{
    // The visit stops at the first tool that holds the command, so a stopped visit means yes.
    return !ForEachTool([&](TTopTool* tool) { return !tool->HasCommand(command, anyItem); });
}

// Gives the position of the first group with a tool for the command, or -1, which OpenGroup takes
// as the end of the list.
int32_t TKFToolbarPart::FindGroupOfCommand(int32_t command)
{
    for (uint32_t g = 0; g < fGroups.GetCount(); ++g) {
        TToolGroup& group = *fGroups[g];
        for (uint32_t t = 0; t < group.GetCount(); ++t)
            if (group[t] && group[t]->HasCommand(command, false))
                return static_cast<int32_t>(g);
    }
    return -1;
}

bool TKFToolbarPart::FindToolForKey(uint16_t key, bool control, bool alt, int32_t& command,
                                    int32_t& clickCommand)
{
    // Key 0 marks an item without a key, so it must not be searched for: it would stand for every
    // such item.
    if (key == 0)
        return false;
    return !ForEachTool(
        [&](TTopTool* tool) { return !tool->FindKey(key, control, alt, command, clickCommand); });
}

bool TKFToolbarPart::GetToolName(int32_t command, TKRString& name, int32_t& clickCommand)
{
    // The search ends only when a tool both holds the command and delivers its name; if the name
    // cannot be had, the next tool is tried.
    return !ForEachTool([&](TTopTool* tool) {
        return !(tool->HasCommand(command, true) &&
                 tool->GetNameForCommand(command, name, clickCommand));
    });
}

bool TKFToolbarPart::SetToolName(int32_t command, const TKRString& name)
{
    return !ForEachTool([&](TTopTool* tool) {
        return !(tool->HasCommand(command, true) && tool->SetNameForCommand(command, name));
    });
}

int16_t TKFToolbarPart::CountTools()
{
    // Counts items, not buttons: one plain tool and one flyout of 3 items give 4.
    int32_t count = 0;
    ForEachTool([&count](TTopTool* tool) {
        count += tool->CountItems();
        return true;
    });
    return static_cast<int16_t>(count);
}

int32_t TKFToolbarPart::GetFirstToolCommand()
{
    // The result is 0, no command, if there is no group, the first group is empty or its first
    // entry is null; later groups are not tried.
    if (fGroups.GetCount() == 0 || fGroups[0]->GetCount() == 0 || !(*fGroups[0])[0])
        return 0;
    return (*fGroups[0])[0]->GetCommand();
}

// The largest width and the largest height are taken separately and may come from different tools:
// 20 by 30 and 24 by 16 give 24 by 30. Without tools the result is 0 by 0.
TKRPoint TKFToolbarPart::MaxToolSize(bool withGlows)
{
    TKRPoint size(0, 0);
    ForEachTool([&](TTopTool* tool) {
        size.x = std::max(size.x, tool->GetWidth(withGlows));
        size.y = std::max(size.y, tool->GetHeight(withGlows));
        return true;
    });
    return size;
}

// Compares with the toolbar's own selected command and passes over tools without a current item.
// The result is null when no tool matches.
void TKFToolbarPart::FindSelectedTool(TKRCountedPtr<TTopTool>& out)
{
    out = nullptr;
    ForEachTool([&](TTopTool* tool) {
        if (tool->GetCurrentItem() && tool->GetCommand() == fSelectedCommand) {
            out = tool;
            return false;
        }
        return true;
    });
}

// ---- layout

void TKFToolbarPart::LayoutTools()
{
    // Places every tool and then sizes the toolbar. A cursor runs along the toolbar, downwards if
    // vertical, else to the right, and each tool is centred across it. Drawing and hit testing use
    // the frames stored here, so any change to tools, spacing or orientation needs a new layout
    // before those are right again.
    const bool vertical = fColumns == 1;
    const bool twoLines = fRows == 1;
    const bool compact = fCompact != 0;
    const int32_t c = compact ? 2 : 0;
    const int32_t spacing = compact ? kCompactSpacing : fSpacing;
    const int32_t groupGap = KFIsEditorBuild() ? fGroupGap : spacing;
    TKRRect minBounds(0, 0, 0, 0);
    TKRPoint newSize(0, 0);
    if (fGroups.GetCount() > 0) {
        TKRPoint cur(0, 0), extra(0, 0);
        // A compact toolbar starts 12 pixels in along its length and 2 across, and leaves glows
        // out of its measurements.
        if (compact) {
            cur = vertical ? TKRPoint(c, 12) : TKRPoint(12, c);
            extra = vertical ? TKRPoint(c + 2, 12) : TKRPoint(12, c + 2);
        }
        bool first = true;
        // All groups use the size of the largest tool, so the tools of different groups line up on
        // the same centre line.
        const TKRPoint max = MaxToolSize(!compact);
        for (uint32_t g = 0; g < fGroups.GetCount(); ++g) {
            TToolGroup& group = *fGroups[g];
            TKRRect groupRect(cur.x, cur.y, cur.x, cur.y);
            if (vertical)
                groupRect.right += (twoLines ? 2 : 1) * max.x;
            else
                groupRect.bottom += (twoLines ? 2 : 1) * max.y;
            const int32_t extent =
                vertical ? groupRect.right - groupRect.left : groupRect.bottom - groupRect.top;
            // The centre lines for two lines of tools: with a largest height of 24 the group is 48
            // high, and the lines run at 12 and 36.
            const int32_t quarter = extent / 4, threeQuarters = (extent * 3) / 4;
            for (uint32_t t = 0; t < group.GetCount(); ++t) {
                TTopTool* tool = group[t];
                if (!tool)
                    continue;
                TKRRect toolRect, withGlows;
                tool->GetBounds(toolRect, false, false);
                tool->GetBounds(withGlows, true, true);
                // Moves the first tool in by the width of its glow, so that the glow begins at 0
                // and is not cut off at the toolbar's edge.
                if (!compact && cur.x == 0 && cur.y == 0)
                    cur = TKRPoint(toolRect.left - withGlows.left, toolRect.top - withGlows.top);
                const int32_t w = tool->GetWidth(false), h = tool->GetHeight(false);
                TKRPoint offset;
                if (twoLines) {
                    // Tools go to the two lines in turn. The flag lives outside the group loop, so
                    // the alternation carries on from one group to the next.
                    const int32_t p = first ? quarter : threeQuarters;
                    offset = vertical ? TKRPoint(p - w / 2, cur.y) : TKRPoint(cur.x, p - h / 2);
                } else if (vertical) {
                    offset = TKRPoint((groupRect.right - groupRect.left) / 2 + c - w / 2, cur.y);
                } else {
                    offset = TKRPoint(cur.x, (groupRect.bottom - groupRect.top) / 2 + c - h / 2);
                }
                toolRect.Offset(offset.x, offset.y);
                tool->frame = toolRect;
                if (!compact) {
                    withGlows.Offset(offset.x, offset.y);
                    minBounds.Union(withGlows);
                }
                // In two lines the cursor moves only half a tool plus the spacing. With tools 20
                // wide and spacing 5 they start at 0, 15 and 30: neighbours overlap along the
                // toolbar but sit on different lines, and the first and third, on the same line,
                // are 10 apart.
                if (twoLines) {
                    if (vertical)
                        cur.y = toolRect.bottom - h / 2 + spacing;
                    else
                        cur.x = toolRect.right - w / 2 + spacing;
                    first = !first;
                } else {
                    // No spacing follows the last tool of a group, because the group gap is added
                    // separately. Tools 20 wide with spacing 5 start at 0 and 25 and end at 45;
                    // with a group gap of 15 the next group starts at 60.
                    const int32_t after = t + 1 < group.GetCount() ? spacing : 0;
                    if (vertical)
                        cur.y = toolRect.bottom + after;
                    else
                        cur.x = toolRect.right + after;
                }
            }
            if (vertical)
                groupRect.bottom = cur.y;
            else
                groupRect.right = cur.x;
            minBounds.Union(groupRect);
            if (g + 1 < fGroups.GetCount()) {
                if (vertical)
                    cur.y += groupGap;
                else
                    cur.x += groupGap;
            }
        }
        // The size covers the groups and, unless compact, the glows. Without any group it stays 0
        // by 0.
        newSize = TKRPoint(minBounds.right - minBounds.left, minBounds.bottom - minBounds.top);
        if (compact)
            newSize = TKRPoint(newSize.x + extra.x, newSize.y + extra.y);
    }
    if (fAutoSize)
        SetSize(newSize, false, true);
    // The holder is fitted after the toolbar has its new size, since it goes by that size.
    if (fHolder)
        fHolder->FitToToolbar();
    Invalidate();
}

// ---- drawing

void TKFToolbarPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    if (!context)
        return;
    TKRSavePen pen(context);
    const bool dimmed = fDimWhenNotTarget && !CanBeTarget();
    // Active toolbars all show the one global selection; any other toolbar shows its own.
    const int32_t selected = fActive ? KFGetGlobalSelectedCommand() : fSelectedCommand;
    ForEachTool([&](TTopTool* tool) {
        // The pressed tool is drawn as selected while the mouse is held on it, before the command
        // is really selected.
        const bool on = tool->GetCommand() == selected || tool == fPressedTool.Get();
        const bool highlighted = tool == fMouseOverTool.Get();
        const bool big = IsBig(tool->frame);
        // All passes of one tool are drawn before the next tool begins, so where drawings overlap
        // the later tool lies on top.
        for (int32_t pass = KFToolPassShadow; pass <= KFToolPassImage; ++pass)
            tool->Draw(context, update, tool->GetCurrentItem(), tool->frame, pass, highlighted, on,
                       big, dimmed);
        return true;
    });
}

// ---- the mouse

void TKFToolbarPart::HitTestTool(const TKRPoint& point, TKRCountedPtr<TTopTool>& out,
                                 bool testCorner, bool* cornerHit)
{
    // The flag is only ever set to true here, so the caller has to start it at false.
    if (testCorner && !cornerHit)
        KRThrow(KRErrBadParameter, KFToolbarPartSourcePath, KFToolbarLineNoCornerFlag);
    out = nullptr;
    ForEachTool([&](TTopTool* tool) {
        const TKRRect& f = tool->frame;
        if (!f.Contains(point))
            return true;
        // The corner is tested before the item's opaque bounds, so it opens the pop-up even where
        // the image is transparent. In a frame from 0 to 20 it covers 11 to 20 both ways. Tools
        // that are too small or have no item list have no corner.
        if (testCorner) {
            const TKRRect corner(f.right - kCornerSize, f.bottom - kCornerSize, f.right, f.bottom);
            if (IsBig(f) && corner.Contains(point) && tool->HasItemList()) {
                *cornerHit = true;
                out = tool;
                return false;
            }
        }
        const TToolItem* item = tool->GetCurrentItem();
        // The opaque bounds are relative to the frame, hence the subtraction. Empty bounds, or no
        // current item, make the whole frame count as a hit.
        if (!item || item->opaqueBounds.IsEmpty() ||
            item->opaqueBounds.Contains(TKRPoint(point.x - f.left, point.y - f.top))) {
            out = tool;
            return false;
        }
        // A miss on the transparent part goes on to the next tool, because frames can overlap and
        // another one may lie under the point.
        return true;
    });
}

bool TKFToolbarPart::HasCursorAt(const TKRPoint&, TKRPlatformEvent* event)
{
    // Gives up the cursor for the same modifiers with which HandleMouseDown leaves the click to
    // the container.
    return !(event && (event->modifiers.control || event->modifiers.alt));
}

void TKFToolbarPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                     TKRPlatformEvent* event)
{
    result = TKFFlagPair(false, false);
    // Control and Alt clicks belong to the container.
    if (event && (event->modifiers.control || event->modifiers.alt))
        return;
    bool corner = false;
    TKRCountedPtr<TTopTool> tool;
    HitTestTool(point, tool, true, &corner);
    // The corner comes before the enabled test, so a disabled tool still opens its pop-up and
    // another of its items can be reached.
    if (tool && corner) {
        TKRCountedPtr<IKRGraphicContext> context;
        GetDrawingContext(context);
        if (context)
            tool->ShowFlyout(this, context.Get(), point);
        result = TKFFlagPair(true, true);
        return;
    }
    // Nothing is selected yet: the posted action follows the mouse and gets the point, not the
    // tool found here.
    if (tool && tool->IsEnabled() && IsEnabled()) {
        PostAction(new TToolSelectAction(this, point));
        result = TKFFlagPair(true, true);
    }
}

void TKFToolbarPart::UpdateMouseOverTool(const TKRPoint& point)
{
    TKRCountedPtr<TTopTool> tool;
    HitTestTool(point, tool, false, nullptr);
    // Mouse moves arrive often; as long as the same tool, or none, is under the mouse there is
    // nothing to redraw or report.
    if (tool.Get() == fMouseOverTool.Get())
        return;
    // Holds the old tool while its frame is read, since the next line drops the toolbar's own
    // reference.
    TKRCountedPtr<TTopTool> old = fMouseOverTool;
    fMouseOverTool = tool;
    const TKRRect none(0, 0, 0, 0);
    const TKRRect oldFrame = old ? old->frame : none;
    const TKRRect newFrame = tool ? tool->frame : none;
    InvalidateRect(oldFrame);
    InvalidateRect(newFrame);
    // The message carries the tool now under the mouse, or null when the mouse has moved to a gap
    // between tools.
    ReceiveMessage(KFPartMessageToolMouseOver, this, reinterpret_cast<intptr_t>(tool.Get()));
    AddUpdateRect(oldFrame);
    AddUpdateRect(newFrame);
}

void TKFToolbarPart::MouseEntered(const TKRPoint& point, TKRPlatformEvent* event)
{
    TKFImageControlPart::MouseEntered(point, event);
    UpdateMouseOverTool(point);
}

void TKFToolbarPart::MouseMoved(const TKRPoint& point, TKRPlatformEvent* event)
{
    TKFImageControlPart::MouseMoved(point, event);
    UpdateMouseOverTool(point);
}

void TKFToolbarPart::MouseExited(TKRPlatformEvent* event)
{
    TKFImageControlPart::MouseExited(event);
    if (fMouseOverTool)
        InvalidateRect(fMouseOverTool->frame);
    fMouseOverTool = nullptr;
    // On leaving, the message carries the selected tool, or null if there is none, and not the
    // tool the mouse was last over.
    TKRCountedPtr<TTopTool> selected;
    FindSelectedTool(selected);
    ReceiveMessage(KFPartMessageToolMouseLeft, this, reinterpret_cast<intptr_t>(selected.Get()));
}

void TKFToolbarPart::SetPressedTool(TTopTool* tool, bool pressed)
{
    // A release clears the pressed tool only if it is still the one named, so a late release of
    // one tool does not undo the press of another.
    if (pressed)
        fPressedTool = tool;
    else if (fPressedTool.Get() == tool)
        fPressedTool = nullptr;
    Invalidate();
    TKRRect pending;
    pending.SetUnionStart();
    AddUpdateRect(pending);
}

bool TKFToolbarPart::ShowHelp(TKRString& text, TKRPoint& point, const TKRPoint& mouse)
{
    TKRCountedPtr<TTopTool> tool;
    HitTestTool(mouse, tool, false, nullptr);
    // A hidden toolbar gives no tip even though its frames are still there to be hit.
    if (!tool || !tool->GetCurrentItem() || !IsVisible())
        return false;
    const TToolItem& item = *tool->GetCurrentItem();
    text = item.name;
    if (item.key != 0) {
        TKRString255 key;
        // A space would show as empty brackets, so its name is taken from the key names string
        // list.
        if (item.key == ' ')
            KRGetIndexedStringCurrent(key, KFKeyNamesStringList, 1);
        else
            key.AppendChar(item.key);
        TKRString255 open, close;
        open.SetCString(" (");
        close.SetCString(")");
        text.Append(open);
        text.Append(key);
        text.Append(close);
    }
    const TKRRect& f = tool->frame;
    // The tip hangs from the middle of the tool's lower edge: a frame from 10 to 30 gives x 20.
    point = TKRPoint(f.left + (f.right - f.left) / 2, f.bottom);
    LocalToScreenPoint(point);
    return true;
}

// ---- selection

bool TKFToolbarPart::SelectCommand(int32_t command, bool redraw, int32_t)
{
    // Goes through all tools without stopping, because more than one may hold the command and each
    // has to switch to that item.
    bool held = false;
    ForEachTool([&](TTopTool* tool) {
        if (tool->HasCommand(command, false)) {
            tool->SelectItem(command);
            held = true;
        }
        return true;
    });
    // A command that no tool holds clears the selection to 0. The comparison with the old command
    // must come before the assignment below, or the toolbar would never be redrawn.
    const int32_t now = held ? command : 0;
    if (redraw && now != fSelectedCommand)
        Invalidate();
    fSelectedCommand = now;
    return true;
}

bool TKFToolbarPart::CanSelectCommand(int32_t command)
{
    // The recipient has a say only for a toolbar with its own selection. Without a recipient
    // everything is allowed; otherwise it is asked with the current and the wanted command.
    if (fActive)
        return true;
    IKFResponder* recipient = GetToolRecipient();
    if (!recipient)
        return true;
    return KFDispatchTwoValueRequest(TKFResponder::FromInterface(recipient), fSelectedCommand,
                                     command);
}

bool TKFToolbarPart::TrySelectCommand(int32_t command)
{
    // For an active toolbar the selection is global, and the result tells whether it really took
    // the command.
    if (fActive) {
        KFSelectGlobalCommand(command, true);
        return KFGetGlobalSelectedCommand() == command;
    }
    // Clearing the selection with 0 is never refused, so the recipient is not asked about it.
    // Selecting the current command again does nothing and succeeds.
    if (command != fSelectedCommand && (command == 0 || CanSelectCommand(command)))
        SelectCommand(command, true, 0);
    return fSelectedCommand == command;
}

bool TKFToolbarPart::OpenToolFlyout(TTopTool* tool, const TKRPoint& point)
{
    if (!tool)
        return false;
    TKRCountedPtr<IKRGraphicContext> context;
    GetDrawingContext(context);
    // The tool's command is selected before its pop-up opens; if the selection is refused, the
    // pop-up opens all the same.
    TrySelectCommand(tool->GetCommand());
    return tool->ShowFlyout(this, context.Get(), point);
}

// ---- command status

void TKFToolbarPart::BeginStatusUpdate()
{
    // First step of a status round: it remembers each tool's state, then disables and unmarks it.
    // Calls to EnableCommand and SetCommandStatus then turn on what is available, and
    // EndStatusUpdate compares the two states. Toolbars that are not active take no part.
    if (!fActive)
        return;
    ForEachTool([](TTopTool* tool) {
        tool->previousEnabled = tool->IsEnabled();
        tool->previousMarked = tool->marked;
        tool->marked = 0;
        tool->SetEnabled(false);
        return true;
    });
}

void TKFToolbarPart::EnableCommand(int32_t command, bool enabled)
{
    // Compared as 16-bit: a record's click commands from 0x8000 on are read as signed
    // 16-bit values and come back negative.
    const int16_t narrow = static_cast<int16_t>(command);
    // Example: command 0x8001 is 32769, while a record delivers it as -32767; cut to 16 bits both
    // are -32767 and match. The change is not drawn here, which lets EndStatusUpdate redraw once
    // for the whole round.
    ForEachTool([&](TTopTool* tool) {
        TToolItem* item = tool->GetCurrentItem();
        if (!tool->HasItemList()) {
            if (item && (static_cast<int16_t>(item->command) == narrow ||
                         static_cast<int16_t>(item->clickCommand) == narrow)) {
                item->enabled = enabled;
                tool->marked = 0;
            }
        } else if (tool->HasCommand(command, false)) {
            tool->SetItemEnabled(command, enabled);
        }
        return true;
    });
}

void TKFToolbarPart::SetCommandStatus(int32_t command, bool enabled, bool marked)
{
    // Several tools may hold the command, so the visit never stops early. Like EnableCommand, this
    // leaves the redrawing to the end of the round.
    ForEachTool([&](TTopTool* tool) {
        if (tool->HasCommand(command, true)) {
            tool->SetEnabled(enabled);
            tool->marked = marked;
        }
        return true;
    });
}

void TKFToolbarPart::EndStatusUpdate()
{
    // Closes the round that BeginStatusUpdate opened; the remembered states it compares with are
    // set only there.
    if (!fActive)
        return;
    bool changed = false;
    ForEachTool([&](TTopTool* tool) {
        TToolItem* item = tool->GetCurrentItem();
        // Items with a click command follow the state of that command. Those without one (-1) and
        // those always enabled keep what the calls during the round gave them.
        if (item && item->clickCommand != -1 && !item->alwaysEnabled)
            item->enabled = KRIsCommandEnabled(item->clickCommand);
        // Compares with the state from before the round, so a tool that was switched off and on
        // again counts as unchanged and causes no redraw.
        if (tool->IsEnabled() != (tool->previousEnabled != 0) ||
            tool->marked != tool->previousMarked)
            changed = true;
        return true;
    });
    if (changed)
        Invalidate();
}

// ---- dragging a tool off

TKFMouseAction* TKFToolbarPart::StartToolDrag(TTopTool* tool, const TKRPoint& point,
                                              bool pointInScreen)
{
    // The second linked part supplies what is dragged; without it, or without a tool, no drag is
    // possible and the caller gets null.
    IKFResponder* source = GetSecondLinkedPart();
    if (!tool || !source)
        return nullptr;
    TKRCountedPtr<IKFPart> part;
    TKFResponder::FromInterface(source)->MakeToolDropCandidate(part, tool->GetCommand(),
                                                               static_cast<IKFToolbarPart*>(this));
    // The source may deliver no part, or one that cannot be dropped; the cast gives null for both.
    TKFDropCandidate* candidate = dynamic_cast<TKFDropCandidate*>(part.Get());
    if (!candidate)
        return nullptr;
    TKRUIImageDisplay image;
    tool->GetDragImage(image);
    TKRRect bounds;
    image.GetImageBounds(bounds);
    candidate->SetDrawFrame(false);
    TKRPoint screen = point;
    LocalToScreenPoint(screen);
    LocalToScreenRect(bounds);
    // An empty rectangle at the mouse position, used to centre the image on the pointer: an image
    // 32 wide on the screen with the pointer at x 200 lies from 184 to 216.
    const TKRRect around(screen.x, screen.y, screen.x, screen.y);
    bounds.CenterOn(around);
    TKRPlatformEvent start;
    start.globalWhere = pointInScreen ? screen : point;
    start.where = point;
    start.clickCount = 1;
    return new TKFDragAndDropAction(candidate, &start, bounds, bounds, true);
}

// ---- the 'ImgB' tokens

void TKFToolbarPart::ReadSubParts(TKRiostream& stream)
{
    TKFImageControlPart::ReadSubParts(stream);
    // Spacing, compactness and automatic sizing are only stored when their tokens are read, so the
    // tools are laid out again here with the final values.
    LayoutTools();
}

void TKFToolbarPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("Chop"):
        fImageMode = KRReadTokenULong(stream);
        return;
    case KFCode("ASTb"):
        fAutoSize = KRReadTokenBool(stream);
        return;
    // The token says horizontal, while fColumns is 1 for vertical, hence the reversal.
    case KFCode("HorL"):
        SetColumns(KRReadTokenBool(stream) ? 0 : 1);
        return;
    case KFCode("Glob"):
        SetActive(KRReadTokenBool(stream));
        return;
    case KFCode("Cpkt"):
        fCompact = KRReadTokenBool(stream);
        return;
    case KFCode("Tint"):
        fTint = KRReadTokenULong(stream);
        return;
    case KFCode("Scal"):
        fFirstFactor = KRReadTokenFloat(stream);
        return;
    case KFCode("CCof"):
        fSecondFactor = KRReadTokenFloat(stream);
        return;
    case KFCode("TlRc"):
        // Only the id is taken over, as the recipient may not have been read yet; GetToolRecipient
        // finds it later.
        SetToolRecipientID(KRReadTokenKey(stream));
        return;
    case KFCode("SpSz"):
        fSpacing = KRReadTokenLong(stream);
        return;
    case KFCode("RAct"):
        fDimWhenNotTarget = KRReadTokenBool(stream);
        return;
    // Loads the tools at once, with the tint, factors, image mode, compact and active flags read
    // up to this point. Those tokens therefore have to come before this one in the stream.
    case KFCode("TBAR"): {
        fRecordID = KRReadTokenShort(stream);
        TToolCommandList list;
        LoadToolsFromResource(fRecordID, &list);
        return;
    }
    default:
        TKFImageControlPart::ReadToken(key, stream);
        return;
    }
}

// Writes the settings that ReadToken understands. The tools themselves are not written, only the
// id of the record they are loaded from, so tools added one by one with AddTool are not kept.
void TKFToolbarPart::WriteTokens(TKRiostream& stream)
{
    TKFImageControlPart::WriteTokens(stream);
    KRWriteULongToken(stream, KFCode("Chop"), fImageMode);
    // Tokens left out here and below stand for the constructor's values: automatic sizing on,
    // spacing 5, no dimming. A change of those defaults would change what such streams mean.
    if (fAutoSize != 1)
        KRWriteBoolToken(stream, KFCode("ASTb"), fAutoSize != 0);
    KRWriteBoolToken(stream, KFCode("HorL"), fColumns == 0);
    KRWriteBoolToken(stream, KFCode("Glob"), fActive != 0);
    KRWriteBoolToken(stream, KFCode("Cpkt"), fCompact != 0);
    KRWriteULongToken(stream, KFCode("Tint"), fTint);
    KRWriteFloatToken(stream, KFCode("Scal"), fFirstFactor);
    KRWriteFloatToken(stream, KFCode("CCof"), fSecondFactor);
    IKFResponder* recipient = GetToolRecipient();
    // If the recipient cannot be found now, the stored id is written back, so the link is not lost
    // by saving.
    KRWriteKeyToken(stream, KFCode("TlRc"), recipient ? recipient->GetTag() : fRecipientID);
    if (fSpacing != kDefaultSpacing)
        KRWriteLongToken(stream, KFCode("SpSz"), fSpacing);
    if (fDimWhenNotTarget)
        KRWriteBoolToken(stream, KFCode("RAct"), true);
    // Comes last because reading it loads the tools, which need the settings written above.
    KRWriteShortToken(stream, KFCode("TBAR"), fRecordID);
}
