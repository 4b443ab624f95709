/*
 * Turns the documentation choices into a byte record and back. Serialize and Deserialize pass
 * through the same fields in the same order, so a change to one needs the same change in the other
 * and in the size. Each step runs only while the status is still success, so the first failure is
 * the one returned.
 */
#include "ISODocumentation/TaskContextData.hpp"

#include <algorithm>

#include "DebugHistory/DebugHistory.hpp"
#include "IPC/IPCSerialize.hpp"
#include "ISODocumentation/ISODocDebugHistory.hpp"
#include "OSWrapper/StatusCodes.hpp"

namespace {

// Used for both the size and the writing, so the two agree: a note of 130 characters counts as 100
// and is written as 100.
std::size_t StoredLength(const std::string& text)
{
    return std::min<std::size_t>(text.size(), IPCSerialize::MAX_STRING_LENGTH);
}

std::uint32_t WriteText(IPCSerialize& serializer, const std::string& text, const char* what)
{
    if (text.size() > IPCSerialize::MAX_STRING_LENGTH)
        DebugHistoryLog(ISODocLog(), "TaskContextData: %s of %zu characters saved with its first %u", what,
                        text.size(), unsigned{IPCSerialize::MAX_STRING_LENGTH});
    return serializer.WriteString(text.substr(0, StoredLength(text)));
}

std::uint32_t WriteInt32(IPCSerialize& serializer, std::int32_t value)
{
    // The cast keeps the bit pattern, so a negative value survives the round trip: -1 travels as
    // 0xFFFFFFFF.
    return serializer.WriteUInt32(static_cast<std::uint32_t>(value));
}

std::uint32_t ReadInt32(IPCSerialize& serializer, std::int32_t& value)
{
    std::uint32_t word = 0;
    const std::uint32_t status = serializer.ReadUInt32(&word);
    // The caller's value changes only after a successful read; on failure it keeps its default.
    if (status == SC_SUCCESS)
        value = static_cast<std::int32_t>(word);
    return status;
}

}  // namespace

std::uint32_t TaskContextData::GetSerializedSize() const
{
    // The fixed part is 4 bytes of version, 24 of ids, 10 of decimals, value and flag, and 4 for
    // the count of each of the two texts: 46. A label of 5 and a note of 20 characters make 71.
    return static_cast<std::uint32_t>(FIXED_SIZE + StoredLength(rate.label) + StoredLength(note));
}

std::uint32_t TaskContextData::Serialize(IPCSerialize& serializer) const
{
    std::uint32_t status = ContextData::Serialize(serializer);
    for (const std::int32_t id : {taskId, workerId, cropGroupId, cropProductId, productGroupId, productId})
        if (status == SC_SUCCESS)
            status = WriteInt32(serializer, id);
    if (status == SC_SUCCESS)
        status = WriteText(serializer, rate.label, "unit designator");
    if (status == SC_SUCCESS)
        status = serializer.WriteBytes(&rate.decimals, 1);
    if (status == SC_SUCCESS)
        status = serializer.WriteBytes(&rate.value, sizeof rate.value);
    if (status == SC_SUCCESS)
        status = serializer.WriteBytes(&rate.flag, 1);
    if (status == SC_SUCCESS)
        status = WriteText(serializer, note, "note");
    return status;
}

std::uint32_t TaskContextData::Deserialize(IPCSerialize& serializer)
{
    // Defaults come first so that an early return leaves no old ids or rate behind. The note keeps
    // its earlier text unless the read gets as far as the note.
    SetDefaultsButNote();
    if (const std::uint32_t status = ContextData::Deserialize(serializer); status != SC_SUCCESS)
        return status;
    if (GetVersion() != VERSION)
        return SC_SUCCESS;
    std::uint32_t status = SC_SUCCESS;
    for (std::int32_t* id : {&taskId, &workerId, &cropGroupId, &cropProductId, &productGroupId, &productId})
        if (status == SC_SUCCESS)
            status = ReadInt32(serializer, *id);
    if (status == SC_SUCCESS)
        status = serializer.ReadString(rate.label);
    if (status == SC_SUCCESS)
        status = serializer.ReadUInt8(&rate.decimals);
    if (status == SC_SUCCESS)
        status = serializer.ReadBytes(&rate.value, sizeof rate.value);
    if (status == SC_SUCCESS)
        status = serializer.ReadUInt8(&rate.flag);
    if (status == SC_SUCCESS)
        status = serializer.ReadString(note);
    return status;
}

void TaskContextData::SetDefaultsButNote()
{
    taskId = workerId = cropGroupId = cropProductId = productGroupId = productId = 0;
    rate = TaskDataDisplayRecord();
}

void TaskContextData::Reset()
{
    SetDefaultsButNote();
    note.clear();
}
