#include "TaskController/TCE_ProcessDataMessages.hpp"

#include <cstring>

#include "TaskController/TCE_Bytes.hpp"

namespace {

constexpr int kOk = 0;
constexpr int kShort = 1;
constexpr int kNoData = 2;

// Received process data messages should carry 8 bytes, but nothing guarantees
// it: a peer's short message must not make us read past its end.
int CheckReadable(std::uint32_t length, const std::uint8_t* data, std::uint32_t needed)
{
    if (data == nullptr)
        return kNoData;
    return length < needed ? kShort : kOk;
}

// Byte 0 and 1 of the value-related commands: the command in bits 0-3, the
// 12-bit element number in the rest.
void WriteElementHeader(std::uint8_t* b, std::uint32_t command, std::uint16_t element, std::uint16_t ddi)
{
    b[0] = static_cast<std::uint8_t>(((element & 0x0F) << 4) | (command & 0x0F));
    b[1] = static_cast<std::uint8_t>(element >> 4);
    tce::WriteU16LE(b + 2, ddi);
}

std::uint16_t ReadElementNumber(const std::uint8_t* b)
{
    return static_cast<std::uint16_t>((b[1] << 4) | (b[0] >> 4));
}

// An answer whose bytes after the first two are all "not available".
void WriteShortAnswer(std::uint8_t* b, std::uint8_t first, std::uint32_t second)
{
    std::memset(b, 0xFF, TCE_PDM_LENGTH);
    b[0] = first;
    b[1] = static_cast<std::uint8_t>(second);
}

} // namespace

// --- status ---

int TCE_PDM_TaskControllerStatus::Parse(std::uint32_t length, const std::uint8_t* data)
{
    if (const int r = CheckReadable(length, data, 5); r != kOk)
        return r;
    m_taskActive = data[4] & 0x01;
    return kOk;
}

int TCE_PDM_TaskControllerStatus::Build(std::uint8_t* b)
{
    if (b == nullptr)
        return kNoData;
    b[0] = 0xF0 | TCE_CMD_TASK_CONTROLLER_STATUS;
    b[1] = 0xFF;
    b[2] = 0xFF;
    b[3] = 0xFF;
    b[4] = static_cast<std::uint8_t>((m_taskActive != 0 ? 0x01 : 0) | (m_busySaving != 0 ? 0x02 : 0) |
                                     (m_busyReading != 0 ? 0x04 : 0) | (m_busyExecuting != 0 ? 0x08 : 0) |
                                     (m_outOfMemory != 0 ? 0x80 : 0));
    b[5] = m_clientAddress;
    b[6] = m_command;
    b[7] = 0x00;
    m_changed = 0;
    return kOk;
}

template <typename T, typename V>
void TCE_PDM_TaskControllerStatus::Change(T& field, V value)
{
    const T v = static_cast<T>(value);
    if (field != v) {
        field = v;
        m_changed = 1;
    }
}

void TCE_PDM_TaskControllerStatus::SetTaskActive(int active)
{
    Change(m_taskActive, active);
}

void TCE_PDM_TaskControllerStatus::SetBusySaving(std::uint8_t busy)
{
    Change(m_busySaving, busy);
}

void TCE_PDM_TaskControllerStatus::SetBusyReading(std::uint8_t busy)
{
    Change(m_busyReading, busy);
}

void TCE_PDM_TaskControllerStatus::SetExecutingCommand(std::uint8_t busy, std::uint8_t clientAddress,
                                                       std::uint8_t command)
{
    Change(m_busyExecuting, busy);
    Change(m_clientAddress, clientAddress);
    Change(m_command, command);
}

void TCE_PDM_TaskControllerStatus::SetOutOfMemory(std::uint8_t outOfMemory)
{
    Change(m_outOfMemory, outOfMemory);
}

// --- value and negative acknowledge ---

int TCE_PDM_DDIValue::Parse(std::uint32_t length, const std::uint8_t* data)
{
    if (const int r = CheckReadable(length, data, 8); r != kOk)
        return r;
    m_elementNumber = ReadElementNumber(data);
    m_ddi = tce::ReadU16LE(data + 2);
    m_value = static_cast<std::int32_t>(tce::ReadU32LE(data + 4));
    return kOk;
}

int TCE_PDM_DDIValue::Build(std::uint8_t* b)
{
    if (b == nullptr)
        return kNoData;
    WriteElementHeader(b, TCE_CMD_VALUE, m_elementNumber, m_ddi);
    tce::WriteU32LE(b + 4, static_cast<std::uint32_t>(m_value));
    return kOk;
}

int TCE_PDM_PDNACK::Parse(std::uint32_t length, const std::uint8_t* data)
{
    if (const int r = CheckReadable(length, data, 5); r != kOk)
        return r;
    m_elementNumber = ReadElementNumber(data);
    m_ddi = tce::ReadU16LE(data + 2);
    m_errorCodes = data[4];
    return kOk;
}

int TCE_PDM_PDNACK::Build(std::uint8_t* b)
{
    if (b == nullptr)
        return kNoData;
    WriteElementHeader(b, TCE_CMD_PROCESS_DATA_NACK, m_elementNumber, m_ddi);
    b[4] = static_cast<std::uint8_t>(m_errorCodes);
    b[5] = 0xFF;
    b[6] = 0xFF;
    b[7] = 0xFF;
    return kOk;
}

// --- labels ---

