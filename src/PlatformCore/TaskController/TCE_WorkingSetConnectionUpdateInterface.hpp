#pragma once

#include <cstdint>
#include <memory>

class TCE_DeviceConfigurationDescription;

// Told on the task controller thread when a working set's pool becomes active
// or inactive and when a working set falls silent. The pool handed over is a
// read-only snapshot: it stays whole for as long as the receiver keeps the
// pointer, whatever the working set does with its pool afterwards.
class TCE_WorkingSetConnectionUpdateInterface {
public:
    virtual ~TCE_WorkingSetConnectionUpdateInterface() = default;

    // `taskState` points at a copy that is valid during the call only.
    virtual void OnPoolActivated(std::uint8_t nodeIndex, std::shared_ptr<const TCE_DeviceConfigurationDescription> pool,
                                 std::uint32_t* taskState)
    {
        (void)nodeIndex;
        (void)pool;
        (void)taskState;
    }
    virtual void OnWorkingSetLost(std::uint8_t nodeIndex) { (void)nodeIndex; }
    virtual void OnPoolDeactivated(std::uint8_t nodeIndex) { (void)nodeIndex; }
};
