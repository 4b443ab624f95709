#pragma once

#include <cstdint>

#include "DisplayServices/DisplaySrvcVI.hpp"
#include "IdentificationResponder/IdentificationResponder.hpp"
#include "VIAPI/VIConnection.hpp"

class DisplaySrvcVIObjectPool;

// What the display services client claims with, from the network settings
// of the internal CAN function "DisplayServices".
struct DisplaySrvcVISettings {
    virtual ~DisplaySrvcVISettings() = default;
    std::uint8_t valid = 1;
    std::uint8_t preferredAddress = 0;
    std::uint8_t canBus = 0;
    std::uint64_t name = 0;
    std::uint8_t preferredAddressCopy = 0;
    std::uint32_t claimedAddress = 0;
};

// The terminal client of the operator's user interface: it claims its
// address, sends the application's pool to the display's own terminal and
// keeps it there until the client engine stops.
class DisplayServicesTask {
public:
    DisplayServicesTask() = default;
    DisplayServicesTask(const DisplayServicesTask&) = delete;
    DisplayServicesTask& operator=(const DisplayServicesTask&) = delete;

    IdentificationResponder& GetResponder() { return m_responder; }
    DisplaySrvcVI& GetClient() { return m_client; }
    VIConnection& GetConnection() { return m_connection; }

private:
    // First, as on the device: it answers for the node while the client lives.
    IdentificationResponder m_responder;
    DisplaySrvcVI m_client;
    VIConnection m_connection;
};

// Sets the component's ENABLED flag and spawns "tDispSvc". 0, or 81 when
// the thread could not be started.
std::uint32_t StartDisplayServicesTask();
void DisplayServicesTaskBody(void* argument);

// The running task, null while none runs.
DisplayServicesTask* TheDisplayServicesTask();
const DisplaySrvcVISettings& TheDisplaySrvcVISettings();

// The pool, for any task. Acquire waits until the pool has been sent and no
// one else holds it; it returns nothing before the task has started and once
// it has ended (waiters wake then). Release after every Acquire, also when
// it returned nothing.
DisplaySrvcVIObjectPool* AcquireDisplayPool();
void ReleaseDisplayPool();
// A quit was asked for: a pool not yet on the terminal is not waited for
// any more; those waiting and those to come get nothing.
void DisplayServicesQuitRequested();

// Loads "CormiraKX3.iop" and sends it, then its language part (in the
// terminal's language) with End of Object Pool, then its VT+ file.
void DisplayServicesSendPool(DisplaySrvcVI& client, DisplaySrvcVIObjectPool& pool);

// The older display's answer to the probe: from 0xE1, 9 then "0" and "0"
// to "5".
bool IsOlderDisplayReply(std::uint8_t sourceAddress, const std::uint8_t* data, std::uint32_t length);
// Asks the network for the older display through the node of "VTAuxCombine";
// false (not found) when that node has not claimed within a few seconds.
bool ProbeOlderDisplay(std::uint32_t receiverQueue);
