/*
 * Stores GPS records, points and angles into a machine object and derives the points
 * geometrically. The two Compute methods take one known position, shift it with ApplyOffset and
 * pass the results to the plain setters, which write into the object behind m_system or into one
 * of its implement slots. The setters do nothing when there is no object or slot to write to, so
 * the Compute methods can run without one and simply store nothing. Offsets and per-degree
 * distances must share one length unit, because ApplyOffset works with their ratio.
 */
#include "GPSDataObject/SystemGPSDataObjectWriter.hpp"

#include <cmath>

namespace {
constexpr double kQuarterTurn = 1.570796326795;
}

// Reuses the reader's slot lookup and drops its const. The implement setters test the result for
// null before they write, so a slot the lookup doesn't find is skipped.
ImplementGPSPositions* SystemGPSDataObjectWriter::WritableSlot(std::uint32_t slot) const
{
    return const_cast<ImplementGPSPositions*>(Slot(slot));
}

void SystemGPSDataObjectWriter::SetMachineGPSData(const GPSDataObject& record)
{
    if (m_system)
        m_system->m_machine.SetGPSData(record);
}
void SystemGPSDataObjectWriter::SetMachineControlPosition(const GPSPosition& p)
{
    if (m_system)
        m_system->m_machine.SetControlPosition(p);
}
void SystemGPSDataObjectWriter::SetMachineConnectionPosition(const GPSPosition& p)
{
    if (m_system)
        m_system->m_machine.SetConnectionPosition(p);
}
void SystemGPSDataObjectWriter::SetMachineArticulationPosition(const GPSPosition& p)
{
    if (m_system)
        m_system->m_machine.SetArticulationPosition(p);
}
void SystemGPSDataObjectWriter::SetImplementGPSData(const GPSDataObject& record, std::uint32_t slot)
{
    if (auto* s = WritableSlot(slot))
        s->SetGPSData(record);
}
void SystemGPSDataObjectWriter::SetImplementControlPosition(const GPSPosition& p, std::uint32_t slot)
{
    if (auto* s = WritableSlot(slot))
        s->SetControlPosition(p);
}
void SystemGPSDataObjectWriter::SetImplementRearConnectionPosition(const GPSPosition& p, std::uint32_t slot)
{
    if (auto* s = WritableSlot(slot))
        s->SetConnectionPosition(p);
}
void SystemGPSDataObjectWriter::SetImplementFrontEdgePosition(const GPSPosition& p, std::uint32_t slot)
{
    if (auto* s = WritableSlot(slot))
        s->SetFrontEdgePosition(p);
}
// The reference position is stored as the slot's rear edge, so the RearEdge offset ends up here in
// ComputeImplementPositions.
void SystemGPSDataObjectWriter::SetImplementReferencePosition(const GPSPosition& p, std::uint32_t slot)
{
    if (auto* s = WritableSlot(slot))
        s->SetRearEdgePosition(p);
}
void SystemGPSDataObjectWriter::SetSpareImplementControlPosition(const GPSPosition& p)
{
    if (m_system)
        m_system->m_spare.SetControlPosition(p);
}
void SystemGPSDataObjectWriter::SetImplementHitchAngle(double radians, std::uint32_t slot)
{
    if (auto* s = WritableSlot(slot))
        s->SetHitchAngle(radians);
}
void SystemGPSDataObjectWriter::SetImplementOffsetCalc(double mm, std::uint32_t slot)
{
    if (auto* s = WritableSlot(slot))
        s->SetOffsetCalc(mm);
}
void SystemGPSDataObjectWriter::SetImplementInlineCalc(double mm, std::uint32_t slot)
{
    if (auto* s = WritableSlot(slot))
        s->SetInlineCalc(mm);
}

