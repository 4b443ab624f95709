/*
 * Runs the serial controllers that answer when asked, with one shared step sequence and a message
 * format for each family. Step 0 sends a first request, its answer leads to a settling pause in
 * step 1, step 2 starts the poll timer, and step 3 is normal running. From then on each handled
 * answer sends the next request of a round, and the timer begins a new round. The OnPortData
 * methods cut messages out of the byte stream and keep ReceiveState and Receive between calls,
 * since a message can arrive in pieces. A new target rate is only stored and waits for its place
 * in the round.
 */
#include "RS232_Implements/RS232_PolledControllers.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRRepresentationTags.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TimerService/TimerService.hpp"

#include <cstring>

namespace {

constexpr std::uint32_t kLiquid = 1;
constexpr std::uint32_t kGranular = 2;
constexpr std::uint8_t kSeedingCode = 4;
constexpr std::uint8_t kGranularCode = 5;
constexpr std::uint8_t kLiquidCode = 6;

constexpr std::uint8_t kBraceOpen = 0x7B;
constexpr std::uint8_t kBraceClose = 0x7D;
constexpr std::uint8_t kStx = 0x02;
constexpr std::uint8_t kEot = 0x04;
constexpr std::uint8_t kDle = 0x10;
// The largest message the families collect before giving it up.
constexpr std::uint16_t kMaxMessage = 255;

struct PolledMeter {
    std::int32_t kind;
    const char* unit;
    std::uint32_t controlTag;
    std::uint32_t measuredTag;
    // Kept in ChannelCode by CreateMeters; the Amatron requests carry it.
    std::uint8_t channelCode;
};

// Copies the bit pattern instead of converting the number: 1.0 gives 0x3F800000, not 1. The memcpy
// avoids reading a float through an integer pointer, which the language does not allow.
std::uint32_t FloatBits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

} // namespace

// Each timer gets an id of its own, by which OnTimer tells the two apart from the watchdog of the
// base.
RS232_PolledController::RS232_PolledController(const FDSRControllerParameters& configuration)
    : RS232_Implement(configuration), SettleTimerId(FDSRGetNextUniqueID()), PollTimerId(FDSRGetNextUniqueID())
{
}

RS232_PolledController::~RS232_PolledController()
{
    // Both timers are stopped here so that neither keeps running after the object is gone.
    SettleTimer.Stop();
    PollTimer.Stop();
}

void RS232_PolledController::StartOwnTimer(NRVTimer& timer, std::uint32_t type, std::uint32_t ms, std::uint32_t id)
{
    // The owner queue is set once, at the first start, when it is still 0. A timer that does not
    // start is logged and the step goes on.
    if (timer.GetOwnerQueue() == 0)
        timer.SetOwnerQueue(ImplementModelGetTaskQueue());
    if (timer.Start(type, ms, id) != SC_SUCCESS)
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - ProcessCurrentState() - implement %u timer %u not started",
                        ImplementId, id);
}

// The text names the calling method in the log. The result matters to callers that expect a reply
// to this very message, such as the LH target rate.
bool RS232_PolledController::SendOrLog(const RS232_MessageBase& message, const char* what)
{
    if (SendMessage(message))
        return true;
    DebugHistoryLog(ImplementInterfacesLog(), "ERROR - %s() - not sent to COM%u", what, GetComPort());
    return false;
}

void RS232_PolledController::RestartConfiguration()
{
    RS232_Implement::RestartConfiguration();
    ReceiveState = 0;
    PollIndex = 0;
    RatePending = false;
    // An expiry left over from the previous run would otherwise move the new one forward or poll
    // too early. The timers are therefore stopped before ProcessCurrentState sends the first
    // request.
    SettleTimer.Stop();
    PollTimer.Stop();
    ProcessCurrentState();
}

void RS232_PolledController::ProcessCurrentState()
{
    if (RequestedStep != ConfigStep)
        return;
    StopTimer();
    OnProcessCurrentState();
    // Replaces the base version because of the settling pause. While RequestedStep is 2 the device
    // has been asked for nothing, so the watchdog stays off unless the family wants it; step 2
    // then sets both counters to 3 and it runs again.
    if (WatchdogDuringSettle() || RequestedStep != 2)
        StartTimer(WATCHDOG_MS);
}

