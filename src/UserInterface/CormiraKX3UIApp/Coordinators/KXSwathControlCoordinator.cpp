#include "CormiraKX3UIApp/Coordinators/KXSwathControlCoordinator.hpp"

#include <algorithm>
#include <cstring>

#include "BDC/BDC_ERID.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "UISupport/MaskManager.hpp"

namespace {

constexpr IPCId_T kSectionControlQueue = 0x04020008;  // "FdBSCQ"
constexpr std::int32_t kWaitForever = -1;
constexpr std::uint32_t kNoFlags = 0;

constexpr std::size_t kKindAt = 20;
constexpr std::size_t kValueAt = 32;
constexpr std::size_t kPayloadAt = 40;
constexpr std::size_t kLayoutEdgesAt = 60;
constexpr std::size_t kLookAheadLength = 56;
constexpr std::size_t kClearMapLength = 64;
constexpr std::size_t kValueLength = 40;

constexpr std::uint16_t kAccept = 1143;
constexpr std::uint16_t kNoButton = 0xFFFF;
constexpr std::uint16_t kDefaultIcon = 0xFFFF;
constexpr std::uint8_t kFieldLimitPriority = 128;
constexpr std::uint8_t kUnsupportedPriority = 64;

constexpr const char* kApproachingTooFarName = "SwathControlApproachingTooFarFromFieldAlarm";
constexpr const char* kTooFarName = "SwathControlTooFarFromFieldAlarm";

std::int32_t Int32At(const IPCMessage& message, std::size_t at) { return static_cast<std::int32_t>(message.Word(at)); }

double Float64At(const IPCMessage& message, std::size_t at)
{
    double value = 0;
    std::memcpy(&value, message.Bytes() + at, sizeof value);
    return value;
}

// The request's header and kind; the rest of the message stays zero.
template <std::size_t N>
std::array<std::uint8_t, N> Request(std::uint32_t kind)
{
    std::array<std::uint8_t, N> bytes{};
    const std::uint32_t type = MT_BSC_UI_COMMAND;
    const std::uint32_t length = N;
    std::memcpy(bytes.data(), &type, 4);
    std::memcpy(bytes.data() + 4, &length, 4);
    std::memcpy(bytes.data() + kKindAt, &kind, 4);
    return bytes;
}

}  // namespace

KXSwathControlCoordinator::KXSwathControlCoordinator(UIHandlerRouter* router)
    : m_settings(router, *this),
      m_approachingTooFarWarning(router, kApproachingTooFarName, 4079, 4068, kFieldLimitPriority, kAccept, kNoButton,
                                 kNoButton, kDefaultIcon, 1010, 1002),
      m_tooFarWarning(router, kTooFarName, 4167, 1195, kFieldLimitPriority, kAccept, kNoButton, kNoButton, kDefaultIcon,
                      1010, 1002),
      m_unsupportedImplementWarning(router, "UnsupportedImplementAlarm", 1102, 1196, kUnsupportedPriority, kAccept,
                                    kNoButton, kNoButton, kDefaultIcon, 1010, 1002),
      m_unsupportedOperationWarning(router, "UnsupportedOperationAlarm", 1103, 1197, kUnsupportedPriority, kAccept,
                                    kNoButton, kNoButton, kDefaultIcon, 1010, 1002),
      m_help1(router),
      m_help2(router)
{
    m_indicator.SelectOff();
    m_indicator.SetArmedSections(m_armed);
    m_indicator.SetApplyingSections(m_applying);
}

KXSwathControlCoordinator::~KXSwathControlCoordinator() = default;

void KXSwathControlCoordinator::RefreshPages()
{
    m_settings.RequestRefresh(false);
    m_help1.RequestRefresh(false);
    m_help2.RequestRefresh(false);
}

