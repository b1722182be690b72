// Writes and reads back about 50 MB of records through the big-endian memory stream,
// beside a plain memcpy of the same bytes into a fresh buffer, for three kinds of
// record: mixed typed fields, the fixed-field records of the record field functions,
// and records of length-prefixed strings and text fields.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "KRBenchTiming.h"
#include "KRByteSwapStream.h"
#include "KRFixedString.h"
#include "KRMemMgr.h"
#include "KRRecordFields.h"

namespace {

constexpr int32_t kTargetBytes = 50 * 1024 * 1024;
constexpr int kRuns = 5;

using krbench::Median;
using krbench::Now;

// ---- mixed fields: a code, a short, a long, a flag, a double, a float, a colour
// channel, a char.

constexpr int32_t kMixedBytes = 4 + 2 + 4 + 1 + 8 + 4 + 2 + 1;

// The floating values come from tables and are summed by their bits: the emulated
// processor takes longer over a conversion between integer and floating point than
// the stream over a field, and the copy beside it has none.
const double kDoubles[8] = {0.5, -1.25, 3e10, 1.0 / 3, 0, -0.0, 1e-300, 6.02e23};
const float kFloats[8] = {1.5f, -2.0f, 3.25f, 1e-20f, 0, 7e30f, -0.5f, 100};

template <typename T> uint64_t BitsOf(T value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof value);
    return bits;
}

void WriteMixed(TKRiostream& s, int32_t i)
{
    s.WriteULong(0x53545223u).WriteShort(int16_t(i)).WriteLong(i * 7).WriteUChar(uint8_t(i));
    s.WriteDouble(kDoubles[i & 7]).WriteFloat(kFloats[i & 7]).WriteUShort(uint16_t(i * 3));
    s.WriteChar('x');
}

uint64_t ReadMixed(TKRiostream& s)
{
    uint32_t code = 0;
    int16_t sh = 0;
    int32_t l = 0;
    uint8_t flag = 0;
    double d = 0;
    float f = 0;
    uint16_t channel = 0;
    char c = 0;
    s.ReadULong(code).ReadShort(sh).ReadLong(l).ReadUChar(flag);
    s.ReadDouble(d).ReadFloat(f).ReadUShort(channel).ReadChar(c);
    return code + uint32_t(sh) + uint32_t(l) + flag + BitsOf(d) + BitsOf(f) + channel + c;
}

// ---- fixed-field records: a rectangle, a point and a colour through the record field
// functions.

constexpr int32_t kFixedBytes = 16 + 8 + 6;

void WriteFixed(TKRiostream& s, int32_t i)
{
    KRWriteRectFields(s, TKRRect{i, i + 1, i + 200, i + 100});
    KRWritePointFields(s, TKRPoint{i * 3, -i});
    KRWriteRGBColorFields(s, TKRColorRGB16{uint16_t(i), uint16_t(i * 5), 0xFFFF});
}

uint64_t ReadFixed(TKRiostream& s)
{
    TKRRect r{};
    TKRPoint p{};
    TKRColorRGB16 c{};
    KRReadRectFields(s, r);
    KRReadPointFields(s, p);
    KRReadRGBColorFields(s, c);
    return uint32_t(r.left + r.top + r.right + r.bottom) + uint32_t(p.x + p.y) + c.red + c.green +
           c.blue;
}

// ---- strings: window information (its title length-prefixed), a text style (its font
// name length-prefixed), a path with the 4-byte length and a 32-byte text field. One
// title in eight holds a character beyond ASCII, as localised titles do.

const char* const kTitles[] = {"Untitled",   "Tool Palette", "Layers",  "Caf\xC3\xA9 Menu",
                               "Properties", "Colors",       "Preview", "Document Window"};
const char* const kFonts[] = {"Geneva", "Chicago", "Helvetica", "Monaco"};

struct StringTexts {
    TKRString255 titles[8];
    TKRString1023 paths[4];
    TKRString31 names[4];
    TKRTextStyle styles[4];
    StringTexts()
    {
        for (int k = 0; k < 8; ++k)
            titles[k].SetCString(kTitles[k]);
        for (int k = 0; k < 4; ++k) {
            char path[64];
            std::snprintf(path, sizeof path, "Macintosh HD:Resources:Interface %d.rsrc", k);
            paths[k].SetCString(path);
            std::snprintf(path, sizeof path, "Panel %d", k);
            names[k].SetCString(path);
            styles[k].face = uint16_t(k);
            styles[k].size = uint16_t(9 + k);
            styles[k].fontName.SetCString(kFonts[k]);
        }
    }
};

