#include "PlatformVT/VTServiceMessages.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTCanHandlers.hpp"
#include "PlatformVT/VTCanNodes.hpp"
#include "PlatformVT/VTHold.hpp"
#include "SystemState/SystemState.hpp"
#include "TimerService/TimerService.hpp"
#include "VTCommon/VTMakerCodes.hpp"
#include "VTCommon/VTLanguageCommand.hpp"
#include "VTCommon/VTMetrics.hpp"

// The service messages the terminal's two nodes exchange with the tractor and
// the implements. The handlers run on the stack's client receiver thread:
// whatever the terminal must do about a message is posted to its first stage
// as a small proprietary message, so that nothing here waits for the
// terminal's locks.

namespace {

constexpr std::uint32_t kVtApplication = 0;
constexpr std::uint32_t kLanguagePgn = 0xFE0F;
constexpr std::uint32_t kTimeDatePgn = 0xFEE6;
constexpr std::uint32_t kLightingPgn = 0xFDCC;
constexpr std::uint32_t kMaintainPowerPgn = 0xFE47;
constexpr std::uint8_t kServicePriority = 6;
constexpr std::uint8_t kLightingPriority = 3;
constexpr std::uint32_t kNavigationFunction = 23;
constexpr std::uint8_t kImplementBus = 1;
constexpr std::uint8_t kTimeSourceUnset = 15;

enum : std::uint8_t {
    kBrightnessData = 0x24,
    kGpsData = 0x27,
    kTimeDateRequest = 0x28,
    kAutomationCommand = 0x2A,
    kWorkingSetMaster = 0x32,
    kWorkingSetMember = 0x33,
    kDtcStatus = 0x68,
};

enum : std::uint8_t { kDtcBegin = 0, kDtcEnd = 1, kDtcEntry = 2 };

// Set from the maker's own proprietary message and passed on with each
// network time; read by other threads.
std::atomic<std::uint8_t> g_timeSource{kTimeSourceUnset};
std::atomic<std::uint32_t> g_maintainPowerCount{0};

// The last network time posted, against which a repeat within the same
// second is recognised.
struct LastTimeDate {
    std::array<std::uint8_t, 8> data{};
    std::uint8_t bus = 255;
    std::uint8_t sender = ISO_NO_NODE;
};
std::mutex g_lastLock;
LastTimeDate g_last;

void PostToTerminal(std::uint32_t source, const std::uint8_t* bytes, std::uint32_t length)
{
    TheVT().GetHandConnection().Post(source, bytes, length, VT_MSG_KIND_PROPRIETARY);
}

bool IsOwnNode(std::uint8_t handle)
{
    return handle != ISO_NO_NODE && (handle == VTCanGetImplementHandle() || handle == VTCanGetVehicleHandle());
}

// The frame's bus field holds the terminal node that received it.
std::uint8_t ReceivingBus(const CANFrame& frame) { return ISOGetNodeBus(frame.bus); }

std::uint8_t SenderOf(const CANFrame& frame) { return ISOFindNodeByAddress(frame.sourceAddress, ReceivingBus(frame), 0); }

bool SenderName(const CANFrame& frame, ISONameFields& fields)
{
    ISO_NAME name{};
    if (ISOGetNAMEByAddress(frame.sourceAddress, ReceivingBus(frame), &name, 0) == ISO_NO_NODE)
        return false;
    fields = ISODecodeNAME(name);
    return true;
}

bool IsMakersName(const ISONameFields& fields) { return fields.manufacturerCode == kVTMakerManufacturerCodes[0]; }

// Eight data bytes as on the bus: a shorter message is padded as unused.
std::array<std::uint8_t, 8> EightBytes(const std::uint8_t* data, const CANFrame& frame)
{
    std::array<std::uint8_t, 8> bytes;
    bytes.fill(0xFF);
    if (data != nullptr)
        std::memcpy(bytes.data(), data, std::min<std::uint32_t>(frame.dataLength, 8));
    return bytes;
}

void PostBrightness(std::uint8_t sender, std::uint8_t item, std::uint8_t value)
{
    const std::uint8_t bytes[4] = {kBrightnessData, 0, item, value};
    PostToTerminal(sender, bytes, sizeof bytes);
}

void PostWorkingSet(std::uint8_t code, const std::uint8_t* data, const CANFrame* frame)
{
    if (frame == nullptr || data == nullptr)
        return;
    const std::uint8_t sender = SenderOf(*frame);
    if (sender == ISO_NO_NODE) {
        VTCanUnknownSender(ReceivingBus(*frame));
        return;
    }
    std::uint8_t bytes[9] = {code};
    const auto eight = EightBytes(data, *frame);
    std::memcpy(bytes + 1, eight.data(), eight.size());
    PostToTerminal(sender, bytes, sizeof bytes);
}

void PostDtc(std::uint8_t kind, std::uint32_t spn = 0, std::uint8_t fmi = 0)
{
    const std::uint8_t bytes[8] = {kDtcStatus,         kind,          std::uint8_t(spn),
                                   std::uint8_t(spn >> 8), std::uint8_t(spn >> 16), std::uint8_t(spn >> 24),
                                   fmi,                0};
    PostToTerminal(TheVT().GetActivePoolId(), bytes, sizeof bytes);
}

std::uint32_t SendFromNode(std::uint8_t node, std::uint8_t priority, std::uint32_t pgn, const std::uint8_t* data)
{
    return ISOSendPGN(priority, pgn, ISO_GLOBAL_ADDRESS, data, 8, node);
}

}  // namespace

