#include "KXD4/FwSetupMode.hpp"

#include <cstdio>
#include <cstring>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwAreas.hpp"
#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwFrame.hpp"
#include "KXD4/FwGuidancePage.hpp"
#include "KXD4/FwLang.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwModes.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwNumbers.hpp"
#include "KXD4/FwRegion.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwRowEnd.hpp"
#include "KXD4/FwRunQueue.hpp"
#include "KXD4/FwSetupEntry.hpp"
#include "KXD4/FwSetupScreens.hpp"
#include "KXD4/FwSoftkeySetup.hpp"
#include "KXD4/FwSpeed.hpp"
#include "KXD4/FwStatus.hpp"
#include "KXD4/FwSteps.hpp"
#include "KXD4/IO_NRV.hpp"

namespace {

constexpr std::uint8_t kSetupLayer = 12;
constexpr std::uint8_t kNone = 255;
constexpr std::uint8_t kLanguagePages = 126;
constexpr std::uint8_t kMachinePages = 127;
constexpr std::uint8_t kDisplayPages = 128;
constexpr std::int16_t kRows[6] = {252, 210, 168, 126, 84, 42};
constexpr std::size_t kEeMirror = 42;
constexpr std::size_t kEeValue43 = 43;
constexpr std::size_t kEeValue44 = 44;
constexpr std::size_t kEeWidthCm = 56;
constexpr std::size_t kEeSteeringOn = 504;
constexpr std::uint16_t kTextHelmsureRange = 443;
constexpr std::uint8_t kAddressAlarm = 224;

SetupModeState g_setup;

void Click()
{
    SndPlay(4, 0);
}

bool ModeKey(std::uint8_t key)
{
    return key == kKeyS || key == kKeyI || key == kKeyR;
}

bool HelmsureOffered()
{
    return EeGet32(kEeSteeringOn) != 0 && (Spd().steeringCaps & 0x02) != 0;
}

void RowEntry(std::uint8_t row, const char* name)
{
    const std::int16_t y = kRows[row];
    RunList list;
    CmdBegin(kSetupLayer);
    CmdTextAt(name, 1, TxtRowOffset(16, y, 1), 16, 0);
    CmdRule(y);
    CmdRowMarker(y);
    list.Post();
}

void RowText(std::uint8_t row, std::uint16_t text)
{
    const char* string = LangText(text);
    RowEntry(row, string != nullptr ? string : "");
}

void MenuFrame()
{
    HalClearPage(kSetupLayer, false);
    RunList list;
    PageHeader(0, 0, kNoText, kSetupLayer, kSetupLayer);
    gTxtRow = 0;
    ItemDraw(11, 0, 10089);
    SetupBottomRow();
    list.Post();
}

void ValueDraw(std::uint32_t value, std::uint8_t format, std::uint16_t x, std::uint16_t y, bool highlight)
{
    std::uint8_t record[20] = {0x80, 0, 0x14};
    const std::uint8_t count = NumToText(value, record + 3, format);
    record[1] = static_cast<std::uint8_t>(count + 1);
    NumFieldDraw(record, highlight ? 1 : 0, x, y);
}

void EntryOpen(std::uint8_t digits, std::uint8_t decimals)
{
    NumberState& numbers = Numbers();
    numbers.entryFlags = static_cast<std::uint8_t>(kEntryRestart | (decimals != 0 ? kEntryDecimalsAllowed : 0));
    numbers.entryMaxDigits = digits;
    numbers.entryMaxDecimals = decimals;
    g_setup.entryActive = true;
    g_setup.entryAborted = false;
}

// Typing into the open entry; true when the key was typing.
bool EntryKey(std::uint16_t x, std::uint16_t y)
{
    if (Fw().keyIndex < kKeyTyping)
        return false;
    NumEntryKey(nullptr);
    NumFieldDrawSmall(Numbers().entryField.data(), 0, x, y);
    return true;
}

// The entry ends: true when it was aborted by a mode key (state 0 follows).
bool EntryClose()
{
    const bool aborted = g_setup.entryAborted;
    g_setup.entryActive = false;
    g_setup.entryAborted = false;
    return aborted;
}

void ListStart()
{
    MenuFrame();
    ModeStatusBroadcast(1, 0);
    HalShowPage(kSetupLayer);
    g_setup.listRowAddress.fill(kNone);
    ModeState& modes = Modes();
    if (modes.listRequester != kNone) {
        Nodes().pageOwner = modes.listRequester;
        modes.listRequester = kNone;
        ModeStatusSend(Nodes().pageOwner, 2, 0);
        ModeHandshakeReset();
        g_setup.listReady = true;
        Fw().setupState = 3;
        return;
    }
    g_setup.listPage = 1;
    g_setup.listRow = 0;
    g_setup.listMore = 0;
    g_setup.guidanceRowKey = g_setup.ownRowKey = g_setup.helmsureRowKey = 0;
    g_setup.listCursor = 0;
    g_setup.listReady = false;
    Fw().setupState = 1;
}

void ListComplete()
{
    g_setup.listDrawEnd = Rings().localWrite;
    Nodes().pageOwner = kNone;
    Fw().setupState = 2;
}

void ListRow()
{
    if (g_setup.listPage == 1 && g_setup.listRow == 0 && g_setup.guidanceRowKey == 0) {
        RowText(0, 17);
        g_setup.guidanceRowKey = kKeyA;
        g_setup.listRow = 1;
        return;
    }
    if (g_setup.listCursor == kNone || g_setup.listRow > 5) {
        ListComplete();
        return;
    }
    const std::uint8_t row = g_setup.listRow;
    if (g_setup.listCursor == kMenuEntry) {
        RowText(row, 16);
        g_setup.ownRowKey = static_cast<std::uint8_t>(row + kKeyA);
        ++g_setup.listRow;
        g_setup.listCursor = HelmsureOffered() ? static_cast<std::uint8_t>(kMenuEntry + 1) : kNone;
        return;
    }
    if (g_setup.listCursor > kMenuEntry) {
        if (HelmsureOffered()) {
            RowEntry(row, "Helmsure");
            g_setup.helmsureRowKey = static_cast<std::uint8_t>(row + kKeyA);
            ++g_setup.listRow;
        }
        g_setup.listCursor = kNone;
        return;
    }
    const NodeEntry& node = Nodes().table[g_setup.listCursor];
    if (node.inUse && node.address != kNone && (node.capability & 0x01) != 0) {
        g_setup.listRowAddress[row] = node.address;
        RowEntry(row, node.name);
        ++g_setup.listRow;
    }
    ++g_setup.listCursor;
    if (g_setup.listRow > 5 && g_setup.listCursor != kNone) {
        if (g_setup.listPage == 1)
            PageNumber(1);
        ++g_setup.listMore;
    }
}

bool ListDrawn()
{
    const RingState& rings = Rings();
    const auto size = static_cast<std::uint32_t>(rings.local.size());
    const std::uint32_t ahead = (g_setup.listDrawEnd + size - rings.localRead) % size;
    const std::uint32_t pending = (rings.localWrite + size - rings.localRead) % size;
    return ahead == 0 || ahead > pending;
}

void ControllerOpen(std::uint8_t address)
{
    Nodes().pageOwner = address;
    ModeStatusSend(address, 2, 0);
    ModeHandshakeReset();
    Fw().setupState = 3;
}

void ListKeys()
{
    if (!g_setup.listReady) {
        if (!ListDrawn())
            return;
        g_setup.listReady = true;
    }
    const std::uint8_t key = Fw().keyIndex;
    if (key == kKeyP) {
        if (g_setup.listMore == 0)
            return;
        Click();
        MenuFrame();
        g_setup.listRowAddress.fill(kNone);
        g_setup.listRow = 0;
        g_setup.guidanceRowKey = g_setup.ownRowKey = g_setup.helmsureRowKey = 0;
        if (g_setup.listPage == 1) {
            g_setup.listPage = 2;
        } else if (g_setup.listPage == 2 && g_setup.listMore > 1) {
            g_setup.listPage = 3;
        } else {
            g_setup.listPage = 1;
            g_setup.listCursor = 0;
            g_setup.listMore = 0;
        }
        PageNumber(g_setup.listPage);
        // The guidance entry heads page 1 only.
        if (g_setup.listPage != 1)
            g_setup.guidanceRowKey = kNone;
        g_setup.listReady = false;
        Fw().setupState = 1;
        return;
    }
    if (key < kKeyA || key > kKeyF)
        return;
    if (key == g_setup.guidanceRowKey) {
        Click();
        SetupScreens().liveMode = eeImage[kEeGuidanceMode];
        SetupScreens().screen = 0;
        Fw().setupState = 7;
    } else if (key == g_setup.ownRowKey) {
        Click();
        Fw().setupState = 6;
    } else if (key == g_setup.helmsureRowKey) {
        Click();
        g_setup.helmsureStep = 0;
        Fw().setupState = 9;
    } else {
        const std::uint8_t address = g_setup.listRowAddress[key - kKeyA];
        if (address == kNone)
            return;
        Click();
        if (address == kLanguagePages) {
            Fw().setupState = 8;
        } else if (address == kMachinePages) {
            g_setup.machineSetupStep = 0;
            Fw().setupState = 5;
        } else if (address == kDisplayPages) {
            g_setup.displaySetupStep = 0;
            Fw().setupState = 4;
        } else {
            ControllerOpen(address);
        }
    }
}

// The controller holds the screen: keys go to it, and S, I and R first ask
// it to close its pages.
void ControllerPage()
{
    ModeState& modes = Modes();
    if (modes.waiting) {
        if (modes.answer == 1 || static_cast<std::int16_t>(NRV().frameCounter - modes.deadline) >= 0) {
            const std::uint8_t key = modes.pendingKey;
            ForceRelease();
            Fw().keyIndex = key;
            SetupModeKeys();
        } else if (modes.answer == 2) {
            ModeHandshakeReset();
        }
        return;
    }
    const std::uint8_t key = Fw().keyIndex;
    if (key == 0)
        return;
    if (Nodes().pageOwner == kNone) {
        SetupModeKeys();
        return;
    }
    if (ModeKey(key))
        ModeAskRelease(key);
    else
        ModeSendKey(Nodes().pageOwner, key);
}

// --- The display pages ---

std::uint16_t AddressText()
{
    const std::uint8_t address = eeImage[EE_OWN_ADDRESS];
    return address >= 128 && address <= 131 ? static_cast<std::uint16_t>(194 + address - 128) : 194;
}

void DisplayPage()
{
    {
        RunList list;
        PageHeader(0, 0, 33, kSetupLayer, kSetupLayer);
        ChoiceField(252, eeImage[kEeMirror], 0, 34);
        gTxtX = 1;
        gTxtRow = 210;
        ItemDrawRow(35);
        gTxtRow = 168;
        ItemDrawRow(36);
        gTxtRow = 126;
        ItemDrawRow(193);
        ItemDraw(AddressText(), 0, -198);
        SetupBottomRow();
        list.Post();
    }
    ValueDraw(eeImage[kEeValue43], 0, 160, 223, true);
    ValueDraw(eeImage[kEeValue44], 0, 160, 181, true);
}

void AddressPage()
{
    RunList list;
    PageHeader(0, 0, 198, kSetupLayer, kSetupLayer);
    const std::uint8_t current = eeImage[EE_OWN_ADDRESS];
    for (std::uint8_t i = 0; i < 4; ++i) {
        gTxtRow = kRows[i];
        gTxtX = 1;
        gTxtInverse = current == 128 + i ? 1 : 0;
        ItemDrawRow(static_cast<std::uint16_t>(199 + i));
        gTxtInverse = 0;
    }
    gTxtRow = 0;
    ItemDraw(305, 0, 10089);
    list.Post();
}

void DisplayValueEntry(std::size_t offset, std::uint16_t y, std::uint8_t ownKey)
{
    if (EntryKey(160, y))
        return;
    const std::uint8_t key = Fw().keyIndex;
    if (!(ModeKey(key) || (key >= kKeyA && key <= kKeyD) || key == kKeyG))
        return;
    eeImage[offset] = static_cast<std::uint8_t>(TextToNum(EntryText(), 1));
    EeMarkDirty(offset, 1);
    if (EntryClose() || key == kKeyG) {
        Fw().setupState = 0;
        return;
    }
    g_setup.displaySetupStep = 2;
    ValueDraw(eeImage[offset], 0, 160, y, true);
    if (key != ownKey)
        Fw().setupKeySaved = key;
}

void DisplayPages()
{
    const std::uint8_t key = Fw().keyIndex;
    switch (g_setup.displaySetupStep) {
    case 0:
        DisplayPage();
        g_setup.displaySetupStep = 2;
        break;
    case 1:
        AddressPage();
        g_setup.displaySetupStep = 3;
        break;
    case 2:
        if (g_setup.mirrorRedraw) {
            g_setup.mirrorRedraw = false;
            RunList list;
            CmdBegin(kSetupLayer);
            ChoiceField(252, eeImage[kEeMirror], 2, 34);
            list.Post();
        }
        if (key == kKeyA) {
            Click();
            eeImage[kEeMirror] = eeImage[kEeMirror] != 0 ? 0 : 1;
            g_setup.mirrorRedraw = true;
        } else if (key == kKeyB || key == kKeyC) {
            Click();
            EntryOpen(1, 0);
            g_setup.displaySetupStep = key == kKeyB ? 4 : 5;
        } else if (key == kKeyD) {
            Click();
            g_setup.displaySetupStep = 1;
        } else if (key == kKeyG) {
            Click();
            Fw().setupState = 0;
        }
        break;
    case 3:
        if (key >= kKeyA && key <= kKeyD) {
            const auto address = static_cast<std::uint8_t>(128 + key - kKeyA);
            if (address != eeImage[EE_OWN_ADDRESS]) {
                g_setup.addressCandidate = address;
                AlarmRaise(kAddressAlarm, address, 0);
            }
        } else if (key == kKeyG) {
            Click();
            g_setup.displaySetupStep = 0;
        }
        break;
    case 4:
        DisplayValueEntry(kEeValue43, 223, kKeyB);
        break;
    case 5:
        DisplayValueEntry(kEeValue44, 181, kKeyC);
        break;
    default:
        g_setup.displaySetupStep = 0;
        break;
    }
}

// --- The machine pages ---

std::uint32_t WidthCm()
{
    return static_cast<std::uint32_t>(eeImage[kEeWidthCm] | eeImage[kEeWidthCm + 1] << 8);
}

void MachineWidthDraw(bool highlight)
{
    const std::uint32_t cm = WidthCm();
    ValueDraw(EeMetric() ? (cm + 5) / 10 : (cm * 82 + 125) / 250, kNumOneDecimal, 145, 265, highlight);
}

// CCD or ISO ground speed; and any of the sources 0x04-0x20.
bool GroundSource()
{
    return (Spd().speedSources & (0x04 | 0x10)) != 0;
}

bool AnySource()
{
    return (Spd().speedSources & 0x3C) != 0;
}

std::uint32_t CalibrationValue()
{
    const std::uint32_t value = static_cast<std::uint32_t>(eeImage[EE_SPEED_CALIBRATION] |
                                                           eeImage[EE_SPEED_CALIBRATION + 1] << 8);
    return EeMetric() ? (value * 2000 + 1609) / 3218 : value;
}

void CalibrationValueDraw()
{
    ValueDraw(CalibrationValue(), kNumTwoDecimals, 145, 97, true);
}

void RunChoice(bool on)
{
    RunList list;
    CmdBegin(kSetupLayer);
    ChoiceField(168, on ? 1 : 0, 2, 29);
    list.Post();
}

void CalibrationPage()
{
    ModeStatusBroadcast(11, 0);
    {
        RunList list;
        PageHeader(0, 0, 27, kSetupLayer, kSetupLayer);
        gTxtX = 1;
        if (GroundSource()) {
            gTxtRow = 210;
            ItemDrawRow(419);
        } else {
            gTxtRow = 252;
            ItemDrawRow(28);
            ChoiceField(168, 0, 0, 29);
            gTxtRow = 0;
            ItemDraw(307, 0, 10089);
            if (!AnySource()) {
                gTxtRow = 84;
                ItemDrawRow(EeMetric() ? 31 : 30);
            }
        }
        SetupBottomRow();
        list.Post();
    }
    if (!GroundSource() && !AnySource())
        CalibrationValueDraw();
}

void CalibrationLeave()
{
    ModeStatusBroadcast(11, 1);
}

void CalibrationKeys()
{
    const std::uint8_t key = Fw().keyIndex;
    const std::uint8_t owner = Nodes().pageOwner;
    if (owner != kNone && ModeKey(key)) {
        CalibrationLeave();
        Fw().setupState = 3;
        ModeAskRelease(key);
        return;
    }
    if (key == kKeyC && !GroundSource()) {
        Click();
        RunChoice(true);
        Fw().calibrationRequested = true;
        Fw().calibrationStarted = true;
        Spd().calStartFrameDue = true;
        g_setup.machineSetupStep = 5;
    } else if (key == kKeyE && !AnySource()) {
        Click();
        EntryOpen(3, 2);
        g_setup.machineSetupStep = 6;
    } else if (key == kKeyG) {
        Click();
        CalibrationLeave();
        if (owner == kNone) {
            g_setup.machineSetupStep = 0;
        } else {
            ModeSendKey(owner, key);
            Fw().setupState = 3;
        }
    }
}

void CalibrationRun()
{
    FwState& fw = Fw();
    if (fw.keyIndex == kKeyC) {
        Click();
        RunChoice(false);
        Spd().calEndFrameDue = true;
        fw.calibrationRunning = false;
        fw.calibrationFinished = true;
        if (AnySource()) {
            RunList list;
            CmdBegin(kSetupLayer);
            gTxtRow = 42;
            gTxtX = 1;
            ItemDrawRow(32);
            list.Post();
        }
        g_setup.machineSetupStep = 4;
        return;
    }
    if (AnySource() || (NRV().frameCounter & 15) != 0)
        return;
    const std::uint64_t pulses = fw.calibrationCount;
    ValueDraw(static_cast<std::uint32_t>(pulses * (EeMetric() ? 14935u : 24030u) / 65536u), kNumTwoDecimals, 145,
              97, true);
}

void MachinePages()
{
    const std::uint8_t key = Fw().keyIndex;
    switch (g_setup.machineSetupStep) {
    case 0: {
        {
            RunList list;
            PageHeader(0, 0, 18, kSetupLayer, kSetupLayer);
            gTxtX = 1;
            gTxtRow = 252;
            ItemDrawRow(EeMetric() ? 20 : 19);
            gTxtRow = 210;
            ItemDrawRow(21);
            ChoiceField(168, eeImage[456] & 1, 0, 22);
            gTxtRow = 126;
            ItemDrawRow(23);
            ChoiceField(84, eeImage[441], 0, 24);
            ChoiceField(42, eeImage[442], 0, EeMetric() ? 26 : 25);
            SetupBottomRow();
            list.Post();
        }
        MachineWidthDraw(true);
        g_setup.machineSetupStep = 1;
        break;
    }
    case 1:
        if (key == kKeyA) {
            Click();
            // Two decimals: the value is read at scale 100, and 19.69 ft must
            // give 600 cm.
            EntryOpen(3, 2);
            g_setup.machineSetupStep = 2;
        } else if (key == kKeyB) {
            Click();
            g_setup.machineSetupStep = 3;
        } else if (key == kKeyC) {
            Click();
            EePut32(456, EeGet32(456) != 0 ? 0 : 1);
            g_setup.machineSetupStep = 0;
        } else if (key == kKeyE || key == kKeyF) {
            Click();
            const std::size_t offset = key == kKeyE ? 441 : 442;
            eeImage[offset] = eeImage[offset] != 0 ? 0 : 1;
            EeMarkDirty(offset, 1);
            g_setup.machineSetupStep = 0;
        } else if (key == kKeyG) {
            Click();
            Fw().setupState = 0;
        }
        break;
    case 2: {
        if (EntryKey(145, 265))
            return;
        if (key == 0 || key == kKeyA)
            return;
        const std::uint32_t typed = TextToNum(EntryText(), 100);
        const std::uint32_t cm = EeMetric() ? typed : (typed * 3048 + 5000) / 10000;
        eeImage[kEeWidthCm] = static_cast<std::uint8_t>(cm);
        eeImage[kEeWidthCm + 1] = static_cast<std::uint8_t>(cm >> 8);
        EeMarkDirty(kEeWidthCm, 2);
        if (EntryClose() || key == kKeyG) {
            Fw().setupState = 0;
            return;
        }
        MachineWidthDraw(true);
        g_setup.machineSetupStep = 1;
        break;
    }
    case 3:
        CalibrationPage();
        g_setup.machineSetupStep = 4;
        break;
    case 4:
        CalibrationKeys();
        break;
    case 5:
        CalibrationRun();
        break;
    case 6: {
        if (EntryKey(145, 97))
            return;
        if (key == 0 || key == kKeyE)
            return;
        const std::uint32_t typed = TextToNum(EntryText(), 100);
        const std::uint32_t value = EeMetric() ? (typed * 1609 + 500) / 1000 : typed;
        eeImage[EE_SPEED_CALIBRATION] = static_cast<std::uint8_t>(value);
        eeImage[EE_SPEED_CALIBRATION + 1] = static_cast<std::uint8_t>(value >> 8);
        EeMarkDirty(EE_SPEED_CALIBRATION, 2);
        FwSpeedFactorUpdate();
        if (EntryClose() || key == kKeyG) {
            Fw().setupState = 0;
            return;
        }
        CalibrationValueDraw();
        g_setup.machineSetupStep = 4;
        break;
    }
    default:
        g_setup.machineSetupStep = 0;
        break;
    }
}

// --- The Helmsure pages ---

void HelmsurePages()
{
    const std::uint8_t key = Fw().keyIndex;
    switch (g_setup.helmsureStep) {
    case 0: {
        {
            RunList list;
            PageHeader(0, 0, kNoText, kSetupLayer, kSetupLayer);
            CmdTextAt("Helmsure", 60, 297, 16, 1);
            gTxtRow = 252;
            gTxtX = 1;
            ItemDrawRow(442);
            if (g_setup.helmsureRange) {
                char range[24];
                std::snprintf(range, sizeof range, "(%u - %u)", static_cast<unsigned>(g_setup.helmsureMin),
                              static_cast<unsigned>(g_setup.helmsureMax));
                CmdTextAt(range, 1, 255, 12, 0);
            }
            SetupBottomRow();
            list.Post();
        }
        HelmsureValueDraw(1);
        g_setup.helmsureStep = 1;
        break;
    }
    case 1:
        if (key == kKeyA) {
            Click();
            EntryOpen(3, 0);
            Spd().helmsureValue = 0;
            g_setup.helmsureStep = 2;
        } else if (key == kKeyG) {
            Click();
            Fw().setupState = 0;
        }
        break;
    case 2: {
        if (EntryKey(160, 265))
            return;
        if (!(key == kKeyP || ModeKey(key) || key == kKeyA || key == kKeyG))
            return;
        const std::uint32_t value = TextToNum(EntryText(), 1);
        const bool valid = g_setup.helmsureRange ? value >= g_setup.helmsureMin && value <= g_setup.helmsureMax
                                                 : value <= 250;
        if (!valid && !g_setup.entryAborted) {
            RunList list;
            CmdBegin(kSetupLayer);
            CmdFillRect(0, 0, 200, 41, true);
            gTxtRow = 0;
            gTxtX = 1;
            ItemDrawRow(kTextHelmsureRange);
            list.Post();
            SndPlay(5, 0);
            g_setup.rangeErrorShown = true;
            EntryOpen(3, 0);
            Fw().modeRequest = 0;
            return;
        }
        if (valid) {
            Spd().helmsureValue = static_cast<std::uint8_t>(value);
            Status().helmsureSendPending = true;
        }
        if (g_setup.rangeErrorShown) {
            g_setup.rangeErrorShown = false;
            SetupFramePost();
        }
        if (EntryClose() || key == kKeyG) {
            Fw().setupState = 0;
            return;
        }
        HelmsureValueDraw(1);
        g_setup.helmsureStep = 1;
        break;
    }
    default:
        g_setup.helmsureStep = 0;
        break;
    }
}

}  // namespace

