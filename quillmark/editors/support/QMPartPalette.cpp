// The part palette: its record, messages, mouse, opening and saving.
#include "editors/support/QMPartPalette.h"

#include <memory>

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRResourceFile.h"
#include "KRTokenValues.h"
#include "KRstrstream.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFStaticTextPart.h"
#include "core/KFApplication.h"
#include "core/KFCode.h"
#include "core/QMDatabase.h"
#include "editors/parteditors/QMPartKind.h"
#include "editors/visual/QMPartReader.h"
#include "editors/visual/QMVisualEditorPanels.h"
#include "kflayout/KFLayout.h"
#include "parts/KFPartRegistry.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFDialogoidPart.h"

namespace {

// Where a record without its controls raises, and the lines that find them.
constexpr const char* kSourcePath = "quillmark/editors/support/QMPartPalette";
constexpr int32_t kLineNoDescription = 116;
constexpr int32_t kLineNoList = 117;

// The codes a file the palette creates is given: those of the editor's resource files.
constexpr uint32_t kPaletteCreator = 0x514C4D52;  // 'QLMR'
constexpr uint32_t kPaletteFileType = 0x72737220; // 'rsr '

// Holds the palette file for the whole program. The static is made on the first call, so it does
// not depend on the start order of other globals.
TKRCountedPtr<IKRFile>& PaletteFileCell()
{
    static TKRCountedPtr<IKRFile> file;
    return file;
}

// Finds a control the palette cannot work without. A part of the wrong class fails the cast and
// raises just like a missing one, and out is then left unchanged.
template <class T>
void FindControl(TKFLeafPart* root, uint32_t id, TKRCountedPtr<T>& out, int32_t line)
{
    T* part = dynamic_cast<T*>(root->FindPartByIDPtr(static_cast<int32_t>(id), nullptr));
    if (!part)
        KRThrow(KRErrBadParameter, kSourcePath, line);
    out = part;
}

// The part's place among its parent's children, which DropOnTarget uses as the index into
// fDescriptions. Gives -1 without a parent or when the parent is not a node part, a check the
// static_cast below relies on.
int32_t IndexAmongSiblings(TKFLeafPart* part)
{
    TKFLeafPart* parent = part->GetParentLeafPtr();
    if (!parent || !parent->IsNodePart())
        return -1;
    const TKRCountedPtrArray<TKFLeafPart>& children =
        static_cast<TKFNodePart*>(parent)->GetChildrenConst();
    for (uint32_t i = 0; i < children.GetCount(); ++i)
        if (children[i] == part)
            return int32_t(i);
    return -1;
}

// The resource file of the program, when there is one.
TKRResourceFile* ProgramResources()
{
    TKFApplication* application = KFGetApplication();
    return application ? application->GetResourceFiles() : nullptr;
}

} // namespace

const char TQMPartPalette::kClassName[] = "TQMPartPalette";

TQMPartPalette::TQMPartPalette()
{
    // The window record normally gives both.
    SetDrawerType(2);
    SetOpenDepth(300);
    SetLayoutBinID(QMPartPaletteLayoutID);
}

TQMPartPalette::~TQMPartPalette() = default;

void TQMPartPalette::Create(TKRCountedPtr<TQMPartPalette>& out)
{
    TKRCountedPtrOut<TQMPartPalette>(&out).AdoptNew(new TQMPartPalette);
}

const char* TQMPartPalette::GetClassName() { return kClassName; }

// ---- the record

void TQMPartPalette::ReadToken(uint32_t key, TKRiostream& stream)
{
    if (key != QMPartPaletteDescriptionToken) {
        TKFDrawerPart::ReadToken(key, stream);
        return;
    }
    // Texts are appended in the order read, and that order is their only link to the samples:
    // fDescriptions[2] belongs to the list's third child.
    TKRDynamicString text;
    KRReadQuotedString(stream, text, false);
    // Descriptions hold at most 255 bytes, however long the stored text.
    fDescriptions.push_back(TKRString255(text));
}

