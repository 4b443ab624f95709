/*
 * Translates sequence function bits and value codes into the member numbers of the setup data and
 * back, by linear search of two constant tables. The function table also holds the mask of codes
 * that each bit accepts, which the SequenceManager check at the end reads. Nothing here keeps
 * state, and a failed lookup gives 0, false or SEQUENCE_NO_VALUE for the caller to test.
 */
#include "GDRBusinessLogic/SequenceFunctions.hpp"

#include <iterator>

#include "GDRBusinessLogic/SequenceManager.hpp"

namespace {

// Compared as a whole before the mask test, so a set point of 32 or more passes too.
constexpr std::uint32_t kAnyValue = 0xFFFFFFFFu;

struct FunctionRow {
    std::uint32_t bit;
    std::uint32_t member;
    // The value codes valid for the bit, as a mask of codes; every code for
    // the speed and the gear, whose set point is the value.
    std::uint32_t codes;
};

// Both ends are included: Codes(6, 7) gives 0x40 | 0x80 = 0xC0. The last code must stay below 32,
// the width of the mask.
constexpr std::uint32_t Codes(std::uint32_t first, std::uint32_t last)
{
    std::uint32_t mask = 0;
    for (std::uint32_t c = first; c <= last; ++c)
        mask |= 1u << c;
    return mask;
}

// In the order a member is turned back into a bit.
constexpr FunctionRow kFunctions[] = {
    {0x1, 5096, Codes(0, 3)},
    {0x2, 5097, Codes(0, 3)},
    {0x4, 5098, Codes(0, 3)},
    {0x8, 5099, Codes(0, 3)},
    {0x10, 5100, Codes(0, 3)},
    {0x20, 5101, Codes(0, 3)},
    {0x800000, 5138, Codes(4, 4)},
    {SEQUENCE_SPEED_FUNCTION, 5091, kAnyValue},
    {0x20000, 5095, Codes(6, 7)},
    {SEQUENCE_DIFF_LOCK_FUNCTION, 5094, Codes(8, 9)},
    {0x100000, 5092, Codes(10, 11)},
    {0x400000, 5093, Codes(12, 13)},
    {0x200000, 5093, Codes(12, 13)},
    {SEQUENCE_GEAR_FUNCTION, 5149, kAnyValue},
    {0x2000000, 5132, Codes(0, 3)},
    {0x4000000, 5133, Codes(0, 3)},
    {0x8000000, 5134, Codes(0, 3)},
    {0x10000000, 5135, Codes(0, 3)},
    {0x20000000, 5136, Codes(0, 3)},
    {0x40000000, 5137, Codes(0, 3)},
};

struct ValueRow {
    std::uint32_t code;
    SequenceValueMember member;
};

// Code 5 has no row, so its lookup fails. Each member appears once, which keeps the reverse lookup
// unambiguous.
constexpr ValueRow kValues[] = {
    {0, {1024, 5110}},  {1, {1024, 5111}},  {2, {1024, 5112}},  {3, {1024, 5113}}, {4, {1029, 5139}},
    {6, {1023, 5108}},  {7, {1023, 5109}},  {8, {1022, 5106}},  {9, {1022, 5107}}, {10, {1020, 5103}},
    {11, {1020, 5102}}, {12, {1021, 5104}}, {13, {1021, 5105}},
};

// Matches one exact bit; a combination such as 0x3 finds no row and gives null.
const FunctionRow* RowOfBit(std::uint32_t bit)
{
    for (const FunctionRow& row : kFunctions)
        if (bit != 0 && row.bit == bit)
            return &row;
    return nullptr;
}

}  // namespace

std::uint32_t SequenceTypeMemberOfBit(std::uint32_t bit)
{
    const FunctionRow* row = RowOfBit(bit);
    return row != nullptr ? row->member : 0;
}

std::uint32_t SequenceBitOfTypeMember(std::uint32_t member)
{
    // The first match wins, so the 0x400000 row has to stay ahead of the 0x200000 row.
    for (const FunctionRow& row : kFunctions)
        if (member != 0 && row.member == member)
            return row.bit;
    return 0;
}

bool SequenceValueMemberOfCode(std::uint32_t code, SequenceValueMember& out)
{
    for (const ValueRow& row : kValues) {
        if (row.code == code) {
            out = row.member;
            return true;
        }
    }
    // The caller's out is left untouched here.
    return false;
}

std::uint32_t SequenceCodeOfValueMember(std::uint32_t member)
{
    for (const ValueRow& row : kValues)
        if (member != 0 && row.member.member == member)
            return row.code;
    return SEQUENCE_NO_VALUE;
}

bool SequenceManager::IsValidFunctionValue(std::uint32_t bit, std::uint32_t value)
{
    const FunctionRow* row = RowOfBit(bit);
    if (row == nullptr)
        return false;
    // The range test must come before the shift, which is undefined from 32 up. For bit 0x100000
    // the mask is 0xC00, so value 10 (0x400) passes and 12 (0x1000) does not.
    return row->codes == kAnyValue || (value < 32 && (row->codes & (1u << value)) != 0);
}
