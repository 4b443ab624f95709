#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "TaskController/TCE_DeviceDescriptionObjects.hpp"

// The most bytes one working set may have announced and not yet had parsed:
// the largest object-pool transfer the task controller receives.
constexpr std::uint32_t TCE_MAX_TRANSFER_BYTES = 0xFFFFF;

// The device descriptor object pool of one working set: the transferred bytes
// until activation, then the objects, checked and looked up by id and element
// number. No lock of its own: the engine changes it under its working-set lock.
class TCE_DeviceConfigurationDescription {
public:
    TCE_DeviceConfigurationDescription() = default;
    virtual ~TCE_DeviceConfigurationDescription();
    TCE_DeviceConfigurationDescription(const TCE_DeviceConfigurationDescription&) = delete;
    TCE_DeviceConfigurationDescription& operator=(const TCE_DeviceConfigurationDescription&) = delete;

    // A new buffer of `size` bytes for the transfers that follow. 1 without
    // allocating when the bytes announced and not yet parsed would exceed
    // TCE_MAX_TRANSFER_BYTES or memory runs out.
    int AllocateTransferBuffer(std::uint32_t size);
    // 1 without a buffer or when the bytes do not fit in its rest; 2 for null
    // data or none; 0 when stored.
    int AppendTransferData(std::uint32_t length, const std::uint8_t* data);
    // Turns every transfer buffer into objects and frees the buffers. 1 when
    // a record was cut short (the objects before it stay).
    int Parse();
    // Resolves references afresh and runs the checks; true when the pool may
    // be activated. A transfer that held two device objects, or a record of
    // an unknown kind, fails it until the pool is cleared. The errors are appended in the order they are found.
    bool Validate(TCE_CheckErrorList& errors);
    int Clear();
    // The objects copied without the transfer buffers, unchecked: the copy
    // needs its own Validate to resolve references among its own objects.
    std::unique_ptr<TCE_DeviceConfigurationDescription> CopyObjects() const;

    bool IsEmpty() const { return m_objects.empty(); }
    TCE_DeviceDescriptionObjectBase* FindObject(std::uint16_t objectId) const;
    TCE_DeviceDescriptionObjectBase* FindObjectOfType(std::uint16_t objectId, std::int32_t type) const;
    TCE_DVCObject* GetDeviceObject() const;
    TCE_DETObject* GetElementObject(std::uint16_t objectId) const;
    TCE_DPDObject* GetProcessDataObject(std::uint16_t objectId) const;
    TCE_DPTObject* GetPropertyObject(std::uint16_t objectId) const;
    TCE_DVPObject* GetValuePresentationObject(std::uint16_t objectId) const;
    // Valid after a check.
    TCE_DETObject* FindElementByNumber(std::uint16_t elementNumber) const;
    const std::vector<TCE_DETObject*>& GetElementList() const { return m_elementList; }

    std::uint8_t GetDeviceClass() const;
    std::uint8_t GetDeviceFunction() const;
    std::uint16_t GetManufacturerCode() const;
    const std::map<std::uint16_t, std::unique_ptr<TCE_DeviceDescriptionObjectBase>>& GetObjects() const
    {
        return m_objects;
    }

    // The objects, one line each, into "ISO Task Controller Debug Info".
    void Dump() const;

private:
    void FreeTransferBuffers();
    std::uint64_t BytesAwaitingParse() const;

    TCE_TransferBuffer* m_currentBuffer = nullptr;
    std::vector<std::unique_ptr<TCE_TransferBuffer>> m_transferBuffers;
    std::map<std::uint16_t, std::unique_ptr<TCE_DeviceDescriptionObjectBase>> m_objects;
    std::map<std::uint16_t, TCE_DETObject*> m_elementsByNumber;
    std::vector<TCE_DETObject*> m_elementList;
    // Faults of the transferred bytes themselves, reported by the next check.
    TCE_CheckErrorList m_parseErrors;
};
