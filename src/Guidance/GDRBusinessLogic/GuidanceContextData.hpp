#pragma once

#include <cstdint>

#include "BDC/BDC_ERID.hpp"
#include "ContextData/ContextData.hpp"

// The guidance business logic's settings kept across power cycles: one record
// in "CD_GDR.BIN" under the power-down key of type 1. The task and its mode
// objects copy their own fields in after a load and out before a save; fields
// no part of the program owns (the reserved ones) ride along unchanged.
//
// Serialised in the processor's byte order, 337 bytes for version 19; an id
// takes its 16 bytes and a zero word. An older record fills the fields its
// version had and leaves the others at their defaults; a newer one is read as
// version 19.
class GuidanceContextData : public ContextData {
public:
    static constexpr std::uint32_t VERSION = 19;
    // What Serialize writes; the size reported is 8 bytes more, which the
    // store writes as zeros and nothing reads.
    static constexpr std::uint32_t WRITTEN_SIZE = 337;
    static constexpr std::uint32_t REPORTED_SIZE = 345;

    GuidanceContextData();

    std::uint32_t GetSerializedSize() const override { return REPORTED_SIZE; }
    std::uint32_t Serialize(IPCSerialize& serializer) const override;
    std::uint32_t Deserialize(IPCSerialize& serializer) override;
    bool operator==(const GuidanceContextData& other) const;

    // In stream order, with their owners.
    std::uint32_t trackingMode = 0;           // task
    double smallShiftValue = 25.4;            // all modes, mm
    double largeShiftValue = 304.8;           // all modes, mm
    std::uint8_t largeShiftFlag = 0;          // all modes
    std::uint32_t shiftState = 0;             // all modes
    std::uint8_t turningViewEnabled = 1;      // all modes
    double accuracyBarStepSize = 101.6;       // lightbar
    std::uint8_t zoomLevel = 5;               // all modes
    std::uint8_t trackingTonesEnabled = 1;    // all modes
    double trackingTonesMinimum = 101.6;      // all modes, mm
    double trackingTonesMaximum = 406.4;      // all modes, mm
    double leadCompensation = 0.0;            // all modes
    double lateralOffset = 0.0;               // task, mm
    BDC_ERID abLineId;                        // straight mode
    BDC_ERID circleId;                        // circle mode
    BDC_ERID fieldId;                         // task
    BDC_ERID implementId;                     // task
    double trackSpacing = 9144.0;             // task, mm
    std::uint8_t deactivationMessageEnabled = 1;  // all modes
    double implementWidth = 9144.0;           // task, mm
    std::uint32_t lateralOffsetType = 1;      // task
    std::uint32_t abLineMethod = 1;           // task
    std::uint32_t circleMethod = 1;           // task
    std::uint8_t turnPredictorEnabled = 1;    // all modes, restored through the task
    BDC_ERID abCurveId;                       // AB-curves mode
    std::uint8_t smoothTightTurns = 1;        // all modes
    double turnRadius = 9144.0;               // all modes, mm
    double machineTurnRadius = 6705.6;        // mission automation settings, mm
    std::uint8_t machineTurnSensitivity = 70; // mission automation settings
    std::uint32_t implementGuidanceMode = 0;  // task
    std::uint8_t steerLimitationState = 0;    // iTrova mode
    double steerLimitationValue = 101.6;      // iTrova mode
    std::uint8_t slopeCompensationState = 0;  // iTrova mode
    double slopeCompensationValue = 0.0;      // iTrova mode
    std::uint32_t implementControlIGain = 20; // iTrova mode
    std::uint32_t implementControlPGain = 0;  // iTrova mode
    std::uint8_t curveRepeatMode = 0;         // adaptive-curves mode
    std::uint32_t curveRecordingMode = 0;     // adaptive-curves mode
    std::uint32_t endOfPathTransitionMode = 1;  // adaptive-curves mode (saved, not restored)
    BDC_ERID reservedId1;
    BDC_ERID reservedId2;
    std::uint32_t lightbarSteerStyle = 1;     // lightbar
    std::uint8_t lightbarDayBalance = 75;     // lightbar
    std::uint8_t lightbarNightBalance = 25;   // lightbar
    std::uint8_t lightbarEnabled = 1;         // lightbar
    std::uint32_t lightbarOrientation = 1;    // lightbar
    std::uint8_t reservedByte310 = 0;
    std::uint8_t headingArrowEnabled = 0;     // all modes
    std::uint32_t reservedWord312 = 0;
    std::uint8_t reservedByte316 = 0;
    float reservedFloat317 = 150.0f;
    float reservedFloat321 = 1000.0f;
    std::uint32_t reservedWord325 = 2;
    std::uint32_t lastGear = 0;               // task: 0 forward, 1 reverse
    float lastHeading = 0.0f;                 // task, degrees

private:
    template <typename Self, typename Stream>
    static std::uint32_t Walk(Self& self, Stream& stream, std::uint32_t version);
};
