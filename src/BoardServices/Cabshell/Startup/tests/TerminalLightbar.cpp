#include "TerminalLightbar.hpp"

#include <array>

#include "DisplayServices/CormiraKX3Pool.hpp"
#include "ISO11783/ISOStack.hpp"
#include "PlatformVT/VT.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTOutputNumber.hpp"
#include "VTObjects/VTOutputShapes.hpp"

namespace {

namespace pool = kx3::cormira;

// Under the terminal's message lock.
std::optional<ShownLightbar> ReadLightbar(VTObjectPool* display)
{
    static constexpr std::array<std::uint16_t, 24> kSegments = {
        pool::LightbarSegment0,  pool::LightbarSegment1,  pool::LightbarSegment2,  pool::LightbarSegment3,
        pool::LightbarSegment4,  pool::LightbarSegment5,  pool::LightbarSegment6,  pool::LightbarSegment7,
        pool::LightbarSegment8,  pool::LightbarSegment9,  pool::LightbarSegment10, pool::LightbarSegment11,
        pool::LightbarSegment12, pool::LightbarSegment13, pool::LightbarSegment14, pool::LightbarSegment15,
        pool::LightbarSegment16, pool::LightbarSegment17, pool::LightbarSegment18, pool::LightbarSegment19,
        pool::LightbarSegment20, pool::LightbarSegment21, pool::LightbarSegment22, pool::LightbarSegment23};
    const auto* number =
        display != nullptr ? dynamic_cast<const VTOutputNumber*>(display->FindObject(pool::LightbarError)) : nullptr;
    if (number == nullptr)
        return std::nullopt;
    ShownLightbar shown;
    shown.number = number->GetValue();
    for (std::uint16_t id : kSegments) {
        const auto* segment = dynamic_cast<const VTRectangle*>(display->FindObject(id));
        shown.segments += segment != nullptr && segment->GetFillAttributesId() == pool::LightbarLitFill ? '#' : '.';
    }
    return shown;
}

}  // namespace

std::optional<ShownLightbar> LightbarOfThePool(std::uint16_t poolId)
{
    VT& vt = TheVT();
    vt.MessageLock().Take();
    const std::optional<ShownLightbar> shown = ReadLightbar(vt.GetObjectPool(poolId));
    vt.MessageLock().Give();
    return shown;
}

std::optional<ShownLightbar> LightbarOnTheTerminal()
{
    VT& vt = TheVT();
    vt.MessageLock().Take();
    std::optional<ShownLightbar> shown;
    for (std::uint16_t id = 0; id < ISO_NODE_TABLE_SIZE && !shown; ++id)
        shown = ReadLightbar(vt.GetObjectPool(id));
    vt.MessageLock().Give();
    return shown;
}
