/*
 * Damages part records in ways that a seed repeats and checks how the loader takes them.
 * RunMutations first has the samples rewritten in the localized form, then makes a plain and a
 * localized mutant for each index and passes both to TRoundTripper::Try, which loads, writes,
 * closes, reads back and compares. The text reaches the loader through the global lost resource
 * handler, held by the tripper for its lifetime, so the fields of fServer must be set before each
 * load. A refusal by TKRException is a good outcome for a mutant, but a failure for text the
 * writer itself produced.
 */
#include "PartTreeMutation.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <utility>

#include "KRException.h"
#include "KRMemMgr.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "KRTranscoder.h"
#include "KRstrstream.h"
#include "TPartCloser.h"
#include "TPartReader.h"
#include "parts/KFPartRegistry.h"
#include "windows/KFBaseWindow.h"

namespace mutation {

// Seeds that differ in a few bits (one mutant index from the next) start far apart: the
// seed is spread over the state first (SplitMix64's finaliser).
TMutationRandom::TMutationRandom(uint64_t seed)
{
    uint64_t z = seed + 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    fState = z ^ (z >> 31);
    // One output is thrown away, so the first number a caller gets comes from a state that has
    // been through the generator's own step as well.
    Next();
}

// A 64-bit linear congruential step with the high half permuted (PCG's output).
uint32_t TMutationRandom::Next()
{
    // The output is made from the state before the step; the multiplication is meant to wrap at 64
    // bits.
    const uint64_t old = fState;
    fState = old * 6364136223846793005ULL + 1442695040888963407ULL;
    const uint32_t shifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
    const uint32_t rotation = static_cast<uint32_t>(old >> 59);
    // A rotation to the right. The mask is for rotation 0: a shift by 32 would be undefined, while
    // (32 - 0) & 31 is 0 and the result is simply the shifted value.
    return (shifted >> rotation) | (shifted << ((32 - rotation) & 31));
}

// From 0 to n - 1. For n = 0 the answer is 0 and the generator does not advance.
uint32_t TMutationRandom::Below(uint32_t n) { return n ? Next() % n : 0; }

namespace {

// ---- making mutants

std::vector<std::string> Lines(const std::string& text)
{
    // Each line keeps its "\r\n", so Joined gives back the same text. A lone "\r" or "\n" ends no
    // line, and a last line without an end is kept as it is: "a\r\nb" gives "a\r\n" and "b".
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find("\r\n", from);
        end = end == std::string::npos ? text.size() : end + 2;
        lines.push_back(text.substr(from, end - from));
        from = end;
    }
    return lines;
}

// Adds no line ends: a piece that has none runs into the line after it.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line;
    return text;
}

// The quoted value after the first occurrence of the key from the place on, as a range
// of the text.
bool FindQuoted(const std::string& text, const char* key, size_t& from, size_t& length,
                size_t start = 0)
{
    // The key is matched as bare characters and the quotes are the next two after it, on whatever
    // line. In ClsN "Abc" the key is at 0 and the opening quote at 5, so from is 6 and length 3.
    // When nothing is found, from and length stay as they were.
    const size_t at = text.find(key, start);
    if (at == std::string::npos)
        return false;
    const size_t open = text.find('"', at);
    // Without an opening quote this is npos too, so the one test below covers both.
    const size_t close = open == std::string::npos ? open : text.find('"', open + 1);
    if (close == std::string::npos)
        return false;
    from = open + 1;
    length = close - from;
    return true;
}

// Every number of the text: a run of digits, with the minus sign before it.
std::vector<std::pair<size_t, size_t>> Numbers(const std::string& text)
{
    // Digits inside names and quoted strings count as well, and a point splits a number: "1.5"
    // gives two entries. In "x-12" the entry is start 1, length 3.
    std::vector<std::pair<size_t, size_t>> found;
    for (size_t i = 0; i < text.size();) {
        if (text[i] < '0' || text[i] > '9') {
            ++i;
            continue;
        }
        size_t from = i > 0 && text[i - 1] == '-' ? i - 1 : i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        found.push_back({from, i - from});
    }
    return found;
}

