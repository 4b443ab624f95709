#pragma once

#include "CAN_Messages/T11_Structure_T.hpp"

#include <cstdint>

// The three-totals layout the sprayer, fertilizer and seeding controllers
// share: 6 frames, data bytes 2-5, 6-9 and 10-13 the totals (little-endian,
// signed 32-bit), 14-15 zero.
class T11_TotalsStructure_T : public T11_Structure_T {
public:
    static constexpr std::uint8_t FRAME_COUNT = 6;

    std::int32_t GetFirstTotal() const { return static_cast<std::int32_t>(Sequence.GetDataU32(2)); }
    std::int32_t GetSecondTotal() const { return static_cast<std::int32_t>(Sequence.GetDataU32(6)); }
    std::int32_t GetThirdTotal() const { return static_cast<std::int32_t>(Sequence.GetDataU32(10)); }
    void SetFirstTotal(std::int32_t value) { Sequence.SetDataU32(2, static_cast<std::uint32_t>(value)); }
    void SetSecondTotal(std::int32_t value) { Sequence.SetDataU32(6, static_cast<std::uint32_t>(value)); }
    void SetThirdTotal(std::int32_t value) { Sequence.SetDataU32(10, static_cast<std::uint32_t>(value)); }
    // Total n (0 to 2) as the seeding and liquid controllers count it,
    // unsigned.
    std::uint32_t GetUnsignedTotal(std::uint32_t n) const { return Sequence.GetDataU32(2 + 4 * n); }
    std::uint32_t GetRequiredLength() const override { return 16; }

protected:
    explicit T11_TotalsStructure_T(const Type11Sequence_T& sequence) : T11_Structure_T(sequence) {}
    T11_TotalsStructure_T(std::uint8_t destination, std::uint8_t structureId, std::uint8_t version)
    {
        Sequence.Build(destination, CAN_60_ID, FRAME_COUNT, structureId, version);
    }
};
