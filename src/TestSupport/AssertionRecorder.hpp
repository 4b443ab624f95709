#pragma once

#include "OSWrapper/Assert.hpp"

#include <string>
#include <vector>

namespace testsupport {

// Collects the expressions of the failed checks reported while it is alive,
// from any thread, so that a test can see which report a fault produced and
// what the caller did after the check returned. Outside such a scope every
// report fails the test. The handler is a plain function, so the record is one
// for the program: have one recorder at a time.
class AssertionRecorder {
public:
    AssertionRecorder();
    ~AssertionRecorder();
    AssertionRecorder(const AssertionRecorder&) = delete;
    AssertionRecorder& operator=(const AssertionRecorder&) = delete;

    // In the order they were reported.
    std::vector<std::string> Expressions() const;
    bool Saw(const std::string& expression) const;
    bool Empty() const;
    void Clear();
    // Each report as "expression @ file", in order, forgetting them: for a
    // test that checks which source a report came from, one step at a time.
    std::vector<std::string> TakeWithSource();

private:
    AssertionHandler m_previous;
};

} // namespace testsupport