// Kept as text, because the spelling matters: "-0", the leading zeros and "99999999999", which no
// 32-bit integer holds, have to reach the reader as written.
const char* const kExtremes[] = {
    "0",          "-1",          "1",          "30",
    "31",         "30123",       "2147483647", "-2147483648",
    "4294967295", "99999999999", "32767",      "-32768",
    "65535",      "1e308",       "-0",         "000000000000000000001",
};

// Gives one record the class name of another sample and leaves its other lines alone, so the
// reader meets fields that belong to a different class. The text stays as it is when there is no
// class name or no other class to take.
void SwapClass(TMutationRandom& random, const std::vector<std::string>& records, bool anyDepth,
               std::string& text, std::string& steps)
{
    // Any record of the tree, at any depth, when asked (the committed run asks): a child's
    // class swapped makes the trees a root's swap never does (a window inside a window).
    std::vector<size_t> names;
    for (size_t at = text.find("ClsN"); at != std::string::npos; at = text.find("ClsN", at + 4)) {
        names.push_back(at);
        if (!anyDepth)
            break;
    }
    if (names.empty())
        return;
    // A byte offset. The replacements below are made behind it, so it still points at the same
    // record when the registered name is looked for, even if the new name has another length.
    const size_t record = names[random.Below(uint32_t(names.size()))];
    size_t from = 0, length = 0;
    if (!FindQuoted(text, "ClsN", from, length, record))
        return;
    // Another class than the record's own.
    const std::string own = text.substr(from, length);
    // A class that several samples share is listed once for each of them and is chosen that much
    // more often.
    std::vector<std::string> others;
    for (const std::string& sample : records) {
        const std::string name = RecordClassName(sample);
        if (name != own)
            others.push_back(name);
    }
    if (others.empty())
        return;
    const std::string& other = others[random.Below(uint32_t(others.size()))];
    text.replace(from, length, other);
    // The registered name of the same record, which follows its stored name.
    if (FindQuoted(text, "RClN", from, length, record))
        text.replace(from, length, other);
    steps += "class of the record at " + std::to_string(record) + " swapped for " + other + "; ";
}

void SetExtreme(TMutationRandom& random, std::string& text, std::string& steps)
{
    const auto numbers = Numbers(text);
    if (numbers.empty())
        return;
    const auto& number = numbers[random.Below(uint32_t(numbers.size()))];
    const char* extreme = kExtremes[random.Below(sizeof kExtremes / sizeof kExtremes[0])];
    // Described before the replacement, while the old number can still be read from the text.
    steps += "number " + text.substr(number.first, number.second) + " at " +
             std::to_string(number.first) + " set to " + extreme + "; ";
    text.replace(number.first, number.second, extreme);
}

void ChangeLines(TMutationRandom& random, uint32_t kind, const std::vector<std::string>& records,
                 std::string& text, std::string& steps)
{
    std::vector<std::string> lines = Lines(text);
    if (lines.empty())
        return;
    const uint32_t count = uint32_t(lines.size());
    // Both places are drawn for every kind, even where one is used. Drawing fewer would shift the
    // random sequence and turn known seeds into different mutants.
    const uint32_t a = random.Below(count);
    const uint32_t b = random.Below(count);
    switch (kind) {
    case 0:
        steps += "line " + std::to_string(a + 1) + " cut; ";
        lines.erase(lines.begin() + a);
        break;
    case 1:
        steps += "broken off after line " + std::to_string(a) + "; ";
        lines.resize(a);
        break;
    case 2:
        steps += "lines " + std::to_string(a + 1) + " and " + std::to_string(b + 1) + " swapped; ";
        // The two can be the same line, which leaves the text unchanged though the step is still
        // noted.
        std::swap(lines[a], lines[b]);
        break;
    case 3:
        steps += "line " + std::to_string(a + 1) + " doubled; ";
        lines.insert(lines.begin() + a, lines[a]);
        break;
    default: {
        // The donor may be the mutant's own sample. Its lines are a separate copy, which the
        // insertion needs: a range inserted into a vector must not come from that vector.
        const std::vector<std::string> donor =
            Lines(records[random.Below(uint32_t(records.size()))]);
        if (donor.empty())
            break;
        const uint32_t first = random.Below(uint32_t(donor.size()));
        const uint32_t length = 1 + random.Below(8);
        const uint32_t last = std::min<uint32_t>(uint32_t(donor.size()), first + length);
        steps += "lines " + std::to_string(first + 1) + " to " + std::to_string(last) +
                 " of another record grafted before line " + std::to_string(a + 1) + "; ";
        lines.insert(lines.begin() + a, donor.begin() + first, donor.begin() + last);
        break;
    }
    }
    text = Joined(lines);
}

