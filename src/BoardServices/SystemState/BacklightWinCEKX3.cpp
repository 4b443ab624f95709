#include "SystemState/BacklightWinCEKX3.hpp"

#include "Board/BoardDevice.hpp"
#include "Board/BoardIoctl.hpp"
#include "Board/BoardRegistry.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/SyncObjectList.hpp"

namespace {

constexpr const char* kKey = "ControlPanel\\BackLight";
constexpr const char* kEventName = "BackLightLevelChangeEvent";

}  // namespace

BacklightWinCEKX3::~BacklightWinCEKX3()
{
    Close();
}

bool BacklightWinCEKX3::Open()
{
    if (!m_levelChangeEvent.IsOpen() && m_levelChangeEvent.Create(kEventName))
        SyncObjectListAdd(SyncObjectHandleOf(m_levelChangeEvent.Handle()), kEventName);
    std::uint32_t level = 0;
    if (!BoardRegQueryDword(kKey, "ACBacklightLevel", &level))
        level = 0;
    m_currentPercent = level * 100 / m_maxLevel;
    return true;
}

void BacklightWinCEKX3::Close()
{
    if (!m_levelChangeEvent.IsOpen())
        return;
    SyncObjectListRemove(SyncObjectHandleOf(m_levelChangeEvent.Handle()));
    m_levelChangeEvent.Close();
}

void BacklightWinCEKX3::SetLevel(std::uint32_t percent)
{
    std::uint32_t level = m_minLevel + percent * m_maxLevel / 100;
    if (percent > 0 && level < 1)
        level = 1;
    // One write of the registry file for both: the ramp steps every 50 ms.
    BoardRegSetDwords(kKey, {{"ACBacklightLevel", level}, {"BattBacklightLevel", level}});
    m_levelChangeEvent.Set();
    m_currentPercent = percent;
}

std::uint32_t BacklightWinCEKX3::On()
{
    return SetPower(DEVICE_POWER_D0);
}

std::uint32_t BacklightWinCEKX3::Off()
{
    return SetPower(DEVICE_POWER_D4);
}

std::uint32_t BacklightWinCEKX3::SetPower(std::uint32_t deviceState)
{
    BoardDevice bkl;
    if (!bkl.Open("BKL1:"))
        return SC_FAIL;
    return bkl.IoControl(IOCTL_POWER_SET, &deviceState, sizeof deviceState, nullptr, 0) ? SC_SUCCESS : SC_FAIL;
}