void RS232_PolledController::OnProcessCurrentState()
{
    switch (ConfigStep) {
    // RequestedStep becomes 1 without a look at whether the request went out. If no answer comes,
    // the watchdog started by the caller runs out.
    case 0:
        if (CheckConfiguration()) {
            CreateMeters();
            SendFirstRequest();
            ++RequestedStep;
        }
        break;
    case 1:
        BeforeSettle();
        StartOwnTimer(SettleTimer, TIMER_ONE_SHOT, SettleMs(), SettleTimerId);
        ++RequestedStep;
        break;
    case 2:
        // Both counters move to 3 together, so ProcessCurrentState is no longer held back and each
        // later answer reaches the case below.
        ConfigStep = RequestedStep = 3;
        // The period is in milliseconds: a frequency of 5 gives 200. At 0 the timer is not
        // started, which also avoids a division by zero.
        if (ImplementLogFrequency > 0)
            StartOwnTimer(PollTimer, TIMER_PERIODIC, 1000 / ImplementLogFrequency, PollTimerId);
        // PollIndex is still 0 from the restart, so the first round begins at once instead of
        // after the first timer period.
        Poll(false);
        break;
    case 3:
        Poll(false);
        break;
    default:
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - ProcessCurrentState() - polled controller in step %u",
                        static_cast<std::uint32_t>(ConfigStep));
        break;
    }
}

void RS232_PolledController::OnSettled()
{
    // An expiry that comes in another step changes nothing.
    if (ConfigStep == 1)
        ConfigStep = 2;
}

void RS232_PolledController::OnTimer(std::uint32_t timerId)
{
    if (timerId == SettleTimerId) {
        OnSettled();
        ProcessCurrentState();
    } else if (timerId == PollTimerId) {
        // Polls directly and not through ProcessCurrentState. The timer would otherwise restart
        // the watchdog itself, and a silent device would go unnoticed. Passing true begins a new
        // round even if the last one did not finish.
        Poll(true);
    } else {
        RS232_Implement::OnTimer(timerId);
    }
}

bool RS232_PolledController::CheckConfiguration()
{
    // All three rules are evaluated so that each status flag is up to date. The material is
    // checked for product application alone; seeding passes with any material type.
    const std::int32_t category = FDSRGetOperationCategory(RS232ControllerConfig.OperationType);
    const bool operation = Require(category == FDSR_OP_CATEGORY_SEEDING || category == FDSR_OP_CATEGORY_PRODUCT_APPLICATION,
                                   RS232_STATUS_OPERATION_NOT_SUPPORTED);
    const bool metric = Require(UnitSystemName == "umsMetric", RS232_STATUS_METRIC_REQUIRED);
    // A product is liquid or granular: the units cover nothing else.
    const std::uint32_t material = RS232ControllerConfig.MaterialType;
    const bool product = Require(category != FDSR_OP_CATEGORY_PRODUCT_APPLICATION || material == kLiquid ||
                                     material == kGranular,
                                 RS232_STATUS_PARAMETERS_NOT_MATCHING);
    return operation && metric && product;
}

// Picks unit and tags by operation and material. Seeding uses kg1ha-1 with control tag 56 and
// measured tag 55; liquid uses l1ha-1 with 50 and 49. The last branch takes the material to be
// granular, which holds because CheckConfiguration has run first.
bool RS232_PolledController::CreateMeters()
{
    const std::int32_t category = FDSRGetOperationCategory(RS232ControllerConfig.OperationType);
    PolledMeter units{};
    if (category == FDSR_OP_CATEGORY_SEEDING)
        units = {RS232_METER_KIND_SEEDING, "kg1ha-1", 56, 55, kSeedingCode};
    else if (RS232ControllerConfig.MaterialType == kLiquid)
        units = {RS232_METER_KIND_PRODUCT_APPLICATION, "l1ha-1", 50, 49, kLiquidCode};
    else
        units = {RS232_METER_KIND_PRODUCT_APPLICATION, "kg1ha-1", 46, 45, kGranularCode};
    ImplementMeter* meter = AddSerialMeter(static_cast<std::int32_t>(units.controlTag), units.unit);
    if (meter == nullptr)
        return false;
    // Set after the meter exists, so an unsupported operation category leaves the old code in
    // place.
    ChannelCode = units.channelCode;
    PrepareElement(meter->CreateControlElement(32000.0, 1.0), units.controlTag, units.unit);
    ImplementElement* measured = PrepareElement(meter->CreateMeasuredElement(32000.0, 1.0), units.measuredTag, units.unit);
    if (measured != nullptr)
        measured->TimeValue.SetValueWithUnitId(FDSR_REP_TIME_VALUE, "sec", 0.0);
    return true;
}

void RS232_PolledController::OnActualRate(double rate)
{
    if (ImplementMeter* meter = FindMeterByNumber(0))
        SetElementValue(meter->MeasuredElement.get(), rate);
}

