/*
 * Turns the object pool a device sends into typed objects and checks that they describe exactly
 * one device. AllocateTransferBuffer and AppendTransferData collect the raw transfers, Parse moves
 * their records into m_objects under their object ids, and Validate resolves the references
 * between them and applies the rules of the pool. m_elementList and m_elementsByNumber only point
 * into m_objects, so Parse and Clear empty them and Validate fills them again. Errors found while
 * parsing are kept and reported by each Validate until Clear.
 */
#include "TaskController/TCE_DeviceConfigurationDescription.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <set>
#include <string_view>

#include "DebugHistory/DebugHistKeepText.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "TaskController/TCE_DebugHistory.hpp"

namespace {

using ObjectFactory = std::unique_ptr<TCE_DeviceDescriptionObjectBase> (*)();

// Gives the constructors of the different kinds one common signature, so that the table below can
// hold them as plain function pointers.
template <typename T>
std::unique_ptr<TCE_DeviceDescriptionObjectBase> Make()
{
    return std::make_unique<T>();
}

struct LabelEntry {
    std::string_view label;
    ObjectFactory make;
};

// A kind missing from this table cannot be read: its label counts as an unknown object, or as
// bytes to skip.
constexpr std::array<LabelEntry, 5> kLabels = {{
    {"DVC", &Make<TCE_DVCObject>},
    {"DET", &Make<TCE_DETObject>},
    {"DPD", &Make<TCE_DPDObject>},
    {"DPT", &Make<TCE_DPTObject>},
    {"DVP", &Make<TCE_DVPObject>},
}};

// Each label in kLabels must have exactly this length, because FindFactory compares that many
// bytes without looking at the label's size.
constexpr std::uint32_t kLabelLength = 3;

// Reads three bytes at the position, so the caller must make sure they are there. Returns null
// when no known label starts here.
ObjectFactory FindFactory(const std::uint8_t* at)
{
    for (const LabelEntry& entry : kLabels) {
        if (std::memcmp(at, entry.label.data(), kLabelLength) == 0)
            return entry.make;
    }
    return nullptr;
}

// An object label is three capital letters.
bool IsLabel(const std::uint8_t* at)
{
    return std::all_of(at, at + kLabelLength, [](std::uint8_t c) { return c >= 'A' && c <= 'Z'; });
}

// Every record starts with its object id.
std::uint16_t IdAfterLabel(const TCE_TransferBuffer& buffer)
{
    // The caller has checked that at least one byte follows the label, so this index is below
    // filled and the unsigned difference cannot wrap. With just that one byte there is no whole
    // id. Bytes 0x05, 0x01 after the label give 0x0105.
    const std::uint32_t id = buffer.position + kLabelLength;
    if (buffer.filled - id < 2)
        return TCE_NO_OBJECT_ID;
    return static_cast<std::uint16_t>(buffer.data[id] | buffer.data[id + 1] << 8);
}

// Returns null for a missing object as well as for one of another kind. The cast relies on the
// caller passing the type number that belongs to T.
template <typename T>
T* OfType(TCE_DeviceDescriptionObjectBase* object, std::int32_t type)
{
    return object != nullptr && object->GetObjectType() == type ? static_cast<T*>(object) : nullptr;
}

} // namespace

TCE_DeviceConfigurationDescription::~TCE_DeviceConfigurationDescription()
{
    Clear();
}

// Filled plus free is the size a buffer was allocated with, so this counts what was announced,
// whether or not it has arrived. The sum has 64 bits because several 32-bit sizes could overflow a
// smaller one.
std::uint64_t TCE_DeviceConfigurationDescription::BytesAwaitingParse() const
{
    std::uint64_t total = 0;
    for (const auto& buffer : m_transferBuffers)
        total += static_cast<std::uint64_t>(buffer->filled) + buffer->free;
    return total;
}

