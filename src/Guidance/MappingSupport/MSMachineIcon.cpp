/*
 * Draws the machine on the map as moving icons: vehicle, implement and draw bar on one layer, the
 * guidance triangle and heading arrow on another. Guidance positions place the triangle and arrow,
 * while point-data messages place the vehicle and implement and carry the equipment description
 * that sets their type, size and offsets. Both paths turn a GPS position into a map pose through
 * the same helper and share the reversing flag, which the guidance path stores. Setting a pose is
 * separate from the move calls, which are made together in one later step. Layers must be created
 * first; without them the state is still computed but nothing is sent to the engine.
 */
#include "MappingSupport/MSMachineIcon.hpp"

#include <cmath>

#include "FDSRDataObjects/FDSRConfigDataObjectReader.hpp"
#include "FDSRDataObjects/FDSRRunTimeDataObjectReader.hpp"
#include "FDSRDataObjects/FDSRRuntimeNavigationInformation.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "IPC/IPCMessage.hpp"
#include "MapLoggingDataObjects/MapLoggingPointDataObjectReader.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/DefinedRepresentation.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "MappingEngineProxy/MappingEngineProxyAPI.hpp"

namespace {

// Fills the fields that differ between icons; the hitch distance starts at -2.0 for all of them.
MEPMovingIcon Icon(std::uint8_t visible, std::uint32_t type, std::uint8_t colour1, std::uint8_t colour2, float width,
                   float length)
{
    MEPMovingIcon icon;
    icon.visible = visible;
    icon.type = type;
    icon.colour1 = colour1;
    icon.colour2 = colour2;
    icon.width = width;
    icon.length = length;
    icon.hitchDistance = -2.0f;
    return icon;
}

constexpr std::uint32_t kDrawBarType = 7;
// These two index the navigation set that HandlePointData reads from the run-time data.
constexpr std::uint32_t kNavigationImplement = 2;
constexpr std::uint32_t kNavigationVehicle = 3;
// Defined types and members compared with the equipment's values.
constexpr std::uint32_t kNonSteeringAxleType = 1031;
constexpr std::uint32_t kAxleNotSteering = 5143;
constexpr std::uint32_t kConnectionType = 1009;
constexpr std::uint32_t kSelfPropelled = 5148;
constexpr std::uint32_t kInlineNegative = 5025;
constexpr std::uint32_t kInlinePositive = 5027;
constexpr std::uint32_t kLateralPositive = 5030;

// Gives 0 when the value holds no enumeration member. The member constants above are all non-zero,
// so a missing member matches none of them.
std::uint32_t MemberOf(const DefinedTypeValue& value)
{
    const EnumerationMember* member = value.GetEnumerationMember();
    return member != nullptr ? member->GetDomainTag() : 0;
}

// Validity is tested first because the representation pointer is dereferenced straight after it.
bool Is(const DefinedTypeValue& value, std::uint32_t type, std::uint32_t member)
{
    return value.IsValid() && value.GetRepresentation()->GetDomainTag() == type && MemberOf(value) == member;
}

// The value in metres; 0 when there is none or it cannot be converted.
double Metres(const FDSRConfigDataObjectReader& config, bool (FDSRConfigDataObjectReader::*get)(VariableNumber&) const)
{
    VariableNumber number;
    double value = 0.0;
    // The getter has to run first, since it fills the number that the next two tests look at. A
    // caller cannot tell a missing value from a real distance of 0.
    if (!(config.*get)(number) || !number.IsValid() || number.GetValueInUnit(&value, "m") != SC_SUCCESS)
        return 0.0;
    return value;
}

// An absent value gives 0, so comparing the result with one of the constants is simply false.
std::uint32_t Member(const FDSRConfigDataObjectReader& config,
                     bool (FDSRConfigDataObjectReader::*get)(DefinedTypeValue&) const)
{
    DefinedTypeValue value;
    return (config.*get)(value) ? MemberOf(value) : 0;
}
constexpr std::uint32_t kTriangleType = 6;
constexpr std::uint32_t kArrowType = 8;

}  // namespace

