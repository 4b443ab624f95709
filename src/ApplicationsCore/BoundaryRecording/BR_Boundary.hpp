#pragma once

#include <cstdint>
#include <string>

#include "BoundaryRecording/BR_MinimumBoundingRectangle.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"

class BaseNumber;
class BR_HeadlandGroup;

// One boundary polygon of a field: its points are part 0 of a shape that the
// collection's layer owns; the boundary only refers to it.
class BR_Boundary {
public:
    static constexpr std::uint8_t BOUNDARY_TYPE_EXTERIOR = 0;
    static constexpr std::uint8_t BOUNDARY_TYPE_EXTERIOR_HEADLAND = 1;
    static constexpr std::uint8_t BOUNDARY_TYPE_INTERIOR = 2;
    static constexpr std::uint8_t BOUNDARY_TYPE_INTERIOR_HEADLAND = 3;
    // What a stored type code that is none of the four reads back as.
    static constexpr std::uint8_t BOUNDARY_TYPE_INVALID = 255;

    // Signal type of a boundary with no recorded differential type.
    static constexpr std::int32_t SIGNAL_TYPE_NONE = 9;
    static constexpr std::uint16_t SIGNAL_CODE_FLAGGED = 5124;
    static constexpr std::uint16_t SIGNAL_CODE_UNKNOWN = 5123;

    // A boundary of less area (square feet) is not stored.
    static constexpr double kSmallestArea = 0.5;

    explicit BR_Boundary(IShape* shape);
    virtual ~BR_Boundary();
    BR_Boundary(const BR_Boundary&) = delete;
    BR_Boundary& operator=(const BR_Boundary&) = delete;

    std::uint8_t GetBoundaryType() const { return type; }
    void SetBoundaryType(std::uint8_t value) { type = value; }
    bool IsHeadland() const
    {
        return type == BOUNDARY_TYPE_EXTERIOR_HEADLAND || type == BOUNDARY_TYPE_INTERIOR_HEADLAND;
    }
    const std::string& GetName() const { return name; }
    void SetName(const std::string& value) { name = value; }
    IShape* GetShape() const { return shape; }
    // The shape's first part; none without a shape or a part.
    IPolygonPart* GetPolygonPart() const;

    bool IsPassable() const { return passable; }
    void SetPassable(bool value) { passable = value; }
    BR_Boundary* GetParent() const { return parent; }
    void SetParent(BR_Boundary* value) { parent = value; }
    BR_HeadlandGroup* GetHeadlandGroup() const { return headlandGroup; }
    void SetHeadlandGroup(BR_HeadlandGroup* value) { headlandGroup = value; }
    bool GetUseDrivenHeadland() const { return useDrivenHeadland; }
    void SetUseDrivenHeadland(bool value) { useDrivenHeadland = value; }
    bool IsBeingRecorded() const { return beingRecorded; }
    void SetBeingRecorded(bool value) { beingRecorded = value; }
    // The sign of the ring's area at the last measurement: counter-clockwise.
    bool HasPositiveArea() const { return positiveArea; }
    void SetPositiveArea(bool value) { positiveArea = value; }
    std::int32_t GetSignalType() const { return signalType; }
    void SetSignalType(std::int32_t value) { signalType = value; }
    bool GetSignalCodeFlag() const { return signalCodeFlag; }
    void SetSignalCodeFlag(bool value) { signalCodeFlag = value; }
    std::uint8_t GetIndex() const { return index; }
    void SetIndex(std::uint8_t value) { index = value; }
    bool IsValid() const { return valid; }

    bool IsEmpty() const;
    void ClearPoints();
    // Builds every part's search grid: SC_SUCCESS only when every part took it.
    std::uint32_t Finalize();
    bool ContainsPoint(const IPoint* point) const;
    // The absolute area (square feet) and perimeter (feet) of part 0, measured
    // in a local projection at its first point; also records the area's sign.
    std::uint32_t GetMeasures(BaseNumber& area, BaseNumber& perimeter);
    bool IsLargeEnough();
    BR_MinimumBoundingRectangle GetBoundingRectangle() const;

    // The codes of the stored attribute columns.
    std::uint8_t GetTypeCode() const;
    static std::uint8_t TypeFromCode(std::uint8_t code);
    std::uint16_t GetSignalCode() const;
    void SetSignalFromCode(std::uint16_t code);

private:
    std::uint8_t type = BOUNDARY_TYPE_EXTERIOR;
    std::string name = "Uninitialized";
    IShape* shape;
    BR_Boundary* parent = nullptr;
    BR_HeadlandGroup* headlandGroup = nullptr;
    bool passable = false;
    bool useDrivenHeadland = true;
    bool beingRecorded = false;
    bool positiveArea = false;
    std::int32_t signalType = SIGNAL_TYPE_NONE;
    bool signalCodeFlag = false;
    std::uint8_t index = 255;
    bool valid = false;
};
