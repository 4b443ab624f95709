#include "TestSupport/ToolCommandLine.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "TimerService/TimerService.hpp"

namespace testsupport {

bool ToolNumber(const char* text, unsigned long max, unsigned long* out)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 0);
    if (end == text || *end != '\0' || value > max)
        return false;
    *out = value;
    return true;
}

bool ToolBusOption(int argc, char** argv, int& i, CANControllerConfig& controller)
{
    if (i < argc && std::strcmp(argv[i], "--udp") == 0 && i + 4 < argc) {
        unsigned long v[4];
        for (int k = 0; k < 4; ++k)
            if (!ToolNumber(argv[i + 1 + k], 65535, &v[k]))
                return false;
        controller.backend = CanBackendKind::UdpBridge;
        controller.udp[0] = {std::uint16_t(v[0]), std::uint16_t(v[1])};
        controller.udp[1] = {std::uint16_t(v[2]), std::uint16_t(v[3])};
        i += 5;
        return true;
    }
    if (i < argc && std::strcmp(argv[i], "--socketcan") == 0 && i + 2 < argc) {
        controller.backend = CanBackendKind::SocketCan;
        controller.interfaces[0] = argv[i + 1];
        controller.interfaces[1] = argv[i + 2];
        i += 3;
        return true;
    }
    return false;
}

bool ToolStartPlatform()
{
    OSWrapperInit();
    TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
    if (TimerServiceInit() != 0) {
        std::printf("start: FAILED (timer service)\n");
        return false;
    }
    return true;
}

ToolPlatformStop::~ToolPlatformStop() { TimerServiceExit(); }

}  // namespace testsupport
