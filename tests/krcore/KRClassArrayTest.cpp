/*
 * Checks how the class array grows, builds and destroys its elements, and what it keeps when an
 * operation fails. The element type writes its life into one global log, and the tests compare
 * that log with the exact sequence they expect. The log and the switch for throwing copies are
 * shared by all tests, so the fixture resets both before each one. Filling an array clears the log
 * again, which leaves only the entries of the calls that follow.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KRClassArray.h"
#include "KRException.h"

namespace {

// Logs every construction, copy, assignment and destruction with its value.
std::vector<std::string> gLog;

struct TLogged {
    TLogged() : fValue(0) { gLog.push_back("new 0"); }
    // Building from an int logs nothing, so a test can make its own values without disturbing the
    // expected sequence. Their destruction is still logged.
    explicit TLogged(int v) : fValue(v) {}
    TLogged(const TLogged& o) : fValue(o.fValue)
    {
        // The throw comes before the log entry, so a failed copy leaves no "copy" line, and no
        // "delete" either because the object never came to exist.
        if (o.fValue == sThrowOnCopy)
            throw TKRException(KRErrFailed);
        gLog.push_back("copy " + std::to_string(fValue));
    }
    TLogged& operator=(const TLogged& o)
    {
        // Both values are logged before the old one is overwritten, which lets a test tell an
        // assigned element from a rebuilt one.
        gLog.push_back("assign " + std::to_string(o.fValue) + " over " + std::to_string(fValue));
        fValue = o.fValue;
        return *this;
    }
    ~TLogged() { gLog.push_back("delete " + std::to_string(fValue)); }

    // A copy of an element with this value throws. The tests hold values from 0 up, so -1 turns it
    // off.
    static int sThrowOnCopy;
    int fValue;
};
int TLogged::sThrowOnCopy = -1;

using Log = std::vector<std::string>;

class ClassArray : public testing::Test {
protected:
    void SetUp() override
    {
        gLog.clear();
        // A test that stops early could leave the switch set, and it would then reach the next
        // test.
        TLogged::sThrowOnCopy = -1;
    }
    // Fills with 1..n, then forgets what that logged.
    void Fill(TKRClassArray<TLogged>& a, int n)
    {
        for (int i = 1; i <= n; ++i) {
            TLogged v(i);
            a.Append(v);
        }
        gLog.clear();
    }
    static std::vector<int> Values(const TKRClassArray<TLogged>& a)
    {
        std::vector<int> v;
        for (uint32_t i = 0; i < a.GetCount(); ++i)
            v.push_back(a[i].fValue);
        return v;
    }
};

TEST_F(ClassArray, DefaultStateAndGrowth)
{
    TKRClassArray<TLogged> a;
    EXPECT_EQ(a.GetCount(), 0u);
    EXPECT_EQ(a.GetCapacity(), 0u);
    EXPECT_EQ(a.GetStorage(), nullptr);
    // The low part of the flags is a growth step of 0x20000 bytes counted in elements. A 4-byte
    // TLogged gives 0x8000, so the whole word is 0xA0008000.
    EXPECT_EQ(a.GetFlags(), 0xA0000000u | (0x20000 / sizeof(TLogged)));
    TKRClassArray<std::string> strings;
    EXPECT_EQ(strings.GetFlags() & KRArrayStepMask, 0x20000 / sizeof(std::string));
    a.AppendNew();
    EXPECT_EQ(a.GetCapacity(), 1u);
    Fill(a, 9);
    EXPECT_EQ(a.GetCount(), 10u);
    const uint32_t capacity = a.GetCapacity();
    while (a.GetCount() < a.GetCapacity())
        a.AppendNew();
    EXPECT_EQ(a.GetCount(), capacity);
    // The step depends on the current capacity, so it is read while the array is full and before
    // the append that uses it. A capacity of 10, for example, has a step of 10 / 5 + 1 = 3 and
    // grows to 13.
    const uint32_t step = a.GetGrowStep();
    a.AppendNew();
    EXPECT_EQ(a.GetCapacity(), capacity + step);
    EXPECT_EQ(step, capacity / 5 + 1);
}

TEST_F(ClassArray, ElementsAreBuiltAndDestroyedInOrder)
{
    {
        // The inner block ends the array's life before the last check of the log.
        TKRClassArray<TLogged> a;
        Fill(a, 3);
        ASSERT_TRUE(a.SetCount(5));
        EXPECT_EQ(gLog, (Log{"new 0", "copy 0", "copy 0", "delete 0"}))
            << "one temporary, copied into each new slot";
        gLog.clear();
        ASSERT_TRUE(a.SetCount(0));
        EXPECT_EQ(gLog, (Log{"delete 1", "delete 2", "delete 3", "delete 0", "delete 0"}));
        EXPECT_NE(a.GetStorage(), nullptr) << "SetCount keeps the buffer";
        Fill(a, 2);
        ASSERT_TRUE(a.SetCapacity(0));
        EXPECT_EQ(gLog, (Log{"delete 1", "delete 2"}));
        EXPECT_EQ(a.GetStorage(), nullptr);
        Fill(a, 4);
        // Elements 2 and 3 are destroyed and 4 moves down as plain memory, so an element type must
        // not depend on its own address.
        a.RemoveElements(1, 2);
        EXPECT_EQ(gLog, (Log{"delete 2", "delete 3"})) << "relocation runs no constructor";
        EXPECT_EQ(Values(a), (std::vector<int>{1, 4}));
        gLog.clear();
        // A count past the end is cut to what is there: only the element 4 goes.
        a.RemoveElements(1, 50);
        EXPECT_EQ(Values(a), (std::vector<int>{1}));
        gLog.clear();
    }
    EXPECT_EQ(gLog, (Log{"delete 1"})) << "the destructor empties the array";
}

TEST_F(ClassArray, InsertAtAndCopies)
{
    TKRClassArray<TLogged> a;
    Fill(a, 2);
    TLogged x(7);
    ASSERT_TRUE(a.InsertAt(2, x));
    EXPECT_EQ(gLog.back(), "copy 7");
    ASSERT_TRUE(a.InsertAt(0, x));
    EXPECT_EQ(Values(a), (std::vector<int>{7, 1, 2, 7}));
    gLog.clear();
    TLogged y(9);
    // Index 6 lies past the 4 elements. The array is first extended to 7 with copies of one
    // default temporary, then the last slot is assigned, hence three copies and one "assign 9 over
    // 0".
    ASSERT_TRUE(a.InsertAt(6, y));
    EXPECT_EQ(Values(a), (std::vector<int>{7, 1, 2, 7, 0, 0, 9}));
    EXPECT_EQ(gLog, (Log{"new 0", "copy 0", "copy 0", "copy 0", "delete 0", "assign 9 over 0"}));

    // An element of the array itself, appended while the buffer must grow.
    while (a.GetCount() < a.GetCapacity())
        a.AppendNew();
    // The argument refers into the buffer that this call has to enlarge, so its value must outlive
    // the move.
    ASSERT_TRUE(a.Append(a[0]));
    EXPECT_EQ(a[a.GetCount() - 1].fValue, 7);
    while (a.GetCount() < a.GetCapacity())
        a.AppendNew();
    const int before = a[a.GetCount() - 2].fValue;
    // Opening the gap at 0 also shifts the element the argument refers to. The expected value is
    // therefore saved beforehand.
    ASSERT_TRUE(a.InsertAt(0, a[a.GetCount() - 2]));
    EXPECT_EQ(a[0].fValue, before);

    gLog.clear();
    TKRClassArray<TLogged> b;
    Fill(b, 1);
    b = a;
    ASSERT_EQ(b.GetCount(), a.GetCount());
    const std::string assigned = "assign " + std::to_string(a[0].fValue) + " over 1";
    EXPECT_NE(std::find(gLog.begin(), gLog.end(), assigned), gLog.end())
        << "the existing element is assigned";
    EXPECT_EQ(std::find(gLog.begin(), gLog.end(), "delete 1"), gLog.end()) << "not rebuilt";
    EXPECT_EQ(Values(b), Values(a));
    TKRClassArray<TLogged> c(a);
    EXPECT_EQ(Values(c), Values(a));
    EXPECT_EQ(c.GetFlags(), a.GetFlags());
    gLog.clear();
    b = b;
    EXPECT_TRUE(gLog.empty());
    TLogged got;
    a.GetElem(3, got);
    EXPECT_EQ(got.fValue, 2) << "{x, 7, 1, 2, ...} after the insert at 0";
    a.SetElem(3, y);
    EXPECT_EQ(a[3].fValue, 9);
}

TEST_F(ClassArray, FailuresLeaveTheArrayAsItWas)
{
    TKRClassArray<TLogged> a;
    EXPECT_FALSE(a.Init(2, 1, 1));
    EXPECT_EQ(a.GetCount(), 0u);
    EXPECT_EQ(a.GetFlags() & KRArrayOwnsStorage, 0u);
    // The refused Init left the owning flag clear, so the array goes through a valid Init before
    // it is filled.
    ASSERT_TRUE(a.Init(0, 0, 1));
    Fill(a, 3);

    // A throwing copy: the elements built so far are destroyed, the count stays.
    TLogged::sThrowOnCopy = 0;
    // The default temporary holds 0, so the first copy into a new slot already throws.
    EXPECT_THROW(a.SetCount(6), TKRException);
    EXPECT_EQ(a.GetCount(), 3u);
    TLogged bad(0);
    EXPECT_THROW(a.InsertAt(1, bad), TKRException);
    EXPECT_EQ(Values(a), (std::vector<int>{1, 2, 3})) << "the gap was closed again";
    TLogged::sThrowOnCopy = -1;

    try {
        TKRClassArray<TLogged> huge;
        // With 4-byte elements this asks for 0x40000001 of them, or 0x100000004 bytes, which would
        // wrap to just 4 in 32 bits.
        huge.SetCapacity(0x80000000u / sizeof(TLogged) * 2 + 1);
        ADD_FAILURE() << "a wrapping byte size was accepted";
    } catch (const TKRException& e) {
        EXPECT_EQ(static_cast<uint32_t>(e.GetCode()), 0x80010002u);
    }
}

// Fixed storage is refused growth; AppendNew raises with its own line.
template <class T> struct TFixedClassArray : TKRClassArray<T> {
    // The base depends on T, so the inherited member is found only through this->.
    void MakeFixed() { this->fFlags |= KRArrayFixedStorage; }
};

TEST_F(ClassArray, AppendNewOnAFullFixedArrayThrows)
{
    TFixedClassArray<TLogged> a;
    // The one element fills the capacity of 1. This must happen before the storage is made fixed,
    // as it needs growth.
    Fill(a, 1);
    a.MakeFixed();
    EXPECT_FALSE(a.SetCapacity(4));
    EXPECT_TRUE(a.SetCapacity(1));
    try {
        a.AppendNew();
        ADD_FAILURE() << "no exception";
    } catch (const TKRException& e) {
        EXPECT_EQ(static_cast<uint32_t>(e.GetCode()), 0x80010002u);
        EXPECT_STREQ(e.GetSourceFile(), "krcore/publicapi/KRClassArray");
        // File and line are compared exactly, so changing what the raise records fails here.
        EXPECT_EQ(e.GetLine(), 965);
    }
    EXPECT_EQ(a.GetCount(), 1u);
    EXPECT_EQ(a.GetCapacity(), 1u);
    TLogged z(5);
    // Append reports the refusal by its result where AppendNew throws.
    EXPECT_FALSE(a.Append(z));
    a.FreeStorage();
    EXPECT_EQ(a.GetCount(), 0u);
    EXPECT_NE(a.GetStorage(), nullptr) << "fixed storage is kept";
    a.Swap(a); // same header: nothing changes
    EXPECT_NE(a.GetStorage(), nullptr);
    // The count is already 0, so no element is left to destroy. The storage must not be used after
    // this.
    KRFree(a.GetStorage()); // the fixed buffer is the owner's to give back
}

} // namespace