void TQMPartPalette::WriteTokens(TKRiostream& stream)
{
    TKFDrawerPart::WriteTokens(stream);
    for (const TKRString255& text : fDescriptions)
        KRWriteQuotedToken(stream, QMPartPaletteDescriptionToken, text, false);
}

void TQMPartPalette::ReadSubParts(TKRiostream& stream)
{
    TKFDrawerPart::ReadSubParts(stream);
    FindControl(this, QMPartPaletteDescriptionID, fDescriptionText, kLineNoDescription);
    FindControl(this, QMPartPaletteListID, fPartList, kLineNoList);
    // The trash and the info target are optional; each takes the palette's own samples.
    QMPrepareImageDropTarget(this, QMPaletteTrashID, QMPaletteTrashImageID,
                             QMPaletteTrashHighlightID, QMPaletteSampleFlavor);
    QMPrepareImageDropTarget(this, QMPaletteInfoID, QMPaletteInfoImageID, QMPaletteInfoHighlightID,
                             QMPaletteSampleFlavor);
    if (fFillWhenEmpty && fPartList->GetChildCount() == 0) {
        // One sample of each kind, stacked from the top without gaps.
        const TKRArray<QMPartKind*>& kinds = QMGetPartKinds();
        // y is the top of the next sample. With heights 40 and 30 the tops are 0 and 40, and y
        // ends at 70. A kind that makes no sample leaves y as it was.
        int32_t y = 0;
        for (uint32_t i = 0; i < kinds.GetCount(); ++i) {
            TKRCountedPtr<TKFLeafPart> sample;
            kinds[i]->CreateNewPart(0, &sample);
            if (!sample)
                continue;
            sample->SetPosition(TKRPoint(0, 0), true, false);
            fPartList->AddChild(sample.Get());
            sample->SetPosition(TKRPoint(0, y), false, true);
            TKRPoint size;
            sample->GetSize(size);
            y += size.y;
        }
    }
    // Fills up to one text per sample, including samples just made above: 3 texts and 5 samples
    // add 2. Without this a sample could have no text to show or edit.
    while (fDescriptions.size() < static_cast<size_t>(fPartList->GetChildCount()))
        fDescriptions.push_back(TKRString255(QMPartPaletteNoDescription));
    TKRCountedPtr<TKFLeafPart> dialog;
    KFLoadPartFromResource(KFCode("Dlog"), QMPartPaletteDescriptionDialogID, &dialog, false);
    // Optional as well: with no dialog, EditDescription returns false and drops on the info target
    // change nothing. A part of another class is closed, since nothing keeps it.
    fDescriptionDialog = dynamic_cast<TKFDialogoidPart*>(dialog.Get());
    if (dialog && !fDescriptionDialog)
        dialog->AsPart()->Close();
}

// fModified is set for an edited text or a trashed sample, while the list reports its own changes.
// QMSavePartPalette writes only when this is true.
bool TQMPartPalette::IsModified()
{
    return fModified != 0 || (fPartList && fPartList->IsChanged());
}

// ---- descriptions

void TQMPartPalette::ShowDescription(const TKRString& text)
{
    if (fDescriptionText)
        fDescriptionText->SetTitle(text);
}

// Runs the dialog on text and returns true only when it was confirmed. Otherwise text is
// untouched, so the caller can simply drop its copy.
bool TQMPartPalette::EditDescription(TKRString255& text)
{
    if (!fDescriptionDialog)
        return false;
    auto* field = dynamic_cast<TKFEditTextPart*>(fDescriptionDialog->FindPartByIDPtr(
        static_cast<int32_t>(QMPartPaletteDescriptionFieldID), nullptr));
    if (!field)
        return false;
    field->SetValueAsString(text, true);
    if (!fDescriptionDialog->Run())
        return false;
    text = TKRString255(field->GetText());
    return true;
}

