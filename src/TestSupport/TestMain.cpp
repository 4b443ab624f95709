#include <cfenv>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Every thread of the program computes with round-toward-zero; tests see
    // the same arithmetic and the same printf/strtod results the program does.
    std::fesetround(FE_TOWARDZERO);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
