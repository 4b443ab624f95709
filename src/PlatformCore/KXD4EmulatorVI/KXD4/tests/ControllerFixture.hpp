#pragma once

#include "KXD4/FwAreas.hpp"
#include "KXD4/FwCommands.hpp"
#include "KXD4/FwNodes.hpp"
#include "RasterFixture.hpp"

#include <cstdint>
#include <string>
#include <vector>

// A raster fixture with fresh node, area and command states, the address
// claimed (so replies reach the transmit ring) and a controller's view of
// the bus: records go into the receive rings as the receive handler puts
// them, and the display's frames are read back off the transmit ring.
class ControllerFixture : public RasterFixture {
protected:
    struct Frame {
        std::uint8_t priority = 0;
        std::uint8_t pduFormat = 0;
        std::uint8_t destination = 0;
        std::uint8_t source = 0;
        std::vector<std::uint8_t> data;
    };

    void SetUp() override
    {
        RasterFixture::SetUp();
        NodesResetAll();
        AreasResetAll();
        CommandsResetAll();
        Rings().addressClaimed = true;
        NodeInitOwn();
    }

    // [source][n][command][params] into ring `ring`; then the ring's poll.
    static void Put(std::size_t ring, std::uint8_t source, std::vector<std::uint8_t> body)
    {
        const std::uint8_t header[3] = {source, static_cast<std::uint8_t>(body.size()), body[0]};
        ASSERT_EQ(RingPut(ring, header, body.data() + 1), 1);
    }
    static void Send(std::size_t ring, std::uint8_t source, std::vector<std::uint8_t> body)
    {
        Put(ring, source, std::move(body));
        if (ring == 0)
            RxRing0Poll();
        else if (ring == 1)
            RxRing1Poll();
        else
            RxRing2Poll();
    }
    // Name chunks, capability flags and the completing subcommand 6.
    static void Register(std::uint8_t address, const std::string& name, std::uint8_t capability = 0)
    {
        for (std::size_t at = 0, sub = 1; at < name.size() && sub <= 3; at += 6, ++sub) {
            std::vector<std::uint8_t> body = {0x1F, static_cast<std::uint8_t>(sub)};
            const std::string chunk = name.substr(at, 6);
            body.insert(body.end(), chunk.begin(), chunk.end());
            Send(1, address, body);
        }
        Send(1, address, {0x1F, 4, capability});
        Send(1, address, {0x1F, 6});
    }
    // The display's own record, run through the command table.
    static void Own(std::vector<std::uint8_t> body)
    {
        std::vector<std::uint8_t> record = {kOwnSource, static_cast<std::uint8_t>(body.size())};
        record.insert(record.end(), body.begin(), body.end());
        gCurMsg = record.data();
        gCurNode = &Nodes().table[kOwnEntry];
        gCurRing = -1;
        CmdDispatch();
    }
    // Everything the display sent since the last call, oldest first.
    static std::vector<Frame> Sent()
    {
        std::vector<Frame> out;
        while (const std::uint8_t* at = TxPeek()) {
            const std::uint32_t id = (std::uint32_t(at[1]) << 24 | std::uint32_t(at[2]) << 16 |
                                      std::uint32_t(at[3]) << 8 | at[4]) >>
                                     3;
            Frame frame;
            frame.priority = static_cast<std::uint8_t>(id >> 26 & 7);
            frame.pduFormat = static_cast<std::uint8_t>(id >> 16);
            frame.destination = static_cast<std::uint8_t>(id >> 8);
            frame.source = static_cast<std::uint8_t>(id);
            frame.data.assign(at + 6, at + 6 + (at[5] >> 4));
            out.push_back(frame);
            TxPop();
        }
        return out;
    }
    static std::vector<Frame> SentWith(std::uint8_t command)
    {
        std::vector<Frame> out;
        for (Frame& frame : Sent())
            if (!frame.data.empty() && frame.data[0] == command)
                out.push_back(frame);
        return out;
    }
    static bool HasAlarm(int code)
    {
        for (int alarm : Alarms())
            if (alarm == code)
                return true;
        return false;
    }
    // Packed (x, y) of the drawing commands.
    static std::vector<std::uint8_t> XY(int x, int y)
    {
        const unsigned ux = static_cast<unsigned>(x) & 0xFFF;
        const unsigned uy = static_cast<unsigned>(y) & 0xFFF;
        return {static_cast<std::uint8_t>((ux >> 8) << 4 | uy >> 8), static_cast<std::uint8_t>(ux),
                static_cast<std::uint8_t>(uy)};
    }
    static std::vector<std::uint8_t> Cmd(std::uint8_t command, std::vector<std::uint8_t> xy,
                                         std::vector<std::uint8_t> tail = {})
    {
        std::vector<std::uint8_t> body = {command};
        body.insert(body.end(), xy.begin(), xy.end());
        body.insert(body.end(), tail.begin(), tail.end());
        return body;
    }
    // The set pixels of a window of a layer as rows of '#' and '.', top first.
    static std::string Picture(int x0, int y0, int w, int h, int layer)
    {
        std::string out;
        for (int y = y0 + h - 1; y >= y0; --y) {
            for (int x = x0; x < x0 + w; ++x)
                out += Pixel(x, y, layer) ? '#' : '.';
            out += '\n';
        }
        return out;
    }
    static int SetPixels(int layer)
    {
        int count = 0;
        for (int x = 0; x < 200; ++x)
            for (int y = 0; y < 320; ++y)
                count += Pixel(x, y, layer) ? 1 : 0;
        return count;
    }
};
