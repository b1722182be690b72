/*
 * Edits a body block: four state images, two offsets that apply to the whole block, and a list of
 * slices, each with a source rectangle, four constraints and function flags. LoadData reads the
 * block through TKFScalableImage into fImages, the offsets and the slice records, and GetData
 * builds a new image from those same members, not from the controls. HandleMessage therefore
 * copies each edit into the members as it happens. Slices live in three places, the records, the
 * list and the image display, which are tied together by index and must change in step. fShowing
 * is set while the window fills its own controls, so that the resulting messages are not taken for
 * edits.
 */
#include "editors/forms/QMBodyPartEditor.h"

#include <cmath>
#include <new>

#include "KRException.h"
#include "KRResourceFile.h"
#include "KRstrstream.h"
#include "core/KFApplication.h"
#include "core/KFCode.h"
#include "core/QMClassRegistrations.h"
#include "editors/forms/QMBodyPartImageDisplay.h"
#include "lists/KFListPart.h"
#include "parts/KFScalableImage.h"

// Each row gives a flag bit, the ID of its check box and the index of its name. The row order is
// also the order of the names in a slice's name and of the boxes in fFunctions. The name indexes
// are not consecutive, so they cannot be worked out from the row.
const QMBodyFunction QMBodyFunctions[10] = {
    {0x0001, KFCode("FcMv"), 2},  {0x0002, KFCode("FcLR"), 3},  {0x0004, KFCode("FcTR"), 4},
    {0x0008, KFCode("FcRR"), 5},  {0x0010, KFCode("FcBR"), 6},  {0x0020, KFCode("FcTl"), 8},
    {0x0040, KFCode("FcMn"), 9},  {0x0080, KFCode("FcMx"), 10}, {0x0100, KFCode("FcRs"), 11},
    {0x0200, KFCode("FcCl"), 12},
};

namespace {

constexpr uint32_t kSelectorID = KFCode("BImS");
constexpr uint32_t kImageID = KFCode("BImg");
constexpr uint32_t kTransparencyID = KFCode("BImT");
constexpr uint32_t kChopID = KFCode("BImC");
constexpr uint32_t kHitImageID = KFCode("BHIm");
constexpr uint32_t kDisplayID = KFCode("BDsp");
// These run left, top, right, bottom, which ShowOffsets and ReadOffsets rely on; the rectangle and
// constraint controls below run top, left, bottom, right.
constexpr uint32_t kOffsetIDs[4] = {KFCode("OffL"), KFCode("OffT"), KFCode("OffR"), KFCode("OffB")};
constexpr uint32_t kSliceRectIDs[4] = {KFCode("STop"), KFCode("SLft"), KFCode("SBtm"),
                                       KFCode("SRht")};
constexpr uint32_t kConstraintIDs[4] = {KFCode("ConT"), KFCode("ConL"), KFCode("ConB"),
                                        KFCode("ConR")};
constexpr uint32_t kNewSliceID = KFCode("NwBP");
constexpr uint32_t kDeleteSliceID = KFCode("DlBP");
constexpr uint32_t kZoomInID = KFCode("ZmIn");
constexpr uint32_t kZoomOutID = KFCode("ZOut");

// The token streams of the 'Body' block: Mac OS Roman text, big-endian numbers.
constexpr int32_t kStreamKind = KRTranscoderMacRoman;

// The record's constraint byte of a control: the controls run top, left, bottom,
// right; the record left, top, right, bottom.
constexpr int kConstraintOfControl[4] = {1, 0, 3, 2};

// Takes the bytes in the record's order, left, top, right, bottom, as LoadData packs them.
TKFConstraints ConstraintsOf(const uint8_t (&bytes)[4])
{
    return TKFConstraints(bytes[0], bytes[1], bytes[2], bytes[3]);
}

// The name at the index of the program's function names, appended.
void AppendName(int32_t index, TKRString& out)
{
    TKRDynamicString text;
    TKRSaveResourceFile saved;
    // The names belong to the program, while the current resource file may be another one, so the
    // application's own file is made current before the lookup.
    if (TKFApplication* application = KFGetApplication())
        if (TKRResourceFile* own = application->GetResourceFiles())
            KRSetCurrentResourceFile(own);
    KRGetIndexedStringCurrent(text, QMBodyFunctionNamesID, index);
    out.Append(text);
}

} // namespace