// Opens a buffer for one announced transfer and makes it the target of AppendTransferData. Returns
// 0 on success and 1 when the limit or the memory does not allow it. A total exactly at the limit
// is still accepted.
int TCE_DeviceConfigurationDescription::AllocateTransferBuffer(std::uint32_t size)
{
    // The size is the peer's word: without a bound, every announcement would
    // take up to 4 GiB more.
    if (BytesAwaitingParse() + size > TCE_MAX_TRANSFER_BYTES)
        return 1;
    // This allocation reports failure by a null pointer, while the buffer record and the list's
    // growth below report it by an exception. Both paths end in the same result 1.
    std::unique_ptr<std::uint8_t[]> data(new (std::nothrow) std::uint8_t[size]);
    if (!data)
        return 1;
    try {
        auto buffer = std::make_unique<TCE_TransferBuffer>();
        buffer->data = std::move(data);
        buffer->free = size;
        m_transferBuffers.push_back(std::move(buffer));
    } catch (const std::bad_alloc&) {
        // Without a current buffer, data that follows is refused with 1 instead of ending up in an
        // earlier transfer's buffer.
        m_currentBuffer = nullptr;
        return 1;
    }
    m_currentBuffer = m_transferBuffers.back().get();
    return 0;
}

// Adds data to the current buffer. Returns 1 when there is no buffer or too little room, and 2
// when there is nothing to copy. A piece that is too long is refused whole: with 4 bytes free, 5
// bytes return 1 and leave the buffer as it was, while 4 bytes fill it up.
int TCE_DeviceConfigurationDescription::AppendTransferData(std::uint32_t length, const std::uint8_t* data)
{
    // A transfer that carries no byte of the pool is no transfer at all.
    if (length == 0)
        return 2;
    if (m_currentBuffer == nullptr || length > m_currentBuffer->free)
        return 1;
    if (data == nullptr || !m_currentBuffer->data)
        return 2;
    if (length != 0)
        std::memcpy(m_currentBuffer->data.get() + m_currentBuffer->position, data, length);
    // Position is the write index while a transfer is collected. Parse sets it back to 0 and uses
    // it as the read index.
    m_currentBuffer->position += length;
    m_currentBuffer->free -= length;
    m_currentBuffer->filled += length;
    return 0;
}

// Reads the waiting buffers in the order they came, so that later transfers replace objects of
// earlier ones. Returns 0 on success, also when it noted errors for Validate to report; non-zero
// means that a record could not be read or memory ran out.
int TCE_DeviceConfigurationDescription::Parse()
{
    // Nothing new means nothing was replaced, so the results of the last check stay as they are.
    if (m_transferBuffers.empty())
        return 0;
    int result = 0;
    try {
        for (auto& owned : m_transferBuffers) {
            if (result != 0)
                break;
            TCE_TransferBuffer& buffer = *owned;
            m_currentBuffer = &buffer;
            buffer.position = 0;
            bool afterRecord = false;
            // Made anew for each buffer: the same device id in a later transfer is an update, and
            // only a repeat within one transfer is an error.
            std::set<std::uint16_t> devicesRead;
            // A label and at least one byte of record; a record never goes on
            // into the next buffer.
            while (result == 0 && buffer.filled - buffer.position >= kLabelLength + 1) {
                const std::uint8_t* at = buffer.data.get() + buffer.position;
                const ObjectFactory make = FindFactory(at);
                if (make == nullptr) {
                    // Bytes that are no label are skipped, but a label of a
                    // kind the pool does not know, where the next record
                    // begins, is an object it cannot take.
                    if (afterRecord && IsLabel(at))
                        m_parseErrors.push_back(TCE_CheckError{TCE_CHECK_UNKNOWN_OBJECT_TYPE, TCE_NO_OBJECT_ID,
                                                               IdAfterLabel(buffer)});
                    // Cleared so that an unknown object gives one error. Its bytes are skipped one
                    // at a time, and "ABCD" would otherwise be reported as "ABC" and again as
                    // "BCD".
                    afterRecord = false;
                    ++buffer.position;
                    continue;
                }
                buffer.position += kLabelLength;
                std::unique_ptr<TCE_DeviceDescriptionObjectBase> object = make();
                // The object reads its record from the buffer's position onwards, which is why the
                // position was moved past the label first.
                result = object->Parse(buffer);
                afterRecord = true;
                // One transfer describes one device; a later transfer may
                // replace it. A second device object under another id is
                // found by the check, one under the same id would replace
                // the first unseen.
                if (object->GetObjectType() == TCE_OBJECT_DVC && !devicesRead.insert(object->GetObjectId()).second)
                    m_parseErrors.push_back(
                        TCE_CheckError{TCE_CHECK_SECOND_DEVICE, TCE_NO_OBJECT_ID, object->GetObjectId()});
                // An element of type 0 is read to get past its record but is not stored, so an
                // object stored earlier under the same id stays in place.
                if (object->GetObjectType() == TCE_OBJECT_DET &&
                    static_cast<const TCE_DETObject&>(*object).GetElementType() == 0)
                    continue;
                // A later object with the same id replaces the earlier one.
                m_objects[object->GetObjectId()] = std::move(object);
            }
        }
    } catch (const std::bad_alloc&) {
        // Designators and child lists grow with the peer's data.
        result = 1;
    }
    // Replaced objects are gone, so nothing resolved before may be used
    // until the next check resolves afresh.
    m_elementList.clear();
    m_elementsByNumber.clear();
    for (auto& [id, object] : m_objects)
        object->ResetReferences();
    // Runs whatever the result was, so the history also shows the objects of a pool that could not
    // be read to its end.
    Dump();
    // The buffers go after a failure too, which makes the whole transfer limit available again.
    FreeTransferBuffers();
    return result;
}

