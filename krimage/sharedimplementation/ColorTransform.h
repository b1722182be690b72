// The colour transform: turns image samples into display pixels through a display
// model (three tone curves and a 3 x 3 matrix from the display profile's primaries), or
// hands colour matching to an engine component, and marks out-of-gamut pixels. Four
// profile slots are handed to the engine; linked transforms receive the same profiles.
//
// The code is split by concern: ColorTransform.cpp (construction, the profile slots,
// the engine's answers, linked transforms), ColorTransformModel.cpp (tone curves, the
// gamma estimate, the display and RGB-to-XYZ matrices) and ColorTransformConvert.cpp
// (ConvertBlock and the gamut tests).
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRErrors.h"
#include "KRPixelBufferInfo.h"
#include "KRRect.h"
#include "sharedimplementation/ColorConversion.h"
#include "sharedimplementation/ColorValues.h"

class IKRFile;
class TColorMatchingComponent;
class TKRICCCurve;
class TKRICCProfile;

// Source formats of ConvertBlock: three planes of 16-bit 2.14 samples (13, 14) or of
// 8-bit samples (16).
enum : int32_t {
    KRBlockFormatPlanes16 = 13,
    KRBlockFormatPlanes16Alt = 14,
    KRBlockFormatPlanes8 = 16,
};

// The three planes (red, green, blue) a block is converted from.
struct TKRColorBlockSource {
    int32_t format = 0;
    TKRPixelBufferInfo planes[3] = {};
};

// The transform's switches.
enum : uint32_t {
    KRTransformDisplayModel = 0x01,   // the display model converts
    KRTransformCurvesOnly = 0x02,     // the model without its matrix
    KRTransformEngineEnabled = 0x04,  // the engine is asked at all
    KRTransformEngineConverts = 0x08, // the engine converts the pixels
    KRTransformGamutMarking = 0x10,   // out-of-gamut pixels are marked
    KRTransformApplyToDisplay = 0x20, // display profiles set the model
    KRTransformCanConvert = 0x40,     // the engine can convert for the output
    KRTransformCanTestGamut = 0x80,   // the engine can test the output gamut
};

// The index a 2.14 sample takes in a gamma table after the display matrix: a sum
// outside 0..32767 would leave the table.
inline uint16_t KRDisplayTableIndex(int64_t sum)
{
    const int64_t v = sum >> 16;
    return static_cast<uint16_t>(v < 0 ? 0 : (v > 32767 ? 32767 : v));
}

// The gamma a profile curve stands for: none gives 1.0, one entry is the u8.8 gamma,
// two the first entry's ln(v / 65536) / ln(0.5), more the mean of ln(v / 65536) /
// ln(i / n) over the inner entries that are not 0. 0 when nothing can be estimated
// (every inner entry 0, an estimate that is not finite or not above 0).
float KREstimateCurveGamma(const TKRICCCurve& curve);
// The 17-entry curve of a gamma: 0, then for the 8-bit levels 16, 32, ... 240 the first
// 14-bit input (times 4) whose 8-bit output exceeds the level, then 65535.
void KRMakeGammaCurve(float gamma, TKRICCCurve& out);
// The RGB-to-XYZ matrix of three primaries and a white point (X, Y, Z in 1.15): each
// primary's chromaticity a column, the columns scaled so that (1, 1, 1) gives the
// white point. False when a chromaticity is undefined or the matrix is singular.
bool KRPrimariesMatrix(const TKRColorXYZ primaries[4], double out[9]);

// The process-wide RGB-to-XYZ matrix: RGB in 2.14 to XYZ in 1.15 (15.17 coefficients,
// output i = c[i]·R + c[i+3]·G + c[i+6]·B, shifted by 16) and back (2.14 coefficients).
struct TKRRGBToXYZMatrix {
    TKRColorMatrix toXYZ;
    int32_t toRGB[9] = {};
};
// Made on first use from the sRGB primaries and the D65 white point.
TKRRGBToXYZMatrix& KRGetRGBToXYZMatrix();
// From primaries and white point; KRErrBadProfile (nothing changed) when singular.
KRErr KRSetRGBToXYZMatrix(const TKRColorXYZ primaries[4]);

class TKRColorTransform : public TKRCountedObject {
public:
    // The display model in use, an identity matrix, gamma 1.0 curves, no engine.
    TKRColorTransform();
    ~TKRColorTransform() override;
    static void Create(TKRCountedPtr<TKRColorTransform>& out);

    // ---- the profile slots
    // The engine gets the path (B) and the intent (C) when the file exists.
    KRErr SetWorkingProfile(IKRFile* file, int32_t intent);
    // The display profile: read when it exists; with apply, a display profile gives
    // the primaries and (display model) the curves and the display matrix, or (curves
    // only) the process-wide RGB-to-XYZ matrix. The engine gets the path (A) and the
    // output intent (A): 0 means it can convert.
    KRErr UseProfile(IKRFile* file, bool apply);
    // The engine gets the path (C) and the intent: A and B for converting, D for the
    // gamut test, then F and G.
    KRErr SetOutputProfile(IKRFile* file, int32_t intent);
    // Only the header is read, for the colour space; the engine gets D and E.
    KRErr SetFourthProfile(IKRFile* file, int32_t intent);
    // The non-null files to every linked transform, in order, with this transform's
    // intents (UseProfile with apply), and on into the transforms linked to those that
    // apply to the display; a transform already passing them on is left out (links may
    // form a circle). The last call's status.
    KRErr ApplyToLinked(IKRFile* working, IKRFile* display, IKRFile* output, IKRFile* fourth);
    // A reference of its own; the transform itself and repeats are not linked.
    void Link(TKRColorTransform* other);
    // Its reference goes.
    void Unlink(TKRColorTransform* other);
    uint32_t CountLinked() const { return fLinked.GetCount(); }

