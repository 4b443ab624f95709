#include "VIObjects/VIContainer.hpp"

#include "VIAPI/VIAPI.hpp"
#include "VIObjects/VIMessageRows.hpp"
#include "VIObjects/VIRecord.hpp"

namespace {

using Self = VIContainer;
const VIMessageRow<Self> kRows[] = {
    virows::ChildMove<Self, &Self::OnChangeChildLocationResponse>(0xA5),
    virows::ChildMove<Self, &Self::OnChangeChildPositionResponse>(0xB4),
    virows::Size<Self, &Self::OnChangeSizeResponse>(),
    virows::State<Self, &Self::OnHideShowResponse>(0xA0),
};

} // namespace

VIContainer::VIContainer(VIObjectPool* pool, std::uint16_t id, std::uint16_t width, std::uint16_t height,
                         std::uint8_t hidden, const VIChildList& children, const std::vector<VIMacroRef>& macros)
    : VIParentObject(pool, id)
{
    virecord::Append(pool, GetObjectId(), [&] {
        return vtpoolwriter::Bytes(vtpoolwriter::Container(GetObjectId())
                                       .Size(width, height)
                                       .Hidden(hidden)
                                       .Children(virecord::Children(children, GetObjectId()))
                                       .Macros(virecord::Macros(macros, GetObjectId())));
    });
}

VIContainer::VIContainer(VIObjectPool* pool, std::uint16_t id) : VIParentObject(pool, id) {}

std::uint32_t VIContainer::HandleMessage(VTMessage* message) { return VIDispatch(*this, message, kRows); }

std::uint32_t VIContainer::ChangeSize(std::uint16_t width, std::uint16_t height) { return SendSize(width, height); }

std::uint32_t VIContainer::SetGroupFlag(bool flag) { return VIAPI_ChangeAttribute209(GetObjectId(), flag, Context()); }

std::uint32_t VIContainer::HideShow(bool show)
{
    return show ? VIAPI_ShowObject(GetObjectId(), Context()) : VIAPI_HideObject(GetObjectId(), Context());
}

std::uint32_t VIContainer::OnChangeSizeResponse(std::uint16_t, std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VIContainer::OnHideShowResponse(std::uint8_t, std::uint8_t) { return 0; }
