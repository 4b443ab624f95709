#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"

// The OS wrapper and the platform task rows, once per test program.
class CanOSEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        OSWrapperInit();
        TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
    }
};

// Collects the debug output for one scope.
class CanDebugCapture {
public:
    CanDebugCapture()
    {
        previous_ = SetDebugOutputSink([this](std::string_view text) {
            std::lock_guard<std::mutex> guard(mutex_);
            text_ += text;
        });
    }
    ~CanDebugCapture() { SetDebugOutputSink(std::move(previous_)); }
    std::string All()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return text_;
    }
    std::size_t Count(std::string_view needle)
    {
        std::string all = All();
        std::size_t n = 0;
        for (auto p = all.find(needle); p != std::string::npos; p = all.find(needle, p + 1))
            ++n;
        return n;
    }

private:
    std::mutex mutex_;
    std::string text_;
    DebugOutputSink previous_;
};