void FlipByte(TMutationRandom& random, std::string& text, std::string& steps)
{
    if (text.empty())
        return;
    const uint32_t at = random.Below(uint32_t(text.size()));
    const uint32_t bit = random.Below(8);
    steps += "bit " + std::to_string(bit) + " of byte " + std::to_string(at) + " flipped; ";
    // The exclusive or changes the byte whatever it was: bit 5 turns 'A' (0x41) into 'a' (0x61). A
    // hit on a line end joins two lines for later steps.
    text[at] = char(uint8_t(text[at]) ^ (1u << bit));
}

} // namespace

// The first class name in the text, which for a tree is the one its outermost record starts with;
// empty when there is none.
std::string RecordClassName(const std::string& record)
{
    size_t from = 0, length = 0;
    return FindQuoted(record, "ClsN", from, length) ? record.substr(from, length) : "";
}

// The same seed, index, records and anyDepth give the same mutant, which is what lets a reported
// failure be made again. Changing the order or number of random draws here or in the helpers
// changes what every seed stands for. Without records the mutant has no text.
TMutant MakeMutant(uint32_t seed, uint32_t index, const std::vector<std::string>& records,
                   bool anyDepth)
{
    TMutant mutant;
    mutant.seed = seed;
    mutant.index = index;
    if (records.empty())
        return mutant;
    // The seed takes the upper half and the index the lower, so no two pairs share a start: seed
    // 1, index 2 gives 0x0000000100000002.
    TMutationRandom random((uint64_t(seed) << 32) | index);
    mutant.sample = random.Below(uint32_t(records.size()));
    mutant.text = records[mutant.sample];
    // One to three steps, each working on the result of the one before. The offsets and line
    // numbers noted in steps therefore refer to the text as it was at that step, not to the
    // sample.
    const uint32_t steps = 1 + random.Below(3);
    for (uint32_t step = 0; step < steps; ++step) {
        // Out of ten: 0 swaps a class, 1 and 2 set a number, 3 to 8 change lines, 9 flips a bit.
        // For lines, kind - 3 runs from 0 to 5 and both 4 and 5 fall into the default case, so a
        // graft is twice as likely as each other line change.
        const uint32_t kind = random.Below(10);
        if (kind == 0)
            SwapClass(random, records, anyDepth, mutant.text, mutant.steps);
        else if (kind <= 2)
            SetExtreme(random, mutant.text, mutant.steps);
        else if (kind <= 8)
            ChangeLines(random, kind - 3, records, mutant.text, mutant.steps);
        else
            FlipByte(random, mutant.text, mutant.steps);
    }
    return mutant;
}

namespace {

// ---- loading and writing

struct TWritten {
    std::string text;
    TKRCountedPtr<TResourceStrings> strings; // the localized form's
};

std::string Text(const TKRstrstream& stream)
{
    // Taken by length, so a zero byte in the output does not end the text early.
    return std::string(reinterpret_cast<const char*>(stream.GetStart()),
                       static_cast<size_t>(stream.GetOffset()));
}

TWritten Write(TKFLeafPart* part, TForm form)
{
    TWritten written;
    if (form == TForm::Plain) {
        TKRstrstream out(KRTranscoderMacRoman);
        KFWritePartToStream(out, part);
        written.text = Text(out);
        return written;
    }
    // The table must exist before the stream that is given it; it is kept beside the text, as the
    // localized form is complete only with both.
    TResourceStrings::Create(written.strings);
    TKRLocalizedTextResourceStream out(written.strings);
    KFWritePartToStream(out, part);
    written.text = Text(out);
    return written;
}

bool SameStrings(const TResourceStrings* a, const TResourceStrings* b)
{
    // No table counts as an empty one, so two plain writes compare equal. Otherwise the order
    // matters as well as the strings.
    const uint32_t count = a ? a->strings.GetCount() : 0;
    if (count != (b ? b->strings.GetCount() : 0))
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (std::strcmp(a->strings[i].GetCString(), b->strings[i].GetCString()) != 0)
            return false;
    return true;
}

std::string Hex(KRErr code)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(code));
    return text;
}

