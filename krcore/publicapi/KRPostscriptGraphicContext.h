// The graphic context of PostScript printers: every drawing operation it replaces turns
// into PostScript text in the stream the print manager gives it, and the printer's
// interpreter keeps the graphics state. The base state is never changed, so the
// getters keep answering the fresh values; everything not replaced draws nothing.
#pragma once

#include <cstdint>

#include "KRGraphicContext.h"

class TKRiostream;
class TKRPrintManager;

// One plane of image samples, row after row; 16384 is full intensity. A row holds
// (rowBytes + 1) / 2 samples; sampleCount is how many the memory holds in all.
struct KRSamplePlane {
    const uint16_t* samples = nullptr;
    int32_t rowBytes = 0;
    uint32_t sampleCount = 0;
};

class TKRPostscriptGraphicContext : public TKRGraphicContext {
public:
    // Writes the setup text; resolution in dots per inch sizes the registration mark.
    TKRPostscriptGraphicContext(TKRPrintManager* manager, int32_t pageLeft, int32_t paperHeight,
                                uint16_t resolution, uint8_t flag);
    // Closes the setup's dictionary and hands the stream's rest to the printer.
    ~TKRPostscriptGraphicContext() override;

    // g_KRPostscriptContextInterfaceID fills a TKRCountedPtr<TKRPostscriptGraphicContext>.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;

    void SetOrigin(const TKRPoint& origin) override;
    void SetPenColor(const TKRColorRGB16& colour) override;
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void MoveBy(int32_t dx, int32_t dy) override;
    void MoveTo(int32_t x, int32_t y) override;
    void LineBy(int32_t dx, int32_t dy) override;
    void LineTo(int32_t x, int32_t y) override;
    void FrameRect(const TKRRect& rect) override;
    void FillRectWithColor(const TKRRect& rect, const TKRColorRGB16& colour) override;
    void FrameOval(const TKRRect& rect) override;
    void FillOvalWithColor(const TKRRect& rect, const TKRColorRGB16& colour) override;
    // start and arc are fractions of a full turn; arc is the sweep. A sweep of a turn or
    // more draws the full turn, one without a value (or a start without one) nothing.
    void FrameArc(const TKRRect& rect, float start, float arc) override;
    void FillArcWithColor(const TKRRect& rect, float start, float arc,
                          const TKRColorRGB16& colour) override;
    // Baseline on the bottom edge; 4 right, 2 centred (measured by the printer),
    // anything else from the left edge.
    void DrawTextInRect(const TKRRect& rect, const TKRString& text, uint32_t alignment,
                        uint32_t flags) override;
    // Scales the printer's current font by the style's size over ten; a size of 0
    // leaves the font as it is.
    void SetTextStyle(const TKRTextStyle& style) override;
    void DrawTextAt(float x, float y, const TKRString& text, uint32_t flags) override;
    void ReservedAfterTextBounds(uint32_t word) override;

    void SetGray(float level);
    // A cross with a circle, centred on the point.
    void DrawRegistrationMark(float x, float y);
    // Grey steps under the rectangle, grey and colour steps beside it.
    void DrawColorSwatches(const TKRRect& rect, int32_t gap, int32_t size);
    // 12-bit image headers; the data follows through the matching writer, in one call
    // or in bands of rows, then EndImage. Without flip the first row lands at the
    // destination's bottom. An empty source writes no image, and nothing until EndImage.
    void BeginImageRGB(const TKRRect& source, const TKRRect& destination, bool flip);
    void BeginImageCMYK(const TKRRect& source, const TKRRect& destination, bool flip);
    // planes: red, green, blue (cyan, magenta, yellow, black). The rows are the planes'
    // first (bottom - top), columns taken by index; a pixel outside a plane's samples
    // reads 0. After a header the pixels fill its rows: each row is padded to a whole
    // byte, and after its last row the data to whole strings of the header, with "0"
    // digits; pixels beyond the last row are dropped. Without a header one call is one
    // image of the rectangle's size.
    void WriteImageDataRGB(const KRSamplePlane* const* planes, const TKRRect& rect);
    void WriteImageDataCMYK(const KRSamplePlane* const* planes, const TKRRect& rect);
    // Ends the image (writes nothing after an empty source).
    void EndImage();

    // Edges beyond this many dots are written as this many: far off any page, within
    // what a printer's reals and path coordinates hold.
    static constexpr int32_t kEdgeBound = 1000000;

private:
    void Text(const char* text);
    void Integer(int32_t value);
    void Real(float value);
    void Colour(const TKRColorRGB16& colour);
    void EscapedText(const TKRString& text);
    void RectPieces(const TKRRect& rect);
    void UnitCircleAt(const TKRRect& rect);
    bool ArcPieces(const TKRRect& rect, float start, float arc);
    void BeginImage(const TKRRect& source, const TKRRect& destination, bool flip, bool cmyk);
    void WriteImageData(const KRSamplePlane* const* planes, int32_t planeCount,
                        const TKRRect& rect);
    void WriteZeros(int64_t count);

    // The image whose data is being written: what its header reads.
    struct Image {
        enum State { kNone, kOpen, kEmpty } state = kNone;
        int32_t planes = 0;
        int64_t width = 0;
        int64_t height = 0;
        int64_t column = 0; // pixels written into the current row
        int64_t rows = 0;   // rows complete
        int64_t digits = 0; // digits written, pads included
    };
    void ImagePixel(const char* digits);

    TKRiostream* fStream = nullptr; // owned
    int32_t fPaperHeight = 0;
    Image fImage;
};

// Releases what the cell held and stores a new context with its one reference.
void KRNewPostscriptGraphicContext(TKRCountedPtr<IKRGraphicContext>* context,
                                   TKRPrintManager* manager, int32_t pageLeft, int32_t paperHeight,
                                   uint16_t resolution, uint8_t flag);
