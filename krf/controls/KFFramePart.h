// The frame part: a node part that fills its area with a scheme colour and draws any of
// its four sides with a pen of its width, optionally with a soft shadow under the top
// edge. Colours are kept as scheme roles in its record; a colour given directly is
// drawn but not written. It keeps the node part's section ('Node') and adds its tokens.
// The windoid frame adornment derives from it.
#pragma once

#include <cstdint>

#include "KRColorRGB16.h"
#include "parts/KFNodePart.h"

class IKFFramePart : public IKRUnknown {
public:
    // Each setter stores and invalidates the part.
    virtual void SetFrameColor(const TKRColorRGB16& colour) = 0;
    virtual void SetFrameWidth(int16_t width) = 0;
    // Bit 0 the left side, bit 1 the bottom, bit 2 the right, bit 3 the top.
    virtual void SetFrameKind(int16_t kind) = 0;
    virtual void GetFrameColor(TKRColorRGB16& colour) = 0;
    virtual int16_t GetFrameWidth() = 0;
    virtual int16_t GetFrameKind() = 0;

protected:
    ~IKFFramePart() = default;
};

// Every side.
constexpr int16_t KFFrameKindAllSides = 15;

class TKFFramePart : public TKFNodePart, public IKFFramePart {
public:
    static const char kClassName[];

    TKFFramePart();
    static void Create(TKRCountedPtr<TKFFramePart>& out);

    // The node part's answers; counting through the frame side is the part's own.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    const char* GetClassName() override;
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;

    IKFFramePart* AsFramePart() { return this; }

    // ---- IKFFramePart
    void SetFrameColor(const TKRColorRGB16& colour) override;
    void SetFrameWidth(int16_t width) override;
    void SetFrameKind(int16_t kind) override;
    void GetFrameColor(TKRColorRGB16& colour) override { colour = fFrameColor; }
    int16_t GetFrameWidth() override { return fFrameWidth; }
    int16_t GetFrameKind() override { return fFrameKind; }

    // ---- the stream side: 'fWid', 'fKin', 'fShd', then the roles 'fFil' and 'fCol'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;

    int16_t GetShadow() const { return fShadow; }
    void SetShadow(int16_t shadow) { fShadow = shadow; }
    // Scheme role indexes; 0 is none.
    int32_t GetFillRole() const { return fFillRole; }
    void SetFillRole(int32_t role) { fFillRole = role; }
    int32_t GetColorRole() const { return fColorRole; }

private:
    TKRColorRGB16 fFrameColor;
    int16_t fFrameWidth;
    int16_t fFrameKind;
    int16_t fShadow;
    int32_t fFillRole;
    int32_t fColorRole;
};
