// A task controller client on the implement bus, for trying a running
// program over the UDP bridge or SocketCAN: an implement's working set with a
// sprayer's device description that connects, uploads, activates and
// exchanges process data, printing one line per step with the bytes seen.
// Exit status 0 when every step passed, 1 when one failed, 2 for a bad
// command line.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport/DdopWriter.hpp"
#include "TestSupport/ScriptedTaskControllerClient.hpp"
#include "TestSupport/ToolCommandLine.hpp"
#include "TimerService/TimerService.hpp"

namespace {

using testsupport::DdopWriter;
using testsupport::ScriptedTaskControllerClient;
using Bytes = ScriptedTaskControllerClient::Bytes;
using namespace std::chrono_literals;

constexpr std::uint32_t kLargestSingleSession = 1785;
// The standard's working-set time-out: a working set silent this long is gone.
constexpr auto kWorkingSetTimeout = 6s;

int Usage()
{
    std::fprintf(stderr,
                 "usage: tc_working_set --udp LOCAL0 PEER0 LOCAL1 PEER1 [OPTIONS]\n"
                 "       tc_working_set --socketcan IF0 IF1 [OPTIONS]\n"
                 "Claims an address on the implement bus (bus 1), waits for the task controller's status from\n"
                 "0xF7, announces its working set, asks for the version and the structure label, uploads a\n"
                 "sprayer's device description and activates it, then sends a value and answers requests.\n"
                 "Options: --sections N (1 to 64, default 3) | --bad-pool CODE (2: a missing parent, 13: two\n"
                 "elements each other's parent; the activation must then be refused) | --silent-after S\n"
                 "(stops the task messages S seconds after the activation and checks that the task\n"
                 "controller then forgets the working set) | --rate-at WHERE (the sections, 1000 mm each,\n"
                 "under a boom that carries the rate and the condensed work state: boom; bin, a tank\n"
                 "beside the sections; device-bin, a tank under the device; booms, two booms of N\n"
                 "sections each with its own tank; without it N sections under the device, each with a\n"
                 "rate).\n");
    return 2;
}

std::string Hex(const Bytes& bytes, std::size_t limit = 8)
{
    std::string text;
    char b[4];
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
        std::snprintf(b, sizeof b, "%02X ", bytes[i]);
        text += b;
    }
    if (bytes.size() > limit)
        text += "... ";
    if (!text.empty())
        text.pop_back();
    return text;
}

std::uint16_t U16(const Bytes& b, std::size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); }

Bytes Frame(Bytes b)
{
    while (b.size() < 8)
        b.push_back(0xFF);
    return b;
}

int g_failed = 0;

bool Step(const char* name, bool ok, const std::string& detail)
{
    std::printf("%s: %s%s%s\n", name, ok ? "ok" : "FAILED", detail.empty() ? "" : " ", detail.c_str());
    std::fflush(stdout);
    if (!ok)
        ++g_failed;
    return ok;
}

// The device description with its fault when one is asked for.
struct Layout {
    const char* name;
    DdopWriter::RateAt rateAt;
};
constexpr Layout kLayouts[] = {
    {"boom", DdopWriter::RateAt::Boom},
    {"bin", DdopWriter::RateAt::BinBesideSections},
    {"device-bin", DdopWriter::RateAt::BinUnderDevice},
    {"booms", DdopWriter::RateAt::BinPerBoom},
};

Bytes Pool(unsigned sections, unsigned long badPool, const Layout* layout, const ScriptedTaskControllerClient& client)
{
    DdopWriter::Name name;
    std::memcpy(name.data(), client.Name().bytes, name.size());
    const unsigned booms = layout != nullptr && layout->rateAt == DdopWriter::RateAt::BinPerBoom ? 2 : 1;
    DdopWriter w = layout == nullptr
                       ? DdopWriter::Sections(sections, name)
                       : DdopWriter::IsoSprayer(layout->rateAt, sections,
                                                static_cast<std::int32_t>(1000 * sections * booms), name);
    if (badPool == 2)
        w.Add(DdopWriter::Element{.id = 3, .type = 2, .designator = "Boom", .number = 100, .parent = 7, .children = {}});
    if (badPool == 13) {
        w.Add(DdopWriter::Element{.id = 3, .type = 2, .designator = "Boom A", .number = 100, .parent = 4, .children = {}});
        w.Add(DdopWriter::Element{.id = 4, .type = 2, .designator = "Boom B", .number = 101, .parent = 3, .children = {}});
    }
    return w.GetBytes();
}

