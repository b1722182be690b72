/*
 * Runs a floating panel that wraps one toolbar part and sizes itself to it. The toolbar comes
 * either from SetUpToolbar, which creates it, or from ReadSubParts, which finds it among the
 * children just read; both hand it to BindToolbar, which keeps the panel's pointer and the
 * toolbar's holder in step. A column count of 0 means a horizontal toolbar wherever the layout is
 * read, saved or restored. KFCreateToolbarWindoid builds a panel from a resource and fits it only
 * after the tools, scale and columns are set.
 */
#include "toolbars/KFToolbarWindoid.h"

#include <string>

#include "KRException.h"
#include "KRGlobals.h"
#include "KRTokenValues.h"
#include "KRTranscoder.h"
#include "KRstrstream.h"
#include "core/KFEditorBuild.h"
#include "lists/KFWindowControllerPart.h"
#include "parts/KFNodePart.h"
#include "parts/KFPartRegistry.h"

// {AA3EE7B1-C47E-4874-8950-E04F4B7489CE}
const KRInterfaceId g_KFToolbarWindoidInterfaceID =
    KRMakeInterfaceId(0xAA3EE7B1, 0xC47E, 0x4874, 0x89, 0x50, 0xE0, 0x4F, 0x4B, 0x74, 0x89, 0xCE);

const char TKFToolbarWindoidPart::kClassName[] = "TKFToolbarWindoidPart";

// A resource ID of 0 means that no tool resource is named: ReadSubParts then loads nothing and
// WriteTokens leaves the entry out.
TKFToolbarWindoidPart::TKFToolbarWindoidPart()
    : TKFSharedWindoidPart(KFWindoidKindFloating), fSetupFlag(1), fToolbarResourceID(0)
{
}

// Clears the toolbar's holder, so a toolbar kept alive by another reference does not go on naming
// a destroyed panel.
TKFToolbarWindoidPart::~TKFToolbarWindoidPart() { BindToolbar(nullptr); }

void TKFToolbarWindoidPart::Create(TKRCountedPtr<TKFToolbarWindoidPart>& out)
{
    TKRCountedPtrOut<TKFToolbarWindoidPart>(&out).AdoptNew(new TKFToolbarWindoidPart);
}

KRErr TKFToolbarWindoidPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    // Other IDs go to the base class before the slot is checked, so the null test below covers
    // this class's own ID only. For that ID the slot must be a TKRCountedPtr to this exact class,
    // since the cast cannot verify it.
    if (id != g_KFToolbarWindoidInterfaceID)
        return TKFSharedWindoidPart::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    TKRCountedPtrOut<TKFToolbarWindoidPart>(
        static_cast<TKRCountedPtr<TKFToolbarWindoidPart>*>(slot))
        .Assign(this);
    return KRNoErr;
}

const char* TKFToolbarWindoidPart::GetClassName() { return kClassName; }

void TKFToolbarWindoidPart::BindToolbar(TKFToolbarPart* toolbar)
{
    // The old toolbar must lose its holder before the pointer is overwritten, because afterwards
    // the panel can no longer reach it. Binding the same toolbar again skips this step and just
    // sets the holder once more; null only unbinds.
    if (fToolbar && fToolbar.Get() != toolbar)
        fToolbar->SetToolbarHolder(nullptr);
    fToolbar = toolbar;
    if (fToolbar)
        fToolbar->SetToolbarHolder(this);
}

void TKFToolbarWindoidPart::SetUpToolbar(bool setupFlag, bool active)
{
    TKFNodePart* content = GetContent();
    TKFWindowControllerPart* controller = GetController();
    GetPartInfo().swapsOrientation = 1;
    if (content)
        content->GetPartInfo().swapsOrientation = 1;
    if (controller)
        controller->GetPartInfo().swapsOrientation = 1;

    SetHasTitleBar(false);
    SetHasSideBar(false);
    SetHasFrame(false);
    SetShadowed(true);
    SetAcceptsFirstResponder(false);
    if (content)
        content->SetErasesBackground(false);

    SetBackgroundID(KFWindoidStateNormal, KFToolbarPanelBackgroundID);
    ApplyStateBackground(KFWindoidStateNormal);

    TKRCountedPtr<TKFToolbarPart> toolbar;
    TKFToolbarPart::Create(toolbar);
    if (toolbar) {
        toolbar->SetActive(active);
        toolbar->SetColumns(0);
        BindToolbar(toolbar);
        AddChild(toolbar);
        // ReadSubParts looks the toolbar up by this same ID, so the two must stay equal.
        toolbar->SetPartID(KFToolbarPanelToolbarID);
        toolbar->SetAcceptsFirstResponder(false);
    }

    fSetupFlag = setupFlag;
    // Fitting comes after the column count is set and the toolbar is bound; without a bound
    // toolbar it returns at once.
    FitToToolbar();
    LayoutAdornments();
    Invalidate();
}

