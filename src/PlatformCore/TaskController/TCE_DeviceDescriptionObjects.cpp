#include "TaskController/TCE_DeviceDescriptionObjects.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <set>

#include "TaskController/TCE_Bytes.hpp"
#include "TaskController/TCE_DeviceConfigurationDescription.hpp"

namespace {

constexpr std::size_t kDesignatorRingSize = 256;

template <typename T>
std::unique_ptr<TCE_DeviceDescriptionObjectBase> CopyWithoutReferences(const T& object)
{
    auto copy = std::make_unique<T>(object);
    copy->ResetReferences();
    return copy;
}

} // namespace

// --- base ---

const char* TCE_DeviceDescriptionObjectBase::GetDesignatorText() const
{
    // Two threads log designators; the index is atomic so that they never
    // write into the same buffer at once (unless 256 texts pass meanwhile).
    static char s_ring[kDesignatorRingSize][TCE_MAX_TEXT_LENGTH + 1];
    static std::atomic<std::uint32_t> s_next{0};
    char* text = s_ring[s_next.fetch_add(1, std::memory_order_relaxed) % kDesignatorRingSize];
    const std::size_t n = std::min(m_designator.size(), TCE_MAX_TEXT_LENGTH);
    std::memcpy(text, m_designator.data(), n);
    text[n] = '\0';
    return text;
}

void TCE_DeviceDescriptionObjectBase::AddError(TCE_CheckErrorList& errors, std::int32_t code,
                                               std::uint16_t parentId) const
{
    errors.push_back(TCE_CheckError{code, parentId, m_objectId});
}

bool TCE_DeviceDescriptionObjectBase::Validate(TCE_CheckErrorList& errors, std::uint16_t parentId)
{
    m_validated = 1;
    bool ok = true;
    const bool idValid = m_objectType == TCE_OBJECT_DVC ? m_objectId == 0
                                                        : m_objectId != 0 && m_objectId != TCE_NO_OBJECT_ID;
    if (!idValid) {
        AddError(errors, TCE_CHECK_INVALID_OBJECT_ID, parentId);
        ok = false;
    }
    if (m_designator.size() > TCE_MAX_TEXT_LENGTH) {
        AddError(errors, TCE_CHECK_DESIGNATOR_TOO_LONG, parentId);
        ok = false;
    }
    return ok;
}

int TCE_DeviceDescriptionObjectBase::ReadBytes(TCE_TransferBuffer& buffer, void* destination, std::uint32_t count)
{
    if (buffer.position > buffer.filled || buffer.filled - buffer.position < count) {
        buffer.position = buffer.filled;
        return 1;
    }
    if (count != 0)
        std::memcpy(destination, buffer.data.get() + buffer.position, count);
    buffer.position += count;
    return 0;
}

int TCE_DeviceDescriptionObjectBase::ReadString(TCE_TransferBuffer& buffer, std::string& text, std::uint32_t count)
{
    if (buffer.position > buffer.filled || buffer.filled - buffer.position < count) {
        buffer.position = buffer.filled;
        return 1;
    }
    text.append(reinterpret_cast<const char*>(buffer.data.get() + buffer.position), count);
    buffer.position += count;
    return 0;
}

int TCE_DeviceDescriptionObjectBase::ReadCountedString(TCE_TransferBuffer& buffer, std::string& text)
{
    std::uint8_t length = 0;
    const int r = ReadBytes(buffer, &length, 1);
    return r | ReadString(buffer, text, length);
}

int TCE_DeviceDescriptionObjectBase::ReadU16(TCE_TransferBuffer& buffer, std::uint16_t& value)
{
    std::uint8_t bytes[2];
    if (ReadBytes(buffer, bytes, sizeof bytes) != 0)
        return 1;
    value = tce::ReadU16LE(bytes);
    return 0;
}

int TCE_DeviceDescriptionObjectBase::ReadU32(TCE_TransferBuffer& buffer, std::uint32_t& value)
{
    std::uint8_t bytes[4];
    if (ReadBytes(buffer, bytes, sizeof bytes) != 0)
        return 1;
    value = tce::ReadU32LE(bytes);
    return 0;
}