void TQMPartPalette::DropOnTarget(const QMImageDropRecord& record)
{
    TKFDropCandidate* clipping = record.dropped;
    void* data = nullptr;
    if (!clipping || clipping->GetFlavorData(QMFlavorPaletteSamples, 0, data) != 0 || !data)
        return;
    // The list is walked on a copy: the trash takes samples out of their parent.
    TKRCountedPtrArray<TKFLeafPart> samples;
    samples = *static_cast<const TKRCountedPtrArray<TKFLeafPart>*>(data);
    for (uint32_t i = 0; i < samples.GetCount(); ++i) {
        TKFLeafPart* sample = samples[i];
        // Looked up afresh for each sample, as a removal shifts those after it. Trashing samples 1
        // and 3: the first goes, the other moves to 2, and its text is by then at 2 as well.
        const int32_t index = sample ? IndexAmongSiblings(sample) : -1;
        if (index < 0)
            continue;
        if (record.partID == int32_t(QMPartPaletteInfoID)) {
            if (size_t(index) >= fDescriptions.size())
                continue;
            TKRString255 text = fDescriptions[size_t(index)];
            // Hidden while the dialog runs, and shown again whether or not it was confirmed.
            clipping->SetShown(false, false);
            const bool confirmed = EditDescription(text);
            clipping->SetShown(true, false);
            if (confirmed) {
                fDescriptions[size_t(index)] = text;
                fModified = 1;
            }
        } else if (record.partID == int32_t(QMPartPaletteTrashID)) {
            // The text goes with the sample, at the same index; erasing only one of them would
            // pair later samples with the wrong texts.
            if (size_t(index) < fDescriptions.size())
                fDescriptions.erase(fDescriptions.begin() + index);
            TKRCountedPtr<TKFLeafPart> held(sample);
            held->Invalidate();
            held->RemoveFromParent();
            held->AsPart()->Close();
            fModified = 1;
        }
    }
}

uint8_t TQMPartPalette::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    switch (code) {
    case QMPartPaletteMessageAdd:
        // The new text lands at the end, so this fits a sample added as the last child.
        fDescriptions.push_back(TKRString255(QMPartPaletteNoDescription));
        return 1;
    case QMPartPaletteMessageClick:
        // data is used as a sample's index; one without a text changes nothing on screen but still
        // counts as handled.
        if (fDescriptionText && data >= 0 && size_t(data) < fDescriptions.size())
            ShowDescription(fDescriptions[size_t(data)]);
        return 1;
    case QMImageDropMessage: {
        const auto* record = reinterpret_cast<const QMImageDropRecord*>(data);
        // Only the palette's own samples are taken.
        if (record && record->flavor == QMFlavorPaletteSamples)
            DropOnTarget(*record);
        return 1;
    }
    default:
        return TKFDrawerPart::HandleMessage(code, sender, data);
    }
}

// ---- the mouse

bool TQMPartPalette::FindMouseTarget(const TKRPoint& point, TKRPlatformEvent* event,
                                     TKRCountedPtr<TKFLeafPart>& out)
{
    // Over the list the palette names itself as the target instead of a sample, so that MouseMoved
    // gets the point and can show the description. Both sides are compared in screen coordinates,
    // since point is the palette's and the bounds are the list's.
    if (fPartList && fPartList->IsVisible()) {
        TKRRect list;
        fPartList->GetLocalBounds(list);
        fPartList->LocalToScreenRect(list);
        TKRPoint screen = point;
        LocalToScreenPoint(screen);
        if (list.Contains(screen)) {
            TKRCountedPtrOut<TKFLeafPart>(&out).Assign(this);
            return true;
        }
    }
    return TKFDrawerPart::FindMouseTarget(point, event, out);
}

int32_t TQMPartPalette::SampleAt(const TKRPoint& point)
{
    return fPartList ? fPartList->SampleAt(point) : -1;
}