// Adds what it finds to errors, without emptying the list first, and returns true only for a pool
// free of errors. After the first error the objects' own checks are left out, but the rules for
// the pool as a whole (one device, one device element, unique element numbers) are still applied,
// so one call can report several errors.
bool TCE_DeviceConfigurationDescription::Validate(TCE_CheckErrorList& errors)
{
    m_elementList.clear();
    m_elementsByNumber.clear();
    // Objects may have been replaced or added since the last check, so every
    // reference is looked up afresh from the ids the objects keep.
    for (auto& [id, object] : m_objects)
        object->ResetReferences();

    // What the parse found wrong comes first: it is what the working set
    // must mend before anything else.
    errors.insert(errors.end(), m_parseErrors.begin(), m_parseErrors.end());
    bool result = m_parseErrors.empty();
    // Stops at the first object whose references fail, so later ones may be left unresolved. The
    // false result then keeps the objects' own Validate, which comes after this step, from running
    // on them.
    for (auto& [id, object] : m_objects) {
        if (!object->ResolveReferences(*this, errors, TCE_NO_OBJECT_ID)) {
            result = false;
            break;
        }
    }

    bool deviceMet = false;
    bool deviceElementMet = false;
    // Devices and elements are checked in the first round, and all other kinds wait here until it
    // is over.
    std::vector<TCE_DeviceDescriptionObjectBase*> remaining;
    for (auto& [id, object] : m_objects) {
        switch (object->GetObjectType()) {
        case TCE_OBJECT_DVC:
            if (deviceMet) {
                object->AddError(errors, TCE_CHECK_SECOND_DEVICE, TCE_NO_OBJECT_ID);
                result = false;
            }
            deviceMet = true;
            if (result)
                result = object->Validate(errors, TCE_NO_OBJECT_ID);
            break;
        case TCE_OBJECT_DET: {
            auto* element = static_cast<TCE_DETObject*>(object.get());
            if (element->GetElementType() == TCE_ELEMENT_TYPE_DEVICE) {
                if (deviceElementMet) {
                    element->AddError(errors, TCE_CHECK_SECOND_DEVICE_ELEMENT, TCE_NO_OBJECT_ID);
                    result = false;
                }
                deviceElementMet = true;
            }
            // Emplace keeps the first element under a number. A second one is reported and stays
            // out of the index, but it still enters m_elementList.
            if (!m_elementsByNumber.emplace(element->GetElementNumber(), element).second) {
                element->AddError(errors, TCE_CHECK_DUPLICATE_ELEMENT_NUMBER, element->GetParentObjectId());
                result = false;
            }
            m_elementList.push_back(element);
            if (result)
                result = element->Validate(errors, TCE_NO_OBJECT_ID);
            break;
        }
        default:
            remaining.push_back(object.get());
            break;
        }
    }
    for (TCE_DeviceDescriptionObjectBase* object : remaining) {
        // An object already marked as validated by this point is not checked a second time.
        if (result && !object->IsValidated())
            result = object->Validate(errors, TCE_NO_OBJECT_ID);
    }
    // The pool needs both a device object and an element of the device type. Lacking either gives
    // the same error, added behind the ones already found.
    if (!deviceMet || !deviceElementMet) {
        errors.push_back(TCE_CheckError{TCE_CHECK_NO_DEVICE, TCE_NO_OBJECT_ID, TCE_NO_OBJECT_ID});
        result = false;
    }
    return result;
}

