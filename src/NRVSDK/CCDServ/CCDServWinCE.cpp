#include "CCDServ/CCDServWinCE.hpp"

#include "Board/BoardIoctl.hpp"

namespace {

// The system error a device that cannot be opened reports.
constexpr std::uint32_t kErrorDeviceNotFound = 2;

}  // namespace

CCDServWinCE::~CCDServWinCE()
{
    std::lock_guard<std::mutex> guard(m_driverLock);
    m_driver.Close();
}

bool CCDServWinCE::OpenDriver(std::uint32_t* systemError)
{
    std::lock_guard<std::mutex> guard(m_driverLock);
    if (m_driver.Open("CCD1:"))
        return true;
    if (systemError)
        *systemError = kErrorDeviceNotFound;
    return false;
}

bool CCDServWinCE::CloseDriver()
{
    std::lock_guard<std::mutex> guard(m_driverLock);
    const bool wasOpen = m_driver.IsOpen();
    m_driver.Close();
    return wasOpen;
}

int CCDServWinCE::ReadMessage(std::uint8_t* buffer, std::uint32_t size)
{
    // Not under the handle lock: the read waits for a message, and the
    // handle's close (under the lock) is what ends that wait.
    return m_driver.Read(buffer, size);
}

bool CCDServWinCE::WriteMessage(const std::uint8_t* data, std::uint32_t length)
{
    std::lock_guard<std::mutex> guard(m_driverLock);
    return m_driver.Write(data, length);
}

bool CCDServWinCE::Control(std::uint32_t code, std::uint32_t in, std::uint32_t* out)
{
    std::lock_guard<std::mutex> guard(m_driverLock);
    return m_driver.IoControl(code, &in, sizeof in, out, out != nullptr ? sizeof *out : 0);
}

std::uint32_t CCDServWinCE::DriverWord()
{
    std::uint32_t value = 0;
    return Control(IOCTL_CCD_DRIVER_WORD, 0, &value) ? value : 0;
}

bool CCDServWinCE::EnableId(std::uint8_t id)
{
    return Control(IOCTL_CCD_ENABLE_ID, id, nullptr);
}

bool CCDServWinCE::DisableId(std::uint8_t id)
{
    return Control(IOCTL_CCD_DISABLE_ID, id, nullptr);
}

std::int32_t CCDServWinCE::DriverStatus()
{
    std::uint32_t value = 0;
    return Control(IOCTL_CCD_STATUS, 0, &value) ? static_cast<std::int32_t>(value) : -1;
}

void CCDServWinCE::DriverReset()
{
    Control(IOCTL_CCD_RESET, 0, nullptr);
}

bool CCDServWinCE::DriverCounter(std::uint32_t index, std::uint16_t* counter)
{
    std::uint32_t value = 0;
    if (index > 2 || !Control(IOCTL_CCD_COUNTER_1 + index, 0, &value))
        return false;
    *counter = static_cast<std::uint16_t>(value);
    return true;
}

void CCDServWinCE::DriverRestart()
{
    Control(IOCTL_CCD_RESTART, 0, nullptr);
}
