/*
 * Loads a part record into a live tree inside an editor window and writes that tree back as a
 * record. LoadData reads the root, notes its stored position, shown state and window bounds, then
 * moves it to a fixed offset for display. GetData puts the stored state back for the time of
 * writing and afterwards returns the root to its display state. When the loaded text could be
 * taken apart, fLoadedRecord gets the first chance to produce the output; otherwise the
 * framework's own text is used. Disconnect lets go of the tree, the record and the companion
 * windows.
 */
#include "editors/visual/QMWindowPartEditor.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRGraphicContext.h"
#include "KRMemMgr.h"
#include "KRToken.h"
#include "KRTranscoder.h"
#include "KRWindowInfo.h"
#include "KRstrstream.h"
#include "core/KFCode.h"
#include "core/QMClassRegistrations.h"
#include "editors/support/QMPartEditorWindow.h"
#include "editors/support/QMPartHierarchyWindow.h"
#include "editors/visual/QMLoadedRecord.h"
#include "editors/visual/QMPartReader.h"
#include "editors/visual/QMVisualEditorPanels.h"
#include "parts/KFNodePart.h"
#include "parts/KFPartRegistry.h"
#include "windows/KFAlert.h"
#include "windows/KFDesktopWindow.h"

namespace {

// A reading stream over a private copy of a record (0 bytes: an empty stream).
class TRecordStream {
public:
    // The bytes are copied because the stream reads from a writable buffer in memory, and fCopy is
    // declared before fStream so that it exists when the stream takes its address. Null bytes or
    // size 0 give a one-byte buffer with a stream size of 0, set to its end at once.
    TRecordStream(const void* bytes, uint32_t size)
        : fCopy(bytes && size ? std::string(static_cast<const char*>(bytes), size)
                              : std::string(1, '\0')),
          fStream(&fCopy[0], static_cast<int32_t>(bytes ? size : 0), KRTranscoderMacRoman, 1)
    {
        if (!bytes || !size)
            fStream.SetEnd();
    }
    TKRstrstream& Get() { return fStream; }

private:
    std::string fCopy;
    TKRstrstreamFromBuffer fStream;
};

} // namespace

// ---- the editor

QMWindowPartEditor::QMWindowPartEditor(QMDocument* document, QMResourceDatabase* node,
                                       const TKRString& title)
    : QMEditor(document, node, title)
{
}

QMWindowPartEditor::~QMWindowPartEditor() = default;

void QMWindowPartEditor::Create(QMDocument* document, QMResourceDatabase* node,
                                const TKRString& title, TKRCountedPtr<QMEditor>* out)
{
    if (out)
        TKRCountedPtrOut<QMEditor>(out).AdoptNew(new QMWindowPartEditor(document, node, title));
}

void QMWindowPartEditor::CreateEditorWindow(TKRCountedPtr<TQMEditorWindow>& out)
{
    out = nullptr;
    TKRCountedPtr<TQMWindowPartEditorInterface> window;
    LoadTitledWindow(QMWindowPartEditorID, QMWindowPartEditorSourcePath,
                     QMWindowPartEditorLineNoWindow, window);
    // Every editor window works with the property drawer beside it; loading the edited
    // tree then shows the root there.
    QMOpenPropertyDrawer();
    out = window.Get();
}

void QMWindowPartEditor::Revert()
{
    // The new window is made before the old one is touched, so an exception from making it leaves
    // the editor with the window it had. Both are held here, which keeps the old window alive from
    // its removal until it has closed.
    TKRCountedPtr<TQMEditorWindow> old;
    GetWindow(old);
    TKRCountedPtr<TQMEditorWindow> fresh;
    CreateEditorWindow(fresh);
    if (fresh && fresh.Get() != old.Get()) {
        // The old window leaves the editor before it closes, so that its closing is an
        // editor window's closing, not the editor's.
        if (old)
            RemoveWindow(old);
        fWindow = fresh;
        AddWindow(fresh);
    }
    if (old && old.Get() != fresh.Get())
        old->Close();
    QMEditor::Revert();
    // The window is shown only if it is still the editor's window after the base has reverted.
    if (fresh && !fresh->IsShown() && fWindow.Get() == fresh.Get())
        fresh->Show(true, true);
}

// ---- the window's life

const char TQMWindowPartEditorInterface::kClassName[] = "TQMWindowPartEditorInterface";

