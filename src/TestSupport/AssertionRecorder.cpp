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

struct Report {
    std::string expression;
    std::string file;
};

std::vector<Report>& Store()
{
    static std::vector<Report> store;
    return store;
}

void Record(const char* expression, const char* file, int)
{
    std::lock_guard<std::mutex> guard(Lock());
    Store().push_back({expression, file});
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
    std::vector<std::string> expressions;
    for (const Report& report : Store())
        expressions.push_back(report.expression);
    return expressions;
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

std::vector<std::string> AssertionRecorder::TakeWithSource()
{
    std::lock_guard<std::mutex> guard(Lock());
    std::vector<std::string> reports;
    for (const Report& report : Store())
        reports.push_back(report.expression + " @ " + report.file);
    Store().clear();
    return reports;
}

} // namespace testsupport
