#include "KXD4/FwSetupEntry.hpp"

#include <cstdio>
#include <cstring>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwFrame.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwNumbers.hpp"
#include "KXD4/FwRunQueue.hpp"
#include "KXD4/FwSetupScreens.hpp"
#include "KXD4/FwSteps.hpp"
#include "KXD4/IO_NRV.hpp"

namespace {

constexpr std::size_t kEeDecimalComma = 491;
constexpr std::uint8_t kSetupLayer = 12;

SetupEntryState g_entry;

void FieldBox(const EntryField& field, bool white)
{
    RunList list;
    CmdBegin(kSetupLayer);
    if (white)
        CmdFillRect(field.x, field.y, field.width, field.height, true);
    else
        CmdFrame(field.x, field.y, field.width, field.height, 1, 0);
    list.Post();
}

void BottomRowClear()
{
    RunList list;
    CmdBegin(kSetupLayer);
    CmdFillRect(0, 0, 200, 41, true);
    list.Post();
}

}  // namespace

void SetupFramePost()
{
    RunList list;
    SetupBottomRow();
    list.Post();
}

SetupEntryState& SetupEntry()
{
    return g_entry;
}

void SetupEntryReset()
{
    g_entry = SetupEntryState{};
}

bool SetupDecimalComma()
{
    return eeImage[kEeDecimalComma] != 0;
}

void EntryStart(const EntryField& field, std::uint8_t digits, std::uint8_t decimals, std::uint8_t state)
{
    SndPlay(4, 0);
    NumberState& numbers = Numbers();
    numbers.entryFlags = static_cast<std::uint8_t>(kEntryRestart | (decimals != 0 ? kEntryDecimalsAllowed : 0));
    numbers.entryMaxDigits = digits;
    numbers.entryMaxDecimals = decimals;
    numbers.entryCount = 0;
    numbers.entryField[1] = 3;
    numbers.entryField[3] = '0';
    numbers.entryField[4] = 0;
    FieldBox(field, true);
    SetupScreens().screen = state;
}

bool EntryTyping(const EntryField& field, std::int16_t x, std::int16_t y, std::initializer_list<std::uint8_t> ignored)
{
    const std::uint8_t key = Fw().keyIndex;
    if (key == 0)
        return true;
    for (const std::uint8_t skip : ignored) {
        if (key == skip)
            return true;
    }
    if (key < kKeyTyping)
        return false;
    NumEntryKey(nullptr);
    if (Numbers().entryFlags & kEntryRestart)
        FieldBox(field, true);
    RunList list;
    CmdBegin(kSetupLayer);
    CmdFillRect(field.x + 1, field.y + 1, field.width - 2, field.height - 2, true);
    list.Post();
    NumFieldDrawSmall(Numbers().entryField.data(), 0, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y));
    return true;
}

const std::uint8_t* EntryText()
{
    return Numbers().entryField.data() + 3;
}

void EntryError(std::uint16_t text, const char* rangeText)
{
    g_entry.errorText = text;
    std::snprintf(g_entry.rangeText, sizeof g_entry.rangeText, "%s", rangeText != nullptr ? rangeText : "");
    RunList list;
    CmdBegin(kSetupLayer);
    CmdFillRect(0, 0, 200, 41, true);
    gTxtRow = 0;
    gTxtX = 1;
    gTxtVAlign = rangeText != nullptr ? 2 : 0;
    ItemDraw(text, gTxtVAlign, 1);
    if (rangeText != nullptr)
        CmdTextAt(rangeText, 0, 2, gTxtFont, 0);
    gTxtVAlign = 0;
    list.Post();
    SndPlay(5, 0);
    // The field is marked again and stays open.
    Numbers().entryFlags |= kEntryRestart;
    Fw().modeRequest = 2;
}

void EntryAccepted(const EntryField& field)
{
    SndPlay(4, 0);
    if (g_entry.errorText != kNoEntryError) {
        g_entry.errorText = kNoEntryError;
        g_entry.rangeText[0] = 0;
        BottomRowClear();
        SetupFramePost();
    }
    FieldBox(field, false);
}

bool EntryFinish(std::uint8_t pageState, std::uint8_t startKey, std::uint8_t pState)
{
    FwState& fw = Fw();
    const std::uint8_t key = fw.keyIndex;
    if (key == kKeyG) {
        fw.setupState = 0;
        return true;
    }
    if (key == kKeyP) {
        SetupScreens().screen = pState;
        return true;
    }
    SetupScreens().screen = pageState;
    if (key != startKey)
        fw.setupKeySaved = key;
    return false;
}