TQMWindowPartEditorInterface::TQMWindowPartEditorInterface()
    : fSavedRootPosition(0, 0), fSavedRootShown(1), fSelection(new QMPartSelection),
      fMarquee(0, 0, 0, 0), fEditing(1), fShowPartIDs(0), fOption22004(0), fOption22005(0),
      fShowFrames(0), fRootWasDesktopWindow(0), fSavedRootWindowBounds(0, 0, 0, 0),
      fLoadedRootFrame(0, 0, 0, 0)
{
    // The window colour of the framework's windows.
    fBackgroundColor.red = fBackgroundColor.green = fBackgroundColor.blue = 0xEEEE;
    QMSetOverlayColors();
}

TQMWindowPartEditorInterface::~TQMWindowPartEditorInterface()
{
    fDropHighlight = nullptr;
    fEditedRoot = nullptr;
    fLoadedRecord.reset();
}

void TQMWindowPartEditorInterface::Create(TKRCountedPtr<TQMWindowPartEditorInterface>& out)
{
    TKRCountedPtrOut<TQMWindowPartEditorInterface>(&out).AdoptNew(new TQMWindowPartEditorInterface);
}

const char* TQMWindowPartEditorInterface::GetClassName() { return kClassName; }

bool TQMWindowPartEditorInterface::IsEditing() { return fEditing != 0; }

void TQMWindowPartEditorInterface::ReadSubParts(TKRiostream& stream)
{
    TQMEditorWindow::ReadSubParts(stream);
    TKRDynamicString title;
    GetTitle(title);
    NewWindowDescription(title);
}

// Starts from the window's present description, so fields not set here, such as the bounds, keep
// their values. ReadSubParts calls it after the base has read the window and passes the title that
// came with it.
void TQMWindowPartEditorInterface::NewWindowDescription(const TKRString& title)
{
    TKRWindowInfo info = GetWindowInfo();
    info.title = title;
    info.limits = TKRRect(-32768, -32768, 32767, 32767);
    info.resizeLimits = TKRRect(20, 20, 32767, 32767);
    info.closeBox = 1;
    info.resizable = 1;
    info.floating = 0;
    info.zoomBox = 0;
    info.initiallyVisible = 1;
    info.sizeState = 1;
    info.growState = 12;
    SetWindowInfo(info);
    SetKind(KFWindoidKindDocument);
    SetHasMenuBar(true);
    SetMenuBarID(QMWindowPartEditorMenuBarID);
    SetResizeLimits(TKRRect(1, 1, 32000, 32000));
    fSavedRootPosition = TKRPoint(0, 0);
}

void TQMWindowPartEditorInterface::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    TQMEditorWindow::DrawContent(context, update);
    TKFLeafPart* content = GetContentPartRaw();
    if (!context || !content)
        return;
    // The update is in this window's coordinates.
    TKRRect area;
    content->GetBoundsInRoot(area);
    RootToLocalRect(area);
    // Only the overlap of content and update is filled. Content (0, 20, 300, 200) and update (100,
    // 0, 400, 50) give (100, 20, 300, 50). Rectangles that merely touch have no width or height
    // and are passed over below.
    const TKRRect common(std::max(area.left, update.left), std::max(area.top, update.top),
                         std::min(area.right, update.right), std::min(area.bottom, update.bottom));
    if (common.left < common.right && common.top < common.bottom)
        context->FillRectWithColor(common, fBackgroundColor);
}

// ---- loading

