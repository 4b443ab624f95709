#include "RepresentationSystem/DefinedTypeValueIPCHelper.hpp"

#include "IPC/IPCSerialize.hpp"
#include "OSWrapper/Assert.hpp"
#include "RepresentationSystem/DefinedRepresentation.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"

#include <cstdint>

namespace {

constexpr const char* kSource = "RepresentationSystem\\DefinedTypeValueIPCHelper";

std::uint32_t Checked(std::uint32_t result)
{
    NRV_ASSERT(SC_SUCCESS == result, kSource);
    return result;
}

bool CheckArguments(const IPCSerialize* pSerialize)
{
    if (pSerialize == nullptr) {
        NRV_ASSERT(NULL != pSerialize, kSource);
        return false;
    }
    return true;
}

bool CheckArguments(const IPCSerialize* pSerialize, const DefinedTypeValue* pdtv)
{
    if (!CheckArguments(pSerialize))
        return false;
    if (pdtv == nullptr) {
        NRV_ASSERT(NULL != pdtv, kSource);
        return false;
    }
    return true;
}

// The id form after the argument checks, answered by status alone: what it
// reads may come from a damaged file.
std::uint32_t ReadIdForm(IPCSerialize& cursor, DefinedTypeValue& value)
{
    std::uint32_t representationTag = 0;
    std::uint32_t memberTag = 0;
    std::uint32_t result = SC_SUCCESS;
    if ((result = cursor.ReadBytes(&representationTag, sizeof representationTag)) != SC_SUCCESS ||
        (result = cursor.ReadBytes(&memberTag, sizeof memberTag)) != SC_SUCCESS)
        return result;
    if (representationTag == 0 || memberTag == 0) {
        value.Clear();
        return SC_SUCCESS;
    }
    return value.SetValue(representationTag, memberTag);
}

} // namespace

namespace DefinedTypeValueIPCHelper {

std::uint32_t SerializeByPointer(IPCSerialize* pSerialize, const DefinedTypeValue& value)
{
    if (!CheckArguments(pSerialize))
        return SC_FAIL;
    const std::uintptr_t representation = reinterpret_cast<std::uintptr_t>(value.GetRepresentation());
    const std::uintptr_t member = reinterpret_cast<std::uintptr_t>(value.GetEnumerationMember());
    std::uint32_t result = SC_SUCCESS;
    if ((result = pSerialize->WriteBytes(&representation, sizeof representation)) != SC_SUCCESS ||
        (result = pSerialize->WriteBytes(&member, sizeof member)) != SC_SUCCESS)
        return Checked(result);
    return SC_SUCCESS;
}

std::uint32_t DeserializeByPointer(IPCSerialize* pSerialize, DefinedTypeValue* pdtv)
{
    if (!CheckArguments(pSerialize, pdtv))
        return SC_FAIL;
    std::uintptr_t representation = 0;
    std::uintptr_t member = 0;
    std::uint32_t result = SC_SUCCESS;
    if ((result = pSerialize->ReadBytes(&representation, sizeof representation)) != SC_SUCCESS ||
        (result = pSerialize->ReadBytes(&member, sizeof member)) != SC_SUCCESS)
        return Checked(result);
    if (representation == 0) {
        pdtv->Clear();
        return SC_SUCCESS;
    }
    auto* base = reinterpret_cast<Representation*>(representation);
    pdtv->Set(dynamic_cast<DefinedRepresentation*>(base), reinterpret_cast<EnumerationMember*>(member));
    return SC_SUCCESS;
}

std::uint32_t SerializeById(IPCSerialize* pSerialize, const DefinedTypeValue& value)
{
    if (!CheckArguments(pSerialize))
        return SC_FAIL;
    std::uint32_t representationTag = 0;
    std::uint32_t memberTag = 0;
    if (value.GetRepresentation() != nullptr && value.GetEnumerationMember() != nullptr) {
        representationTag = value.GetRepresentation()->GetDomainTag();
        memberTag = value.GetEnumerationMember()->GetDomainTag();
    }
    std::uint32_t result = SC_SUCCESS;
    if ((result = pSerialize->WriteBytes(&representationTag, sizeof representationTag)) != SC_SUCCESS ||
        (result = pSerialize->WriteBytes(&memberTag, sizeof memberTag)) != SC_SUCCESS)
        return Checked(result);
    return SC_SUCCESS;
}

std::uint32_t DeserializeById(IPCSerialize* pSerialize, DefinedTypeValue* pdtv)
{
    if (!CheckArguments(pSerialize, pdtv))
        return SC_FAIL;
    const std::uint32_t result = ReadIdForm(*pSerialize, *pdtv);
    if (result != SC_SUCCESS)
        return Checked(result);
    return SC_SUCCESS;
}

std::uint32_t DeserializeStoredById(IPCSerialize* pSerialize, DefinedTypeValue* pdtv)
{
    if (!CheckArguments(pSerialize, pdtv))
        return SC_FAIL;
    return ReadIdForm(*pSerialize, *pdtv);
}

} // namespace DefinedTypeValueIPCHelper
