// The text button, the standard push button: a title over a scalable face image, with a
// focus image while it is the first responder and activation by Return or space then.
// Its section is 'TBtn'; the title is its localisable string. The dialog button is a
// text button that reports its click with its dialog button id ('dBtn').
#pragma once

#include <cstdint>

#include "KRFixedString.h"
#include "controls/KFButtonPart.h"
#include "parts/KFScalableImage.h"

// Where the text button's errors are raised from.
constexpr const char* KFTextButtonPartSourcePath = "krf/KFTextButtonPart";

// The 'Body' resources of the face every read button ends with, and of the focus ring.
constexpr int16_t KFTextButtonFaceImageID = 10005;
constexpr int16_t KFTextButtonFocusImageID = 10004;

// Bits of TKFTextButtonPart::Setup's mask.
enum : uint32_t {
    KFTextButtonOutline = 1,
    KFTextButtonReturnKey = 2,
    KFTextButtonEscapeKey = 4,
    KFTextButtonBold = 8,
    KFTextButtonFirst = 16,
};

// Sent up the chain by a dialog button when clicked; the data points to its id as a
// signed 16-bit value.
constexpr uint32_t KFPartMessageDialogButton = 51;

class TKFTextButtonPart : public TKFButtonPart {
public:
    static const char kClassName[];

    TKFTextButtonPart();
    static void Create(TKRCountedPtr<TKFTextButtonPart>& out);
    ~TKFTextButtonPart() override;

    const char* GetClassName() override;
    // The face in its state, the focus ring, then the title.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // A record's face is always the standard one.
    void ReadSubParts(TKRiostream& stream) override;

    // The options from the mask, the title and the face's id; the part accepts the
    // first-responder role.
    void Setup(uint32_t mask, const TKRString& title, int16_t faceImageID);
    // Cut at 63 bytes; a change invalidates.
    void SetTitle(const TKRString& text);
    const TKRString63& GetTitle() const { return fTitle; }
    int16_t GetFaceImageID() const { return fFaceImageID; }
    TKFScalableImage* GetFaceImage() const { return fFaceImage.Get(); }
    TKFScalableImage* GetFocusImage() const { return fFocusImage.Get(); }
    bool HasOutline() const { return fOutline != 0; }
    bool IsReturnKey() const { return fReturnKey != 0; }
    bool IsEscapeKey() const { return fEscapeKey != 0; }
    bool IsBold() const { return fBold != 0; }
    bool IsFirst() const { return fFirst != 0; }
    // The options one by one, as the record holds them; nothing is redrawn.
    void SetOutline(bool on) { fOutline = on ? 1 : 0; }
    void SetReturnKey(bool on) { fReturnKey = on ? 1 : 0; }
    void SetEscapeKey(bool on) { fEscapeKey = on ? 1 : 0; }
    void SetFirst(bool on) { fFirst = on ? 1 : 0; }
    void SetBold(bool on) { fBold = on ? 1 : 0; }

    // ---- IKFPart
    void GetValue(void* value, uint32_t type) override;
    // 'str ' only.
    void SetValue(const void* value, uint32_t type, bool invalidate, bool notify) override;
    // The images follow a change of size.
    void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) override;

    // ---- the responder side
    // Return and space click an enabled, visible button.
    bool HandleCommandKey(TKRPlatformEvent* event) override;
    // The focus ring on or off.
    void RequestBringToFront(bool flag) override;

    // ---- the stream side: 'Titl', 'Outl', 'Rtrn', 'Escp', 'Bold', 'Frst', 'Imag'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

private:
    // Each image that is missing, laid out over the local bounds.
    void MakeImages();

    TKRString63 fTitle;
    uint8_t fOutline;
    uint8_t fReturnKey;
    uint8_t fEscapeKey;
    uint8_t fFirst;
    uint8_t fBold;
    int16_t fFaceImageID;
    TKRCountedPtr<TKFScalableImage> fFaceImage;
    TKRCountedPtr<TKFScalableImage> fFocusImage;
};

class TKFDialogButtonPart : public TKFTextButtonPart {
public:
    static const char kClassName[];

    TKFDialogButtonPart();
    static void Create(TKRCountedPtr<TKFDialogButtonPart>& out);

    const char* GetClassName() override;
    // The value-changed message, then message 51 with the id; never message 126.
    void Activate() override;

    int32_t GetDialogButtonID() const { return fDialogButtonID; }
    void SetDialogButtonID(int32_t id) { fDialogButtonID = id; }

    // ---- the stream side: the text button's, then 'dbID' (16 bits)
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

private:
    int32_t fDialogButtonID;
};