// The text with what does not print shown as \xNN, line ends as they are.
std::string Shown(const std::string& text)
{
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t c = uint8_t(text[i]);
        // Only the pair becomes a line break; a lone "\r" or "\n" shows as \x0D or \x0A, so a
        // damaged line end can be seen in the report.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            shown += "\n";
            ++i;
        } else if (c < 32 || c > 126) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        } else {
            shown += char(c);
        }
    }
    return shown;
}

// Where two writes part: the first line that differs in each.
std::string FirstDifference(const std::string& first, const std::string& second)
{
    // Meant for texts that differ. If one is the beginning of the other, the shorter side is
    // reported as "the end".
    const std::vector<std::string> a = Lines(first);
    const std::vector<std::string> b = Lines(second);
    size_t line = 0;
    while (line < a.size() && line < b.size() && a[line] == b[line])
        ++line;
    const auto at = [line](const std::vector<std::string>& lines) {
        return line < lines.size() ? "\"" + Shown(lines[line]) + "\"" : std::string("the end");
    };
    return "line " + std::to_string(line + 1) + ": " + at(a) + " became " + at(b);
}

// How one load ended: with a part, refused with a code, or with something else escaping. A loader
// that returns without a part and without raising leaves all three unset.
struct TLoad {
    TKRCountedPtr<TKFLeafPart> part;
    bool refused = false;
    KRErr code = KRNoErr;
    std::string escaped; // what left the load that is not a TKRException
    uint32_t milliseconds = 0;
};

TLoad Load(uint32_t type)
{
    TLoad load;
    // A steady clock, so a change of the system time during a load cannot look like a slow one.
    // Loads that raise are timed too.
    const auto start = std::chrono::steady_clock::now();
    try {
        KFLoadPartFromResource(type, kServedResourceID, &load.part, false);
    } catch (const TKRException& e) {
        load.refused = true;
        load.code = e.GetCode();
    } catch (const std::exception& e) {
        load.escaped = std::string("a std::exception (") + e.what() + ")";
    } catch (...) {
        load.escaped = "an exception of no known type";
    }
    load.milliseconds = uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - start)
                                     .count());
    // The loader may have set the part before it raised; a half-built tree is let go here and is
    // never written.
    if (load.refused || !load.escaped.empty())
        load.part = nullptr;
    return load;
}

// The tree written in the form and closed as the extractor closes it; empty when all
// went well, else what went wrong.
std::string WriteAndClose(TKRCountedPtr<TKFLeafPart>& part, TForm form, TWritten& out,
                          const char* which)
{
    std::string failure;
    {
        // Made outside the try block, so the tree is closed after the write whether or not that
        // raised.
        TPartCloser closer(part);
        try {
            out = Write(part, form);
        } catch (const TKRException& e) {
            failure = std::string(which) + " raised " + Hex(e.GetCode());
        } catch (...) {
            failure = std::string(which) + " raised an exception of no known type";
        }
    }
    // Let go only after closing, and before the caller counts the windows that are left.
    part = nullptr;
    return failure;
}

} // namespace

KRErr TRoundTripper::TServer::FindLostResource(uint32_t wantedType, int16_t id,
                                               TKRResourceHandle*& handle, bool)
{
    // Answers for one type and one id alone, so a mutant that names some other resource finds it
    // missing here.
    if (wantedType != type || id != kServedResourceID)
        return KRErrResourceNotFound;
    // An empty text is served as a null pointer with size 0, not as a failure: a mutant can lose
    // all its lines.
    void* data = text.empty() ? nullptr : KRAllocate(text.size());
    if (data)
        std::memcpy(data, text.data(), text.size());
    handle = new TKRResourceHandle(data, uint32_t(text.size()), id, type, true, nullptr);
    handle->SetLocalizedStrings(strings);
    return KRNoErr;
}

