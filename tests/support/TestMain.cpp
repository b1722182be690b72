// Entry of every test program: the platform layer starts as in the programs.
#include <gtest/gtest.h>

#include <clocale>

#include "KRPlatform.h"
#include "KRThreadLocal.h"

int main(int argc, char** argv)
{
    // Results must not depend on the machine's locale.
    std::setlocale(LC_ALL, "C");
    KRInitPlatform();
    KRInitMultiprocessing(false);
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    KRShutdownMultiprocessing();
    KRShutdownPlatform();
    return result;
}
