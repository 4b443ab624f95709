#include "VTKeyboard/VTKeyboardKX3PageOrvel.hpp"

#include <cstdint>

namespace {

using Row = std::array<std::uint8_t, VTKeyboardKX3PageOrvel::kKeys>;

// The same rows for every character set.
constexpr Row kLetters[2] = {
    VTKeyboardRow<36>("abcdefghijklmnopqrstuvwxyz0123456789"),
    VTKeyboardRow<36>("ABCDEFGHIJKLMNOPQRSTUVWXYZ!\"',-./:;?"),
};
constexpr Row kSymbols = VTKeyboardRow<36>("0123456789#$%&()*+<=>@[]^`|_{}~/\\-,.");
constexpr Row kNumeric = VTKeyboardRow<36>("0123456789-.");

constexpr std::uint16_t kFirstButton = 1001;
constexpr std::uint16_t kFirstLabel = 1106;

} // namespace

VTKeyboardKX3PageOrvel::VTKeyboardKX3PageOrvel()
    : VTKeyboardKX3Page(kKeys, Ids{1334, 1463, 1094, 1095, 1049, 1037})
{
}

void VTKeyboardKX3PageOrvel::BuildTables()
{
    for (std::int32_t set = 0; set < kCharacterSets; ++set) {
        for (std::int32_t shift = 0; shift < kShiftStates; ++shift) {
            for (std::int32_t layout = 0; layout <= 3; ++layout)
                SetRow(set, layout, shift, kLetters[shift].data());
            SetRow(set, 4, shift, kSymbols.data());
            SetRow(set, 5, shift, kNumeric.data());
            SetRow(set, 6, shift, kNumeric.data());
        }
    }
}

void VTKeyboardKX3PageOrvel::BuildKeyIds()
{
    for (std::uint16_t key = 0; key < kKeys; ++key)
        AddKey(static_cast<std::uint16_t>(kFirstButton + key), static_cast<std::uint16_t>(kFirstLabel + key));
}
