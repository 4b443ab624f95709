#pragma once

#include "GPSDataObject/GPSDataObjectReader.hpp"

#include <cmath>
#include <cstdint>
#include <type_traits>

// Fills one GPS record. A setter that accepts its value also sets the field's
// validity bit; a refused value leaves field and bit alone.
class GPSDataObjectWriter : public GPSDataObjectReader {
public:
    using GPSDataObjectReader::GPSDataObjectReader;
    explicit GPSDataObjectWriter(GPSDataObject* record) : GPSDataObjectReader(record) {}
    ~GPSDataObjectWriter() override = default;

    bool SetSource(std::uint32_t kind, std::uint8_t number, const std::uint8_t* id);
    bool SetValid(std::uint32_t mask);
    bool ClearValid(std::uint32_t mask);
    void Clear();
    bool SetExtendedStatusReceiver(bool value);
    bool SetAlternativeStatusReceiver(bool value);
    bool SetImplRcvr(bool value);
    bool SetLatitude(double degrees);
    bool SetLongitude(double degrees);
    // 0..360; 360 is stored as 0.
    bool SetCourse(float degrees);
    bool SetDate(std::uint32_t year, std::uint32_t month, std::uint32_t day);
    bool SetTime(std::uint32_t hour, std::uint32_t minute, float seconds);
    bool SetSpeed(float kmh);
    bool SetPitch(float pitch);
    bool SetAltitude(float metres);
    bool SetRoll(double degrees);
    bool SetCosineRoll(double value);
    bool SetYaw(double degreesPerSecond);
    bool SetVerticalAccuracy(std::uint8_t value);
    bool SetAntennaForeAft(double value);
    bool SetAntennaHeight(double value);
    bool SetLocalHourOffset(int hours);
    bool SetLocalMinuteOffset(unsigned minutes);
    bool SetPositionMode(unsigned mode);
    bool SetGPSQuality(unsigned quality);
    bool SetNumberOfSatellites(std::uint8_t count);
    bool SetSatelliteMask(std::uint32_t mask);
    // The first 12 PRNs (1..32) become mask bits; the count is stored as given.
    bool SetSatellitesUsed(const std::uint8_t* prns, std::uint8_t count);
    bool SetPDOP(float value);
    bool SetHDOP(float value);
    bool SetVDOP(float value);
    bool SetDiffAge(std::uint8_t age);
    bool SetLockStatus(unsigned status);
    bool SetSNR(float snr);
    bool SetGAI(unsigned gai);
    bool SetDifferentialType(unsigned type);
    bool SetNumPackets(std::uint16_t packets);
    bool SetNumGoodPackets(std::uint16_t packets);
    bool SetHWVersion(float version);
    bool SetSWVersion(float version);
    bool SetSerialNumber(std::uint32_t serial);
    // Two-bit states: 0 off, 1 on, 2 (error) and 3 (not available) keep the flag.
    bool SetSV1Active(std::uint8_t state);
    bool SetSV2Active(std::uint8_t state);
    bool SetRTKActive(std::uint8_t state);
    bool SetDualFrequency(std::uint8_t state);
    bool SetUpdateRate(std::uint8_t rate);
    bool SetRVXGear(std::uint32_t gear);
    bool SetIntGear(std::uint32_t gear);
    bool SetNavDirection(std::uint32_t direction);

    GPSDataObject* GetWritableRecord() const { return m_record; }

private:
    bool HasRecord() const;
    // Stores an accepted value and, when given, its validity bit. A value
    // that is not a number (or is infinite) is no measurement, whoever
    // decoded it: readers compute with what a record holds.
    template <typename T> bool Store(T GPSDataObject::*field, T value, std::uint32_t bit = 0)
    {
        if (!HasRecord())
            return false;
        if constexpr (std::is_floating_point_v<T>) {
            if (!std::isfinite(value))
                return false;
        }
        m_record->*field = value;
        m_record->m_valid |= bit;
        return true;
    }
};
