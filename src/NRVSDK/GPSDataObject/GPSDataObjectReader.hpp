#pragma once

#include "GPSDataObject/GPSDataObject.hpp"
#include "IPC/IPCDataObjectAccessor.hpp"

#include <cstdint>

// Reads one GPS record. Built on an update message it holds the record's lock
// for its life; built on a record it takes none (for records not yet
// published, or inside an object already held). A getter answers false when
// the record's validity word says the field was not delivered in this fix,
// whatever stale value the field holds.
class GPSDataObjectReader : public IPCDataObjectAccessor {
public:
    explicit GPSDataObjectReader(const std::uint8_t* updateMessage);
    explicit GPSDataObjectReader(const GPSDataObject* record);
    ~GPSDataObjectReader() override = default;

    bool GetSource(GPSSource& source) const;
    std::uint32_t GetValid() const;
    bool IsCleared() const;
    bool IsAnyValid(std::uint32_t mask) const;
    bool AreAllValid(std::uint32_t mask) const;
    // Every message of the receiver kind's set arrived.
    bool IsComplete() const;
    bool IsExtendedStatusReceiver() const;
    bool IsAlternativeStatusReceiver() const;
    bool IsImplRcvr() const;

    // With travelDirection set and IntGear reverse, the heading, course and
    // speed point the way the machine moves rather than the antenna's course
    // over ground.
    bool GetPosition(GPSPosition& position, bool travelDirection) const;
    bool GetCourse(float& course, bool travelDirection) const;
    // Each coordinate by its own bit, without the course.
    bool GetLatitude(double& degrees) const;
    bool GetLongitude(double& degrees) const;
    bool GetSpeed(float& speed, bool isSigned) const;
    bool GetDateTime(DateTime& dateTime) const;
    bool GetPitch(float& pitch) const;
    bool GetAltitude(float& altitude) const;
    bool GetRoll(double& roll) const;
    bool GetCosineRoll(double& cosineRoll) const;
    bool GetYaw(double& yawRate) const;
    bool GetVerticalAccuracy(std::uint8_t& accuracy) const;
    bool GetLocalHourOffset(std::int8_t& hours) const;
    bool GetLocalMinuteOffset(std::uint8_t& minutes) const;
    bool GetPositionMode(std::uint32_t& mode) const;
    bool GetGPSQuality(std::uint32_t& quality) const;
    bool GetGPSDifferentialType(std::uint32_t& type) const;
    // 0 low, 1 medium, 2 high.
    bool GetAccuracyLevel(std::uint32_t& level) const;
    // Without a list: the count, at most maximum. With one: the PRNs in use,
    // lowest first, at most maximum of them.
    bool GetSatellites(std::uint8_t& count, std::uint8_t maximum, std::uint8_t* prns) const;
    bool GetPDOP(float& value) const;
    bool GetHDOP(float& value) const;
    bool GetVDOP(float& value) const;
    bool GetDiffAge(std::uint8_t& age) const;
    bool GetLockStatus(std::uint32_t& status) const;
    bool GetSNR(float& snr) const;
    bool GetGAI(std::uint8_t& gai) const;
    bool GetNumPackets(std::uint16_t& packets) const;
    bool GetNumGoodPackets(std::uint16_t& packets) const;
    bool GetHWVersion(float& version) const;
    bool GetSWVersion(float& version) const;
    bool GetSerialNumber(std::uint32_t& serial) const;
    std::uint8_t GetSV1Active() const;
    std::uint8_t GetSV2Active() const;
    std::uint8_t GetRTKActive() const;
    std::uint8_t GetDualFrequency() const;
    bool IsSV1Active() const { return GetSV1Active() != 0; }
    bool IsSV2Active() const { return GetSV2Active() != 0; }
    bool IsRTKActive() const { return GetRTKActive() != 0; }
    bool IsDualFrequency() const { return GetDualFrequency() != 0; }
    std::uint8_t GetUpdateRate() const;
    std::uint8_t GetCopied() const;
    std::uint32_t GetRVXGear() const;
    std::uint32_t GetIntGear() const;
    std::uint32_t GetNavDirection() const;

    const GPSDataObject* GetRecord() const { return m_record; }

protected:
    bool Reversing(bool travelDirection) const;

    GPSDataObject* m_record = nullptr;
};
