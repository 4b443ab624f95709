/*
 * Decodes the steering unit's messages from their raw bytes into the fields of one status object.
 * TakeReport hands a message to TakeStatus, which picks the field by the sub-code at the start of
 * the body; TakeDirectionChange handles a message that carries a single word. Both store the value
 * first and only then call the guidance coordinator's updates. The free KXRead functions fetch
 * single values by offset and keep no state.
 */
#include "CormiraKX3UIApp/Coordinators/KXSteeringUnitStatus.hpp"

#include <cstring>

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "IPC/IPCMessage.hpp"

namespace {

constexpr std::size_t kBodyAt = 20;
constexpr std::size_t kWordAt = 24;
constexpr std::size_t kValueAt = 32;

template <typename T>
bool ReadAt(const IPCMessage& message, std::size_t at, T& out)
{
    // The whole value must fit: a 32-bit read at 24 needs at least 28 bytes. On failure out keeps
    // its old value.
    if (message.Bytes() == nullptr || at + sizeof(T) > message.Size())
        return false;
    // Copied bytewise because the offset need not be aligned for T.
    std::memcpy(&out, message.Bytes() + at, sizeof(T));
    return true;
}

// Exactly the six characters the unit sent, ended at the first NUL.
std::string Text(const IPCMessage& message)
{
    // The extra zeroed byte ends the string even when all six characters are in use.
    char text[KXSteeringUnitStatus::kTextLength + 1] = {};
    if (message.Bytes() != nullptr && message.Size() > kWordAt) {
        const std::size_t have = message.Size() - kWordAt;
        // A shorter message gives what it has: 27 bytes yield 3 characters.
        std::memcpy(text, message.Bytes() + kWordAt,
                    have < KXSteeringUnitStatus::kTextLength ? have : KXSteeringUnitStatus::kTextLength);
    }
    return std::string(text);
}

}  // namespace

bool KXReadStoredVariable(const IPCMessage& message, std::size_t k, std::uint16_t& out)
{
    // Variables are packed 16-bit values, so k = 3 is read at byte 26.
    return ReadAt(message, kBodyAt + 2 * k, out);
}

bool KXReadUpdateWord(const IPCMessage& message, std::uint32_t& out) { return ReadAt(message, kWordAt, out); }
bool KXReadUpdateShort(const IPCMessage& message, std::uint16_t& out) { return ReadAt(message, kValueAt, out); }
bool KXReadUpdateByte(const IPCMessage& message, std::uint8_t& out) { return ReadAt(message, kValueAt, out); }

bool KXSteeringUnitStatus::TakeStatus(const IPCMessage& message, std::uint32_t& subCode)
{
    // subCode is filled even when a later step returns false, so callers must test the result
    // first.
    if (!ReadAt(message, kBodyAt, subCode))
        return false;
    std::uint32_t value = 0;
    switch (subCode) {
    case kTransmissionMode:
        if (!ReadAt(message, kWordAt, value))
            return false;
        transmissionMode = static_cast<std::int32_t>(value);
        return true;
    case kSeatSwitch:
    case kResumeSwitch:
        if (!ReadAt(message, kWordAt, value))
            return false;
        (subCode == kSeatSwitch ? seatSwitch : resumeSwitch) = static_cast<std::uint8_t>(value);
        return true;
    case kTotalHours:
    case kHelmsureHours:
        // The unit counts tenths of an hour: 12345 becomes 1234.5.
        if (!ReadAt(message, kWordAt, value))
            return false;
        (subCode == kTotalHours ? totalHours : helmsureHours) = static_cast<float>(value * 0.1);
        return true;
    case kSerialNumber:
        serialNumber = Text(message);
        return true;
    case kSoftwareVersion:
        softwareVersion = Text(message);
        return true;
    case kHardwareVersion:
        hardwareVersion = Text(message);
        return true;
    default:
        return false;
    }
}

// Resets the fields only; unlike the Take methods it calls no indicator update.
void KXSteeringUnitStatus::Clear()
{
    transmissionMode = kUnknown;
    allowDirectionChange = kUnknown;
    serialNumber.clear();
    softwareVersion.clear();
    hardwareVersion.clear();
    seatSwitch = 0;
    resumeSwitch = 0;
    totalHours = 0.0f;
    helmsureHours = 0.0f;
}

bool KXSteeringUnitStatus::TakeReport(const IPCMessage& message)
{
    std::uint32_t subCode = 0;
    if (!TakeStatus(message, subCode))
        return false;
    if (subCode == kTransmissionMode)
        if (KXMainCoordinator* main = KXMainCoordinator::Instance())
            main->GetGuidanceCoordinator().UpdateTransmissionModeIndicator();
    return true;
}

bool KXSteeringUnitStatus::TakeDirectionChange(const IPCMessage& message)
{
    std::uint32_t value = 0;
    if (!KXReadUpdateWord(message, value))
        return false;
    allowDirectionChange = static_cast<std::int32_t>(value);
    // Without a main coordinator the value is still stored and the message counts as taken.
    if (KXMainCoordinator* main = KXMainCoordinator::Instance()) {
        main->GetGuidanceCoordinator().UpdateDirectionChangeIndicator();
        main->GetGuidanceCoordinator().UpdateRunPageShortcuts();
    }
    return true;
}
