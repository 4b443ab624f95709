/*
 * Handles incoming messages from the steering controller, the receiver, the partner display and
 * the remote, and prepares texts for the counter, address and status pages. The handlers read the
 * current message through gCurMsg and CmdByte, so they must run while it is the current one. They
 * keep what they learn in one shared status state and pass results on to the guidance, speed,
 * light bar and run queue states. The steering status depends on order: it compares each message
 * with the state stored from the one before and stores the new state last.
 */
#include "KXD4/FwStatus.hpp"

#include <cstdio>
#include <cstring>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwChain.hpp"
#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwCurve.hpp"
#include "KXD4/FwDiag.hpp"
#include "KXD4/FwGps.hpp"
#include "KXD4/FwGuidance.hpp"
#include "KXD4/FwGuidancePage.hpp"
#include "KXD4/FwLang.hpp"
#include "KXD4/FwLightbar.hpp"
#include "KXD4/FwLinePage.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwNumbers.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwRunQueue.hpp"
#include "KXD4/FwSetupMode.hpp"
#include "KXD4/FwSetupScreens.hpp"
#include "KXD4/FwSpeed.hpp"
#include "KXD4/FwTrack.hpp"
#include "KXD4/FwTransfer.hpp"
#include "KXD4/FwWork.hpp"
#include "KXD4/IO_NRV.hpp"

namespace {

constexpr std::size_t kEeGuidanceConfig = 468;
constexpr std::size_t kEeLineOnce = 496;
constexpr std::size_t kEeSteeringEnabled = 504;
constexpr std::uint8_t kReceiverAddress = 28;
constexpr std::uint8_t kRemoteAddress = 246;
constexpr std::uint8_t kEngagedState = 14;
constexpr std::uint8_t kSetupGuidancePage = 2;
constexpr std::uint8_t kStraightIndex = 1;
constexpr std::uint8_t kCircleIndex = 4;
constexpr std::uint8_t kInfoMapPage = 6;
constexpr std::uint8_t kLinePageKeys = 2;

StatusState g_status;

// Gathers the low bits of four two-bit fields into a nibble: 0x54 becomes 14, the engaged state.
// Spread is the way back.
std::uint8_t Pack(std::uint8_t raw)
{
    return static_cast<std::uint8_t>((raw & 0x01) | (raw & 0x04) >> 1 | (raw & 0x10) >> 2 | (raw & 0x40) >> 3);
}

std::uint8_t Spread(std::uint8_t state)
{
    return static_cast<std::uint8_t>((state & 1) | (state & 2) << 1 | (state & 4) << 2 | (state & 8) << 3);
}

// Low byte first, unlike Ee24Msb below; the image holds values in both orders, so the reader must
// match the field.
std::uint32_t Ee32(std::size_t offset)
{
    return static_cast<std::uint32_t>(eeImage[offset]) | eeImage[offset + 1] << 8 | eeImage[offset + 2] << 16 |
           static_cast<std::uint32_t>(eeImage[offset + 3]) << 24;
}

std::uint16_t Ee16(std::size_t offset)
{
    return static_cast<std::uint16_t>(eeImage[offset] | eeImage[offset + 1] << 8);
}

std::uint32_t Ee24Msb(std::size_t offset)
{
    return static_cast<std::uint32_t>(eeImage[offset]) << 16 | eeImage[offset + 1] << 8 | eeImage[offset + 2];
}

void RemoteSwitch(std::uint8_t value, std::uint8_t hold)
{
    SpeedState& s = Spd();
    const std::uint8_t old = s.remoteValue;
    s.remoteValuePrevious = old;
    s.remoteValue = value;
    // Acts when a value without bit 0x02 replaces the value 3 that SpeedState starts with. The
    // caller chooses the hold, 5 or 7, by the kind of message.
    if (old == 3 && (value & 0x02) == 0) {
        s.guidanceChoiceRedraw = true;
        g_status.switchHold = hold;
    }
}

// The steering controller reports while the line cannot be kept: the line
// is dropped until it is selected again, as a lost pivot line is.
void SteeringLineLost()
{
    AlarmRaise(240, 0, 0);
    GuidanceState& g = Guidance();
    g.lineUsable = false;
    g.gOffset = 0;
    g.trackOffsetFiltered = 0;
    Gps().offLineFlag = false;
}

// The page that shows the track number shows the partner's: the guidance
// setup page while tracks are shared, or the line page in INFO.
void PartnerTrackFollow(std::uint8_t track)
{
    if (track < 1 || track > 250)
        return;
    if (Fw().mode == 2 && SetupScreens().screen == kSetupGuidancePage && track > kShareLevel) {
        const std::uint8_t index = static_cast<std::uint8_t>(SetupScreens().liveMode >> 5);
        if (index != kStraightIndex && index != kCircleIndex)
            return;
        // The image is written and marked only on a real change, while the number is drawn in
        // either case.
        if (eeImage[kEeTrackNumber] != track) {
            eeImage[kEeTrackNumber] = track;
            EeMarkDirty(kEeTrackNumber, 1);
        }
        NumberField(track, true, 160, 181);
    } else if (Fw().mode == 1 && Nodes().infoState == kInfoMapPage && LinePage().state == kLinePageKeys &&
               !LinePage().entryOpen && LinePage().lineSel != track) {
        LinePage().lineSel = track;
        LinePage().state = 0;
    }
}

struct AddressName {
    std::uint8_t address;
    std::uint16_t text;
};
// Pairs a bus address with the number of its language text. AddressLineText shows an address
// without an entry as a bare number.
constexpr AddressName kAddressNames[] = {
    {20, 102},  {21, 103},  {22, 441},  {30, 104},  {31, 105},  {33, 106},  {40, 107},  {41, 108},
    {44, 109},  {45, 110},  {46, 111},  {50, 392},  {56, 440},  {60, 360},  {61, 361},  {62, 452},
    {65, 493},  {110, 112}, {111, 113}, {113, 114}, {126, 365}, {128, 428}, {134, 495}, {135, 494},
};

} // namespace

