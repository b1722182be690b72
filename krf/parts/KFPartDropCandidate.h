// Dragging live parts: when the drag starts the candidate takes the parts out of their
// window into itself, remembering where each came from, and when the drag ends without
// a drop it puts them back. Its flavours are 'PDrg' (the parts) and 'PIDs' (a list of
// part IDs that whoever uses it fills in).
#pragma once

#include <cstdint>

#include "parts/KFDragDrop.h"

constexpr uint32_t KFFlavorDraggedParts = 0x50447267; // 'PDrg'
constexpr uint32_t KFFlavorPartIDs = 0x50494473;      // 'PIDs'

class TKFPartDropCandidate : public TKFDropCandidate {
public:
    // The list may be null; each part and the source gain a reference.
    TKFPartDropCandidate(const TKRCountedPtrArray<TKFLeafPart>* parts, IKRUnknown* source);
    ~TKFPartDropCandidate() override;

    // 'PDrg' gives the part list, 'PIDs' the ID list; the rest the base answers.
    int32_t GetFlavorData(uint32_t flavor, int32_t reserved, void*& data) override;
    IKRUnknown* GetSource(IKRUnknown*& source) override;

    // Takes each part into the candidate, keeping its bounds in root coordinates.
    void DragStarted() override;
    // Puts the parts back unless they were dropped (and not asked back always).
    void DragEnded(bool dropped) override;

    TKRCountedPtrArray<TKFLeafPart>& GetParts() { return fParts; }
    TKRArray<uint32_t>& GetPartIDs() { return fPartIDs; }
    // What DragStarted recorded, one element per part: the parent, the child before it
    // (the parent for a first child) and the bounds in root coordinates.
    const TKRCountedPtrArray<TKFLeafPart>& GetParents() const { return fParents; }
    const TKRCountedPtrArray<TKFLeafPart>& GetPlaces() const { return fPlaces; }
    const TKRValueArray<TKRRect>& GetBounds() const { return fBounds; }
    bool PutsBackAlways() const { return fPutBackAlways != 0; }
    void SetPutBackAlways(bool always) { fPutBackAlways = always; }

private:
    TKRCountedPtr<IKRUnknown> fSource;
    TKRCountedPtrArray<TKFLeafPart> fParts;
    // For each part: its parent, the child before it (the parent itself for a first
    // child) and its bounds in root coordinates, as the drag found them.
    TKRCountedPtrArray<TKFLeafPart> fParents;
    TKRCountedPtrArray<TKFLeafPart> fPlaces;
    TKRValueArray<TKRRect> fBounds;
    TKRArray<uint32_t> fPartIDs;
    uint8_t fPutBackAlways;
};

// Releases what out held.
void KFNewPartDropCandidate(TKRCountedPtr<TKFPartDropCandidate>& out,
                            const TKRCountedPtrArray<TKFLeafPart>* parts, IKRUnknown* source);
