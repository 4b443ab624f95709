#include "DiagnosticNode/OBDNodeTask.hpp"

#include <atomic>
#include <memory>
#include <optional>

#include "DiagnosticEngines/OBDNE.hpp"
#include "DiagnosticNode/OBDNode.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "OSWrapper/BinarySemaphore.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "SystemManager/SysMgrStates.hpp"
#include "VIAPI/VIAPIContext.hpp"

namespace {

constexpr std::uint32_t kTaskId = 4800;
constexpr std::uint32_t kCycleMs = 1000;
constexpr std::uint32_t kFastCycleMs = 125;
constexpr int kNeverStarted = 8;

struct NodeControl {
    std::atomic<int> state{kNeverStarted};
    std::atomic<bool> stop{false};
    std::atomic<bool> fast{false};
    ThreadHandle task = nullptr;
    // Set by the start, read by the bus receiver's address-claim events,
    // which may already run.
    std::atomic<std::uint32_t> isoNode{0};
    std::atomic<std::uint32_t> vehicleNode{0};
    std::atomic<VIAPIContext*> connection{nullptr};
    OBDNodeInputs* inputs = nullptr;
    IsoStack* stack = nullptr;
    std::unique_ptr<OBDNode> node;
    // Given by a stop, so that the task's sleep ends at once.
    std::optional<BinarySemaphore> wake;
};

NodeControl& Control()
{
    static NodeControl control;
    return control;
}

OBDNode& Node()
{
    NodeControl& c = Control();
    if (!c.node) {
        OBDNodeEngineCalls calls = OBDNodeEngineCallsOfTheEngine();
        calls.sendTerminal = [](const std::uint8_t* bytes) {
            VIAPIContext* connection = Control().connection.load();
            return connection != nullptr && VIAPI_SendMessage(bytes, connection) == 0;
        };
        c.node = std::make_unique<OBDNode>(c.inputs != nullptr ? *c.inputs : OBDNodeBoardInputs(), std::move(calls));
        c.wake.emplace();
    }
    return *c.node;
}

void OBDNodeStateChanged(int state, int)
{
    NodeControl& c = Control();
    if (state >= 0 && state <= 3) {
        c.state = state;
        c.fast = false;
    } else if (state == 4) {
        c.state = 4;
        c.fast = true;
    } else if (state == OBDNE_EVENT_FAULT_ACTIVE || state == OBDNE_EVENT_FAULT_INACTIVE) {
        return;
    } else {
        c.state = state;
    }
}

int OBDNodeAccessFaultFile(int read, std::uint32_t offset, std::uint32_t length, std::uint8_t* data)
{
    return Node().AccessFaultFile(read, offset, length, data);
}
int OBDNodeIsFaultActive(int index) { return Node().IsFaultActive(static_cast<std::uint32_t>(index)); }
std::uint32_t OBDNodeGetEngineHours() { return Node().EngineHours(); }
int OBDNodeReadAddress(std::uint32_t address, std::uint8_t* bytes, std::uint8_t* length)
{
    return Node().ReadAddress(address, bytes, length);
}
int OBDNodeAddressChanged(std::uint32_t address) { return Node().AddressChanged(address); }
int OBDNodeWriteAddress(std::uint32_t address, const std::uint8_t* bytes, std::uint8_t length)
{
    return Node().WriteAddress(address, bytes, length);
}

bool StartEngine(OBDNode& node)
{
    NodeControl& c = Control();
    IsoStack& stack = c.stack != nullptr ? *c.stack : ISOTheStack();
    const auto iso = static_cast<std::uint8_t>(c.isoNode);
    const std::uint8_t address = stack.GetNodeAddress(iso);
    const std::uint8_t bus = stack.GetNodeBus(iso);
    ISO_NAME name{};
    stack.GetNodeNAME(iso, &name);
    const ISONameFields fields = ISODecodeNAME(name);
    DiagNameFields diagName;
    diagName.arbitraryAddressCapable = fields.selfConfigurable != 0;
    diagName.industryGroup = static_cast<std::uint8_t>(fields.industryGroup);
    diagName.vehicleSystemInstance = static_cast<std::uint8_t>(fields.vehicleSystemInstance);
    diagName.vehicleSystem = static_cast<std::uint8_t>(fields.vehicleSystem);
    diagName.function = static_cast<std::uint8_t>(fields.function);
    diagName.functionInstance = static_cast<std::uint8_t>(fields.functionInstance);
    diagName.ecuInstance = static_cast<std::uint8_t>(fields.ecuInstance);
    diagName.manufacturerCode = static_cast<std::uint16_t>(fields.manufacturerCode);
    diagName.identityNumber = fields.identityNumber;
    int rc = OBDNE_Init(stack, iso, diagName, "VTi", bus, address);
    if (rc != 0) {
        DebugPrintf("OBD Node ERROR: OBDNE_Init() failed, rc=%d\n", rc);
        return false;
    }
    OBDNE_ScanNodes(bus, true);
    if (node.PrepareFaultFile(kOBDNodeFaultCount, kOBDNodeFaultFileVersion) == 0)
        DebugPrintf("OBD Node ERROR: Couldn't prepare %s\n", kOBDNodeFaultFile);
    rc = OBDNE_Start(kOBDNodeAddressCount, node.Addresses().data(), kOBDNodeFaultCount, kOBDNodeFaultCount,
                     kOBDNodeFaultFileVersion, node.Faults().data(), &OBDNodeStateChanged, &OBDNodeAccessFaultFile,
                     &OBDNodeIsFaultActive, &OBDNodeGetEngineHours);
    if (rc != 0) {
        DebugPrintf("OBD Node ERROR: OBDNE_Start() failed, rc=%d\n", rc);
        OBDNE_Stop();
        return false;
    }
    OBDNE_SetAddressCallbacks(&OBDNodeReadAddress, &OBDNodeAddressChanged, &OBDNodeWriteAddress);
    return true;
}

void TaskBody(void*)
{
    NodeControl& c = Control();
    OBDNode& node = Node();
    node.BeginTask();
    if (!StartEngine(node)) {
        DebugPrintf("OBD Node ERROR: InitEngine for OBD Node engine failed.\n");
        c.state = 1;
        return;
    }
    // The engine's thread reports its running through StateChanged, perhaps
    // already: taking the engine's state over here could put back the
    // initialised state over a report made in between, and the task would
    // then wait for a running state already reported.
    while (!c.stop && c.state < 3)
        c.wake->Take(100);
    while (!c.stop) {
        node.Cycle();
        if (c.stop)
            break;
        c.wake->Take(c.fast ? kFastCycleMs : kCycleMs);
    }
    OBDNE_Stop();
    c.state = 1;
}

}  // namespace

