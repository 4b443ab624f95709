#pragma once

#include <cstdint>

#include "GPSDataObject/GPSPosition.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// The representation and unit in which the record's numbers are handed out;
// valid once the first record was built with the catalogue loaded.
extern VariableNumber FDSR_POSITION_DEFAULT_LATITUDE;
extern VariableNumber FDSR_POSITION_DEFAULT_LONGITUDE;
extern VariableNumber FDSR_POSITION_DEFAULT_HEADING;
extern VariableNumber FDSR_POSITION_DEFAULT_ELEVATION;
extern VariableNumber FDSR_POSITION_DEFAULT_SPEED;
extern VariableNumber FDSR_POSITION_DEFAULT_DELTA_DISTANCE;
extern VariableNumber FDSR_POSITION_DEFAULT_GPS_VERTICAL_ACCURACY;
extern VariableNumber FDSR_POSITION_DEFAULT_GPS_ACCURACY;

// Where the machine or implement was at a logged point and how good the fix
// was.
class FDSRRuntimeNavigationInformation {
public:
    static constexpr std::uint32_t SPEED_SOURCE_GPS = 1;
    static constexpr std::uint32_t SPEED_SOURCE_OTHER = 3;
    static constexpr std::uint32_t SPEED_SOURCE_NONE = 4;
    static constexpr std::uint32_t POINT_STATUS_VALID = 0;
    static constexpr std::uint32_t POINT_STATUS_COPIED = 1;
    static constexpr std::uint32_t POINT_STATUS_USABLE = 2;
    static constexpr std::uint32_t POINT_STATUS_INCOMPLETE = 3;
    static constexpr std::uint32_t POINT_STATUS_INVALID = 4;

    FDSRRuntimeNavigationInformation();
    FDSRRuntimeNavigationInformation(const FDSRRuntimeNavigationInformation& other) = default;
    FDSRRuntimeNavigationInformation& operator=(const FDSRRuntimeNavigationInformation& other);
    ~FDSRRuntimeNavigationInformation() = default;

    void Reset();

    // Speed in "km1hr-1" and delta distance in "cm", like their defaults;
    // false while the defaults could not be built.
    bool GetSpeed(VariableNumber& speed) const;
    bool GetDeltaDistance(VariableNumber& distance) const;

    // How often the defaults were built: once per program run.
    static std::uint32_t DefaultsBuildCount();
    // At shut-down, before the unit system goes: the defaults hold its
    // units, and a program started again in the same process builds them
    // anew from its own.
    static void ForgetDefaults();

    GPSPosition Position;
    float Elevation = 0.0f;  // m
    std::uint32_t SpeedSource = SPEED_SOURCE_NONE;
    float Speed = 0.0f;          // km/h
    float DeltaDistance = 0.0f;  // cm
    DateTime Time;
    DefinedTypeValue DifferentialType;
    std::uint8_t VerticalAccuracy = 255;
    std::uint8_t CorrectionDetail = 0;
    std::uint32_t AccuracyClass = 255;
    std::uint32_t PointStatus = POINT_STATUS_INVALID;
    bool Degraded = false;
    bool SpeedOverride = false;
    bool HasGPSData = false;
};

// The records of the four position sources, index 0 to 3.
class FDSRRuntimeNavigationSet {
public:
    static constexpr std::uint32_t RECORD_COUNT = 4;

    FDSRRuntimeNavigationSet() = default;
    FDSRRuntimeNavigationSet(const FDSRRuntimeNavigationSet& other) = default;
    FDSRRuntimeNavigationSet& operator=(const FDSRRuntimeNavigationSet& other);

    void ResetAll();
    FDSRRuntimeNavigationInformation& operator[](std::uint32_t index) { return m_records[index]; }
    const FDSRRuntimeNavigationInformation& operator[](std::uint32_t index) const { return m_records[index]; }

private:
    FDSRRuntimeNavigationInformation m_records[RECORD_COUNT];
};