// --- DVC ---

int TCE_DVCObject::Parse(TCE_TransferBuffer& buffer)
{
    int r = ReadU16(buffer, m_objectId);
    r |= ReadCountedString(buffer, m_designator);
    r |= ReadCountedString(buffer, m_softwareVersion);
    std::uint8_t name[8];
    if (ReadBytes(buffer, name, sizeof name) == 0) {
        m_nameFields = TCE_DecodeNameFields(name);
        m_nameText = TCE_NameText(name);
    } else {
        r = 1;
    }
    r |= ReadCountedString(buffer, m_serialNumber);
    r |= ReadBytes(buffer, m_structureLabel.data(), static_cast<std::uint32_t>(m_structureLabel.size()));
    r |= ReadBytes(buffer, m_localizationLabel.data(), static_cast<std::uint32_t>(m_localizationLabel.size()));
    return r;
}

bool TCE_DVCObject::Validate(TCE_CheckErrorList& errors, std::uint16_t)
{
    bool ok = TCE_DeviceDescriptionObjectBase::Validate(errors, TCE_NO_OBJECT_ID);
    if (m_softwareVersion.size() > TCE_MAX_TEXT_LENGTH) {
        AddError(errors, TCE_CHECK_SOFTWARE_VERSION_TOO_LONG, TCE_NO_OBJECT_ID);
        ok = false;
    }
    if (m_serialNumber.size() > TCE_MAX_TEXT_LENGTH) {
        AddError(errors, TCE_CHECK_SERIAL_NUMBER_TOO_LONG, TCE_NO_OBJECT_ID);
        ok = false;
    }
    return ok;
}

bool TCE_DVCObject::ResolveReferences(TCE_DeviceConfigurationDescription&, TCE_CheckErrorList&, std::uint16_t)
{
    return true;
}

void TCE_DVCObject::ResetReferences()
{
    TCE_DeviceDescriptionObjectBase::ResetReferences();
    m_deviceElement = nullptr;
}

std::unique_ptr<TCE_DeviceDescriptionObjectBase> TCE_DVCObject::Clone() const
{
    return CopyWithoutReferences(*this);
}

// --- DET ---

int TCE_DETObject::Parse(TCE_TransferBuffer& buffer)
{
    int r = ReadU16(buffer, m_objectId);
    std::uint8_t type = 0;
    if (ReadBytes(buffer, &type, 1) == 0)
        m_elementType = type;
    else
        r = 1;
    r |= ReadCountedString(buffer, m_designator);
    r |= ReadU16(buffer, m_elementNumber);
    r |= ReadU16(buffer, m_parentObjectId);
    std::uint16_t count = 0;
    r |= ReadU16(buffer, count);
    // The count is the peer's word; the ids are taken only as far as the
    // data holds them.
    for (std::uint16_t i = 0; i < count && r == 0; ++i) {
        std::uint16_t id = 0;
        r |= ReadU16(buffer, id);
        if (r == 0)
            m_childObjectIds.push_back(id);
    }
    return r;
}

bool TCE_DETObject::ResolveReferences(TCE_DeviceConfigurationDescription& pool, TCE_CheckErrorList& errors,
                                      std::uint16_t)
{
    bool ok = true;
    for (const std::uint16_t id : m_childObjectIds) {
        if (TCE_DeviceDescriptionObjectBase* child = pool.FindObject(id)) {
            m_childObjects.push_back(child);
        } else {
            AddError(errors, TCE_CHECK_MISSING_REFERENCE, m_parentObjectId);
            ok = false;
        }
    }
    TCE_DeviceDescriptionObjectBase* parent = pool.FindObject(m_parentObjectId);
    if (parent == nullptr) {
        AddError(errors, TCE_CHECK_MISSING_PARENT, m_parentObjectId);
        return false;
    }
    m_parentObject = parent;
    if (parent->GetObjectType() == TCE_OBJECT_DET)
        static_cast<TCE_DETObject*>(parent)->AddChildElement(this);
    else if (parent->GetObjectType() == TCE_OBJECT_DVC)
        static_cast<TCE_DVCObject*>(parent)->SetDeviceElement(this);
    return ok;
}

