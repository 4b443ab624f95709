/*
 * Turns received CCD frames into one shared speed state, chooses the ground speed among the
 * sources present, and sends the display's own frames. CcdHandle finds a handler by a frame's
 * first byte, and the speed handlers store a value and mark its source present and fresh.
 * SpeedSelect works from those marks: the low-speed hold first, then the cross-checks, then a
 * fixed order of preference. SpeedSourcesAge drops sources that stayed silent, and
 * SpeedDeviationWatch turns the counts kept by the cross-checks into an alarm and a warning. For
 * sending, due flags are set and CcdTransmitStep handles at most one waiting frame a step.
 */
#include "KXD4/FwSpeed.hpp"

#include <cstdlib>
#include <cstring>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwAreas.hpp"
#include "KXD4/FwGps.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwWork.hpp"
#include "KXD4/IO_NRV.hpp"

namespace {

SpeedState g_speed;

constexpr std::size_t kEeDeviationCounter = 428;
constexpr std::uint16_t kOneMph = 1609;
constexpr std::uint8_t kAlarmSpeedDeviation = 199;

// High byte first, the order of the CCD frames: 0x12, 0x34 gives 0x1234.
std::uint16_t Be16(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

// The two marks live differently: the source bit lasts until an ageing pass finds no fresh bit,
// while the fresh bit is used up by that pass.
void Present(std::uint8_t bit)
{
    g_speed.speedSources |= bit;
    g_speed.speedFresh |= bit;
}

void OnEngineHours(const std::uint8_t* m, std::uint32_t n)
{
    // The count n includes the identifier byte, so five bytes are the identifier, a selector and a
    // 24-bit value, high byte first: 0x01, 0x02, 0x03 gives 66051. Frames with another selector
    // are ignored.
    if (n == 5 && (m[1] & 0x1F) == 5)
        g_speed.engineHours = static_cast<std::uint32_t>(m[2]) << 16 | m[3] << 8 | m[4];
}

void OnWheelSpeed(const std::uint8_t* m, std::uint32_t n)
{
    if (n != 3)
        return;
    g_speed.ccdWheelSpeed = Be16(m + 1);
    Present(kSrcCcdWheel);
}

void OnDirection(const std::uint8_t* m, std::uint32_t n)
{
    if (n < 2)
        return;
    const std::uint8_t code = m[1] & 0x0F;
    // Bit 0x10 marks the code as valid and 15 carries no direction; in both other cases the last
    // code stays.
    if ((m[1] & 0x10) != 0 && code != 15) {
        g_speed.directionCode = code;
        // A code of 0 leaves the reported direction and its age alone, except in the first frame,
        // which sets the starting value whatever its code is.
        if ((code != 0 && code != g_speed.reportedDirection) || !g_speed.directionFrameSeen) {
            g_speed.reportedDirection = code;
            g_speed.directionAge = 0;
        }
    }
    g_speed.directionFrameSeen = true;
    g_speed.directionSeen = true;
}

void OnGroundSpeed(const std::uint8_t* m, std::uint32_t n)
{
    if (n != 3)
        return;
    g_speed.ccdGroundSpeed = Be16(m + 1);
    Present(kSrcCcdGround);
    // A zero reading counts as a real standstill only after a nonzero one was seen, and nonzero
    // readings during the first 156 frame job calls do not count for that. CrossCheck and
    // FirstPresent rely on this flag to pass over a ground sensor that has only ever sent zero.
    if (g_speed.ccdGroundSpeed != 0 && Fw().frameJobCalls > 156)
        g_speed.groundSpeedSeen = true;
}

void OnFuelLoad(const std::uint8_t* m, std::uint32_t n)
{
    if (n != 4)
        return;
    g_speed.fuelLoadFactor = m[1];
    g_speed.fuelLoadValue = Be16(m + 2);
}

void OnEngineSpeed(const std::uint8_t* m, std::uint32_t n)
{
    if (n == 3)
        g_speed.ccdEngineSpeed = Be16(m + 1);
}

void OnSpeedReply(const std::uint8_t* m, std::uint32_t n)
{
    if (n != 21)
        return;
    g_speed.speedReplySeen = true;
    g_speed.replySpeed = m[4];
    g_speed.replyUnit = m[12];
    Present(kSrcReply);
}

// Ends the repetition that SpeedRequestCheck keeps up while the latch is set.
void OnRequestAnswered(const std::uint8_t*, std::uint32_t)
{
    g_speed.speedRequestLatched = false;
}

// An empty handler still makes CcdHasHandler report the identifier as known, so these frames are
// accepted without any effect.
void OnAccepted(const std::uint8_t*, std::uint32_t) {}

void OnWorkSwitch(const std::uint8_t* m, std::uint32_t n)
{
    if ((n != 2 && n != 4) || (m[1] & 0x1F) != 3)
        return;
    const bool on = (m[1] & 0x20) != 0;
    // A repeated frame with the same state must not raise the change flags again.
    if (on == g_speed.workSwitch)
        return;
    g_speed.workSwitch = on;
    g_speed.statusChanged = true;
    g_speed.workSwitchChanged = true;
    Areas().windowFlags |= kWindowWorkSwitchChanged;
}

void OnRemoteSelect(const std::uint8_t* m, std::uint32_t n)
{
    if (n <= 2)
        return;
    // The third byte tells which bits of the second one carry a value; a bit that is not marked
    // there leaves its setting untouched.
    if ((m[2] & 0x08) != 0) {
        const std::uint8_t select = m[1] & 0x08;
        if (select == g_speed.remoteSelect)
            return;
        g_speed.remoteSelect = select;
        g_speed.remoteSelectChanged = true;
    }
    if ((m[2] & 0x40) != 0) {
        const std::uint8_t previous = g_speed.remoteValue;
        g_speed.remoteValue = (m[1] & 0x40) != 0 ? 1 : 0;
        g_speed.remoteValuePrevious = previous;
        // 3 is the value SpeedState starts with, so this runs when a real 0 or 1 first replaces
        // it.
        if (previous == 3) {
            g_speed.guidanceChoiceRedraw = true;
            g_speed.engageWatchLimit = 7;
        }
    }
}

void OnSteeringState(const std::uint8_t* m, std::uint32_t n)
{
    if (n < 3)
        return;
    // Bit 0x01 of this byte decides later whether SendSteerCommand adds the curvature byte.
    g_speed.steeringCaps = m[1];
    g_speed.steeringState = m[2];
    g_speed.steeringBlock = 0;
}

using Handler = void (*)(const std::uint8_t*, std::uint32_t);

struct HandlerEntry {
    std::uint8_t id;
    Handler handler;
};

constexpr HandlerEntry kHandlers[] = {
    {0x19, OnEngineHours},  {0x28, OnWheelSpeed},       {0x3B, OnDirection}, {0x48, OnGroundSpeed},
    {0x49, OnFuelLoad},     {0x68, OnEngineSpeed},      {0x71, OnSpeedReply}, {0x7A, OnRequestAnswered},
    {0x99, OnAccepted},     {0xB1, OnWorkSwitch},       {0xB6, OnAccepted},  {0xBC, OnRemoteSelect},
    {0xC7, OnSteeringState},
};

// An identifier without an entry gives nullptr, which CcdHasHandler reports as unknown and
// CcdHandle ignores.
Handler HandlerFor(std::uint8_t id)
{
    for (const HandlerEntry& entry : kHandlers)
        if (entry.id == id)
            return entry.handler;
    return nullptr;
}

// The reference must not be zero; CrossCheck ensures this by asking for more than 1609 first. The
// percentage is cut off, not rounded: against 10000, a value of 14100 gives 41 and deviates, while
// 14099 gives 40 and agrees.
bool Deviates(std::uint32_t value, std::uint32_t reference)
{
    const std::uint32_t diff = value > reference ? value - reference : reference - value;
    return diff * 100 / reference >= 41;
}

// Converts the reply to metres per hour. The raw byte is in tenths of a mile per hour for units
// below 20 and in tenths of a kilometre per hour otherwise: 100 becomes 16090 or 10000.
std::uint16_t ReplySpeed()
{
    if (g_speed.replyUnit < 20)
        return static_cast<std::uint16_t>((g_speed.replySpeed * 1609u + 5) / 10);
    return static_cast<std::uint16_t>(g_speed.replySpeed * 100u);
}

// The two factors go from 1/256 km/h through miles per hour to metres per hour, and the cast drops
// the fraction: 2560, which is 10 km/h, gives 9999.
std::uint16_t NavigationSpeed()
{
    return static_cast<std::uint16_t>(g_speed.navigationSpeed * 0.0024272 * 1609.344);
}

void Select(std::uint8_t type, std::uint16_t speed)
{
    g_speed.speedType = type;
    g_speed.groundSpeed = speed;
}

// The low-speed hold of a wheel source; true when it chose the speed.
bool LowSpeedHold(std::uint16_t wheel, std::uint8_t type)
{
    // The hold has two thresholds so that the choice does not flicker. A wheel speed of 1500
    // starts it, 2000 keeps it, and 2400 ends it; falling back to 2000 does not start it again, as
    // that takes 1609 or less.
    if (wheel <= kOneMph) {
        g_speed.lowSpeedHold = true;
        Select(type, wheel);
        return true;
    }
    if (g_speed.lowSpeedHold && wheel < 2333) {
        Select(type, wheel);
        return true;
    }
    g_speed.lowSpeedHold = false;
    return false;
}

// An agreeing period ends the deviation run but leaves deviationCount, which SpeedDeviationWatch
// evaluates over a longer span. A deviating period leaves agreeRun as it is.
void CountPeriod(bool deviating)
{
    if (deviating) {
        ++g_speed.deviationRun;
        ++g_speed.deviationCount;
        ++g_speed.deviationTotal;
    } else {
        ++g_speed.agreeRun;
        ++g_speed.agreeTotal;
        g_speed.deviationRun = 0;
    }
}

// The first cross-check that applies; false when none does.
bool CrossCheck()
{
    const std::uint8_t s = g_speed.speedSources;
    const std::uint16_t w = g_speed.isoWheelSpeed;
    const std::uint16_t v = g_speed.ccdWheelSpeed;
    struct Check {
        bool applies;
        std::uint16_t value, reference;
        std::uint8_t valueType, referenceType;
    };
    // The order is the priority, as the loop stops at the first check that applies. Each row
    // compares a source with a wheel speed above one mile per hour, which also keeps the division
    // in Deviates away from zero.
    const Check checks[] = {
        {(s & kSrcIsoGround) && (s & kSrcIsoWheel) && w > kOneMph, g_speed.isoGroundSpeed, w, 4, 5},
        {(s & kSrcCcdGround) && (s & kSrcCcdWheel) && (g_speed.ccdGroundSpeed != 0 || g_speed.groundSpeedSeen) &&
             v > kOneMph,
         g_speed.ccdGroundSpeed, v, 2, 3},
        {(s & kSrcOwnWheel) && (s & kSrcCcdWheel) && v > kOneMph, g_speed.ownWheelSpeed, v, 1, 3},
        {(s & kSrcOwnWheel) && (s & kSrcIsoWheel) && w > kOneMph, g_speed.ownWheelSpeed, w, 1, 5},
    };
    for (const Check& check : checks) {
        if (!check.applies)
            continue;
        // The wheel speed wins when the two disagree. With ISO ground 5000 against ISO wheel 10000
        // the difference is 50 percent, so type 5 with 10000 is chosen; with ground 9000 it is 10
        // percent and type 4 with 9000 is chosen.
        const bool deviating = Deviates(check.value, check.reference);
        if (deviating)
            Select(check.referenceType, check.reference);
        else
            Select(check.valueType, check.value);
        CountPeriod(deviating);
        return true;
    }
    return false;
}

// Used when no pair of sources can be compared, so no deviation or agreement is counted here. With
// nothing usable, the type and the speed both become 0.
void FirstPresent()
{
    const std::uint8_t s = g_speed.speedSources;
    if (s & kSrcIsoGround)
        Select(4, g_speed.isoGroundSpeed);
    else if ((s & kSrcCcdGround) && (g_speed.ccdGroundSpeed != 0 || g_speed.groundSpeedSeen))
        Select(2, g_speed.ccdGroundSpeed);
    else if (s & kSrcOwnWheel)
        Select(1, g_speed.ownWheelSpeed);
    else if (s & kSrcIsoWheel)
        Select(5, g_speed.isoWheelSpeed);
    else if (s & kSrcCcdWheel)
        Select(3, g_speed.ccdWheelSpeed);
    else if (s & kSrcReply)
        Select(6, ReplySpeed());
    else if ((s & kSrcNavigation) && g_speed.navigationStatus > 1)
        Select(7, NavigationSpeed());
    else
        Select(0, 0);
}

// Returns true when the frame was due and the transmitter was free, even if CcdSetTx refused it.
// The caller then stops for this step, and a refused frame stays due for a later one.
bool SendOneShot(const std::uint8_t* frame, std::uint32_t length, bool& due)
{
    if (!due || CcdTxBusy())
        return false;
    if (CcdSetTx(frame, length))
        due = false;
    return true;
}

void SendSteerCommandOnCan(const std::uint8_t* frame)
{
    const std::uint8_t s = frame[1];
    const std::uint8_t s0 = g_speed.steerStatus;
    std::uint8_t msg[9] = {8, 0x77};
    // Each status bit moves to the low bit of its own two-bit field: 0x0C becomes 0x50.
    msg[2] = static_cast<std::uint8_t>(((s & 0x08) ? 0x40 : 0) | ((s & 0x04) ? 0x10 : 0) | ((s & 0x02) ? 0x04 : 0) |
                                       ((s & 0x01) ? 0x01 : 0));
    msg[3] = static_cast<std::uint8_t>(((s0 & 0x10) ? 0x40 : 0) | ((s0 & 0x20) ? 0x10 : 0) |
                                       ((s0 & 0x40) ? 0x04 : 0) | (g_speed.recentreApplied ? 0x01 : 0));
    // The recentring is reported in one message only.
    g_speed.recentreApplied = false;
    // The CCD frame holds its words high byte first and this message low byte first, so the bytes
    // of each pair change places.
    msg[4] = frame[3];
    msg[5] = frame[2];
    msg[6] = frame[5];
    msg[7] = frame[4];
    if (g_speed.steeringCaps & 0x01)
        msg[8] = g_speed.curvature;
    else
        msg[8] = (Fw().machineType >> 4) == 7 ? 0x80 : 0xFF;
    CanQueueMessage(3, 0xFF, Fw().ownAddress, 0xFF, msg);
}

// Wraps a CCD frame in CAN messages to address 128. The caller passes 2, 7 or 8 bytes; two fit in
// one message, the others are split after the sixth byte.
void RelayToPrimary(const std::uint8_t* frame, std::uint32_t length)
{
    if (length == 2) {
        const std::uint8_t msg[] = {4, 0x3F, 0x11, frame[0], frame[1]};
        CanQueueMessage(5, 0xEF, Fw().ownAddress, 128, msg);
        return;
    }
    std::uint8_t first[9] = {8, 0x3F, 0x21};
    std::memcpy(first + 3, frame, 6);
    CanQueueMessage(5, 0xEF, Fw().ownAddress, 128, first);
    // The leading count covers the two header bytes and the rest of the frame: a length of 7 gives
    // 3, and 8 gives 4 so that the curvature byte is included.
    const std::uint8_t second[] = {static_cast<std::uint8_t>(length - 4), 0x3F, 0x22, frame[6],
                                   length > 7 ? frame[7] : std::uint8_t{0}};
    CanQueueMessage(5, 0xEF, Fw().ownAddress, 128, second);
}

// Flags 0x10 and 0x40 of the status go out in five commands each.
void AgeSentFlag(std::uint8_t flag, std::uint8_t& sends)
{
    // A flag that is already clear resets the counter, so a flag set again later gets its full
    // number of sends.
    if ((g_speed.steerStatus & flag) == 0) {
        sends = 0;
        return;
    }
    if (++sends >= 5) {
        g_speed.steerStatus = static_cast<std::uint8_t>(g_speed.steerStatus & ~flag);
        sends = 0;
    }
}

void SendSteerCommand()
{
    std::uint8_t frame[8] = {0x64};
    std::uint8_t s = g_speed.steerStatus;
    // Without a fix of quality '3', or during an outage, bits 0x04 and 0x08 are held back from
    // this command only; steerStatus itself keeps them.
    if (g_speed.gpsOutage || Gps().fix.quality != '3')
        s = static_cast<std::uint8_t>(s & ~0x0C);
    frame[1] = s;
    frame[2] = static_cast<std::uint8_t>(g_speed.crossTrackWord >> 8);
    frame[3] = static_cast<std::uint8_t>(g_speed.crossTrackWord);
    std::int32_t h = g_speed.headingError;
    // Limiting before adding the offset keeps the word positive: -11520 gives 14080, 0 gives 25600
    // and 11520 gives 37120.
    h = h < -11520 ? -11520 : h > 11520 ? 11520 : h;
    const std::uint16_t headingWord = static_cast<std::uint16_t>(h + 25600);
    frame[4] = static_cast<std::uint8_t>(headingWord >> 8);
    frame[5] = static_cast<std::uint8_t>(headingWord);
    std::uint32_t length = 7;
    if (g_speed.steeringCaps & 0x01) {
        frame[7] = g_speed.curvature;
        length = 8;
    }
    std::uint8_t checksum = 0;
    // Byte 6 is the checksum's own place and is left out. The curvature in byte 7 lies behind it
    // but is still covered.
    for (std::uint32_t i = 0; i < length; ++i)
        if (i != 6)
            checksum ^= frame[i];
    frame[6] = checksum;
    // The status byte was copied into the frame above, so the fifth command still carries the flag
    // that is cleared here.
    AgeSentFlag(0x10, g_speed.flag10Sends);
    AgeSentFlag(0x40, g_speed.flag40Sends);
    // The short form cuts the CCD frame to identifier and status. The frame array stays complete
    // because the CAN message below takes its values from it.
    if (g_speed.steerShortDue) {
        g_speed.steerShortDue = false;
        length = 2;
    }
    SendSteerCommandOnCan(frame);
    // Once a speed reply has been seen, the command goes out on CAN alone.
    if (g_speed.speedReplySeen)
        return;
    if (g_speed.relayToPrimary)
        RelayToPrimary(frame, length);
    else
        CcdSetTx(frame, length);
}

}  // namespace

SpeedState& Spd()
{
    return g_speed;
}

void SpeedReset()
{
    g_speed = SpeedState{};
}

bool CcdHasHandler(std::uint8_t firstByte)
{
    return HandlerFor(firstByte) != nullptr;
}

void CcdHandle(const std::uint8_t* message, std::uint32_t count)
{
    // An empty message has no first byte to look up.
    if (count == 0)
        return;
    if (const Handler handler = HandlerFor(message[0]))
        handler(message, count);
}

void SpeedIsoIntake()
{
    // Reading and clearing in one atomic exchange means a bit set by the receiving side in the
    // meantime is not lost but found by the next call.
    const std::uint8_t received = CanIn().speedReceived.exchange(0, std::memory_order_acq_rel);
    // Speeds beyond 16 bits stay at the top instead of wrapping: 70000 becomes 65535, not 4464.
    const auto clamp = [](std::uint32_t mh) { return static_cast<std::uint16_t>(mh > 0xFFFF ? 0xFFFF : mh); };
    if (received & CanInputs::kWheelSpeed) {
        g_speed.isoWheelSpeed = clamp(CanIn().wheelSpeed.load());
        Present(kSrcIsoWheel);
    }
    if (received & CanInputs::kGroundSpeed) {
        g_speed.isoGroundSpeed = clamp(CanIn().groundSpeed.load());
        Present(kSrcIsoGround);
    }
}

void SpeedSelect()
{
    SpeedIsoIntake();
    const std::uint8_t s = g_speed.speedSources;
    bool chosen = false;
    // The ISO wheel speed has priority for the hold. With no wheel source the hold is dropped, so
    // a wheel speed that returns between the two thresholds does not inherit it.
    if (s & kSrcIsoWheel)
        chosen = LowSpeedHold(g_speed.isoWheelSpeed, 5);
    else if (s & kSrcCcdWheel)
        chosen = LowSpeedHold(g_speed.ccdWheelSpeed, 3);
    else
        g_speed.lowSpeedHold = false;
    // Periods spent in the low-speed hold are not counted or compared. The observation period also
    // stands still while the warning is on.
    if (!chosen) {
        if (!g_speed.speedWarningOn)
            ++g_speed.periodCount;
        if (!CrossCheck())
            FirstPresent();
    }
    // Any present wheel speed of 25 km/h or more restarts the deviation count.
    if (((s & kSrcIsoWheel) && g_speed.isoWheelSpeed > 24999) || ((s & kSrcCcdWheel) && g_speed.ccdWheelSpeed > 24999))
        g_speed.deviationCount = 0;
}

void SpeedSourcesAge()
{
    struct Source {
        std::uint8_t bit;
        std::uint16_t* value;
    };
    const Source sources[] = {{kSrcCcdGround, &g_speed.ccdGroundSpeed}, {kSrcCcdWheel, &g_speed.ccdWheelSpeed},
                              {kSrcIsoGround, &g_speed.isoGroundSpeed}, {kSrcIsoWheel, &g_speed.isoWheelSpeed},
                              {kSrcNavigation, nullptr}};
    for (const Source& source : sources) {
        // A source survives if it was marked fresh since the last pass. Otherwise its bit goes and
        // its value is zeroed, so no old speed is left behind.
        if (g_speed.speedFresh & source.bit)
            continue;
        g_speed.speedSources = static_cast<std::uint8_t>(g_speed.speedSources & ~source.bit);
        if (source.value != nullptr)
            *source.value = 0;
    }
    if ((g_speed.speedFresh & kSrcReply) == 0) {
        g_speed.speedSources = static_cast<std::uint8_t>(g_speed.speedSources & ~kSrcReply);
        g_speed.replySpeed = 0;
    }
    // Clears the fresh bits of the aged sources, so each must report again before the next pass.
    // Bit 0x02, the own wheel input, is not aged here and is kept.
    g_speed.speedFresh &= 0x03;
}

void SpeedRequestCheck()
{
    // The mask covers the own wheel input and the CCD and ISO speeds; a reply or navigation speed
    // alone does not stop the request.
    if (g_speed.speedSources & 0x3E)
        return;
    // Until a reply has been seen, each call asks again. After that, a request is repeated only
    // while the latch is still set.
    if (!g_speed.speedRequestLatched && g_speed.speedReplySeen)
        return;
    g_speed.speedRequestLatched = true;
    g_speed.speedRequestDue = true;
}

void SpeedDeviationWatch()
{
    const bool calibrating = Fw().calibrationRunning;
    // The run restarts even when the alarm is suppressed, so the next alarm needs another 2400
    // deviating periods in a row. During calibration the run is left standing.
    if (g_speed.deviationRun >= 2400 && !calibrating) {
        if (!g_speed.speedAlarmsSuppressed)
            AlarmRaise(kAlarmSpeedDeviation, 0, 0);
        g_speed.deviationRun = 0;
    }
    // The warning comes on at the 240th deviating period within the observation period. If 7200
    // periods pass first, both counts start over.
    if (g_speed.deviationCount != 0 && g_speed.deviationCount % 240 == 0 && !calibrating && !g_speed.speedWarningOn) {
        g_speed.speedWarningOn = true;
        g_speed.agreeRun = 0;
    } else if (!g_speed.speedWarningOn && g_speed.periodCount > 7199) {
        g_speed.periodCount = 0;
        g_speed.deviationCount = 0;
    }
    // Because agreeRun was zeroed when the warning came on, this asks for 120 agreeing periods
    // since then. Clearing deviationCount keeps its old multiple of 240 from setting the warning
    // again at once.
    if (g_speed.speedWarningOn && g_speed.agreeRun >= 120) {
        g_speed.speedWarningOn = false;
        g_speed.periodCount = 0;
        g_speed.deviationCount = 0;
    }
}

void SpeedDeviationReset()
{
    g_speed.deviationRun = g_speed.deviationCount = g_speed.deviationTotal = 0;
    g_speed.agreeTotal = g_speed.agreeRun = g_speed.periodCount = 0;
    g_speed.lowSpeedHold = false;
    g_speed.speedWarningOn = false;
    // The stored counter is cleared in the image, and marking it dirty is what hands the change on
    // for saving.
    std::memset(eeImage.data() + kEeDeviationCounter, 0, 4);
    EeMarkDirty(kEeDeviationCounter, 4);
}

void CcdTransmitStep()
{
    // The order below is the priority: the steering command, then queued records of ring 5, then
    // the one-shot frames.
    if (CcdTxBusy())
        return;
    if (g_speed.steerCommandDue) {
        g_speed.steerCommandDue = false;
        SendSteerCommand();
        return;
    }
    // Byte 1 of a record is the payload length and the payload starts at byte 2. The pop comes
    // last because the record pointer is still in use until then.
    if (const std::uint8_t* record = RingPeek(5)) {
        CcdSetTx(record + 2, record[1]);
        RingPop(5);
        return;
    }
    const std::uint8_t gpsSpeed[] = {0x24, g_speed.gpsSpeedHigh, g_speed.gpsSpeedLow};
    const std::uint8_t calStart[] = {0xB6, 0x01};
    const std::uint8_t calEnd[] = {0xB6, 0x02};
    const std::uint8_t units[] = {0xBC, static_cast<std::uint8_t>(eeImage[EE_METRIC] == 1 ? 0x80 : 0x00), 0x80};
    const std::uint8_t request[] = {0x72, 0, 0, 0, 0, 0};
    // The short-circuit stops at the first frame that was due, which keeps it to one frame a step;
    // later ones wait with their flags set.
    if (SendOneShot(gpsSpeed, sizeof gpsSpeed, g_speed.gpsSpeedFrameDue) ||
        SendOneShot(calStart, sizeof calStart, g_speed.calStartFrameDue) ||
        SendOneShot(calEnd, sizeof calEnd, g_speed.calEndFrameDue) ||
        SendOneShot(units, sizeof units, g_speed.unitsFrameDue))
        return;
    SendOneShot(request, sizeof request, g_speed.speedRequestDue);
}

// Returns 1 when the frame was taken. HelmsureValueSend keeps its request pending until then.
int HelmsureValueCcdSend()
{
    const std::uint8_t frame[] = {0x66, g_speed.helmsureValue};
    return CcdSetTx(frame, sizeof frame) ? 1 : 0;
}

// A second request before the frame has gone replaces the bytes, so the newest speed is the one
// sent.
void GpsSpeedFrameRequest(std::uint8_t high, std::uint8_t low)
{
    g_speed.gpsSpeedHigh = high;
    g_speed.gpsSpeedLow = low;
    g_speed.gpsSpeedFrameDue = true;
}