void TQMPartPalette::MouseMoved(const TKRPoint& point, TKRPlatformEvent* event)
{
    if (!fPartList) {
        TKFDrawerPart::MouseMoved(point, event);
        return;
    }
    // From the palette's coordinates by way of the screen to the list's, which SampleAt expects.
    TKRPoint inList = point;
    LocalToScreenPoint(inList);
    fPartList->ScreenToLocalPoint(inList);
    const int32_t index = SampleAt(inList);
    // Where there is no sample the text is cleared; over a sample without a text of its own the
    // last one stays.
    if (index < 0) {
        ShowDescription(TKRDynamicString());
        return;
    }
    if (size_t(index) < fDescriptions.size())
        ShowDescription(fDescriptions[size_t(index)]);
}

void TQMPartPalette::MouseExited(TKRPlatformEvent* event)
{
    TKFDrawerPart::MouseExited(event);
    ShowDescription(TKRDynamicString());
}

bool TQMPartPalette::IsShownOpen() { return IsShown() && IsOpen(); }

void TQMPartPalette::ShowOpen() { QMShowDrawerOpen(this); }

void TQMPartPalette::Hide()
{
    // Docked, Show toggles: a closed palette would open again.
    if (IsShownOpen())
        Show(false, false);
}

// Closing the program's palette only hides it, so that QMOpenPartPalette can show the same one
// again. The real closing below runs only when g_QMPartPalette holds another palette or none.
void TQMPartPalette::Close()
{
    if (this == g_QMPartPalette.Get()) {
        Hide();
        return;
    }
    // The field is cleared before the dialog closes, so nothing called from that closing finds it
    // through the palette; the local reference keeps it alive meanwhile.
    TKRCountedPtr<TKFDialogoidPart> dialog(fDescriptionDialog);
    fDescriptionDialog = nullptr;
    if (dialog)
        dialog->AsPart()->Close();
    TKFDrawerPart::Close();
}

// ---- the program's palette

IKRFile* QMGetPartPaletteFile()
{
    // Filled only once the path has been set, so a failure leaves the cell empty and the next call
    // tries again.
    TKRCountedPtr<IKRFile>& cell = PaletteFileCell();
    if (!cell) {
        TKFApplication* application = KFGetApplication();
        if (!application)
            return nullptr;
        TKRDynamicString path;
        try {
            application->GetApplicationFolderPath(path);
        } catch (const TKRException&) {
            return nullptr;
        }
        path.Append(TKRDynamicString(QMPartPaletteFileName));
        TKRCountedPtr<IKRFile> file;
        KRNewFile(&file);
        if (!file || file->SetPathName(path.GetCString(), false) != KRNoErr)
            return nullptr;
        cell = file;
    }
    return cell.Get();
}

// Null empties the cell, and QMGetPartPaletteFile then builds the default path again.
void QMSetPartPaletteFile(IKRFile* file) { PaletteFileCell() = file; }

namespace {

// The window of the palette file, else of the program's data; null when neither loads.
void LoadPalette(TKRCountedPtr<TKFLeafPart>& out)
{
    // Declared first so that it is destroyed last: the palette file is closed before the earlier
    // current file is put back.
    TKRSaveResourceFile saved;
    // The search goes from the palette file to the program's data: a document that is
    // current must not lend its own 'Wind' 12001.
    if (TKRResourceFile* own = ProgramResources())
        KRSetCurrentResourceFile(own);
    std::unique_ptr<TKRResourceFile> file;
    if (IKRFile* path = QMGetPartPaletteFile())
        if (path->Exists())
            file.reset(new TKRResourceFile(path, false, false));
    QMInstallPartReaderFactory reader(QMCreateTPartReader);
    KFLoadPartFromResource(KFCode("Wind"), QMPartPaletteWindowID, &out, false);
}

} // namespace

