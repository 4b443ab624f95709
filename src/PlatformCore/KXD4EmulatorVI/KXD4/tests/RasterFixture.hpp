#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwRaster.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/IO_NRV.hpp"

// Fresh firmware states with a zeroed 64 KiB video memory of exactly that
// size (a write past it is a heap overrun), English settings and the
// margin flag on, as the emulated display has it.
class RasterFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        NRVReset();
        FwReset();
        RingsResetAll();
        eeImage.fill(0);
        eeImage[EE_LANGUAGE] = 1;
        NRV().video = std::make_unique<std::uint8_t[]>(kKXD4VideoBytes);
        gGfxMargin = true;
    }
    void TearDown() override { NRVReset(); }

    static std::uint8_t* Video() { return NRVVideoMemory(); }
    // The 40 bytes of visible column x of a layer.
    static std::uint8_t* Column(int x, int layer = 0)
    {
        return Video() + HalPageOffset(static_cast<std::uint32_t>(layer)) + kKXD4PageHead + kKXD4ColumnBytes * x;
    }
    static std::vector<std::uint8_t> Columns(int x0, int columns, int byte0, int count, int layer = 0)
    {
        std::vector<std::uint8_t> out;
        for (int x = x0; x < x0 + columns; ++x)
            for (int b = byte0; b < byte0 + count; ++b)
                out.push_back(Column(x, layer)[b]);
        return out;
    }
    static bool Pixel(int x, int y, int layer = 0) { return (Column(x, layer)[y / 8] & (0x80 >> (y % 8))) != 0; }
    // The alarm codes stored since the fixture started, oldest first.
    static std::vector<int> Alarms()
    {
        std::vector<int> out;
        const RingState& r = Rings();
        for (std::uint32_t i = r.historyRead; i != r.historyWrite; i = (i + 1) % r.history.size())
            out.push_back(r.history[i][0]);
        return out;
    }
    static void Pen(int x, int y, std::uint8_t colour = 0, std::uint8_t thick = 1)
    {
        gGfxX = static_cast<std::int16_t>(x);
        gGfxY = static_cast<std::int16_t>(y);
        gGfxColour = colour;
        gGfxThick = thick;
    }
};
