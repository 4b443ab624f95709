/*
 * Collects debug output in one string through a sink that holds a pointer to the capture, and
 * answers questions about it from copies taken under the lock.
 */
#include "TestSupport/OutputCapture.hpp"

#include <utility>

namespace testsupport {

OutputCapture::OutputCapture()
{
    m_previous = SetDebugOutputSink([this](std::string_view text) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_text += text;
    });
}

OutputCapture::~OutputCapture()
{
    // Captures that overlap must end in reverse order, since each puts back the sink it found.
    SetDebugOutputSink(std::move(m_previous));
}

std::string OutputCapture::Text() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_text;
}

bool OutputCapture::Contains(std::string_view part) const
{
    return Text().find(part) != std::string::npos;
}

std::size_t OutputCapture::Count(std::string_view part) const
{
    const std::string text = Text();
    std::size_t n = 0;
    // Moving on by one character finds "aa" twice in "aaa".
    for (auto p = text.find(part); p != std::string::npos; p = text.find(part, p + 1))
        ++n;
    return n;
}

void OutputCapture::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_text.clear();
}

} // namespace testsupport