// Builds the name from the table: flags 0x0005 match bits 0x0001 and 0x0004 and give names 2 and 4
// joined by " & ". Flags of 0 get the name for no function. Bits outside the table add nothing, so
// flags made up only of those give an empty name.
void QMBodySliceName(uint16_t flags, TKRString& out)
{
    out.SetLength(0);
    if (flags == 0) {
        AppendName(QMBodyNoFunctionName, out);
        return;
    }
    bool first = true;
    for (const QMBodyFunction& function : QMBodyFunctions) {
        if (!(flags & function.bit))
            continue;
        if (!first)
            out.Append(TKRDynamicString(" & "));
        AppendName(function.nameIndex, out);
        first = false;
    }
}

// ---- the slice record

QMBodySliceNode::QMBodySliceNode()
    : QMDatabase(QMBodyKind), placement(0, 0, 0, 0), rect(0, 0, 10, 10), constraints{0, 0, 0, 0},
      flags(0)
{
}

QMBodySliceNode::QMBodySliceNode(const TKRString& name, const TKRRect& placement_,
                                 const TKRRect& rect_, const uint8_t (&constraints_)[4],
                                 uint16_t flags_)
    : QMDatabase(QMBodyKind), placement(placement_),
      rect(rect_), constraints{constraints_[0], constraints_[1], constraints_[2], constraints_[3]},
      flags(flags_)
{
    SetName(&name);
}

// ---- the editor

QMBodyPartEditor::QMBodyPartEditor(QMDocument* document, QMResourceDatabase* node,
                                   const TKRString& title)
    : QMEditor(document, node, title)
{
}

QMBodyPartEditor::~QMBodyPartEditor() = default;

void QMBodyPartEditor::CreateEditorWindow(TKRCountedPtr<TQMEditorWindow>& out)
{
    // Cleared first, so the caller holds no window if loading raises.
    out = nullptr;
    TKRCountedPtr<TQMBodyPartWindow> window;
    LoadTitledWindow(QMBodyPartWindowID, QMBodyPartEditorSourcePath, QMBodyPartEditorLineNoControl,
                     window);
    out = window.Get();
}

// ---- the window

const char TQMBodyPartWindow::kClassName[] = "TQMBodyPartWindow";

TQMBodyPartWindow::TQMBodyPartWindow()
    : TQMRecordListWindow(QMBodyKind), fTopLeft(0, 0), fBottomRight(0, 0), fShowing(0)
{
}

TQMBodyPartWindow::~TQMBodyPartWindow() = default;

void TQMBodyPartWindow::Create(TKRCountedPtr<TQMBodyPartWindow>& out)
{
    TKRCountedPtrOut<TQMBodyPartWindow>(&out).AdoptNew(new TQMBodyPartWindow);
}

const char* TQMBodyPartWindow::GetClassName() { return kClassName; }

// For controls the window cannot work without: a missing one raises instead of returning null.
TKFLeafPart* TQMBodyPartWindow::GetControl(uint32_t id)
{
    TKFLeafPart* part = FindPartByIDPtr(int32_t(id), nullptr);
    if (!part)
        KRThrow(KRErrBadParameter, QMBodyPartEditorSourcePath, QMBodyPartEditorLineNoControl);
    return part;
}