void RS232_PolledController::OnWorkingWidth(double widthCm)
{
    // The first width above 0 creates the section and completes the configuration, so the device's
    // working states are ignored until then.
    ApplyReportedWidth(widthCm, "cm");
}

void RS232_PolledController::OnWorkingState(bool on)
{
    ImplementMeter* meter = FindMeterByNumber(0);
    if (Configured && meter != nullptr && !meter->Sections.empty())
        SetSectionState(*meter->Sections.front(), on);
}

// The chain of Bogballe and LH: the actual rate, then the waiting target
// rate or else the working state at once, the working state, the width.
void RS232_PolledController::PollInFourSteps(bool reset)
{
    // One request is sent for each call. With a rate waiting, the round is actual rate, target
    // rate, working state, width. With none, index 1 requests the working state and skips ahead to
    // 3, so the round has three requests. At 4 the round is over and further answers send nothing
    // until a call with reset.
    if (reset)
        PollIndex = 0;
    switch (PollIndex) {
    case 0:
        RequestActualRate();
        break;
    case 1:
        if (RatePending) {
            SendTargetRate();
            RatePending = false;
        } else {
            RequestWorkingState();
            ++PollIndex;
        }
        break;
    case 2:
        RequestWorkingState();
        break;
    case 3:
        RequestWorkingWidth();
        break;
    default:
        break;
    }
    if (PollIndex < 4)
        ++PollIndex;
}

// --- Bogballe ---------------------------------------------------------------

void RS232_Bogballe::SendPrescriptionRate(ImplementMeter*, double rate)
{
    // Only remembers the rate; a newer one replaces it if the round has not yet reached the target
    // rate.
    TargetRate = static_cast<float>(rate);
    RatePending = true;
}

void RS232_Bogballe::RequestActualRate()
{
    RS232_BogballeMessage_T message;
    message.ComposeRequestA();
    SendOrLog(message, "RequestActualRate");
}

void RS232_Bogballe::SendTargetRate()
{
    RS232_BogballeMessage_T message;
    message.ComposeSetRate(TargetRate);
    SendOrLog(message, "SendTargetRate");
}

void RS232_Bogballe::RequestWorkingState()
{
    RS232_BogballeMessage_T message;
    message.ComposeRequestS();
    SendOrLog(message, "RequestWorkingState");
}

void RS232_Bogballe::RequestWorkingWidth()
{
    RS232_BogballeMessage_T message;
    message.ComposeRequestB();
    SendOrLog(message, "RequestWorkingWidth");
}

void RS232_Bogballe::Poll(bool reset)
{
    PollInFourSteps(reset);
}

void RS232_Bogballe::OnPortData(const RS232_MessageBase& message)
{
    for (std::uint16_t i = 0; i < message.GetLength(); ++i) {
        const std::uint8_t byte = message.GetData()[i];
        // Outside a message, bytes are skipped up to an opening brace. Inside one, another opening
        // brace is ordinary content.
        if (ReceiveState == 0) {
            if (byte == kBraceOpen) {
                Receive.Clear();
                Receive.Append(byte);
                ReceiveState = 1;
            }
            continue;
        }
        // A message without a closing brace is given up at 255 bytes. The current byte is dropped
        // too, and the search starts again with the next one.
        if (Receive.GetLength() >= kMaxMessage) {
            ReceiveState = 0;
            continue;
        }
        Receive.Append(byte);
        if (byte == kBraceClose) {
            ReceiveState = 0;
            HandleMessage();
        }
    }
}

void RS232_Bogballe::HandleMessage()
{
    // An unreadable message returns before ProcessCurrentState, so it neither restarts the
    // watchdog nor sends the next request.
    if (!Receive.Parse())
        return;
    if (Receive.GetFirstLetter() == 'W') {
        switch (Receive.GetSecondLetter()) {
        case 'A':
            // The first actual rate answers the request of step 0 and lets the sequence go on; in
            // later steps the counter is left alone.
            if (ConfigStep == 0)
                ConfigStep = 1;
            OnActualRate(Receive.GetActualRate());
            break;
        case 'B':
            OnWorkingWidth(Receive.GetWorkingWidth());
            break;
        // Any second letter other than A or B is read as a working state.
        default:
            OnWorkingState(Receive.GetWorkState());
            break;
        }
    }
    ProcessCurrentState();
}

// --- Amatron ----------------------------------------------------------------

