/*
 * Moves layer saving onto a task of its own. SaveLayerInBackground marks the layer unavailable and
 * posts a message holding the addresses of layer and moniker; ProcessMessage, on the task's side,
 * saves, records the status and makes the layer available again. The availability flag is thus the
 * handover between the two sides. Since addresses travel and not contents, both objects must stay
 * alive until the save is over.
 */
#include "SpatialLibrary/SpatialLibraryTask.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

#include "IPC/IPCObjectNames.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"

namespace {

constexpr std::uint32_t kQueueId = 0x04010016;  // "AcSpatialLibaryQ"
constexpr std::int32_t kQueueDepth = 25;
// Must hold a whole SaveSpatialLayerMessage, which is 48 bytes.
constexpr std::int32_t kMaxMessageSize = 64;
constexpr const char* kSource = "ApplicationsCore\\SpatialLibrary\\SpatialLibraryTask";

}  // namespace

SpatialLibraryTask::SpatialLibraryTask()
    : IPCTaskBase(COMP_SPATIAL_LIBRARY_TASK, kQueueDepth, 1, IPCGetObjectName(kQueueId), -1, kMaxMessageSize)
{
}

bool SpatialLibraryTask::AcceptMessage(const IPCMessage* message)
{
    // Decided here for save requests, without asking the base class; other types and null go to
    // its rules.
    if (message != nullptr && message->Type() == MT_SAVE_SPATIAL_LAYER)
        return GetState() != IPC_TASK_QUIT;
    return IPCTaskBase::AcceptMessage(message);
}

void SpatialLibraryTask::ProcessMessage(const IPCMessage& message)
{
    if (message.Type() != MT_SAVE_SPATIAL_LAYER) {
        IPCTaskBase::ProcessMessage(message);
        return;
    }
    // The message must reach past byte 40, where saveFlag sits: 40 bytes are dropped, 41 are
    // enough because the trailing padding is not needed.
    if (message.Size() <= offsetof(SaveSpatialLayerMessage, saveFlag))
        return;
    SaveSpatialLayerMessage request;
    std::memset(&request, 0, sizeof request);
    // Copies at most 48 bytes; a shorter message leaves the zeroes from memset in the tail.
    std::memcpy(&request, message.Bytes(), std::min<std::size_t>(message.Size(), sizeof request));
    if (request.save == 0 || request.layer == nullptr || request.moniker == nullptr)
        return;
    NRV_ASSERT(!request.layer->GetLayerAvailable(), kSource);
    const std::uint32_t status = request.layer->SaveLayer(*request.moniker, request.saveFlag);
    if (status != 0)
        DebugPrintf("ERROR - SaveSpatialLayer() -> Failed to save away layer!!\n");
    // Stored before the layer is made available, so an owner who waits for the flag finds the
    // status of this save. The flag comes last because the owner may use the layer again from then
    // on.
    request.layer->SetLastSaveStatus(status);
    request.layer->SetLayerAvailable(true);
}

std::uint32_t SaveLayerInBackground(ISpatialLayer* layer, LayerMoniker* layerMoniker, std::uint8_t saveFlag)
{
    LayerMoniker* const moniker = layerMoniker;
    const bool LibraryCreated = SpatialLibraryManager::IsCreated();
    NRV_ASSERT(LibraryCreated && layer && layerMoniker, kSource);
    // Repeats the asserted conditions so that the call still fails cleanly if the assert returns.
    // An unavailable layer is refused too, which keeps a second request from overlapping a pending
    // save.
    if (!LibraryCreated || layer == nullptr || moniker == nullptr || !layer->GetLayerAvailable())
        return SC_FAIL;
    const std::uint32_t queue = MsgQFindByName(IPCGetObjectName(kQueueId));
    SaveSpatialLayerMessage request;
    std::memset(&request, 0, sizeof request);
    request.header.MessageType = MT_SAVE_SPATIAL_LAYER;
    request.header.MessageLength = sizeof request;
    request.header.SenderQueueId = queue;
    request.save = 1;
    request.layer = layer;
    request.moniker = moniker;
    request.saveFlag = saveFlag;
    // Must precede the send: the task may run at once, expects the layer to be unavailable, and
    // its final SetLayerAvailable(true) would be overwritten by a later false.
    layer->SetLayerAvailable(false);
    if (queue == 0 || MsgQSend(queue, &request, sizeof request, 0) != 0) {
        // No request was queued, so nobody else would make the layer available again.
        layer->SetLayerAvailable(true);
        return SC_FAIL;
    }
    return SC_SUCCESS;
}

void SpatialLibraryTaskMain(void*)
{
    auto task = std::make_unique<SpatialLibraryTask>();
    task->Run();
}
