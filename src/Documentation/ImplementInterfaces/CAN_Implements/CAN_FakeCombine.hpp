#pragma once

#include "CAN_Implements/CAN_60_61_Implement.hpp"

#include <cstdint>

// No controller of its own: it watches the bus for a harvesting machine of
// the display's maker (PGN 0xFFFF frames whose first byte is 0x11) and tells
// the recording source that such a machine is connected and whether it
// records. Configured from the first such frame until the manager restarts
// the implements.
class CAN_FakeCombine : public CAN_60_61_Implement {
public:
    static constexpr std::uint8_t MACHINE_FRAME_ID = 0x11;

    CAN_FakeCombine();
    ~CAN_FakeCombine() override = default;

    void HandleCANMessage(CAN_MessageBase* message) override;
    void RestartConfiguration() override;
    void HANDLER_CAN61Type2(const CAN_MessageBase&) override {}
    void HandleType11Structure(const Type11Sequence_T&) override {}
    std::string GetUnitDomainId(std::int32_t) const override { return "kg"; }

    void NotifyThatWeAreConnectedToAQuenbyHarvestingMachine();
    void OnRecordingStateChange(std::uint32_t recording);

    bool IsNotificationPending() const { return NotificationPending; }

    std::uint32_t LastRecordingState = 0;
    bool NotificationPending = true;
};
