#pragma once

#include <atomic>
#include <cstdint>

#include "Board/BoardEvent.hpp"
#include "SystemState/BacklightBase.hpp"

// The board's backlight: the level lives in the registry key
// "ControlPanel\BackLight" and the driver "BKL1:" takes it on the event
// "BackLightLevelChangeEvent"; power goes through "BKL1:".
class BacklightWinCEKX3 : public BacklightBase {
public:
    ~BacklightWinCEKX3() override;
    bool Open() override;
    void Close() override;
    void SetLevel(std::uint32_t percent) override;
    std::uint32_t On() override;
    std::uint32_t Off() override;

    std::uint32_t GetPercent() const { return m_currentPercent.load(); }

private:
    std::uint32_t SetPower(std::uint32_t deviceState);

    std::uint32_t m_maxLevel = 255;
    std::uint32_t m_minLevel = 0;
    std::atomic<std::uint32_t> m_currentPercent{50};  // read by other tasks
    BoardEvent m_levelChangeEvent;
};