// --- Sending ---

std::uint32_t VTCanSendLanguageCommand()
{
    std::uint8_t bytes[8];
    VTBuildLanguageCommand(bytes);
    const std::uint8_t implement = VTCanGetImplementHandle();
    const std::uint8_t vehicle = VTCanGetVehicleHandle();
    if (NetworkSettingsIsImpNetEnabled(kVtApplication) != 0 && implement != ISO_NO_NODE)
        SendFromNode(implement, kServicePriority, kLanguagePgn, bytes);
    if (NetworkSettingsIsVehNetEnabled(kVtApplication) != 0 && vehicle != ISO_NO_NODE)
        SendFromNode(vehicle, kServicePriority, kLanguagePgn, bytes);
    return 1;
}

bool VTBuildTimeDate(const DateTime& now, std::uint32_t tickMs, std::int32_t hourOffset, std::int32_t minuteOffset,
                     std::uint8_t out[8])
{
    const std::uint32_t second = now.GetLocalSecond();
    const std::uint32_t minute = now.GetLocalMinute();
    const std::uint32_t hour = now.GetLocalHour();
    const std::uint32_t day = now.GetLocalDay();
    const std::uint32_t month = now.GetLocalMonth();
    const std::int32_t years = std::int32_t(now.GetLocalYear()) - 1985;
    // 0.25 s per bit, the quarter taken from the millisecond tick; a quarter
    // day per bit.
    const std::uint32_t seconds = second * 4 + (tickMs / 250) % 4 + 1;
    const std::uint32_t quarterDays = (day - 1) * 4 + 1 + hour / 6;
    if (hourOffset < -24 || hourOffset > 23 || minuteOffset < -59 || minuteOffset > 59 || years < 0 || years > 250 ||
        quarterDays > 250 || seconds > 250 || month < 1 || month > 12 || hour >= 24 || minute >= 60)
        return false;
    const std::uint8_t bytes[8] = {std::uint8_t(seconds),     std::uint8_t(minute),           std::uint8_t(hour),
                                   std::uint8_t(month),       std::uint8_t(quarterDays),      std::uint8_t(years),
                                   std::uint8_t(minuteOffset + 125), std::uint8_t(hourOffset + 125)};
    std::memcpy(out, bytes, sizeof bytes);
    return true;
}

std::uint32_t VTCanSendTimeDate(const VTMessage& request)
{
    if (request.GetMessageLength() < 6 || request.GetULONG(2) > 0xFF)
        return 1;
    const std::uint8_t requester = request.GetUCHAR(1);
    const auto node = std::uint8_t(request.GetULONG(2));
    const bool offsets = VTMetricsGetGPSEnabled() != 0;
    std::uint8_t bytes[8];
    if (!VTBuildTimeDate(DateTime::Now(), TimerServiceGetTimestamp(), offsets ? VTMetricsGetGPSHourOffset() : 0,
                         offsets ? VTMetricsGetGPSMinuteOffset() : 0, bytes))
        return 1;
    return ISOSendPGN(kServicePriority, kTimeDatePgn, requester, bytes, sizeof bytes, node) == 0 ? 0 : 1;
}

