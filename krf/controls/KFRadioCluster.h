// The radio cluster: a node part around radio parts that keeps one of them chosen. A
// child that reports itself checked (message 5) becomes the chosen one, the others are
// unchecked without messages of their own, and the cluster reports its own message 5.
// Its value is the chosen child's part ID ('in32', -1 for none); the space bar chooses
// the next child. It is drawn by its children alone and reads and writes the node
// part's section, 'Node', with 'DspF' kept as it was read.
#pragma once

#include <cstdint>

#include "parts/KFNodePart.h"

class TKFRadioCluster : public TKFNodePart {
public:
    static const char kClassName[];

    TKFRadioCluster();
    ~TKFRadioCluster() override;
    static void Create(TKRCountedPtr<TKFRadioCluster>& out);

    const char* GetClassName() override;
    // Nothing: the cluster has no image or background of its own.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // The node part's, then the first child checked and chosen when it takes it.
    void ReadSubParts(TKRiostream& stream) override;
    // A handled click makes the cluster the first responder.
    void DispatchMouseDown(TKFFlagPair& result, const TKRPoint& point,
                           TKRPlatformEvent* event) override;

    // ---- the value
    // 'in32' chooses the child of that part ID; other types go to the node part.
    void ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify) override;
    bool StoreValue(const void* value, uint32_t type) override;
    void ValueChanged(uint32_t type, bool invalidate, bool notify) override;

    // ---- IKFPart
    // 'in32' the chosen part ID, 'bool' 0.
    void GetValue(void* value, uint32_t type) override;

    // ---- the responder side
    using TKFNodePart::HandleMessage;
    // Message 5 from a child that is now checked makes it the chosen one.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    // Space chooses the next child, after the last the first.
    bool HandleCommandKey(TKRPlatformEvent* event) override;
    void RequestBringToFront(bool flag) override;

    // ---- the stream side: the node part's, then 'DspF' when one was read
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;

    int32_t GetChosenID() const { return fChosenID; }
    // 'Enab' of the cluster and of each child, stored without invalidating.
    void SetAllEnabled(bool enabled);
    bool GetDisplayFlag() const { return fDisplayFlag != 0; }
    bool HasDisplayFlag() const { return fDisplayFlagRead != 0; }

private:
    // The child of the part ID; the search does not go below the children.
    TKFLeafPart* FindChild(int32_t partID);
    // Every child but the given one set to 'bool' false, unnotified.
    void UncheckOthers(TKFLeafPart* chosen, bool invalidate);

    int32_t fChosenID;
    uint8_t fDisplayFlag;
    // A rewrite keeps what a record said.
    uint8_t fDisplayFlagRead;
};
