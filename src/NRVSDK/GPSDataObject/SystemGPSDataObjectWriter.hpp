#pragma once

#include "GPSDataObject/GPSOffsets.hpp"
#include "GPSDataObject/SystemGPSDataObjectReader.hpp"

#include <cstdint>

// Fills the machine picture and places its points from the configured
// offsets. Slots past the last are ignored.
class SystemGPSDataObjectWriter : public SystemGPSDataObjectReader {
public:
    using SystemGPSDataObjectReader::SystemGPSDataObjectReader;
    explicit SystemGPSDataObjectWriter(SystemGPSDataObject* object) : SystemGPSDataObjectReader(object) {}
    ~SystemGPSDataObjectWriter() override = default;

    void SetMachineGPSData(const GPSDataObject& record);
    void SetMachineControlPosition(const GPSPosition& position);
    void SetMachineConnectionPosition(const GPSPosition& position);
    void SetMachineArticulationPosition(const GPSPosition& position);
    void SetImplementGPSData(const GPSDataObject& record, std::uint32_t slot);
    void SetImplementControlPosition(const GPSPosition& position, std::uint32_t slot);
    void SetImplementRearConnectionPosition(const GPSPosition& position, std::uint32_t slot);
    void SetImplementFrontEdgePosition(const GPSPosition& position, std::uint32_t slot);
    void SetImplementReferencePosition(const GPSPosition& position, std::uint32_t slot);
    void SetSpareImplementControlPosition(const GPSPosition& position);
    void SetImplementHitchAngle(double radians, std::uint32_t slot);
    void SetImplementOffsetCalc(double mm, std::uint32_t slot);
    void SetImplementInlineCalc(double mm, std::uint32_t slot);

    // Control, connection and articulation points from the receiver's fix.
    void ComputeMachinePositions(const MachineOffsets& offsets, const GPSPosition& receiver,
                                 double perDegreeLatitude, double perDegreeLongitude);
    // The slot's four points from the point its front connection sits on.
    void ComputeImplementPositions(const ImplementOffsets& offsets, std::uint32_t slot,
                                   const GPSPosition& frontConnection, float heading,
                                   double perDegreeLatitude, double perDegreeLongitude);

    // Moves a position by inline (positive behind) and lateral (positive to
    // the right of its heading) distances.
    static void ApplyOffset(GPSPosition& position, double inlineOffset, double lateralOffset,
                            double perDegreeLatitude, double perDegreeLongitude);

private:
    ImplementGPSPositions* WritableSlot(std::uint32_t slot) const;
};