SetupModeState& SetupMode()
{
    return g_setup;
}

void SetupModeReset()
{
    g_setup = SetupModeState{};
    g_setup.listRowAddress.fill(kNone);
}

void HelmsureValueDraw(std::uint8_t highlight)
{
    ValueDraw(Status().controllerHelmsure, kNumSeparator, 160, 265, highlight != 0);
}

void SetupModeKeys()
{
    if (g_setup.rangeErrorShown)
        return;
    FwState& fw = Fw();
    const std::uint8_t key = fw.keyIndex;
    if (!ModeKey(key))
        return;
    // Leaving for another mode abandons a drift measuring under way.
    GuidanceShiftClear();
    if (key == kKeyS) {
        if (!g_setup.entryActive)
            fw.setupState = 0;
    } else {
        fw.modeRequest = key == kKeyI ? 1 : 3;
    }
    if (g_setup.entryActive) {
        g_setup.entryAborted = true;
        g_setup.entryActive = false;
    } else {
        Click();
    }
}

void SetupModeStep()
{
    FwState& fw = Fw();
    if ((Nodes().shareState & 0x10) != 0)
        return;
    if (Rings().pagePending) {
        if (fw.keyIndex != 0)
            fw.setupKeySaved = fw.keyIndex;
        if (fw.setupState == 2 && ListDrawn())
            g_setup.listReady = true;
        return;
    }
    if (fw.modePrevious != 2) {
        fw.setupState = 0;
        g_setup.listReady = false;
    }
    const bool ownedCalibration = fw.setupState == 5 && g_setup.machineSetupStep == 4 && Nodes().pageOwner != kNone;
    if (fw.setupState != 3 && g_setup.listReady && !ownedCalibration)
        SetupModeKeys();
    switch (fw.setupState > 9 ? 0 : fw.setupState) {
    case 0: ListStart(); break;
    case 1: ListRow(); break;
    case 2: ListKeys(); break;
    case 3: ControllerPage(); break;
    case 4: DisplayPages(); break;
    case 5: MachinePages(); break;
    case 6: SoftkeySetupStep(); break;
    case 7: SetupScreenStep(); break;
    case 8: LangRegionPage(); break;
    case 9: HelmsurePages(); break;
    default: break;
    }
}

