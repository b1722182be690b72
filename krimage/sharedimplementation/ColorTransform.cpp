/*
 * Holds a colour transform's profile slots, switches and links, and passes profiles to the engine.
 * A slot call first stores file and intent, then, when the engine is enabled, sends the path and
 * afterwards the intent; the engine's answers decide which conversion and gamut flags stay on, and
 * ConvertBlock later follows those flags. A display profile that is read and applied also sets the
 * curves and matrix of the display model. ApplyToLinked repeats the slot calls on the linked
 * transforms, with fApplying stopping circles. Profiles stored earlier are not sent again when the
 * engine is set or enabled, so that has to come before the slot calls.
 */
#include "sharedimplementation/ColorTransform.h"

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRMemMgr.h"
#include "KRTranscoder.h"
#include "KRfstream.h"
#include "sharedimplementation/ColorMatchingComponent.h"
#include "sharedimplementation/ICCProfile.h"

namespace {

// The path as the engine takes it; empty for a file without one.
void PathOf(IKRFile* file, TKRDynamicString& path)
{
    if (file->GetPathName(path) != KRNoErr)
        path = TKRDynamicString();
}

} // namespace

// The matrix is 16.16, so 0x10000 on the diagonal is 1.0 and samples pass unchanged. With the
// display model as the one flag set, ConvertBlock works without an engine.
TKRColorTransform::TKRColorTransform()
    : fGamma{1.0f, 1.0f, 1.0f}, fMatrix{0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x10000},
      fWork(nullptr), fWorkBytes(0), fWorkInfo(), fMask(nullptr), fMaskBytes(0), fMaskInfo(),
      fWorkingIntent(0), fOutputIntent(0), fFourthIntent(0), fFourthSpace(0),
      fFlags(KRTransformDisplayModel), fApplying(false)
{
    // Until a display profile says otherwise the display is the images' own space.
    const TKRColorXYZ defaults[4] = {TKRColorXYZ(0.212671f, 0.64f, 0.33f),
                                     TKRColorXYZ(0.715160f, 0.30f, 0.60f),
                                     TKRColorXYZ(0.072169f, 0.15f, 0.06f), gWhitePointD65};
    for (int i = 0; i < 4; ++i)
        fPrimaries[i] = defaults[i];
}

// Frees the two raw buffers and gives back the reference Link took for each entry. Two transforms
// linked to each other hold one another, so an Unlink has to break the circle before either can
// get here.
TKRColorTransform::~TKRColorTransform()
{
    KRFree(fWork);
    KRFree(fMask);
    for (uint32_t i = 0; i < fLinked.GetCount(); ++i)
        fLinked[i]->Release();
}

void TKRColorTransform::Create(TKRCountedPtr<TKRColorTransform>& out)
{
    TKRCountedPtrOut<TKRColorTransform>(&out).AdoptNew(new TKRColorTransform);
}

void TKRColorTransform::SetEngine(TColorMatchingComponent* engine) { fEngine = engine; }

// The flag may be several bits at once. With flags 0x01, setting 0x02 gives 0x03, and clearing
// 0x01 then leaves 0x02.
void TKRColorTransform::SetFlag(uint32_t flag, bool on)
{
    if (on)
        fFlags |= flag;
    else
        fFlags &= ~flag;
}

void TKRColorTransform::Link(TKRColorTransform* other)
{
    if (!other || other == this)
        return;
    for (uint32_t i = 0; i < fLinked.GetCount(); ++i)
        if (fLinked[i] == other)
            return;
    // The reference is taken after the append has succeeded, so a failed append leaves the other's
    // count as it was.
    if (!fLinked.Append(other))
        KR_THROW(KRErrOutOfMemory);
    other->AddRef();
}

void TKRColorTransform::Unlink(TKRColorTransform* other)
{
    for (uint32_t i = 0; i < fLinked.GetCount(); ++i)
        if (fLinked[i] == other) {
            // Closes the gap by moving the later entries down one, which keeps the order in which
            // ApplyToLinked serves them.
            for (uint32_t j = i + 1; j < fLinked.GetCount(); ++j)
                fLinked[j - 1] = fLinked[j];
            fLinked.SetCount(fLinked.GetCount() - 1);
            // Released once the list no longer holds it: this may be the last reference, and the
            // object must not be touched afterwards.
            other->Release();
            return;
        }
}

KRErr TKRColorTransform::SetWorkingProfile(IKRFile* file, int32_t intent)
{
    fWorking = file;
    fWorkingIntent = intent;
    // A null or absent file, or a disabled engine, is no error: the slot is filled and the engine
    // is left alone.
    if (!file || !file->Exists() || !EngineOn())
        return KRNoErr;
    if (!fEngine)
        return KRErrNoImplementation;
    TKRDynamicString path;
    PathOf(file, path);
    // A negative status means the path was refused, and the intent is then not sent.
    const KRErr status = fEngine->SetProfileTextB(path.GetCString());
    if (status < 0)
        return status;
    return fEngine->SetValueC(intent);
}

