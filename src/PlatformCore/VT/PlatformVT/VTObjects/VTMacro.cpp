/*
 * Keeps a macro as the raw bytes of its command list and turns them into messages when it runs.
 * CommandLength decides where a command ends, for Parse, which tests that the lengths add up to
 * the declared size, and for Execute, which steps from command to command. Parse keeps the bytes
 * even when that test fails, so Execute has to check the bounds itself.
 */
#include "VTObjects/VTMacro.hpp"

#include <memory>

#include "MessageLibrary/VTMessage.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTRecordFields.hpp"

namespace {
constexpr std::uint8_t kErrorMacroId = 35;
// The node the sound manager is given for pools of no bus node.
constexpr std::uint8_t kNoNode = 254;
constexpr std::uint8_t kMaxVolume = 100;
} // namespace

// The offset must lie below count, as the function code is read without a test. A text length of 3
// gives 5 + 3 = 8 bytes. The result may reach beyond count; the callers compare it.
std::uint32_t VTMacro::CommandLength(const std::uint8_t* commands, std::uint32_t count, std::uint32_t offset)
{
    switch (commands[offset]) {
    case VT_FUNC_CHANGE_STRING_VALUE:
        if (offset + 4 >= count)
            return 0;
        return 5 + (commands[offset + 3] | (commands[offset + 4] << 8));
    case VT_FUNC_CHANGE_CHILD_POSITION:
        return 9;
    default:
        return 8;
    }
}

std::uint32_t VTMacro::Parse(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    m_commands.clear();
    std::uint16_t count = 0;
    VTRecordReader reader(cursor, remaining);
    reader.Read(count);
    if (reader.Failed())
        return reader.Result();
    if (count == 0)
        return 0;
    if (remaining < count) {
        // A cut record keeps the bytes that arrived: they are its commands.
        m_commands.assign(cursor, cursor + remaining);
        cursor += remaining;
        remaining = 0;
        return VT_RESULT_NO_MEMORY | VT_RESULT_STORE_FAILED;
    }
    m_commands.assign(cursor, cursor + count);
    cursor += count;
    remaining -= count;
    // Commands of 8 and 9 bytes fill a count of 17 exactly; with a count of 16 the walk ends at 17
    // and the macro is reported as failed. A length of 0 must leave the loop, or it would not
    // advance.
    std::uint32_t walked = 0;
    while (walked < count) {
        const std::uint32_t length = CommandLength(m_commands.data(), count, walked);
        if (length == 0)
            break;
        walked += length;
    }
    return walked == count ? 0 : VT_RESULT_STORE_FAILED;
}

std::uint32_t VTMacro::Emit(std::uint8_t* buffer)
{
    VTRecordWriter writer(buffer);
    // Parse fills the list from a 16-bit count, so the size fits the cast.
    writer.Write(static_cast<std::uint16_t>(m_commands.size()));
    writer.WriteBytes(m_commands.data(), static_cast<std::uint32_t>(m_commands.size()));
    return writer.Written();
}

std::uint32_t VTMacro::CheckReferences()
{
    // Macro references hold 8-bit ids: a macro above them can never run.
    if (GetObjectId() < 256)
        return 0;
    if (VTObjectPool* pool = GetPool())
        pool->AddError(GetObjectId(), VT_TYPE_MACRO, kErrorMacroId);
    return VT_RESULT_INVALID_OBJECT;
}

std::uint32_t VTMacro::Execute()
{
    VTObjectPool* pool = GetPool();
    if (pool == nullptr)
        return 0;
    // One message for every command of every macro, kept for the program's life.
    static VTLargeMessage shared;
    VTLargeMessage* const message = &shared;
    VTObjectServices* services = VTGetObjectServices();
    const std::uint8_t node = pool->GetObjectId() < 255 ? static_cast<std::uint8_t>(pool->GetObjectId()) : kNoNode;
    const std::uint32_t count = static_cast<std::uint32_t>(m_commands.size());
    std::uint32_t result = 0;
    for (std::uint32_t offset = 0; offset < count;) {
        const std::uint32_t length = CommandLength(m_commands.data(), count, offset);
        // Only whole commands run: one that overruns the bytes ends the macro.
        if (length == 0 || length > count - offset)
            break;
        const std::uint8_t* command = m_commands.data() + offset;
        // Moved on before the command is handled, so the continue below goes to the next command
        // instead of repeating this one.
        offset += length;
        if (!message->SetData(command, length, VT_MSG_KIND_ECU_TO_VT))
            continue;
        message->SetSource(pool->GetObjectId());
        if (services != nullptr)
            services->TraceMessage(*message);
        switch (command[0]) {
        case VT_FUNC_CONTROL_AUDIO_SIGNAL:
            if (services != nullptr)
                services->PlayToneForNode(message->GetUCHAR(1), message->GetUSHRT(2), message->GetUSHRT(4),
                                          message->GetUSHRT(6), node);
            break;
        case VT_FUNC_SET_AUDIO_VOLUME:
            // A volume above 100 is ignored and leaves no trace in the result.
            if (services != nullptr && message->GetUCHAR(1) <= kMaxVolume)
                services->SetNodeVolume(message->GetUCHAR(1), node);
            break;
        default:
            // No checking pass comes before this call, so the objects' setters have to reject bad
            // values themselves.
            result |= pool->ProcessMessage(*message);
            break;
        }
    }
    return result;
}