void MSMachineIcon::CreateLayers(MappingEngineProxyAPI* api)
{
    if (api == nullptr)
        return;
    m_vehicleLayer = api->CreateMovingIconLayer("Vehicle", 3);
    if (m_vehicleLayer != nullptr) {
        m_vehicleIcon = m_vehicleLayer->AddMovingIcon(Icon(1, kVehicleIconType, 10, 0, 10.0f, 0.5f));
        m_implementIcon = m_vehicleLayer->AddMovingIcon(Icon(1, kImplementIconType, 10, 0, 10.0f, 0.5f));
        m_drawBarIcon = m_vehicleLayer->AddMovingIcon(Icon(1, kDrawBarType, 10, 0, 2.0f, 0.5f));
        // Attaching needs the ids returned by AddMovingIcon, so all three icons are added before
        // the vehicle and the implement are both tied to the draw bar.
        m_vehicleLayer->AttachMovingIcon(m_vehicleIcon, m_drawBarIcon);
        m_vehicleLayer->AttachMovingIcon(m_implementIcon, m_drawBarIcon);
    }
    m_guidanceLayer = api->CreateMovingIconLayer("GuidanceIcon", 2);
    if (m_guidanceLayer != nullptr) {
        m_triangleIcon = m_guidanceLayer->AddMovingIcon(Icon(1, kTriangleType, 1, 0, 1.0f, 1.0f));
        // The arrow starts hidden, unlike the triangle, and appears through ShowHeadingArrow.
        m_arrowIcon = m_guidanceLayer->AddMovingIcon(Icon(0, kArrowType, 14, 14, 1.0f, 1.0f));
    }
}

// Returns false without a position or a heading, leaving pose and heading untouched, so callers
// keep the previous pose. The heading handed back is not the compass angle but the angle in
// radians of the map direction vector, measured from the x axis towards y.
bool MSMachineIcon::ComputeIconPose(const GPSPosition& position, bool reversing, Pose& pose, double& heading)
{
    float compass = 0.0f;
    if (!position.IsLatLonSet() || !position.GetHeading(compass))
        return false;
    GPSPosition turned = position;
    if (reversing) {
        // In reverse the icon faces the opposite way: a compass heading of 270 becomes 450, and
        // the remainder by 360 gives 90.
        compass = static_cast<float>(std::fmod(static_cast<double>(compass) + 180.0, 360.0));
        turned.SetHeading(compass);
    }
    MapCoordinates::Point point;
    MapCoordinates::Point direction;
    m_shared.converter.ConvertPosition(m_shared.fieldId, turned, point, direction, false);
    pose.position = MEPPoint{point.x, point.y};
    pose.heading = MEPPoint{direction.x, direction.y};
    heading = std::atan2(direction.y, direction.x);
    return true;
}

void MSMachineIcon::UpdateVehicle(const GPSPosition& position, bool reversing)
{
    // Stored before the pose is tried, so HandlePointData uses the latest direction even when this
    // position is unusable.
    m_reversing = reversing;
    double heading = 0.0;
    // The pose is computed before the layer is tested, so m_guidance is kept up to date even with
    // no layer to draw on.
    if (!ComputeIconPose(position, reversing, m_guidance, heading) || m_guidanceLayer == nullptr)
        return;
    m_guidanceLayer->SetIconPose(m_triangleIcon, m_guidance.position, heading);
    m_guidanceLayer->SetIconPose(m_arrowIcon, m_guidance.position, heading);
}

// Issues the moves for poses set earlier by UpdateVehicle and HandlePointData. The draw bar gets
// no move of its own; it is attached to the vehicle and implement icons.
void MSMachineIcon::SendIconPoses()
{
    if (m_guidanceLayer != nullptr) {
        m_guidanceLayer->MoveMovingIcon(m_triangleIcon);
        m_guidanceLayer->MoveMovingIcon(m_arrowIcon);
    }
    if (m_vehicleLayer != nullptr) {
        m_vehicleLayer->MoveMovingIcon(m_vehicleIcon);
        m_vehicleLayer->MoveMovingIcon(m_implementIcon);
    }
}

