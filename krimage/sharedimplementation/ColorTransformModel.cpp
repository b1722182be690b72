// The display model: tone curves from gammas and profile curves, the display matrix,
// and the process-wide RGB-to-XYZ matrix.
#include <cmath>
#include <cstring>

#include "KRException.h"
#include "KRMemMgr.h"
#include "sharedimplementation/ColorTransform.h"
#include "sharedimplementation/GammaTables.h"
#include "sharedimplementation/ICCProfile.h"

namespace {

// Turns away NaN, infinities, 0 and negative numbers.
bool IsUsableGamma(double gamma) { return std::isfinite(gamma) && gamma > 0.0; }

// m[row][column] as a row-major array.
bool Invert(const double m[9], double out[9])
{
    // Divides the cofactors by the determinant. The two arrays must be different ones, since m is
    // still read while out is being written.
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    // Below this bound the matrix counts as singular, and out is left untouched.
    if (!std::isfinite(det) || std::fabs(det) < 1e-12)
        return false;
    const double d = 1.0 / det;
    out[0] = (m[4] * m[8] - m[5] * m[7]) * d;
    out[1] = (m[2] * m[7] - m[1] * m[8]) * d;
    out[2] = (m[1] * m[5] - m[2] * m[4]) * d;
    out[3] = (m[5] * m[6] - m[3] * m[8]) * d;
    out[4] = (m[0] * m[8] - m[2] * m[6]) * d;
    out[5] = (m[2] * m[3] - m[0] * m[5]) * d;
    out[6] = (m[3] * m[7] - m[4] * m[6]) * d;
    out[7] = (m[1] * m[6] - m[0] * m[7]) * d;
    out[8] = (m[0] * m[4] - m[1] * m[3]) * d;
    return true;
}

// The product applies b first, then a; out must be neither of them.
void Multiply(const double a[9], const double b[9], double out[9])
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[3 * r + c] = a[3 * r] * b[c] + a[3 * r + 1] * b[3 + c] + a[3 * r + 2] * b[6 + c];
}

// A row-major matrix into coefficients of the fixed-point order (output i = c[i]·R +
// c[i+3]·G + c[i+6]·B) with the given one; false when a coefficient leaves 32 bits.
bool ToFixed(const double m[9], double one, int32_t out[9])
{
    // Collected here first, so a coefficient out of range leaves the caller's array as it was.
    int32_t made[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const double v = std::round(m[3 * r + c] * one);
            // Written as a negated test so that NaN, for which both comparisons are false, is
            // refused too.
            if (!(v > -2147483648.0 && v < 2147483647.0))
                return false;
            // Swaps rows and columns: the fixed-point order keeps the three factors of one input
            // channel together.
            made[r + 3 * c] = static_cast<int32_t>(v);
        }
    std::memcpy(out, made, sizeof made);
    return true;
}

// Reads a 1.15 number: 32768 is 1.0.
double Unit(uint16_t v) { return v / 32768.0; }

} // namespace

float KREstimateCurveGamma(const TKRICCCurve& curve)
{
    double gamma = 0.0;
    if (curve.count == 0 || !curve.entries) {
        gamma = 1.0;
    } else if (curve.count == 1) {
        // An entry of 563 gives 563 / 256, about 2.2.
        gamma = curve.entries[0] / 256.0;
    } else if (curve.count == 2) {
        // An entry of 16384 is 0.25, and ln 0.25 / ln 0.5 gives 2. An entry of 0 gives infinity,
        // which the last line turns into 0.
        gamma = std::log(curve.entries[0] / 65536.0) / std::log(0.5);
    } else {
        const uint32_t n = curve.count - 1;
        double sum = 0.0;
        uint32_t used = 0;
        // Both ends are left out: the first position has no logarithm, and the last would divide
        // by ln 1 = 0. For entries 0, 16384, 65535 the one inner point, at 1/2, gives 2.
        for (uint32_t i = 1; i < n; ++i) {
            const uint16_t v = curve.entries[i];
            if (v == 0)
                continue;
            sum += std::log(v / 65536.0) / std::log(static_cast<double>(i) / n);
            ++used;
        }
        if (used == 0)
            return 0.0f;
        gamma = sum / used;
    }
    return IsUsableGamma(gamma) ? static_cast<float>(gamma) : 0.0f;
}

void KRMakeGammaCurve(float gamma, TKRICCCurve& out)
{
    const TKRGammaLookupTable* table = KRGetGammaTable(gamma);
    // Allocated before the old entries are freed, so an exception here leaves the curve whole. The
    // curve owns the new block.
    uint16_t* entries = static_cast<uint16_t*>(KRAllocate(17 * sizeof(uint16_t)));
    entries[0] = 0;
    int32_t input = 0;
    for (int32_t level = 16, k = 1; level <= 240; level += 16, ++k) {
        // The input is not set back between levels: the search relies on a table that does not
        // fall as the input grows, and passes over it once.
        while (input < 16384 && table->to8[input] <= level)
            ++input;
        // The largest input found, 16383, becomes 65532 and still fits 16 bits; a level that is
        // never exceeded gets 65535.
        entries[k] = static_cast<uint16_t>(input < 16384 ? input * 4 : 65535);
    }
    entries[16] = 65535;
    KRFree(out.entries);
    out.entries = entries;
    out.count = 17;
}

