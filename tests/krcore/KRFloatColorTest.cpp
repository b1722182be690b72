/*
 * Checks that assigning a float color copies its components bit for bit and that self-assignment
 * keeps the values.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "KRFloatColor.h"

namespace {

TEST(KRFloatColor, AssignmentCopiesEveryComponent)
{
    TKRFloatColor a{0.25f, -1.5f, 3e-38f, 1.0f};
    TKRFloatColor b{0, 0, 0, 0};
    b = a;
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    TKRFloatColor& self = b;
    b = self;
    EXPECT_EQ(b.green, -1.5f);
    EXPECT_EQ(b.alpha, 1.0f);
}

} // namespace
