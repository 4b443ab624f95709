#include "MappingSupport/MSMachineIcon.hpp"

#include <cmath>

#include "GPSDataObject/GPSPosition.hpp"
#include "MappingEngineProxy/MappingEngineProxyAPI.hpp"

namespace {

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
        m_vehicleLayer->AttachMovingIcon(m_vehicleIcon, m_drawBarIcon);
        m_vehicleLayer->AttachMovingIcon(m_implementIcon, m_drawBarIcon);
    }
    m_guidanceLayer = api->CreateMovingIconLayer("GuidanceIcon", 2);
    if (m_guidanceLayer != nullptr) {
        m_triangleIcon = m_guidanceLayer->AddMovingIcon(Icon(1, kTriangleType, 1, 0, 1.0f, 1.0f));
        m_arrowIcon = m_guidanceLayer->AddMovingIcon(Icon(0, kArrowType, 14, 14, 1.0f, 1.0f));
    }
}

void MSMachineIcon::SetTrackWidth(double spacing) { TrackMapBase::SetTrackWidth(spacing); }

bool MSMachineIcon::ComputeIconPose(const GPSPosition& position, bool reversing, Pose& pose, double& heading)
{
    float compass = 0.0f;
    if (!position.IsLatLonSet() || !position.GetHeading(compass))
        return false;
    GPSPosition turned = position;
    if (reversing) {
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
    m_reversing = reversing;
    double heading = 0.0;
    if (!ComputeIconPose(position, reversing, m_guidance, heading) || m_guidanceLayer == nullptr)
        return;
    m_guidanceLayer->SetIconPose(m_triangleIcon, m_guidance.position, heading);
    m_guidanceLayer->SetIconPose(m_arrowIcon, m_guidance.position, heading);
}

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
    if (width == m_implementWidth)
        return;
    m_implementWidth = width;
    if (m_vehicleLayer != nullptr)
        m_vehicleLayer->SetMovingIconSize(m_implementIcon, static_cast<float>(width),
                                          static_cast<float>(m_implementLength));
    if (m_guidanceLayer != nullptr) {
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