void TQMBodyPartWindow::ReadSubParts(TKRiostream& stream)
{
    // The base reads the part tree first; the lookups below search it.
    TQMRecordListWindow::ReadSubParts(stream);
    fImageSelector = GetControl(kSelectorID);
    fImageID = GetControl(kImageID);
    fImageTransparency = GetControl(kTransparencyID);
    fImageChop = GetControl(kChopID);
    fHitImageID = GetControl(kHitImageID);
    fDisplay = dynamic_cast<TQMBodyPartImageDisplay*>(GetControl(kDisplayID));
    if (!fDisplay)
        KRThrow(KRErrBadParameter, QMBodyPartEditorSourcePath, QMBodyPartEditorLineNoControl);
    for (int i = 0; i < 4; ++i) {
        fOffsets[i] = GetControl(kOffsetIDs[i]);
        fSliceRect[i] = GetControl(kSliceRectIDs[i]);
        fConstraints[i] = GetControl(kConstraintIDs[i]);
    }
    fNoFunction = GetControl(QMBodyNoFunctionBox);
    for (int i = 0; i < 10; ++i)
        fFunctions[i] = GetControl(QMBodyFunctions[i].box);
    // The list is kept by the base class, so it is only checked here. The later null tests on the
    // list and the controls still matter, because Disconnect clears the controls.
    if (!GetList())
        KRThrow(KRErrBadParameter, QMBodyPartEditorSourcePath, QMBodyPartEditorLineNoControl);
}

void TQMBodyPartWindow::Disconnect()
{
    TQMRecordListWindow::Disconnect();
    fImageSelector = nullptr;
    fImageID = nullptr;
    fImageTransparency = nullptr;
    fImageChop = nullptr;
    fHitImageID = nullptr;
    fDisplay = nullptr;
    for (int i = 0; i < 4; ++i) {
        fOffsets[i] = nullptr;
        fSliceRect[i] = nullptr;
        fConstraints[i] = nullptr;
    }
    fNoFunction = nullptr;
    for (auto& box : fFunctions)
        box = nullptr;
}

// ---- values of the controls

int32_t TQMBodyPartWindow::IntegerOf(TKFLeafPart* part)
{
    // Stays 0 when the control is absent, so callers need no test of their own.
    int32_t value = 0;
    if (part)
        part->AsPart()->GetValue(&value, KFValueTypeInt32);
    return value;
}

void TQMBodyPartWindow::ShowInteger(TKFLeafPart* part, int32_t value, bool notify)
{
    if (part)
        part->AsPart()->SetValue(&value, KFValueTypeInt32, true, notify);
}

bool TQMBodyPartWindow::IsChecked(TKFLeafPart* part)
{
    uint8_t value = 0;
    if (part)
        part->AsPart()->GetValue(&value, KFValueTypeBool);
    return value != 0;
}

void TQMBodyPartWindow::ShowChecked(TKFLeafPart* part, bool checked)
{
    const uint8_t value = checked ? 1 : 0;
    if (part)
        part->AsPart()->SetValue(&value, KFValueTypeBool, true, false);
}

// Null when the record at the row is not a slice.
QMBodySliceNode* TQMBodyPartWindow::GetSlice(int32_t row)
{
    return dynamic_cast<QMBodySliceNode*>(GetRecord(row));
}

// No selection is an ordinary case and gives null. A selected row without a slice record means
// list and records disagree, and raises with the caller's line number.
QMBodySliceNode* TQMBodyPartWindow::SelectedSlice(int32_t line)
{
    const int32_t row = GetSelectedRow();
    if (row == -1)
        return nullptr;
    QMBodySliceNode* record = GetSlice(row);
    if (!record)
        KRThrow(KRErrBadParameter, QMBodyPartEditorSourcePath, line);
    return record;
}

// ---- loading and saving