void TCE_DeviceConfigurationDescription::FreeTransferBuffers()
{
    m_transferBuffers.clear();
    // The pointer referred to one of the buffers just freed. As null it makes AppendTransferData
    // return 1 until a new buffer is allocated.
    m_currentBuffer = nullptr;
}

int TCE_DeviceConfigurationDescription::Clear()
{
    // This is where the errors of earlier parses are dropped. Until then Validate keeps failing,
    // even if a later transfer replaces the objects concerned.
    m_parseErrors.clear();
    m_elementList.clear();
    m_elementsByNumber.clear();
    m_objects.clear();
    FreeTransferBuffers();
    return 0;
}

// Copies the objects alone, without waiting transfers, parse errors or the element index.
// FindElementByNumber therefore finds nothing in the copy until the copy has been validated
// itself.
std::unique_ptr<TCE_DeviceConfigurationDescription> TCE_DeviceConfigurationDescription::CopyObjects() const
{
    auto copy = std::make_unique<TCE_DeviceConfigurationDescription>();
    for (const auto& [id, object] : m_objects)
        copy->m_objects.emplace(id, object->Clone());
    return copy;
}

TCE_DeviceDescriptionObjectBase* TCE_DeviceConfigurationDescription::FindObject(std::uint16_t objectId) const
{
    // The returned object still belongs to m_objects. The pointer ends with Clear, or when a later
    // Parse replaces the object under this id.
    const auto it = m_objects.find(objectId);
    return it == m_objects.end() ? nullptr : it->second.get();
}

TCE_DeviceDescriptionObjectBase* TCE_DeviceConfigurationDescription::FindObjectOfType(std::uint16_t objectId,
                                                                                     std::int32_t type) const
{
    return OfType<TCE_DeviceDescriptionObjectBase>(FindObject(objectId), type);
}

// Looks under object id 0 only. A device object stored under another id gives null here, and the
// getters below then return their fallback values.
TCE_DVCObject* TCE_DeviceConfigurationDescription::GetDeviceObject() const
{
    return OfType<TCE_DVCObject>(FindObject(0), TCE_OBJECT_DVC);
}

TCE_DETObject* TCE_DeviceConfigurationDescription::GetElementObject(std::uint16_t objectId) const
{
    return OfType<TCE_DETObject>(FindObject(objectId), TCE_OBJECT_DET);
}

TCE_DPDObject* TCE_DeviceConfigurationDescription::GetProcessDataObject(std::uint16_t objectId) const
{
    return OfType<TCE_DPDObject>(FindObject(objectId), TCE_OBJECT_DPD);
}

TCE_DPTObject* TCE_DeviceConfigurationDescription::GetPropertyObject(std::uint16_t objectId) const
{
    return OfType<TCE_DPTObject>(FindObject(objectId), TCE_OBJECT_DPT);
}

TCE_DVPObject* TCE_DeviceConfigurationDescription::GetValuePresentationObject(std::uint16_t objectId) const
{
    return OfType<TCE_DVPObject>(FindObject(objectId), TCE_OBJECT_DVP);
}

// Searches by element number, which is not the object id. The index exists only after Validate, so
// between a Parse of new data and the next check the result is null.
TCE_DETObject* TCE_DeviceConfigurationDescription::FindElementByNumber(std::uint16_t elementNumber) const
{
    const auto it = m_elementsByNumber.find(elementNumber);
    return it == m_elementsByNumber.end() ? nullptr : it->second;
}

std::uint8_t TCE_DeviceConfigurationDescription::GetDeviceClass() const
{
    // 26: the class of a device that does not say what it is.
    const TCE_DVCObject* device = GetDeviceObject();
    return device != nullptr ? device->GetDeviceNameFields().deviceClass : 26;
}

std::uint8_t TCE_DeviceConfigurationDescription::GetDeviceFunction() const
{
    const TCE_DVCObject* device = GetDeviceObject();
    return device != nullptr ? device->GetDeviceNameFields().function : 0;
}