void VTCanSendMaintainPower()
{
    const std::uint8_t implement = VTCanGetImplementHandle();
    if (implement == ISO_NO_NODE)
        return;
    // Maintain ECU power requested; the other three requests not available.
    const std::uint8_t bytes[8] = {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    SendFromNode(implement, kServicePriority, kMaintainPowerPgn, bytes);
}

std::uint32_t VTCanGetMaintainPowerCount() { return g_maintainPowerCount.load(); }

std::uint32_t VTCanSendNetworkBrightness(std::uint32_t percent)
{
    const std::uint8_t implement = VTCanGetImplementHandle();
    if (implement == ISO_NO_NODE)
        return 1;
    std::uint8_t bytes[8];
    std::memset(bytes, 0xFF, sizeof bytes);
    bytes[2] = std::uint8_t(std::min<std::uint32_t>(percent, 100) * 250 / 100);
    return SendFromNode(implement, kLightingPriority, kLightingPgn, bytes);
}

// --- Requests ---

void VTCanRequestLanguage(std::uint32_t, std::uint8_t, std::uint8_t) { VTCanSendLanguageCommand(); }

void VTCanRequestTimeDate(std::uint32_t, std::uint8_t addressToAnswer, std::uint8_t node)
{
    const std::uint8_t bytes[8] = {kTimeDateRequest, addressToAnswer, node, 0, 0, 0, 0xFF, 0xFF};
    PostToTerminal(VTMessage::kNoSource, bytes, sizeof bytes);
}

// --- Receive handlers ---

void VTCanReceiveTimeDate(const std::uint8_t* data, const CANFrame* frame)
{
    if (frame == nullptr || data == nullptr || frame->dataLength < 8)
        return;
    if (IsOwnNode(SenderOf(*frame)))
        return;
    ISONameFields name{};
    if (!SenderName(*frame, name) || name.function != kNavigationFunction)
        return;
    if (g_timeSource.load() == kTimeSourceUnset && IsMakersName(name))
        return;
    const std::uint8_t bus = ReceivingBus(*frame);
    const std::uint8_t sender = SenderOf(*frame);
    const auto bytes = EightBytes(data, *frame);
    {
        std::lock_guard lock(g_lastLock);
        const bool sameSecond = g_last.bus == bus && g_last.sender == sender &&
                                std::equal(bytes.begin() + 1, bytes.end(), g_last.data.begin() + 1) &&
                                (bytes[0] & 0xFC) == (g_last.data[0] & 0xFC);
        if (sameSecond)
            return;
        g_last = {bytes, bus, sender};
    }
    if (sender == ISO_NO_NODE) {
        VTCanUnknownSender(bus);
        return;
    }
    std::uint8_t message[10] = {kGpsData};
    std::memcpy(message + 1, bytes.data(), bytes.size());
    message[9] = g_timeSource.load();
    PostToTerminal(sender, message, sizeof message);
}

void VTCanReceiveProprietary(const std::uint8_t* data, const CANFrame* frame)
{
    if (frame == nullptr || data == nullptr || frame->dataLength < 8 || data[0] != 'T')
        return;
    ISONameFields name{};
    if (SenderName(*frame, name) && IsMakersName(name))
        g_timeSource = std::uint8_t(data[7] >> 4);
}

void VTCanReceiveCabIllumination(const std::uint8_t* data, const CANFrame* frame)
{
    if (frame == nullptr || data == nullptr || frame->dataLength < 1)
        return;
    const std::uint8_t sender = SenderOf(*frame);
    if (sender == ISO_NO_NODE) {
        VTCanUnknownSender(ReceivingBus(*frame));
        return;
    }
    if (sender == VTCanGetImplementHandle() || data[0] == 0xFF)
        return;
    PostBrightness(sender, 0, std::uint8_t(std::min<std::uint32_t>(data[0], 250) * 2 / 5));
}

void VTCanReceiveExternalLights(const std::uint8_t* data, const CANFrame* frame)
{
    if (frame == nullptr || data == nullptr || frame->dataLength < 1)
        return;
    const std::uint8_t sender = SenderOf(*frame);
    if (sender == ISO_NO_NODE || sender == VTCanGetImplementHandle()) {
        VTCanUnknownSender(ReceivingBus(*frame));
        return;
    }
    const std::uint8_t work = data[0] & 0x0F;
    const std::uint8_t main = data[0] >> 4;
    const bool workValid = work < 14;
    const bool mainValid = main < 14;
    if (!workValid && !mainValid)
        return;
    const bool on = (mainValid && (data[0] & 0x20) != 0) || (workValid && (data[0] & 0x07) != 0);
    PostBrightness(sender, 1, on ? 1 : 0);
}

void VTCanReceiveWheelSpeed(const std::uint8_t* data, const CANFrame* frame)
{
    if (frame == nullptr || data == nullptr || frame->dataLength < 8)
        return;
    switch ((data[7] >> 2) & 0x03) {
    case 0:
        State_SetTECUIgnitionSwitchState(false);
        break;
    case 1:
        State_SetTECUIgnitionSwitchState(true);
        break;
    default:
        break;
    }
}

void VTCanReceiveMaintainPower(const std::uint8_t* data, const CANFrame* frame)
{
    if (frame == nullptr || data == nullptr || frame->dataLength < 1 || IsOwnNode(SenderOf(*frame)))
        return;
    if ((data[0] & 0xC0) == 0x40)
        ++g_maintainPowerCount;
}

void VTCanReceiveWorkingSetMaster(const std::uint8_t* data, const CANFrame* frame)
{
    PostWorkingSet(kWorkingSetMaster, data, frame);
}

void VTCanReceiveWorkingSetMember(const std::uint8_t* data, const CANFrame* frame)
{
    PostWorkingSet(kWorkingSetMember, data, frame);
}

void VTCanReceiveDM1(const std::uint8_t* data, const CANFrame* frame)
{
    if (frame == nullptr || data == nullptr)
        return;
    // The display's own diagnostic node sends its codes under the
    // implement-bus node's address; everybody else's are not the terminal's
    // business.
    const std::uint8_t sender = SenderOf(*frame);
    if (sender == ISO_NO_NODE || ReceivingBus(*frame) != kImplementBus ||
        frame->sourceAddress != VTCanGetAddress(true))
        return;
    PostDtc(kDtcBegin);
    for (std::uint32_t at = 2; at + 3 < frame->dataLength; at += 4) {
        const std::uint32_t spn = data[at] | std::uint32_t(data[at + 1]) << 8 | std::uint32_t(data[at + 2] >> 5) << 16;
        if (spn != 0)
            PostDtc(kDtcEntry, spn, data[at + 2] & 0x1F);
    }
    PostDtc(kDtcEnd);
}

void VTCanReceiveAddressClaim(const std::uint8_t* data, const CANFrame* frame)
{
    if (frame == nullptr || data == nullptr || frame->dataLength < 8 || frame->sourceAddress != ISO_NULL_ADDRESS)
        return;
    ISO_NAME name;
    std::memcpy(name.bytes, data, sizeof name.bytes);
    constexpr std::uint32_t kCannotClaim = 2;
    {
        // The settings pool is the terminal threads' own: changed only under
        // the resource lock.
        VT& vt = TheVT();
        VTHold resources(vt.ResourceLock());
        const std::uint64_t value = ISONameToU64(name);
        vt.GetUserSettings().ShowWorkingSetNotice(static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32),
                                                  ISO_NULL_ADDRESS, kCannotClaim);
    }
    DebugPrintf("VT: WARNING - Address claim failure detected on CAN bus.\n");
}

void VTCanReceiveTestMessage(const std::uint8_t* data, const CANFrame* frame)
{
    if (frame == nullptr || data == nullptr || frame->dataLength < 2 || data[0] != 0xF4 || data[1] != 0x00 ||
        !VT::IsAutomatedTestMode())
        return;
    // Test commands drive the whole terminal: whoever sent one is on record.
    DebugPrintf("VT: automated test message from 0x%02x on bus %u\n", frame->sourceAddress,
                unsigned(ReceivingBus(*frame)));
    const auto bytes = EightBytes(data, *frame);
    std::uint8_t command[8];
    std::memcpy(command, bytes.data(), sizeof command);
    command[0] = kAutomationCommand;
    PostToTerminal(0, command, sizeof command);
}

void VTCanServiceReset()
{
    g_timeSource = kTimeSourceUnset;
    std::lock_guard lock(g_lastLock);
    g_last = {};
}
