// The diagnostic layer and the service tool on it driven by a stream of
// steps read from the input: messages of every group the layer takes from
// four peers (transport frames, requests, memory access, trouble codes,
// address claims, TLA), requests, time passing with the engine cycle, tool
// keys and memory-access exchanges started. Checked: every frame the layer
// hands the stack fits its group, and once time has run out and the tool
// and the client are closed, every frame is back in the pool.
#include "DiagnosticEngines/DiagDtcList.hpp"
#include "DiagnosticEngines/DiagMemoryAccess.hpp"
#include "DiagnosticEngines/DiagTransport.hpp"
#include "DiagnosticEngines/OBDTOOL_SM.hpp"
#include "DiagFuzzSupport.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerClock.hpp"

#include <vector>

namespace {

// Four peers on the bus, 0x90 to 0x93.
class Port final : public fuzzsupport::CheckingDiagPort {
public:
    std::uint32_t ClaimedNodes(DiagClaimedNode* out, std::uint32_t max) override
    {
        std::uint32_t n = 0;
        for (std::uint8_t a = 0x90; a < 0x94 && n < max; ++a, ++n) {
            out[n].address = a;
            out[n].name = {a, 0, 0, 0, 0, 0x81, 0, 0xA0};
        }
        return n;
    }
};

using Reader = fuzzsupport::StepReader;

void Done(void*, DiagMaRecord&, DiagMaResult) {}

constexpr std::uint8_t kOwn = 0x80;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::Prepare();
    static SteppedClock clock{1000};
    TimerServiceSetClock(&clock);
    Port port;
    DiagTransport layer(port);
    layer.Init(DiagNameFields{}, "VTD", 0, kOwn);
    layer.ScanNodes(true);
    DiagMemoryAccess client(layer, port);
    layer.RegisterReceive(DiagPgn::DM15, &DiagMemoryAccess::OnDm15, &client);
    OBDTOOL_SM tool(layer, client, port);
    tool.Open();
    const std::uint32_t freeFrames = layer.FreeFrames();
    std::vector<DiagMaRecord> records(3);
    DiagDtcList codes;

    Reader input(data, size);
    std::vector<std::uint8_t> message;
    for (int step = 0; input.More() && step < 4096; ++step) {
        const std::uint8_t op = input.Byte();
        switch (op % 8) {
        case 0:
        case 1:
        case 2: {
            // A message of one of the layer's groups (or of any PGN).
            const std::uint8_t how = input.Byte();
            const std::uint8_t row = input.Byte() % 18;
            const std::uint32_t pgn =
                row < 16 ? DiagPgnOf(DiagPgn(row)) : row == 16 ? std::uint32_t(input.Byte()) << 8 : 0xFEDA;
            const std::uint8_t source = std::uint8_t(0x90 + (how & 3));
            const std::uint8_t destination = how & 4 ? DIAG_GLOBAL : kOwn;
            std::size_t length = (how >> 3) % 10;
            if (how >= 0xF0)
                length = std::size_t(input.Byte()) * 7;  // a message the stack put together
            message.resize(length);
            for (auto& b : message)
                b = input.Byte();
            layer.Receive(pgn, source, destination, message.data(), std::uint32_t(message.size()));
            break;
        }
        case 3: {
            const std::uint8_t how = input.Byte();
            layer.OnRequest(how & 1 ? DiagPgnOf(DiagPgn(input.Byte() % 16)) : std::uint32_t(input.Byte()) << 8,
                            std::uint8_t(0x90 + ((how >> 1) & 3)));
            break;
        }
        case 4:
            clock.Jump(std::uint32_t(input.Byte()) * 4);
            layer.Cycle();
            client.Cycle();
            tool.Step();
            break;
        case 5:
            tool.Key(ToolKey(input.Byte() % 13), input.Byte() % 12);
            break;
        case 6: {
            DiagMaRecord& r = records[input.Byte() % records.size()];
            if (r.state != DiagMaRecord::kIdle)
                break;
            const std::uint8_t how = input.Byte();
            r.node = std::uint8_t(0x90 + (how & 3));
            r.command = how & 4 ? DiagMaCommand::Write : DiagMaCommand::Read;
            r.number = input.Byte();
            r.pointer = input.Byte();
            r.length = std::uint16_t(r.command == DiagMaCommand::Write ? input.Byte() : 0);
            r.done = &Done;
            client.Start(r);
            break;
        }
        default: {
            // A trouble-code answer the tool keeps.
            const std::size_t length = input.Byte() % 140;
            message.resize(length);
            for (auto& b : message)
                b = input.Byte();
            if (codes.Add(message.data(), std::uint32_t(length), op & 8) == DiagDtcList::Take::Added &&
                codes.Count() > DiagDtcList::kMaxCodes)
                fuzzsupport::Fail("more trouble codes than the list holds");
            if (op & 16)
                codes.Clear();
            port.refuse = op & 32;
            break;
        }
        }
    }

    port.refuse = false;
    for (int round = 0; round < 200; ++round) {
        clock.Jump(100);
        layer.Cycle();
        client.Cycle();
        tool.Step();
    }
    tool.Close();
    client.Clear();
    layer.Flush();
    layer.Close();
    if (layer.FreeFrames() != freeFrames)
        fuzzsupport::Fail("a frame stayed taken after the engines closed");
    return 0;
}
