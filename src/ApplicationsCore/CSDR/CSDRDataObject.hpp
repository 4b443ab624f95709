#pragma once

#include <cstdint>

#include "CSDR/CSDRIds.hpp"
#include "CSDR/Conditions.hpp"
#include "CSDR/Equipment.hpp"
#include "CSDR/Resources.hpp"
#include "IPC/IPCCommonDataObject.hpp"

// The current selections as the current setup data task publishes them, in
// three groups, with a flag per group saying whether it changed since the
// previous publish and a code saying why this one happened. Read through
// CSDRDataObjectReader, written through CSDRDataObjectWriter.
class CSDRDataObject : public IPCCommonDataObject {
public:
    CSDRDataObject();
    explicit CSDRDataObject(IPCDataObjectManager* owner);
    // A copy of the object the update message names, when it is one of these.
    explicit CSDRDataObject(const std::uint8_t* updateMessage);
    CSDRDataObject(const CSDRDataObject& other);
    ~CSDRDataObject() override;
    CSDRDataObject& operator=(const CSDRDataObject&) = delete;

    // The update message (64 bytes, key at 20, this copy at 24) and every
    // group back to its defaults, flags and reason 0. Run each time the
    // manager makes this copy the working one.
    void PrepareUpdateMessage() override;
    // The published content of other; not the implement type names, the
    // type values of implements 2 and 3, the flags or the reason. Nothing
    // for null.
    void CopyFrom(const CSDRDataObject* other);
    void ResetAndCopyFrom(const CSDRDataObject* other);

    std::uint32_t GetId() const { return MT_COMMON_SETUP_DATA_OBJECT; }
    std::uint32_t GetMessageType() const override { return MT_COMMON_SETUP_DATA_OBJECT; }
    std::uint32_t GetObjectSize() const override { return sizeof(CSDRDataObject); }
    std::uint32_t GetUpdateSize() const override { return sizeof(CSDRDataObject); }

private:
    friend class CSDRDataObjectReader;
    friend class CSDRDataObjectWriter;

    void ResetEquipment();

    Resources m_resources;
    Conditions m_conditions;
    Equipment m_equipment;
    std::uint8_t m_changeInResources = 0;
    std::uint8_t m_changeInConditions = 0;
    std::uint8_t m_changeInEquipment = 0;
    std::int32_t m_reasonForPublish = 0;
};