void TQMBodyPartWindow::LoadData(const void* bytes, uint32_t size)
{
    // Setting the controls and the selection below can send value-changed messages; HandleMessage
    // drops them while this is set.
    fShowing = 1;
    try {
        RemoveAllRecords();
        if (fDisplay)
            while (fDisplay->CountSlices() > 0)
                fDisplay->RemoveSlice(int32_t(fDisplay->CountSlices()) - 1);
        TKRCountedPtr<TKFScalableImage> image;
        TKFScalableImage::Create(image);
        // The reader may write into its buffer: it gets a copy.
        void* copy = QMCopyBytes(bytes, size);
        // The stream is confined to this block, so it is destroyed before the buffer it reads from
        // is freed, whether reading succeeds or raises.
        try {
            TKRstrstreamFromBuffer stream(copy, int32_t(size), kStreamKind, 1);
            KRReadStreamBasedToken(*image, stream);
        } catch (...) {
            KRFree(copy);
            throw;
        }
        KRFree(copy);

        fTopLeft = image->GetTopLeftOffset();
        fBottomRight = image->GetBottomRightOffset();
        ShowOffsets();
        for (int i = 0; i < 4; ++i)
            fImages[i] = image->GetStateImage(i);
        // The selector and the image controls must agree, because ReadImageControls uses the
        // selector to decide which state image receives the values.
        ShowInteger(fImageSelector, 0, false);
        ShowImageRecord(0, false);

        for (uint32_t i = 0; i < image->CountSlices(); ++i) {
            const TKFScalableImageSlice& slice = image->GetSlice(i);
            TKRDynamicString name;
            QMBodySliceName(slice.GetFunction(), name);
            const TKFConstraints& c = slice.GetConstraints();
            // Packed left, top, right, bottom, the order ConstraintsOf unpacks when saving.
            const uint8_t constraints[4] = {c.stickLeft, c.stickTop, c.stickRight, c.stickBottom};
            auto* record = new (std::nothrow) QMBodySliceNode(
                name, slice.GetBounds(), slice.GetSource(), constraints, slice.GetFunction());
            if (!record)
                KRThrow(KRErrBadParameter, QMBodyPartEditorSourcePath, QMBodyPartEditorLineNoSlice);
            const int32_t at = int32_t(GetRecords().GetChildCount());
            // The base method is called by name to bypass this class's InsertRecord, which would
            // add the slice to the display a second time. The index is the count before insertion,
            // so records, list cells and display slices all append at the same place.
            TQMRecordListWindow::InsertRecord(record, at);
            if (GetList())
                GetList()->InsertCells(at, 1, false);
            if (fDisplay)
                fDisplay->AddSlice(record->rect, at);
            // Shown directly, because the message from selecting the first cell is ignored while
            // fShowing is set.
            if (i == 0)
                ShowSlice(record);
        }
        if (GetRecords().GetChildCount() > 0 && GetList())
            GetList()->SelectCell(0, true, true);
        if (fDisplay) {
            fDisplay->SetSelectedSlice(0, false);
            fDisplay->ClearDrags();
        }
    } catch (...) {
        // Without this reset a failed load would leave the window ignoring every later edit in its
        // controls.
        fShowing = 0;
        throw;
    }
    fShowing = 0;
}

void* TQMBodyPartWindow::GetData(uint32_t& size)
{
    size = 0;
    TKRCountedPtr<TKFScalableImage> image;
    TKFScalableImage::Create(image);
    image->SetTopLeftOffset(fTopLeft);
    image->SetBottomRightOffset(fBottomRight);
    for (int i = 0; i < 4; ++i)
        image->GetStateImage(i) = fImages[i];
    // Slices are written in record order. A slice's placement has no control here, so it goes out
    // as it was loaded.
    for (uint32_t i = 0; i < GetRecords().GetChildCount(); ++i) {
        auto* record = dynamic_cast<QMBodySliceNode*>(GetRecords().GetChild(i));
        if (!record)
            continue;
        image->AddSlice(TKFScalableImageSlice(record->placement, record->rect,
                                              ConstraintsOf(record->constraints), record->flags));
    }
    TKRstrstream stream(kStreamKind);
    image->WriteBlock(stream);
    // A failed write returns null, with size still 0 from the top.
    if (stream.Failed())
        return nullptr;
    // The length is taken before the buffer is detached from the stream; the detached block goes
    // to the caller.
    const uint32_t written = uint32_t(stream.GetOffset());
    void* block = stream.DetachBuffer();
    if (block)
        size = written;
    return block;
}

