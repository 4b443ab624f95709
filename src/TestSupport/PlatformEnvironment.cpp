#include "TestSupport/PlatformEnvironment.hpp"

#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"

namespace testsupport {

void PlatformEnvironment::SetUp()
{
    OSWrapperInit();
    TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
}

} // namespace testsupport