bool KRPrimariesMatrix(const TKRColorXYZ primaries[4], double out[9])
{
    double columns[9]; // row-major: row 0 x, row 1 y, row 2 z of each primary
    for (int p = 0; p < 3; ++p) {
        const double X = Unit(primaries[p].X), Y = Unit(primaries[p].Y), Z = Unit(primaries[p].Z);
        const double s = X + Y + Z;
        // Without a sum there is no chromaticity to form, and a primary with no luminance is
        // refused as well.
        if (s == 0.0 || Y == 0.0)
            return false;
        columns[p] = X / s;
        columns[3 + p] = Y / s;
        columns[6 + p] = Z / s;
    }
    double inverse[9];
    if (!Invert(columns, inverse))
        return false;
    const double white[3] = {Unit(primaries[3].X), Unit(primaries[3].Y), Unit(primaries[3].Z)};
    double scale[3];
    // Solves for the amounts of the three primaries that add up to the white point.
    for (int r = 0; r < 3; ++r)
        scale[r] = inverse[3 * r] * white[0] + inverse[3 * r + 1] * white[1] +
                   inverse[3 * r + 2] * white[2];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[3 * r + c] = columns[3 * r + c] * scale[c];
    // A white point that needs none of one primary makes that column 0. The result is then refused
    // although out has been written, so callers may use it on true alone.
    double check[9];
    return Invert(out, check);
}

TKRRGBToXYZMatrix& KRGetRGBToXYZMatrix()
{
    static TKRRGBToXYZMatrix matrix;
    static bool made = false;
    if (!made) {
        // Set before the matrix is filled, because KRSetRGBToXYZMatrix calls back into this
        // function and would otherwise recurse without end.
        made = true;
        const TKRColorXYZ sRGB[4] = {TKRColorXYZ(0.212671f, 0.64f, 0.33f),
                                     TKRColorXYZ(0.715160f, 0.30f, 0.60f),
                                     TKRColorXYZ(0.072169f, 0.15f, 0.06f), gWhitePointD65};
        KRSetRGBToXYZMatrix(sRGB);
    }
    return matrix;
}

KRErr KRSetRGBToXYZMatrix(const TKRColorXYZ primaries[4])
{
    double m[9], inverse[9];
    if (!KRPrimariesMatrix(primaries, m) || !Invert(m, inverse))
        return KRErrBadProfile;
    TKRRGBToXYZMatrix made;
    // 131072 is 1.0 in 15.17: a sample of 16384 times it is 2^31, and shifted by 16 that is 32768,
    // 1.0 in 1.15. Both directions must fit before either is copied, so the pair stays matched.
    if (!ToFixed(m, 131072.0, made.toXYZ.coefficients) || !ToFixed(inverse, 16384.0, made.toRGB))
        return KRErrBadProfile;
    TKRRGBToXYZMatrix& matrix = KRGetRGBToXYZMatrix();
    std::memcpy(matrix.toXYZ.coefficients, made.toXYZ.coefficients, sizeof made.toXYZ.coefficients);
    std::memcpy(matrix.toRGB, made.toRGB, sizeof made.toRGB);
    return KRNoErr;
}

void TKRColorTransform::SetGamma(float gamma)
{
    if (!IsUsableGamma(gamma))
        return;
    // Asked for before fGamma changes, so an exception here would leave the curves as they were.
    KRGetGammaTable(gamma);
    for (float& g : fGamma)
        g = gamma;
}

void TKRColorTransform::SetCurveFromProfile(int32_t channel, const TKRICCCurve& curve)
{
    const float gamma = KREstimateCurveGamma(curve);
    // The estimate returns exactly 0 when it finds nothing, so comparing for equality is sound.
    if (channel < 0 || channel > 2 || gamma == 0.0f)
        return;
    KRGetGammaTable(gamma);
    fGamma[channel] = gamma;
}

void TKRColorTransform::SetDisplayMatrix(const int32_t matrix[9])
{
    std::memcpy(fMatrix, matrix, sizeof fMatrix);
}

void TKRColorTransform::SetDisplayPrimaries(const TKRColorXYZ primaries[4])
{
    for (int i = 0; i < 4; ++i)
        fPrimaries[i] = primaries[i];
}

// Leads image RGB to XYZ and on to the display's RGB. New display primaries or a new process-wide
// matrix take effect in fMatrix once this is called again.
KRErr TKRColorTransform::RebuildDisplayMatrix()
{
    double display[9], inverse[9];
    if (!KRPrimariesMatrix(fPrimaries, display) || !Invert(display, inverse))
        return KRErrBadProfile;
    // The images' matrix, back from its 15.17 form.
    const int32_t* c = KRGetRGBToXYZMatrix().toXYZ.coefficients;
    double source[9];
    // Turns the coefficients back into rows, the reverse of the swap in ToFixed.
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            source[3 * r + col] = c[r + 3 * col] / 131072.0;
    double product[9];
    Multiply(inverse, source, product);
    int32_t fixed[9];
    if (!ToFixed(product, 65536.0, fixed))
        return KRErrBadProfile;
    // Reached when all steps have succeeded, so a bad profile keeps the former matrix in use.
    SetDisplayMatrix(fixed);
    return KRNoErr;
}
