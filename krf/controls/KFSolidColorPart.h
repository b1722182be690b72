// The solid colour part: a node part that paints one colour, possibly translucent, under
// its children. The colour is a fill record, its own channels or a scheme role read at
// draw time. While it is opaque the window draws nothing behind it. It keeps the node
// part's section ('Node') and adds its tokens.
#pragma once

#include <cstdint>

#include "parts/KFFillAttributes.h"
#include "parts/KFNodePart.h"

class IKFSolidColorPart : public IKRUnknown {
public:
    // Each stores and invalidates the part.
    virtual void SetFillColor(const KFFillAttributes& fill) = 0;
    // 0.0 opaque to 1.0 invisible.
    virtual void SetTransparency(float transparency) = 0;

protected:
    ~IKFSolidColorPart() = default;
};

class TKFSolidColorPart : public TKFNodePart, public IKFSolidColorPart {
public:
    static const char kClassName[];

    TKFSolidColorPart();
    ~TKFSolidColorPart() override;
    static void Create(TKRCountedPtr<TKFSolidColorPart>& out);

    // The node part's answers; counting through the solid colour side is the part's own.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    const char* GetClassName() override;
    // The update rectangle in the fill at the part's transparency.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;

    IKFSolidColorPart* AsSolidColorPart() { return this; }

    // ---- IKFSolidColorPart
    void SetFillColor(const KFFillAttributes& fill) override;
    void SetTransparency(float transparency) override;

    const KFFillAttributes& GetFill() const { return fFill; }
    float GetTransparency() const { return fTransparency; }

    // ---- the stream side: 'Fill' where it is not white, then 'Trns'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;

private:
    // Opaque to the window's regions only while the fill is.
    void FollowTransparency();

    KFFillAttributes fFill;
    float fTransparency;
};
