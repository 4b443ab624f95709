#include "VIObjects/VIAlarmMask.hpp"

#include "VIAPI/VIAPI.hpp"
#include "VIObjects/VIMessageRows.hpp"
#include "VIObjects/VIRecord.hpp"

namespace {

using Self = VIAlarmMask;
constexpr std::uint8_t kAlarmMaskType = 2;

const VIMessageRow<Self> kRows[] = {
    {0x00, kVIAnyAttribute, [](Self& s, const VTMessage& m) { return s.RespondKeyActivation(m.GetUCHAR(1), m.GetUSHRT(2)); }},
    virows::Attribute<Self, &Self::OnChangeBackgroundColourResponse>(1),
    virows::Attribute<Self, &Self::OnChangeSoftKeyMaskAttributeResponse>(2),
    virows::Attribute<Self, &Self::OnChangePriorityResponse>(3),
    virows::Attribute<Self, &Self::OnChangeAcousticSignalResponse>(4),
    virows::Background<Self, &Self::OnChangeBackgroundColourResponse>(),
    virows::Sent<Self, &Self::OnChangeSoftKeyMaskResponse, 5>(0xAE),
    virows::ChildMove<Self, &Self::OnChangeChildLocationResponse>(0xA5),
    virows::ChildMove<Self, &Self::OnChangeChildPositionResponse>(0xB4),
};

} // namespace

VIAlarmMask::VIAlarmMask(VIObjectPool* pool, std::uint16_t id, std::uint8_t backgroundColour,
                         std::uint16_t softKeyMaskId, std::uint8_t priority, std::uint8_t acousticSignal,
                         const VIChildList& children, const std::vector<VIMacroRef>& macros)
    : VIParentObject(pool, id)
{
    virecord::Append(pool, GetObjectId(), [&] {
        return vtpoolwriter::Bytes(vtpoolwriter::AlarmMask(GetObjectId())
                                       .Background(backgroundColour)
                                       .SoftKeyMask(softKeyMaskId)
                                       .Priority(priority)
                                       .AcousticSignal(acousticSignal)
                                       .Children(virecord::Children(children, GetObjectId()))
                                       .Macros(virecord::Macros(macros, GetObjectId())));
    });
}

VIAlarmMask::VIAlarmMask(VIObjectPool* pool, std::uint16_t id) : VIParentObject(pool, id) {}

std::uint32_t VIAlarmMask::HandleMessage(VTMessage* message) { return VIDispatch(*this, message, kRows); }

std::uint32_t VIAlarmMask::ChangeAcousticSignal(std::uint8_t signal) { return SendAttribute(4, signal); }
std::uint32_t VIAlarmMask::ChangeBackgroundColour(std::uint8_t colour) { return SendBackgroundColour(colour); }

std::uint32_t VIAlarmMask::ChangePriority(std::uint8_t priority)
{
    SetLastSent(priority);
    return VIAPI_ChangePriority(GetObjectId(), priority, Context());
}

std::uint32_t VIAlarmMask::ChangeSoftKeyMask(std::uint16_t softKeyMaskId)
{
    SetLastSent(softKeyMaskId);
    return VIAPI_ChangeSoftKeyMask(kAlarmMaskType, GetObjectId(), softKeyMaskId, Context());
}

std::uint32_t VIAlarmMask::RespondKeyActivation(std::uint8_t code, std::uint16_t keyId)
{
    return VIAPI_SoftKeyActivationResponse(code, keyId, GetObjectId(), 0, Context());
}

std::uint32_t VIAlarmMask::OnChangeBackgroundColourResponse(std::uint8_t, std::uint8_t) { return 0; }
std::uint32_t VIAlarmMask::OnChangePriorityResponse(std::uint8_t, std::uint8_t) { return 0; }
std::uint32_t VIAlarmMask::OnChangeSoftKeyMaskResponse(std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VIAlarmMask::OnChangeSoftKeyMaskAttributeResponse(std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VIAlarmMask::OnChangeAcousticSignalResponse(std::uint8_t, std::uint8_t) { return 0; }
