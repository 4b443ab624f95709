#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "TaskController/TCE_ProcessDataMessageBase.hpp"

// The twelve kinds of ISO 11783-10 process data message the task controller
// reads and writes. Command numbers are those of byte 0, bits 0-3.
enum TCE_PDM_Command : std::uint32_t {
    TCE_CMD_TECHNICAL_CAPABILITIES = 0,
    TCE_CMD_DEVICE_DESCRIPTOR = 1,
    TCE_CMD_REQUEST_VALUE = 2,
    TCE_CMD_VALUE = 3,
    TCE_CMD_MEASUREMENT_TIME_INTERVAL = 4,
    TCE_CMD_MEASUREMENT_DISTANCE_INTERVAL = 5,
    TCE_CMD_MEASUREMENT_MINIMUM_THRESHOLD = 6,
    TCE_CMD_MEASUREMENT_MAXIMUM_THRESHOLD = 7,
    TCE_CMD_MEASUREMENT_CHANGE_THRESHOLD = 8,
    TCE_CMD_PROCESS_DATA_NACK = 13,
    TCE_CMD_TASK_CONTROLLER_STATUS = 14,
    TCE_CMD_WORKING_SET_TASK = 15,
};

// Byte 0 of the device descriptor requests and of their answers.
enum TCE_PDM_DeviceDescriptorByte : std::uint8_t {
    TCE_DD_REQUEST_STRUCTURE_LABEL = 0x01,
    TCE_DD_STRUCTURE_LABEL = 0x11,
    TCE_DD_REQUEST_LOCALIZATION_LABEL = 0x21,
    TCE_DD_LOCALIZATION_LABEL = 0x31,
    TCE_DD_REQUEST_OBJECT_POOL_TRANSFER = 0x41,
    TCE_DD_OBJECT_POOL_TRANSFER_RESPONSE = 0x51,
    TCE_DD_OBJECT_POOL_TRANSFER = 0x61,
    TCE_DD_OBJECT_POOL_TRANSFER_ANSWER = 0x71,
    TCE_DD_OBJECT_POOL_ACTIVATE = 0x81,
    TCE_DD_OBJECT_POOL_ACTIVATE_RESPONSE = 0x91,
    TCE_DD_DELETE_OBJECT_POOL = 0xA1,
    TCE_DD_DELETE_OBJECT_POOL_RESPONSE = 0xB1,
    TCE_DD_CHANGE_DESIGNATOR = 0xC1,
    TCE_DD_CHANGE_DESIGNATOR_RESPONSE = 0xD1,
};

constexpr std::size_t TCE_LABEL_LENGTH = 7;

// Status message (command 14) sent by the task controller; also reads the
// working set task message (command 15), of which only bit 0 of byte 4 counts.
class TCE_PDM_TaskControllerStatus : public TCE_ProcessDataMessageBase {
public:
    int Parse(std::uint32_t length, const std::uint8_t* data) override;
    int GetDataLength() override { return TCE_PDM_LENGTH; }
    int Build(std::uint8_t* buffer) override;

    // Every setter marks the record changed only when a value differs, so
    // that the status goes out early only after a real change.
    void SetTaskActive(int active);
    std::uint32_t GetTaskActive() const { return m_taskActive; }
    void SetBusySaving(std::uint8_t busy);
    void SetBusyReading(std::uint8_t busy);
    void SetExecutingCommand(std::uint8_t busy, std::uint8_t clientAddress, std::uint8_t command);
    void SetOutOfMemory(std::uint8_t outOfMemory);
    std::uint8_t GetOutOfMemory() const { return m_outOfMemory; }
    bool IsChanged() const { return m_changed != 0; }

private:
    template <typename T, typename V>
    void Change(T& field, V value);

    std::uint32_t m_taskActive = 0;
    std::uint8_t m_busySaving = 0;
    std::uint8_t m_busyReading = 0;
    std::uint8_t m_busyExecuting = 0;
    std::uint8_t m_command = 0;
    std::uint8_t m_clientAddress = 0;
    std::uint8_t m_changed = 0;
    std::uint8_t m_outOfMemory = 0;
};

class TCE_PDM_DDIValue : public TCE_ProcessDataMessageBase {
public:
    int Parse(std::uint32_t length, const std::uint8_t* data) override;
    int GetDataLength() override { return TCE_PDM_LENGTH; }
    int Build(std::uint8_t* buffer) override;

