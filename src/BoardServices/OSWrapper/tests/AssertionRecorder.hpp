#pragma once

#include "OSWrapper/Assert.hpp"

#include <mutex>
#include <string>
#include <vector>

// Installs a handler that records failed checks and returns, so a test sees
// what a caller does after a check fails.
class AssertionRecorder {
public:
    AssertionRecorder() { previous_ = SetAssertionHandler(&Record); }
    ~AssertionRecorder()
    {
        SetAssertionHandler(previous_);
        std::lock_guard<std::mutex> guard(Mutex());
        Expressions().clear();
    }
    static std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> guard(Mutex());
        auto taken = std::move(Expressions());
        Expressions().clear();
        return taken;
    }

private:
    static void Record(const char* expression, const char* file, int)
    {
        std::lock_guard<std::mutex> guard(Mutex());
        Expressions().push_back(std::string(expression) + " @ " + file);
    }
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<std::string>& Expressions()
    {
        static std::vector<std::string> expressions;
        return expressions;
    }
    AssertionHandler previous_;
};
