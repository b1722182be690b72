// The memory report: the pools class by class, a global summary, then the map of the
// process's address space. Everything is first recorded into a sink whose storage
// comes straight from virtual memory, then written to the stream: a stream that
// allocates (or frees) while it writes can then neither add nor give back a page
// under the walk.
#include <cstring>

#include "KRErrors.h"
#include "KRException.h"
#include "KRMemMgrInternal.h"
#include "KRPlatform.h"
#include "KRiostream.h"

namespace {

// An append-only list of typed items that WriteTo replays in order. Text is kept as a pointer and
// not copied, so every string must outlive the sink, as literals and static arrays do. Copying is
// forbidden because two sinks would free the same storage.
class TKRMemReportSink {
public:
    TKRMemReportSink() = default;
    TKRMemReportSink(const TKRMemReportSink&) = delete;
    TKRMemReportSink& operator=(const TKRMemReportSink&) = delete;
    ~TKRMemReportSink()
    {
        if (fItems)
            KRPlatformVirtualFree(fItems, fCapacity * sizeof(Item));
    }

    // The assignment fills the new slot, then the comma yields the sink for chaining. The slot
    // must be filled before the next Add, which may move the storage.
    TKRMemReportSink& operator<<(const char* text) { return Add(Item::kText).text = text, *this; }
    TKRMemReportSink& operator<<(int32_t value) { return Add(Item::kSigned).s = value, *this; }
    TKRMemReportSink& operator<<(uint32_t value) { return Add(Item::kUnsigned).u = value, *this; }
    TKRMemReportSink& operator<<(double value) { return Add(Item::kDouble).d = value, *this; }
    void AddByte(char byte) { Add(Item::kByte).byte = byte; }

    // Runs after the recording is finished, so no class lock taken for the walk is still held
    // while the stream works.
    void WriteTo(TKRiostream& stream) const
    {
        for (std::size_t i = 0; i < fCount; ++i) {
            const Item& item = fItems[i];
            switch (item.kind) {
            case Item::kText:
                stream.Write(item.text, static_cast<int32_t>(std::strlen(item.text)));
                break;
            case Item::kSigned:
                stream.WriteSigned(item.s);
                break;
            case Item::kUnsigned:
                stream.WriteUnsigned(item.u);
                break;
            case Item::kDouble:
                stream.WriteDoubleText(item.d);
                break;
            case Item::kByte:
                stream.Write(&item.byte, 1);
                break;
            }
        }
    }

private:
    // The kind tells which union member is valid. Items are plain data, which lets Grow move them
    // with memcpy.
    struct Item {
        enum Kind : uint32_t { kText, kSigned, kUnsigned, kDouble, kByte } kind;
        union {
            const char* text;
            int32_t s;
            uint32_t u;
            double d;
            char byte;
        };
    };

    // The slot is returned with its kind set; the caller fills the value.
    Item& Add(Item::Kind kind)
    {
        if (fCount == fCapacity)
            Grow();
        Item& item = fItems[fCount++];
        item.kind = kind;
        return item;
    }

    // Starts with 4096 items and doubles from there: 8192, 16384 and so on. The new storage is
    // obtained before the old is released, so a failure throws and leaves the recorded items
    // intact.
    void Grow()
    {
        const std::size_t capacity = fCapacity ? fCapacity * 2 : 4096;
        auto* items = static_cast<Item*>(KRPlatformVirtualAllocate(capacity * sizeof(Item)));
        if (!items)
            throw TKRException(KRErrOutOfMemory);
        if (fItems) {
            std::memcpy(items, fItems, fCount * sizeof(Item));
            KRPlatformVirtualFree(fItems, fCapacity * sizeof(Item));
        }
        fItems = items;
        fCapacity = capacity;
    }