void TQMWindowPartEditorInterface::LoadData(const void* bytes, uint32_t size)
{
    TRecordStream in(bytes, size);
    QMRestorePartReaderFactory restore(g_KFPartReaderFactory);
    g_KFPartReaderFactory = &QMCreatePartReader;
    // Text that cannot be taken apart into entries keeps no record: its tree, when one
    // reads, is saved as the framework writes it.
    std::unique_ptr<QMLoadedRecord> loaded;
    try {
        loaded.reset(new QMLoadedRecord(bytes, size));
    } catch (const TKRException&) {
        loaded.reset();
    }
    // Both variables stand outside the try because the handler needs them: a root that was read
    // but not yet added has no parent to close it, so the handler closes it itself.
    TKRCountedPtr<TKFLeafPart> root;
    bool added = false;
    try {
        {
            QMAliasOnlyScope windows(TKRString255("TKFWindow"));
            QMLoadedRecord::Reading noting(loaded.get(), in.Get());
            KFReadPartFromStream(in.Get(), root);
        }
        if (!root)
            throw TKRException(KRErrBadFormat);
        // The read has used up the stream, so it goes back to the start for a scan of the header
        // alone. The class name and extension code found there are stored on the root below.
        in.Get().Seek(0, 0);
        TKRString255 className, ancestorName;
        uint32_t extension = 0;
        if (!KFScanPartRecordHeader(in.Get(), className, ancestorName, extension))
            throw TKRException(KRErrBadFormat);

        // Taken before the root is shown or moved, because GetData works out the bounds it writes
        // from these.
        if (TKFBaseWindow* window = dynamic_cast<TKFBaseWindow*>(root.Get()))
            fSavedRootWindowBounds = window->GetWindowInfo().bounds;
        fEditedRoot = root;
        // The record's own shown state has to be noted before SetShown below makes the root
        // visible for editing; GetData writes with the noted value.
        fSavedRootShown = root->IsShown() ? 1 : 0;
        root->SetStoredClassName(className);
        root->SetExtensionCode(static_cast<int32_t>(extension));
        // The tree as read, before the window shows it.
        if (loaded && !loaded->TakeBaseline(root))
            loaded.reset();
        root->SetShown(true, false);

        // The frame holds the root with its margin inside the part that shows it: the title
        // bar and the frame's borders come on top of the root's own size.
        TKRPoint rootSize;
        root->GetSize(rootSize);
        SizeFrameToHold(TKRPoint(rootSize.x + QMEditedRootMargin, rootSize.y + QMEditedRootMargin));

        // A window root leaves the desktop's list and lives in the editor window. Whether
        // the desktop lists a windoid read from a record depends on its kind's history, so
        // every window root counts as one the desktop listed.
        if (dynamic_cast<TKFBaseWindow*>(root.Get())) {
            if (TKFDesktopWindow* desktop = KFGetDesktopWindow())
                if (desktop->FindLayerIndex(root) >= 0)
                    desktop->RemoveWindow(root);
            fRootWasDesktopWindow = 1;
        }
        // The root goes into the content part when that can have children, and otherwise directly
        // into this window.
        TKFNodePart* holder = dynamic_cast<TKFNodePart*>(GetContentPartRaw());
        (holder ? holder : static_cast<TKFNodePart*>(this))->AddChild(root);
        added = true;
        SetFirstResponderPart(nullptr);
        KFSetFirstResponder(this);

        // Position and size are read before the root moves to its display offset. A root at (10,
        // 20) of size 300 by 200 gives the frame (10, 20, 310, 220), against which GetData
        // measures how far the window was moved and resized.
        root->GetPosition(fSavedRootPosition);
        const TKRPoint loadedSize = RecordedRootSize();
        fLoadedRootFrame =
            TKRRect(fSavedRootPosition.x, fSavedRootPosition.y, fSavedRootPosition.x + loadedSize.x,
                    fSavedRootPosition.y + loadedSize.y);
        root->SetPosition(TKRPoint(QMEditedRootOffset, QMEditedRootOffset), true, false);
        RefreshPropertyDrawer();
        RefreshFontPalette();
        // The record is handed over last, once every step that could raise an exception has
        // passed.
        fLoadedRecord = std::move(loaded);
    } catch (const TKRException&) {
        // The members let go of the tree and the selection before anything closes. A root that was
        // already added is left to this window's own Close, and the alert comes after that.
        fEditedRoot = nullptr;
        fLoadedRecord.reset();
        ClearSelection();
        if (root && !added) {
            try {
                root->AsPart()->Close();
            } catch (const TKRException&) {
                // The tree that did not load is reported by the alert below.
            }
        }
        Close();
        KFShowAlert(TKRDynamicString(QMNotVisuallyEditableText));
    }
}

// Asks for the inner size plus whatever the frame now takes around the content. With a frame of
// 400 by 300, content of 380 by 260 and a wanted 500 by 400, the frame becomes 520 by 440. Without
// a content part the frame itself is measured, so it gets exactly the inner size.
void TQMWindowPartEditorInterface::SizeFrameToHold(const TKRPoint& inner)
{
    TKFLeafPart* holder = GetContentPartRaw();
    const auto measure = [&](TKRPoint& frame, TKRPoint& shown) {
        GetSize(frame);
        shown = frame;
        if (holder)
            holder->GetSize(shown);
    };
    TKRPoint frame, shown;
    measure(frame, shown);
    SetSize(TKRPoint(inner.x + frame.x - shown.x, inner.y + frame.y - shown.y), true, false);
    // The frame's parts may not follow its size one for one: when the content moved but
    // fell short, a second step takes up what the first left.
    TKRPoint frameNow, shownNow;
    measure(frameNow, shownNow);
    // If the content came out as 490 by 400 in that example, the second step makes the frame 530
    // by 440. Content that did not change at all gets no second step, since a larger frame had no
    // effect on it.
    if (!(shownNow == shown) && (shownNow.x < inner.x || shownNow.y < inner.y))
        SetSize(TKRPoint(inner.x + frameNow.x - shownNow.x, inner.y + frameNow.y - shownNow.y),
                true, false);
}

