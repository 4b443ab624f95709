#include <cfenv>

#include <gtest/gtest.h>

#include "OSWrapper/Assert.hpp"

namespace {

// A failed check in the code under test is a test failure. The program's own
// handler stops the calling thread, which on a test's main thread would hang
// the test until its time-out; tests of that handler install it themselves.
void FailTheTest(const char* expression, const char* file, int line)
{
    ADD_FAILURE() << "Assertion Failed.  " << expression << "  File: " << file << ", Line  " << line;
}

}  // namespace

int main(int argc, char** argv)
{
    // Every thread of the program computes with round-toward-zero; tests see
    // the same arithmetic and the same printf/strtod results the program does.
    std::fesetround(FE_TOWARDZERO);
    SetAssertionHandler(&FailTheTest);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