template <std::uint8_t AnswerByte, bool ReadsLabel>
int TCE_PDM_Label<AnswerByte, ReadsLabel>::Parse(std::uint32_t length, const std::uint8_t* data)
{
    if constexpr (ReadsLabel) {
        // A request without data keeps the label as it is.
        if (data == nullptr)
            return kOk;
        if (length < 1 + TCE_LABEL_LENGTH)
            return kShort;
        std::memcpy(m_label.data(), data + 1, TCE_LABEL_LENGTH);
    } else {
        (void)length;
        (void)data;
    }
    return kOk;
}

template <std::uint8_t AnswerByte, bool ReadsLabel>
int TCE_PDM_Label<AnswerByte, ReadsLabel>::Build(std::uint8_t* b)
{
    if (b == nullptr)
        return kNoData;
    b[0] = AnswerByte;
    std::memcpy(b + 1, m_label.data(), TCE_LABEL_LENGTH);
    return kOk;
}

template <std::uint8_t AnswerByte, bool ReadsLabel>
void TCE_PDM_Label<AnswerByte, ReadsLabel>::SetLabel(const std::uint8_t* label)
{
    if (label != nullptr)
        std::memcpy(m_label.data(), label, TCE_LABEL_LENGTH);
}

template class TCE_PDM_Label<TCE_DD_STRUCTURE_LABEL, true>;
template class TCE_PDM_Label<TCE_DD_LOCALIZATION_LABEL, false>;

// --- object pool transfer, deletion, activation ---

int TCE_PDM_ObjectPoolTransferRequest::Parse(std::uint32_t length, const std::uint8_t* data)
{
    if (const int r = CheckReadable(length, data, 5); r != kOk)
        return r;
    m_requestedSize = tce::ReadU32LE(data + 1);
    return kOk;
}

int TCE_PDM_ObjectPoolTransferRequest::Build(std::uint8_t* b)
{
    if (b == nullptr)
        return kNoData;
    WriteShortAnswer(b, TCE_DD_OBJECT_POOL_TRANSFER_RESPONSE, m_response);
    return kOk;
}

int TCE_PDM_ObjectPoolTransfer::Parse(std::uint32_t length, const std::uint8_t* data)
{
    if (const int r = CheckReadable(length, data, 1); r != kOk)
        return r;
    m_poolData = data + 1;
    m_poolDataLength = length - 1;
    return kOk;
}

int TCE_PDM_ObjectPoolTransfer::Build(std::uint8_t* b)
{
    if (b == nullptr)
        return kNoData;
    b[0] = TCE_DD_OBJECT_POOL_TRANSFER_ANSWER;
    b[1] = m_response;
    tce::WriteU32LE(b + 2, m_poolDataLength);
    b[6] = 0xFF;
    b[7] = 0xFF;
    return kOk;
}

int TCE_PDM_Version::Parse(std::uint32_t, const std::uint8_t*)
{
    return kOk;
}

int TCE_PDM_Version::Build(std::uint8_t* b)
{
    if (b == nullptr)
        return kNoData;
    WriteShortAnswer(b, 0x10, 2);
    return kOk;
}

int TCE_PDM_ObjectPoolDelete::Parse(std::uint32_t, const std::uint8_t*)
{
    return kOk;
}

int TCE_PDM_ObjectPoolDelete::Build(std::uint8_t* b)
{
    if (b == nullptr)
        return kNoData;
    WriteShortAnswer(b, TCE_DD_DELETE_OBJECT_POOL_RESPONSE, m_response);
    return kOk;
}

int TCE_PDM_ChangeDesignator::Parse(std::uint32_t length, const std::uint8_t* data)
{
    if (const int r = CheckReadable(length, data, 4); r != kOk)
        return r;
    const std::uint32_t n = data[3];
    if (length < n + 4)
        return kShort;
    m_objectId = tce::ReadU16LE(data + 1);
    m_designator.append(reinterpret_cast<const char*>(data + 4), n);
    return kOk;
}

int TCE_PDM_ChangeDesignator::Build(std::uint8_t* b)
{
    if (b == nullptr)
        return kNoData;
    std::memset(b, 0xFF, TCE_PDM_LENGTH);
    b[0] = TCE_DD_CHANGE_DESIGNATOR_RESPONSE;
    tce::WriteU16LE(b + 1, m_objectId);
    b[3] = static_cast<std::uint8_t>(m_errorCodes);
    return kOk;
}

int TCE_PDM_DDIValueRequest::Parse(std::uint32_t, const std::uint8_t*)
{
    return kOk;
}

int TCE_PDM_DDIValueRequest::Build(std::uint8_t* b)
{
    if (b == nullptr)
        return kNoData;
    WriteElementHeader(b, m_command, m_elementNumber, m_ddi);
    tce::WriteU32LE(b + 4, m_command == TCE_CMD_REQUEST_VALUE ? 0xFFFFFFFFu : m_value);
    return kOk;
}

int TCE_PDM_ObjectPoolActivation::Parse(std::uint32_t, const std::uint8_t*)
{
    return kOk;
}

int TCE_PDM_ObjectPoolActivation::Build(std::uint8_t* b)
{
    if (b == nullptr)
        return kNoData;
    b[0] = TCE_DD_OBJECT_POOL_ACTIVATE_RESPONSE;
    b[1] = static_cast<std::uint8_t>(m_activationErrorCodes);
    tce::WriteU16LE(b + 2, m_parentObjectId);
    tce::WriteU16LE(b + 4, m_faultingObjectId);
    b[6] = static_cast<std::uint8_t>(m_objectPoolErrorCodes);
    b[7] = 0xFF;
    return kOk;
}
