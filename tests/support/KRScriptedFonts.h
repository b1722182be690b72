// A global font list filled from a script instead of the system's fonts, and metrics
// answered for the system, for tests of fonts, styles and text measuring.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "KRFont.h"
#include "KRPlatformFont.h"

// One entry of a scripted list. Entries of kind 0 go in as the system lists a face
// (family code, counters, the interface family's plain face as default); others are
// inserted as they are.
struct KRScriptedFace {
    std::string name;
    uint16_t face = 0;
    uint16_t kind = KRFontKindTrueType;
    uint32_t pitchAndFamily = 0;
    std::string alternateName;
};

// While it lives, the global font list is made from the faces (the list is made again
// on the next KRGetFontList); at its end the list is deleted and the system's
// enumeration is back.
class KRScriptedFontList {
public:
    // interfaceFontName plays the system's interface font during the enumeration.
    explicit KRScriptedFontList(std::vector<KRScriptedFace> faces,
                                const std::string& interfaceFontName = "");
    ~KRScriptedFontList();
    KRScriptedFontList(const KRScriptedFontList&) = delete;
    KRScriptedFontList& operator=(const KRScriptedFontList&) = delete;

    // How often the list was filled.
    int GetFillCount() const;

private:
    KRFontEnumerator fBefore;
};

// Adds the faces to a list as KRScriptedFontList does.
void KRAddScriptedFaces(TFontList& list, const std::vector<KRScriptedFace>& faces,
                        const std::string& interfaceFontName);

// While it lives, every font's metrics are these (or a failure); the calls are counted.
class KRScriptedFontMetrics {
public:
    explicit KRScriptedFontMetrics(KRFontMetrics metrics, KRErr answer = KRNoErr);
    ~KRScriptedFontMetrics();
    KRScriptedFontMetrics(const KRScriptedFontMetrics&) = delete;
    KRScriptedFontMetrics& operator=(const KRScriptedFontMetrics&) = delete;

    void SetAnswer(KRErr answer);
    int GetCallCount() const;
    // The description of the last call.
    const KRFontDescription& GetLastFont() const;

private:
    KRFontMetricsReader fBefore;
};

// A font list that counts the searches made through its interface.
class KRCountingFontList : public TFontList {
public:
    using TFontList::FindFont;
    int32_t FindFont(const TKRString& name, int16_t kind, uint32_t face, uint32_t identifier,
                     TKRCountedPtr<IKRFont>* font, int32_t start) override;

    int findCalls = 0;
};

// The fonts of the drawing tests: while it lives the global font list is a counting
// list holding one plain family, "Fake Sans" (its default font), and every font
// measures ascent 12, descent 3, widest 7 and leading 0 (a recording context draws
// every character 7 pixels wide). The standard styles' cached font information starts
// empty and is emptied again at the end.
class KRFakeFonts {
public:
    static constexpr int32_t kAscent = 12, kDescent = 3, kWidest = 7;

    // Without fonts the list is empty until AddFonts; the metrics may be others.
    explicit KRFakeFonts(bool withFonts = true, int32_t ascent = kAscent,
                         int32_t descent = kDescent);
    ~KRFakeFonts();
    KRFakeFonts(const KRFakeFonts&) = delete;
    KRFakeFonts& operator=(const KRFakeFonts&) = delete;

    void AddFonts();
    KRCountingFontList& List() { return *fList; }
    int FindCalls() const { return fList->findCalls; }
    KRScriptedFontMetrics& Metrics() { return fMetrics; }

private:
    KRScriptedFontList fScripted;
    KRScriptedFontMetrics fMetrics;
    KRCountingFontList* fList; // the global list's
};
