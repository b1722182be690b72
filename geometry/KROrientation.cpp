/*
 * Keeps an orientation as a quaternion plus a mirror flag, since a rotation alone cannot express a
 * reflection. The axes it was set from are stored beside them and handed back unchanged until
 * another setter or an interpolation invalidates them; after that they are rebuilt from quaternion
 * and flag. The text form holds w, x, y, z and then the flag, and reading it goes through the
 * setters, so it drops stored axes too.
 */
#include "KROrientation.h"

#include "KRVectorText.h"

namespace {

TKRVector3f ZMirrored(const TKRVector3f& v) { return TKRVector3f(v.x, v.y, -v.z); }

} // namespace

void TKROrientation::SetAxes(const TKRVector3f& i, const TKRVector3f& j, const TKRVector3f& k)
{
    fI = i;
    fJ = j;
    fK = k;
    fAxesValid = 1;
    // A negative determinant means a left-handed frame; negating z in all three axes flips the
    // sign, so FromAxes gets a right-handed one. Zero counts as not mirrored.
    if (KRAxesDeterminant(i, j, k) < 0) {
        fRotation.FromAxes(ZMirrored(i), ZMirrored(j), ZMirrored(k));
        fMirrored = 1;
    } else {
        fRotation.FromAxes(i, j, k);
        fMirrored = 0;
    }
}

void TKROrientation::GetAxes(TKRVector3f& i, TKRVector3f& j, TKRVector3f& k) const
{
    if (fAxesValid) {
        i = fI;
        j = fJ;
        k = fK;
        return;
    }
    fRotation.ToAxes(i, j, k);
    // Negating z a second time restores the left-handed frame.
    if (fMirrored) {
        i = ZMirrored(i);
        j = ZMirrored(j);
        k = ZMirrored(k);
    }
}

void TKROrientation::SetRotation(const TKRQuaternionf& rotation)
{
    fRotation = rotation;
    fAxesValid = 0;
}

void TKROrientation::SetMirrored(bool mirrored)
{
    fMirrored = mirrored ? 1 : 0;
    fAxesValid = 0;
}

bool TKROrientation::operator==(const TKROrientation& other) const
{
    return fMirrored == other.fMirrored && fRotation == other.fRotation;
}

void TKROrientation::Interpolate(float t, const TKROrientation& a, const TKROrientation& b)
{
    // The flag comes from a alone; that of b is ignored.
    const uint8_t mirrored = a.fMirrored;
    fAxesValid = 0;
    fRotation.Slerp(t, a.fRotation, b.fRotation);
    fMirrored = mirrored;
}

void TKROrientation::SetScaledDifference(float t, const TKROrientation& a, const TKROrientation& b)
{
    const uint8_t mirrored = a.fMirrored;
    fAxesValid = 0;
    // Computed in a temporary, so this object may be a or b.
    TKRQuaternionf d = a.fRotation - b.fRotation;
    d *= t;
    fRotation = d;
    fMirrored = mirrored;
}

float KRAxesDeterminant(const TKRVector3f& i, const TKRVector3f& j, const TKRVector3f& k)
{
    // The triple product i · (j × k): the unit axes x, y, z give 1, and exchanging two of them
    // gives -1.
    const float positive = i.x * j.y * k.z + i.y * j.z * k.x + i.z * j.x * k.y;
    const float negative = i.x * j.z * k.y + i.y * j.x * k.z + i.z * j.y * k.x;
    return positive - negative;
}

TKRiostream& KRWriteQuaternionText(TKRiostream& stream, const TKRQuaternionf& q)
{
    stream.WriteFloat(q.w);
    stream.WriteChar(',');
    stream.WriteFloat(q.x);
    stream.WriteChar(',');
    stream.WriteFloat(q.y);
    stream.WriteChar(',');
    return stream.WriteFloat(q.z);
}

TKRiostream& KRReadQuaternionText(TKRiostream& stream, TKRQuaternionf& q)
{
    stream.ReadFloat(q.w);
    KRGeometryDetail::SkipPlainSeparator(stream);
    stream.ReadFloat(q.x);
    KRGeometryDetail::SkipPlainSeparator(stream);
    stream.ReadFloat(q.y);
    KRGeometryDetail::SkipPlainSeparator(stream);
    return stream.ReadFloat(q.z);
}

TKRiostream& KRWriteOrientation(TKRiostream& stream, const TKROrientation& orientation)
{
    KRWriteQuaternionText(stream, orientation.GetRotation());
    stream.WriteChar(',');
    return stream.WriteChar(orientation.IsMirrored() ? '1' : '0');
}

TKRiostream& KRReadOrientation(TKRiostream& stream, TKROrientation& orientation)
{
    TKRQuaternionf q = orientation.GetRotation();
    KRReadQuaternionText(stream, q);
    bool mirrored = orientation.IsMirrored();
    char c = 0;
    stream.Read(&c, 1);
    // The flag is optional: a character other than a comma is put back and the current flag stays.
    if (stream.GetLastCount() == 1) {
        if (c == ',') {
            char flag = 0;
            stream.Read(&flag, 1);
            // After a comma, '1' means mirrored; another character or the end of the stream means
            // not mirrored.
            mirrored = stream.GetLastCount() == 1 && flag == '1';
        } else {
            stream.PutBack(c);
        }
    }
    orientation.SetRotation(q);
    orientation.SetMirrored(mirrored);
    return stream;
}