void RS232_Amatron::SendPrescriptionRate(ImplementMeter*, double rate)
{
    TargetRate = static_cast<float>(rate);
    RatePending = true;
}

void RS232_Amatron::SendStartupRequest()
{
    RS232_AmatronMessage_T message;
    message.ComposeRequest0301();
    SendOrLog(message, "SendStartupRequest");
}

void RS232_Amatron::RequestActualRate()
{
    RS232_AmatronMessage_T message;
    message.ComposeCommand0220(ChannelCode);
    SendOrLog(message, "RequestActualRate");
}

void RS232_Amatron::SendTargetRate()
{
    RS232_AmatronMessage_T message;
    message.ComposeSetRate(ChannelCode, FloatBits(TargetRate));
    SendOrLog(message, "SendTargetRate");
}

void RS232_Amatron::RequestWorkingWidth()
{
    RS232_AmatronMessage_T message;
    message.ComposeCommand0240(ChannelCode);
    SendOrLog(message, "RequestWorkingWidth");
}

void RS232_Amatron::Poll(bool reset)
{
    // The target rate gets no step of its own: it goes out just before the width request, and the
    // index then jumps from 1 to 3, which ends the round. There is no request for the working
    // state because it comes with the width reply.
    if (reset)
        PollIndex = 0;
    switch (PollIndex) {
    case 0:
        RequestActualRate();
        break;
    case 1:
        if (RatePending) {
            SendTargetRate();
            RatePending = false;
        }
        RequestWorkingWidth();
        ++PollIndex;
        break;
    case 2:
        RequestWorkingWidth();
        break;
    default:
        break;
    }
    if (PollIndex < 3)
        ++PollIndex;
}

void RS232_Amatron::OnPortData(const RS232_MessageBase& message)
{
    for (std::uint16_t i = 0; i < message.GetLength(); ++i) {
        const std::uint8_t byte = message.GetData()[i];
        // A DLE makes the next byte plain content, even another DLE. In 10 04 the 04 does not end
        // the message; in 10 10 04 it does, because the second 10 is itself escaped. The flag is
        // followed outside messages and across calls too, so a pair split between two deliveries
        // is still recognised.
        const bool escaped = Escaped;
        Escaped = !escaped && byte == kDle;
        if (ReceiveState == 0) {
            if (!escaped && byte == kStx) {
                Receive.Clear();
                Receive.Append(byte);
                ReceiveState = 1;
            }
            continue;
        }
        if (Receive.GetLength() >= kMaxMessage) {
            ReceiveState = 0;
            continue;
        }
        // The DLE bytes are stored as received; they are not removed before Parse.
        Receive.Append(byte);
        if (!escaped && byte == kEot) {
            ReceiveState = 0;
            HandleMessage();
        }
    }
}

void RS232_Amatron::HandleMessage()
{
    if (!Receive.Parse())
        return;
    switch (Receive.GetCode()) {
    case RS232_AmatronMessage_T::CODE_ACTUAL_RATE:
        if (ConfigStep == 0)
            ConfigStep = 1;
        OnActualRate(Receive.GetActualRate());
        break;
    case RS232_AmatronMessage_T::CODE_WORKING_WIDTH: {
        // The width comes before the state because the first width creates the section. That way
        // the state in the same reply is already applied.
        OnWorkingWidth(Receive.GetWorkingWidth());
        ImplementMeter* meter = FindMeterByNumber(0);
        if (Configured && meter != nullptr && !meter->Sections.empty())
            SetSectionState(*meter->Sections.front(), Receive.GetWorkState());
        break;
    }
    default:
        break;
    }
    ProcessCurrentState();
}

// --- LH Technology ----------------------------------------------------------

void RS232_LHTech::RestartConfiguration()
{
    // Cleared before the base call, which sends the first request of the new run; old bytes must
    // not mix with its answer.
    AcknowledgementAwaited = false;
    Receive.Clear();
    RS232_PolledController::RestartConfiguration();
}

void RS232_LHTech::SendPrescriptionRate(ImplementMeter*, double rate)
{
    const double thousandths = rate * 1000.0;
    // The rate is sent as whole thousandths: 12.3456 becomes 12345. Negative and NaN rates become
    // 0 and large ones stop at the 32-bit maximum, since converting a double outside that range is
    // undefined.
    TargetRate = !(thousandths > 0.0) ? 0U : thousandths >= 4294967295.0 ? 4294967295U : static_cast<std::uint32_t>(thousandths);
    RatePending = true;
}

void RS232_LHTech::SendStartupRequest()
{
    RS232_LHTechMessage_T message;
    message.ComposeKeepAlive();
    SendOrLog(message, "SendStartupRequest");
}