StatusState& Status() { return g_status; }

void StatusReset() { g_status = StatusState{}; }

void HandleSteeringStatus()
{
    StatusState& st = g_status;
    st.statusActive = false;
    const std::uint8_t p3 = CmdByte(3);
    // The upper bit of any two-bit field being set means it holds neither plain off nor plain on.
    // Such a message is dropped and the stored state stays, but statusActive has already been
    // cleared.
    if ((p3 & 0xAA) != 0)
        return;
    st.statusSeen = true;
    st.steeringPresent = true;
    // Only longer messages carry the flags, the guidance mode and the recentring request; the
    // short form leaves the earlier values in force.
    if (gCurMsg[1] > 4) {
        const std::uint8_t p5 = CmdByte(5);
        if (p5 != 255)
            st.steerFlags = p5;
        // The version is asked for again with each longer status until HandleSteeringInfo has
        // stored one that is not 0, 0.
        if ((st.steerFlags & 0x02) != 0 && st.versions[0] == 0 && st.versions[1] == 0) {
            const std::uint8_t ask[] = {7, 0xF1, 0, 0x00, 0xEF, 0x00, 242, 3};
            CanQueueMessage(7, 0xEF, Fw().ownAddress, gCurMsg[0], ask);
        }
        st.guidanceMode = CmdByte(6);
        Spd().steeringState = st.guidanceMode;
        // The recentring field has two bits, and only the value 1 is a request.
        if ((st.steerFlags & 0x08) != 0)
            Guidance().recentreRequest = (CmdByte(9) & 3) == 1;
        // Runs once, at the first longer status: the curve data starts fresh and the light bar is
        // fully redrawn.
        if (!st.extendedSeen) {
            st.extendedSeen = true;
            if (st.guidanceMode >= 112 && st.guidanceMode <= 127 && (st.steerFlags & 0x04) == 0)
                CurveStateReset();
            CurveReset();
            Lightbar().fullRedrawTop = true;
            Lightbar().fullRedrawPage = true;
        }
    }
    // Built from the state stored by the previous message, so statusActive and the checks on
    // address 240 look at the state before this one.
    const std::uint8_t spread = Spread(st.steerPrevious);
    if (spread != 0)
        st.statusActive = true;
    if (gCurMsg[0] == 240 && spread != 0)
        st.from240 = true;
    // The marker tells that the block branch below dropped the line last time; it keeps this
    // branch from doing so for the following message.
    if (!st.alarm240Marker && st.from240 && Guidance().steerHoldOff != 0) {
        SteeringLineLost();
        st.alarm240Marker = false;
    } else {
        st.alarm240Marker = false;
        if (Spd().steeringBlock != 0 && st.statusActive) {
            SteeringLineLost();
            st.alarm240Marker = true;
        }
    }
    // Both sides are in the spread form, so this is true only when the state has changed.
    if (p3 != spread) {
        const std::uint8_t state = Pack(p3);
        SteerState() = state;
        gSteerStatus = state;
        // With the configuration bit clear and steering not enabled, the new state is recorded
        // without sounds or a posted job, and the flags are cleared.
        if ((eeImage[kEeGuidanceConfig] & 0x10) == 0 && eeImage[kEeSteeringEnabled] == 0) {
            st.steerPrevious = state;
            st.steerFlags = 0;
        } else {
            RunQueuePost(2);
            // Leaving the engaged state plays sound 10 and takes back curve warnings still
            // showing; entering it plays sound 9. Changes between two other states are silent.
            if (st.steerPrevious == kEngagedState && state != kEngagedState) {
                SndPlay(10, 0);
                if (gWarnEndOn != 0)
                    CurveClearWarning(0);
                if (gWarnTurnOn != 0)
                    CurveClearWarning(1);
            } else if (state == kEngagedState && st.steerPrevious != kEngagedState)
                SndPlay(9, 0);
            // Must come after the comparisons above, which need the old state to tell entering
            // from leaving.
            st.steerPrevious = state;
        }
    }
    RunQueue().in.steeringPossible = st.steeringPresent;
    // The first status with flag 0x04 and a valid line settles this, and the stored byte changes
    // only if it is still 0.
    if (!st.lineOnce && (st.steerFlags & 0x04) != 0 && Guidance().lineValid) {
        st.lineOnce = true;
        if (eeImage[kEeLineOnce] == 0) {
            eeImage[kEeLineOnce] = 2;
            EeMarkDirty(kEeLineOnce, 1);
        }
    }
}

