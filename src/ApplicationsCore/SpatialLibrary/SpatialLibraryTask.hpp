#pragma once

#include <cstddef>
#include <cstdint>

#include "IPC/IPCMessage.hpp"
#include "IPC/IPCTaskBase.hpp"

class ISpatialLayer;
class LayerMoniker;

constexpr std::uint32_t MT_SAVE_SPATIAL_LAYER = 0x02010051;

// A background save request. The two addresses are pointer width on this
// host; the flag keeps its place at byte 40.
struct SaveSpatialLayerMessage {
    IPCMessageHeader header;
    std::uint8_t save;  // non-zero: save
    std::uint8_t reserved[3];
    ISpatialLayer* layer;
    LayerMoniker* moniker;
    std::uint8_t saveFlag;
    std::uint8_t padding[3];
};
static_assert(offsetof(SaveSpatialLayerMessage, save) == 20);
static_assert(offsetof(SaveSpatialLayerMessage, layer) == 24);
static_assert(offsetof(SaveSpatialLayerMessage, moniker) == 32);
static_assert(offsetof(SaveSpatialLayerMessage, saveFlag) == 40);
static_assert(sizeof(SaveSpatialLayerMessage) == 48);

// Saves layers handed over by their owners, so that recording goes on while
// the files are written. The owner marks the layer unavailable when it asks;
// the task marks it available again when the save is over, failed or not.
class SpatialLibraryTask : public IPCTaskBase {
public:
    SpatialLibraryTask();

protected:
    // A save request is served in every state but quit: a dropped one would
    // leave its layer unavailable for good.
    bool AcceptMessage(const IPCMessage* message) override;
    void ProcessMessage(const IPCMessage& message) override;
};

// Posts a background save without waiting: 0 when posted; SC_FAIL (and the
// layer untouched) without a library, layer or moniker, for a layer that is
// not available, or when the task's queue takes no more.
std::uint32_t SaveLayerInBackground(ISpatialLayer* layer, LayerMoniker* moniker, std::uint8_t saveFlag);

// The task's thread function (row 1/4700 "tSpLib").
void SpatialLibraryTaskMain(void* argument);
