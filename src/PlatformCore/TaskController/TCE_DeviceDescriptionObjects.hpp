#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TaskController/TCE_NameFields.hpp"

class TCE_DeviceConfigurationDescription;
class TCE_DETObject;
class TCE_DVPObject;

// The five kinds of ISO 11783-10 device description object, as stored in
// every object and introduced in the pool's bytes by their labels.
enum TCE_ObjectType : std::int32_t {
    TCE_OBJECT_DVC = 1,
    TCE_OBJECT_DET = 2,
    TCE_OBJECT_DPD = 3,
    TCE_OBJECT_DPT = 4,
    TCE_OBJECT_DVP = 5,
};

// Codes of the check error entries, raised by the objects and the pool.
enum TCE_CheckCode : std::int32_t {
    TCE_CHECK_MISSING_REFERENCE = 1,
    TCE_CHECK_MISSING_PARENT = 2,
    TCE_CHECK_INVALID_OBJECT_ID = 3,
    TCE_CHECK_DESIGNATOR_TOO_LONG = 4,
    TCE_CHECK_SOFTWARE_VERSION_TOO_LONG = 5,
    TCE_CHECK_SERIAL_NUMBER_TOO_LONG = 6,
    TCE_CHECK_INVALID_ELEMENT_TYPE = 9,
    TCE_CHECK_INVALID_ELEMENT_NUMBER = 10,
    TCE_CHECK_INVALID_PARENT = 11,
    TCE_CHECK_WRONG_OBJECT_KIND = 12,
    TCE_CHECK_BROKEN_PARENT_CHAIN = 13,
    TCE_CHECK_TOO_MANY_DECIMALS = 14,
    TCE_CHECK_SECOND_DEVICE = 15,
    TCE_CHECK_SECOND_DEVICE_ELEMENT = 16,
    TCE_CHECK_DUPLICATE_ELEMENT_NUMBER = 17,
    TCE_CHECK_NO_DEVICE = 18,
    // A device element that lists itself or one of its parents as its child.
    TCE_CHECK_CHILD_IS_ANCESTOR = 19,
    // A record with a label of no known object type.
    TCE_CHECK_UNKNOWN_OBJECT_TYPE = 20,
};

constexpr std::uint16_t TCE_NO_OBJECT_ID = 0xFFFF;
constexpr std::size_t TCE_MAX_TEXT_LENGTH = 32;
constexpr std::uint16_t TCE_MAX_ELEMENT_NUMBER = 4095;
// Element type 1 is the device itself.
constexpr std::uint32_t TCE_ELEMENT_TYPE_DEVICE = 1;

// Bytes a working set transfers. While bytes arrive, position is where the
// next transfer goes; while parsing, where the next field is read.
struct TCE_TransferBuffer {
    std::unique_ptr<std::uint8_t[]> data;
    std::uint32_t filled = 0;
    std::uint32_t free = 0;
    std::uint32_t position = 0;
};

struct TCE_CheckError {
    std::int32_t code;
    std::uint16_t parentId;
    std::uint16_t objectId;
    bool operator==(const TCE_CheckError&) const = default;
};
using TCE_CheckErrorList = std::vector<TCE_CheckError>;

class TCE_DeviceDescriptionObjectBase {
public:
    explicit TCE_DeviceDescriptionObjectBase(std::int32_t type) : m_objectType(type) {}
    virtual ~TCE_DeviceDescriptionObjectBase() = default;

    // Reads the record that follows the label; 0 when it was whole, 1 when
    // the data ended first (the fields read so far keep their values).
    virtual int Parse(TCE_TransferBuffer& buffer) = 0;
    virtual bool Validate(TCE_CheckErrorList& errors, std::uint16_t parentId);
    virtual bool ResolveReferences(TCE_DeviceConfigurationDescription& pool, TCE_CheckErrorList& errors,
                                   std::uint16_t parentId) = 0;
    // Forgets every resolved pointer and the validated mark, so that the next
    // check starts from the ids alone: objects may have been replaced since.
    virtual void ResetReferences() { m_validated = 0; }
    // A copy with the same ids and no resolved pointers, for a pool that
    // outlives the one it was taken from.
    virtual std::unique_ptr<TCE_DeviceDescriptionObjectBase> Clone() const = 0;

