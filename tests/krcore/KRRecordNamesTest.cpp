// Records whose only texts are one name per entry ('DBoo', 'FTYP', 'TABS', 'movi'):
// the strings they hand out, take back and describe, side by side.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KRSharedRecords.h"
#include "KRSheetRecords.h"
#include "KRToolbarRecords.h"
#include "support/RecordTestSupport.h"

namespace krrecordnamestest {

using namespace records;

using TStringList = TKRClassArray<TKRDynamicString>;

// Keeps the order of the texts, one entry each. SetCString takes a C string, so a text with a zero
// byte inside would be cut there; the names used in these tests have none.
TStringList List(const std::vector<std::string>& texts)
{
    TStringList list;
    for (const std::string& text : texts)
        list.AppendNew()->SetCString(text.c_str());
    return list;
}

// One record kind seen through its name list: the record is made with entries named
// as given, and its names are read back.
struct NameListKind {
    const char* what;
    // The label DescribeStrings must give for each entry of this kind.
    const char* label;
    // The length DescribeStrings must report beside each label.
    uint32_t length;
    std::function<void(const std::vector<std::string>&)> make;
    std::function<std::vector<std::string>()> names;
    // With true the record's names go out into the list, with false the list's texts are taken
    // into the record.
    std::function<void(TStringList&, bool)> exchange;
    std::function<void(TStringList&, TKRArray<uint32_t>&)> describe;
};

// Hides the record type behind closures so that the tests can loop over unlike records. All four
// closures hold the same record through a shared_ptr: what make puts in is what names, exchange
// and describe see, and the record outlives this function. A copied NameListKind still refers to
// that same record. The member pointer says which field holds the named entries.
template <class R, class Entries, class Add>
NameListKind Kind(const char* what, const char* label, uint32_t length, Entries R::*entries,
                  Add add)
{
    auto record = std::make_shared<R>();
    NameListKind kind;
    kind.what = what;
    kind.label = label;
    kind.length = length;
    // Empties the entries first, because the record is reused from case to case and old names
    // would otherwise stay in front of the new ones.
    kind.make = [record, entries, add](const std::vector<std::string>& names) {
        ((*record).*entries).SetCount(0);
        for (size_t i = 0; i < names.size(); ++i)
            add(*record, uint32_t(i), names[i]);
    };
    // Reads the entries directly and not through ExchangeStrings, so an import can be checked
    // without leaning on the export.
    kind.names = [record, entries]() {
        std::vector<std::string> out;
        const Entries& list = (*record).*entries;
        for (uint32_t i = 0; i < list.GetCount(); ++i)
            out.push_back(list[i].name.GetCString());
        return out;
    };
    kind.exchange = [record](TStringList& strings, bool exportStrings) {
        record->ExchangeStrings(strings, exportStrings);
    };
    kind.describe = [record](TStringList& labels, TKRArray<uint32_t>& lengths) {
        record->DescribeStrings(labels, lengths);
    };
    return kind;
}

// Each call makes new records, so the tests share no state. Families and tabs are appended
// straight to an array, while the two file type kinds go through the list's own Add.
std::vector<NameListKind> Kinds()
{
    auto addFamily = [](TDBooResourceRecord& r, uint32_t, const std::string& name) {
        r.families.AppendNew()->name = name.c_str();
    };
    auto addTab = [](TTabsResourceRecord& r, uint32_t, const std::string& name) {
        r.tabs.AppendNew()->name = name.c_str();
    };
    // Distinct type codes, so the list keeps one entry per name.
    auto addType = [](TKRFileTypeList& list, uint32_t i, const std::string& name) {
        list.Add(TKRFileTypeRecord(Code("TYP0") + i, 0));
        // The new entry sits at i because make has emptied the list and adds the names in order.
        list[i].name = name.c_str();
    };
    return {
        Kind("DBoo", "Family Name:", 255, &TDBooResourceRecord::families, addFamily),
        Kind("FTYP", "File Type Name:", 31, &TFileTypeResourceRecord::list,
             [addType](TFileTypeResourceRecord& r, uint32_t i, const std::string& name) {
                 addType(r.list, i, name);
             }),
        Kind("TABS", "Tab Name:", 31, &TTabsResourceRecord::tabs, addTab),
        Kind("movi", "File Type Name:", 31, &TMoviResourceRecord::list,
             [addType](TMoviResourceRecord& r, uint32_t i, const std::string& name) {
                 addType(r.list, i, name);
             }),
    };
}

// Turns a thrown TKRException into its code, so success and refusal can be compared with one
// expected value. Other exceptions pass through.
KRErr ExchangeError(const NameListKind& kind, TStringList& strings, bool exportStrings)
{
    try {
        kind.exchange(strings, exportStrings);
    } catch (const TKRException& e) {
        return e.GetCode();
    }
    return KRNoErr;
}

TEST(RecordNameLists, ExportReplacesTheListWithTheNamesInOrder)
{
    for (const NameListKind& kind : Kinds()) {
        kind.make({"one", "two", "three"});
        // The old entry must be gone after the export, which replaces the list and does not append
        // to it.
        TStringList strings = List({"stale"});
        EXPECT_EQ(KRNoErr, ExchangeError(kind, strings, true)) << kind.what;
        EXPECT_EQ(Texts(strings), (std::vector<std::string>{"one", "two", "three"})) << kind.what;

        // The list still holds three names here, so a record without entries has to empty it.
        kind.make({});
        EXPECT_EQ(KRNoErr, ExchangeError(kind, strings, true)) << kind.what;
        EXPECT_EQ(strings.GetCount(), 0u) << kind.what;
    }
}

TEST(RecordNameLists, ImportTakesOneNamePerEntryAndIgnoresTheRest)
{
    struct Case {
        const char* what;
        std::vector<std::string> entries;
        std::vector<std::string> imported;
        KRErr code;
        // The record's names after the import; in the refused cases they equal the entries it
        // started with.
        std::vector<std::string> after;
    } cases[] = {
        {"exact", {"one", "two"}, {"uno", "dos"}, KRNoErr, {"uno", "dos"}},
        {"longer", {"one", "two"}, {"uno", "dos", "tres"}, KRNoErr, {"uno", "dos"}},
        // A list too short is refused before any name is taken.
        {"one short", {"one", "two"}, {"uno"}, KRErrIndexOutOfRange, {"one", "two"}},
        {"empty list", {"one"}, {}, KRErrIndexOutOfRange, {"one"}},
        {"no entries", {}, {}, KRNoErr, {}},
        {"no entries, some names", {}, {"uno"}, KRNoErr, {}},
    };
    for (const NameListKind& kind : Kinds()) {
        for (const Case& c : cases) {
            kind.make(c.entries);
            TStringList strings = List(c.imported);
            EXPECT_EQ(c.code, ExchangeError(kind, strings, false)) << kind.what << ": " << c.what;
            EXPECT_EQ(c.after, kind.names()) << kind.what << ": " << c.what;
            // Import only reads the list: in the "longer" case the unused "tres" is still there
            // afterwards.
            EXPECT_EQ(Texts(strings), c.imported) << kind.what << ": " << c.what;
        }
    }
}

TEST(RecordNameLists, DescribeGivesOneLabelPerEntry)
{
    for (const NameListKind& kind : Kinds()) {
        for (size_t count : {size_t(0), size_t(1), size_t(3)}) {
            kind.make(std::vector<std::string>(count, "name"));
            // Both outputs start with leftovers, two labels and one length, so even a count of 0
            // shows whether they were cleared. The leftover length 7 matches no kind's own length.
            TStringList labels = List({"stale", "stale"});
            TKRArray<uint32_t> lengths;
            lengths.Append(7);
            kind.describe(labels, lengths);
            EXPECT_EQ(Texts(labels), std::vector<std::string>(count, kind.label))
                << kind.what << ": " << count;
            // Labels and lengths belong together by index, so both must have one element per
            // entry.
            ASSERT_EQ(lengths.GetCount(), count) << kind.what;
            for (uint32_t i = 0; i < lengths.GetCount(); ++i)
                EXPECT_EQ(lengths[i], kind.length) << kind.what << ": " << i;
        }
    }
}

} // namespace krrecordnamestest
