#pragma once

#include "GPSDecode/GpsReceiverBase.hpp"
#include "ISO11783/ISOName.hpp"

#include <cstdint>

class GPSDataObjectWriter;

// The receiver maker's own ISO 11783 manufacturer code: its receivers send the
// proprietary status messages and publish one fix per info (or roll/yaw)
// message instead of one per direction/speed message.
constexpr std::uint32_t GPS_RECEIVER_MAKER_CODE = 0x1A3;
// NAME function of a GPS receiver.
constexpr std::uint8_t GPS_RECEIVER_FUNCTION = 23;
constexpr std::uint8_t GPS_BUS_FREE = 255;

constexpr std::uint32_t PGN_VEHICLE_POSITION = 65267;
constexpr std::uint32_t PGN_TIME_DATE = 65254;
constexpr std::uint32_t PGN_VEHICLE_DIRECTION_SPEED = 65256;
constexpr std::uint32_t PGN_GPS_PROPRIETARY = 65535;
constexpr std::uint32_t PGN_DIRECTION_SPEED_TWO_FRAMES = 65534;

std::uint32_t GpsNameManufacturerCode(const ISO_NAME& name);
std::uint32_t GpsNameDeviceClass(const ISO_NAME& name);
std::uint32_t GpsNameFunction(const ISO_NAME& name);

// A GPS receiver on an ISO 11783 bus, known by its NAME and the bus it was
// heard on.
class GpsCanHandler : public GpsReceiverBase {
public:
    explicit GpsCanHandler(std::uint32_t timerId = 0);
    ~GpsCanHandler() override;

    void Reset() override;
    void PublishObject(GPSDataObject* object, std::uint32_t timeoutMs, bool newFix) override;
    std::uint32_t ConvertGAI(std::uint8_t raw) override { return raw & 0x0F; }
    std::uint32_t ConvertDifferentialType(std::uint8_t raw) override { return raw >> 4; }
    std::uint32_t ConvertPositionMode(std::uint8_t raw) override { return raw; }

    void SetBus(std::uint8_t bus);
    void SetName(const ISO_NAME& name);
    std::uint8_t GetBus() const { return m_bus; }
    ISO_NAME GetName() const;
    bool IsFree() const;
    bool IsBoundTo(const ISO_NAME& name, std::uint8_t bus) const;
    void SetSourceAddress(std::uint8_t address) { m_sourceAddress.store(address); }
    std::uint8_t GetSourceAddress() const { return m_sourceAddress.load(); }
    bool HasMakerCode() const;

    // Message decoders over a received message's data bytes. Each takes the
    // receiver lock (but the first frame of the two-frame message).
    void HandleVehiclePosition(const std::uint8_t* data, std::uint32_t length);
    void HandleGPSTimeDate(const std::uint8_t* data, std::uint32_t length);
    void HandleVehicleDirectionSpeed(const std::uint8_t* data, std::uint32_t length);
    void HandleImplementDirectionSpeed(const std::uint8_t* data, std::uint32_t length);
    void HandleProprietaryMessage(const std::uint8_t* data, std::uint32_t length);

private:
    // The frame's data bytes, those beyond its length read as not available.
    struct Bytes {
        std::uint8_t b[8];
        std::uint8_t U8(int i) const { return b[i]; }
        std::uint16_t U16(int i) const { return std::uint16_t(b[i] | b[i + 1] << 8); }
        std::uint32_t U32(int i) const
        {
            return std::uint32_t(b[i]) | std::uint32_t(b[i + 1]) << 8 | std::uint32_t(b[i + 2]) << 16 |
                   std::uint32_t(b[i + 3]) << 24;
        }
    };
    static Bytes DataOf(const std::uint8_t* data, std::uint32_t length);
    void DirectionSpeed(const Bytes& d);

    void RebuildManager();
    // The working record with the receiver lock taken; null (and no lock)
    // without one.
    GPSDataObject* LockWorkingObject();
    void DecodeDirectionSpeed(GPSDataObjectWriter& writer, const Bytes& d);
    void DecodeStatus(GPSDataObjectWriter& writer, const Bytes& d);
    void DecodeSatellites(GPSDataObjectWriter& writer, const Bytes& d);
    void DecodeDifferentialStatus(GPSDataObjectWriter& writer, const Bytes& d);
    void DecodeInfo(GPSDataObjectWriter& writer, const Bytes& d);
    void DecodeRollYaw(GPSDataObjectWriter& writer, const Bytes& d);
    void DecodeAntennaPosition(GPSDataObjectWriter& writer, const Bytes& d);
    void DecodeNavigationDirection(const Bytes& d, std::uint32_t length);

    std::uint8_t m_bus = GPS_BUS_FREE;
    std::atomic<std::uint8_t> m_sourceAddress{0};
    Bytes m_frameBuffer{};
    std::uint32_t m_frameMarker = 0;
    std::uint8_t m_dateFormat = 15;
    bool m_rollYawSeen = false;
    double m_antennaForeAft = 0.0;
    double m_antennaHeight = 0.0;
};
