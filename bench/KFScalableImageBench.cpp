// A window frame from a 'Body' resource, its four edges 1-pixel slices tiled along
// 1000 x 700, drawn into a 32-bit offscreen, beside one DrawInRect of an image of that
// size into the same offscreen. Medians of 5 runs, interleaved; the ratio is taken
// within the run.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "parts/KFScalableImage.h"
#include "KRBenchFiles.h"
#include "KRBenchTiming.h"
#include "KRGraphicContext.h"
#include "KROffscreen.h"
#include "KRResourceFile.h"
#include "KRSharedResource.h"
#include "KRThreadLocal.h"
#include "KRUIImageDisplay.h"
#include "support/ResourceFileBuilder.h"

namespace {

constexpr int32_t kWidth = 1000;
constexpr int32_t kHeight = 700;
constexpr int kRuns = 5;

using krbench::Median;
using krbench::Now;

// Most significant byte first, whatever the machine's own order: 1000 (0x3E8) goes out as 00 00 03
// E8.
void PutBE32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift : {24, 16, 8, 0})
        out.push_back(uint8_t(v >> shift));
}

// A raw three-channel 'UImg' of planes red, green, blue.
std::vector<uint8_t> RawImage(int32_t w, int32_t h, uint8_t (*value)(int, int, int))
{
    std::vector<uint8_t> out;
    // The header is four big-endian words, 16 bytes: 0, width, height and the plane count 3. The
    // 21 x 21 image is thus 16 + 3 * 441 = 1339 bytes.
    for (uint32_t field : {0u, uint32_t(w), uint32_t(h), 3u})
        PutBE32(out, field);
    // Whole planes follow one another, each row by row from the top; the callback gets plane, x, y
    // in that order.
    for (int p = 0; p < 3; ++p)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out.push_back(value(p, x, y));
    return out;
}

// Reads sticks[0] to sticks[3] as left, right, top and bottom, so the string needs four
// characters; "1100" sets SLft and SRig to 1, STop and SBot to 0.
std::string Slice(const char* rect, const char* sticks)
{
    return std::string("Slce {\r\nRect ") + rect + "\r\nCstr {\r\nSLft " + sticks[0] + "\r\nSRig " +
           sticks[1] + "\r\nSTop " + sticks[2] + "\r\nSBot " + sticks[3] +
           "\r\n}\r\nFunc 1\r\n}\r\n";
}

// 21 x 21 artwork: 10-pixel corners around 1-pixel edges, no middle.
std::string Frame()
{
    // Imag 2 is the 21 x 21 'UImg' that main adds. The eight rectangles cover all of it but the
    // pixel at 10,10, and main checks for exactly eight slices.
    return "Body {\r\nBImg {\r\nImag 2\r\n}\r\n" + Slice("0,0,10,10", "0000") +
           Slice("10,0,11,10", "1100") + Slice("11,0,21,10", "0100") + Slice("0,10,10,11", "0011") +
           Slice("11,10,21,11", "0111") + Slice("0,11,10,21", "0001") +
           Slice("10,11,11,21", "1101") + Slice("11,11,21,21", "0101") + "}\r\n";
}

} // namespace

int main()
{
    KRInitMultiprocessing(false);
    KRStartResourceFiles();
    const std::string frame = Frame();
    ResourceFileBuilder b;
    // The sum outgrows a byte and wraps: plane 2 at 999,699 gives 2997 + 699 = 3696, stored as
    // 112.
    b.Add(FourCC("UImg"), 1, RawImage(kWidth, kHeight, [](int p, int x, int y) {
              return uint8_t((x * (p + 1) + y) & 0xFF);
          }));
    // No mask is needed, as the largest value is 2 * 80 + 20 * 3 + 20 = 240.
    b.Add(FourCC("UImg"), 2,
          RawImage(21, 21, [](int p, int x, int y) { return uint8_t(p * 80 + x * 3 + y); }));
    b.Add(FourCC("Body"), 100, std::vector<uint8_t>(frame.begin(), frame.end()));
    const std::string path = krbench::TempPath("krbench_body.rsrc");
    TKRResourceFile* file = krbench::WriteAndOpenResourceFile(path, b.Build());
    if (!file)
        return 1;

    int status = 0;
    {
        // The frame and the plain image live in this inner block so that they are gone before the
        // shared resources are released and the resource file is deleted.
        TKRCountedPtr<TKFScalableImage> image;
        TKFScalableImage::Create(image);
        image->LoadFromResource(100);
        const TKRRect whole(0, 0, kWidth, kHeight);
        image->SetBounds(whole);
        TKRUIImageDisplay plain;
        plain.SetImageID(1, KRNoTintIndex, 1.0f, 1.0f);
        TKROffscreen* target = KRNewOffscreen(kWidth, kHeight, 32, 0, 0, true, true);
        TKRCountedPtr<TKRGraphicContext> context;
        if (target)
            KRMakeGraphicContext(target, &context);
        // A null target is caught here too, because the context then stays null. The slice count
        // keeps a misread 'Body' from being timed.
        if (!context || !plain.HasImage() || image->CountSlices() != 8) {
            std::printf("set-up failed\n");
            status = 1;
        } else {
            std::vector<double> frames, draws;
            for (int run = 0; run < kRuns; ++run) {
                double t = Now();
                image->Draw(context, whole);
                frames.push_back(Now() - t);
                t = Now();
                plain.DrawInRect(context, whole, whole, &whole);
                draws.push_back(Now() - t);
            }
            const double mf = Median(frames), md = Median(draws);
            std::printf("frame 'Body', 1-pixel edges, %d x %d: %.3f ms\n", kWidth, kHeight,
                        mf * 1e3);
            std::printf("one DrawInRect of %d x %d: %.3f ms\n", kWidth, kHeight, md * 1e3);
            std::printf("frame / DrawInRect: %.2f\n", mf / md);
        }
        // The context draws on the target, so it is let go before the offscreen is deleted.
        context = nullptr;
        delete target;
    }
    KRReleaseAllSharedResources();
    // The file object goes before DeleteFileA, since Windows refuses to delete a file held open
    // without delete sharing.
    delete file;
    DeleteFileA(path.c_str());
    return status;
}