void OBDNodeUseInputs(OBDNodeInputs& inputs)
{
    if (!Control().node)
        Control().inputs = &inputs;
}

int OBDNodeGetState() { return Control().state; }

int OBDNodeInit(VIAPIContext* connection, std::uint32_t vehicleNode, std::uint32_t isoNode)
{
    NodeControl& c = Control();
    const int state = c.state;
    if (state != kNeverStarted && state != 1) {
        DebugPrintf("OBD Node: OBDNodeInit, already running (%d)\n", state);
        return 1;
    }
    OBDNode& node = Node();
    if (c.task != nullptr) {
        // The previous task ended on its own (engine failure): collect it.
        WaitForThreadExit(c.task);
        c.task = nullptr;
    }
    c.stop = false;
    while (c.wake->Take(0) == SC_SUCCESS) {
    }
    c.vehicleNode = vehicleNode;
    c.isoNode = isoNode;
    if (connection != nullptr) {
        c.connection = connection;
        node.DisableAtStart();
    }
    // Running from here, so that a second start or a stop sees the task.
    c.state = OBDNE_STATE_INITIALISED;
    c.task = TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, kTaskId, TASKDB_NO_INDEX, &TaskBody);
    if (c.task == nullptr) {
        c.state = 1;
        DebugPrintf("OBD Node ERROR: Failed to initialize, task not started\n");
        return 0;
    }
    return 1;
}

int OBDNodeStop()
{
    NodeControl& c = Control();
    c.stop = true;
    if (c.task == nullptr)
        return 0;
    c.wake->Give();
    const int rc = static_cast<int>(WaitForThreadExit(c.task));
    c.task = nullptr;
    c.state = 1;
    return rc;
}

void OBDNodePowerStateChanged(std::uint8_t powerState)
{
    NodeControl& c = Control();
    if (powerState == POWER_STATE_NORMAL && c.state == 1)
        OBDNodeInit(nullptr, c.vehicleNode, c.isoNode);
    else if ((powerState == POWER_STATE_SLEEP_PEND || powerState == POWER_STATE_SHUTDOWN) && c.state != 1 &&
             c.state != kNeverStarted)
        // At shut-down too: the program ends only once its tasks have.
        OBDNodeStop();
}

void OBDNodeSourceAddressChanged(std::uint8_t)
{
    NodeControl& c = Control();
    IsoStack& stack = c.stack != nullptr ? *c.stack : ISOTheStack();
    OBDNE_SetSourceAddress(stack.GetNodeAddress(static_cast<std::uint8_t>(c.isoNode)));
}

void OBDNodeAddressClaimed()
{
    NodeControl& c = Control();
    IsoStack& stack = c.stack != nullptr ? *c.stack : ISOTheStack();
    OBDNE_ScanNodes(stack.GetNodeBus(static_cast<std::uint8_t>(c.isoNode)), true);
}

void OBDNodeUseStack(IsoStack* stack) { Control().stack = stack; }

OBDNode& OBDNodeInstance() { return Node(); }
