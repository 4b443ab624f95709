#pragma once

#include "CAN_Messages/T11_HarvestStructure_T.hpp"

#include <cstdint>

// The crop the controller works with (structure 3 of the 0x61 set): its own
// crop code, the crop weight (× 10) and moisture (percent × 10) as the crop
// message gave them. Data bytes 7 and 11 hold no field.
class T11_ID0x03_HarvestSetup_T : public T11_HarvestStructure_T {
public:
    static constexpr std::uint8_t FRAME_COUNT = 5;
    static constexpr std::uint8_t VERSION = 1;
    static constexpr std::uint32_t CROP_CODE = 2;
    static constexpr std::uint32_t RESERVED_4 = 4;
    static constexpr std::uint32_t RESERVED_5 = 5;
    static constexpr std::uint32_t RESERVED_6 = 6;
    static constexpr std::uint32_t CROP_WEIGHT = 8;
    static constexpr std::uint32_t MOISTURE = 10;

    explicit T11_ID0x03_HarvestSetup_T(std::uint8_t destination);
    explicit T11_ID0x03_HarvestSetup_T(const Type11Sequence_T& sequence);

    std::uint16_t GetCropCode() const { return Sequence.GetDataU16(CROP_CODE); }
    void SetCropCode(std::uint16_t code) { Sequence.SetDataU16(CROP_CODE, code); }
    std::uint8_t GetReserved4() const { return Sequence.GetDataByte(RESERVED_4); }
    void SetReserved4(std::uint8_t value) { Sequence.SetDataByte(RESERVED_4, value); }
    std::uint8_t GetReserved5() const { return Sequence.GetDataByte(RESERVED_5); }
    void SetReserved5(std::uint8_t value) { Sequence.SetDataByte(RESERVED_5, value); }
    std::uint8_t GetReserved6() const { return Sequence.GetDataByte(RESERVED_6); }
    void SetReserved6(std::uint8_t value) { Sequence.SetDataByte(RESERVED_6, value); }
    std::uint16_t GetCropWeight() const { return Sequence.GetDataU16(CROP_WEIGHT); }
    void SetCropWeight(std::uint16_t weight) { Sequence.SetDataU16(CROP_WEIGHT, weight); }
    std::uint8_t GetMoisture() const { return Sequence.GetDataByte(MOISTURE); }
    void SetMoisture(std::uint8_t moisture) { Sequence.SetDataByte(MOISTURE, moisture); }
    std::uint32_t GetRequiredLength() const override { return DataBytesOf(FRAME_COUNT); }
};

static_assert(T11_ID0x03_HarvestSetup_T::MOISTURE < 4 * (T11_ID0x03_HarvestSetup_T::FRAME_COUNT - 2));