// Bit 0x08 stands for this part in the mask that HandleReceiver52 checks, so this part has to
// arrive before that one to count for the set.
void HandleReceiver51()
{
    if (gCurMsg[0] != kReceiverAddress)
        return;
    for (unsigned i = 0; i < 8; ++i)
        g_status.part51[i] = CmdByte(2 + i);
    g_status.partMask |= 0x08;
    Spd().speedSources |= kSrcNavigation;
}

// This part closes a set. Bits 0x01 to 0x04 come from the CAN input and 0x08 from
// HandleReceiver51, so 0x0F means complete.
void HandleReceiver52()
{
    if (gCurMsg[0] != kReceiverAddress)
        return;
    StatusState& st = g_status;
    for (unsigned i = 0; i < 8; ++i)
        st.part52[i] = CmdByte(2 + i);
    const std::uint8_t mask =
        static_cast<std::uint8_t>(st.partMask | (CanIn().gpsReceived.load(std::memory_order_acquire) & 0x07));
    if (mask == 0x0F) {
        st.setComplete = true;
    } else {
        ++st.incompleteSets;
        // Broadcasts which parts were there: if bit 0x04 is missing, the mask sent is 0x0B.
        const std::uint8_t msg[] = {4, 0x4E, 3, mask, 0};
        CanQueueMessage(5, 0xFF, Fw().ownAddress, 0xFF, msg);
    }
    // Cleared in both cases, so a part from this set cannot complete the next one.
    st.partMask = 0;
}

void HandleReceiver53()
{
    if (gCurMsg[0] != kReceiverAddress)
        return;
    // One byte holds two values: 0x25 gives type 2 and signal 5.
    RunQueue().receiver.diffType = static_cast<std::uint8_t>(CmdByte(5) >> 4);
    RunQueue().receiver.signal = static_cast<std::uint8_t>(CmdByte(5) & 0x0F);
}

void HandleReceiver54()
{
    if (gCurMsg[0] == kReceiverAddress)
        g_status.correctionAge = CmdByte(6);
}