TRoundTripper::TRoundTripper(uint32_t timeBound)
    : fTimeBound(timeBound), fPreviousHandler(gKRLostResourceHandler)
{
    // The handler before it was saved in the initializer list above. Since the destructor puts
    // that one back, nested trippers must end in the reverse order of their making.
    gKRLostResourceHandler = &fServer;
}

TRoundTripper::~TRoundTripper() { gKRLostResourceHandler = fPreviousHandler; }

std::string TRoundTripper::Localize(uint32_t type, const std::string& text,
                                    TKRCountedPtr<TResourceStrings>& strings)
{
    fServer.type = type;
    fServer.text = text;
    // A plain record carries its strings itself; a table left from the record before must not be
    // served with it.
    fServer.strings = nullptr;
    TLoad load = Load(type);
    // A sample that does not load stays in its plain form with an empty table, so the lists in
    // RunMutations keep one entry for each sample.
    if (!load.part) {
        TResourceStrings::Create(strings);
        return text;
    }
    TWritten written;
    WriteAndClose(load.part, TForm::Localized, written, "writing");
    strings = written.strings;
    return written.text;
}

TRoundTrip TRoundTripper::Try(uint32_t type, const std::string& text, TResourceStrings* strings,
                              TForm form)
{
    TRoundTrip trip;
    // Later counts are compared with this one, not with zero, so windows that were listed already
    // are not blamed on the mutant.
    const uint32_t listedBefore = TKFBaseWindow::CountWindowList();
    // Every way out of a load is checked alike: in time, nothing escaped, no window left
    // listed once the tree (if any) is closed.
    const auto checked = [&](TLoad& load, const char* which) {
        // Noted before the checks, so a load that fails them still counts towards the slowest.
        trip.slowestLoad = std::max(trip.slowestLoad, load.milliseconds);
        if (!load.escaped.empty())
            trip.failure = std::string(which) + " let " + load.escaped + " escape";
        else if (load.milliseconds > fTimeBound)
            trip.failure =
                std::string(which) + " took " + std::to_string(load.milliseconds) + " ms";
        return trip.failure.empty();
    };
    const auto noWindowLeft = [&](const char* when) {
        const uint32_t listed = TKFBaseWindow::CountWindowList();
        if (listed == listedBefore)
            return true;
        trip.failure = std::to_string(listed) + " windows listed " + when + ", " +
                       std::to_string(listedBefore) + " before";
        // The next record starts from a clean list.
        KFClearWindowList();
        return false;
    };

    fServer.type = type;
    fServer.text = text;
    fServer.strings = strings;
    TLoad first = Load(type);
    if (!checked(first, "the load"))
        return trip;
    // An orderly refusal ends the trip without a failure, unless windows stay listed; noWindowLeft
    // records that in trip.failure itself, so its result is not needed here.
    if (first.refused) {
        trip.refused = true;
        trip.code = first.code;
        noWindowLeft("after the load was refused");
        return trip;
    }
    if (!first.part)
        return trip;
    trip.loaded = true;
    TWritten once;
    trip.failure = WriteAndClose(first.part, form, once, "the first write");
    if (!trip.failure.empty() || !noWindowLeft("after the loaded tree was closed"))
        return trip;
    trip.firstWrite = once.text;
    // A root that is not persistent (an adornment named by the record) writes nothing.
    if (once.text.empty())
        return trip;

    // The second load gets the first write and its strings, not the mutant. The mutant may hold
    // things the loader drops or puts right, so only the writer's own output can be expected to
    // come back unchanged.
    fServer.text = once.text;
    fServer.strings = once.strings;
    TLoad second = Load(type);
    if (!checked(second, "reading the first write"))
        return trip;
    // Unlike a mutant, text that the writer has just made has to load.
    if (!second.part) {
        trip.failure =
            "the first write does not read back (" +
            (second.refused ? "refused with " + Hex(second.code) : std::string("no part")) +
            "):\n" + Shown(once.text);
        noWindowLeft("after the first write was refused");
        return trip;
    }
    TWritten twice;
    trip.failure = WriteAndClose(second.part, form, twice, "the second write");
    if (!trip.failure.empty() || !noWindowLeft("after the tree read back was closed"))
        return trip;
    // The text is compared first, then the strings, because in the localized form a changed string
    // need not show in the text.
    if (twice.text != once.text)
        trip.failure = "the second write differs from the first at " +
                       FirstDifference(once.text, twice.text) + "; the first write:\n" +
                       Shown(once.text);
    else if (!SameStrings(once.strings, twice.strings))
        trip.failure = "the second write's strings differ from the first's";
    return trip;
}

