// The browser's registrations against their table: each name makes its class, and each
// default instance's record reads back and writes the same again in both forms.
#include <gtest/gtest.h>

#include <string>

#include "support/KFLibraryPartTables.h"

namespace {

TEST(BrowserPartTable, EveryNameMakesItsClassAndItsRecordReadsBackAsIt)
{
    KFCheckLibraryRegistrations(KFBrowserPartTable());
}

class BrowserPartTableRoundTrip : public ::testing::TestWithParam<bool> {};

TEST_P(BrowserPartTableRoundTrip, EveryRowsDefaultInstanceWritesReadsAndWritesTheSame)
{
    KFCheckLibraryRoundTrips(KFBrowserPartTable(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(BothForms, BrowserPartTableRoundTrip, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Editor" : "Extractor");
                         });

} // namespace