// ---- the records

bool TQMBodyPartWindow::ApplyControls(QMDatabase*) { return false; }

// With a slice as model, the new record copies its name, rectangles, constraints, flags and
// modified mark. Otherwise it is a slice with a 10 by 10 source rectangle, no constraints and no
// function, named to match.
QMDatabase* TQMBodyPartWindow::CreateRecord(QMDatabase* model)
{
    if (auto* slice = dynamic_cast<QMBodySliceNode*>(model)) {
        const TKRDynamicString* name = slice->GetName();
        auto* copy = new QMBodySliceNode(name ? *name : TKRDynamicString(), slice->placement,
                                         slice->rect, slice->constraints, slice->flags);
        copy->SetModified((slice->GetFlags() & QMNodeModified) != 0);
        return copy;
    }
    auto* record = new QMBodySliceNode;
    TKRDynamicString name;
    QMBodySliceName(0, name);
    record->SetName(&name);
    return record;
}

void TQMBodyPartWindow::InsertRecord(QMDatabase* record, int32_t index)
{
    TQMRecordListWindow::InsertRecord(record, index);
    if (!fDisplay)
        return;
    auto* slice = dynamic_cast<QMBodySliceNode*>(record);
    // A record that is not a slice still gets a placeholder rectangle, so that display indexes
    // stay equal to record indexes.
    fDisplay->AddSlice(slice ? slice->rect : TKRRect(0, 0, 10, 10), index);
    // A drag names its slice by index: renumbered slices would take it.
    fDisplay->ClearDrags();
}

void TQMBodyPartWindow::RemoveRecord(int32_t index)
{
    TQMRecordListWindow::RemoveRecord(index);
    if (!fDisplay)
        return;
    // The display drops the same index as the records, which keeps the later slices aligned;
    // pending drags go because their indexes may have shifted.
    fDisplay->RemoveSlice(index);
    fDisplay->ClearDrags();
}

// ---- the controls

void TQMBodyPartWindow::ShowSlice(QMBodySliceNode* record)
{
    if (!record)
        return;
    // Put into the order of the controls, top, left, bottom, right, so one loop serves rectangle
    // and constraints.
    const int32_t rect[4] = {record->rect.top, record->rect.left, record->rect.bottom,
                             record->rect.right};
    for (int i = 0; i < 4; ++i) {
        ShowInteger(fSliceRect[i], rect[i], false);
        // Control 0 is the top one and shows constraints[1], the record's top byte; control 3 is
        // the right one and shows constraints[2]. ReadSlice uses the same table the other way
        // round.
        ShowInteger(fConstraints[i], record->constraints[kConstraintOfControl[i]], false);
    }
    ShowChecked(fNoFunction, record->flags == 0);
    for (int i = 0; i < 10; ++i)
        ShowChecked(fFunctions[i], (record->flags & QMBodyFunctions[i].bit) != 0);
}

void TQMBodyPartWindow::ReadSlice(QMBodySliceNode* record)
{
    if (!record)
        return;
    // The indexes swap in pairs because the controls start with top while the rectangle starts
    // with left.
    record->rect = TKRRect(IntegerOf(fSliceRect[1]), IntegerOf(fSliceRect[0]),
                           IntegerOf(fSliceRect[3]), IntegerOf(fSliceRect[2]));
    for (int i = 0; i < 4; ++i)
        record->constraints[kConstraintOfControl[i]] = uint8_t(IntegerOf(fConstraints[i]));
    uint16_t flags = 0;
    // The no-function box wins: when it is checked the flags are 0, whatever the other boxes say.
    // Otherwise the checked boxes are combined, so FcMv and FcRR give 0x0001 | 0x0008 = 0x0009.
    if (!IsChecked(fNoFunction))
        for (int i = 0; i < 10; ++i)
            if (IsChecked(fFunctions[i]))
                flags |= QMBodyFunctions[i].bit;
    // The name follows from the flags alone, so it is rebuilt and the list redrawn only when they
    // change; edits to the rectangle or constraints leave both alone.
    if (flags != record->flags) {
        record->flags = flags;
        TKRDynamicString name;
        QMBodySliceName(flags, name);
        record->SetName(&name);
        if (GetList())
            GetList()->Invalidate();
    }
}

