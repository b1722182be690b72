// A small panel that shows and edits one image display record: the id of its image, its
// transparency in percent, its chop mode and the id of its hit-test image. The property
// panel of image controls places one per state, titles it, fills it from the part's
// record and reads it back into the change it builds.
#pragma once

#include <cstdint>

#include "parts/KFNodePart.h"

class TKFEditTextPart;
class TKFTextPopupPart;
class TKRString;
class TKRUIImageDisplay;

// Where the panel's errors are raised from, and the lines they name.
constexpr const char* QMImageInfoNodeSourcePath = "quillmark/editors/support/QMImageInfoNode";
enum : int32_t {
    QMImageInfoLineNoTitle = 72,
    QMImageInfoLineNoIDToRead = 79,
    QMImageInfoLineNoIDToFill = 89,
    QMImageInfoLineNoImageID = 102,
    QMImageInfoLineNoTransparency = 105,
    QMImageInfoLineNoChop = 108,
    QMImageInfoLineNoHitImage = 111,
};

// The panel's part tree in the program's resources.
constexpr int16_t QMImageInfoNodeID = 200;

class TQMImageInfoNode : public TKFNodePart {
public:
    static const char kClassName[];

    TQMImageInfoNode();
    ~TQMImageInfoNode() override;
    static void Create(TKRCountedPtr<TQMImageInfoNode>& out);
    const char* GetClassName() override;

    // The node's own, then the four controls; a missing one raises KRErrBadParameter.
    void ReadSubParts(TKRiostream& stream) override;
    void Disconnect() override;

    // The title 'Stat' shows.
    void SetPanelTitle(const TKRString& text);
    // The controls into the record: image id, transparency (percent / 100), chop mode,
    // hit-test image id.
    void ReadInto(TKRUIImageDisplay& record);
    // The record into the controls, each reporting its change.
    void FillFrom(const TKRUIImageDisplay& record);
    // The panel's form of the image part's operation: FillFrom.
    void SetImageDisplay(const TKRUIImageDisplay& display) override;

    TKFEditTextPart* GetImageIDField() const { return fImageID.Get(); }
    TKFEditTextPart* GetTransparencyField() const { return fTransparency.Get(); }
    TKFTextPopupPart* GetChopPopup() const { return fChop.Get(); }
    TKFEditTextPart* GetHitImageField() const { return fHitImage.Get(); }

private:
    TKRCountedPtr<TKFEditTextPart> fImageID;
    TKRCountedPtr<TKFEditTextPart> fTransparency;
    TKRCountedPtr<TKFTextPopupPart> fChop;
    TKRCountedPtr<TKFEditTextPart> fHitImage;
};
