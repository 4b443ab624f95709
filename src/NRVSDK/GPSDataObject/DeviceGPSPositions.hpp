/*
 * Groups a receiver record with the points derived from it, plus extra geometry for a machine or
 * an implement. Callers store the record and set each point separately; nothing here computes one
 * from the other. Assignment is the way to carry a whole set forward.
 */
#pragma once

#include "GPSDataObject/GPSDataObject.hpp"
#include "GPSDataObject/GPSPosition.hpp"

// One device of the machine picture: its receiver record and the points
// computed from it. Assigning carries the record forward marked Copied.
class DeviceGPSPositions {
public:
    DeviceGPSPositions() = default;
    // This also leaves the derived classes without a copy constructor, so copying has to go
    // through assignment, which marks the record.
    DeviceGPSPositions(const DeviceGPSPositions&) = delete;
    DeviceGPSPositions& operator=(const DeviceGPSPositions& other);
    virtual ~DeviceGPSPositions() = default;

    void Reset();
    bool IsValid() const { return m_valid; }
    void SetGPSData(const GPSDataObject& record);
    const GPSDataObject& GetGPSData() const { return m_record; }
    // Edits made through this reference leave m_valid unchanged; SetGPSData is what turns it on.
    GPSDataObject& GetGPSData() { return m_record; }
    void SetControlPosition(const GPSPosition& p) { m_control = p; }
    void SetConnectionPosition(const GPSPosition& p) { m_connection = p; }
    const GPSPosition& GetControlPosition() const { return m_control; }
    const GPSPosition& GetConnectionPosition() const { return m_connection; }

protected:
    // Separate from the record's own validity word: true says a record was stored, not that its
    // fix is complete.
    bool m_valid = false;
    GPSDataObject m_record;
    GPSPosition m_control;
    GPSPosition m_connection;
};

class MachineGPSPositions : public DeviceGPSPositions {
public:
    MachineGPSPositions() = default;
    MachineGPSPositions& operator=(const MachineGPSPositions& other);
    // Hides the base Reset rather than overriding it, so call it on the concrete type to clear the
    // articulation point too.
    void Reset();
    void SetArticulationPosition(const GPSPosition& p) { m_articulation = p; }
    const GPSPosition& GetArticulationPosition() const { return m_articulation; }

private:
    GPSPosition m_articulation;
};

class ImplementGPSPositions : public DeviceGPSPositions {
public:
    ImplementGPSPositions() = default;
    ImplementGPSPositions& operator=(const ImplementGPSPositions& other);
    void Reset();
    void SetFrontEdgePosition(const GPSPosition& p) { m_frontEdge = p; }
    void SetRearEdgePosition(const GPSPosition& p) { m_rearEdge = p; }
    const GPSPosition& GetFrontEdgePosition() const { return m_frontEdge; }
    const GPSPosition& GetRearEdgePosition() const { return m_rearEdge; }
    // The angle is stored as given, with no wrapping into a range.
    void SetHitchAngle(double radians) { m_hitchAngle = radians; }
    void SetOffsetCalc(double mm) { m_offsetCalc = mm; }
    void SetInlineCalc(double mm) { m_inlineCalc = mm; }
    double GetHitchAngle() const { return m_hitchAngle; }
    double GetOffsetCalc() const { return m_offsetCalc; }
    double GetInlineCalc() const { return m_inlineCalc; }

private:
    GPSPosition m_frontEdge;
    GPSPosition m_rearEdge;
    // These numbers have no invalid state: 0.0 after a Reset looks the same as a computed 0.0.
    double m_hitchAngle = 0.0;
    double m_offsetCalc = 0.0;
    double m_inlineCalc = 0.0;
};