void MSMachineIcon::SetImplementWidth(double width)
{
    // An exact comparison is enough here, as it merely skips resending an unchanged size.
    if (width == m_implementWidth)
        return;
    m_implementWidth = width;
    if (m_vehicleLayer != nullptr)
        m_vehicleLayer->SetMovingIconSize(m_implementIcon, static_cast<float>(width),
                                          static_cast<float>(m_implementLength));
    if (m_guidanceLayer != nullptr) {
        // The triangle grows with the implement: a width of 9.144 gives sides of about 0.61. The
        // arrow keeps a fixed size of 1 by 10.
        const auto side = static_cast<float>(width / 15.0);
        m_guidanceLayer->SetMovingIconSize(m_triangleIcon, side, side);
        m_guidanceLayer->SetMovingIconSize(m_arrowIcon, 1.0f, 10.0f);
    }
}

void MSMachineIcon::ShowHeadingArrow(bool show)
{
    if (m_guidanceLayer != nullptr)
        m_guidanceLayer->SetMovingIconVisible(m_arrowIcon, show);
}

void MSMachineIcon::SetHeadingArrowColor(std::uint8_t colour)
{
    if (m_guidanceLayer != nullptr)
        m_guidanceLayer->SetMovingIconColors(m_arrowIcon, colour, colour);
}

// Machine kind 10 is the one that sets rowUnit, which also changes the implement icon and hides
// the draw bar. Unlisted kinds get type 0, the same as kind 1 with a steering axle.
std::uint32_t MSMachineIcon::VehicleIconType(std::int32_t machineKind, bool nonSteeringAxle, bool& rowUnit)
{
    rowUnit = false;
    switch (machineKind) {
    case 1:
        return nonSteeringAxle ? 1 : 0;
    case 3:
    case 4:
    case 5:
    case 6:
        return 2;
    case 10:
        rowUnit = true;
        return 3;
    default:
        return 0;
    }
}

// Signed distance along the machine. With foreAft 2, length 3 and hitch -1.5, the behind case
// gives 2 + 3 + 1.5 = 6.5 and the negative case -2 - 3 + 1.5 = -3.5. A self-propelled machine with
// a foreAft of exactly 0 takes the second form as well.
double MSMachineIcon::AlongOffset(double foreAft, double implementLength, double hitch, bool foreAftNegative,
                                  bool selfPropelled)
{
    const bool behind = !foreAftNegative && !(selfPropelled && foreAft == 0.0);
    return (behind ? foreAft + implementLength : -foreAft - implementLength) - hitch;
}

// Adds two sideways distances, each with its own sign flag: 0.5 flagged and 0.2 unflagged give
// -0.3.
double MSMachineIcon::AcrossOffset(double lateral1, bool negative1, double lateral2, bool negative2)
{
    return (negative1 ? -lateral1 : lateral1) + (negative2 ? -lateral2 : lateral2);
}

// Refreshes the values derived from the equipment. Length and hitch are stored before the layer
// test because HandlePointData works out its offsets from them afterwards.
void MSMachineIcon::UpdateIconTypes(const FDSRConfigDataObjectReader& config)
{
    std::int32_t kind = 0;
    config.GetMachineTypeRefID(kind);
    DefinedTypeValue axle;
    const bool nonSteering = config.GetMachineType(axle) && Is(axle, kNonSteeringAxleType, kAxleNotSteering);
    m_vehicleType = VehicleIconType(kind, nonSteering, m_rowUnit);

    double length = Metres(config, &FDSRConfigDataObjectReader::GetImplementLength);
    // The floor also covers a missing length, which Metres reports as 0, so the implement icon
    // never gets a zero length.
    if (length < 0.5)
        length = 0.5;
    if (length != m_implementLength) {
        m_implementLength = length;
        if (m_vehicleLayer != nullptr)
            m_vehicleLayer->SetMovingIconSize(m_implementIcon, static_cast<float>(m_implementWidth),
                                              static_cast<float>(m_implementLength));
    }
    double hitch = Metres(config, &FDSRConfigDataObjectReader::GetFirstInlineDistance);
    // An inline-positive distance is stored negated, so 1.5 becomes -1.5; AlongOffset subtracts it
    // and thereby adds 1.5.
    if (Member(config, &FDSRConfigDataObjectReader::GetFirstInlineDistanceType) == kInlinePositive)
        hitch = -hitch;
    m_hitchValue = hitch;

    if (m_vehicleLayer == nullptr)
        return;
    m_vehicleLayer->ChangeMovingIconType(m_vehicleIcon, m_vehicleType);
    m_vehicleLayer->ChangeMovingIconType(m_implementIcon, m_rowUnit ? kRowUnitIconType : kImplementIconType);
    m_vehicleLayer->SetMovingIconVisible(m_drawBarIcon, !m_rowUnit);
    DefinedTypeValue connection;
    const bool selfPropelled = config.GetConnectionType(connection) && Is(connection, kConnectionType, kSelfPropelled);
    m_vehicleLayer->SetMovingIconHitchSide(m_implementIcon, selfPropelled ? 1 : 0);
}

