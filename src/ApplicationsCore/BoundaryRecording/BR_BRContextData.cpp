/*
 * Writes the boundary recording choices as a flat run of fields and reads back layouts 1 to 6.
 * Serialize writes the newest layout after the base class part; Deserialize lets the base class
 * read its part first and then passes the version to ReadFrom. Newer fields were added at the end,
 * so ReadFrom can stop where an older layout runs out. Both directions stop at the first failing
 * read or write and return its status.
 */
#include "BoundaryRecording/BR_BRContextData.hpp"

#include "IPC/IPCSerialize.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/VariableNumberIPCHelper.hpp"

namespace {

constexpr std::uint32_t kDistanceDomain = 14;
constexpr std::uint32_t kAngleDomain = 73;

VariableNumber Zero(std::uint32_t domain, const char* unit)
{
    VariableNumber number;
    number.SetValueWithUnitId(domain, unit, 0.0);
    return number;
}

// The bit pattern travels as an unsigned word: the default id -1 is written as 4294967295, and
// ReadInt32 casts it back to -1.
std::uint32_t WriteInt32(IPCSerialize& serializer, std::int32_t value)
{
    return serializer.WriteUInt32(static_cast<std::uint32_t>(value));
}

std::uint32_t ReadInt32(IPCSerialize& serializer, std::int32_t& value)
{
    std::uint32_t word = 0;
    const std::uint32_t status = serializer.ReadUInt32(&word);
    if (status == SC_SUCCESS)
        value = static_cast<std::int32_t>(word);
    return status;
}

// A damaged number leaves the field as it was.
std::uint32_t ReadNumber(IPCSerialize& serializer, VariableNumber& field)
{
    // Decoding goes into a temporary, so a call that fails half way cannot touch the field; it is
    // assigned only after success.
    VariableNumber read;
    const std::uint32_t status = VariableNumberIPCHelper::DeserializeStoredById(&serializer, &read);
    if (status == SC_SUCCESS)
        field = read;
    return status;
}

}  // namespace

BR_BRContextData::BR_BRContextData()
    : ContextData(VERSION),
      lateralOffset(Zero(kDistanceDomain, "ft")),
      angleValue(Zero(kAngleDomain, "arcdeg")),
      distanceValue1(Zero(kDistanceDomain, "ft")),
      distanceValue2(Zero(kDistanceDomain, "ft"))
{
}

BR_BRContextData::~BR_BRContextData() = default;

std::uint32_t BR_BRContextData::GetSerializedSize() const
{
    return ContextData::GetSerializedSize() + kSerializedBodySize;
}

std::uint32_t BR_BRContextData::Serialize(IPCSerialize& serializer) const
{
    std::uint32_t status = ContextData::Serialize(serializer);
    if (status == SC_SUCCESS)
        status = serializer.WriteUInt32(boundaryType);
    if (status == SC_SUCCESS)
        status = VariableNumberIPCHelper::SerializeById(&serializer, lateralOffset);
    if (status == SC_SUCCESS)
        status = serializer.WriteUInt32(offsetSide);
    if (status == SC_SUCCESS)
        status = BDC_SerializeERID(&serializer, headlandTag);
    if (status == SC_SUCCESS)
        status = serializer.WriteBytes(&spareByte, 1);
    if (status == SC_SUCCESS)
        status = WriteInt32(serializer, interiorId);
    if (status == SC_SUCCESS)
        status = WriteInt32(serializer, impassableInteriorId);
    if (status == SC_SUCCESS)
        status = serializer.WriteUInt32(positionSource);
    // These three close layout 6, and ReadFrom walks the same list in the same order. A change to
    // one list needs the same change in the other.
    for (const VariableNumber* number : {&angleValue, &distanceValue1, &distanceValue2})
        if (status == SC_SUCCESS)
            status = VariableNumberIPCHelper::SerializeById(&serializer, *number);
    return status;
}

std::uint32_t BR_BRContextData::Deserialize(IPCSerialize& serializer)
{
    const std::uint32_t status = ContextData::Deserialize(serializer);
    if (status != SC_SUCCESS)
        return status;
    return ReadFrom(serializer, GetVersion());
}

// Fields read before a failure keep their new values, so after an error the object can hold a mix
// of stored and earlier ones. A version outside 1 to 6 reads nothing and reports success.
std::uint32_t BR_BRContextData::ReadFrom(IPCSerialize& serializer, std::uint32_t version)
{
    if (version < 1 || version > VERSION)
        return SC_SUCCESS;
    std::uint32_t status = serializer.ReadUInt32(&boundaryType);
    if (status != SC_SUCCESS)
        return status;
    if (version == 1) {
        // The first layout kept the offset as a bare double in feet.
        double feet = 0.0;
        status = serializer.ReadBytes(&feet, sizeof feet);
        if (status == SC_SUCCESS)
            lateralOffset.SetValueWithUnitId(kLateralOffsetDomain, "ft", feet);
    } else {
        status = ReadNumber(serializer, lateralOffset);
    }
    if (status == SC_SUCCESS)
        status = serializer.ReadUInt32(&offsetSide);
    if (status == SC_SUCCESS)
        status = BDC_DeserializeERID(&serializer, headlandTag);
    // Layouts 1 to 3 end here, with type, offset, side and tag. Version 4 adds the byte below,
    // version 5 the two ids, version 6 the position source and three numbers. A version 5 record
    // thus leaves positionSource as it was, which is 1 in a new object.
    if (status != SC_SUCCESS || version < 4)
        return status;
    status = serializer.ReadUInt8(&spareByte);
    if (status != SC_SUCCESS || version < 5)
        return status;
    status = ReadInt32(serializer, interiorId);
    if (status == SC_SUCCESS)
        status = ReadInt32(serializer, impassableInteriorId);
    if (status != SC_SUCCESS || version < 6)
        return status;
    status = serializer.ReadUInt32(&positionSource);
    for (VariableNumber* number : {&angleValue, &distanceValue1, &distanceValue2})
        if (status == SC_SUCCESS)
            status = ReadNumber(serializer, *number);
    return status;
}