    std::int32_t GetObjectType() const { return m_objectType; }
    std::uint16_t GetObjectId() const { return m_objectId; }
    bool IsValidated() const { return m_validated != 0; }
    std::string GetDesignator() const { return m_designator; }
    void SetDesignator(const std::string& designator) { m_designator = designator; }
    // The designator (at most 32 characters) in one of 256 buffers used in
    // turn: log entries are formatted long after they are made, possibly when
    // the object is gone, so they need text that stays put for a while.
    const char* GetDesignatorText() const;
    void AddError(TCE_CheckErrorList& errors, std::int32_t code, std::uint16_t parentId) const;

protected:
    static int ReadBytes(TCE_TransferBuffer& buffer, void* destination, std::uint32_t count);
    static int ReadString(TCE_TransferBuffer& buffer, std::string& text, std::uint32_t count);
    // A length byte and that many characters; a missing length counts as 0.
    static int ReadCountedString(TCE_TransferBuffer& buffer, std::string& text);
    static int ReadU16(TCE_TransferBuffer& buffer, std::uint16_t& value);
    static int ReadU32(TCE_TransferBuffer& buffer, std::uint32_t& value);

    std::uint16_t m_objectId = TCE_NO_OBJECT_ID;
    std::string m_designator;

private:
    std::int32_t m_objectType;
    std::uint8_t m_validated = 0;
};

// Device (DVC).
class TCE_DVCObject : public TCE_DeviceDescriptionObjectBase {
public:
    TCE_DVCObject() : TCE_DeviceDescriptionObjectBase(TCE_OBJECT_DVC) {}
    int Parse(TCE_TransferBuffer& buffer) override;
    bool Validate(TCE_CheckErrorList& errors, std::uint16_t parentId) override;
    bool ResolveReferences(TCE_DeviceConfigurationDescription& pool, TCE_CheckErrorList& errors,
                           std::uint16_t parentId) override;
    void ResetReferences() override;
    std::unique_ptr<TCE_DeviceDescriptionObjectBase> Clone() const override;

    std::string GetSoftwareVersion() const { return m_softwareVersion; }
    std::string GetSerialNumber() const { return m_serialNumber; }
    std::string GetNameText() const { return m_nameText; }
    const TCE_NameFields& GetDeviceNameFields() const { return m_nameFields; }
    std::uint8_t* GetStructureLabel() { return m_structureLabel.data(); }
    const std::uint8_t* GetStructureLabel() const { return m_structureLabel.data(); }
    std::uint8_t* GetLocalizationLabel() { return m_localizationLabel.data(); }
    const std::uint8_t* GetLocalizationLabel() const { return m_localizationLabel.data(); }
    TCE_DETObject* GetDeviceElement() const { return m_deviceElement; }
    void SetDeviceElement(TCE_DETObject* element) { m_deviceElement = element; }

private:
    std::string m_softwareVersion;
    TCE_NameFields m_nameFields;
    std::string m_nameText;
    std::string m_serialNumber;
    std::array<std::uint8_t, 7> m_structureLabel{};
    std::array<std::uint8_t, 7> m_localizationLabel{};
    TCE_DETObject* m_deviceElement = nullptr;
};

// Device element (DET).
class TCE_DETObject : public TCE_DeviceDescriptionObjectBase {
public:
    TCE_DETObject() : TCE_DeviceDescriptionObjectBase(TCE_OBJECT_DET) {}
    int Parse(TCE_TransferBuffer& buffer) override;
    bool Validate(TCE_CheckErrorList& errors, std::uint16_t parentId) override;
    bool ResolveReferences(TCE_DeviceConfigurationDescription& pool, TCE_CheckErrorList& errors,
                           std::uint16_t parentId) override;
    void ResetReferences() override;
    std::unique_ptr<TCE_DeviceDescriptionObjectBase> Clone() const override;

    std::uint32_t GetElementType() const { return m_elementType; }
    std::uint16_t GetElementNumber() const { return m_elementNumber; }
    std::uint16_t GetParentObjectId() const { return m_parentObjectId; }
    TCE_DeviceDescriptionObjectBase* GetParentObject() const { return m_parentObject; }
    // The ids as read; kept after resolution, which starts from them each time.
    const std::vector<std::uint16_t>& GetChildObjectIds() const { return m_childObjectIds; }
    const std::vector<TCE_DeviceDescriptionObjectBase*>& GetChildObjects() const { return m_childObjects; }
    std::uint16_t GetChildObjectCount() const { return static_cast<std::uint16_t>(m_childObjects.size()); }
    const std::vector<TCE_DETObject*>& GetChildElements() const { return m_childElements; }
    void AddChildElement(TCE_DETObject* element) { m_childElements.push_back(element); }

private:
    bool ParentChainReachesDevice() const;
    // True for this element and each element on its parent chain.
    bool IsSelfOrAncestor(const TCE_DeviceDescriptionObjectBase* object) const;

