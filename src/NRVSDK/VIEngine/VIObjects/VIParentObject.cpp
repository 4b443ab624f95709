#include "VIObjects/VIParentObject.hpp"

#include "VIAPI/VIAPI.hpp"

namespace {

std::uint32_t Pack(std::int32_t low, std::int32_t high)
{
    return std::uint32_t(static_cast<std::uint16_t>(low)) | std::uint32_t(static_cast<std::uint16_t>(high)) << 16;
}

} // namespace

std::uint32_t VIParentObject::ChangeChildLocation(std::uint16_t childId, std::int32_t dx, std::int32_t dy)
{
    SetLastSent(Pack(dx, dy));
    return VIAPI_ChangeChildLocation(GetObjectId(), childId, dx, dy, Context());
}

std::uint32_t VIParentObject::ChangeChildPosition(std::uint16_t childId, std::int16_t x, std::int16_t y)
{
    SetLastSent(Pack(x, y));
    return VIAPI_ChangeChildPosition(GetObjectId(), childId, static_cast<std::uint16_t>(x),
                                     static_cast<std::uint16_t>(y), Context());
}

std::uint32_t VIParentObject::OnChangeChildLocationResponse(std::uint16_t, std::int16_t, std::int16_t, std::uint8_t)
{
    return 0;
}

std::uint32_t VIParentObject::OnChangeChildPositionResponse(std::uint16_t, std::int16_t, std::int16_t, std::uint8_t)
{
    return 0;
}
