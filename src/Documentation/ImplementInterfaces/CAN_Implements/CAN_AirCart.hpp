#pragma once

#include "CAN_Implements/CAN_60_61_Implement.hpp"
#include "TimerService/NRVTimer.hpp"

#include <cstdint>

// An air cart's controller at 0xC4, as one of its two generations: the
// variants ask for the configuration their own way and count the replies of
// each batch before they move on; both turn meter configurations into kinds
// and side-by-side sections, and once configured send the no-prescription
// rate every 2 s for each meter the documentation does not prescribe.
class CAN_AirCart : public CAN_60_61_Implement {
public:
    static constexpr std::uint32_t RATE_PERIOD_MS = 2000;
    static constexpr std::uint32_t SILENCE_MS = 6000;
    // All 24 rate bits set: no prescription for this meter.
    static constexpr std::uint32_t NO_PRESCRIPTION_RATE = 0xFFFFFF;

    CAN_AirCart();
    ~CAN_AirCart() override;

    void HandleSectionCommand(const std::uint8_t* command) override = 0;
    void OnTimer(std::uint32_t timerId) override;
    // Starts the variant's configuration over from step 0.
    void RestartConfiguration() override;
    void HANDLER_CAN60Type1(const CAN_MessageBase& message) override;
    void HANDLER_CAN61Type1(const CAN_MessageBase& message) override;
    void HANDLER_CAN61Type4(const CAN_MessageBase& message) override;
    void HANDLER_CAN61Type5(const CAN_MessageBase& message) override;
    void HANDLER_CAN61Type6(const CAN_MessageBase& message) override;
    std::string GetUnitDomainId(std::int32_t representation) const override;

    bool SendCANMessage_Wrapper(CAN_MessageBase& message);
    void ExpectReplies(std::uint8_t count);
    void CountReply();
    void CatchUp();
    void CompleteConfiguration();
    void SendNoPrescriptionRates();

    std::uint32_t GetRateTimerId() const { return RateTimerId; }
    const NRVTimer& GetRateTimer() const { return RateTimer; }

    std::uint8_t MeterCount = 0;
    NRVTimer RateTimer;
    std::uint32_t RateTimerId;
    std::uint8_t ExpectedReplies = 0;
    std::uint8_t ReceivedReplies = 0;

protected:
    // The meter the frame names by its number; null, logged, for none.
    CAN_Meter* MeterByNumber(std::uint8_t number, const char* handler) const;
    CAN_Meter* AddCartMeter(std::int32_t number);
    void LaySectionsSideBySide(ImplementMeter& meter);
};
