#include "VTLayoutManager/VTProprietaryRegionsBase.hpp"

#include <algorithm>

#include "MessageLibrary/VTMessage.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTObjectTypes.hpp"
#include "VTScreens/VTRegion.hpp"

namespace {

constexpr std::uint8_t kListRegions = 0x64;
constexpr std::uint16_t kNoObject = 0xFFFF;
// The ids above this, as bytes, are the proprietary regions; above the
// second the side panels.
constexpr std::int32_t kLastMainBelow = 16;
constexpr std::int32_t kLastSideBelow = 128;
// The result word keeps bytes 4 and 5 of the answer the handler wrote.
constexpr std::uint32_t kKeepAnswerBytes = 0x01000000u | 0x02000000u;

std::uint8_t IdByte(const VTRegion& region) { return static_cast<std::uint8_t>(region.GetId()); }

std::uint16_t ObjectIdOf(const VTMessage& message)
{
    return static_cast<std::uint16_t>(message.GetUCHAR(1) | (message.GetUCHAR(2) << 8));
}

} // namespace

VTProprietaryRegionsBase::VTProprietaryRegionsBase() : VTInternalPool(VT_POOL_PROPRIETARY_REGIONS)
{
    SetRenderSize(160, 80);
}

void VTProprietaryRegionsBase::Initialize()
{
    VTInternalPool::Initialize();
    m_proprietaryRegions.clear();
    m_sideRegions.clear();
    std::vector<VTRegion*> regions;
    if (VTObjectServices* services = VTGetObjectServices())
        services->GetRegions(regions);
    for (VTRegion* region : regions) {
        if (region == nullptr || IdByte(*region) <= kLastMainBelow)
            continue;
        m_proprietaryRegions.push_back(region);
        if (IdByte(*region) > kLastSideBelow)
            m_sideRegions.push_back(region);
    }
}

VTRegion* VTProprietaryRegionsBase::FindRegion(std::uint8_t id) const
{
    auto it = std::find_if(m_proprietaryRegions.begin(), m_proprietaryRegions.end(),
                           [id](const VTRegion* region) { return IdByte(*region) == id; });
    return it == m_proprietaryRegions.end() ? nullptr : *it;
}

void VTProprietaryRegionsBase::AddStatusObjects(std::vector<VTPoolObjRef>& list)
{
    for (VTRegion* region : m_sideRegions)
        region->AddShownObject(list);
}