    Item* fItems = nullptr;
    std::size_t fCount = 0;
    std::size_t fCapacity = 0;
};

// Holds one class's lock for a scope. Recording can throw when the sink cannot grow, and the
// destructor then still releases the lock. Outside thread-safe mode there is no section and
// nothing is entered.
class TKRClassLock {
public:
    explicit TKRClassLock(int c)
        : fSection(KRMemGetClassLocks() ? KRMemGetClassLocks()[c] : nullptr)
    {
        if (fSection)
            KREnterCriticalSection(fSection);
    }
    ~TKRClassLock()
    {
        if (fSection)
            KRLeaveCriticalSection(fSection);
    }
    TKRClassLock(const TKRClassLock&) = delete;
    TKRClassLock& operator=(const TKRClassLock&) = delete;

private:
    KRCriticalSection* fSection;
};

// X is a block in use, an underscore a free one, and = a tag that is none of the known values.
char BlockMark(uint8_t tag)
{
    switch (tag) {
    case KRHeapBlockInUse:
    case KRPoolBlockInUse:
        return 'X';
    case KRHeapBlockFree:
    case KRPoolBlockFree:
        return '_';
    default:
        return '=';
    }
}

// Walks the pages class by class and records a map of blocks for each page in use, a summary for
// each class that has pages, and the totals at the end.
void RecordPools(const KRMemMgr* m, TKRMemReportSink& out)
{
    const int32_t pageSize = static_cast<int32_t>(KRMemPageSize);
    int32_t usableTotal = 0, usedTotal = 0, sizeTotal = 0, pageTotal = 0, emptyTotal = 0;
    for (int c = 0; c < m->classCount; ++c) {
        // Taken anew for each class, so the figures agree within a class, while other classes may
        // change during the report.
        TKRClassLock lock(c);
        if (!m->firstPage[c])
            continue;
        out << "Pool: " << int32_t(c) << "\n";
        const int32_t blockSize = m->blockSize[c];
        int32_t pages = 0, usedSum = 0, blockSum = 0, trailingSum = 0;
        for (const KRMemMgrBlock* page = m->firstPage[c]; page; page = page->next) {
            ++pages;
            // An empty page counts as a page but adds no blocks, so the usage and the usable
            // memory cover only pages with blocks in use.
            if (page->inUse <= 0)
                continue;
            out << "\t\tSub blocks: \n\t\t\t";
            const int count = KRMemBlocksPerPage(page->blockSize);
            const int stride = page->blockSize + static_cast<int>(KRMemBlockHeaderSize);
            const auto* first = reinterpret_cast<const uint8_t*>(page->firstBlock);
            int32_t blocks = 0, trailing = 0;
            for (int k = 0; k < count; ++k) {
                // The tag is the first byte of a block's header, so stepping by the stride from
                // the first block reads one tag per block.
                const char mark = BlockMark(first[k * stride]);
                out.AddByte(mark);
                ++blocks;
                if (blocks % 100 == 0)
                    out << "\n\t\t\t";
                // Counts the blocks after the last one in use: the marks X_X__ give 2. Each X sets
                // the count back to 0.
                trailing = mark == 'X' ? 0 : trailing + 1;
            }
            // Whole percent, rounded down: 3 blocks in use out of 8 print as 37%. The divisor is
            // not 0, because a page has at least one block.
            out << "\n\t\t"
                << "Usage: " << page->inUse * 100 / blocks << "%"
                << "\n";
            usedSum += page->inUse;
            blockSum += blocks;
            trailingSum += trailing;
        }
        // Every page of the class is empty, so the percentages below would divide by 0. The pages
        // are added to the unused total only in this case; an empty page in a class that is
        // otherwise in use is not.
        if (blockSum < 1) {
            out << "Summary for pool: " << int32_t(c) << "\n"
                << "UNUSED BLOCKS in pool:" << pages << "\n\n";
            emptyTotal += pages;
        } else {
            out << "\n"
                << "Summary for pool: " << int32_t(c) << "\n"
                << "Data Size:    " << blockSize << "\n"
                << "Usage:        " << usedSum * 100 / blockSum << "%"
                << "\n"
                << "Usable mem:   " << blockSize * blockSum << " bytes\n"
                << "Used mem:     " << blockSize * usedSum << " bytes\n"
                << "Free at ends: " << trailingSum * 100 / blockSum << "%\n"
                << "Blocks Size:  " << pageSize << "\n\n\n";
        }
        usableTotal += blockSize * blockSum;
        usedTotal += blockSize * usedSum;
        sizeTotal += pages * pageSize;
        pageTotal += pages;
    }

    static const char kStars[] = "**************************************************"
                                 "****************************************";
    static_assert(sizeof(kStars) == 91, "a line of 90 asterisks");
    // With no pool block ever used the ratio has no value; report 0 rather than 0/0.
    const double efficiency =
        usableTotal > 0 ? double(usedTotal) / double(usableTotal) * 100.0 : 0.0;
    // The sizes are whole Ko with the remainder dropped, so 2047 bytes print as 1. The total size
    // counts full pages, headers and empty pages included, plus the manager itself.
    out << "\n\n\n"
        << kStars << "\n"
        << "Global summary\n"
        << "Usable mem in KRMemMgr: " << usableTotal / 1024 << " Ko\n"
        << "Used mem in KRMemMgr:   " << usedTotal / 1024 << " Ko\n"
        << "KRMemMgr efficiency:    " << efficiency << "%\n"
        << "\n"
        << "KRMemMgr total size:    "
        << (static_cast<uint32_t>(sizeTotal) + uint32_t(sizeof(KRMemMgr))) / 1024u << " Ko\n"
        << "KRMemMgrBlock count:    " << pageTotal << "\n"
        << "Unused KRMemMgrBlock:   " << emptyTotal << "\n"
        << "\n";
}

// Asks for the region at address 0 and then for the one at each region's end, until the query
// returns false. Each region becomes one line with its start, end, size, state, type and
// protection.
void RecordRegions(TKRMemReportSink& out, KRRegionQuery query)
{
    static const struct {
        uint32_t bit;
        const char* word;
    } kProtections[] = {
        {KRProtectReadOnly, "r"},           {KRProtectReadWrite, "rw"},
        {KRProtectWriteCopy, "rw+"},        {KRProtectExecute, "x"},
        {KRProtectExecuteRead, "xr"},       {KRProtectExecuteReadWrite, "xrw+"},
        {KRProtectGuard, "(GUARD)"},        {KRProtectNoAccess, "*no access*"},
        {KRProtectNoCache, "[Not cached]"},
    };
    uintptr_t address = 0;
    KRMemoryRegion region;
    while (query(address, &region)) {
        const uintptr_t end = region.base + region.size;
        out << "Range, " << static_cast<int32_t>(region.base) << ", " << static_cast<int32_t>(end)
            << ", " << static_cast<uint32_t>(region.size) << ", ";
        switch (region.state) {
        case KRRegionCommitted:
            out << "committed";
            break;
        case KRRegionReserved:
            out << "reserved";
            break;
        case KRRegionFree:
            out << "freed";
            break;
        default:
            out << "**UNDEF**";
            break;
        }
        out << ",  ";
        switch (region.type) {
        case KRRegionPrivate:
            out << "private";
            break;
        case KRRegionMapped:
            out << "mapped";
            break;
        case KRRegionImage:
            out << "image";
            break;
        default:
            out << "?";
            break;
        }
        out << ",  ";
        bool any = false;
        // Every bit that is set adds its word, in table order, so a guarded read-write region
        // shows as rw(GUARD).
        for (const auto& p : kProtections) {
            if (region.protection & p.bit) {
                out << p.word;
                any = true;
            }
        }
        // An asterisk stands for a protection value with none of the listed bits.
        if (!any)
            out << "*";
        out << "\n";
        // A region that does not move the address forward (or wraps) would never end.
        if (end <= address || end <= region.base)
            break;
        address = end;
    }
}

} // namespace

// The whole walk is finished before the first byte reaches the stream. If the sink runs out of
// memory, the exception comes before anything is written.
void KRMemWritePoolReport(const KRMemMgr* m, TKRiostream& stream)
{
    TKRMemReportSink sink;
    RecordPools(m, sink);
    sink.WriteTo(stream);
}

// The regions come from the given query, so the map can be produced from any source that follows
// the same protocol; WriteReport passes the platform's own.
void KRMemWriteRegionMap(TKRiostream& stream, KRRegionQuery query)
{
    TKRMemReportSink sink;
    RecordRegions(sink, query);
    sink.WriteTo(stream);
}

// Each part uses its own sink, so the storage of the pool report is already released when the walk
// over the address space begins.
void KRMemMgr::WriteReport(TKRiostream& stream) const
{
    KRMemWritePoolReport(this, stream);
    KRMemWriteRegionMap(stream, KRPlatformQueryRegion);
}

// Looks at the manager without creating one, so asking for a report allocates no manager. If none
// exists yet, nothing is written, not even the region map.
void KRWriteMemoryReport(TKRiostream& stream)
{
    if (const KRMemMgr* m = KRMemPeekManager())
        m->WriteReport(stream);
}
