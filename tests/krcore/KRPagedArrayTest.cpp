/*
 * Checks a paged array of integers built from a count, the index bits, the page shift and a fill
 * flag. A page holds 2^shift elements, and two parallel tables of 2^(bits - shift) entries hold
 * the page objects and their storage. Append makes a page when the count reaches its first slot,
 * and RemoveLast lets it go when that slot empties. A copy shares the pages by reference count but
 * keeps its own element count. CodeOf and PageCount turn the outcome of a call and the state of
 * the tables into plain numbers for the tests.
 */
#include <gtest/gtest.h>

#include "KRException.h"
#include "KRPagedArray.h"

namespace {

using Words = TKRPagedArray<int32_t>;

// Gives back the code of the raised exception, or 0 when nothing was raised. The body is a plain
// function pointer, so the lambdas passed in must not capture; the array comes in by reference,
// and the caller can inspect what the call left behind.
KRErr CodeOf(void (*body)(Words&), Words& a)
{
    try {
        body(a);
    } catch (const TKRException& e) {
        return e.GetCode();
    }
    return 0;
}

// Pages present, from the two tables, which must agree entry by entry.
int PageCount(const Words& a)
{
    int pages = 0;
    for (uint32_t p = 0; p < a.GetPages().GetCount(); ++p) {
        const bool present = a.GetPages()[p] != nullptr;
        EXPECT_EQ(present, a.GetPageStorage()[p] != nullptr) << p;
        if (present) {
            EXPECT_EQ(a.GetPages()[p]->GetStorage(), a.GetPageStorage()[p]) << p;
        }
        pages += present;
    }
    return pages;
}

TEST(PagedArray, EmptyArrayHasFullTablesAndNoPages)
{
    Words a(0, 20, 10, 1);
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.GetPageMask(), 1023u);
    // 20 - 10 = 10 bits choose the page, so both tables have their 1024 entries, all null, before
    // the first page exists.
    EXPECT_EQ(a.GetPages().GetCount(), 1024u);
    EXPECT_EQ(a.GetPageStorage().GetCount(), 1024u);
    EXPECT_EQ(PageCount(a), 0);
    a.Append(55);
    EXPECT_EQ(a.GetCount(), 1);
    EXPECT_EQ(PageCount(a), 1);
    ASSERT_NE(a.GetPageStorage()[0], nullptr);
    EXPECT_EQ(a.GetPageStorage()[0][0], 55);
    EXPECT_EQ(a.GetPages()[0]->GetCount(), 1024);
    EXPECT_EQ(a.GetPages()[0]->GetRefCount(), 1u);
}

// Element i sits at slot i & mask of page i >> shift.
TEST(PagedArray, ElementsLieByPageAndSlot)
{
    Words a(0, 6, 2, 1); // 64 elements in 16 pages of 4
    for (int32_t i = 0; i < 23; ++i)
        a.Append(100 + i);
    // At four to a page, 23 elements end with index 22 in slot 2 of page 5, which leaves slot 3
    // unused.
    EXPECT_EQ(PageCount(a), 6);
    for (int32_t i = 0; i < 23; ++i) {
        EXPECT_EQ(a.GetPageStorage()[i >> 2][i & 3], 100 + i) << i;
        EXPECT_EQ(a[i], 100 + i) << i;
    }
    // The unused slots of the last page are the zero fill.
    EXPECT_EQ(a.GetPageStorage()[5][3], 0);
}

TEST(PagedArray, PageBoundariesCreateAndReleasePages)
{
    Words a(0, 20, 10, 1);
    for (int32_t i = 0; i < 1024; ++i)
        a.Append(i);
    EXPECT_EQ(PageCount(a), 1);
    a.Append(1024);
    EXPECT_EQ(PageCount(a), 2);
    EXPECT_EQ(a.GetPageStorage()[1][0], 1024);
    // This second reference keeps page 1 alive after the array drops it, so its count can still be
    // read below.
    TKRCountedPtr<Words::Page> page1(a.GetPages()[1]);
    EXPECT_EQ(page1->GetRefCount(), 2u);
    a.RemoveLast();
    EXPECT_EQ(a.GetCount(), 1024);
    EXPECT_EQ(PageCount(a), 1);
    EXPECT_EQ(page1->GetRefCount(), 1u) << "the array let go of page 1";
    // Removing inside a page keeps it; the removed element is not cleared.
    a.RemoveLast();
    EXPECT_EQ(PageCount(a), 1);
    EXPECT_EQ(a.GetPageStorage()[0][1023], 1023);
    a.Append(-5);
    EXPECT_EQ(a[1023], -5);
}

TEST(PagedArray, InitialCountBuildsItsPages)
{
    struct Case {
        int32_t count;
        int pages;
    };
    // The page count is the element count rounded up to whole pages: 1500 needs two, while 1024
    // fills one exactly and gets no spare.
    for (const Case& c :
         {Case{1, 1}, Case{1024, 1}, Case{1025, 2}, Case{1500, 2}, Case{2048, 2}, Case{3000, 3}}) {
        Words a(c.count, 20, 10, 1);
        EXPECT_EQ(a.GetCount(), c.count);
        EXPECT_EQ(PageCount(a), c.pages) << c.count;
        int nonzero = 0;
        for (int32_t i = 0; i < c.count; ++i)
            nonzero += a[i] != 0;
        EXPECT_EQ(nonzero, 0) << c.count;
    }
}

