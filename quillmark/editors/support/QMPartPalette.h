// The part palette: one drawer of the program holding ready-made sample parts. Samples
// are dragged from it into windows being edited (as copies), parts dragged into it from
// those windows become new samples, and each sample has a description that shows while
// the mouse is over it. Its window lives in the user's palette file, is read when the
// palette first opens and written back at the end of the program when it changed.
//
// The code is split by concern: QMPartPalette.cpp (the palette, its tokens, messages and
// mouse, opening and saving) and QMPartPaletteScrollPart.cpp (the list of samples, its
// drawing, the drag of a sample and the drops it takes).
#pragma once

#include <cstdint>
#include <vector>

#include "KRCountedPtrHelper.h"
#include "KRErrors.h"
#include "KRFixedString.h"
#include "editors/support/QMImageDropOnPart.h"
#include "lists/KFScrollPart.h"
#include "parts/KFDropArea.h"
#include "parts/KFPartDropCandidate.h"
#include "windows/KFDrawerPart.h"

class IKRFile;
class TKFDialogoidPart;
class TKFStaticTextPart;
class TQMPartPaletteScrollPart;

// Its resource, the dialog that edits a description, layout and controls.
constexpr int16_t QMPartPaletteWindowID = 12001;
constexpr int16_t QMPartPaletteDescriptionDialogID = 12002;
constexpr const char* QMPartPaletteFileName = "PartPalette.rsr";
enum : uint32_t {
    QMPartPaletteLayoutID = 0x50616C54,           // 'PalT', the desktop layout's leaf
    QMPartPaletteListID = 0x504C7374,             // 'PLst'
    QMPartPaletteDescriptionID = 0x44657363,      // 'Desc'
    QMPartPaletteTrashID = 0x54727368,            // 'Trsh'
    QMPartPaletteInfoID = 0x496E666F,             // 'Info'
    QMPartPaletteDescriptionFieldID = 0x44736372, // 'Dscr', in the dialog
    QMPartPaletteDescriptionToken = 0x44537472,   // 'DStr'
};
// The samples a drag took out of the palette.
constexpr uint32_t QMFlavorPaletteSamples = 0x4F726750; // 'OrgP'
// Messages the list sends up to the palette: a sample was clicked (data: its index), a
// sample was added. A drop on one of its image targets comes as QMImageDropMessage.
enum : uint32_t {
    QMPartPaletteMessageClick = 0x50436C6B, // 'PClk'
    QMPartPaletteMessageAdd = 0x50416464,   // 'PAdd'
};
// The text of a sample added without one.
constexpr const char* QMPartPaletteNoDescription = "<No Description>";

class TQMPartPalette : public TKFDrawerPart {
public:
    static const char kClassName[];
    TQMPartPalette();
    ~TQMPartPalette() override;
    static void Create(TKRCountedPtr<TQMPartPalette>& out);
    const char* GetClassName() override;

    // The drawer's, then 'Desc' and 'PLst' (a missing one raises KRErrBadParameter); an
    // empty list is filled with one new part of each kind, every sample gets a
    // description, and the description dialog is loaded.
    void ReadSubParts(TKRiostream& stream) override;
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    using TKFDrawerPart::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    // Over the list the palette itself takes the mouse: samples are never live.
    bool FindMouseTarget(const TKRPoint& point, TKRPlatformEvent* event,
                         TKRCountedPtr<TKFLeafPart>& out) override;
    void MouseMoved(const TKRPoint& point, TKRPlatformEvent* event) override;
    void MouseExited(TKRPlatformEvent* event) override;
    // The program's palette only hides: it lives until the end of the program. Any other
    // (one no longer the program's) closes for good, with its dialog.
    void Close() override;

    // A description was edited or a sample removed, or the list changed.
    virtual bool IsModified();
    // Shown and, docked, open.
    bool IsShownOpen();
    // Shown and opened; hidden (docked: closed to its handle).
    void ShowOpen();
    void Hide();
    // Runs the description dialog on the text; whether it was confirmed (the text then
    // holds the new one). Without a dialog nothing happens.
    bool EditDescription(TKRString255& text);

    TQMPartPaletteScrollPart* GetPartList() const { return fPartList.Get(); }
    TKFStaticTextPart* GetDescriptionText() const { return fDescriptionText.Get(); }
    TKFDialogoidPart* GetDescriptionDialog() const { return fDescriptionDialog.Get(); }
    const std::vector<TKRString255>& GetDescriptions() const { return fDescriptions; }

private:
    void ShowDescription(const TKRString& text);
    // The index of the last visible sample under the point (the list's coordinates), or -1.
    int32_t SampleAt(const TKRPoint& point);
    void DropOnTarget(const QMImageDropRecord& record);

    TKRCountedPtr<TQMPartPaletteScrollPart> fPartList;
    TKRCountedPtr<TKFStaticTextPart> fDescriptionText;
    TKRCountedPtr<TKFDialogoidPart> fDescriptionDialog;
    std::vector<TKRString255> fDescriptions;
    uint8_t fFillWhenEmpty = 1;
    uint8_t fModified = 0;
};

