#pragma once

#include <cstdint>

#include "BDC/BDC_ERID.hpp"
#include "ContextData/ContextData.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// What the operator last chose for recording boundaries in one field, kept
// in "CD_BNDRY.BIN" under the field's key. The stored form is little-endian
// without padding; numbers travel in the portable id form. Older layouts are
// read for the fields they held; the others keep the values they had, so the
// task's defaults survive a record of an old program.
class BR_BRContextData : public ContextData {
public:
    static constexpr std::uint32_t VERSION = 6;
    // An upper bound of what Serialize writes after the version word.
    static constexpr std::uint32_t kSerializedBodySize = 937;
    // The representation the task keeps the lateral offset in.
    static constexpr std::uint32_t kLateralOffsetDomain = 131;

    BR_BRContextData();
    ~BR_BRContextData() override;
    BR_BRContextData(const BR_BRContextData&) = default;
    BR_BRContextData& operator=(const BR_BRContextData&) = default;

    std::uint32_t GetSerializedSize() const override;
    std::uint32_t Serialize(IPCSerialize& serializer) const override;
    std::uint32_t Deserialize(IPCSerialize& serializer) override;

    std::uint32_t GetBoundaryType() const { return boundaryType; }
    void SetBoundaryType(std::uint32_t value) { boundaryType = value; }
    VariableNumber GetLateralOffset() const { return lateralOffset; }
    void SetLateralOffset(const VariableNumber& value) { lateralOffset = value; }
    std::uint32_t GetOffsetSide() const { return offsetSide; }
    void SetOffsetSide(std::uint32_t value) { offsetSide = value; }
    std::uint32_t GetPositionSource() const { return positionSource; }
    void SetPositionSource(std::uint32_t value) { positionSource = value; }
    BDC_ERID GetHeadlandTag() const { return headlandTag; }
    void SetHeadlandTag(const BDC_ERID& value) { headlandTag = value; }
    std::uint8_t GetSpareByte() const { return spareByte; }
    void SetSpareByte(std::uint8_t value) { spareByte = value; }
    std::int32_t GetInteriorId() const { return interiorId; }
    void SetInteriorId(std::int32_t value) { interiorId = value; }
    std::int32_t GetImpassableInteriorId() const { return impassableInteriorId; }
    void SetImpassableInteriorId(std::int32_t value) { impassableInteriorId = value; }
    VariableNumber GetAngleValue() const { return angleValue; }
    void SetAngleValue(const VariableNumber& value) { angleValue = value; }
    VariableNumber GetDistanceValue1() const { return distanceValue1; }
    void SetDistanceValue1(const VariableNumber& value) { distanceValue1 = value; }
    VariableNumber GetDistanceValue2() const { return distanceValue2; }
    void SetDistanceValue2(const VariableNumber& value) { distanceValue2 = value; }

private:
    std::uint32_t ReadFrom(IPCSerialize& serializer, std::uint32_t version);

    std::uint32_t boundaryType = 0;
    VariableNumber lateralOffset;
    std::uint32_t offsetSide = 1;
    std::uint32_t positionSource = 1;
    BDC_ERID headlandTag;
    std::uint8_t spareByte = 255;
    std::int32_t interiorId = -1;
    std::int32_t impassableInteriorId = -1;
    VariableNumber angleValue;
    VariableNumber distanceValue1;
    VariableNumber distanceValue2;
};