KRErr TKRColorTransform::UseProfile(IKRFile* file, bool apply)
{
    fDisplay = file;
    KRErr status = KRNoErr;
    if (file && file->Exists()) {
        TKRICCProfile profile;
        TKRDynamicString path;
        PathOf(file, path);
        status = profile.Read(path.GetCString());
        if (status == KRNoErr && apply) {
            // Set after a successful read alone. ApplyToLinked looks at this flag to decide
            // whether profiles travel on from this transform.
            SetFlag(KRTransformApplyToDisplay, true);
            if (profile.HasMatrixAndCurves()) {
                const TKRColorXYZ primaries[4] = {*profile.redColorant, *profile.greenColorant,
                                                  *profile.blueColorant, *profile.whitePoint};
                // Goes before RebuildDisplayMatrix, which takes the display's primaries from
                // fPrimaries.
                SetDisplayPrimaries(primaries);
                if (!HasFlag(KRTransformCurvesOnly)) {
                    TKRICCCurve* curves[3] = {profile.redCurve, profile.greenCurve,
                                              profile.blueCurve};
                    for (int32_t c = 0; c < 3; ++c) {
                        // A channel without a curve of its own falls back to the profile's grey
                        // curve.
                        const TKRICCCurve* curve = curves[c] ? curves[c] : profile.grayCurve;
                        SetCurveFromProfile(c, *curve);
                    }
                    status = RebuildDisplayMatrix();
                } else {
                    // This replaces the matrix shared by the whole process, so other transforms'
                    // conversions to XYZ change with it.
                    status = KRSetRGBToXYZMatrix(primaries);
                }
            }
        }
    }
    // A profile that failed to read or gave no usable matrix ends here, before the engine hears of
    // it.
    if (status != KRNoErr || !file || !file->Exists() || !EngineOn())
        return status;
    if (!fEngine)
        return KRErrNoImplementation;
    TKRDynamicString path;
    PathOf(file, path);
    fEngine->SetProfileTextA(path.GetCString());
    // The intent sent is the output slot's, as this method takes none. Here any answer but 0
    // counts as a refusal, not just a negative one.
    const KRErr supported = fEngine->SetValueA(fOutputIntent);
    if (supported != 0) {
        SetFlag(KRTransformEngineConverts, false);
        SetFlag(KRTransformCanConvert, false);
    } else {
        // Records the ability alone; KRTransformEngineConverts is left for the caller to switch
        // on.
        SetFlag(KRTransformCanConvert, true);
    }
    return supported;
}

KRErr TKRColorTransform::SetOutputProfile(IKRFile* file, int32_t intent)
{
    fOutput = file;
    fOutputIntent = intent;
    if (!file || !EngineOn())
        return KRNoErr;
    if (!fEngine)
        return KRErrNoImplementation;
    TKRDynamicString path;
    PathOf(file, path);
    fEngine->SetProfileTextC(path.GetCString());
    // B is not asked when A has refused. Either refusal turns engine conversion off, so
    // ConvertBlock falls back to the display model where that is on.
    const bool converts = fEngine->SetValueA(intent) >= 0 && fEngine->SetValueB(intent) >= 0;
    SetFlag(KRTransformCanConvert, converts);
    if (!converts)
        SetFlag(KRTransformEngineConverts, false);
    const bool tests = fEngine->SetValueD(intent) >= 0;
    SetFlag(KRTransformCanTestGamut, tests);
    if (!tests)
        SetFlag(KRTransformGamutMarking, false);
    fEngine->SetValueF(intent);
    // The status of G is the result; refusals by A, B or D show in the flags instead.
    return fEngine->SetValueG(intent);
}

KRErr TKRColorTransform::SetFourthProfile(IKRFile* file, int32_t intent)
{
    fFourth = file;
    fFourthIntent = intent;
    if (!file || !file->Exists())
        return KRNoErr;
    // The header alone, read as the first 20 bytes of the file: the colour space.
    TKRDynamicString path;
    PathOf(file, path);
    {
        // The inner scope ends the stream before the path goes to the engine. A file that cannot
        // be opened or is shorter than a header leaves fFourthSpace as it was.
        TKRfstreamFromPath stream(path.GetCString(), KRTranscoderWindows1252, 1, 0, nullptr);
        if (!stream.Failed() && stream.GetLength() >= KRICCHeaderSize) {
            // Bytes 16 to 19, high byte first: 52 47 42 20 in hex, the letters "RGB ", give
            // 0x52474220.
            stream.Seek(16, 0);
            fFourthSpace = KRReadBigEndian32(stream);
        }
    }
    if (!EngineOn())
        return KRNoErr;
    if (!fEngine)
        return KRErrNoImplementation;
    const KRErr status = fEngine->SetProfileTextD(path.GetCString());
    if (status < 0)
        return status;
    return fEngine->SetValueE(intent);
}

KRErr TKRColorTransform::ApplyToLinked(IKRFile* working, IKRFile* display, IKRFile* output,
                                       IKRFile* fourth)
{
    // Transforms linked in a circle are each served once.
    if (fApplying)
        return KRNoErr;
    // Clears the flag on each way out of the loop, exceptions included. It is built after the
    // early return above, so a nested call that returns there does not clear the outer call's
    // flag.
    struct Busy {
        bool& flag;
        explicit Busy(bool& f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    } busy(fApplying);
    KRErr status = KRNoErr;
    for (uint32_t i = 0; i < fLinked.GetCount(); ++i) {
        TKRColorTransform* linked = fLinked[i];
        // With A linked to B and B to A, A is busy while B is served, so B's own pass skips A.
        if (linked->fApplying)
            continue;
        if (working)
            status = linked->SetWorkingProfile(working, fWorkingIntent);
        if (display)
            status = linked->UseProfile(display, true);
        if (output)
            status = linked->SetOutputProfile(output, fOutputIntent);
        if (fourth)
            status = linked->SetFourthProfile(fourth, fFourthIntent);
        // Tested after UseProfile, which may just have set the flag on the linked transform. A
        // failed call stops nothing: the loop goes on and a later status replaces it.
        if (linked->HasFlag(KRTransformApplyToDisplay) && linked->CountLinked() > 0)
            status = linked->ApplyToLinked(working, display, output, fourth);
    }
    return status;
}