void TQMBodyPartWindow::ShowImageRecord(int32_t position, bool notify)
{
    // There are four state images, 0 to 3; any other position leaves the controls and the display
    // as they are.
    if (position < 0 || position > 3)
        return;
    const TKRUIImageDisplay& record = fImages[position];
    ShowInteger(fImageID, record.GetImageID(), notify);
    // The record holds a fraction and the control a percentage: 0.25 is shown as 25, and
    // ReadImageControls multiplies by 0.01 to get back.
    float percent = record.GetTransparency() * 100.0f;
    if (fImageTransparency)
        fImageTransparency->AsPart()->SetValue(&percent, KFValueTypeReal32, true, notify);
    ShowInteger(fImageChop, int32_t(record.GetMode()), notify);
    ShowInteger(fHitImageID, record.GetAlternateImageID(), notify);
    if (fDisplay)
        fDisplay->SetImageDisplay(record);
}

void TQMBodyPartWindow::ShowOffsets()
{
    ShowInteger(fOffsets[0], fTopLeft.x, false);
    ShowInteger(fOffsets[1], fTopLeft.y, false);
    ShowInteger(fOffsets[2], fBottomRight.x, false);
    ShowInteger(fOffsets[3], fBottomRight.y, false);
}

void TQMBodyPartWindow::ReadOffsets()
{
    fTopLeft = TKRPoint(IntegerOf(fOffsets[0]), IntegerOf(fOffsets[1]));
    fBottomRight = TKRPoint(IntegerOf(fOffsets[2]), IntegerOf(fOffsets[3]));
}

void TQMBodyPartWindow::ReadImageControls()
{
    // All the image controls are read together into the state image the selector names, so they
    // must be showing that image by then. ShowImageRecord sees to it whenever the selector
    // changes.
    const int32_t position = IntegerOf(fImageSelector);
    if (position < 0 || position > 3)
        return;
    TKRUIImageDisplay& record = fImages[position];
    // The window has no tint control, so an edit to any image control also sets this image to no
    // tint with both factors at 1.
    record.SetImageID(int16_t(IntegerOf(fImageID)), KRNoTintIndex, 1.0f, 1.0f);
    float percent = 0.0f;
    if (fImageTransparency)
        fImageTransparency->AsPart()->GetValue(&percent, KFValueTypeReal32);
    record.SetTransparency(percent * 0.01f);
    record.SetMode(uint32_t(IntegerOf(fImageChop)));
    record.SetAlternateImageID(int16_t(IntegerOf(fHitImageID)));
    if (fDisplay)
        fDisplay->SetImageDisplay(record);
}

