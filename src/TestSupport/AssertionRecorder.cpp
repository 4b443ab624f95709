#include "TestSupport/AssertionRecorder.hpp"

#include <algorithm>
#include <mutex>

namespace testsupport {

namespace {

std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

std::vector<std::string>& Store()
{
    static std::vector<std::string> store;
    return store;
}

void Record(const char* expression, const char*, int)
{
    std::lock_guard<std::mutex> guard(Lock());
    Store().emplace_back(expression);
}

} // namespace

AssertionRecorder::AssertionRecorder()
{
    m_previous = SetAssertionHandler(&Record);
}

AssertionRecorder::~AssertionRecorder()
{
    SetAssertionHandler(m_previous);
    Clear();
}

std::vector<std::string> AssertionRecorder::Expressions() const
{
    std::lock_guard<std::mutex> guard(Lock());
    return Store();
}

bool AssertionRecorder::Saw(const std::string& expression) const
{
    const std::vector<std::string> seen = Expressions();
    return std::find(seen.begin(), seen.end(), expression) != seen.end();
}

bool AssertionRecorder::Empty() const
{
    return Expressions().empty();
}

void AssertionRecorder::Clear()
{
    std::lock_guard<std::mutex> guard(Lock());
    Store().clear();
}

} // namespace testsupport