// Loads the palette on the first call and reuses it later. toggle hides a palette that is already
// open, but a newly loaded one is shown whatever its value. Null means that no palette could be
// loaded.
TQMPartPalette* QMOpenPartPalette(bool toggle)
{
    TQMPartPalette* palette = g_QMPartPalette.Get();
    if (!palette) {
        TKRCountedPtr<TKFLeafPart> part;
        try {
            LoadPalette(part);
        } catch (const TKRException&) {
            // A palette that does not load is no palette: its callers do nothing.
            return nullptr;
        }
        palette = dynamic_cast<TQMPartPalette*>(part.Get());
        if (!palette) {
            if (part)
                part->AsPart()->Close();
            return nullptr;
        }
        // Set only after the class is checked, so a failed load leaves it null and the next call
        // tries again. From here on Close only hides the palette.
        g_QMPartPalette = palette;
        palette->SetOption(2);
        TKRRect limits = palette->GetSavedResizeLimits();
        limits.left = 0;
        limits.top = 0;
        palette->SetResizeLimits(limits);
        palette->SetLayoutBinID(QMPartPaletteLayoutID);
        palette->SetDrawerType(0);
        // Docked only where the desktop's layout has its place: a docked drawer without
        // one could never close, so could never be hidden.
        if (TKFDesktopWindow* desktop = KFGetDesktopWindow())
            if (desktop->GetLayoutHolder().CanAttachWindow(palette))
                palette->AttachToDesktop(2);
    } else if (toggle && palette->IsShownOpen()) {
        palette->Hide();
        return palette;
    }
    if (!palette->IsShownOpen())
        palette->ShowOpen();
    return palette;
}

// Replaces the palette's record in its file. With no palette or no change it succeeds without
// touching the file. A TKRException becomes its error code, so the result tells of those failures
// too.
KRErr QMSavePartPalette()
{
    TQMPartPalette* palette = g_QMPartPalette.Get();
    if (!palette || !palette->IsModified())
        return KRNoErr;
    IKRFile* path = QMGetPartPaletteFile();
    if (!path)
        return KRErrBadParameter;
    try {
        TKRstrstream out(KRTranscoderMacRoman);
        KFWritePartToStream(out, palette);
        const uint32_t size = uint32_t(out.GetOffset());
        if (!path->Exists()) {
            const KRErr made =
                TKRResourceFile::CreateEmpty(path, kPaletteCreator, kPaletteFileType);
            if (made != KRNoErr)
                return made;
        }
        TKRSaveResourceFile saved;
        TKRResourceFile file(path, true, false);
        if (file.GetOpenError() != KRNoErr)
            return file.GetOpenError();
        // Written once, below, or not at all.
        file.SetWriteOnClose(false);
        TKRResourceHandle* old = nullptr;
        // The old record goes before the new one is added under the same type and ID. Nothing
        // reaches the disk until Write, so an early return leaves the stored palette as it was.
        if (file.GetResourceHere(KFCode("Wind"), QMPartPaletteWindowID, old, false) == KRNoErr &&
            old) {
            const KRErr removed = file.RemoveResource(old);
            old->Release();
            if (removed != KRNoErr)
                return removed;
        }
        const TKRDynamicString noName;
        // Gets a copy of the bytes, as the stream's buffer goes away with out.
        TKRResourceHandle* handle =
            new TKRResourceHandle(QMCopyBytes(out.GetStart(), size), size, QMPartPaletteWindowID,
                                  KFCode("Wind"), true, &noName);
        KRErr err = file.AddResource(handle);
        if (err != KRNoErr) {
            handle->Release();
            return err;
        }
        err = file.MarkChanged(handle);
        handle->Release();
        // A failed MarkChanged skips the write, and its code is what the caller gets.
        if (err == KRNoErr)
            err = file.Write(nullptr);
        return err;
    } catch (const TKRException& e) {
        return e.GetCode();
    }
}

// True for a palette or a palette's scroll part, whichever instance it is and not just
// g_QMPartPalette; null gives false.
bool QMIsPartPaletteSource(IKRUnknown* source)
{
    return source && (dynamic_cast<TQMPartPalette*>(source) ||
                      dynamic_cast<TQMPartPaletteScrollPart*>(source));
}
