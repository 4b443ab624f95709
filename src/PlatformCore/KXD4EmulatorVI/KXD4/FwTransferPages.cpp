#include "KXD4/FwTransferPages.hpp"

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwFrame.hpp"
#include "KXD4/FwGuidance.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwNumbers.hpp"
#include "KXD4/FwOffsetPages.hpp"
#include "KXD4/FwRunQueue.hpp"
#include "KXD4/FwSetupEntry.hpp"
#include "KXD4/FwSetupScreens.hpp"
#include "KXD4/FwSpeed.hpp"
#include "KXD4/FwTrack.hpp"
#include "KXD4/FwTransfer.hpp"
#include "KXD4/IO_NRV.hpp"

namespace {

constexpr std::uint8_t kSetupLayer = 12;
constexpr std::uint16_t kMovingSpeed = 500;  // metres per hour
constexpr std::size_t kEeChoice472 = 472;
constexpr std::size_t kEeChoice476 = 476;
constexpr std::size_t kEeChoice496 = 496;
constexpr std::size_t kEeChoice548 = 548;

TransferPageState g_transfer;

void Screen(std::uint8_t state)
{
    SetupScreens().screen = state;
}

// A text inverse with its right edge at right in the current row.
void InverseText(std::uint16_t text, std::int16_t right)
{
    gTxtInverse = 1;
    ItemDraw(text, 1, static_cast<std::int16_t>(-right));
    gTxtInverse = 0;
}

void RowText(std::int16_t row, std::uint16_t text)
{
    gTxtRow = row;
    gTxtX = 1;
    ItemDrawRow(text);
}

void CentredText(std::int16_t row, std::uint16_t text, std::int16_t centre)
{
    gTxtRow = row;
    ItemDraw(text, 0, static_cast<std::int16_t>(10000 + centre));
}

void DataSetDraw()
{
    std::uint8_t record[20] = {0x80, 0, 0x14};
    const std::uint8_t count = NumToText(eeImage[kEeDataSet], record + 3, 0);
    record[1] = static_cast<std::uint8_t>(count + 1);
    NumFieldDraw(record, 1, 172, 265);
}

}  // namespace

TransferPageState& TransferPages()
{
    return g_transfer;
}

void TransferPagesReset()
{
    g_transfer = TransferPageState{};
}

void TransferPageBuild()
{
    {
        RunList list;
        PageHeader(0, 203, 497, kSetupLayer, kSetupLayer);
        RowText(252, 498);
        RowText(210, 500);
        InverseText(502, 185);
        RowText(168, 499);
        InverseText(501, 185);
        CentredText(0, 306, 89);
        CmdFrame(145, 255, 55, 39, 1, 0);
        CmdFrame(110, 171, 90, 39, 1, 0);
        CmdFrame(120, 213, 80, 39, 1, 0);
        list.Post();
    }
    SetupFramePost();
    DataSetDraw();
    Screen(21);
}

void TransferPageKey()
{
    switch (Fw().keyIndex) {
    case kKeyA:
        EntryStart({149, 263, 42, 20}, 3, 0, 22);
        break;
    case kKeyB:
    case kKeyC:
        SndPlay(4, 0);
        g_transfer.choice = Fw().keyIndex == kKeyB ? 0 : 1;
        Screen(25);
        break;
    case kKeyG:
        SndPlay(4, 0);
        Screen(0);
        break;
    default:
        break;
    }
}

void TransferConfirmBuild()
{
    static constexpr std::uint16_t kTexts[3][2] = {{504, 508}, {505, 507}, {525, 526}};
    if (g_transfer.choice > 2) {
        Screen(0);
        return;
    }
    {
        RunList list;
        PageHeader(0, 205, 497, kSetupLayer, kSetupLayer);
        CentredText(231, 503, 100);
        RowText(168, kTexts[g_transfer.choice][0]);
        RowText(126, kTexts[g_transfer.choice][1]);
        CmdRowMarker(0);
        RowText(0, 506);
        list.Post();
    }
    Screen(26);
}

void TransferConfirmKey()
{
    const std::uint8_t key = Fw().keyIndex;
    if (key == kKeyG) {
        SndPlay(4, 0);
        Screen(0);
        return;
    }
    if (key != kKeyC)
        return;
    SndPlay(4, 0);
    RunQueue().in.curveOption = false;
    // An answer left from an exchange the operator walked away from must
    // not end this one.
    Xfer().pageState = 0;
    if (Track().sharingLevel <= kShareLevel) {
        g_transfer.result = 0;
        Screen(23);
    } else if (Spd().groundSpeed > kMovingSpeed) {
        g_transfer.result = 7;
        Screen(23);
    } else if (g_transfer.choice == 2) {
        g_transfer.step = 5;
        CurveTransferStart(5);
        g_transfer.busyShown = false;
        Screen(27);
    } else {
        g_transfer.direction = g_transfer.choice == 0 ? 1 : 2;
        g_transfer.step = 0;
        g_transfer.busyShown = false;
        Screen(27);
    }
}