// The list of samples. A click on a sample drags a copy of it; drags that offer samples
// of the palette or parts are taken.
class TQMPartPaletteScrollPart : public TKFScrollPart {
public:
    static const char kClassName[];
    TQMPartPaletteScrollPart();
    ~TQMPartPaletteScrollPart() override;
    static void Create(TKRCountedPtr<TQMPartPaletteScrollPart>& out);
    const char* GetClassName() override;

    // A dotted frame round every sample; the drop highlight framed in blue.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // Clicks go to the list itself, never to a sample.
    void DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point,
                           TKRPlatformEvent* event) override;
    // On a sample: 'PClk' and the drag of a copy; elsewhere the scroll part's handling.
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    // The list is the target, never one of its samples.
    void FindDropTarget(const TKRPoint& point, TKFDropArea* current, TKFDropCandidate* candidate,
                        uint32_t& flavor, TKRCountedPtr<TKFDropArea>* out, bool& accept) override;
    // A drag offering 'OrgP' (taken first) or 'PDrg' gets the palette's drop target.
    void OfferDropArea(const TKRPoint& point, TKFDropCandidate* candidate, uint32_t& flavor,
                       TKRCountedPtr<TKFDropArea>* out, bool& accept) override;

    // The index of the last visible child whose frame holds the point, or -1.
    int32_t SampleAt(const TKRPoint& point);
    // The sample's drag: 'PClk' with its index, then a drag of a copy posted from the
    // point (local) with the press event.
    void StartSampleDrag(int32_t index, const TKRPoint& point, TKRPlatformEvent* event);

    bool IsChanged() const { return fChanged != 0; }
    void SetChanged(bool changed) { fChanged = changed ? 1 : 0; }
    bool HasDropHighlight() const { return fDropHighlight != 0; }
    // Redraws the four 5-pixel bands along the inner edges.
    void SetDropHighlight(bool on);

private:
    uint8_t fChanged = 0;
    uint8_t fDropHighlight = 0;
};

// Samples in a drag: copies of them, read back with the palette's part reader, are what
// the drag carries ('PDrg'); the samples themselves stay and are offered as 'OrgP'.
class TQMPartPaletteClipping : public TKFPartDropCandidate {
public:
    // The copies join the samples' parent until the drag takes them.
    TQMPartPaletteClipping(TQMPartPaletteScrollPart* owner,
                           const TKRCountedPtrArray<TKFLeafPart>& samples);
    ~TQMPartPaletteClipping() override;

    int32_t GetFlavorData(uint32_t flavor, int32_t reserved, void*& data) override;
    // Only a drop ends the drag as the framework does; after a cancel nothing goes back
    // and the copies go away with the clipping.
    void DragEnded(bool dropped) override;
    void ClickedWithoutDrag() override;

    const TKRCountedPtrArray<TKFLeafPart>& GetSamples() const { return fSamples; }

private:
    // Copies still standing in the list leave it.
    void TakeCopiesBack();

    TKRCountedPtr<TQMPartPaletteScrollPart> fOwner;
    TKRCountedPtrArray<TKFLeafPart> fSamples;
};

// The list as the target of a drag.
class TQMPartPaletteDropCandidate : public TKFDropArea {
public:
    explicit TQMPartPaletteDropCandidate(TQMPartPaletteScrollPart* list);
    ~TQMPartPaletteDropCandidate() override;

    bool CanAccept(TKFDropCandidate* candidate, uint32_t flavor, const TKRPoint& point) override;
    void DropAreaHighlight(bool on) override;
    // 'OrgP' moves the samples to where their copies were let go; 'PDrg' adds copies of
    // the parts as new samples and puts the parts back into their source.
    void DropAreaAccept(TKFDropCandidate* candidate, uint32_t flavor, bool move,
                        const TKRPoint& point) override;

    TQMPartPaletteScrollPart* GetList() const { return fList.Get(); }

private:
    void MoveSamples(TKFDropCandidate* candidate);
    void AddParts(TKFDropCandidate* candidate);

    TKRCountedPtr<TQMPartPaletteScrollPart> fList;
};

// The program's palette, made on first use and shown; toggle hides a shown one instead.
// Null when the window cannot be loaded, and then callers do nothing.
TQMPartPalette* QMOpenPartPalette(bool toggle);
// "PartPalette.rsr" in the program's folder, made on first use and kept.
IKRFile* QMGetPartPaletteFile();
// Another file for the palette (tests); null makes the program folder's again.
void QMSetPartPaletteFile(IKRFile* file);
// The palette, when it exists and changed, written as 'Wind' 12001 of its file (made when
// missing) through the resource writer, which leaves the old file whole on failure.
// The first error, or 0 (also when nothing needed writing).
KRErr QMSavePartPalette();
// Whether a drag came out of the palette.
bool QMIsPartPaletteSource(IKRUnknown* source);