// Returns an allocated block that the caller frees. Without a root, or when the stream has failed,
// the result is null and size keeps its old value.
void* TQMWindowPartEditorInterface::GetData(uint32_t& size)
{
    TKRCountedPtr<TKFLeafPart> root(fEditedRoot);
    if (!root)
        return nullptr;
    // The display position is kept so that both ways out can put it back; the tree is written with
    // its stored position and shown state.
    TKRPoint shownAt;
    root->GetPosition(shownAt);
    root->SetPosition(fSavedRootPosition, false, false);
    root->SetShown(fSavedRootShown != 0, false);
    void* result = nullptr;
    TKFBaseWindow* window = dynamic_cast<TKFBaseWindow*>(root.Get());
    const TKRWindowInfo shownInfo = window ? window->GetWindowInfo() : TKRWindowInfo();
    try {
        if (window) {
            TKRWindowInfo stored = shownInfo;
            stored.bounds = fSavedRootWindowBounds;
            // The bounds go where the person moved the window and grow as it grew.
            const TKRPoint rootSize = RecordedRootSize();
            // With loaded bounds (100, 100, 400, 300), a move by 5 to the right and a width grown
            // from 300 to 320, the offset gives (105, 100, 405, 300) and the growth (105, 100,
            // 425, 300).
            stored.bounds.Offset(fSavedRootPosition.x - fLoadedRootFrame.left,
                                 fSavedRootPosition.y - fLoadedRootFrame.top);
            stored.bounds.right += rootSize.x - (fLoadedRootFrame.right - fLoadedRootFrame.left);
            stored.bounds.bottom += rootSize.y - (fLoadedRootFrame.bottom - fLoadedRootFrame.top);
            window->SetWindowInfo(stored);
        }
        TKRstrstream out(KRTranscoderMacRoman);
        KFWritePartToStream(out, root.Get());
        std::string record;
        // Rewrite gets the freshly written text along with the tree. When it returns false, or no
        // record was kept, the stream's own text is the result.
        if (!out.Failed() && fLoadedRecord &&
            fLoadedRecord->Rewrite(root.Get(),
                                   std::string(reinterpret_cast<const char*>(out.GetStart()),
                                               static_cast<size_t>(out.GetOffset())),
                                   record)) {
            // At least one byte is allocated, so an empty record is still a block and not null.
            result = KRAllocate(record.size() ? record.size() : 1);
            std::memcpy(result, record.data(), record.size());
            size = static_cast<uint32_t>(record.size());
        } else if (!out.Failed()) {
            // The size is read while the stream still has its buffer, before DetachBuffer hands
            // that over.
            size = static_cast<uint32_t>(out.GetOffset());
            result = out.DetachBuffer();
            // An empty record is still a block the caller frees.
            if (!result)
                result = KRAllocate(1);
        }
    } catch (...) {
        // The same three steps as after the try. The editor must show the tree as before even when
        // writing fails, so a change to one set belongs in the other too.
        if (window)
            window->SetWindowInfo(shownInfo);
        root->SetPosition(shownAt, false, false);
        root->SetShown(true, false);
        throw;
    }
    if (window)
        window->SetWindowInfo(shownInfo);
    root->SetPosition(shownAt, false, false);
    root->SetShown(true, false);
    ClearHistory();
    return result;
}

// A window root is measured by its content part, and by itself when it has none. LoadData and
// GetData must both use this measure, or their difference would count as growth. Without a root
// the size is 0 by 0.
TKRPoint TQMWindowPartEditorInterface::RecordedRootSize() const
{
    TKRPoint size(0, 0);
    if (!fEditedRoot)
        return size;
    auto* window = dynamic_cast<TKFBaseWindow*>(fEditedRoot.Get());
    TKFLeafPart* content = window ? window->GetContentPartRaw() : nullptr;
    (content ? content : fEditedRoot.Get())->GetSize(size);
    return size;
}

