/*
 * Checks image-support helpers against in-memory streams and hand-built records: big-endian and
 * counted-text reads, the gamma table list, the allocation and release of ICC records, and the
 * marking of masked pixels. The reading tests pull bytes through small stream classes that can run
 * short or spoil the caller's buffer. The failure tests install an allocation hook or an
 * allocation counter for the length of a scope, and read the count before that scope closes.
 * Deleted texts are tallied in a static counter, which the tests that use it set to zero first.
 * The gamma test also borrows the global list head and puts it back to null.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KRDynamicString.h"
#include "KRMemMgr.h"
#include "KRMemMgrInternal.h"
#include "KRPixelBufferInfo.h"
#include "KRstrstream.h"
#include "sharedimplementation/ImageSupport.h"

namespace imagesupporttest {

using Bytes = std::vector<uint8_t>;

// A stream over the bytes (none at all when empty).
class ByteStream : public TKRstrstreamFromBuffer {
public:
    // The base is built before the member, so it takes its pointer and length while the parameter
    // still holds the bytes. Moving a vector hands over its heap block, so that pointer stays good
    // once fBytes owns it.
    explicit ByteStream(Bytes bytes)
        : TKRstrstreamFromBuffer(Storage(bytes), static_cast<int32_t>(bytes.size()), 0, 1),
          fBytes(std::move(bytes))
    {
    }

private:
    // An empty buffer stands for an empty stream: a zero length would mean "up to the
    // first zero byte".
    static void* Storage(Bytes& bytes)
    {
        static char none = 0;
        return bytes.empty() ? static_cast<void*>(&none) : bytes.data();
    }
    // Owns the bytes the base class reads from; changing or resizing it would pull the buffer from
    // under the stream.
    Bytes fBytes;
};

// Delivers what it holds and then writes over the rest of the caller's buffer, as a
// stream that stopped early may.
class ScribblingStream : public ByteStream {
public:
    using ByteStream::ByteStream;
    void Read(void* buffer, int32_t count) override
    {
        // GetLastCount tells how many bytes really arrived. If 2 of 4 came, the last two become
        // 0xEE, so a reader that trusts the whole buffer would make 0x0102EEEE of the bytes 01 02,
        // where the test wants 0x01020000.
        ByteStream::Read(buffer, count);
        const int32_t got = GetLastCount();
        std::memset(static_cast<uint8_t*>(buffer) + got, 0xEE, static_cast<size_t>(count - got));
    }
};

// A text that counts its deletions.
class CountedText : public TKRDynamicString {
public:
    explicit CountedText(const char* text) : TKRDynamicString(text) {}
    ~CountedText() override { ++deleted; }
    // Shared by all instances, so a test sets it to zero before it counts, and a deletion made
    // only to clean up counts too.
    static inline int deleted = 0;
};

std::string BytesOf(TKRString* text)
{
    // The length comes from the text and not from a terminator, so embedded zero bytes survive the
    // comparison. A null pointer gives "(null)", which keeps it apart from an empty text.
    return text ? std::string(text->GetBuffer(), text->GetByteLength()) : "(null)";
}

// Refuses every heap block above a megabyte while it lives: huge counts are attempted
// without taking the memory.
class RefuseHugeBlocks {
public:
    RefuseHugeBlocks()
    {
        // The limit is 1 << 20, or 1,048,576 bytes: a block of exactly that size still passes, one
        // byte more is refused. The lambda captures nothing, so it can serve as a plain function
        // pointer.
        KRSetAllocationHook(
            [](void*, std::size_t size, void*) -> int32_t { return size > (1u << 20) ? 2 : 0; },
            nullptr);
    }
    // Clears the hook instead of restoring an earlier one, so two of these must not be nested.
    ~RefuseHugeBlocks() { KRSetAllocationHook(nullptr, nullptr); }
};

// Counts the memory manager's allocations (failing the nth, 0 for none) while it lives.
class CountAllocations {
public:
    // Counting is meant to start anew with each instance: the tests compare Count with exact
    // numbers for a single call.
    explicit CountAllocations(uint32_t failAt = 0) { KRMemFailAllocationAt(failAt); }
    ~CountAllocations() { KRMemStopFailingAllocations(); }
    // The tests copy this out before the object goes, since its destructor ends the counting.
    uint32_t Count() const { return KRMemCountedAllocations(); }
};

TEST(ImageSupport, BigEndian32ReadsFourBytesAndZeroesWhatAShortReadLacks)
{
    // The first value is 1 * 256 + 2 = 258. Missing bytes count as zero at the low end, so 01 02
    // gives 0x01020000 and not 0x0102. Exactly four bytes leave atEnd false: the end is noticed by
    // a read that falls short, not by one that takes the last byte.
    const struct {
        Bytes bytes;
        uint32_t value;
        bool atEnd;
    } cases[] = {
        {{0x00, 0x00, 0x01, 0x02}, 258, false},
        {{0x12, 0x34, 0x56, 0x78, 0x9A}, 0x12345678, false},
        {{0xFF, 0xFF, 0xFF, 0xFE}, 0xFFFFFFFE, false},
        {{0x01, 0x02}, 0x01020000, true},
        {{0xAB}, 0xAB000000, true},
        {{}, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        ByteStream plain(c.bytes);
        EXPECT_EQ(KRReadBigEndian32(plain), c.value);
        EXPECT_EQ(plain.AtEnd(), c.atEnd);
        // The same bytes again, with the undelivered part of the buffer spoiled: the zeroes must
        // come from the reader, not from a buffer that was cleared before the read.
        ScribblingStream scribbling(c.bytes);
        EXPECT_EQ(KRReadBigEndian32(scribbling), c.value);
        EXPECT_EQ(scribbling.AtEnd(), c.atEnd);
    }
    // One read after the other.
    ByteStream two({0, 0, 0, 1, 0, 0, 0, 2});
    EXPECT_EQ(KRReadBigEndian32(two), 1u);
    EXPECT_EQ(KRReadBigEndian32(two), 2u);
}

TEST(ImageSupport, CountedTextReplacesTheTextWithTheBytesDelivered)
{
    CountedText::deleted = 0;
    {
        SCOPED_TRACE("n = 0: nothing read, the text kept");
        TKRString* text = new CountedText("old");
        // Kept to compare the address later: an equal text in a new object would not count as the
        // old one being kept.
        TKRString* const held = text;
        ByteStream stream({'a', 'b'});
        EXPECT_EQ(KRReadCountedText(stream, text, 0), KRNoErr);
        EXPECT_EQ(text, held);
        EXPECT_EQ(BytesOf(text), "old");
        EXPECT_EQ(stream.Tell(), 0);
        EXPECT_EQ(CountedText::deleted, 0);
        delete text;
        // The delete above raised the counter to 1; without this reset the next block would find 2
        // where it expects 1.
        CountedText::deleted = 0;
    }
    {
        SCOPED_TRACE("a whole read, zero bytes included");
        TKRString* text = new CountedText("old");
        ByteStream stream({'s', 'R', 'G', 'B', 0, 'x'});
        EXPECT_EQ(KRReadCountedText(stream, text, 5), KRNoErr);
        EXPECT_EQ(CountedText::deleted, 1);
        // The explicit length 5 keeps the zero byte in the expected string; built from the literal
        // alone it would end after "sRGB". The sixth byte, 'x', must stay unread in the stream.
        EXPECT_EQ(BytesOf(text), std::string("sRGB\0", 5));
        EXPECT_EQ(stream.Tell(), 5);
        EXPECT_FALSE(stream.AtEnd());
        delete text;
    }
    {
        SCOPED_TRACE("no text before");
        TKRString* text = nullptr;
        ByteStream stream({'a', 'b'});
        EXPECT_EQ(KRReadCountedText(stream, text, 2), KRNoErr);
        EXPECT_EQ(BytesOf(text), "ab");
        delete text;
    }
    for (bool scribbling : {false, true}) {
        SCOPED_TRACE(scribbling ? "a cut stream that writes over the rest" : "a cut stream");
        TKRString* text = nullptr;
        ScribblingStream scribbler({'a', 'b', 'c', 'd'});
        ByteStream plain({'a', 'b', 'c', 'd'});
        // Both streams are built on each pass and one is chosen through the common base, so the
        // same expectations cover the tidy and the scribbling short read.
        TKRiostream& stream = scribbling ? static_cast<TKRiostream&>(scribbler) : plain;
        // Asking for 10 bytes where 4 exist is no error: the text is cut to the 4 that came, and
        // none of the 0xEE filling may show up in it.
        EXPECT_EQ(KRReadCountedText(stream, text, 10), KRNoErr);
        EXPECT_EQ(BytesOf(text), "abcd");
        EXPECT_TRUE(stream.AtEnd());
        delete text;
        text = nullptr;
        ByteStream empty({});
        EXPECT_EQ(KRReadCountedText(empty, text, 3), KRNoErr);
        // A read that delivers nothing still makes a text. BytesOf would give "(null)" if the
        // pointer had stayed null.
        EXPECT_EQ(BytesOf(text), "");
        EXPECT_TRUE(empty.AtEnd());
        delete text;
    }
}

TEST(ImageSupport, CountedTextWithoutItsBlockReadsNothing)
{
    CountedText::deleted = 0;
    TKRString* text = new CountedText("old");
    TKRString* const held = text;
    // All three kinds of refusal below use this one stream and text, so the checks at the end hold
    // for the lot: nothing read, nothing deleted, nothing replaced.
    ByteStream stream({'a', 'b', 'c'});
    {
        // Past what one read can ask for: not even attempted.
        CountAllocations counting;
        // 0x80000000 is one more than INT32_MAX, and a stream's Read takes an int32_t count. The
        // count of 0 shows that the refusal comes before any allocation.
        EXPECT_EQ(KRReadCountedText(stream, text, 0x80000000u), KRErrOutOfMemory);
        EXPECT_EQ(KRReadCountedText(stream, text, 0xFFFFFFFFu), KRErrOutOfMemory);
        EXPECT_EQ(counting.Count(), 0u);
    }
    {
        RefuseHugeBlocks refusing;
        // This count still fits in an int32_t, so the block is really asked for, and the hook
        // turns it down.
        EXPECT_EQ(KRReadCountedText(stream, text, 0x7FFFFFF0u), KRErrOutOfMemory);
    }
    {
        // Allocation 1 is the block for the bytes. Its failure has to come before the read, or the
        // stream would have moved on.
        CountAllocations failing(1);
        EXPECT_EQ(KRReadCountedText(stream, text, 3), KRErrOutOfMemory);
    }
    EXPECT_EQ(text, held);
    EXPECT_EQ(BytesOf(text), "old");
    EXPECT_EQ(CountedText::deleted, 0);
    EXPECT_EQ(stream.Tell(), 0);
    delete text;
}

// Each allocation after the block failing in turn: the old text goes, and the new one
// is whole or null.
TEST(ImageSupport, CountedTextThatCannotBeMadeLeavesNull)
{
    bool sawNull = false;
    // Starts at 2 because a failing first allocation is the case of the test before. There is no
    // fixed upper bound: the loop ends at the first round that needs fewer allocations than
    // failAt.
    for (uint32_t failAt = 2;; ++failAt) {
        SCOPED_TRACE(failAt);
        CountedText::deleted = 0;
        TKRString* text = new CountedText("old");
        ByteStream stream({'a', 'b', 'c'});
        uint32_t made;
        KRErr status;
        {
            CountAllocations failing(failAt);
            status = KRReadCountedText(stream, text, 3);
            made = failing.Count();
        }
        // The status stays KRNoErr even when no text could be made, so a caller has to look at the
        // pointer too. The bytes are consumed and the old text is gone in either case.
        EXPECT_EQ(status, KRNoErr);
        EXPECT_EQ(CountedText::deleted, 1);
        EXPECT_EQ(stream.Tell(), 3);
        if (!text)
            sawNull = true;
        else
            EXPECT_EQ(BytesOf(text), "abc");
        delete text;
        // Fewer allocations than failAt means the planned failure never came. If a call made 3,
        // the round with failAt 4 would end here, and that undisturbed round must have produced a
        // text.
        if (made < failAt) {
            EXPECT_NE(text, nullptr);
            break;
        }
    }
    // Without this the test would also pass if no failing allocation ever led to a null text.
    EXPECT_TRUE(sawNull);
}

TEST(ImageSupport, GammaTablesUnlinkFromAnyPlaceOfTheList)
{
    const struct {
        int unlinked; // 0, 1, 2; 3 is a table the list does not hold
        std::vector<float> left;
    } cases[] = {
        {0, {1.8f, 2.2f}},
        {1, {1.0f, 2.2f}},
        {2, {1.0f, 1.8f}},
        {3, {1.0f, 1.8f, 2.2f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unlinked);
        // The first three are chained by hand and the fourth stays outside. The chain ends at
        // tables[2], whose next is not set here, so the constructor has to leave it null.
        TKRGammaTable tables[4] = {TKRGammaTable(1.0f), TKRGammaTable(1.8f), TKRGammaTable(2.2f),
                                   TKRGammaTable(3.0f)};
        tables[0].next = &tables[1];
        tables[1].next = &tables[2];
        gGammaTables = &tables[0];
        tables[c.unlinked].Unlink();
        std::vector<float> left;
        // The bound of 5 ends the walk if unlinking ever made a ring; a sound list has three
        // tables at most.
        for (TKRGammaTable* t = gGammaTables; t && left.size() < 5; t = t->next)
            left.push_back(t->gamma);
        EXPECT_EQ(left, c.left);
        // Holds for the table outside the list as well, whose next was null from the start.
        EXPECT_EQ(tables[c.unlinked].next, nullptr);
        // The tables live on the stack of this pass, so the global head must not outlast them.
        gGammaTables = nullptr;
    }
    // The last table of the list goes and leaves it empty.
    TKRGammaTable only(2.2f);
    gGammaTables = &only;
    only.Unlink();
    EXPECT_EQ(gGammaTables, nullptr);
}

TEST(ImageSupport, AProfileSequenceGetsItsSixArrays)
{
    TKRICCProfileSequence record;
    ASSERT_EQ(KRAllocateProfileSequence(record, 3), KRNoErr);
    EXPECT_EQ(record.count, 3);
    ASSERT_NE(record.manufacturers, nullptr);
    ASSERT_NE(record.models, nullptr);
    ASSERT_NE(record.attributes, nullptr);
    ASSERT_NE(record.technologies, nullptr);
    ASSERT_NE(record.manufacturerDescriptions, nullptr);
    ASSERT_NE(record.modelDescriptions, nullptr);
    // Three entries of 8 bytes make 24, three of 4 bytes make 12. The test asks for at least that
    // much, since a block may be larger than requested.
    EXPECT_GE(KRGetBlockSize(record.attributes), 24u);
    EXPECT_GE(KRGetBlockSize(record.manufacturers), 12u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(record.manufacturerDescriptions[i], nullptr);
        EXPECT_EQ(record.modelDescriptions[i], nullptr);
    }
    // Freeing sets the count and the pointers back, which lets the same record be allocated again
    // below.
    KRFreeProfileSequence(record);
    EXPECT_EQ(record.count, 0);
    EXPECT_EQ(record.manufacturers, nullptr);
    EXPECT_EQ(record.modelDescriptions, nullptr);

    // No entries: no arrays and no failure.
    ASSERT_EQ(KRAllocateProfileSequence(record, 0), KRNoErr);
    EXPECT_EQ(record.manufacturers, nullptr);
    EXPECT_EQ(record.attributes, nullptr);
}

// The nth of the six arrays failing: all six are attempted, the others stay made.
TEST(ImageSupport, AProfileSequenceAttemptsEveryArray)
{
    for (uint32_t failAt = 1; failAt <= 6; ++failAt) {
        SCOPED_TRACE(failAt);
        TKRICCProfileSequence record;
        KRErr status;
        uint32_t attempts;
        {
            CountAllocations failing(failAt);
            status = KRAllocateProfileSequence(record, 4);
            attempts = failing.Count();
        }
        EXPECT_EQ(status, KRErrOutOfMemory);
        EXPECT_EQ(attempts, 6u);
        // The count is set in spite of the failure, so it does not show that the arrays exist; the
        // status does.
        EXPECT_EQ(record.count, 4);
        const void* arrays[6] = {record.manufacturers,
                                 record.models,
                                 record.attributes,
                                 record.technologies,
                                 record.manufacturerDescriptions,
                                 record.modelDescriptions};
        // The list follows the order of allocation, counted from 0 here and from 1 in failAt:
        // failAt 3 must leave attributes null and the other five set.
        for (uint32_t i = 0; i < 6; ++i)
            EXPECT_EQ(arrays[i] == nullptr, i + 1 == failAt) << "array " << i;
        // Runs with one of the six pointers null, so freeing has to cope with a partly built
        // record.
        KRFreeProfileSequence(record);
    }
}

// The nth of the three arrays failing: the ones after it are not attempted.
TEST(ImageSupport, AScreeningStopsAtItsFirstFailure)
{
    TKRICCScreening whole;
    ASSERT_EQ(KRAllocateScreening(whole, 2), KRNoErr);
    EXPECT_EQ(whole.count, 2);
    EXPECT_NE(whole.frequencies, nullptr);
    EXPECT_NE(whole.angles, nullptr);
    EXPECT_NE(whole.spotShapes, nullptr);
    KRFreeScreening(whole);
    EXPECT_EQ(whole.frequencies, nullptr);

    for (uint32_t failAt = 1; failAt <= 3; ++failAt) {
        SCOPED_TRACE(failAt);
        TKRICCScreening record;
        KRErr status;
        uint32_t attempts;
        {
            CountAllocations failing(failAt);
            status = KRAllocateScreening(record, 5);
            attempts = failing.Count();
        }
        EXPECT_EQ(status, KRErrOutOfMemory);
        EXPECT_EQ(attempts, failAt);
        EXPECT_EQ(record.count, 5);
        const void* arrays[3] = {record.frequencies, record.angles, record.spotShapes};
        // With failAt 2 only frequencies is set: angles failed and spotShapes was never tried. In
        // the profile sequence the later arrays would still have been made.
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(arrays[i] != nullptr, i + 1 < failAt) << "array " << i;
        KRFreeScreening(record);
    }
}

// Counts whose arrays would wrap in 32 bits, or negative ones, allocate nothing; the
// largest counts that fit are attempted.
TEST(ImageSupport, CountsTheArraysCannotHoldAreRefused)
{
    // The widest sequence entry takes 8 bytes: 0x20000000 * 8 is 2^32 and wraps, while 0x1FFFFFFF
    // * 8 = 0xFFFFFFF8 still fits. Screening entries take 4, so its limit lies at 0x3FFFFFFF, with
    // 0x40000000 * 4 the first product to wrap.
    const struct {
        int32_t n;
        bool sequenceAttempted, screeningAttempted;
    } cases[] = {
        {-1, false, false},        {INT32_MIN, false, false},  {0x20000000, false, true},
        {0x1FFFFFFF, true, true},  {0x40000000, false, false}, {0x3FFFFFFF, false, true},
        {INT32_MAX, false, false},
    };
    RefuseHugeBlocks refusing;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        TKRICCProfileSequence sequence;
        TKRICCScreening screening;
        uint32_t sequenceAttempts, screeningAttempts;
        {
            CountAllocations counting;
            // The status is the same whether the count was turned down beforehand or the hook
            // refused the block; only the number of attempts tells the two apart.
            EXPECT_EQ(KRAllocateProfileSequence(sequence, c.n), KRErrOutOfMemory);
            sequenceAttempts = counting.Count();
        }
        {
            CountAllocations counting;
            EXPECT_EQ(KRAllocateScreening(screening, c.n), KRErrOutOfMemory);
            screeningAttempts = counting.Count();
        }
        // An attempted sequence tries all six arrays although each is refused; a screening gives
        // up after its first.
        EXPECT_EQ(sequenceAttempts, c.sequenceAttempted ? 6u : 0u);
        EXPECT_EQ(screeningAttempts, c.screeningAttempted ? 1u : 0u);
        EXPECT_EQ(sequence.count, c.sequenceAttempted ? c.n : 0);
        EXPECT_EQ(screening.count, c.screeningAttempted ? c.n : 0);
        EXPECT_EQ(sequence.manufacturers, nullptr);
        EXPECT_EQ(sequence.attributes, nullptr);
        EXPECT_EQ(screening.frequencies, nullptr);
        KRFreeProfileSequence(sequence);
        KRFreeScreening(screening);
    }
}

TEST(ImageSupport, ReleasingCRDInfoDeletesTheTextsThatAreThere)
{
    CountedText::deleted = 0;
    // Three texts are set and the other names keep the null they start with, so releasing has to
    // skip null entries.
    TKRICCCRDInfo record;
    record.productName = new CountedText("printer");
    record.intentNames[1] = new CountedText("relative");
    record.intentNames[3] = new CountedText("absolute");
    KRReleaseCRDInfo(record);
    EXPECT_EQ(CountedText::deleted, 3);
    EXPECT_EQ(record.productName, nullptr);
    for (TKRString* name : record.intentNames)
        EXPECT_EQ(name, nullptr);
    // Nothing left to delete a second time.
    KRReleaseCRDInfo(record);
    EXPECT_EQ(CountedText::deleted, 3);
}

TKRPixelBufferInfo Buffer(void* base, uint32_t rowBytes, int32_t width, int32_t height)
{
    // The braces zero the fields that are not set below.
    TKRPixelBufferInfo info{};
    info.base = base;
    info.rowBytes = rowBytes;
    info.width = width;
    info.height = height;
    return info;
}

// Four different bytes, so a write that touches only part of a word shows up in the comparison.
constexpr uint32_t kUnmarked = 0x11223344;
constexpr uint32_t kGuardWord = 0xDEADBEEF;

TEST(ImageSupport, MaskedPixelsAreMarkedRowByRow)
{
    // A 3 x 2 mask of 5 row bytes over a destination of 14 row bytes, which moves by 16.
    const uint8_t mask[10] = {1, 0, 255, 9, 9, 0, 7, 0, 9, 9};
    // With 14 row bytes taken literally, the second row would start inside word 3; stepping by 16
    // puts it at word 4. Mask byte 5 * 1 + 1 = 6 holds 7, so pixel (1, 1) marks word 4 * 1 + 1 =
    // 5. The 9s lie past the mask's width of 3 and must mark nothing.
    const struct {
        const char* why;
        uint32_t rowBytes;
        int32_t width, height;
    } cases[] = {
        {"row bytes 14 step 16", 14, 3, 2},
        {"row bytes 16 step 16", 16, 3, 2},
        {"a smaller destination bounds the marking", 16, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Two 16-byte rows of four words, a guard row after them.
        std::vector<uint32_t> destination(12, kUnmarked);
        for (int i = 8; i < 12; ++i)
            destination[i] = kGuardWord;
        // Buffer takes a plain void*, hence the cast. The mask is a const object, so the marking
        // may only read it.
        KRMarkMaskedPixels(Buffer(const_cast<uint8_t*>(mask), 5, 3, 2),
                           Buffer(destination.data(), c.rowBytes, c.width, c.height));
        std::vector<uint32_t> expected(destination.size(), kUnmarked);
        for (int i = 8; i < 12; ++i)
            expected[i] = kGuardWord;
        // Both sizes bound the loops. The 2 x 1 destination leaves just word 0 marked, as mask
        // column 1 is zero and column 2 lies outside.
        for (int y = 0; y < 2 && y < c.height; ++y)
            for (int x = 0; x < 3 && x < c.width; ++x)
                if (mask[5 * y + x])
                    expected[4 * y + x] = 0x000000FF;
        EXPECT_EQ(destination, expected);
    }
}

} // namespace imagesupporttest