uint8_t TQMBodyPartWindow::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    // Sent when a slice is picked in the display; data points to its index. Only the list's
    // selection is moved here, while filling the controls belongs to the list's own branch further
    // down.
    if (code == QMBodySliceSelectedMessage) {
        if (!data)
            KRThrow(KRErrBadParameter, QMBodyPartEditorSourcePath,
                    QMBodyPartEditorLineNoSelectedIndex);
        const int32_t row = *reinterpret_cast<const int32_t*>(data);
        if (GetList()) {
            GetList()->SetAllSelected(false, true);
            GetList()->SelectCell(row, true, true);
        }
        return 1;
    }
    if (code == QMBodySliceRectMessage) {
        if (!data)
            KRThrow(KRErrBadParameter, QMBodyPartEditorSourcePath,
                    QMBodyPartEditorLineNoRectRecord);
        const auto& message = *reinterpret_cast<const QMBodySliceRectRecord*>(data);
        QMBodySliceNode* record = GetSlice(message.index);
        if (!record)
            KRThrow(KRErrBadParameter, QMBodyPartEditorSourcePath, QMBodyPartEditorLineNoRectSlice);
        // The display already holds the dragged rectangle, so it is copied into the record and
        // then shown. ShowSlice does not notify, so the new numbers do not return as edits of the
        // controls.
        if (fDisplay)
            fDisplay->GetSliceRect(message.index, record->rect);
        ShowSlice(record);
        NoteChange(QMBodyEditChange);
        return 1;
    }
    auto* part = dynamic_cast<TKFLeafPart*>(sender);
    if (code != KFPartMessageValueChanged || !part)
        return TQMRecordListWindow::HandleMessage(code, sender, data);
    // The window's own showing of values is no edit.
    if (fShowing)
        return 1;
    const uint32_t id = uint32_t(part->GetPartID());
    // A new selection only brings the controls and the display into line with the row. Nothing is
    // read back and no change is noted.
    if (part == GetList()) {
        const int32_t row = GetSelectedRow();
        if (row == -1)
            return 1;
        QMBodySliceNode* record = SelectedSlice(QMBodyPartEditorLineNoSelectedRecord);
        // Guards the filling of the controls: a message handled halfway would make ReadSlice store
        // the previous slice's remaining values in this record.
        fShowing = 1;
        ShowSlice(record);
        fShowing = 0;
        if (fDisplay)
            fDisplay->SetSelectedSlice(row, false);
        return 1;
    }
    // The rectangle, constraint and function controls share one path, since ReadSlice reads them
    // all whichever of them changed.
    bool sliceControl = id == QMBodyNoFunctionBox;
    for (int i = 0; i < 4; ++i)
        sliceControl = sliceControl || id == kSliceRectIDs[i] || id == kConstraintIDs[i];
    for (const QMBodyFunction& function : QMBodyFunctions)
        sliceControl = sliceControl || id == function.box;
    if (sliceControl) {
        const int32_t row = GetSelectedRow();
        QMBodySliceNode* record = SelectedSlice(QMBodyPartEditorLineNoEditedRecord);
        // With no slice selected the controls describe nothing, so the edit is swallowed without
        // noting a change.
        if (!record)
            return 1;
        ReadSlice(record);
        // The reverse of QMBodySliceRectMessage: here the typed numbers move the slice in the
        // display.
        if (fDisplay)
            fDisplay->SetSliceRect(row, record->rect, false);
        NoteChange(QMBodyEditChange);
        return 1;
    }
    switch (id) {
    case kSelectorID:
        // Shown whole before any of it is read back: a half-shown record would take the
        // other record's values.
        fShowing = 1;
        ShowImageRecord(IntegerOf(fImageSelector), true);
        fShowing = 0;
        return 1;
    // Any of the four rewrites the whole selected image record.
    case kImageID:
    case kTransparencyID:
    case kChopID:
    case kHitImageID:
        ReadImageControls();
        NoteChange(QMBodyEditChange);
        return 1;
    case KFCode("OffL"):
    case KFCode("OffT"):
    case KFCode("OffR"):
    case KFCode("OffB"):
        // The offsets belong to the whole block, not to the state image shown.
        ReadOffsets();
        NoteChange(QMBodyEditChange);
        return 1;
    case kNewSliceID:
        AddRecord();
        NoteChange(QMBodyEditChange);
        return 1;
    case kDeleteSliceID:
        DeleteSelected();
        NoteChange(QMBodyEditChange);
        return 1;
    // Zooming alters only the view, so unlike the cases above it notes no change.
    case kZoomInID:
        if (fDisplay)
            fDisplay->ZoomIn();
        return 1;
    case kZoomOutID:
        if (fDisplay)
            fDisplay->ZoomOut();
        return 1;
    // Controls this window does not know are left to the record list.
    default:
        return TQMRecordListWindow::HandleMessage(code, sender, data);
    }
}
