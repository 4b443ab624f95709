#pragma once

#include <cstdint>

#include "ContextData/ContextData.hpp"
#include "TurnPredictor/TurnPoint.hpp"

// The learned turn points kept across power cycles: one record in
// "CD_GDTP.BIN" under the power-down key of type 1.
//
// Version 2, little-endian, as written: the version word, the tag's 16 bytes
// and a zero word, then 15 against-line and 15 with-line entries of a double
// distance and an int32 track. The record reports 508 bytes (what version 1
// took); the store writes the 124 bytes after the entries as zeros. Version 1
// is read too: the same points in 16-byte entries behind a 4-byte gap.
class TPContextData : public ContextData {
public:
    static constexpr std::uint32_t VERSION = 2;
    static constexpr std::uint32_t REPORTED_SIZE = 508;
    static constexpr std::uint32_t WRITTEN_SIZE = 384;

    TPContextData() : ContextData(VERSION) {}

    std::uint32_t GetSerializedSize() const override { return REPORTED_SIZE; }
    std::uint32_t Serialize(IPCSerialize& serializer) const override;
    // Takes the set only when the whole record reads: any other version, or a
    // distance that is not a number, answers 37 and leaves the set as it was.
    std::uint32_t Deserialize(IPCSerialize& serializer) override;
    // Non-zero when the two sets differ.
    int ComparePayload(const TPContextData& other) const { return set == other.set ? 0 : 1; }

    TurnPointSet set;
};
