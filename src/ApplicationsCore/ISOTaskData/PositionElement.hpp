#pragma once

#include <cstdint>

#include "ISOTaskData/TableElement.hpp"

// A position (PTN) of a time or of an allocation stamp: one GPS fix with
// its quality, as the receiver gave it.
class PositionElement : public TableElement<PositionElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_PTN_ELEMENT_TYPE;
    static constexpr char kCode[] = "PTN";
    static constexpr const char* kTable = TASKDATA_PTN_ELEMENT_TABLE;
    static constexpr std::int32_t kStatusNotSet = 16;

    PositionElement() = default;

    static ElementAttributeTable<PositionElement> Attributes();
    void Validate(bool& ok) override;

    void SetNorth(double value) { m_north = {value, true}; }
    OptionalValue<double> GetNorth() const { return m_north; }
    void SetEast(double value) { m_east = {value, true}; }
    OptionalValue<double> GetEast() const { return m_east; }
    void SetUp(std::int64_t value) { m_up = {value, true}; }
    OptionalValue<std::int64_t> GetUp() const { return m_up; }
    void SetStatus(std::int32_t status) { m_status = status; }
    std::int32_t GetStatus() const { return m_status; }
    void SetPDOP(double value) { m_pdop = {value, true}; }
    OptionalValue<double> GetPDOP() const { return m_pdop; }
    void SetHDOP(double value) { m_hdop = {value, true}; }
    OptionalValue<double> GetHDOP() const { return m_hdop; }
    void SetNumberOfSatellites(std::uint8_t value) { m_satellites = {value, true}; }
    OptionalValue<std::uint8_t> GetNumberOfSatellites() const { return m_satellites; }
    void SetGpsUtcTime(std::uint32_t value) { m_gpsUtcTime = {value, true}; }
    OptionalValue<std::uint32_t> GetGpsUtcTime() const { return m_gpsUtcTime; }
    void SetGpsUtcDate(std::uint16_t value) { m_gpsUtcDate = {value, true}; }
    OptionalValue<std::uint16_t> GetGpsUtcDate() const { return m_gpsUtcDate; }

private:
    OptionalValue<double> m_north;
    OptionalValue<double> m_east;
    OptionalValue<std::int64_t> m_up;
    std::int32_t m_status = kStatusNotSet;
    OptionalValue<double> m_pdop;
    OptionalValue<double> m_hdop;
    OptionalValue<std::uint8_t> m_satellites;
    OptionalValue<std::uint32_t> m_gpsUtcTime;
    OptionalValue<std::uint16_t> m_gpsUtcDate;
};