    void SetValue(std::int32_t value) { m_value = value; }
    std::int32_t GetValue() const { return m_value; }
    void SetElementNumber(std::uint16_t element) { m_elementNumber = element; }
    std::uint16_t GetElementNumber() const { return m_elementNumber; }
    void SetDDI(std::uint16_t ddi) { m_ddi = ddi; }
    std::uint16_t GetDDI() const { return m_ddi; }

private:
    std::int32_t m_value = 0;
    std::uint16_t m_elementNumber = 0x0FFF;
    std::uint16_t m_ddi = 0xFFFF;
};

class TCE_PDM_PDNACK : public TCE_ProcessDataMessageBase {
public:
    int Parse(std::uint32_t length, const std::uint8_t* data) override;
    int GetDataLength() override { return TCE_PDM_LENGTH; }
    int Build(std::uint8_t* buffer) override;

    void SetErrorCodes(std::uint32_t codes) { m_errorCodes = codes; }
    std::uint32_t GetErrorCodes() const { return m_errorCodes; }
    void SetElementNumber(std::uint16_t element) { m_elementNumber = element; }
    std::uint16_t GetElementNumber() const { return m_elementNumber; }
    void SetDDI(std::uint16_t ddi) { m_ddi = ddi; }
    std::uint16_t GetDDI() const { return m_ddi; }

private:
    std::uint32_t m_errorCodes = 0x21;
    std::uint16_t m_elementNumber = 0xFFFF;
    std::uint16_t m_ddi = 0xFFFF;
};

// The two label answers differ only in their byte 0.
template <std::uint8_t AnswerByte, bool ReadsLabel>
class TCE_PDM_Label : public TCE_ProcessDataMessageBase {
public:
    TCE_PDM_Label() { m_label.fill(0xFF); }
    int Parse(std::uint32_t length, const std::uint8_t* data) override;
    int GetDataLength() override { return TCE_PDM_LENGTH; }
    int Build(std::uint8_t* buffer) override;

    void SetLabel(const std::uint8_t* label);
    std::uint8_t* GetLabel() { return m_label.data(); }

private:
    std::array<std::uint8_t, TCE_LABEL_LENGTH> m_label;
};

// The structure label request's bytes 1-7 are kept: the answer repeats them
// when no stored label replaces them.
class TCE_PDM_StructureLabel : public TCE_PDM_Label<TCE_DD_STRUCTURE_LABEL, true> {};
class TCE_PDM_LocalizationLabel : public TCE_PDM_Label<TCE_DD_LOCALIZATION_LABEL, false> {};

class TCE_PDM_ObjectPoolTransferRequest : public TCE_ProcessDataMessageBase {
public:
    int Parse(std::uint32_t length, const std::uint8_t* data) override;
    int GetDataLength() override { return TCE_PDM_LENGTH; }
    int Build(std::uint8_t* buffer) override;

    void SetResponse(std::uint32_t response) { m_response = response; }
    std::uint32_t GetResponse() const { return m_response; }
    std::uint32_t GetRequestedSize() const { return m_requestedSize; }

private:
    std::uint32_t m_response = 1;
    std::uint32_t m_requestedSize = 0;
};

class TCE_PDM_ObjectPoolTransfer : public TCE_ProcessDataMessageBase {
public:
    int Parse(std::uint32_t length, const std::uint8_t* data) override;
    int GetDataLength() override { return TCE_PDM_LENGTH; }
    int Build(std::uint8_t* buffer) override;

    void SetResponse(std::uint8_t response) { m_response = response; }
    std::uint8_t GetResponse() const { return m_response; }
    // Points into the received message, which must outlive this use.
    const std::uint8_t* GetPoolData() const { return m_poolData; }
    std::uint32_t GetPoolDataLength() const { return m_poolDataLength; }

private:
    const std::uint8_t* m_poolData = nullptr;
    std::uint32_t m_poolDataLength = 0;
    std::uint8_t m_response = 2;
};

class TCE_PDM_Version : public TCE_ProcessDataMessageBase {
public:
    int Parse(std::uint32_t length, const std::uint8_t* data) override;
    int GetDataLength() override { return TCE_PDM_LENGTH; }
    int Build(std::uint8_t* buffer) override;
};