std::uint32_t VTProprietaryRegionsBase::OnGetRegions(const VTMessage& message)
{
    if (message.GetMessageLength() < 2 || message.GetUCHAR(1) != 0)
        return VT_RESULT_NO_RESPONSE;
    VTObjectServices* services = VTGetObjectServices();
    if (services == nullptr)
        return VT_RESULT_NO_RESPONSE;
    VTSmallMessage answer;
    // Byte 1 counts the ids that follow, so the count is what fits.
    const std::size_t count = std::min<std::size_t>(m_proprietaryRegions.size(), VTSmallMessage::kCapacity - 2);
    std::uint8_t bytes[VTSmallMessage::kCapacity];
    std::fill(std::begin(bytes), std::end(bytes), 0xFF);
    bytes[0] = kListRegions;
    bytes[1] = static_cast<std::uint8_t>(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[2 + i] = m_proprietaryRegions[i] != nullptr ? IdByte(*m_proprietaryRegions[i]) : 0xFF;
    const auto length = static_cast<std::uint32_t>(std::max<std::size_t>(count + 2, 8));
    answer.SetData(bytes, length, VT_MSG_KIND_VT_TO_ECU);
    answer.SetSource(message.GetSource());
    services->SendMessageOnCAN(answer);
    return VT_RESULT_NO_RESPONSE;
}

std::uint32_t VTProprietaryRegionsBase::Answer(VTMessage& message, std::uint8_t regionId, std::uint8_t code) const
{
    message.SetUCHAR(4, code == kShown ? regionId : 0xFF);
    message.SetUCHAR(5, code);
    return kKeepAnswerBytes;
}

VTRegion* VTProprietaryRegionsBase::ChooseRegion(const VTPoolObjRef& object, std::uint8_t regionId) const
{
    // Free of anything first; then without a working set's object; last
    // (255 and 254 only) whatever it shows.
    for (VTRegion* region : m_proprietaryRegions)
        if (region->IsLayoutObjectEmpty() && region->IsClientObjectEmpty() && region->CanShow(object, nullptr))
            return region;
    if (regionId == kChooseFreeRegion)
        return nullptr;
    for (VTRegion* region : m_proprietaryRegions)
        if (region->IsClientObjectEmpty() && region->CanShow(object, nullptr))
            return region;
    if (regionId == kChooseUnusedRegion)
        return nullptr;
    for (VTRegion* region : m_proprietaryRegions)
        if (region->CanShow(object, nullptr))
            return region;
    return nullptr;
}

std::uint32_t VTProprietaryRegionsBase::CheckShowInRegion(VTMessage& message)
{
    if (m_proprietaryRegions.empty() || message.GetMessageLength() < 8)
        return VT_RESULT_NO_RESPONSE;
    VTObjectServices* services = VTGetObjectServices();
    const std::uint16_t objectId = ObjectIdOf(message);
    const std::uint8_t regionId = message.GetUCHAR(3);
    if (objectId == kNoObject)
        return regionId < kChooseFreeRegion ? VT_RESULT_DEFER : Answer(message, regionId, kAutomaticClear);
    VTObjectPool* requester = services != nullptr ? services->GetObjectPool(static_cast<std::uint16_t>(message.GetSource()))
                                                  : nullptr;
    VTDisplayable* object = requester != nullptr ? requester->GetDisplayableObject(objectId) : nullptr;
    if (object == nullptr)
        return Answer(message, regionId, kObjectNotFound);
    const VTPoolObjRef reference(requester->GetPoolIdValue(), objectId);
    if (regionId < kChooseFreeRegion) {
        VTRegion* region = FindRegion(regionId);
        if (region == nullptr)
            return Answer(message, regionId, kNoSuchRegion);
        return region->CanShow(reference, object) ? VT_RESULT_DEFER : Answer(message, regionId, kDoesNotFit);
    }
    const bool fits = std::any_of(m_proprietaryRegions.begin(), m_proprietaryRegions.end(),
                                  [&](VTRegion* region) { return region->CanShow(reference, object); });
    return fits ? VT_RESULT_DEFER : Answer(message, regionId, kDoesNotFit);
}

std::uint32_t VTProprietaryRegionsBase::OnShowInRegion(VTMessage& message)
{
    if (m_proprietaryRegions.empty() || message.GetMessageLength() < 8)
        return VT_RESULT_NO_RESPONSE;
    VTObjectServices* services = VTGetObjectServices();
    const std::uint16_t objectId = ObjectIdOf(message);
    const std::uint8_t regionId = message.GetUCHAR(3);
    VTObjectPool* requester = services != nullptr ? services->GetObjectPool(static_cast<std::uint16_t>(message.GetSource()))
                                                  : nullptr;
    const std::uint16_t requesterId = requester != nullptr ? requester->GetPoolIdValue() : kNoObject;
    std::uint8_t code = kShown;
    std::uint8_t used = regionId;
    if (objectId != kNoObject) {
        VTDisplayable* object = requester != nullptr ? requester->GetDisplayableObject(objectId) : nullptr;
        const VTPoolObjRef reference(requesterId, objectId);
        if (object == nullptr) {
            code = kObjectNotFound;
        } else if (regionId < kChooseFreeRegion) {
            VTRegion* region = FindRegion(regionId);
            code = region == nullptr                            ? kNoSuchRegion
                   : region->SetClientObject(reference, object) ? kShown
                                                                : kDoesNotFit;
        } else if (VTRegion* region = ChooseRegion(reference, regionId)) {
            region->SetClientObject(reference, object);
            used = IdByte(*region);
        } else {
            code = kNoRoom;
        }
    } else if (regionId >= kChooseFreeRegion) {
        code = kAutomaticClear;
    } else if (VTRegion* region = FindRegion(regionId)) {
        // A working set clears only what it put there itself.
        if (!region->IsClientObjectEmpty()) {
            if (region->GetClientObject().GetPoolId() == requesterId)
                region->SetClientObject(VTPoolObjRef());
            else
                code = kNoRoom;
        }
    } else {
        code = kNoSuchRegion;
    }
    if (code == kShown && services != nullptr) {
        services->EndOperatorInput(0);
        CloseMenu();
    }
    return Answer(message, used, code) | VT_RESULT_RESPOND;
}
