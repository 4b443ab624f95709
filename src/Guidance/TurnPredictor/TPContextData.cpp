/*
 * Turns the learned turn points into their stored record and back. Writing and reading follow one
 * order: the base class part, the line tag, the against-line list, the with-line list. Version 1
 * is taken as one block and picked apart at fixed offsets, version 2 entry by entry. Reading fills
 * a local set and replaces the member only at the end, so a failure halfway leaves the old points.
 */
#include "TurnPredictor/TPContextData.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "IPC/IPCSerialize.hpp"
#include "OSWrapper/StatusCodes.hpp"

namespace {

constexpr std::size_t kEntryBytes = 12;
constexpr std::size_t kVersion1EntryBytes = 16;
// Version 1's block after its version word.
constexpr std::size_t kVersion1Block = 504;
// The offsets join up: the tag fills 4 to 19, a gap runs to 23, 15 entries of 16 bytes fill 24 to
// 263, and 15 more end at 504.
constexpr std::size_t kVersion1Tag = 4;
constexpr std::size_t kVersion1Against = 24;
constexpr std::size_t kVersion1With = 264;

// Shifts fix the byte order whatever the host's own: 0x0102 is written as 02 01 and six zeros.
void PutLE64(std::uint8_t* out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t GetLE64(const std::uint8_t* in)
{
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | in[i];
    return value;
}

std::uint32_t GetLE32(const std::uint8_t* in)
{
    return std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8 | std::uint32_t(in[2]) << 16 |
           std::uint32_t(in[3]) << 24;
}

std::uint32_t WriteEntry(IPCSerialize& s, const TurnPoint& point)
{
    std::uint8_t bytes[kEntryBytes];
    PutLE64(bytes, std::bit_cast<std::uint64_t>(point.distance));
    // The cast keeps the bits of a negative track: -1 becomes four FF bytes and reads back as -1.
    const auto track = static_cast<std::uint32_t>(point.track);
    for (int i = 0; i < 4; ++i)
        bytes[8 + i] = static_cast<std::uint8_t>(track >> (8 * i));
    return s.WriteBytes(bytes, sizeof bytes);
}

// A point from its distance and track bytes; false for a distance that is not
// a number, which no drive can have produced.
bool ReadEntry(const std::uint8_t* bytes, TurnPoint& point)
{
    point.distance = std::bit_cast<double>(GetLE64(bytes));
    point.track = static_cast<std::int32_t>(GetLE32(bytes + 8));
    return std::isfinite(point.distance);
}

}  // namespace

std::uint32_t TPContextData::Serialize(IPCSerialize& serializer) const
{
    if (const std::uint32_t rc = ContextData::Serialize(serializer); rc != SC_SUCCESS)
        return rc;
    if (const std::uint32_t rc = BDC_SerializeERID(&serializer, set.abLineTag); rc != SC_SUCCESS)
        return rc;
    for (const TurnPointList* list : {&set.againstLine, &set.withLine}) {
        for (const TurnPoint& point : *list) {
            if (const std::uint32_t rc = WriteEntry(serializer, point); rc != SC_SUCCESS)
                return rc;
        }
    }
    return SC_SUCCESS;
}

std::uint32_t TPContextData::Deserialize(IPCSerialize& serializer)
{
    // Comes first because GetVersion() chooses the layout of everything that follows.
    if (const std::uint32_t rc = ContextData::Deserialize(serializer); rc != SC_SUCCESS)
        return rc;
    TurnPointSet read;
    if (GetVersion() == 1) {
        std::array<std::uint8_t, kVersion1Block> block;
        if (const std::uint32_t rc = serializer.ReadBytes(block.data(), block.size()); rc != SC_SUCCESS)
            return rc;
        read.abLineTag.SetID(block.data() + kVersion1Tag);
        for (std::size_t k = 0; k < TURN_POINTS_PER_LIST; ++k) {
            // The last 4 bytes of each 16-byte entry are skipped. One bad distance in either list
            // refuses the whole record.
            if (!ReadEntry(block.data() + kVersion1Against + kVersion1EntryBytes * k, read.againstLine[k]) ||
                !ReadEntry(block.data() + kVersion1With + kVersion1EntryBytes * k, read.withLine[k]))
                return SC_PARAMETER_ERROR;
        }
    } else if (GetVersion() == VERSION) {
        if (const std::uint32_t rc = BDC_DeserializeERID(&serializer, read.abLineTag); rc != SC_SUCCESS)
            return rc;
        // The lists carry no mark in the record, so this order must match Serialize or they would
        // change places.
        for (TurnPointList* list : {&read.againstLine, &read.withLine}) {
            for (TurnPoint& point : *list) {
                std::uint8_t bytes[kEntryBytes];
                if (const std::uint32_t rc = serializer.ReadBytes(bytes, sizeof bytes); rc != SC_SUCCESS)
                    return rc;
                if (!ReadEntry(bytes, point))
                    return SC_PARAMETER_ERROR;
            }
        }
    } else {
        return SC_PARAMETER_ERROR;
    }
    set = read;
    return SC_SUCCESS;
}
