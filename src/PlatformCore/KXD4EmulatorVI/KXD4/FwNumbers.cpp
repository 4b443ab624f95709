#include "KXD4/FwNumbers.hpp"

#include <algorithm>

#include "KXD4/FwMain.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/IO_NRV.hpp"

namespace {

constexpr std::uint8_t kKeyPoint = 12;
constexpr std::uint8_t kKeyClear = 13;
constexpr std::uint8_t kKeyDigitZero = 14;
constexpr std::uint8_t kKeyDigitNine = 23;
constexpr std::uint8_t kClickPattern = 3;
// Byte 1 of a field holding 13 characters.
constexpr std::uint8_t kFieldFull = 15;
constexpr std::size_t kFieldText = 3;

NumberState g_numbers;

// Decimals of a format (0 to 4).
int Decimals(std::uint8_t format)
{
    if (format & kNumOneDecimal)
        return 1;
    if (format & kNumTwoDecimals)
        return 2;
    if (format & kNumThreeDecimals)
        return 3;
    if (format & kNumFourDecimals)
        return 4;
    return 0;
}

// Writes a character at the end of the text, or in place of the initial 0,
// and clicks.
void Put(char character, bool replaceInitialZero)
{
    std::uint8_t* field = g_numbers.entryField.data();
    const std::size_t at = replaceInitialZero ? kFieldText : field[1] + 1u;
    field[at] = static_cast<std::uint8_t>(character);
    field[at + 1] = 0;
    if (!replaceInitialZero)
        ++field[1];
    SndPlay(kClickPattern, 0);
}

}  // namespace

NumberState& Numbers()
{
    return g_numbers;
}
void NumbersReset()
{
    g_numbers = NumberState{};
}

std::uint8_t NumToText(std::uint32_t value, std::uint8_t* destination, std::uint8_t format)
{
    const int decimals = Decimals(format);
    // The separator stands after the decimals, their point and three digits.
    const int separatorAt = decimals == 0 ? 3 : decimals + 4;
    int n = 0;
    auto put = [&](std::uint8_t c) { destination[n++] = c; };
    while (value != 0) {
        if ((format & kNumSeparator) && n == separatorAt)
            put(kCodeSeparator);
        put(static_cast<std::uint8_t>('0' + value % 10));
        value /= 10;
        if (decimals != 0 && n == decimals)
            put(kCodePoint);
    }
    // Zero padding up to the first whole digit ('5' with two decimals ends as 0.05).
    if (n == 0)
        put('0');
    if (decimals != 0 && n < decimals + 1) {
        while (n < decimals)
            put('0');
        put(kCodePoint);
        put('0');
    }
    if (destination[n - 1] == kCodePoint)
        put('0');
    destination[n] = 0;
    std::reverse(destination, destination + n);
    return static_cast<std::uint8_t>(n + 1);
}

void TextRightAlign(std::uint8_t* buffer, std::uint8_t count, std::uint8_t width)
{
    if (count == 0 || width == 0 || width < count)
        return;
    std::copy_backward(buffer, buffer + count, buffer + width);
    std::fill(buffer, buffer + (width - count), kCodeBlank);
}

std::uint32_t TextToNum(const std::uint8_t* text, std::uint16_t scale)
{
    std::uint32_t value = 0;
    int decimals = -1;
    for (; *text != 0; ++text) {
        if (*text == kCodePoint) {
            decimals = 0;
        } else if (*text >= '0') {
            value = value * 10 + static_cast<std::uint32_t>(*text - '0');
            if (decimals >= 0)
                ++decimals;
        }
    }
    const int typed = std::clamp(decimals, 0, 4);
    switch (scale) {
    case 3: {
        static constexpr std::uint32_t kFactor[] = {1000, 100, 10, 1, 1};
        return value * kFactor[typed];
    }
    case 4: {
        static constexpr std::uint32_t kFactor[] = {10000, 1000, 100, 10, 1};
        return value * kFactor[typed];
    }
    case 10:
        return typed == 0 ? value * 10 : typed == 1 ? value : value / 10;
    case 100:
        return typed == 0 ? value * 100 : typed == 1 ? value * 10 : value;
    default:
        return typed == 0 ? value : typed == 1 ? value / 10 : value / 100;
    }
}

void NumEntryKey(const std::uint8_t* clearRecord)
{
    const std::uint8_t key = Fw().keyIndex;
    std::uint8_t* field = g_numbers.entryField.data();
    if (key == kKeyClear) {
        g_numbers.entryFlags |= kEntryRestart;
        SndPlay(kClickPattern, 0);
    }
    if (g_numbers.entryFlags & kEntryRestart) {
        field[1] = 3;
        field[kFieldText] = '0';
        field[kFieldText + 1] = 0;
        g_numbers.entryFlags &=
            static_cast<std::uint8_t>(~(kEntryRestart | kEntryPointTyped | kNumFourDecimals));
        g_numbers.entryCount = 0;
        if (clearRecord != nullptr)
            CmdPostLocal(clearRecord);
    }
    if (field[1] >= kFieldFull)
        return;
    if (key == kKeyPoint) {
        if ((g_numbers.entryFlags & kEntryPointTyped) || !(g_numbers.entryFlags & kEntryDecimalsAllowed))
            return;
        g_numbers.entryFlags |= kEntryPointTyped;
        // The count is of digits: the decimals start from none.
        g_numbers.entryCount = 0;
        Put(static_cast<char>(kCodePoint), false);
        return;
    }
    if (key < kKeyDigitZero || key > kKeyDigitNine)
        return;
    const char digit = Fw().keyCharacter;
    const bool afterPoint = (g_numbers.entryFlags & kEntryPointTyped) != 0;
    if (!afterPoint && digit == '0' && g_numbers.entryCount == 0 && g_numbers.entryLeadingZero == 0) {
        SndPlay(kClickPattern, 0);
        return;
    }
    if (g_numbers.entryCount >= (afterPoint ? g_numbers.entryMaxDecimals : g_numbers.entryMaxDigits))
        return;
    Put(digit, !afterPoint && g_numbers.entryCount == 0);
    ++g_numbers.entryCount;
}

bool MakerNodeTest(std::uint8_t address)
{
    return makerNodes[address].load(std::memory_order_acquire);
}

void MakerNodePut(std::uint8_t address, std::uint16_t manufacturerCode)
{
    makerNodes[address].store(manufacturerCode == kMakerManufacturerCode, std::memory_order_release);
}

void MakerNodeSetAll()
{
    for (std::atomic<bool>& maker : makerNodes)
        maker.store(true, std::memory_order_release);
}
