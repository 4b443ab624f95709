#pragma once

#include "CAN_Implements/CAN_Sprayer.hpp"

#include <array>
#include <cstdint>

// The maker's spreader rate controller at 0xC3: the sprayer's conversation
// with up to two meters that share the full spread width, a display unit
// per meter that the controller's display-rate frames choose, and section
// commands of both meters gathered into one structure.
class CAN_Spreader : public CAN_Sprayer {
public:
    static constexpr std::uint8_t MAX_SPREADER_METERS = 2;

    CAN_Spreader();
    ~CAN_Spreader() override = default;

    void HandleSectionCommand(const std::uint8_t* command) override;
    void RestartConfiguration() override;
    void HANDLER_CAN60Type20(const CAN_MessageBase& message) override;
    void HANDLER_CAN61Type1(const CAN_MessageBase& message) override;
    std::string GetUnitDomainId(std::int32_t meterNumber) const override;
    std::string GetMeterUnitDomainId(const ImplementMeter& meter) const override
    {
        return GetUnitDomainId(meter.MeterNumber);
    }
    void HandleSectionConfiguration(const T11_ID0x01_SprayerStructuredData_T& structure) override;
    void RequestRateMessages() override;
    void CreateMetersAndSections(const T11_ID0x01_SprayerStructuredData_T& structure) override;

    const std::uint8_t* GetSectionCommandBuffer() const { return SectionCommandBuffer.data(); }
    std::uint8_t GetMeterCount() const { return MeterCount; }

    std::uint8_t MeterCount = 0;
    std::array<const char*, MAX_SPREADER_METERS> EnglishUnits{"lb1ac-1", "lb1ac-1"};
    std::array<const char*, MAX_SPREADER_METERS> MetricUnits{"kg1ha-1", "kg1ha-1"};
    // Byte 8 the number of states gathered, bytes 10 on one state per meter.
    std::array<std::uint8_t, 76> SectionCommandBuffer{};
};
