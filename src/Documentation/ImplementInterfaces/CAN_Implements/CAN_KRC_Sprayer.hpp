#pragma once

#include "CAN_Implements/CAN_Sprayer.hpp"

#include <cstdint>

// One model of the rate-controller family at 0xCC (models 0 to 2 sprayers,
// 3 the anhydrous-ammonia tool, 4 the planter): a sprayer whose start-up
// requests the family's master sends. It configures from what the
// controller answers and is then ready; the master may join it with a
// seeding controller that monitors the same machine.
class CAN_KRC_Sprayer : public CAN_Sprayer {
public:
    static constexpr std::int32_t KRC_IMPLEMENT_TYPE = 16;
    static constexpr std::int32_t KRC_MACHINE_TYPE = 10;

    explicit CAN_KRC_Sprayer(std::int32_t model);
    ~CAN_KRC_Sprayer() override = default;

    // Waits for the controller's answers to the master's requests: nothing
    // is sent and no timer runs until they come (the master keeps the
    // controller's loss).
    void RestartConfiguration() override;
    void HandleSectionCommand(const std::uint8_t* command) override;

    bool IsReady() const { return Configured; }
    // With an id: whether the join concerns that implement (the seeding
    // controller it is joined with).
    bool IsJoinedWithSeedingController() const { return JoinedWith != 0; }
    bool IsJoinedWithSeedingController(std::uint32_t implementId) const
    {
        return JoinedWith != 0 && JoinedWith == implementId;
    }
    void JoinWithSeedingController(std::uint32_t implementId) { JoinedWith = implementId; }
    // 1 while the seeding controller's own sections covered less than the
    // planter's.
    void SetPartialCoverage(std::uint8_t value) { PartialCoverage = value; }
    std::uint8_t GetPartialCoverage() const { return PartialCoverage; }
    std::int32_t GetModelNumber() const { return ModelNumber; }

protected:
    const std::int32_t ModelNumber;
    std::uint32_t JoinedWith = 0;
    std::uint8_t PartialCoverage = 0;
};