void WriteStrings(TKRByteSwapStream& s, const StringTexts& t, int32_t i)
{
    // Window information in the order its reader takes it.
    s.WriteULong(0x646F6375u); // 'docu'
    for (int k = 0; k < 7; ++k)
        s.WriteUChar(uint8_t((i >> k) & 1));
    s.WriteText(t.titles[i & 7]);
    KRWriteRectFields(s, TKRRect{10, 20, 410, 320});
    s.WriteULong(1).WriteUChar(0).WriteULong(uint32_t(i)).WriteUChar(1);
    KRWriteTextStyleFields(s, t.styles[i & 3]);
    s.WriteText(t.paths[i & 3]);
    s.WriteFixedField(31, t.names[i & 3]);
}

struct StringTargets {
    TKRWindowInfo info;
    TKRTextStyle style;
    TKRString1023 path;
    TKRString31 name;
};

uint64_t ReadStrings(TKRByteSwapStream& s, StringTargets& t)
{
    KRReadWindowInfoFields(s, t.info);
    KRReadTextStyleFields(s, t.style);
    s.ReadText(t.path);
    s.ReadFixedField(31, t.name);
    return t.info.title.GetByteLength() + t.info.growState + t.style.face +
           t.style.fontName.GetByteLength() + t.path.GetByteLength() + t.name.GetByteLength();
}

struct Figures {
    int32_t bytes = 0;
    int32_t records = 0;
    double write = 0, read = 0, copy = 0;
    // Each run's time over the same run's copy: the machine's load changes less within
    // a run than between runs.
    double writeRatio = 0, readRatio = 0;
    // The same records written again over the bytes already there, beside a copy into
    // memory already touched: the fields' own cost, without growth and fresh pages.
    double rewrite = 0, touchedCopy = 0, rewriteRatio = 0;
};

// Each run writes the records into a new growable stream, reads them back from the
// start, writes them again over themselves, and copies the written bytes into a fresh
// block and then once more into the same block.
template <class Write, class Read>
bool Measure(int32_t records, Write write, Read read, Figures& figures, uint64_t& checksum)
{
    std::vector<double> writes, reads, copies, writeRatios, readRatios;
    std::vector<double> rewrites, touchedCopies, rewriteRatios;
    for (int run = 0; run < kRuns; ++run) {
        TKRByteSwapStream stream;
        // Record code reaches the stream through a reference whose class it does not
        // know: the compiler must not see the object and bind the calls.
        TKRByteSwapStream* volatile hidden = &stream;
        TKRByteSwapStream& out = *hidden;
        double t0 = Now();
        for (int32_t i = 0; i < records; ++i)
            write(out, i);
        double t1 = Now();
        const int32_t bytes = out.GetOffset();
        if (!out.IsClear()) {
            std::printf("write failed after %d bytes\n", int(bytes));
            return false;
        }
        out.Seek(0, 0);
        double t2 = Now();
        for (int32_t i = 0; i < records; ++i)
            checksum += read(out);
        double t3 = Now();
        if (!out.IsClear() || out.GetOffset() != bytes) {
            std::printf("read failed at %d of %d bytes\n", int(out.GetOffset()), int(bytes));
            return false;
        }
        out.Seek(0, 0);
        double t6 = Now();
        for (int32_t i = 0; i < records; ++i)
            write(out, i);
        double t7 = Now();
        if (!out.IsClear() || out.GetOffset() != bytes) {
            std::printf("rewrite failed at %d of %d bytes\n", int(out.GetOffset()), int(bytes));
            return false;
        }
        writes.push_back(t1 - t0);
        reads.push_back(t3 - t2);
        rewrites.push_back(t7 - t6);

        // The natural alternative: the same bytes copied into a fresh buffer.
        double t4 = Now();
        void* copy = KRAllocate(size_t(bytes));
        std::memcpy(copy, out.GetStart(), size_t(bytes));
        double t5 = Now();
        checksum += static_cast<uint8_t*>(copy)[bytes / 2];
        std::memcpy(copy, out.GetStart(), size_t(bytes));
        double t8 = Now();
        checksum += static_cast<uint8_t*>(copy)[bytes / 3];
        KRFree(copy);
        copies.push_back(t5 - t4);
        touchedCopies.push_back(t8 - t5);
        writeRatios.push_back((t1 - t0) / (t5 - t4));
        readRatios.push_back((t3 - t2) / (t5 - t4));
        rewriteRatios.push_back((t7 - t6) / (t8 - t5));
        figures.bytes = bytes;
    }
    figures.records = records;
    figures.write = Median(writes);
    figures.read = Median(reads);
    figures.copy = Median(copies);
    figures.writeRatio = Median(writeRatios);
    figures.readRatio = Median(readRatios);
    figures.rewrite = Median(rewrites);
    figures.touchedCopy = Median(touchedCopies);
    figures.rewriteRatio = Median(rewriteRatios);
    return true;
}