TEST(PagedArray, ElementsNeverMoveWhileTheArrayGrows)
{
    Words a(0, 20, 10, 0);
    a.Append(1);
    // Growth adds pages and leaves the filled ones in place, so a pointer to an element holds
    // across the five pages that 5000 elements need.
    const int32_t* first = &a[0];
    for (int32_t i = 1; i < 5000; ++i)
        a.Append(i + 1);
    EXPECT_EQ(&a[0], first);
    EXPECT_EQ(*first, 1);
    EXPECT_EQ(a[4999], 5000);
}

TEST(PagedArray, CopySharesPagesButNotTheCount)
{
    Words source(0, 20, 10, 1);
    for (int32_t i = 0; i < 1030; ++i)
        source.Append(i);
    Words copy(source);
    EXPECT_EQ(copy.GetCount(), 1030);
    EXPECT_EQ(copy.GetPageShift(), 10u);
    EXPECT_EQ(copy.GetZeroFill(), 1);
    EXPECT_EQ(copy.GetPageStorage()[1], source.GetPageStorage()[1]);
    EXPECT_EQ(source.GetPages()[0]->GetRefCount(), 2u);

    copy.GetPageStorage()[0][3] = 333;
    EXPECT_EQ(source[3], 333);

    TKRCountedPtr<Words::Page> page1(source.GetPages()[1]);
    EXPECT_EQ(page1->GetRefCount(), 3u);
    // Of 1030 elements six lie in page 1, so the sixth removal empties it for the copy, whose
    // reference goes: three become two.
    for (int i = 0; i < 6; ++i)
        copy.RemoveLast();
    EXPECT_EQ(copy.GetCount(), 1024);
    EXPECT_EQ(source.GetCount(), 1030);
    EXPECT_EQ(page1->GetRefCount(), 2u) << "the source still holds page 1";
    EXPECT_EQ(source[1029], 1029);
}

// A full table and an empty array refuse further growth and shrinking without
// touching anything.
TEST(PagedArray, AppendPastTheTableAndRemoveFromEmptyFail)
{
    Words full(0, 3, 1, 1); // 8 elements in 4 pages of 2
    for (int32_t i = 0; i < 8; ++i)
        full.Append(i + 1);
    // Index 8 would fall in page 8 >> 1 = 4, and the table ends at entry 3.
    EXPECT_EQ(CodeOf([](Words& a) { a.Append(99); }, full), KRErrIndexOutOfRange);
    EXPECT_EQ(full.GetCount(), 8);
    EXPECT_EQ(PageCount(full), 4);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(full[i], i + 1);

    Words empty(0, 3, 1, 1);
    EXPECT_EQ(CodeOf([](Words& a) { a.RemoveLast(); }, empty), KRErrIndexOutOfRange);
    EXPECT_EQ(empty.GetCount(), 0);
    EXPECT_EQ(PageCount(empty), 0);
    empty.Append(4);
    empty.RemoveLast();
    EXPECT_EQ(CodeOf([](Words& a) { a.RemoveLast(); }, empty), KRErrIndexOutOfRange);
    EXPECT_EQ(PageCount(empty), 0);

    // A single-page geometry: all bits in the page.
    Words one(0, 2, 2, 1);
    for (int32_t i = 0; i < 4; ++i)
        one.Append(i);
    EXPECT_EQ(CodeOf([](Words& a) { a.Append(4); }, one), KRErrIndexOutOfRange);
    EXPECT_EQ(one.GetCount(), 4);
}

TEST(PagedArray, ConstructionRefusesImpossibleGeometries)
{
    struct Case {
        int32_t count;
        uint32_t bits;
        uint32_t shift;
        KRErr code;
    };
    // Three bits allow eight elements, so a count of 9 is refused and 8 is accepted. A shift above
    // the bits, or 32 bits, is a bad parameter instead, while zero bits with shift zero is a valid
    // array of at most one element.
    const Case cases[] = {
        {-1, 20, 10, KRErrIndexOutOfRange},
        {9, 3, 1, KRErrIndexOutOfRange},
        {INT32_MIN, 20, 10, KRErrIndexOutOfRange},
        {0, 3, 4, KRErrBadParameter},
        {0, 32, 10, KRErrBadParameter},
        {8, 3, 1, 0},
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        KRErr code = 0;
        try {
            Words a(c.count, c.bits, c.shift, 1);
            EXPECT_EQ(a.GetCount(), c.count);
        } catch (const TKRException& e) {
            code = e.GetCode();
        }
        EXPECT_EQ(code, c.code) << c.count << " " << c.bits << " " << c.shift;
    }
}

} // namespace

namespace {

int32_t RejectEverything(void*, std::size_t, void*) { return 2; }

// Pages of 1024 eight-byte elements come from the heap, which the hook can refuse:
// the failed Append raises the memory error and leaves the array as it was.
TEST(PagedArray, AFailedPageLeavesTheCountAlone)
{
    TKRPagedArray<int64_t> a(0, 20, 10, 1);
    for (int32_t i = 0; i < 1024; ++i)
        a.Append(i);
    KRSetAllocationHook(RejectEverything, nullptr);
    KRErr code = 0;
    try {
        a.Append(1024);
    } catch (const TKRException& e) {
        code = e.GetCode();
    }
    // The hook has to come off here because the second Append(1024) below needs a real page. The
    // catch above lets the test reach this line after the expected exception.
    KRSetAllocationHook(nullptr, nullptr);
    EXPECT_EQ(code, KRErrOutOfMemory);
    EXPECT_EQ(a.GetCount(), 1024);
    EXPECT_EQ(a.GetPages()[1], nullptr);
    EXPECT_EQ(a.GetPageStorage()[1], nullptr);
    a.Append(1024);
    EXPECT_EQ(a.GetCount(), 1025);
    EXPECT_EQ(a[1024], 1024);
}

} // namespace