void TCE_DETObject::ResetReferences()
{
    TCE_DeviceDescriptionObjectBase::ResetReferences();
    m_parentObject = nullptr;
    m_childObjects.clear();
    m_childElements.clear();
}

std::unique_ptr<TCE_DeviceDescriptionObjectBase> TCE_DETObject::Clone() const
{
    return CopyWithoutReferences(*this);
}

bool TCE_DETObject::ParentChainReachesDevice() const
{
    std::set<std::uint16_t> seen;
    for (const TCE_DeviceDescriptionObjectBase* at = m_parentObject; at != nullptr;) {
        if (at->GetObjectType() == TCE_OBJECT_DVC)
            return true;
        if (at->GetObjectType() != TCE_OBJECT_DET || !seen.insert(at->GetObjectId()).second)
            return false;
        at = static_cast<const TCE_DETObject*>(at)->GetParentObject();
    }
    return false;
}

bool TCE_DETObject::IsSelfOrAncestor(const TCE_DeviceDescriptionObjectBase* object) const
{
    std::set<std::uint16_t> seen;
    for (const TCE_DeviceDescriptionObjectBase* at = this; at != nullptr && at->GetObjectType() == TCE_OBJECT_DET;) {
        if (at == object)
            return true;
        if (!seen.insert(at->GetObjectId()).second)
            return false;
        at = static_cast<const TCE_DETObject*>(at)->GetParentObject();
    }
    return false;
}

bool TCE_DETObject::Validate(TCE_CheckErrorList& errors, std::uint16_t)
{
    bool ok = TCE_DeviceDescriptionObjectBase::Validate(errors, m_parentObjectId);
    if (m_elementType == 0 || m_elementType > 7) {
        AddError(errors, TCE_CHECK_INVALID_ELEMENT_TYPE, m_parentObjectId);
        ok = false;
    }
    if (m_elementNumber > TCE_MAX_ELEMENT_NUMBER) {
        AddError(errors, TCE_CHECK_INVALID_ELEMENT_NUMBER, m_parentObjectId);
        ok = false;
    }
    if (m_parentObject != nullptr) {
        const std::int32_t parentType = m_parentObject->GetObjectType();
        const bool parentFits = parentType == TCE_OBJECT_DET ||
                                (parentType == TCE_OBJECT_DVC && m_elementType == TCE_ELEMENT_TYPE_DEVICE);
        if (!parentFits) {
            AddError(errors, TCE_CHECK_INVALID_PARENT, m_parentObjectId);
            ok = false;
        }
        if (!ParentChainReachesDevice()) {
            AddError(errors, TCE_CHECK_BROKEN_PARENT_CHAIN, m_parentObjectId);
            ok = false;
        }
    }
    // The element tree must stay a tree: walking down from here must never
    // come back to this element or above it.
    for (const TCE_DeviceDescriptionObjectBase* child : m_childObjects) {
        if (child->GetObjectType() == TCE_OBJECT_DET && IsSelfOrAncestor(child)) {
            AddError(errors, TCE_CHECK_CHILD_IS_ANCESTOR, m_parentObjectId);
            ok = false;
            break;
        }
    }
    for (TCE_DeviceDescriptionObjectBase* child : m_childObjects) {
        if (!ok)
            break;
        if (child->IsValidated())
            continue;
        bool childOk = child->Validate(errors, m_objectId);
        const std::int32_t type = child->GetObjectType();
        if (type != TCE_OBJECT_DET && type != TCE_OBJECT_DPD && type != TCE_OBJECT_DPT) {
            AddError(errors, TCE_CHECK_WRONG_OBJECT_KIND, m_parentObjectId);
            childOk = false;
        }
        ok = childOk;
    }
    return ok;
}

// --- DPD and DPT ---

