#pragma once

#include "OSWrapper/DebugPrint.hpp"

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace testsupport {

// Takes the debug output for its own lifetime instead of stderr, from every
// thread, and gives the previous sink back when it ends. Tasks print from
// their own threads, hence the lock.
class OutputCapture {
public:
    OutputCapture();
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    // Everything printed so far, in order.
    std::string Text() const;
    bool Contains(std::string_view part) const;
    // How often a piece of text stands in the output (overlapping places count).
    std::size_t Count(std::string_view part) const;
    // Forgets what was printed so far, so a test can look at one step alone.
    void Clear();

private:
    mutable std::mutex m_lock;
    std::string m_text;
    DebugOutputSink m_previous;
};

} // namespace testsupport
