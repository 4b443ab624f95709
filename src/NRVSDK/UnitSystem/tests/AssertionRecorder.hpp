/*
 * Installs a static handler for the lifetime of the object and gathers the reported expressions in
 * one store shared by the whole process. Nested recorders must end in reverse order, and the end
 * of an inner one also empties what the outer one has gathered.
 */
#pragma once

#include "OSWrapper/Assert.hpp"

#include <mutex>
#include <string>
#include <vector>

// Collects the expressions reported through the assertion facility while in
// scope, so tests can check which report a fault produced.
class AssertionRecorder {
public:
    AssertionRecorder() { m_previous = SetAssertionHandler(&Record); }
    ~AssertionRecorder()
    {
        // The old handler returns first, so nothing new is recorded here once the store is
        // cleared.
        SetAssertionHandler(m_previous);
        std::lock_guard<std::mutex> lock(Mutex());
        Store().clear();
    }

    std::vector<std::string> Expressions() const
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Store();
    }
    bool Saw(const std::string& expression) const
    {
        // Expressions() locks and returns a copy; holding the non-recursive mutex around this call
        // would deadlock.
        for (const auto& e : Expressions())
            if (e == expression)
                return true;
        return false;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Store().clear();
    }

private:
    // A function-local static is created on first use and needs no definition in a source file.
    static std::mutex& Mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& Store()
    {
        static std::vector<std::string> s;
        return s;
    }
    static void Record(const char* expression, const char*, int)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Store().push_back(expression);
    }

    AssertionHandler m_previous;
};
