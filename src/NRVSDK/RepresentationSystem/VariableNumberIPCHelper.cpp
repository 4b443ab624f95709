/*
 * Writes VariableNumbers to an IPCSerialize cursor and reads them back, either with raw addresses
 * or with a tag and unit ids. Both forms begin with a valid flag and the source value, and an
 * invalid number ends after the flag with a success status. The fields carry no markers, so the
 * reading order has to mirror the writing order exactly. Failures come back as a status, mostly
 * after an assertion report; reading a stored record leaves that report out once its arguments
 * have passed.
 */
#include "RepresentationSystem/VariableNumberIPCHelper.hpp"

#include "IPC/IPCSerialize.hpp"
#include "OSWrapper/Assert.hpp"
#include "RepresentationSystem/BaseNumber.hpp"
#include "RepresentationSystem/Representation.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

#include <cstdint>
#include <string>

namespace {

constexpr const char* kSource = "RepresentationSystem\\VariableNumberIPCHelper";

// Reports a failed field and passes its status on.
std::uint32_t Checked(std::uint32_t result)
{
    NRV_ASSERT(SC_SUCCESS == result, kSource);
    return result;
}

std::uint32_t WriteAddress(IPCSerialize& cursor, const void* address)
{
    // The address goes out as an integer of pointer width in the machine's own byte order, so
    // writer and reader need the same pointer size.
    const std::uintptr_t word = reinterpret_cast<std::uintptr_t>(address);
    return cursor.WriteBytes(&word, sizeof word);
}

template <typename T> std::uint32_t ReadAddress(IPCSerialize& cursor, T*& address)
{
    std::uintptr_t word = 0;
    std::uint32_t result = cursor.ReadBytes(&word, sizeof word);
    // Assigned even after a failed read, so callers look at the status before they use the
    // address.
    address = reinterpret_cast<T*>(word);
    return result;
}

// Through valid the caller learns whether more fields belong to the number. An invalid one takes
// just the flag; a valid one takes 4 + 8 = 12 bytes before the fields of its form.
std::uint32_t WriteHeader(IPCSerialize& cursor, const VariableNumber& number, bool& valid)
{
    valid = number.IsValid();
    std::uint32_t result = cursor.WriteUInt32(valid ? 1u : 0u);
    if (result != SC_SUCCESS || !valid)
        return result;
    // The source value is sent, not the display value, because it belongs to the source unit that
    // both forms carry.
    const double value = number.GetSourceValue();
    return cursor.WriteBytes(&value, sizeof value);
}

// Reads the flag and the value; false when the number ends there.
bool ReadHeader(IPCSerialize& cursor, VariableNumber& number, double& value, std::uint32_t& result)
{
    std::uint32_t flag = 0;
    result = cursor.ReadUInt32(&flag);
    // A flag other than 1 counts as no value. If the read itself worked, result stays SC_SUCCESS,
    // so the caller returns success with an empty number.
    if (result != SC_SUCCESS || flag != 1) {
        number.Reset();
        if (result != SC_SUCCESS)
            Checked(result);
        return false;
    }
    result = cursor.ReadBytes(&value, sizeof value);
    // Unlike a missing flag, a missing value leaves the number as it was.
    if (result != SC_SUCCESS) {
        Checked(result);
        return false;
    }
    return true;
}
// Checks the cursor and writes the header. False when the number ends there,
// with the status to return.
bool BeginWrite(IPCSerialize* pSerialize, const VariableNumber& number, std::uint32_t& result)
{
    if (pSerialize == nullptr) {
        NRV_ASSERT(NULL != pSerialize, kSource);
        result = SC_PARAMETER_ERROR;
        return false;
    }
    bool valid = false;
    result = WriteHeader(*pSerialize, number, valid);
    if (result != SC_SUCCESS) {
        Checked(result);
        return false;
    }
    // False together with SC_SUCCESS in result is the normal end for an invalid number; the
    // callers return result unchanged.
    return valid;
}

bool CheckReadArguments(IPCSerialize* pSerialize, VariableNumber* pvn)
{
    // Both pointers are checked before anything is read, so a refused call leaves the cursor where
    // it was.
    if (pSerialize == nullptr) {
        NRV_ASSERT(NULL != pSerialize, kSource);
        return false;
    }
    if (pvn == nullptr) {
        NRV_ASSERT(NULL != pvn, kSource);
        return false;
    }
    return true;
}

// Checks the arguments and reads the header. False when the number ends
// there, with the status to return.
bool BeginRead(IPCSerialize* pSerialize, VariableNumber* pvn, double& value, std::uint32_t& result)
{
    if (!CheckReadArguments(pSerialize, pvn)) {
        result = SC_PARAMETER_ERROR;
        return false;
    }
    return ReadHeader(*pSerialize, *pvn, value, result);
}

// The id form after the argument checks, answered by status alone: what it
// reads may come from a damaged file.
std::uint32_t ReadIdForm(IPCSerialize& cursor, VariableNumber& number)
{
    std::uint32_t flag = 0;
    std::uint32_t result = cursor.ReadUInt32(&flag);
    if (result != SC_SUCCESS || flag != 1) {
        number.Reset();
        return result;
    }
    double value = 0.0;
    std::uint32_t tag = 0;
    std::string sourceId;
    std::string targetId;
    // The chain stops at the first failure and follows the order in which SerializeById writes.
    // The number is not touched until all four fields have been read.
    if ((result = cursor.ReadBytes(&value, sizeof value)) != SC_SUCCESS ||
        (result = cursor.ReadBytes(&tag, sizeof tag)) != SC_SUCCESS ||
        (result = cursor.ReadString(sourceId)) != SC_SUCCESS ||
        (result = cursor.ReadString(targetId)) != SC_SUCCESS)
        return result;
    // The tag is resolved before the ids, because the units are looked up in the catalogue of the
    // representation it names. What cannot be resolved comes back as the status.
    return number.SetValueWithUnitIds(tag, sourceId, value, targetId);
}

} // namespace

