// The listing tool's text: one line per resource in type order, then index order.
#include <gtest/gtest.h>

#include <string>

#include "ResourceListing.h"
#include "SiftonTestSupport.h"

using namespace sifton;

namespace {

// Each test builds a resource file, has SiftonListResources fill a string from it and compares the
// whole text, so column widths, order and placeholders are all pinned together.
class ResourceListing : public ExtractionFixture {};

TEST_F(ResourceListing, OneLinePerResourceWithTypeIdAttributesSizeAndName)
{
    ResourceFileBuilder b;
    b.AddNamed(::FourCC("STR#"), 128, "Greetings", {0, 2, 1, 'A', 1, 'B'}, 0x20);
    b.Add(::FourCC("PICT"), -2, std::vector<uint8_t>(1234, 7), 0x08);
    b.Add(::FourCC("STR#"), 129, {0, 0});
    // The \x01 cannot be printed, so the listing shows this type as 'Ab. ', its trailing space
    // kept.
    b.Add(::FourCC("Ab\x01 "), 0, {});
    WriteInput(b);
    std::string listing;
    ASSERT_EQ(KRNoErr, SiftonListResources(Input().c_str(), listing));
    // 'STR#' 129 was added after 'PICT' but is listed beside 128: types keep the order they first
    // appeared in.
    EXPECT_EQ("Foo.rsr: 4 resources\n"
              "type       id  attr      size  name\n"
              "'STR#'    128  0x20         6  \"Greetings\"\n"
              "'STR#'    129  0x00         2  -\n"
              "'PICT'     -2  0x08      1234  -\n"
              "'Ab. '      0  0x00         0  -\n",
              listing);
}

TEST_F(ResourceListing, AnEmptyFileHasTheHeadingAloneAndAMissingOneItsError)
{
    ResourceFileBuilder b;
    WriteInput(b);
    std::string listing;
    ASSERT_EQ(KRNoErr, SiftonListResources(Input().c_str(), listing));
    EXPECT_EQ("Foo.rsr: 0 resources\n", listing);
    // The string still holds the heading from the call before, so the check below shows that a
    // failed call empties it.
    EXPECT_EQ(KRErrFileNotFound, SiftonListResources((tmp / "none.rsr").c_str(), listing));
    EXPECT_EQ("", listing);
}

} // namespace
