#pragma once

#include "CAN_Implements/CAN_Implement.hpp"
#include "TimerService/NRVTimer.hpp"

#include <array>
#include <cstdint>
#include <memory>

class CAN_KRC_Planter;
class CAN_KRC_Sprayer;
class CAN_ZKVR;
class IImplementManager;

// Stands for the rate-controller family's address 0xCC: asks the controller
// what it is, registers the one model object that matches with the
// implement manager (and unregisters the others), drives the controller's
// start-up requests and keeps it alive. It also joins a planter of the
// family with a seeding controller monitoring the same machine: the
// planter's sections are lent to the seed meters by width, the seed meters'
// section commands become one command for the planter, and the seed rates
// are corrected for the sections that are off.
class CAN_KRC_Master : public CAN_Implement {
public:
    static constexpr std::uint32_t POLL_PERIOD_MS = 4000;
    static constexpr std::uint32_t SILENCE_MS = 6000;
    // Rate requests are at least this far apart.
    static constexpr std::int32_t RATE_REQUEST_GAP_MS = 174;
    static constexpr std::size_t MODEL_COUNT = 5;
    static constexpr std::uint32_t PLANTER_MODEL_CODE = 34;
    static constexpr std::int32_t SEEDING_IMPLEMENT_TYPE = 5;
    static constexpr std::uint8_t STEP_CONFIGURED = 3;
    // Passes in which a missing seed rate is estimated from the target.
    static constexpr std::uint32_t ESTIMATE_PASSES = 5;

    CAN_KRC_Master();
    ~CAN_KRC_Master() override;

    void SetManager(IImplementManager* manager) { Manager = manager; }

    void ApplyPrescriptionRates(MBCRateDataObject* rateDataObject) override;
    void HandleCANMessage(CAN_MessageBase* message) override;
    void OnTimer(std::uint32_t timerId) override;
    void ProcessCurrentState() override;
    void RestartConfiguration() override;
    void SendPrescriptionRate(ImplementMeter*, double) override {}
    virtual void SendMachineInfoRequest();
    virtual void HandleMachineInfo(const CAN_MessageBase& frame);
    virtual void RequestRates();

    void MergeConfiguration();
    // record: the 76 body bytes of a section command.
    void MergeSectionCommand(const std::uint8_t* record);
    void ForwardLookAheadTimes(const ImplementBase& implement, float offTime, float onTime);
    bool IsDocumented(const ImplementBase& implement) const;
    void UpdateMergedRates();
    bool AreModelsReady() const;

    CAN_KRC_Sprayer& GetModel(std::size_t index) const { return *Models[index]; }
    CAN_ZKVR* GetSeedingPartner() const { return SeedingPartner; }
    CAN_KRC_Planter* GetPlanterPartner() const { return PlanterPartner; }
    std::uint32_t GetPollTimerId() const { return PollTimerId; }

    NRVTimer PollTimer;
    std::uint32_t PollTimerId;
    std::uint32_t LastRateRequestTime = 0;
    IImplementManager* Manager = nullptr;
    std::array<std::unique_ptr<CAN_KRC_Sprayer>, MODEL_COUNT> Models;
    CAN_ZKVR* SeedingPartner = nullptr;
    CAN_KRC_Planter* PlanterPartner = nullptr;

private:
    bool IsConfiguredMaster() const { return ConfigStep == STEP_CONFIGURED && RequestedStep == STEP_CONFIGURED; }
    bool ArePartnersJoined() const;
    void FindPartners();
    void EstimateSeedRate(ImplementMeter& seedMeter);
    void UpdateSeedMeter(ImplementMeter& seedMeter);
};
