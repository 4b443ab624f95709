#pragma once

#include <gtest/gtest.h>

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