int Run(ScriptedTaskControllerClient& client, unsigned sections, unsigned long badPool, const Layout* layout,
        long silentAfter)
{
    const bool started = client.Start();
    const bool claimed = started && client.Await([&] { return client.IsClaimed(); }, 3s);
    char text[160];
    std::snprintf(text, sizeof text, "0x%02X", client.Address());
    if (!Step("claim", claimed, text))
        return 1;

    // Two statuses of the task controller, 2 s apart.
    using Clock = std::chrono::steady_clock;
    auto statuses = [&] {
        std::vector<ScriptedTaskControllerClient::Heard> found;
        for (const auto& h : client.AllHeard())
            if (h.global && !h.bytes.empty() && h.bytes[0] == 0xFE)
                found.push_back(h);
        return found;
    };
    const bool heard = client.Await([&] { return statuses().size() >= 2; }, 30s);
    if (heard) {
        const auto s = statuses();
        const double gap = std::chrono::duration<double>(s[1].at - s[0].at).count();
        std::snprintf(text, sizeof text, "[%s] from 0xF7, again after %.1f s", Hex(s[1].bytes).c_str(), gap);
    }
    if (!Step("status", heard, heard ? text : "none from 0xF7"))
        return 1;

    client.Announce();
    client.KeepTaskMessages();
    Bytes answer;
    const auto ask = [&](const char* name, std::uint8_t command, std::uint8_t expected) {
        const bool ok = client.Send(Frame({command})) == 0 && client.WaitForAnswer(expected, &answer, 3s);
        Step(name, ok, ok ? "[" + Hex(answer) + "]" : "no answer");
        return ok;
    };
    if (!ask("version", 0x00, 0x10) || !ask("structure label", 0x01, 0x11))
        return 1;

    const Bytes pool = Pool(sections, badPool, layout, client);
    Bytes request, transfer;
    const bool uploaded = client.Upload(pool, &request, &transfer);
    std::snprintf(text, sizeof text, "%zu bytes by %s", pool.size(),
                  pool.size() + 1 > kLargestSingleSession ? "ETP" : "TP");
    Step("pool", true, text);
    Step("transfer request", !request.empty() && request[1] == 0x00, "[" + Hex(request) + "]");
    if (!Step("transfer", uploaded && transfer.size() >= 2 && transfer[1] == 0x00, "[" + Hex(transfer) + "]"))
        return 1;

    const bool answered = client.Send(Frame({0x81, 0xFF})) == 0 && client.WaitForAnswer(0x91, &answer, 5s);
    if (!answered) {
        Step("activate", false, "no answer");
        return 1;
    }
    if (badPool != 0) {
        std::snprintf(text, sizeof text, "[%s] refused: object-pool error %u, parent %u, object %u",
                      Hex(answer).c_str(), unsigned(answer[6]), unsigned(U16(answer, 2)), unsigned(U16(answer, 4)));
        return Step("activate", answer[1] != 0x00, text) ? 0 : 1;
    }
    if (!Step("activate", answer[1] == 0x00, "[" + Hex(answer) + "]"))
        return 1;

    // A working set answers a request for a property with its value: the
    // product form (179) of the sprayer's functions.
    if (layout != nullptr) {
        const bool onDevice = layout->rateAt == DdopWriter::RateAt::BinUnderDevice;
        client.SetOwnValue(onDevice ? 0 : 1, 179, 1);
        if (layout->rateAt == DdopWriter::RateAt::BinPerBoom)
            client.SetOwnValue(41, 179, 1);
    }
    // The work state of the first section, and a value the task controller
    // may ask for.
    client.SetOwnValue(1, 0x00A1, 1);
    const bool sent = client.SendValue(1, 0x00A1, 1) == 0;
    Step("value", sent, "[13 00 A1 00 01 00 00 00] section 1 works");

    if (silentAfter >= 0) {
        std::this_thread::sleep_for(std::chrono::seconds(silentAfter));
        client.StopTaskMessages();
        const auto silentFrom = Clock::now();
        // Past the time-out the working set is gone: nothing it asks is answered.
        std::this_thread::sleep_for(kWorkingSetTimeout + 2s);
        const bool ignored = client.Send(Frame({0x01})) == 0 && !client.WaitForAnswer(0x11, &answer, 2s);
        std::snprintf(text, sizeof text, "no answer %.1f s after the last task message",
                      std::chrono::duration<double>(Clock::now() - silentFrom).count());
        Step("silent", ignored, ignored ? text : "still answered: [" + Hex(answer) + "]");
    }
    return g_failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    ScriptedTaskControllerClient::Config config;
    config.controller.deviceName = "SPITC:";
    config.controller.rxQueueName = "TCRx";
    config.controller.txQueueNames[0] = "TCTx1";
    config.controller.txQueueNames[1] = "TCTx2";
    int i = 1;
    if (!testsupport::ToolBusOption(argc, argv, i, config.controller))
        return Usage();
    unsigned long sections = 3, badPool = 0, silent = 0;
    long silentAfter = -1;
    const Layout* layout = nullptr;
    for (; i < argc; i += 2) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return Usage();
        if (option == "--sections" && testsupport::ToolNumber(argv[i + 1], 64, &sections) && sections >= 1)
            continue;
        if (option == "--bad-pool" && testsupport::ToolNumber(argv[i + 1], 255, &badPool) && (badPool == 2 || badPool == 13))
            continue;
        if (option == "--rate-at") {
            layout = nullptr;
            for (const Layout& l : kLayouts)
                if (std::strcmp(argv[i + 1], l.name) == 0)
                    layout = &l;
            if (layout != nullptr)
                continue;
        }
        if (option == "--silent-after" && testsupport::ToolNumber(argv[i + 1], 600, &silent)) {
            silentAfter = long(silent);
            continue;
        }
        return Usage();
    }

    if (!testsupport::ToolStartPlatform())
        return 1;
    int status = 0;
    {
        ScriptedTaskControllerClient client(config);
        status = Run(client, unsigned(sections), badPool, layout, silentAfter);
        client.Stop();
    }
    TimerServiceExit();
    return status;
}
