#include "BSCMessages/BSCMessages.hpp"

#include <algorithm>
#include <cstring>

#include "IPC/IPCSerialize.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/VariableNumberIPCHelper.hpp"

namespace {

// Each step runs only while the ones before it succeeded.
class Chain {
public:
    template <typename F> Chain& Then(F&& step)
    {
        if (m_status == SC_SUCCESS)
            m_status = step();
        return *this;
    }
    std::uint32_t Status() const { return m_status; }

private:
    std::uint32_t m_status = SC_SUCCESS;
};

std::uint32_t Write(IPCSerialize& out, std::uint8_t value) { return out.WriteBytes(&value, 1); }

std::size_t StatusCount(const BSCImplementSlot& slot)
{
    return std::min<std::size_t>(slot.sectionCount, BSC_MAX_SECTIONS);
}

}  // namespace

std::uint32_t BSCSerializeDiagnostics(const BSCDiagnosticsRecord& record, IPCSerialize& out)
{
    Chain chain;
    chain.Then([&] { return Write(out, record.valid); });
    for (const BSCImplementSlot& slot : record.slots) {
        chain.Then([&] { return Write(out, slot.equipmentType); })
            .Then([&] { return Write(out, slot.subType); })
            .Then([&] { return Write(out, slot.capable); })
            .Then([&] { return Write(out, slot.reserved); })
            .Then([&] { return Write(out, slot.sectionCount); });
    }
    chain.Then([&] { return Write(out, record.boundaryCount); })
        .Then([&] { return VariableNumberIPCHelper::SerializeByPointer(&out, record.distance); })
        .Then([&] { return out.WriteUInt32(record.taskState); })
        .Then([&] { return Write(out, record.coveredPercent); });
    for (std::size_t s = 0; s < BSC_IMPLEMENT_SLOTS; ++s)
        chain.Then([&] { return out.WriteBytes(record.status[s].data(), StatusCount(record.slots[s])); });
    return chain.Status();
}

std::uint32_t BSCReadDiagnostics(IPCSerialize& in, BSCDiagnosticsRecord& record)
{
    Chain chain;
    chain.Then([&] { return in.ReadUInt8(&record.valid); });
    for (BSCImplementSlot& slot : record.slots) {
        chain.Then([&] { return in.ReadUInt8(&slot.equipmentType); })
            .Then([&] { return in.ReadUInt8(&slot.subType); })
            .Then([&] { return in.ReadUInt8(&slot.capable); })
            .Then([&] { return in.ReadUInt8(&slot.reserved); })
            .Then([&] { return in.ReadUInt8(&slot.sectionCount); });
    }
    chain.Then([&] { return in.ReadUInt8(&record.boundaryCount); })
        .Then([&] { return VariableNumberIPCHelper::DeserializeByPointer(&in, &record.distance); })
        .Then([&] { return in.ReadUInt32(&record.taskState); })
        .Then([&] { return in.ReadUInt8(&record.coveredPercent); });
    for (std::size_t s = 0; s < BSC_IMPLEMENT_SLOTS; ++s) {
        record.status[s].fill(0);
        chain.Then([&] { return in.ReadBytes(record.status[s].data(), StatusCount(record.slots[s])); });
    }
    return chain.Status();
}

std::uint32_t BSCBuildDiagnosticsMessage(const BSCDiagnosticsRecord& record,
                                         std::array<std::uint8_t, BSC_DIAGNOSTICS_MESSAGE_SIZE>& message)
{
    message.fill(0);
    const std::uint32_t type = MT_BSC_DIAGNOSTICS;
    const std::uint32_t length = BSC_DIAGNOSTICS_MESSAGE_SIZE;
    std::memcpy(message.data(), &type, 4);
    std::memcpy(message.data() + 4, &length, 4);
    IPCSerialize out(message.data() + BSC_DIAGNOSTICS_AREA_AT, BSC_DIAGNOSTICS_AREA_SIZE);
    return BSCSerializeDiagnostics(record, out);
}

std::uint32_t BSCReadDiagnosticsMessage(const std::uint8_t* message, std::size_t size, BSCDiagnosticsRecord& record)
{
    if (message == nullptr || size < BSC_DIAGNOSTICS_MESSAGE_SIZE)
        return SC_FAIL;
    std::uint32_t type = 0;
    std::memcpy(&type, message, 4);
    if (type != MT_BSC_DIAGNOSTICS)
        return SC_FAIL;
    // The reader's cursor is read-only in use; it takes a mutable buffer.
    std::array<std::uint8_t, BSC_DIAGNOSTICS_AREA_SIZE> area;
    std::memcpy(area.data(), message + BSC_DIAGNOSTICS_AREA_AT, area.size());
    IPCSerialize in(area.data(), area.size());
    return BSCReadDiagnostics(in, record);
}