TMutationReport RunMutations(const std::vector<KFPartRecordSample>& samples,
                             const TMutationOptions& options)
{
    TMutationReport report;
    report.seed = options.seed;
    TRoundTripper tripper(options.timeBound);
    std::vector<std::string> plain, localized;
    // plain, localized and strings all run parallel to samples: mutant.sample is the index into
    // each of them.
    std::vector<TKRCountedPtr<TResourceStrings>> strings(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        plain.push_back(samples[i].record);
        localized.push_back(
            tripper.Localize(samples[i].resourceType, samples[i].record, strings[i]));
    }
    const auto run = [&](const TMutant& mutant, TForm form, TResourceStrings* served) {
        const TRoundTrip trip =
            tripper.Try(samples[mutant.sample].resourceType, mutant.text, served, form);
        // Counted for each form, so loaded and refused together can reach twice the number of
        // mutants.
        report.loaded += trip.loaded;
        report.refused += trip.refused;
        report.slowestLoad = std::max(report.slowestLoad, trip.slowestLoad);
        if (!trip.failure.empty())
            report.failures.push_back({mutant, form, trip.failure});
    };
    // Comparing the distance keeps the loop right when the index wraps: first 4294967295 with
    // count 2 runs 4294967295 and 0, where first + count would be 1 and nothing would run.
    for (uint32_t index = options.first; index - options.first < options.count; ++index) {
        ++report.mutants;
        run(MakeMutant(options.seed, index, plain, options.anyDepth), TForm::Plain, nullptr);
        // The same seed and index pick the same sample, as the lists are equally long, but the
        // later draws depend on the text, so the two mutants can differ in their steps.
        const TMutant mutant = MakeMutant(options.seed, index, localized, options.anyDepth);
        // The table is served undamaged; just the text that goes with it is mutated.
        run(mutant, TForm::Localized, strings[mutant.sample]);
    }
    return report;
}

// Needs the samples the run was made with, since failures hold only an index into them. The first
// shown failures are described in full.
std::string TMutationReport::Describe(const std::vector<KFPartRecordSample>& samples,
                                      size_t shown) const
{
    std::string text = std::to_string(failures.size()) + " of " + std::to_string(mutants) +
                       " mutants failed (seed " + std::to_string(seed) + ")\n";
    // Every failure by index, so a long run's faults can each be made again.
    if (failures.size() > shown) {
        // At most 200, each with its form: 17p is the plain mutant of index 17 and 17l the
        // localized one.
        text += "the mutants that failed:";
        for (size_t i = 0; i < failures.size() && i < 200; ++i)
            text += " " + std::to_string(failures[i].mutant.index) +
                    (failures[i].form == TForm::Plain ? "p" : "l");
        text += failures.size() > 200 ? " ...\n" : "\n";
    }
    for (size_t i = 0; i < failures.size() && i < shown; ++i) {
        const TMutationFailure& f = failures[i];
        const std::string sample =
            f.mutant.sample < samples.size() ? samples[f.mutant.sample].className : "?";
        text += "seed " + std::to_string(f.mutant.seed) + ", mutant " +
                std::to_string(f.mutant.index) + " (" +
                (f.form == TForm::Plain ? "plain token text" : "the extractor's localized form") +
                ") of the record of " + sample + ": " + f.mutant.steps + "\n" + f.what +
                "\nthe mutant:\n" + Shown(f.mutant.text) + "\n";
    }
    return text;
}

} // namespace mutation