// With both positions present each icon gets its own pose; otherwise the icons are laid out from
// the equipment's offsets, and that happens only when the equipment changes.
void MSMachineIcon::HandlePointData(const IPCMessage& message)
{
    MapLoggingPointDataObjectReader point(message.Bytes());
    if (!point.IsValid())
        return;
    FDSRConfigDataObjectReader config(point.GetConfigurationData());
    FDSRRunTimeDataObjectReader runTime(point.GetRunTimeData());
    FDSRRuntimeNavigationSet navigation;
    const bool haveSet = runTime.GetNavigationSet(navigation);
    const GPSPosition& vehicle = navigation[kNavigationVehicle].Position;
    const GPSPosition& implement = navigation[kNavigationImplement].Position;
    const bool positions = haveSet && vehicle.IsLatLonSet() && implement.IsLatLonSet();

    const std::int32_t reference = config.GetImplementDataRevision();
    // The first valid message counts as a change whatever its revision, so the icon types are set
    // at least once.
    const bool changed = !m_equipmentSeen || reference != m_equipmentReference;
    m_equipmentSeen = true;
    m_equipmentReference = reference;
    if (changed)
        UpdateIconTypes(config);

    if (positions) {
        // Separately positioned icons need no offset between them, so it is zeroed on the first
        // message with positions and again after an equipment change.
        if ((!m_iconsPosted || changed) && m_vehicleLayer != nullptr)
            m_vehicleLayer->SetMovingIconOffsets(m_vehicleIcon, 0.0f, 0.0f, static_cast<float>(m_hitchValue));
        double heading = 0.0;
        if (ComputeIconPose(vehicle, m_reversing, m_vehicle, heading) && m_vehicleLayer != nullptr)
            m_vehicleLayer->SetIconPose(m_vehicleIcon, m_vehicle.position, heading);
        if (ComputeIconPose(implement, m_reversing, m_implement, heading) && m_vehicleLayer != nullptr)
            m_vehicleLayer->SetIconPose(m_implementIcon, m_implement.position, heading);
        m_iconsPosted = true;
        return;
    }
    if (changed && m_vehicleLayer != nullptr) {
        DefinedTypeValue connection;
        const bool selfPropelled =
            config.GetConnectionType(connection) && Is(connection, kConnectionType, kSelfPropelled);
        const double along = AlongOffset(
            Metres(config, &FDSRConfigDataObjectReader::GetImplementInlineOffset), m_implementLength, m_hitchValue,
            Member(config, &FDSRConfigDataObjectReader::GetImplementInlineOffsetType) == kInlineNegative,
            selfPropelled);
        // For both sideways distances the kLateralPositive type is what sets the sign flag, so
        // such a distance enters the sum negated.
        const double across = AcrossOffset(
            Metres(config, &FDSRConfigDataObjectReader::GetImplementLateralOffset),
            Member(config, &FDSRConfigDataObjectReader::GetImplementLateralOffsetType) == kLateralPositive,
            Metres(config, &FDSRConfigDataObjectReader::GetLateralReceiverOffset),
            Member(config, &FDSRConfigDataObjectReader::GetLateralReceiverOffsetType) == kLateralPositive);
        m_vehicleLayer->SetMovingIconOffsets(m_vehicleIcon, static_cast<float>(along), static_cast<float>(across),
                                             static_cast<float>(m_hitchValue));
        // Reuses the last stored poses, deriving the angle from the direction vector just as
        // ComputeIconPose does.
        m_vehicleLayer->SetIconPose(m_vehicleIcon, m_vehicle.position,
                                    std::atan2(m_vehicle.heading.y, m_vehicle.heading.x));
        m_vehicleLayer->SetIconPose(m_implementIcon, m_implement.position,
                                    std::atan2(m_implement.heading.y, m_implement.heading.x));
    }
    // Makes the next message with positions send the zero offsets again.
    m_iconsPosted = false;
}
