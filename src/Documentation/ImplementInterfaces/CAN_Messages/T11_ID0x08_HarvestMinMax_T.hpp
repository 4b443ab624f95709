#pragma once

#include "CAN_Messages/T11_HarvestStructure_T.hpp"

#include <cstdint>

// The controller's limits (structure 8 of the 0x60 set), one value per value
// code: codes 14 and 15 are 16-bit, 10 to 13 32-bit.
class T11_ID0x08_HarvestMinMax_T : public T11_HarvestStructure_T {
public:
    static constexpr std::uint8_t FRAME_COUNT = 8;
    static constexpr std::uint8_t VERSION = 1;

    struct Place {
        std::uint32_t code;
        std::uint32_t dataByte;
        std::uint32_t width;
    };
    static constexpr Place PLACES[] = {
        {14, 2, 2}, {15, 4, 2}, {10, 6, 4}, {11, 10, 4}, {12, 14, 4}, {13, 18, 4},
    };

    explicit T11_ID0x08_HarvestMinMax_T(std::uint8_t destination);
    explicit T11_ID0x08_HarvestMinMax_T(const Type11Sequence_T& sequence);

    // A code without a place is reported and reads 0; writing it does nothing.
    std::uint32_t GetMinMaxValue(std::uint32_t code) const;
    void SetMinMaxValue(std::uint32_t code, std::uint32_t value);
    std::uint32_t GetRequiredLength() const override { return DataBytesOf(FRAME_COUNT); }

private:
    static const Place* Find(std::uint32_t code);
};

static_assert(T11_ID0x08_HarvestMinMax_T::PLACES[5].dataByte + 4 <= 4 * (T11_ID0x08_HarvestMinMax_T::FRAME_COUNT - 2));
