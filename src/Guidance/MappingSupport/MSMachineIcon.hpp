#pragma once

#include <cstdint>

#include "MappingEngineProxy/MEPRequest.hpp"
#include "MappingSupport/TrackMapBase.hpp"

class DefinedTypeValue;
class FDSRConfigDataObjectReader;
class GPSPosition;
class IPCMessage;
class MovingIconLayer;

// The moving icons of the guidance map: vehicle, implement and the draw bar
// between them on "Vehicle", the guidance triangle and the heading arrow on
// "GuidanceIcon".
class MSMachineIcon : public TrackMapBase {
public:
    static constexpr std::uint32_t kVehicleIconType = 0;
    static constexpr std::uint32_t kImplementIconType = 4;
    static constexpr std::uint32_t kRowUnitIconType = 5;

    struct Pose {
        MEPPoint position;
        MEPPoint heading{0.0f, 1.0f};
    };

    using TrackMapBase::TrackMapBase;

    void CreateLayers(MappingEngineProxyAPI* api) override;

    // A map-logging point: icon types and sizes from the equipment, vehicle
    // and implement poses.
    void HandlePointData(const IPCMessage& message);

    // The guidance position: triangle and arrow, in the mirror only.
    void UpdateVehicle(const GPSPosition& position, bool reversing);
    void SendIconPoses();
    void SetImplementWidth(double width);
    void ShowHeadingArrow(bool show);
    void SetHeadingArrowColor(std::uint8_t colour);

    MovingIconLayer* GetVehicleLayer() const { return m_vehicleLayer; }
    MovingIconLayer* GetGuidanceLayer() const { return m_guidanceLayer; }
    std::uint32_t GetVehicleIcon() const { return m_vehicleIcon; }
    std::uint32_t GetImplementIcon() const { return m_implementIcon; }
    std::uint32_t GetDrawBarIcon() const { return m_drawBarIcon; }
    std::uint32_t GetTriangleIcon() const { return m_triangleIcon; }
    std::uint32_t GetArrowIcon() const { return m_arrowIcon; }
    double GetImplementWidth() const { return m_implementWidth; }

    // The vehicle icon of an equipment's machine kind; rowUnit is set for a
    // cane harvester, whose implement is drawn as a row unit.
    static std::uint32_t VehicleIconType(std::int32_t machineKind, bool nonSteeringAxle, bool& rowUnit);
    // Where the vehicle sits from the hitch point, along and across (metres).
    static double AlongOffset(double foreAft, double implementLength, double hitch, bool foreAftNegative,
                              bool selfPropelled);
    static double AcrossOffset(double lateral1, bool negative1, double lateral2, bool negative2);

    bool IsRowUnitImplement() const { return m_rowUnit; }
    double GetImplementLength() const { return m_implementLength; }
    double GetHitchValue() const { return m_hitchValue; }

protected:
    void UpdateIconTypes(const FDSRConfigDataObjectReader& config);
    // False (pose untouched) when the position is not set.
    bool ComputeIconPose(const GPSPosition& position, bool reversing, Pose& pose, double& heading);

    MovingIconLayer* m_vehicleLayer = nullptr;
    MovingIconLayer* m_guidanceLayer = nullptr;
    std::uint32_t m_vehicleIcon = 0;
    std::uint32_t m_implementIcon = 0;
    std::uint32_t m_drawBarIcon = 0;
    std::uint32_t m_triangleIcon = 0;
    std::uint32_t m_arrowIcon = 0;
    bool m_iconsPosted = false;
    double m_implementLength = 0.5;
    double m_implementWidth = 10.0;
    double m_hitchValue = 0.0;
    Pose m_vehicle;
    Pose m_implement;
    Pose m_guidance;
    bool m_reversing = false;
    bool m_equipmentSeen = false;
    std::int32_t m_equipmentReference = 0;
    bool m_rowUnit = false;
    std::uint32_t m_vehicleType = kVehicleIconType;
};