std::uint16_t TCE_DeviceConfigurationDescription::GetManufacturerCode() const
{
    const TCE_DVCObject* device = GetDeviceObject();
    // A NAME has 11 bits for the manufacturer code, at most 2047, so 0xFFFF cannot be mistaken for
    // a real one.
    return device != nullptr ? device->GetDeviceNameFields().manufacturerCode : 0xFFFF;
}

void TCE_DeviceConfigurationDescription::Dump() const
{
    DebugHistory& log = TCE_DebugHistory();
    DebugHistoryLog(log, "----------- ISO Task Controller Device Description ----------------");
    // A designator's text sits in a ring of buffers that later texts reuse,
    // so the entries keep their own copies until the history is dumped.
    for (const auto& [id, object] : m_objects) {
        const int objectId = object->GetObjectId();
        switch (object->GetObjectType()) {
        case TCE_OBJECT_DVC:
            DebugHistoryLog(log, " Type=DVC, ID=%d, Designator=%s", objectId,
                            DebugHistoryKeepText(object->GetDesignatorText()));
            break;
        case TCE_OBJECT_DET: {
            const auto& element = static_cast<const TCE_DETObject&>(*object);
            DebugHistoryLog(log, " -Type=DET, ID=%d, Element#=%d, ParentID=%d, Designator=%s", objectId,
                            static_cast<int>(element.GetElementNumber()),
                            static_cast<int>(element.GetParentObjectId()),
                            DebugHistoryKeepText(element.GetDesignatorText()));
            if (!element.GetChildElements().empty()) {
                DebugHistoryLog(log, " --ChildDETId:");
                for (const TCE_DETObject* child : element.GetChildElements())
                    DebugHistoryLog(log, "     %d,", static_cast<int>(child->GetObjectId()));
            }
            if (!element.GetChildObjectIds().empty()) {
                DebugHistoryLog(log, " --RefIDs:");
                for (const std::uint16_t childId : element.GetChildObjectIds())
                    DebugHistoryLog(log, "     %d,", static_cast<int>(childId));
            }
            break;
        }
        case TCE_OBJECT_DPD:
        case TCE_OBJECT_DPT: {
            // Both kinds share this base, so the DDI, the designator and the presentation are read
            // through it. Only the value needs the cast to the property object.
            const auto& data = static_cast<const TCE_PresentedObject&>(*object);
            if (data.GetObjectType() == TCE_OBJECT_DPD)
                DebugHistoryLog(log, " --Type=DPD, ID=%d, DDI=%d, Designator=%s", objectId,
                                static_cast<int>(data.GetDDI()),
                                DebugHistoryKeepText(data.GetDesignatorText()));
            else
                DebugHistoryLog(log, " --Type=DPT, ID=%d, DDI=%d, Value=%d, Designator=%s", objectId,
                                static_cast<int>(data.GetDDI()),
                                static_cast<const TCE_DPTObject&>(data).GetValue(),
                                DebugHistoryKeepText(data.GetDesignatorText()));
            // The pointer is null while no presentation has been resolved, and the line is then
            // left out.
            if (data.GetPresentation() != nullptr)
                DebugHistoryLog(log, "   RefDVPID=%d", static_cast<int>(data.GetPresentation()->GetObjectId()));
            break;
        }
        case TCE_OBJECT_DVP: {
            const auto& presentation = static_cast<const TCE_DVPObject&>(*object);
            // The scale is logged as two integers. The fraction is padded to seven digits because
            // its leading zeros matter: a fraction part of 10000 prints as .0010000, while
            // unpadded it would read as .10000.
            const double scale = presentation.GetScale();
            DebugHistoryLog(log, " ----Type=DVP, ID=%d, Scale=%d.%07u, Offset=%d, Decimals=%d, Designator=%s",
                            objectId, DoubleIntegerPart(scale), DoubleFractionE7(scale),
                            presentation.GetOffset(), static_cast<int>(presentation.GetNumberOfDecimals()),
                            DebugHistoryKeepText(presentation.GetDesignatorText()));
            break;
        }
        default:
            DebugHistoryLog(log, " ---Type=UNKNOWN, ID=%d, Designator=%s", objectId,
                            DebugHistoryKeepText(object->GetDesignatorText()));
            break;
        }
    }
    DebugHistoryLog(log, "-----------------------------------------------------------------");
}
