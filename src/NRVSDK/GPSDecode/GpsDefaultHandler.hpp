#pragma once

#include "GPSDecode/GpsReceiverBase.hpp"

// Stands for the absence of a receiver: while none has reported since the
// task's last start, machine consumers get its empty record once a second.
class GpsDefaultHandler : public GpsReceiverBase {
public:
    GpsDefaultHandler() : GpsReceiverBase(200, 0) {}
    ~GpsDefaultHandler() override = default;

    void Initialize() override;
    void PublishDefault();
};