void HandlePartnerGroup()
{
    const std::uint8_t source = gCurMsg[0];
    const std::uint8_t group = CmdByte(3);
    switch (group) {
    case 14:
        // Passed on without the byte before the group number, hence the length less one. Groups 14
        // and 16 differ only in the destination given: 255 for all, or the own address.
        PeerReceiveFrame(source, 255, 0x4F, gCurMsg + 3, static_cast<std::uint8_t>(gCurMsg[1] - 1));
        return;
    case 16:
        PeerReceiveFrame(source, Fw().ownAddress, 0x4F, gCurMsg + 3, static_cast<std::uint8_t>(gCurMsg[1] - 1));
        return;
    case 19:
        PeerClearLine();
        return;
    case 17: {
        // The track number comes as two parts of a base-16 number: 1 and 4 give 20.
        const std::uint8_t track = static_cast<std::uint8_t>(CmdByte(4) * 16 + CmdByte(5));
        // Kept because the assignment below overwrites it and the engagement check further down
        // needs to know whether the number changed.
        const std::uint8_t before = Track().sharingLevel;
        Track().sharingLevel = track;
        // From 16 upwards the reference is renewed only with a track slot of 1 to 5 and a
        // configuration family other than 9; otherwise a group 15 message goes to the partner.
        // Below 16 the reference is always renewed and a definition in progress is aborted.
        if (track >= 16) {
            if (Guidance().trackSlot >= 1 && Guidance().trackSlot <= 5 && (eeImage[kEeGuidanceConfig] >> 4) != 9)
                GuidanceReference();
            else
                PeerGroupSend(15, 4);
        } else {
            GuidanceReference();
            DefinitionAbort();
        }
        PartnerTrackFollow(track);
        // Engagement is reset only if the partner's number changed and the track shown differs
        // from the current one.
        if (track != before && Lightbar().gShownTrackNo != Guidance().trackNumberSigned) {
            GuidanceResetEngagement(true, 3);
            const std::uint8_t family = static_cast<std::uint8_t>(eeImage[kEeGuidanceConfig] >> 4);
            if ((family == 0x3 || family == 0x9) && Guidance().lineValid && (g_status.steerFlags & 0x04) != 0)
                Guidance().steerHoldOff = 5;
        }
        return;
    }
    default:
        // Groups 21 and 24 belong to the curve transfer.
        CurveTransferReceive(gCurMsg);
        return;
    }
}

// Accepts the switch from the remote's address alone and takes the value from the top two bits of
// the byte; HandleRemoteSwitch5E takes any sender and the lowest two bits.
void HandleRemoteSwitch08()
{
    if (gCurMsg[0] == kRemoteAddress)
        RemoteSwitch(static_cast<std::uint8_t>(CmdByte(4) >> 6), 5);
}

void HandleRemoteSwitch5E() { RemoteSwitch(static_cast<std::uint8_t>(CmdByte(3) & 3), 7); }

void HandleGuidanceSubState()
{
    if (!GpsCurveMode())
        return;
    const std::uint8_t p3 = CmdByte(3);
    // With bit 0x04 excluded, the value below can only be 0 to 3.
    if ((p3 & 0x04) != 0)
        return;
    const std::uint8_t sub = static_cast<std::uint8_t>(p3 & 7);
    // The counter restarts for a new state other than 0. A 0 shows up in subStateLast alone, so
    // returning to the same state after it does not restart the counter.
    if (sub != 0 && sub != g_status.subState) {
        g_status.subState = sub;
        g_status.subStateCounter = 0;
    }
    g_status.subStateLast = sub;
}

void HandleCorrectionFrequency()
{
    const std::uint8_t p3 = CmdByte(3);
    // Channels step by 64 from a base of 51200: 0 gives 51200 and 100 gives 57600. A byte above
    // 224 gives 0, yet the frequency still counts as received.
    g_status.correctionFrequency = p3 <= 224 ? (p3 + 800u) * 64u : 0;
    g_status.frequencyReceived = true;
}

void HandleSteeringInfo()
{
    StatusState& st = g_status;
    const std::uint8_t p3 = CmdByte(3);
    if (p3 == 1) {
        // The first value is always taken. Later ones need bit 0x01 in the message and an age
        // below 10.
        if (!st.controllerHelmsureStored || ((CmdByte(4) & 1) != 0 && st.helmsureAge < 10)) {
            const bool changed = !st.controllerHelmsureStored || st.controllerHelmsure != CmdByte(5);
            st.controllerHelmsure = CmdByte(5);
            st.controllerHelmsureStored = true;
            st.helmsureAge = 0;
            // Draws again only when the value changed and the set-up step that shows it is open.
            if (changed && Fw().mode == 2 && Fw().setupState == 9 && SetupMode().helmsureStep == 1)
                HelmsureValueDraw(1);
        }
    } else if (p3 == 3) {
        st.versions = {CmdByte(4), CmdByte(5)};
    }
}

