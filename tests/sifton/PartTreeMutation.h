// Part trees tried as a malformed file would try them: records of every registered class
// mutated from a fixed seed (the class of any record of the tree swapped for another,
// numbers set to extremes, lines cut, swapped, doubled or grafted from other records,
// bytes flipped), each loaded in
// process through KFLoadPartFromResource with the extractor's reader, in the extractor's
// localized form and as plain token text. Every tree that loads is written, read and
// written again. A mutant fails when its load takes longer than the bound, raises
// anything but a TKRException, leaves a window listed, or when what was written is
// refused or written differently the second time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KRCountedPtrHelper.h"
#include "KRResourceFile.h"
#include "KRResourceStrings.h"
#include "TPartReader.h"
#include "support/KFPartTable.h"
#include "support/KFRecordingAlertPresenter.h"

namespace mutation {

// The same numbers from a seed on every compiler and library.
class TMutationRandom {
public:
    explicit TMutationRandom(uint64_t seed);
    uint32_t Next();
    // 0 up to n - 1; 0 for n = 0.
    uint32_t Below(uint32_t n);

private:
    uint64_t fState;
};

struct TMutant {
    uint32_t seed = 0;
    uint32_t index = 0;
    size_t sample = 0; // the record it was made from
    std::string steps; // what was done to it, in order
    std::string text;
};

// Mutant index of the seed, made from one of the records; the same seed and index give
// the same mutant, so a failure can be made again on its own. A class swap takes the
// root's record, or any record of the tree with anyDepth.
TMutant MakeMutant(uint32_t seed, uint32_t index, const std::vector<std::string>& records,
                   bool anyDepth = false);

// The class name a record's 'ClsN' holds; empty when it has none.
std::string RecordClassName(const std::string& record);

enum class TForm { Plain, Localized };

// The resource id under which the records are served.
constexpr int16_t kServedResourceID = 30123;

// What became of one record: refused (a TKRException left its first load), loaded, and
// what failed (empty when nothing did).
struct TRoundTrip {
    bool refused = false;
    KRErr code = KRNoErr; // of the refusal
    bool loaded = false;
    uint32_t slowestLoad = 0; // milliseconds
    std::string firstWrite;   // of the tree loaded
    std::string failure;
};

// While it lives, loads go through the extractor's reader, alerts are recorded instead
// of shown, and the resource served is found by every load of its type and id.
class TRoundTripper {
public:
    explicit TRoundTripper(uint32_t timeBound = 1000);
    ~TRoundTripper();
    TRoundTripper(const TRoundTripper&) = delete;
    TRoundTripper& operator=(const TRoundTripper&) = delete;

    // Loads the text (with the strings in the localized form) as the resource of the
    // type; a tree is written in the form, closed, read again from what was written and
    // written once more.
    TRoundTrip Try(uint32_t type, const std::string& text, TResourceStrings* strings, TForm form);
    // The record read as plain text and written in the extractor's form: its strings
    // become indexes into strings. The plain text again when it does not load.
    std::string Localize(uint32_t type, const std::string& text,
                         TKRCountedPtr<TResourceStrings>& strings);

private:
    class TServer : public TKRLostResourceHandler {
    public:
        KRErr FindLostResource(uint32_t type, int16_t id, TKRResourceHandle*& handle,
                               bool loadData) override;
        uint32_t type = 0;
        std::string text;
        TResourceStrings* strings = nullptr;
    };

    uint32_t fTimeBound;
    TServer fServer;
    TKRLostResourceHandler* fPreviousHandler;
    TSetupAlternatePartReader fReader;
    KFRecordingAlertPresenter fAlerts;
};

struct TMutationOptions {
    uint32_t seed = 0;
    uint32_t first = 0; // the index of the first mutant, so that one can be made alone
    uint32_t count = 0;
    bool anyDepth = false;     // class swaps in any record, not only the root's
    uint32_t timeBound = 1000; // per load, in milliseconds
};

struct TMutationFailure {
    TMutant mutant;
    TForm form = TForm::Plain;
    std::string what;
};

struct TMutationReport {
    uint32_t seed = 0;
    uint32_t mutants = 0;
    uint32_t loaded = 0;  // first loads that gave a tree, both forms counted
    uint32_t refused = 0; // first loads that raised a TKRException
    uint32_t slowestLoad = 0;
    std::vector<TMutationFailure> failures;
    // The seed, and for the first failures their mutant, what it was made of and why
    // it failed.
    std::string Describe(const std::vector<KFPartRecordSample>& samples, size_t shown = 3) const;
};

// Every mutant of the options, in both forms.
TMutationReport RunMutations(const std::vector<KFPartRecordSample>& samples,
                             const TMutationOptions& options);

} // namespace mutation