void RemoteSelectFollow()
{
    const std::uint8_t mirror = eeImage[kEeMirror];
    const bool remote = Spd().remoteSelect != 0;
    if ((mirror == 0 && remote) || (mirror == 1 && !remote)) {
        eeImage[kEeMirror] = remote ? 1 : 0;
        if (Fw().mode == 2 && Fw().setupState == 4 && g_setup.displaySetupStep == 2)
            g_setup.mirrorRedraw = true;
    }
}

void SettingsMarkChanged()
{
    g_setup.settingsChanged = true;
}

void SettingsChangeApply()
{
    if (!g_setup.settingsChanged || (Fw().mode == 2 && Fw().setupState == 4))
        return;
    SendDisplayStatus();
    Spd().unitsFrameDue = true;
    g_setup.settingsChanged = false;
    Areas().windowFlags |= 0x08;
    NodeInitOwn();
}

// The calibration page's result row, and the value a good run gave.
void CalibrationResultShow(std::uint16_t text)
{
    if (Fw().mode != 2)
        return;
    {
        RunList list;
        CmdBegin(kSetupLayer);
        gTxtRow = 42;
        gTxtVAlign = 1;
        gTxtX = 1;
        gTxtInverse = 0;
        std::uint8_t item[kLangItemBytes];
        if (const char* string = LangGetItem(text, 0, item); string != nullptr) {
            gTxtFont = item[4] != 0 ? item[4] : 12;
            CmdText80(string);
        }
        list.Post();
    }
    if (Fw().calibrationText == 204)
        ValueDraw(Fw().calibrationCount, kNumTwoDecimals, 145, 97, true);
}