void Print(const char* name, const Figures& f)
{
    std::printf("%s: bytes %d records %d\n", name, int(f.bytes), int(f.records));
    std::printf("%s: stream write ms %.2f\n", name, f.write * 1000);
    std::printf("%s: stream read ms %.2f\n", name, f.read * 1000);
    std::printf("%s: memcpy ms %.2f\n", name, f.copy * 1000);
    std::printf("%s: write/memcpy ratio %.2f\n", name, f.writeRatio);
    std::printf("%s: read/memcpy ratio %.2f\n", name, f.readRatio);
    std::printf("%s: stream rewrite ms %.2f\n", name, f.rewrite * 1000);
    std::printf("%s: memcpy into touched memory ms %.2f\n", name, f.touchedCopy * 1000);
    std::printf("%s: rewrite/touched memcpy ratio %.2f\n", name, f.rewriteRatio);
}

// What the growth of a new stream costs by itself: the mixed records' bytes written
// 64 KB at a time, beside the same memcpy.
void MeasureGrowth(int32_t bytes, uint64_t& checksum)
{
    std::vector<uint8_t> source(size_t(bytes), 0x5A);
    std::vector<double> grows, copies, ratios;
    constexpr int32_t kChunk = 64 * 1024;
    for (int run = 0; run < kRuns; ++run) {
        TKRByteSwapStream out;
        double t0 = Now();
        for (int32_t at = 0; at < bytes; at += kChunk)
            out.Write(source.data() + at, bytes - at < kChunk ? bytes - at : kChunk);
        double t1 = Now();
        checksum += out.GetStart()[bytes / 2];
        grows.push_back(t1 - t0);
        double t2 = Now();
        void* copy = KRAllocate(size_t(bytes));
        std::memcpy(copy, source.data(), size_t(bytes));
        double t3 = Now();
        checksum += static_cast<uint8_t*>(copy)[bytes / 3];
        KRFree(copy);
        copies.push_back(t3 - t2);
        ratios.push_back((t1 - t0) / (t3 - t2));
    }
    const double g = Median(grows), c = Median(copies);
    std::printf("growth alone (64 KB writes): stream ms %.2f memcpy ms %.2f ratio %.2f\n", g * 1000,
                c * 1000, Median(ratios));
}

} // namespace

int main()
{
    uint64_t checksum = 0;
    Figures mixed, fixed, strings;
    if (!Measure(
            kTargetBytes / kMixedBytes, [](TKRByteSwapStream& s, int32_t i) { WriteMixed(s, i); },
            [](TKRByteSwapStream& s) { return ReadMixed(s); }, mixed, checksum))
        return 1;
    if (!Measure(
            kTargetBytes / kFixedBytes, [](TKRByteSwapStream& s, int32_t i) { WriteFixed(s, i); },
            [](TKRByteSwapStream& s) { return ReadFixed(s); }, fixed, checksum))
        return 1;
    StringTexts texts;
    StringTargets targets;
    // About 136 bytes a record.
    const int32_t stringRecords = kTargetBytes / 136;
    if (!Measure(
            stringRecords, [&](TKRByteSwapStream& s, int32_t i) { WriteStrings(s, texts, i); },
            [&](TKRByteSwapStream& s) { return ReadStrings(s, targets); }, strings, checksum))
        return 1;
    Print("mixed fields", mixed);
    Print("fixed-field records", fixed);
    Print("strings", strings);
    MeasureGrowth(mixed.bytes, checksum);
    std::printf("checksum %llu\n", static_cast<unsigned long long>(checksum));
    return 0;
}
