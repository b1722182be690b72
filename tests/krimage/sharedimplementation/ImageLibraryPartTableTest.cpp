// The image library's registrations against their table: each name makes its class, and each
// default instance's record reads back and writes the same again in both forms.
#include <gtest/gtest.h>

#include <string>

#include "support/KFLibraryPartTables.h"

namespace {

TEST(ImageLibraryPartTable, EveryNameMakesItsClassAndItsRecordReadsBackAsIt)
{
    KFCheckLibraryRegistrations(KFImageLibraryPartTable());
}

class ImageLibraryPartTableRoundTrip : public ::testing::TestWithParam<bool> {};

TEST_P(ImageLibraryPartTableRoundTrip, EveryRowsDefaultInstanceWritesReadsAndWritesTheSame)
{
    KFCheckLibraryRoundTrips(KFImageLibraryPartTable(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(BothForms, ImageLibraryPartTableRoundTrip, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Editor" : "Extractor");
                         });

} // namespace