// Sends a pending value by one of three ways: on CAN to the steering controller or else the
// tractor once a steering status was seen, directly on CCD if this display has address 128, or
// wrapped for the display at 128.
void HelmsureValueSend()
{
    StatusState& st = g_status;
    if (!st.helmsureSendPending)
        return;
    const std::uint8_t value = Spd().helmsureValue;
    if (st.statusSeen) {
        std::uint8_t to = Nodes().steeringAddress;
        if (to == kNoAddress)
            to = Nodes().tractorAddress;
        if (to != kNoAddress) {
            const std::uint8_t msg[] = {3, 0xF2, 0, value};
            CanQueueMessage(5, 0xEF, Fw().ownAddress, to, msg);
        }
        // Cleared even when neither address is known, so the request does not wait for one to
        // appear.
        st.helmsureSendPending = false;
        return;
    }
    if (Fw().ownAddress == 128) {
        // Stays pending until the CCD transmitter takes the frame, so a later call tries again.
        if (HelmsureValueCcdSend() != 0)
            st.helmsureSendPending = false;
        return;
    }
    // Carries the same two bytes, 0x66 and the value, that HelmsureValueCcdSend would put on the
    // CCD bus.
    const std::uint8_t msg[] = {4, 0x3F, 0x11, 0x66, value};
    CanQueueMessage(5, 0xEF, Fw().ownAddress, 128, msg);
    st.helmsureSendPending = false;
}

bool CounterFieldText(std::uint8_t field, std::uint8_t* text, std::uint16_t& x, std::uint16_t& y)
{
    std::uint32_t value = 0;
    std::uint8_t format = 0;
    const std::uint32_t hours = Spd().engineHours;
    switch (field) {
    case 0:
    case 1: {
        const std::uint32_t v = Ee32(field == 0 ? 64 : 68);
        // Gives tenths of a hectare or of an acre from square metres: 40470 gives 40, shown as
        // 4.0, or 100, shown as 10.0. The acre form rounds to the nearest, and the 64-bit product
        // is needed because 20 times the value can exceed 32 bits.
        value = EeMetric() ? v / 1000 : static_cast<std::uint32_t>((std::uint64_t{v} * 20 + 4047) / 8094);
        format = kNumOneDecimal | kNumSeparator;
        x = 145;
        y = field == 0 ? 265 : 223;
        break;
    }
    case 2: {
        const std::uint32_t v = Work().tripDistance;
        // Whole metres or feet from millimetres: 30480 gives 30 or 100.
        value = EeMetric() ? v / 1000 : static_cast<std::uint32_t>((std::uint64_t{v} * 10 + 1524) / 3048);
        format = kNumSeparator;
        x = 145;
        y = 181;
        break;
    }
    case 3:
    case 4: {
        const std::uint32_t reference = Ee24Msb(field == 3 ? 444 : 447);
        // Engine hours are in tenths, so this gives whole hours since the stored reference: 12345
        // against 12000 gives 34. A reference above the present count gives 0 instead of an
        // unsigned wrap.
        value = hours >= reference ? (hours - reference) / 10 : 0;
        x = 150;
        y = field == 3 ? 265 : 223;
        break;
    }
    case 5:
        value = hours;
        format = kNumOneDecimal | kNumSeparator;
        x = 100;
        y = 131;
        break;
    case 6:
    case 7:
        value = Ee16(field == 6 ? 72 : 74);
        x = 150;
        y = field == 6 ? 97 : 55;
        break;
    default:
        return false;
    }
    NumToText(value, text, format);
    return true;
}

void CounterFieldDraw(std::uint8_t field)
{
    std::uint8_t record[20] = {0x80, 0, 0x14};
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    // A field number above 7 has no text, so nothing is drawn.
    if (!CounterFieldText(field, record + 3, x, y))
        return;
    record[1] = static_cast<std::uint8_t>(std::strlen(reinterpret_cast<char*>(record + 3)) + 2);
    NumFieldDraw(record, 0, x, y);
}

// Group 1 clears 40 to 46, 50 and 60 to 80, while group 0 clears codes outside 40 to 55 and 60 to
// 80. Code 45 thus belongs to group 1 and 90 to group 0, while 52 is cleared by neither. Other
// groups clear nothing.
void AlarmCodesClear(std::uint8_t group)
{
    for (unsigned slot = 0; slot < kDiagEntries; ++slot) {
        std::uint8_t* entry = eeImage.data() + EE_DIAG_LIST + 2 * slot;
        const std::uint8_t code = entry[0];
        bool clear = false;
        if (group == 1)
            clear = (code >= 40 && code <= 46) || code == 50 || (code >= 60 && code <= 80);
        else if (group == 0)
            clear = !((code >= 40 && code <= 55) || (code >= 60 && code <= 80));
        // Slots that are already empty are skipped so that they are not marked for saving.
        if (!clear || (entry[0] == 0 && entry[1] == 0))
            continue;
        entry[0] = 0;
        entry[1] = 0;
        EeMarkDirty(EE_DIAG_LIST + 2 * slot, 2);
    }
}