namespace VariableNumberIPCHelper {

std::uint32_t SerializeByPointer(IPCSerialize* pSerialize, const VariableNumber& number)
{
    std::uint32_t result = SC_SUCCESS;
    if (!BeginWrite(pSerialize, number, result))
        return result;
    const UnitOfMeasure* target = number.GetTargetUnitOfMeasure();
    // DeserializeByPointer reads the three addresses in this order; a change here has to be made
    // there too.
    if ((result = WriteAddress(*pSerialize, number.GetRepresentation())) != SC_SUCCESS ||
        (result = WriteAddress(*pSerialize, number.GetSourceUnitOfMeasure())) != SC_SUCCESS ||
        (result = WriteAddress(*pSerialize, target)) != SC_SUCCESS)
        return Checked(result);
    return SC_SUCCESS;
}

std::uint32_t DeserializeByPointer(IPCSerialize* pSerialize, VariableNumber* pvn)
{
    double value = 0.0;
    std::uint32_t result = SC_SUCCESS;
    if (!BeginRead(pSerialize, pvn, value, result))
        return result;
    Representation* representation = nullptr;
    UnitOfMeasure* source = nullptr;
    UnitOfMeasure* target = nullptr;
    if ((result = ReadAddress(*pSerialize, representation)) != SC_SUCCESS ||
        (result = ReadAddress(*pSerialize, source)) != SC_SUCCESS ||
        (result = ReadAddress(*pSerialize, target)) != SC_SUCCESS)
        return Checked(result);

    // SetValue below takes only the source value and source unit from this local number. The
    // display unit that was sent therefore only decides whether reading goes on; the id form, in
    // contrast, applies it.
    BaseNumber number;
    if ((result = number.SetValue(value, source)) != SC_SUCCESS ||
        (result = number.SetTargetUnitOfMeasure(target)) != SC_SUCCESS)
        return result;
    // The receiving number picks its own display unit from its preferences.
    result = pvn->SetValue(representation, &number);
    if (result != SC_SUCCESS)
        return Checked(result);
    return SC_SUCCESS;
}

std::uint32_t SerializeById(IPCSerialize* pSerialize, const VariableNumber& number)
{
    std::uint32_t result = SC_SUCCESS;
    if (!BeginWrite(pSerialize, number, result))
        return result;
    const Representation* representation = number.GetRepresentation();
    const UnitOfMeasure* target = number.GetTargetUnitOfMeasure();
    const std::uint32_t tag = representation != nullptr ? representation->GetDomainTag() : 0u;
    // The source unit is used without a null check: BeginWrite returns true only for a valid
    // number, and SetValueInUnit refuses a null unit before it marks a number valid. The display
    // unit has no such rule and is checked.
    if ((result = pSerialize->WriteBytes(&tag, sizeof tag)) != SC_SUCCESS ||
        (result = pSerialize->WriteString(number.GetSourceUnitOfMeasure()->GetDomainId())) != SC_SUCCESS ||
        (result = pSerialize->WriteString(target != nullptr ? target->GetDomainId() : std::string())) !=
            SC_SUCCESS)
        return Checked(result);
    return SC_SUCCESS;
}

std::uint32_t DeserializeById(IPCSerialize* pSerialize, VariableNumber* pvn)
{
    if (!CheckReadArguments(pSerialize, pvn))
        return SC_PARAMETER_ERROR;
    const std::uint32_t result = ReadIdForm(*pSerialize, *pvn);
    // Reports each failure of the id form alike, whether the cursor ran short or a tag or unit was
    // refused.
    if (result != SC_SUCCESS)
        return Checked(result);
    return SC_SUCCESS;
}

// Null arguments still raise an assertion here, as they are the caller's mistake; only what the
// record itself holds is answered silently.
std::uint32_t DeserializeStoredById(IPCSerialize* pSerialize, VariableNumber* pvn)
{
    if (!CheckReadArguments(pSerialize, pvn))
        return SC_PARAMETER_ERROR;
    return ReadIdForm(*pSerialize, *pvn);
}

} // namespace VariableNumberIPCHelper
