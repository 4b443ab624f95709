#pragma once

#include "RS232_Implements/RS232_DeviceMessages.hpp"
#include "RS232_Implements/RS232_Implement.hpp"

#include <cstdint>

// The bridge between an inoculant dosing unit on a serial port and the
// implement bus (controller type 27): each line of the dosing unit (switch,
// level, dosing rate) goes onto the bus as a proprietary B frame, and each
// status frame of the forage harvester comes back to the unit as a status
// line. It builds no meter, is never configured and sends no prescribed
// rate; its watchdog only tells whether the unit still sends lines.
class RS232_VariraRadedi : public RS232_Implement {
public:
    static constexpr std::uint32_t PGN_DOSING = 0xFFFA;
    static constexpr std::uint32_t PGN_CUT_LENGTH = 0xFF17;
    static constexpr std::uint8_t HARVESTER_ADDRESS = 0xB0;
    static constexpr std::uint8_t CUT_LENGTH_ADDRESS = 0xD5;
    static constexpr std::uint8_t NO_CUT_LENGTH = 255;

    explicit RS232_VariraRadedi(const FDSRControllerParameters& configuration) : RS232_Implement(configuration) {}

    void RestartConfiguration() override;
    void HandleCANMessage(CAN_MessageBase* message) override;
    // Kept, never sent: the dosing unit takes no rate.
    void SendPrescriptionRate(ImplementMeter*, double rate) override { PrescribedRate = rate; }
    bool CreateMeters() override { return true; }
    bool CheckConfiguration() override;

    virtual void HandleLine();
    bool SendDosingFrame(std::uint8_t switchValue, std::uint8_t level, std::uint16_t rate);
    bool SendHarvesterStatus(const CAN_MessageBase& status);

    std::uint8_t GetCutLength() const { return CutLength; }
    double GetPrescribedRate() const { return PrescribedRate; }

protected:
    void OnPortData(const RS232_MessageBase& message) override;
    void OnProcessCurrentState() override;

    std::uint32_t ReceiveState = 0;
    RS232_VariraRadediMessage_T Line;
    std::uint8_t CutLength = NO_CUT_LENGTH;
    double PrescribedRate = 0.0;
};
