#pragma once

#include "CAN_Implements/CAN_Implement.hpp"
#include "TimerService/NRVTimer.hpp"

#include <array>
#include <cstdint>
#include <memory>

class CAN_AirCart;
class IImplementManager;

// Stands for address 0xC4: polls the air cart's controller for its machine
// information and registers the model object of the generation it reports
// (single- or multi-section) with the implement manager, which then
// configures and runs it. The master keeps the controller's loss: 6 s
// without a frame from 0xC4 restarts it and its models.
class CAN_AirCart_Master : public CAN_Implement {
public:
    static constexpr std::uint32_t POLL_PERIOD_MS = 4000;
    static constexpr std::uint32_t SILENCE_MS = 6000;
    static constexpr std::size_t SINGLE_SECTION = 0;
    static constexpr std::size_t MULTI_SECTION = 1;

    explicit CAN_AirCart_Master(IImplementManager* manager);
    ~CAN_AirCart_Master() override;

    void ApplyPrescriptionRates(MBCRateDataObject*) override {}
    void HandleCANMessage(CAN_MessageBase* message) override;
    void OnTimer(std::uint32_t timerId) override;
    void ProcessCurrentState() override;
    void RestartConfiguration() override;
    void SendPrescriptionRate(ImplementMeter*, double) override {}
    virtual void HandleMachineInfo(const CAN_MessageBase& frame);
    virtual void SendMachineInfoRequest();

    void ReleaseModels();
    // When timerId is the implement id of a registered model (its own
    // time-out), the model leaves the manager and the master starts over.
    void RemoveModel(std::uint32_t timerId);

    CAN_AirCart& GetModel(std::size_t index) const { return *Models[index]; }
    std::uint32_t GetPollTimerId() const { return PollTimerId; }

    NRVTimer PollTimer;
    std::uint32_t PollTimerId;
    std::uint32_t Reserved = 0;
    IImplementManager* Manager;
    std::array<std::unique_ptr<CAN_AirCart>, 2> Models;
};
