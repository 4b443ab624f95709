#pragma once

#include <mutex>

#include "Board/BoardDevice.hpp"
#include "CCDServ/CCDServBase.hpp"

// The CCD service over the board's driver "CCD1:".
class CCDServWinCE : public CCDServBase {
public:
    ~CCDServWinCE() override;

protected:
    bool OpenDriver(std::uint32_t* systemError) override;
    bool CloseDriver() override;
    int ReadMessage(std::uint8_t* buffer, std::uint32_t size) override;
    bool WriteMessage(const std::uint8_t* data, std::uint32_t length) override;
    std::uint32_t DriverWord() override;
    bool EnableId(std::uint8_t id) override;
    bool DisableId(std::uint8_t id) override;
    std::int32_t DriverStatus() override;
    void DriverReset() override;
    bool DriverCounter(std::uint32_t index, std::uint16_t* counter) override;
    void DriverRestart() override;

private:
    bool Control(std::uint32_t code, std::uint32_t in, std::uint32_t* out);

    std::mutex m_driverLock;  // the handle, shared by the receiving task and the callers
    BoardDevice m_driver;
};