void RS232_LHTech::RequestActualRate()
{
    RS232_LHTechMessage_T message;
    message.ComposeRequest1F();
    SendOrLog(message, "RequestActualRate");
}

void RS232_LHTech::SendTargetRate()
{
    RS232_LHTechMessage_T message;
    message.ComposeSetRate(TargetRate);
    // The acknowledgement is a single 0x00, which is also the first byte of each start pattern. It
    // is therefore expected only after a rate has really been sent.
    if (SendOrLog(message, "SendTargetRate"))
        AcknowledgementAwaited = true;
}

void RS232_LHTech::RequestWorkingState()
{
    RS232_LHTechMessage_T message;
    message.ComposeRequest21();
    SendOrLog(message, "RequestWorkingState");
}

void RS232_LHTech::RequestWorkingWidth()
{
    RS232_LHTechMessage_T message;
    message.ComposeRequest1E();
    SendOrLog(message, "RequestWorkingWidth");
}

void RS232_LHTech::Poll(bool reset)
{
    PollInFourSteps(reset);
}

void RS232_LHTech::OnSettled()
{
    ++ConfigStep;
}

// Searches the collected bytes for one of four known reply beginnings. FF 00 01 1F 04 matches at
// index 1, and Receive becomes 01 1F 04: the noise and the leading zero are both removed. With
// fewer than four bytes the loop does not run.
bool RS232_LHTech::FindMessageStart()
{
    static constexpr std::uint8_t kPatterns[][4] = {
        {0x00, 0x00, 0x5C, 0x02}, {0x00, 0x01, 0x1F, 0x04}, {0x00, 0x01, 0x1E, 0x02}, {0x00, 0x01, 0x21, 0x01}};
    const std::uint16_t length = Receive.GetLength();
    for (std::uint16_t at = 0; at + 4 <= length; ++at) {
        for (const auto& pattern : kPatterns) {
            if (std::memcmp(Receive.GetData() + at, pattern, 4) != 0)
                continue;
            // The reply begins with its kind: drop what came before it.
            RS232_LHTechMessage_T reply;
            for (std::uint16_t i = at + 1; i < length; ++i)
                reply.Append(Receive.GetData()[i]);
            // The reply is a fresh object, so the port has to be carried over before it replaces
            // Receive.
            reply.SetPort(Receive.GetPort());
            Receive = reply;
            return true;
        }
    }
    return false;
}

void RS232_LHTech::OnPortData(const RS232_MessageBase& message)
{
    for (std::uint16_t i = 0; i < message.GetLength(); ++i) {
        // Clears before appending, so the byte that meets the limit is kept as the first of a new
        // search.
        if (Receive.GetLength() >= kMaxMessage) {
            Receive.Clear();
            ReceiveState = 0;
        }
        Receive.Append(message.GetData()[i]);
        if (ReceiveState == 0) {
            if (FindMessageStart()) {
                ReceiveState = 1;
            } else if (AcknowledgementAwaited && message.GetLength() == 1 && message.GetData()[0] == 0x00) {
                AcknowledgementAwaited = false;
                Receive.Clear();
                Receive.Append(0x00);
                HandleMessage();
                Receive.Clear();
                continue;
            }
        }
        // Tested after each byte, so bytes that follow a complete reply in the same delivery start
        // a new search.
        if (ReceiveState == 1 && IsMessageComplete()) {
            HandleMessage();
            Receive.Clear();
            ReceiveState = 0;
        }
    }
}

void RS232_LHTech::HandleMessage()
{
    if (!Receive.Parse())
        return;
    // The controller's replies carry a checksum: one that fails is noise.
    if (Receive.GetLength() > 1 && !Receive.IsChecksumValid())
        return;
    switch (Receive.GetCode()) {
    case RS232_LHTechMessage_T::CODE_KEEP_ALIVE:
        if (!Configured)
            ++ConfigStep;
        break;
    case RS232_LHTechMessage_T::CODE_ACTUAL_RATE:
        OnActualRate(Receive.GetActualRate());
        break;
    case RS232_LHTechMessage_T::CODE_WORKING_WIDTH:
        OnWorkingWidth(Receive.GetWorkingWidth());
        break;
    case RS232_LHTechMessage_T::CODE_WORK_STATE:
        OnWorkingState(Receive.GetWorkState());
        break;
    default:
        break;
    }
    // Reached by replies with other codes as well, so that they also restart the watchdog and send
    // the next request.
    ProcessCurrentState();
}