// Checks the text only and makes no parts, so true does not promise that LoadData will succeed.
// The flag is set to 0 on failure and left as it was on success.
bool TQMWindowPartEditorInterface::IsLoadablePartResource(const void* bytes, uint32_t size,
                                                          uint8_t& flag)
{
    try {
        TRecordStream in(bytes, size);
        TKRString255 className, ancestorName;
        uint32_t extension = 0;
        if (!KFScanPartRecordHeader(in.Get(), className, ancestorName, extension))
            throw TKRException(KRErrBadFormat);
        char token[KRTokenBufferSize];
        for (;;) {
            const KRErr read = KRReadRawToken(in.Get(), token, false);
            if (read == KRErrEndOfFile)
                break;
            if (read != KRNoErr)
                throw TKRException(read);
            // A closing brace has no value after it, so skipping one here would swallow the next
            // token.
            if (KRIsEndBlock(token))
                continue;
            KRSkipTokenValue(in.Get());
        }
        if (in.Get().Failed())
            throw TKRException(KRErrEndOfFile);
    } catch (const TKRException&) {
        flag = 0;
        return false;
    }
    return true;
}

// ---- activation, changes and closing

void TQMWindowPartEditorInterface::SetActiveState(bool active)
{
    TQMEditorWindow::SetActiveState(active);
    if (active) {
        RefreshPropertyDrawer();
        RefreshFontPalette();
    } else if (TQMPartEditorWindow* drawer = QMShownPropertyDrawer()) {
        drawer->Clear();
    }
    // The rest applies only outside editing, when a root that is itself a window follows the
    // active state of this one.
    if (fEditing || !fRootWasDesktopWindow || !fEditedRoot)
        return;
    if (TKFBaseWindow* window = dynamic_cast<TKFBaseWindow*>(fEditedRoot.Get())) {
        // This window's first responder link is set aside while the root window changes state, and
        // put back on both ways out.
        TKFResponder* link = GetFirstResponderPart();
        SetFirstResponderPart(nullptr);
        try {
            window->SetActiveState(active);
        } catch (...) {
            SetFirstResponderPart(link);
            throw;
        }
        SetFirstResponderPart(link);
    }
}

void TQMWindowPartEditorInterface::SetWindowActive(bool active)
{
    // While editing, the call goes straight to TKFImagePart and passes over the editor window's
    // own handling.
    if (fEditing)
        TKFImagePart::SetWindowActive(active);
    else
        TQMEditorWindow::SetWindowActive(active);
}

void TQMWindowPartEditorInterface::NoteChange(int32_t command)
{
    // Moves and resizes leave the tree as it is.
    const bool bounds =
        (command >= 23000 && command <= 23003) || command == 23007 || command == 23008;
    // Command 23002 skips this step, while 23009, a duplicate, rebuilds the hierarchy. The
    // selection is matched afterwards, because it has to be shown in the rebuilt list.
    if (!bounds) {
        RebuildHierarchy();
        SyncHierarchySelection();
    }
    if (TQMPartEditorWindow* drawer = QMShownPropertyDrawer())
        drawer->RefreshPanel();
    TQMEditorWindow::NoteChange(command);
}

void TQMWindowPartEditorInterface::Disconnect()
{
    // The reference is taken before the base disconnects, so the hierarchy window can still be
    // reached below if FindHierarchyWindow no longer finds it.
    TKRCountedPtr<TKFLeafPart> held(fHierarchyWindow);
    TQMEditorWindow::Disconnect();
    ClearHistory();
    TQMPartHierarchyWindow* hierarchy =
        dynamic_cast<TQMPartHierarchyWindow*>(FindHierarchyWindow());
    if (!hierarchy)
        hierarchy = dynamic_cast<TQMPartHierarchyWindow*>(held.Get());
    if (hierarchy) {
        // The hierarchy is emptied and the listener links are cut in both directions before it
        // closes, so its closing does not call back into this window through them.
        QMShowHierarchy(hierarchy, nullptr);
        RemoveListener(hierarchy);
        hierarchy->RemoveListener(this);
        hierarchy->Close();
    }
    fHierarchyWindow = nullptr;
    // The global is used and not QMShownPropertyDrawer, because a hidden drawer can also still
    // have this window as its target.
    if (TQMPartEditorWindow* drawer = g_QMPropertyDrawer.Get())
        drawer->ForgetTarget(this);
    ClearSelection();
    fDropHighlight = nullptr;
    // The tree closed with the window; holding it would keep both alive.
    fEditedRoot = nullptr;
    fLoadedRecord.reset();
}
