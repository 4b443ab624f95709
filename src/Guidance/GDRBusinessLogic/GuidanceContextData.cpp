/*
 * Saves and restores the guidance settings as one versioned binary record. Serialize and
 * Deserialize both let the base class handle its part first, then pass a Writer or a Reader to
 * Walk, which visits the members in stream order and uses the version to decide which groups are
 * present. Since one function fixes the order for both directions, a new field needs a single new
 * step, gated by a new version. Equality reuses the writing path.
 */
#include "GDRBusinessLogic/GuidanceContextData.hpp"

#include <cstring>
#include <type_traits>

#include "IPC/IPCSerialize.hpp"
#include "OSWrapper/StatusCodes.hpp"

namespace {

// The two directions of the record share one walk over the fields. Each step
// answers the serialiser's status; the walk stops at the first that fails.
class Writer {
public:
    explicit Writer(IPCSerialize& s) : m_s(s) {}
    // Copies the member's raw bytes, so its width is part of the stored format: changing a
    // member's type moves everything behind it in the record.
    template <typename T>
    std::uint32_t Field(const T& value)
    {
        return m_s.WriteBytes(&value, sizeof value);
    }
    std::uint32_t Id(const BDC_ERID& id) { return BDC_SerializeERID(&m_s, id); }
    std::uint32_t Obsolete(std::size_t count)
    {
        // Eight bytes is the largest count Walk passes; a longer obsolete stretch needs a bigger
        // buffer here and in Reader.
        const std::uint8_t zeros[8] = {};
        return m_s.WriteBytes(zeros, count);
    }

private:
    IPCSerialize& m_s;
};

class Reader {
public:
    explicit Reader(IPCSerialize& s) : m_s(s) {}
    template <typename T>
    std::uint32_t Field(T& value)
    {
        return m_s.ReadBytes(&value, sizeof value);
    }
    std::uint32_t Id(BDC_ERID& id) { return BDC_DeserializeERID(&m_s, id); }
    std::uint32_t Obsolete(std::size_t count)
    {
        std::uint8_t discarded[8];
        return m_s.ReadBytes(discarded, count);
    }

private:
    IPCSerialize& m_s;
};

}  // namespace

GuidanceContextData::GuidanceContextData() : ContextData(VERSION) {}

// Fields in stream order, each group gated by the first version that had it.
// Written with VERSION, no obsolete field is present, so writing and reading a
// version-19 record walk the same 333 bytes after the version word.
template <typename Self, typename Stream>
std::uint32_t GuidanceContextData::Walk(Self& d, Stream& s, std::uint32_t v)
{
    std::uint32_t rc = SC_SUCCESS;
    // Keeps the first failure: once rc holds an error, a later status cannot replace it.
    auto step = [&rc](std::uint32_t status) {
        if (rc == SC_SUCCESS)
            rc = status;
        return rc == SC_SUCCESS;
    };
    // The fold over && runs left to right and stops at a failure, so the argument order in the
    // calls below is the byte order in the stream.
    auto fields = [&](auto&... values) { return (step(s.Field(values)) && ...); };
    auto ids = [&](auto&... values) { return (step(s.Id(values)) && ...); };

    if (!fields(d.trackingMode, d.smallShiftValue, d.largeShiftValue, d.largeShiftFlag, d.shiftState))
        return rc;
    if (v >= 1 && v <= 15 && !step(s.Obsolete(1)))
        return rc;
    if (!fields(d.turningViewEnabled, d.accuracyBarStepSize, d.zoomLevel, d.trackingTonesEnabled,
                d.trackingTonesMinimum, d.trackingTonesMaximum, d.leadCompensation, d.lateralOffset) ||
        !ids(d.abLineId, d.circleId, d.fieldId, d.implementId) || !fields(d.trackSpacing))
        return rc;
    // A version 3 record, for example, has one obsolete byte after shiftState and two here, then
    // the groups for versions 2 and 3, and ends there.
    if (v < 4 && !step(s.Obsolete(2)))
        return rc;
    if (v >= 2 && !fields(d.deactivationMessageEnabled, d.implementWidth, d.lateralOffsetType, d.abLineMethod,
                          d.circleMethod))
        return rc;
    if (v >= 3 && !fields(d.turnPredictorEnabled))
        return rc;
    if (v >= 5 && (!ids(d.abCurveId) || !fields(d.smoothTightTurns, d.turnRadius)))
        return rc;
    if (v >= 7 && !fields(d.machineTurnRadius, d.machineTurnSensitivity))
        return rc;
    if (v >= 8 && !fields(d.implementGuidanceMode, d.steerLimitationState, d.steerLimitationValue,
                          d.slopeCompensationState, d.slopeCompensationValue, d.implementControlIGain,
                          d.implementControlPGain))
        return rc;
    if ((v == 9 || v == 10) && !step(s.Obsolete(1)))
        return rc;
    if (v >= 10 && !fields(d.curveRepeatMode))
        return rc;
    // These eight bytes must be consumed although nothing keeps them, or the next fields would be
    // read from the wrong place. Version 12 skips them, reads the two curve modes below and is
    // done.
    if (v >= 11 && v <= 13 && !step(s.Obsolete(8)))
        return rc;
    if (v >= 12 && !fields(d.curveRecordingMode, d.endOfPathTransitionMode))
        return rc;
    if (v >= 13 && !ids(d.reservedId1, d.reservedId2))
        return rc;
    if (v >= 14 && !fields(d.lightbarSteerStyle, d.lightbarDayBalance, d.lightbarNightBalance, d.lightbarEnabled,
                           d.lightbarOrientation))
        return rc;
    if (v >= 16 && !fields(d.reservedByte310, d.headingArrowEnabled))
        return rc;
    if (v >= 17 && !fields(d.reservedWord312, d.reservedByte316, d.reservedFloat317, d.reservedFloat321))
        return rc;
    if (v >= 18 && !fields(d.reservedWord325))
        return rc;
    // No early return is needed after the last group, as rc already carries its outcome.
    if (v >= 19)
        fields(d.lastGear, d.lastHeading);
    return rc;
}

std::uint32_t GuidanceContextData::Serialize(IPCSerialize& serializer) const
{
    if (const std::uint32_t rc = ContextData::Serialize(serializer); rc != SC_SUCCESS)
        return rc;
    Writer writer(serializer);
    return Walk(*this, writer, GetCurrentVersion());
}

// Reads straight into the members, so after a failure the fields before it already hold new
// values. Members the record's version lacks are not touched; they are defaults only if the object
// was fresh.
std::uint32_t GuidanceContextData::Deserialize(IPCSerialize& serializer)
{
    if (const std::uint32_t rc = ContextData::Deserialize(serializer); rc != SC_SUCCESS)
        return rc;
    Reader reader(serializer);
    // The version is asked for only after the base part has been read, since the version word
    // leads the record.
    return Walk(*this, reader, GetVersion());
}

bool GuidanceContextData::operator==(const GuidanceContextData& other) const
{
    // Compared through the serialised form, which holds every field.
    std::uint8_t a[WRITTEN_SIZE] = {};
    // Both buffers start as zeros, so bytes that are not written compare equal. The comparison is
    // bitwise: 0.0 and -0.0 count as different.
    std::uint8_t b[WRITTEN_SIZE] = {};
    IPCSerialize sa(a, sizeof a);
    IPCSerialize sb(b, sizeof b);
    Serialize(sa);
    other.Serialize(sb);
    return std::memcmp(a, b, sizeof a) == 0;
}
