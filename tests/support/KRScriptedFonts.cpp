/*
 * Puts scripted faces and scripted metrics in place of the system's, through the hooks set by
 * KRSetFontEnumerator and KRSetFontMetricsReader. The hooks are plain functions without an object,
 * so what they answer sits in file-level variables that the constructors fill before installing
 * them. That state is shared: a second live object of the same class overwrites the first one's
 * script, and its destructor gives back the earlier hook but not the earlier script. KRFakeFonts
 * joins both with a counting list that it makes the global one.
 */
#include "KRScriptedFonts.h"

#include "KRDynamicString.h"
#include "KRGraphicContext.h"

namespace {

std::vector<KRScriptedFace> g_faces;
std::string g_interfaceFontName;
int g_fillCount = 0;

void ScriptedEnumerator(TFontList& list)
{
    ++g_fillCount;
    KRAddScriptedFaces(list, g_faces, g_interfaceFontName);
}

KRFontMetrics g_metrics;
KRErr g_answer = KRNoErr;
int g_metricsCalls = 0;
KRFontDescription g_lastFont;

KRErr ScriptedMetrics(const KRFontDescription& font, KRFontMetrics& metrics)
{
    ++g_metricsCalls;
    g_lastFont = font;
    // A scripted failure leaves the caller's metrics untouched, but the call has already been
    // counted and its font recorded.
    if (g_answer == KRNoErr)
        metrics = g_metrics;
    return g_answer;
}

} // namespace

void KRAddScriptedFaces(TFontList& list, const std::vector<KRScriptedFace>& faces,
                        const std::string& interfaceFontName)
{
    const TKRDynamicString interfaceName(interfaceFontName.c_str());
    for (const KRScriptedFace& f : faces) {
        const TKRDynamicString name(f.name.c_str());
        TKRFont* font = nullptr;
        if (f.kind == KRFontKindTrueType) {
            // The weight and slant the system would report for the face.
            const uint32_t weight = (f.face & KRFaceOtherWeight) ? 300 : KRWeightFromFace(f.face);
            // The interface name goes along with each face so that the list can pick its default
            // font. A face with KRFaceOtherWeight is reported with weight 300, any other with what
            // KRWeightFromFace gives.
            font = list.AddSystemFace(name, name, weight, (f.face & KRFaceItalic) != 0, 0,
                                      interfaceName);
        } else {
            TKRCountedPtr<TKRFont> made;
            KRNewFont(&made);
            made->SetNames(name);
            made->SetKind(f.kind);
            list.InsertSorted(made);
            // The raw pointer is used after made has gone out of scope, so it relies on the list
            // holding the font.
            font = made;
        }
        // Set for both kinds, so the font ends with exactly the script's face bits.
        font->SetFace(f.face);
        font->SetPitchAndFamily(f.pitchAndFamily);
        if (!f.alternateName.empty())
            font->SetAlternateName(TKRDynamicString(f.alternateName.c_str()));
    }
}

KRScriptedFontList::KRScriptedFontList(std::vector<KRScriptedFace> faces,
                                       const std::string& interfaceFontName)
{
    KRDeleteFontList();
    g_faces = std::move(faces);
    g_interfaceFontName = interfaceFontName;
    g_fillCount = 0;
    fBefore = KRSetFontEnumerator(ScriptedEnumerator);
}

KRScriptedFontList::~KRScriptedFontList()
{
    // The list goes before the enumerator is put back, so no list of scripted faces outlives the
    // script.
    KRDeleteFontList();
    KRSetFontEnumerator(fBefore);
    g_faces.clear();
}

int KRScriptedFontList::GetFillCount() const { return g_fillCount; }

KRScriptedFontMetrics::KRScriptedFontMetrics(KRFontMetrics metrics, KRErr answer)
{
    g_metrics = metrics;
    g_answer = answer;
    g_metricsCalls = 0;
    fBefore = KRSetFontMetricsReader(ScriptedMetrics);
}

KRScriptedFontMetrics::~KRScriptedFontMetrics() { KRSetFontMetricsReader(fBefore); }

void KRScriptedFontMetrics::SetAnswer(KRErr answer) { g_answer = answer; }

int KRScriptedFontMetrics::GetCallCount() const { return g_metricsCalls; }

const KRFontDescription& KRScriptedFontMetrics::GetLastFont() const { return g_lastFont; }

int32_t KRCountingFontList::FindFont(const TKRString& name, int16_t kind, uint32_t face,
                                     uint32_t identifier, TKRCountedPtr<IKRFont>* font,
                                     int32_t start)
{
    ++findCalls;
    return TFontList::FindFont(name, kind, face, identifier, font, start);
}

namespace {

KRFontMetrics FakeMetrics(int32_t ascent, int32_t descent)
{
    KRFontMetrics metrics;
    metrics.ascent = ascent;
    metrics.descent = descent;
    metrics.widest = KRFakeFonts::kWidest;
    metrics.leading = 0;
    return metrics;
}

void ForgetStandardFontInfo() { g_KRStandardFontInfoCache.cleared = 0; }

} // namespace

KRFakeFonts::KRFakeFonts(bool withFonts, int32_t ascent, int32_t descent)
    : fScripted({}), fMetrics(FakeMetrics(ascent, descent)), fList(new KRCountingFontList)
{
    // Must follow the construction of fScripted, which deletes the global list of before.
    KRSetFontList(fList);
    if (withFonts)
        AddFonts();
    ForgetStandardFontInfo();
}

// The members then go in reverse order: the metrics reader is put back, and fScripted deletes the
// global list, which is why fList is not deleted here.
KRFakeFonts::~KRFakeFonts() { ForgetStandardFontInfo(); }

void KRFakeFonts::AddFonts()
{
    // The default kind sends the family through AddSystemFace, and its own name as interface font
    // makes it the default.
    KRScriptedFace family;
    family.name = "Fake Sans";
    KRAddScriptedFaces(*fList, {family}, "Fake Sans");
}