class TCE_PDM_ObjectPoolDelete : public TCE_ProcessDataMessageBase {
public:
    int Parse(std::uint32_t length, const std::uint8_t* data) override;
    int GetDataLength() override { return TCE_PDM_LENGTH; }
    int Build(std::uint8_t* buffer) override;

    void SetResponse(std::uint32_t response) { m_response = response; }
    std::uint32_t GetResponse() const { return m_response; }

private:
    std::uint32_t m_response = 1;
};

class TCE_PDM_ChangeDesignator : public TCE_ProcessDataMessageBase {
public:
    int Parse(std::uint32_t length, const std::uint8_t* data) override;
    int GetDataLength() override { return TCE_PDM_LENGTH; }
    int Build(std::uint8_t* buffer) override;

    std::uint16_t GetObjectId() const { return m_objectId; }
    std::string GetDesignator() const { return m_designator; }
    std::uint8_t GetDesignatorLength() const { return static_cast<std::uint8_t>(m_designator.size()); }
    void SetErrorCodes(std::uint32_t codes) { m_errorCodes = codes; }
    std::uint32_t GetErrorCodes() const { return m_errorCodes; }

private:
    std::string m_designator;
    std::uint16_t m_objectId = 0xFFFF;
    std::uint32_t m_errorCodes = 1;
};

// A value request or one of the measurement commands, sent to a working set.
class TCE_PDM_DDIValueRequest : public TCE_ProcessDataMessageBase {
public:
    int Parse(std::uint32_t length, const std::uint8_t* data) override;
    int GetDataLength() override { return TCE_PDM_LENGTH; }
    int Build(std::uint8_t* buffer) override;

    void SetElementNumber(std::uint16_t element) { m_elementNumber = element; }
    void SetDDI(std::uint16_t ddi) { m_ddi = ddi; }
    void SetRequestValue() { m_command = TCE_CMD_REQUEST_VALUE; }
    void SetTimeInterval(std::uint32_t ms) { SetCommand(TCE_CMD_MEASUREMENT_TIME_INTERVAL, ms); }
    void SetDistanceInterval(std::uint32_t mm) { SetCommand(TCE_CMD_MEASUREMENT_DISTANCE_INTERVAL, mm); }
    void SetThreshold(std::uint32_t value, int maximum)
    {
        SetCommand(maximum != 0 ? TCE_CMD_MEASUREMENT_MAXIMUM_THRESHOLD : TCE_CMD_MEASUREMENT_MINIMUM_THRESHOLD, value);
    }
    void SetChangeThreshold(std::uint32_t value) { SetCommand(TCE_CMD_MEASUREMENT_CHANGE_THRESHOLD, value); }

private:
    void SetCommand(std::uint32_t command, std::uint32_t value)
    {
        m_command = command;
        m_value = value;
    }

    std::uint32_t m_command = TCE_CMD_REQUEST_VALUE;
    std::uint16_t m_elementNumber = 0x0FFF;
    std::uint16_t m_ddi = 0xFFFF;
    std::uint32_t m_value = 0;
};

class TCE_PDM_ObjectPoolActivation : public TCE_ProcessDataMessageBase {
public:
    int Parse(std::uint32_t length, const std::uint8_t* data) override;
    int GetDataLength() override { return TCE_PDM_LENGTH; }
    int Build(std::uint8_t* buffer) override;

    void SetActivationErrorCodes(std::uint32_t codes) { m_activationErrorCodes = codes; }
    std::uint32_t GetActivationErrorCodes() const { return m_activationErrorCodes; }
    void SetParentObjectId(std::uint16_t id) { m_parentObjectId = id; }
    std::uint16_t GetParentObjectId() const { return m_parentObjectId; }
    void SetFaultingObjectId(std::uint16_t id) { m_faultingObjectId = id; }
    std::uint16_t GetFaultingObjectId() const { return m_faultingObjectId; }
    void SetObjectPoolErrorCodes(std::uint32_t codes) { m_objectPoolErrorCodes = codes; }
    std::uint32_t GetObjectPoolErrorCodes() const { return m_objectPoolErrorCodes; }

private:
    std::uint32_t m_activationErrorCodes = 4;
    std::uint16_t m_parentObjectId = 0xFFFF;
    std::uint16_t m_faultingObjectId = 0xFFFF;
    std::uint32_t m_objectPoolErrorCodes = 0;
};