void TKFToolbarWindoidPart::FitToToolbar()
{
    // A panel that has no toolbar (yet) has nothing to fit to.
    if (!fToolbar)
        return;
    TKRPoint size;
    fToolbar->GetSize(size);
    TKFNodePart* content = GetContent();
    // Missing content is an error only once a toolbar is bound, as the early return above has
    // already handled a panel without one.
    if (!content)
        KRThrow(KRErrBadParameter, KFToolbarPartSourcePath, KFToolbarWindoidLineNoContent);
    if (content->HasDynamicSize()) {
        // The content follows its children by itself; the artwork follows the content.
        if (TKFWindowControllerPart* controller = GetController()) {
            TKRRect bounds;
            content->GetBoundsInParent(bounds);
            controller->SetBounds(bounds, true, false);
        }
        return;
    }
    // The top left corner stays put and only the far edges move. A client rectangle starting at
    // 10, 20 with a toolbar of 200 by 30 ends at 210, 50.
    TKRRect client;
    GetClientRect(client);
    client.right = client.left + size.x;
    client.bottom = client.top + size.y;
    SetPlatformBounds(client, true, false);
}

void TKFToolbarWindoidPart::ReadSubParts(TKRiostream& stream)
{
    // The base class has to read the children first, or the lookup by ID below would find nothing.
    TKFSharedWindoidPart::ReadSubParts(stream);
    TKRCountedPtr<IKFToolbarPart> toolbar;
    if (IKFPart* child = AsPart()->FindPartByIDPtr(KFToolbarPanelToolbarID))
        child->QueryInterface(g_KFToolbarPartInterfaceID, &toolbar);
    if (toolbar) {
        BindToolbar(toolbar->AsToolbarPart());
        // The ID comes from the 'TBAR' token, so the panel's tokens must have been read before its
        // sub parts for the tools to load here.
        if (fToolbarResourceID != 0) {
            TToolCommandList commands;
            fToolbar->LoadToolsFromResource(fToolbarResourceID, &commands);
        }
    }
    LayoutAdornments();
}

void TKFToolbarWindoidPart::ConstrainDragRect(TKRRect& rect, const TKRRect& allowed, bool flag)
{
    TKFSharedWindoidPart::ConstrainDragRect(rect, allowed, flag);
    // Shifts the panel without resizing it, so that its left edge stays at least the margin inside
    // the right limit. With a margin of 20 and a limit of 800, a left edge at 790 moves by -10 to
    // 780. The vertical test works the same way against the bottom.
    if (rect.left + KFToolbarPanelDragMargin > allowed.right)
        rect.Offset(allowed.right - KFToolbarPanelDragMargin - rect.left, 0);
    if (rect.top + KFToolbarPanelDragMargin > allowed.bottom)
        rect.Offset(0, allowed.bottom - KFToolbarPanelDragMargin - rect.top);
}

void TKFToolbarWindoidPart::SaveSharedState(TKFSharedWindoidState& record)
{
    TKFSharedWindoidPart::SaveSharedState(record);
    // Records only whether the layout is horizontal; a panel with no toolbar stores the same value
    // as a vertical one.
    record.classByte = fToolbar && fToolbar->GetColumns() == 0;
}

void TKFToolbarWindoidPart::RestoreSharedState(const TKFSharedWindoidState& record)
{
    // Any nonzero column count comes back as 1, because the record does not hold the count itself.
    if (fToolbar)
        fToolbar->SetColumns(record.classByte ? 0 : 1);
    TKFSharedWindoidPart::RestoreSharedState(record);
}

void TKFToolbarWindoidPart::Show(bool show, bool activate)
{
    TKFSharedWindoidPart::Show(show, activate);
    // Runs on hiding as well as showing, after the base class has done its part.
    FitToToolbar();
}

void TKFToolbarWindoidPart::Disconnect()
{
    // Unbinding here leaves the pointer null, so the destructor's own unbinding then has nothing
    // to do.
    BindToolbar(nullptr);
    TKFSharedWindoidPart::Disconnect();
}

// ---- tokens

void TKFToolbarWindoidPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    // Before the 'tool' child is bound (a panel being read binds it only afterwards)
    // the toolbar's tokens are kept as the leaf part keeps unknown ones, in the form
    // the writer gives them, so that writing the panel gives them back.
    switch (key) {
    case KFCode("TBAR"):
        fToolbarResourceID = KRReadTokenShort(stream);
        return;
    case KFCode("Glob"): {
        // The value is read before the toolbar is tested, so the stream moves past it in either
        // case.
        const bool active = KRReadTokenBool(stream);
        if (fToolbar)
            fToolbar->SetActive(active);
        else
            KeepToken(key, [&](TKRiostream& out) { KRWriteBoolToken(out, key, active); });
        return;
    }
    case KFCode("HorL"): {
        const bool horizontal = KRReadTokenBool(stream);
        if (fToolbar)
            fToolbar->SetColumns(horizontal ? 0 : 1);
        else
            KeepToken(key, [&](TKRiostream& out) { KRWriteBoolToken(out, key, horizontal); });
        return;
    }
    case KFCode("TlRc"): {
        const uint32_t recipient = KRReadTokenKey(stream);
        if (fToolbar)
            fToolbar->SetToolRecipientID(recipient);
        else
            KeepToken(key, [&](TKRiostream& out) { KRWriteKeyToken(out, key, recipient); });
        return;
    }
    default:
        break;
    }
    TKFSharedWindoidPart::ReadToken(key, stream);
}

// Runs the given writer into a memory stream and keeps only the text after the first space,
// without the line end. For an entry "Glob x" plus a line end, the space is at 4 and the last
// character at 5, so one character, "x", is kept. An entry with no space, or nothing after it, is
// kept with an empty value.
template <class Write> void TKFToolbarWindoidPart::KeepToken(uint32_t key, Write write)
{
    TKRstrstream out(KRTranscoderUTF8);
    write(out);
    // The entry as written ("key value" and a line end); the value is what is kept.
    std::string entry(reinterpret_cast<const char*>(out.GetStart()),
                      static_cast<size_t>(out.GetOffset()));
    const size_t space = entry.find(' ');
    const size_t end = entry.find_last_not_of("\r\n");
    std::string value;
    if (space != std::string::npos && end != std::string::npos && end > space)
        value = entry.substr(space + 1, end - space);
    AppendKeptToken(key, TKRDynamicString(value.data(), static_cast<uint32_t>(value.size())));
}

void TKFToolbarWindoidPart::WriteTokens(TKRiostream& stream)
{
    TKFSharedWindoidPart::WriteTokens(stream);
    if (fToolbarResourceID != 0)
        KRWriteShortToken(stream, KFCode("TBAR"), fToolbarResourceID);
}

void TKFToolbarWindoidPart::ReadPrefToken(uint32_t key, TKRiostream& stream)
{
    if (key != KFCode("HorL")) {
        TKFSharedWindoidPart::ReadPrefToken(key, stream);
        return;
    }
    // Read even when no toolbar is bound, to consume the value; it is then dropped, not kept as
    // ReadToken does.
    const bool horizontal = KRReadTokenBool(stream);
    if (fToolbar)
        fToolbar->SetColumns(horizontal ? 0 : 1);
}

void TKFToolbarWindoidPart::WritePrefTokens(TKRiostream& stream)
{
    TKFSharedWindoidPart::WritePrefTokens(stream);
    if (fToolbar)
        KRWriteBoolToken(stream, KFCode("HorL"), fToolbar->GetColumns() == 0);
}

// ---- building a panel

void KFCreateToolbarWindoid(TKRCountedPtr<TKFToolbarWindoidPart>& out, int16_t recordID,
                            int32_t columns, uint32_t family, float scale)
{
    // Cleared first and assigned only at the end, so a throw on the way leaves the caller with
    // null, not a half-built panel.
    out = nullptr;
    TKRCountedPtr<TKFLeafPart> tree;
    KFLoadPartFromResource(KFCode("Wind"), KFToolbarPanelWindID, &tree, false);
    if (!tree)
        KRThrow(KRErrBadParameter, KFToolbarPartSourcePath, KFToolbarLineNoWindoidTree);
    TKRCountedPtr<TKFToolbarWindoidPart> panel;
    tree->QueryInterface(g_KFToolbarWindoidInterfaceID, &panel);
    if (!panel) {
        // A window that is refused is closed: it holds its owner.
        tree->Close();
        KRThrow(KRErrBadParameter, KFToolbarPartSourcePath, KFToolbarLineNotWindoid);
    }
    panel->RefreshKind();
    // A panel without its 'tool' child goes out as it is: its callers refuse it.
    if (TKFToolbarPart* toolbar = panel->GetToolbar()) {
        toolbar->SetPartID(KFToolbarPanelToolbarID);
        toolbar->SetSecondImageFactor(scale);
        toolbar->LoadTools(recordID);
        toolbar->SetColumns(columns);
        if (KFIsEditorBuild())
            panel->SetName(toolbar->GetTitle());
    }
    panel->SetFamily(family);
    // Must follow the scale, tools and columns above, since the fit uses the toolbar's size at
    // this moment.
    panel->FitToToolbar();
    out = panel;
}
