#include "VIObjects/VIWorkingSet.hpp"

#include "VIAPI/VI.hpp"
#include "VIAPI/VIAPI.hpp"
#include "VIAPI/VIObjectPool.hpp"
#include "VIObjects/VIMessageRows.hpp"
#include "VIObjects/VIRecord.hpp"

namespace {

using Self = VIWorkingSet;
constexpr std::uint8_t kShowMaskAttribute = 207;
constexpr std::uint8_t kLayoutInputAttribute = 208;
constexpr std::uint8_t kPowerAttribute = 202;
constexpr std::uint32_t kPreviousMask = 0xFFFFFFFF;

const VIMessageRow<Self> kRows[] = {
    {kVIChangeAttribute, kPowerAttribute, [](Self& s, const VTMessage& m) { return s.OnPowerChange(m.GetUCHAR(4)); }},
    virows::Background<Self, &Self::OnChangeBackgroundColourResponse>(),
    virows::ChildMove<Self, &Self::OnChangeChildLocationResponse>(0xA5),
    virows::ChildMove<Self, &Self::OnChangeChildPositionResponse>(0xB4),
};

// The number of languages is half the letters, kept to its byte.
std::vector<std::string> Languages(const std::string& letters)
{
    const auto count = static_cast<std::uint8_t>(letters.size() / 2);
    std::vector<std::string> codes;
    for (std::size_t i = 0; i < count; ++i)
        codes.push_back(letters.substr(2 * i, 2));
    return codes;
}

} // namespace

VIWorkingSet::VIWorkingSet(VIObjectPool* pool, std::uint16_t id, std::uint8_t backgroundColour,
                           std::uint8_t selectable, std::uint16_t activeMaskId, const VIChildList& children,
                           const std::vector<VIMacroRef>& macros, const std::string& languages)
    : VIParentObject(pool, id)
{
    virecord::Append(pool, GetObjectId(), [&] {
        return vtpoolwriter::Bytes(vtpoolwriter::WorkingSet(GetObjectId())
                                       .Background(backgroundColour)
                                       .Selectable(selectable)
                                       .ActiveMask(activeMaskId)
                                       .Children(virecord::Children(children, GetObjectId()))
                                       .Macros(virecord::Macros(macros, GetObjectId()))
                                       .Languages(Languages(languages)));
    });
}

VIWorkingSet::VIWorkingSet(VIObjectPool* pool, std::uint16_t id) : VIParentObject(pool, id) {}

std::uint32_t VIWorkingSet::HandleMessage(VTMessage* message)
{
    return VIDispatch(*this, message, kRows, VIOtherMessages::Unhandled);
}

std::uint32_t VIWorkingSet::ChangeActiveMask(std::uint16_t maskId)
{
    return VIAPI_ChangeActiveMask(GetObjectId(), maskId, Context());
}

std::uint32_t VIWorkingSet::ChangeBackgroundColour(std::uint8_t colour) { return SendBackgroundColour(colour); }
std::uint32_t VIWorkingSet::ShowMask(std::uint16_t maskId)
{
    return VIAPI_ChangeAttribute(GetObjectId(), kShowMaskAttribute, maskId, Context());
}
std::uint32_t VIWorkingSet::RestoreMask()
{
    return VIAPI_ChangeAttribute(GetObjectId(), kShowMaskAttribute, kPreviousMask, Context());
}
std::uint32_t VIWorkingSet::SetLayoutInput(bool flag)
{
    return VIAPI_ChangeAttribute(GetObjectId(), kLayoutInputAttribute, flag ? 1 : 0, Context());
}
std::uint32_t VIWorkingSet::OnChangeBackgroundColourResponse(std::uint8_t, std::uint8_t) { return 0; }

std::uint32_t VIWorkingSet::OnPowerChange(std::uint8_t state)
{
    VIObjectPool* pool = GetPool();
    VI* vi = pool != nullptr ? pool->GetVI() : nullptr;
    return vi != nullptr ? vi->OnPowerChange(state) : 0;
}