void TransferBusyShow()
{
    // The screen stays here while the exchange runs; drawn again on every
    // pass, the pop-up would wipe the exchange's own messages and bar.
    if (g_transfer.busyShown) {
        TransferPagesFollow();
        return;
    }
    {
        RunList list;
        CmdBeginPopup(254, 7);
        CmdSymbol(121, 233, 0, 5, 0);
        RowText(273, 519);
        RowText(210, 520);
        RowText(147, 521);
        CmdFrame(5, 20, 190, 21, 1, 0);
        list.Post();
    }
    g_transfer.busyShown = true;
    if (g_transfer.step != 5) {
        g_transfer.step = g_transfer.direction == 1 ? 1 : 2;
        CurveTransferStart(g_transfer.step);
    }
    TransferPagesFollow();
}

void TransferPagesFollow()
{
    XferState& xfer = Xfer();
    if (xfer.pageState == 0)
        return;
    const std::uint8_t state = xfer.pageState;
    xfer.pageState = 0;
    g_transfer.busyShown = false;
    g_transfer.step = 0;
    g_transfer.direction = 0;
    if (state == 25)
        g_transfer.choice = xfer.rememberedAnswer;
    else
        g_transfer.result = xfer.result;
    Screen(state);
}

void TransferResultBuild()
{
    static constexpr std::uint16_t kResultTexts[9] = {512, 513, 514, 517, 518, 515, 516, 527, kNoText};
    if (g_transfer.result > 8) {
        Screen(0);
        return;
    }
    {
        RunList list;
        CmdBegin(kSetupLayer);
        CmdFillRect(0, 0, 200, 294, true);
        gTxtRow = 0;
        InverseText(511, 185);
        CentredText(176, g_transfer.result == 3 || g_transfer.result == 4 ? 510 : 509, 100);
        if (kResultTexts[g_transfer.result] != kNoText)
            RowText(126, kResultTexts[g_transfer.result]);
        CmdFrame(120, 2, 80, 37, 1, 0);
        list.Post();
    }
    Screen(24);
}

void TransferResultKey()
{
    if (Fw().keyIndex != kKeyG)
        return;
    SndPlay(4, 0);
    Screen(g_transfer.result == 2 || g_transfer.result == 7 ? 20 : 0);
}

void GuidancePage2Build()
{
    SndPlay(4, 0);
    const bool metric = EeMetric();
    {
        RunList list;
        PageHeader(2, 255, 42, kSetupLayer, kSetupLayer);
        ChoiceField(252, eeImage[kEeChoice476] & 1, 0, 63);
        ChoiceField(210, eeImage[kEeChoice472], 0, metric ? 338 : 64);
        RowText(168, 65);
        InverseText(metric ? 253 : 252, 181);
        ChoiceField(126, SetupScreens().liveMode & 3, 0, 332);
        CmdRowMarker(84);
        RowText(84, 480);
        ChoiceField(42, eeImage[kEeChoice496], 0, 459);
        CmdFrame(150, 171, 50, 39, 1, 0);
        list.Post();
    }
    SetupValueDraw322(1);
    SetupFramePost();
    Screen(3);
}

void Page2OptionRefresh()
{
    if (Fw().mode != 2 || SetupScreens().screen != 3)
        return;
    RunList list;
    CmdBegin(kSetupLayer);
    ChoiceField(42, eeImage[kEeChoice496], 2, 459);
    list.Post();
}

void GuidancePage3Build()
{
    SndPlay(4, 0);
    {
        RunList list;
        PageHeader(3, 195, 42, kSetupLayer, kSetupLayer);
        ChoiceField(252, eeImage[kEeChoice548] & 1, 0, 528);
        list.Post();
    }
    SetupFramePost();
    Screen(29);
}

void InfoPageBuild()
{
    {
        RunList list;
        PageHeader(0, 225, 343, kSetupLayer, kSetupLayer);
        RowText(210, 344);
        RowText(42, 345);
        InverseText(213, 185);
        CentredText(0, 306, 89);
        CmdFrame(120, 45, 80, 37, 1, 0);
        list.Post();
    }
    SetupFramePost();
    if ((SteerState() & 0x04) != 0)
        Guidance().steerHoldOff = 5;
    Screen(8);
}