    // ---- the display model
    // Every curve takes the gamma; one that is not finite or not above 0 changes
    // nothing.
    void SetGamma(float gamma);
    float GetGamma(int32_t channel) const { return fGamma[channel]; }
    // The curve's estimate (KREstimateCurveGamma) for the channel; 0 leaves it.
    void SetCurveFromProfile(int32_t channel, const TKRICCCurve& curve);
    // The model's matrix from the display primaries and those of the images (the
    // process-wide matrix's): inverse(display) x source, 16.16. KRErrBadProfile, the
    // matrix as it was, when either is singular.
    KRErr RebuildDisplayMatrix();
    const int32_t* GetDisplayMatrix() const { return fMatrix; }
    void SetDisplayMatrix(const int32_t matrix[9]);
    // Red, green, blue, white.
    const TKRColorXYZ* GetDisplayPrimaries() const { return fPrimaries; }
    void SetDisplayPrimaries(const TKRColorXYZ primaries[4]);

    // ---- conversion
    // The block of the rectangle's size from the planes' first pixels into 32-bit
    // pixels 0xFF000000 + r << 16 + g << 8 + b at the output's first pixel.
    // Without the display model the pixel-conversion service converts the block.
    // KRErrNotImplemented for another format or planes or output too small;
    // KRErrNoImplementation when the engine is to work but there is none.
    KRErr ConvertBlock(const TKRColorBlockSource& source, TKRPixelBufferInfo& out,
                       const TKRRect& rect);
    // The display model's pixel (0xFF000000 + r << 16 + g << 8 + b) of one colour.
    uint32_t DisplayPixel(const KRColorRGB& colour);
    // In curves-only mode whether every channel lies in 0..16384; otherwise whether
    // none of the display matrix's results exceeds 16384.
    bool IsInGamut(const KRColorRGB& colour) const;
    // No when the engine marks the first three channels (2.14 samples times 4, as the
    // colour manager makes them) out of gamut; yes without work buffers, with the engine
    // off or when the engine fails.
    bool IsDeviceColourInGamut(const KRDeviceColor& colour);

    // ---- the engine and the switches
    void SetEngine(TColorMatchingComponent* engine);
    TColorMatchingComponent* GetEngine() const { return fEngine.Get(); }
    uint32_t GetFlags() const { return fFlags; }
    void SetFlag(uint32_t flag, bool on);
    bool HasFlag(uint32_t flag) const { return (fFlags & flag) != 0; }
    int32_t GetWorkingIntent() const { return fWorkingIntent; }
    int32_t GetOutputIntent() const { return fOutputIntent; }
    int32_t GetFourthIntent() const { return fFourthIntent; }
    uint32_t GetFourthColorSpace() const { return fFourthSpace; }
    IKRFile* GetWorkingProfile() const { return fWorking.Get(); }
    IKRFile* GetDisplayProfile() const { return fDisplay.Get(); }
    IKRFile* GetOutputProfile() const { return fOutput.Get(); }
    IKRFile* GetFourthProfile() const { return fFourth.Get(); }
    // Whether the work buffers have been made (by a conversion).
    bool HasWorkBuffers() const { return fWork != nullptr; }

private:
    // The block's samples in XYZ into the work buffer, by the process-wide matrix.
    KRErr ConvertToWork(const TKRColorBlockSource& source, int32_t width, int32_t height);
    KRErr GrowWork(int32_t width, int32_t height);
    KRErr GrowMask(int32_t width, int32_t height);
    void ConvertByModel(const TKRColorBlockSource& source, TKRPixelBufferInfo& out, int32_t width,
                        int32_t height);
    bool EngineOn() const { return HasFlag(KRTransformEngineEnabled); }

    float fGamma[3];
    int32_t fMatrix[9]; // 16.16, output i = m[i]·R + m[i+3]·G + m[i+6]·B
    TKRCountedPtr<TColorMatchingComponent> fEngine;
    uint8_t* fWork;
    uint32_t fWorkBytes;
    TKRPixelBufferInfo fWorkInfo;
    uint8_t* fMask;
    uint32_t fMaskBytes;
    TKRPixelBufferInfo fMaskInfo;
    TKRCountedPtr<IKRFile> fWorking;
    int32_t fWorkingIntent;
    TKRCountedPtr<IKRFile> fDisplay;
    TKRCountedPtr<IKRFile> fOutput;
    int32_t fOutputIntent;
    TKRCountedPtr<IKRFile> fFourth;
    int32_t fFourthIntent;
    uint32_t fFourthSpace;
    TKRColorXYZ fPrimaries[4];
    uint32_t fFlags;
    TKRArray<TKRColorTransform*> fLinked;
    bool fApplying;
};
