// The small picture a browser file shows in the icon views instead of its family's
// icon: 32-bit pixels in one of two fixed layouts, kept in the file's content as a
// 'Prev' block (four run-length byte planes, or the two older six-bit text forms),
// drawn into a cell and filled from a pixel map when a file is made from live data.
#pragma once

#include <cstdint>

#include "KRPixelBufferInfo.h"
#include "KRRect.h"
#include "KRStreamBased.h"
#include "core/KFCode.h"

class IKRGraphicContext;
class TKRString;

constexpr const char* KFBrowserPreviewSourcePath = "kfutils/browser/BrowserPreview";
enum : int32_t {
    KFBrowserPreviewLineNoPixels = 548,
};

constexpr uint32_t KFBrowserPreviewSectionKey = KFCode("Prev");
// Every layout is this high; the square one as wide, the wide one 86 pixels.
constexpr int32_t KFBrowserPreviewHeight = 64;
constexpr int32_t KFBrowserPreviewSquareWidth = 64;
constexpr int32_t KFBrowserPreviewWideWidth = 86;
// A wide preview shown square keeps its middle columns: this many go on either side.
constexpr int32_t KFBrowserPreviewWideMargin = 11;

// Draw flags: smooth scaling, and the pixels' alpha blended in.
constexpr uint32_t KFBrowserPreviewSmooth = 1;
constexpr uint32_t KFBrowserPreviewBlend = 2;

// The six-bit text of the older forms: four characters give three bytes, each
// character's value (c - 32) & 63; characters missing at the end count as zero
// bytes. Decodes into the first count bytes of destination.
void KFBrowserDecodeSixBitText(const TKRString& text, uint8_t* destination, int32_t count);

class TBrowserPreview : public TKRStreamBased {
public:
    TBrowserPreview();
    virtual ~TBrowserPreview();
    TBrowserPreview(const TBrowserPreview&) = delete;
    TBrowserPreview& operator=(const TBrowserPreview&) = delete;

    // A new layout frees the pixels; a preview without pixels gets a buffer of the
    // layout's size with every byte 0xFF.
    void SetLayout(int32_t layout);
    // The description of the pixels from the layout (no size without one).
    void UpdatePixelInfo();
    // The whole map into the whole preview: wide when its width is not its height.
    // With useMask and a mask (a byte a pixel of the map, rows top to bottom), the
    // pixels whose byte is 0 stay blank. The transfer's answer.
    bool SetFromPixelMap(const TKRPixelBufferInfo& map, const uint8_t* mask, bool useMask);
    // The whole preview into rect; a wide preview in another display layout shows its
    // middle columns.
    void Draw(IKRGraphicContext* context, const TKRRect& rect, int32_t displayLayout,
              uint32_t flags, const TKRRect* clip);

    int32_t GetLayout() const { return fLayout; }
    int32_t GetWidth() const;
    int32_t GetByteCount() const;
    uint8_t* GetPixels() const { return fPixels; }
    const TKRPixelBufferInfo& GetPixelInfo() const { return fPixelInfo; }
    int32_t GetLinesRead() const { return fLinesRead; }
    bool IsComplete() const { return fLayout >= 0 && fPixels && fPixelInfo.valid; }

    // ---- the 'Prev' block: 'RLEB', 'TVPr', 'Bits', 'Line'
    void ReadBlock(TKRiostream& stream) override;
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override { return KFBrowserPreviewSectionKey; }

private:
    void FreePixels();
    void ReadPlanes(TKRiostream& stream, int32_t layout);

    uint8_t* fPixels;
    TKRPixelBufferInfo fPixelInfo;
    int32_t fLinesRead;
    int32_t fLayout;
};