int KXSwathControlCoordinator::ProcessMessage(const IPCMessage& message)
{
    if (message.Bytes() == nullptr || message.Size() < kKindAt + 4)
        return 0;
    const std::uint32_t kind = message.Word(kKindAt);
    // Value kinds read their value from byte 32; one too short to hold it is
    // still of a kind we handle, but changes nothing.
    const bool hasByte = message.Size() > kValueAt;
    const bool hasWord = message.Size() >= kValueAt + 4;
    switch (kind) {
    case kLayout:
        ProcessLayout(message);
        return 1;
    case kLookAheadTimes:
        if (message.Size() >= kLookAheadLength) {
            m_turnOnTime = Float64At(message, kPayloadAt);
            m_turnOffTime = Float64At(message, kPayloadAt + 8);
        }
        return 1;
    case kOnOff:
        if (hasByte)
            ProcessOnOff(message.Bytes()[kValueAt] != 0);
        return 1;
    case kExteriorBoundaryOverlap:
        if (hasByte)
            m_exteriorOverlap = message.Bytes()[kValueAt];
        return 1;
    case kInteriorBoundaryOverlap:
        if (hasByte)
            m_interiorOverlap = message.Bytes()[kValueAt];
        return 1;
    case kCoverageOverlap:
        if (hasByte)
            m_coverageOverlap = message.Bytes()[kValueAt];
        return 1;
    case kArmedSections:
        if (hasWord) {
            m_armed = message.Word(kValueAt);
            m_indicator.SetArmedSections(m_armed);
        }
        return 1;
    case kApplyingSections:
        if (hasWord) {
            m_applying = message.Word(kValueAt);
            m_indicator.SetApplyingSections(m_applying);
        }
        return 1;
    case kDistanceFromField:
        if (hasByte)
            ProcessDistanceFromField(message.Bytes()[kValueAt]);
        return 1;
    case kUnsupportedOperation:
        MaskManagerShowWarning("UnsupportedOperationAlarm");
        return 1;
    case kUnsupportedImplement:
        MaskManagerShowWarning("UnsupportedImplementAlarm");
        return 1;
    default:
        return 0;
    }
}

void KXSwathControlCoordinator::ProcessLayout(const IPCMessage& message)
{
    if (message.Size() < kLayoutEdgesAt)
        return;
    const std::int32_t count = Int32At(message, kPayloadAt + 8);
    // The task announces up to 64 edges; a record too short for the edges it
    // counts is not a layout we can trust, so it changes nothing.
    const std::size_t announced = static_cast<std::size_t>(std::clamp(count, 0, 64));
    if (message.Size() < kLayoutEdgesAt + 2 * announced)
        return;
    const bool keepsEdges = count >= 1 && count <= static_cast<std::int32_t>(KXSwathControlIndicator::kMaxEdges);
    KXSwathControlIndicator::Edges edges{};
    if (keepsEdges)
        std::memcpy(edges.data(), message.Bytes() + kLayoutEdgesAt, 2 * static_cast<std::size_t>(count));

    bool changed = false;
    const auto store = [&changed](std::int32_t& member, std::int32_t value) {
        if (member != value) {
            member = value;
            changed = true;
        }
    };
    store(m_implementType, Int32At(message, kPayloadAt));
    store(m_implementSubType, Int32At(message, kPayloadAt + 4));
    const bool countChanged = m_sectionCount != count;
    const bool edgesDiffer = countChanged || (keepsEdges && edges != m_edges);
    store(m_sectionCount, count);
    if (edgesDiffer) {
        m_edges = edges;
        changed = true;
    }
    store(m_tankCount, Int32At(message, kPayloadAt + 12));
    store(m_total, Int32At(message, kPayloadAt + 16));
    if (changed)
        ChooseIndicatorWidget();
}