// Both buffers must hold 80 characters. The first gets the three-digit address and the name up to
// its line break, the second what follows the break, or an empty string if there is none.
void AddressLineText(std::uint8_t address, char line[80], char second[80])
{
    std::snprintf(line, 80, "%03u  ", static_cast<unsigned>(address));
    second[0] = 0;
    for (const AddressName& n : kAddressNames) {
        if (n.address != address)
            continue;
        const char* name = LangText(n.text);
        if (name == nullptr)
            break;
        const char* split = std::strchr(name, '\n');
        const std::size_t used = std::strlen(line);
        const std::size_t length = split != nullptr ? static_cast<std::size_t>(split - name) : std::strlen(name);
        // Leaves space for the final zero: the prefix such as "028  " takes 5 characters, so at
        // most 74 of the name are copied.
        const std::size_t room = 79 - used;
        std::memcpy(line + used, name, length < room ? length : room);
        line[used + (length < room ? length : room)] = 0;
        if (split != nullptr)
            std::snprintf(second, 80, "%s", split + 1);
        break;
    }
}

void AddressLineDraw(std::uint8_t address)
{
    char line[80];
    char second[80];
    AddressLineText(address, line, second);
    const std::int16_t x = static_cast<std::int16_t>(Rings().valueX);
    const std::int16_t y = static_cast<std::int16_t>(Rings().valueY);
    CmdTextAt(line, x, y, 12, 0);
    if (second[0] != 0)
        CmdTextAt(second, 39, static_cast<std::int16_t>(y - 15), 12, 0);
}

std::array<std::uint16_t, 5> StatusPageTexts()
{
    const SpeedState& s = Spd();
    std::uint16_t speedText = 131;
    // Types 1 to 6 have consecutive texts, so type 4 gives 135. Type 7 lies outside that run, and
    // every other type shows 131. The order of the returned list is the order of the rows.
    if (s.speedType >= 1 && s.speedType <= 6)
        speedText = static_cast<std::uint16_t>(131 + s.speedType);
    else if (s.speedType == 7)
        speedText = 352;
    return {static_cast<std::uint16_t>(CanIn().inWork.load() ? 124 : 123),
            static_cast<std::uint16_t>((s.speedSources & kSrcOwnWheel) != 0 ? 125 : 126),
            static_cast<std::uint16_t>(!Rings().transmitDisabled ? 128 : 127),
            static_cast<std::uint16_t>((s.speedSources & (kSrcCcdWheel | kSrcReply)) != 0 ? 129 : 130), speedText};
}

void StatusPageDraw()
{
    CmdBegin(13);
    std::uint8_t supply[16] = {};
    // The level is raised by 8 and shown with one decimal, so 120 appears as 12.8.
    NumToText(Fw().analogueLevels[0] + 8u, supply, kNumOneDecimal);
    char text[16] = {};
    std::memcpy(text, supply, 15);
    // Subtracting the text width sets the right edge at 199, so values of different lengths line
    // up.
    CmdTextAt(text, static_cast<std::int16_t>(199 - TxtWidth(text, 0, 12)), 272, 12, 0);
    std::int16_t y = 252;
    for (const std::uint16_t number : StatusPageTexts()) {
        if (const char* row = LangText(number)) {
            char copy[80] = {};
            std::snprintf(copy, sizeof copy, "%s", row);
            CmdTextAt(copy, static_cast<std::int16_t>(199 - TxtWidth(copy, 0, 12)), y, 12, 0);
        }
        // Moves on even when a text is missing, so the remaining rows keep their places at 252,
        // 232, 212, 192 and 172.
        y = static_cast<std::int16_t>(y - 20);
    }
    CmdEnd();
}

// Writes to the same buffer as Hex12Text, so a result must be used before either is called again.
// 0x3F gives "3F".
void HexByteText(std::uint8_t value)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    g_status.hexText[0] = kDigits[value >> 4];
    g_status.hexText[1] = kDigits[value & 15];
    g_status.hexText[2] = 0;
}

// Shows the lower twelve bits and drops the top four: 0x1ABC gives "ABC".
void Hex12Text(std::uint16_t value)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    g_status.hexText[0] = kDigits[(value >> 8) & 15];
    g_status.hexText[1] = kDigits[(value >> 4) & 15];
    g_status.hexText[2] = kDigits[value & 15];
    g_status.hexText[3] = 0;
}