// If longitude, latitude or heading can't be read, the position is left exactly as it was. The
// heading itself is never changed, so repeated calls keep shifting along the same axes.
void SystemGPSDataObjectWriter::ApplyOffset(GPSPosition& position, double inlineOffset, double lateralOffset,
                                            double perDegreeLatitude, double perDegreeLongitude)
{
    double longitude = 0.0;
    double latitude = 0.0;
    float heading = 0.0f;
    if (!position.GetLongitude(longitude) || !position.GetLatitude(latitude) || !position.GetHeading(heading))
        return;
    // Turns a compass heading (clockwise from north) into a mathematical angle (counter-clockwise
    // from east): heading 0 gives 90 degrees, heading 90 gives 0. The result may be negative, as
    // heading 350 gives -260, which sine and cosine accept.
    const double theta = std::fmod(90.0 - double(heading), 360.0) / GPSPosition::DEGREES_PER_RADIAN;
    double dLon = 0.0;
    double dLat = 0.0;
    if (inlineOffset != 0.0) {
        // The minus sign makes a positive inline distance point backwards: at heading 0 the sine
        // is 1, so latitude falls by inlineOffset / perDegreeLatitude.
        dLon = -(std::cos(theta) * inlineOffset / perDegreeLongitude);
        dLat = -(std::sin(theta) * inlineOffset / perDegreeLatitude);
    }
    if (lateralOffset != 0.0) {
        // A quarter turn clockwise gives the right-hand side. At heading 0 theta2 is 0, so a
        // positive lateral offset moves the point east.
        const double theta2 = theta - kQuarterTurn;
        dLon += std::cos(theta2) * lateralOffset / perDegreeLongitude;
        dLat += std::sin(theta2) * lateralOffset / perDegreeLatitude;
    }
    position.SetLongitude(longitude + dLon);
    position.SetLatitude(latitude + dLat);
}

void SystemGPSDataObjectWriter::ComputeMachinePositions(const MachineOffsets& offsets,
                                                        const GPSPosition& receiver, double perDegreeLatitude,
                                                        double perDegreeLongitude)
{
    if (!receiver.IsLatLonSet())
        return;
    GPSPosition point = receiver;
    // Negated because the configured offset leads from the control point to the receiver and here
    // the way back is needed.
    ApplyOffset(point, -offsets.Receiver.Inline, -offsets.Receiver.Lateral, perDegreeLatitude,
                perDegreeLongitude);
    // Must be stored before the next ApplyOffset, which moves the same variable on to the
    // connection point.
    SetMachineControlPosition(point);
    SetMachineArticulationPosition(point);
    ApplyOffset(point, offsets.Connection.Inline, offsets.Connection.Lateral, perDegreeLatitude,
                perDegreeLongitude);
    SetMachineConnectionPosition(point);
}

void SystemGPSDataObjectWriter::ComputeImplementPositions(const ImplementOffsets& offsets, std::uint32_t slot,
                                                          const GPSPosition& frontConnection, float heading,
                                                          double perDegreeLatitude, double perDegreeLongitude)
{
    if (!frontConnection.IsLatLonSet())
        return;
    GPSPosition control = frontConnection;
    ApplyOffset(control, -offsets.FrontConnection.Inline, -offsets.FrontConnection.Lateral, perDegreeLatitude,
                perDegreeLongitude);
    control.SetHeading(heading);
    SetImplementControlPosition(control, slot);

    // Starts each point from a fresh copy of control, so the offsets don't add up from one point
    // to the next. The copy already carries the implement's heading, which ApplyOffset reads to
    // turn the offsets.
    const auto place = [&](const GPSOffsetPair& pair) {
        GPSPosition point = control;
        ApplyOffset(point, pair.Inline, pair.Lateral, perDegreeLatitude, perDegreeLongitude);
        point.SetHeading(heading);
        return point;
    };
    SetImplementFrontEdgePosition(place(offsets.FrontEdge), slot);
    SetImplementReferencePosition(place(offsets.RearEdge), slot);
    SetImplementRearConnectionPosition(place(offsets.RearConnection), slot);
}