void KXSwathControlCoordinator::ChooseIndicatorWidget()
{
    std::uint32_t perTank = static_cast<std::uint32_t>(m_sectionCount);
    if (m_tankCount > 0)
        perTank /= static_cast<std::uint32_t>(m_tankCount);
    if (!m_on || perTank > KXSwathControlIndicator::kMaxEdges) {
        m_indicator.SelectOff();
        return;
    }
    switch (m_implementType) {
    case 3:
    case 13:
        m_indicator.SelectSprayer(m_sectionCount);
        break;
    case 4:
        m_indicator.SelectSpreader(m_sectionCount);
        break;
    case 5:
    case 12:
        m_indicator.SelectPlanter(m_sectionCount, m_total, m_edges);
        break;
    case 7:
        m_indicator.SelectAirCart(m_sectionCount, m_tankCount);
        break;
    case 16:
        if (m_implementSubType == 34)
            m_indicator.SelectPlanter(m_sectionCount, m_total, m_edges);
        else
            m_indicator.SelectSprayer(m_sectionCount);
        break;
    default:
        m_indicator.SelectOff();
        break;
    }
}

void KXSwathControlCoordinator::ProcessOnOff(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    ChooseIndicatorWidget();
    if (KXMainCoordinator* main = KXMainCoordinator::Instance()) {
        main->GetMappingCoordinator().GetLeftMapMask().SetSectionControlVariable(on);
        main->GetPageStateController().ShowDefaultMessage();
    }
}

void KXSwathControlCoordinator::ProcessDistanceFromField(std::uint8_t distance)
{
    // Inside the field a warning already shown stays until it is accepted.
    if (distance == 1) {
        MaskManagerShowWarning(kApproachingTooFarName);
        MaskManagerCloseWarning(kTooFarName);
    } else if (distance == 2) {
        MaskManagerShowWarning(kTooFarName);
        MaskManagerCloseWarning(kApproachingTooFarName);
    }
}

bool KXSwathControlCoordinator::Send(const std::uint8_t* bytes, std::uint32_t length)
{
    // Looked up on each send until found: the task may start after us.
    if (m_sectionControlQueue == 0)
        m_sectionControlQueue = MsgQFindByName(IPCGetObjectName(kSectionControlQueue));
    return m_sectionControlQueue != 0 && MsgQSend(m_sectionControlQueue, bytes, length, kWaitForever, kNoFlags) == 0;
}

bool KXSwathControlCoordinator::SendKindValue(std::uint32_t kind, std::uint32_t value)
{
    auto bytes = Request<kValueLength>(kind);
    std::memcpy(bytes.data() + kValueAt, &value, 4);
    return Send(bytes.data(), bytes.size());
}

bool KXSwathControlCoordinator::SendLookAheadTimes(double turnOn, double turnOff)
{
    auto bytes = Request<kLookAheadLength>(kLookAheadTimes);
    std::memcpy(bytes.data() + kPayloadAt, &turnOn, 8);
    std::memcpy(bytes.data() + kPayloadAt + 8, &turnOff, 8);
    return Send(bytes.data(), bytes.size());
}

bool KXSwathControlCoordinator::ClearMap(std::int32_t kind, const BDC_ERID& field)
{
    auto bytes = Request<kClearMapLength>(kClearMap);
    std::memcpy(bytes.data() + kPayloadAt, &kind, 4);
    std::memcpy(bytes.data() + kPayloadAt + 4, field.GetID(), 16);
    return Send(bytes.data(), bytes.size());
}

bool KXSwathControlCoordinator::ToggleSwathControl()
{
    auto bytes = Request<kValueLength>(kOnOff);
    bytes[kValueAt] = m_on ? 0 : 1;
    return Send(bytes.data(), bytes.size());
}

namespace {
std::uint32_t Percent(std::uint32_t value) { return value < 256 ? value : 0; }
}  // namespace

bool KXSwathControlCoordinator::SendExteriorBoundaryOverlap(std::uint32_t percent)
{
    return SendKindValue(kExteriorBoundaryOverlap, Percent(percent));
}

bool KXSwathControlCoordinator::SendInteriorBoundaryOverlap(std::uint32_t percent)
{
    return SendKindValue(kInteriorBoundaryOverlap, Percent(percent));
}

bool KXSwathControlCoordinator::SendCoverageOverlap(std::uint32_t percent)
{
    return SendKindValue(kCoverageOverlap, Percent(percent));
}
