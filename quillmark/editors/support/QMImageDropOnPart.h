// An image part that takes drags of chosen flavours: it shows one interface image
// normally and another while such a drag is over it, and a drop on it sends 'RDrp' up
// the chain with its part ID, the flavour and the dropped data. The part palette's
// trash and info targets are two of them.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRUIImageDisplay.h"
#include "parts/KFDropArea.h"
#include "parts/KFImagePart.h"

// The message of a drop; data: a QMImageDropRecord*.
constexpr uint32_t QMImageDropMessage = 0x52447270; // 'RDrp'

struct QMImageDropRecord {
    int32_t partID;
    uint32_t flavor;
    void* data;
};

struct QMAcceptedFlavor {
    uint32_t flavor;
    int32_t reserved;
};

class TQMImageDropOnPart : public TKFImagePart {
public:
    static const char kClassName[];

    TQMImageDropOnPart();
    ~TQMImageDropOnPart() override;
    static void Create(TKRCountedPtr<TQMImageDropOnPart>& out);
    const char* GetClassName() override;

    // The owner of the window lists the flavours the part takes, in the order they are
    // preferred.
    void AcceptFlavor(uint32_t flavor);
    const TKRValueArray<QMAcceptedFlavor>& GetAcceptedFlavors() const { return fAccepted; }

    // Each stores the 'UImg' id in its record and shows the current one again.
    void SetNormalImageID(int16_t id);
    void SetHighlightImageID(int16_t id);
    int16_t GetNormalImageID() const { return fNormalID; }
    int16_t GetHighlightImageID() const { return fHighlightID; }
    // The highlight record while set, the normal one otherwise.
    virtual void SetDropHighlight(bool flag);
    bool IsDropHighlighted() const { return fHighlight != 0; }

    // The image part's, then the normal image shown.
    void ReadSubParts(TKRiostream& stream) override;
    // The first accepted flavour the drag offers, with a handler for it; none without.
    void OfferDropArea(const TKRPoint& point, TKFDropCandidate* candidate, uint32_t& flavor,
                       TKRCountedPtr<TKFDropArea>* out, bool& accept) override;

private:
    TKRValueArray<QMAcceptedFlavor> fAccepted;
    uint8_t fHighlight;
    int16_t fNormalID;
    TKRUIImageDisplay fNormal;
    int16_t fHighlightID;
    TKRUIImageDisplay fHighlighted;
};

// The drop area a drop target makes for one flavour.
class TQMImageDropHandler : public TKFDropArea {
public:
    TQMImageDropHandler(TQMImageDropOnPart* part, uint32_t flavor);
    ~TQMImageDropHandler() override;

    // Whether the drag offers the handler's flavour.
    bool CanAccept(TKFDropCandidate* candidate, uint32_t flavor, const TKRPoint& point) override;
    void DropAreaHighlight(bool on) override;
    // A drop of the handler's flavour sends 'RDrp' up the chain from the part.
    void DropAreaAccept(TKFDropCandidate* candidate, uint32_t flavor, bool move,
                        const TKRPoint& point) override;
    uint32_t GetFlavor() const { return fFlavor; }

private:
    TKRCountedPtr<TQMImageDropOnPart> fPart;
    uint32_t fFlavor;
};