    std::uint32_t m_elementType = 0;
    std::uint16_t m_elementNumber = 0;
    std::uint16_t m_parentObjectId = 0;
    TCE_DeviceDescriptionObjectBase* m_parentObject = nullptr;
    std::vector<std::uint16_t> m_childObjectIds;
    std::vector<TCE_DeviceDescriptionObjectBase*> m_childObjects;
    std::vector<TCE_DETObject*> m_childElements;
};

// What DPD and DPT share: a DDI and an optional value presentation.
class TCE_PresentedObject : public TCE_DeviceDescriptionObjectBase {
public:
    using TCE_DeviceDescriptionObjectBase::TCE_DeviceDescriptionObjectBase;
    bool Validate(TCE_CheckErrorList& errors, std::uint16_t parentId) override;
    bool ResolveReferences(TCE_DeviceConfigurationDescription& pool, TCE_CheckErrorList& errors,
                           std::uint16_t parentId) override;
    void ResetReferences() override;

    std::uint16_t GetDDI() const { return m_ddi; }
    std::uint16_t GetPresentationObjectId() const { return m_presentationObjectId; }
    TCE_DVPObject* GetPresentation() const { return m_presentation; }

protected:
    std::uint16_t m_ddi = 0xFFFF;
    std::uint16_t m_presentationObjectId = TCE_NO_OBJECT_ID;
    TCE_DVPObject* m_presentation = nullptr;
};

// Device process data (DPD).
class TCE_DPDObject : public TCE_PresentedObject {
public:
    TCE_DPDObject() : TCE_PresentedObject(TCE_OBJECT_DPD) {}
    int Parse(TCE_TransferBuffer& buffer) override;
    std::unique_ptr<TCE_DeviceDescriptionObjectBase> Clone() const override;

    std::uint8_t IsDefaultSetMember() const { return m_defaultSetMember; }
    std::uint8_t IsSettable() const { return m_settable; }
    std::uint8_t HasTimeIntervalTrigger() const { return m_triggerTimeInterval; }
    std::uint8_t HasDistanceIntervalTrigger() const { return m_triggerDistanceInterval; }
    std::uint8_t HasThresholdTrigger() const { return m_triggerThresholdLimits; }
    std::uint8_t HasOnChangeTrigger() const { return m_triggerOnChange; }
    std::uint8_t HasTotalTrigger() const { return m_triggerTotal; }

private:
    std::uint8_t m_defaultSetMember = 0;
    std::uint8_t m_settable = 0;
    std::uint8_t m_triggerTimeInterval = 0;
    std::uint8_t m_triggerDistanceInterval = 0;
    std::uint8_t m_triggerThresholdLimits = 0;
    std::uint8_t m_triggerOnChange = 0;
    std::uint8_t m_triggerTotal = 0;
};

// Device property (DPT).
class TCE_DPTObject : public TCE_PresentedObject {
public:
    TCE_DPTObject() : TCE_PresentedObject(TCE_OBJECT_DPT) {}
    int Parse(TCE_TransferBuffer& buffer) override;
    std::unique_ptr<TCE_DeviceDescriptionObjectBase> Clone() const override;

    std::int32_t GetValue() const { return m_value; }

private:
    std::int32_t m_value = 0;
};

// Device value presentation (DVP).
class TCE_DVPObject : public TCE_DeviceDescriptionObjectBase {
public:
    TCE_DVPObject() : TCE_DeviceDescriptionObjectBase(TCE_OBJECT_DVP) {}
    int Parse(TCE_TransferBuffer& buffer) override;
    bool Validate(TCE_CheckErrorList& errors, std::uint16_t parentId) override;
    bool ResolveReferences(TCE_DeviceConfigurationDescription& pool, TCE_CheckErrorList& errors,
                           std::uint16_t parentId) override;
    std::unique_ptr<TCE_DeviceDescriptionObjectBase> Clone() const override;

    std::int32_t GetOffset() const { return m_offset; }
    float GetScale() const { return m_scale; }
    std::uint8_t GetNumberOfDecimals() const { return m_numberOfDecimals; }

private:
    std::int32_t m_offset = 0;
    float m_scale = 1.0f;
    std::uint8_t m_numberOfDecimals = 0;
};