bool TCE_PresentedObject::ResolveReferences(TCE_DeviceConfigurationDescription& pool, TCE_CheckErrorList& errors,
                                            std::uint16_t parentId)
{
    if (m_presentationObjectId == TCE_NO_OBJECT_ID)
        return true;
    TCE_DeviceDescriptionObjectBase* found = pool.FindObject(m_presentationObjectId);
    if (found == nullptr) {
        AddError(errors, TCE_CHECK_MISSING_REFERENCE, parentId);
        return false;
    }
    if (found->GetObjectType() != TCE_OBJECT_DVP) {
        AddError(errors, TCE_CHECK_WRONG_OBJECT_KIND, parentId);
        return false;
    }
    m_presentation = static_cast<TCE_DVPObject*>(found);
    return true;
}

bool TCE_PresentedObject::Validate(TCE_CheckErrorList& errors, std::uint16_t parentId)
{
    bool ok = TCE_DeviceDescriptionObjectBase::Validate(errors, parentId);
    if (m_presentation != nullptr && !m_presentation->Validate(errors, m_objectId))
        ok = false;
    return ok;
}

void TCE_PresentedObject::ResetReferences()
{
    TCE_DeviceDescriptionObjectBase::ResetReferences();
    m_presentation = nullptr;
}

int TCE_DPDObject::Parse(TCE_TransferBuffer& buffer)
{
    int r = ReadU16(buffer, m_objectId);
    r |= ReadU16(buffer, m_ddi);
    std::uint8_t properties = 0;
    std::uint8_t triggers = 0;
    r |= ReadBytes(buffer, &properties, 1);
    r |= ReadBytes(buffer, &triggers, 1);
    m_defaultSetMember = properties & 0x01;
    m_settable = (properties >> 1) & 0x01;
    m_triggerTimeInterval = triggers & 0x01;
    m_triggerDistanceInterval = (triggers >> 1) & 0x01;
    m_triggerThresholdLimits = (triggers >> 2) & 0x01;
    m_triggerOnChange = (triggers >> 3) & 0x01;
    m_triggerTotal = (triggers >> 4) & 0x01;
    r |= ReadCountedString(buffer, m_designator);
    r |= ReadU16(buffer, m_presentationObjectId);
    return r;
}

std::unique_ptr<TCE_DeviceDescriptionObjectBase> TCE_DPDObject::Clone() const
{
    return CopyWithoutReferences(*this);
}

int TCE_DPTObject::Parse(TCE_TransferBuffer& buffer)
{
    int r = ReadU16(buffer, m_objectId);
    r |= ReadU16(buffer, m_ddi);
    std::uint32_t value = 0;
    if (ReadU32(buffer, value) == 0)
        m_value = static_cast<std::int32_t>(value);
    else
        r = 1;
    r |= ReadCountedString(buffer, m_designator);
    r |= ReadU16(buffer, m_presentationObjectId);
    return r;
}

std::unique_ptr<TCE_DeviceDescriptionObjectBase> TCE_DPTObject::Clone() const
{
    return CopyWithoutReferences(*this);
}

// --- DVP ---

int TCE_DVPObject::Parse(TCE_TransferBuffer& buffer)
{
    int r = ReadU16(buffer, m_objectId);
    std::uint32_t word = 0;
    if (ReadU32(buffer, word) == 0)
        m_offset = static_cast<std::int32_t>(word);
    else
        r = 1;
    if (ReadU32(buffer, word) == 0)
        m_scale = std::bit_cast<float>(word);
    else
        r = 1;
    r |= ReadBytes(buffer, &m_numberOfDecimals, 1);
    r |= ReadCountedString(buffer, m_designator);
    return r;
}

bool TCE_DVPObject::Validate(TCE_CheckErrorList& errors, std::uint16_t parentId)
{
    bool ok = TCE_DeviceDescriptionObjectBase::Validate(errors, parentId);
    if (m_numberOfDecimals > 7) {
        AddError(errors, TCE_CHECK_TOO_MANY_DECIMALS, parentId);
        ok = false;
    }
    return ok;
}

bool TCE_DVPObject::ResolveReferences(TCE_DeviceConfigurationDescription&, TCE_CheckErrorList&, std::uint16_t)
{
    return true;
}

std::unique_ptr<TCE_DeviceDescriptionObjectBase> TCE_DVPObject::Clone() const
{
    return CopyWithoutReferences(*this);
}
