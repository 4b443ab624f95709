// Runs the scripted working set's steps against a running program over the
// UDP bridge or SocketCAN and prints one line per step. Exit status 0 when
// every step passed, 1 when one failed, 2 for a bad command line.
// Every wait is for an answer the terminal owes: its bound only keeps a
// broken run from hanging, so it is the tests' shared one, sized for two
// loaded cores, where a pool's End of Object Pool or a claim can take
// seconds.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <functional>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "TestSupport/ScriptedWorkingSet.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTPoolWriter/VTPoolWriterGraphics.hpp"
#include "TimerService/TimerService.hpp"

namespace {

using testsupport::kWaitBound;
using testsupport::ScriptedWorkingSet;
using Bytes = ScriptedWorkingSet::Bytes;

int Usage()
{
    std::fprintf(stderr,
                 "usage: vt_working_set --udp LOCAL0 PEER0 LOCAL1 PEER1 [--address A] [--send HEX]... [--send-long HEX]...\n"
                 "                      [--version LABEL] [--start-screen FILE] [--screen FILE] [--identity N]\n"
                 "                      [--newcomer] [--aux | --aux-faulty]\n"
                 "       vt_working_set --socketcan IF0 IF1 [--address A] [--send HEX]... [--send-long HEX]...\n"
                 "                      [--version LABEL]\n"
                 "                      [--start-screen FILE] [--screen FILE] [--identity N] [--newcomer]\n"
                 "                      [--aux | --aux-faulty]\n"
                 "Claims address A (default 0x8C) on the implement bus (bus 1), finds the virtual terminal, asks it for\n"
                 "its technical data and uploads a pool; LOCALn are this program's loopback UDP ports, PEERn\n"
                 "the terminal's. It lists the terminal's regions, puts its data mask into the first home\n"
                 "page region and presses the home key as an input module does. Each --send command (8 bytes\n"
                 "in hex, e.g. A303E803C8002C01) is sent after the pool is shown and its response printed;\n"
                 "a --send-long command is any number of bytes (over 8 through the transport protocol),\n"
                 "and the commands go in the order given. Its pool holds the string variables 4001 to 4003\n"
                 "(\"Tank low\", \"Boom fault\", \"Wind\") for the texts of message center requests (0x61).\n"
                 "With --version the pool is then stored under LABEL, deleted and loaded back; with\n"
                 "--start-screen the terminal's screen is asked for once the pool is accepted and written to\n"
                 "FILE as a BMP, with --screen at the end. --identity sets the identity number of its NAME; with\n"
                 "--newcomer it uploads nothing and checks that it reaches no pool (nor the version LABEL)\n"
                 "of another NAME. With --aux its pool also holds an auxiliary function and input of type 2\n"
                 "and, on its data mask, a designator pointer to the function; with --aux-faulty the input's\n"
                 "attributes have bit 6 set, and the pool is to be refused at End of Object Pool.\n");
    return 2;
}

// Eight bytes written as 16 hex digits.
bool Command(const char* text, Bytes* out)
{
    if (std::strlen(text) != 16)
        return false;
    out->clear();
    for (int i = 0; i < 8; ++i) {
        const char pair[3] = {text[2 * i], text[2 * i + 1], '\0'};
        char* end = nullptr;
        const unsigned long byte = std::strtoul(pair, &end, 16);
        if (end != pair + 2)
            return false;
        out->push_back(std::uint8_t(byte));
    }
    return true;
}

// Any number of bytes written as pairs of hex digits.
bool LongCommand(const char* text, Bytes* out)
{
    const std::size_t digits = std::strlen(text);
    if (digits == 0 || digits % 2 != 0)
        return false;
    out->clear();
    for (std::size_t i = 0; i < digits; i += 2) {
        const char pair[3] = {text[i], text[i + 1], '\0'};
        char* end = nullptr;
        const unsigned long byte = std::strtoul(pair, &end, 16);
        if (end != pair + 2)
            return false;
        out->push_back(std::uint8_t(byte));
    }
    return true;
}

bool Number(const char* text, unsigned long max, unsigned long* out)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 0);
    if (end == text || *end != '\0' || value > max)
        return false;
    *out = value;
    return true;
}

std::string Hex(const Bytes& bytes)
{
    std::string text;
    char b[4];
    for (std::uint8_t byte : bytes) {
        std::snprintf(b, sizeof b, "%02X ", byte);
        text += b;
    }
    if (!text.empty())
        text.pop_back();
    return text;
}

struct Request {
    const char* name;
    Bytes bytes;
    std::vector<int> reserved;  // byte positions the response leaves at 0xFF
};

// Reports one step: its name, whether it passed, what it saw.
using StepFn = std::function<bool(const char*, bool, const std::string&)>;

void SaveScreen(ScriptedWorkingSet& ws, const StepFn& step, const std::string& path, const std::string& name);

// The first home page among the regions a 0x64 answer lists (ids 17 to 31),
// else the basic model's first one.
std::uint8_t HomePageRegion(const Bytes& regions)
{
    const std::size_t count = regions.size() >= 2 ? std::min<std::size_t>(regions[1], regions.size() - 2) : 0;
    for (std::size_t i = 0; i < count; ++i)
        if (regions[2 + i] >= 17 && regions[2 + i] <= 31)
            return regions[2 + i];
    return 18;
}

// A pool of a working set, two data masks, a soft key mask with a key and an
// output string sent and shown, its mask changed, and what the VT status
// says of both.
// What the pool holds besides the masks.
enum class AuxObjects { kNone, kValid, kFaulty };

// The texts a message center request (0x61) may name.
void AddMessageTexts(std::vector<Bytes>& records)
{
    records.push_back(vtpoolwriter::StringVariable(4001, "Tank low"));
    records.push_back(vtpoolwriter::StringVariable(4002, "Boom fault"));
    records.push_back(vtpoolwriter::StringVariable(4003, "Wind"));
}

Bytes WorkingSetPool(AuxObjects aux)
{
    if (aux == AuxObjects::kNone) {
        std::vector<Bytes> records = vtpoolwriter::ImplementPool();
        AddMessageTexts(records);
        return vtpoolwriter::Join(records);
    }
    constexpr std::uint16_t kText = 999;
    std::vector<Bytes> records = vtpoolwriter::ImplementPool({{3300, 300, 100}});
    // The mask it changes to shows the pointer as well.
    records[2] = vtpoolwriter::DataMask(1001).SoftKeyMask(3000).Children({{kText, 10, 10}, {3300, 300, 100}});
    records.push_back(vtpoolwriter::AuxObject(3100, 31, 1, 0x01, {{kText, 4, 20}}));
    records.push_back(vtpoolwriter::AuxObject(3200, 32, 2, aux == AuxObjects::kFaulty ? 0x41 : 0x01, {{kText, 4, 20}}));
    records.push_back(vtpoolwriter::AuxDesignatorPointer(3300, 0, 3100));
    AddMessageTexts(records);
    return vtpoolwriter::Join(records);
}

void UploadPool(ScriptedWorkingSet& ws, const StepFn& step, const std::string& startScreen, AuxObjects aux)
{
    const Bytes pool = WorkingSetPool(aux);
    Bytes transfer = {0x11};
    transfer.insert(transfer.end(), pool.begin(), pool.end());
    const std::uint32_t before = ws.SessionsDone();
    bool sent = ws.Send(transfer) == 0 &&
                ws.Await([&] { return ws.SessionsDone() + ws.SessionsFailed() > before; }, kWaitBound) &&
                ws.SessionsFailed() == 0;
    if (!step("Object Pool Transfer", sent, std::to_string(transfer.size()) + " bytes"))
        return;
    auto answer = [&](const Bytes& request, Bytes& response) {
        return ws.Send(request) == 0 &&
               ws.Await([&] { return ws.WaitForResponse(request[0], &response, std::chrono::milliseconds(0)); },
                     kWaitBound);
    };
    auto status = [&](std::uint16_t mask) {
        Bytes last;
        const bool ok = ws.Await([&] {
            last = ws.LastStatus();
            return last.size() == 8 && last[1] == ws.Address() && last[2] == std::uint8_t(mask) &&
                   last[3] == std::uint8_t(mask >> 8);
        }, kWaitBound);
        return std::make_pair(ok, Hex(last));
    };
    Bytes response;
    bool ok = answer({0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, response);
    if (aux == AuxObjects::kFaulty) {
        // Refused: error bit 0 of byte 1; nothing more to show.
        step("End of Object Pool", ok && response.size() == 8 && (response[1] & 0x01) != 0, Hex(response));
        return;
    }
    if (!step("End of Object Pool", ok && response == Bytes{0x12, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF},
              Hex(response)))
        return;
    // The terminal's regions, then the data mask into the first home page
    // region and the home key: only that brings it to the front.
    ok = answer({0x64, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, response);
    step("Get Regions", ok && response.size() >= 8 && response[0] == 0x64, Hex(response));
    if (!startScreen.empty())
        SaveScreen(ws, step, startScreen, "Start screen");
    const std::uint8_t homePage = HomePageRegion(response);
    ok = ws.BringHome(1000, homePage, &response);
    step("Bring Home", ok, Hex(response));
    auto shown = status(1000);
    step("VT status", shown.first, shown.second);
    ok = answer({0xAD, 0x00, 0x00, 0xE9, 0x03, 0xFF, 0xFF, 0xFF}, response);
    step("Change Active Mask", ok && response == Bytes{0xAD, 0xE9, 0x03, 0x00, 0xFF, 0xFF, 0xFF, 0xFF},
         Hex(response));
    shown = status(1001);
    step("VT status after the change", shown.first, shown.second);
}

// Its pool kept as a version under the label (padded with spaces to the 7
// bytes of a label), the pool deleted, the version loaded back in its place
// and shown again, and the label listed.
void StoreAndLoadVersion(ScriptedWorkingSet& ws, const StepFn& step, const std::string& text)
{
    Bytes label(7, ' ');
    std::copy(text.begin(), text.begin() + std::ptrdiff_t(std::min<std::size_t>(text.size(), 7)), label.begin());
    auto command = [&](std::uint8_t code) {
        Bytes bytes = {code};
        bytes.insert(bytes.end(), label.begin(), label.end());
        return bytes;
    };
    auto answer = [&](const Bytes& request, std::uint8_t code, Bytes& response) {
        return ws.Send(request) == 0 &&
               ws.Await([&] { return ws.WaitForResponse(code, &response, std::chrono::milliseconds(0)); },
                     kWaitBound);
    };
    const Bytes done = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF};
    auto versionDone = [&](std::uint8_t code, const Bytes& response) {
        Bytes expected = {code};
        expected.insert(expected.end(), done.begin(), done.end());
        return response == expected;
    };
    // The mask shown when the pool is stored is the one it shows loaded.
    const Bytes shown = ws.LastStatus();
    Bytes response;
    bool ok = answer(command(0xD0), 0xD0, response);
    if (!step("Store Version", ok && versionDone(0xD0, response), Hex(response)))
        return;
    ok = answer({0xB2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0xB2, response);
    if (!step("Delete Object Pool", ok && response.size() == 8 && response[1] == 0, Hex(response)))
        return;
    Bytes last;
    ok = ws.Await([&] {
        last = ws.LastStatus();
        return last.size() == 8 && last[1] != ws.Address();
    }, kWaitBound);
    if (!step("VT status after the delete", ok, Hex(last)))
        return;
    // Back as a working set without a pool: announced, then maintained.
    ws.SendWorkingSetMaster();
    ws.SendMaintenance(true);
    ok = answer(command(0xD1), 0xD1, response);
    if (!step("Load Version", ok && versionDone(0xD1, response), Hex(response)))
        return;
    // The home page lost the mask with the pool: placed again.
    ok = ws.BringHome(std::uint16_t(shown[2] | shown[3] << 8), 18, &response);
    step("Bring Home after the load", ok, Hex(response));
    ok = answer({0xDF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0xE0, response);
    Bytes listed = {0xE0, 0x01};
    listed.insert(listed.end(), label.begin(), label.end());
    step("Get Versions", ok && response == listed, Hex(response));
    ok = ws.Await([&] {
        last = ws.LastStatus();
        return last.size() == 8 && shown.size() == 8 && last[1] == ws.Address() && last[2] == shown[2] &&
               last[3] == shown[3];
    }, kWaitBound);
    step("VT status after the load", ok, Hex(last));
}

// A working set that took over the address of one that went silent and
// uploads nothing: End of Object Pool, Change Active Mask and Load Version of
// the label the other one stored answer with an error instead of acting on
// the pool or the versions of the one before.
void NewcomerWithoutPool(ScriptedWorkingSet& ws, const StepFn& step, const std::string& text)
{
    auto answer = [&](const Bytes& request, Bytes& response) {
        return ws.Send(request) == 0 &&
               ws.Await([&] { return ws.WaitForResponse(request[0], &response, std::chrono::milliseconds(0)); },
                     kWaitBound);
    };
    Bytes response;
    bool ok = answer({0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, response);
    step("End of Object Pool with nothing uploaded", ok && response.size() == 8 && response[1] != 0, Hex(response));
    ok = answer({0xAD, 0x00, 0x00, 0xE9, 0x03, 0xFF, 0xFF, 0xFF}, response);
    step("Change Active Mask with nothing uploaded", ok && response.size() == 8 && response[3] != 0, Hex(response));
    if (text.empty())
        return;
    Bytes load(8, ' ');
    load[0] = 0xD1;
    std::copy(text.begin(), text.begin() + std::ptrdiff_t(std::min<std::size_t>(text.size(), 7)), load.begin() + 1);
    ok = answer(load, response);
    step("Load Version of another NAME", ok && response.size() == 8 && response[5] != 0, Hex(response));
}

// The terminal's screen as it answers the print-screen request, written out
// as a BMP file.
void SaveScreen(ScriptedWorkingSet& ws, const StepFn& step, const std::string& path, const std::string& name)
{
    Bytes file;
    // Asked for before the size is read: the order of a call's arguments is
    // not fixed, and the size read first was always 0.
    const bool answered = ws.PrintScreen(&file);
    if (!step((name + ": Print Screen").c_str(), answered, std::to_string(file.size()) + " bytes"))
        return;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    const bool written = out != nullptr && std::fwrite(file.data(), 1, file.size(), out) == file.size();
    const bool closed = out != nullptr && std::fclose(out) == 0;
    step((name + ": file").c_str(), written && closed, path);
}

}  // namespace

int main(int argc, char** argv)
{
    ScriptedWorkingSet::Config config;
    // Not 0x80, which the display's own emulated older display claims a few
    // seconds after its start.
    config.address = 0x8C;
    config.controller.deviceName = "SPIWS:";
    config.controller.rxQueueName = "WSRx";
    config.controller.txQueueNames[0] = "WSTx1";
    config.controller.txQueueNames[1] = "WSTx2";
    bool haveBus = false;
    std::vector<Bytes> commands;
    std::string versionLabel;
    std::string screenFile;
    std::string startScreenFile;
    bool newcomer = false;
    AuxObjects aux = AuxObjects::kNone;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        unsigned long v[4];
        if (arg == "--udp" && i + 4 < argc) {
            for (int k = 0; k < 4; ++k)
                if (!Number(argv[i + 1 + k], 65535, &v[k]))
                    return Usage();
            config.controller.backend = CanBackendKind::UdpBridge;
            config.controller.udp[0] = {std::uint16_t(v[0]), std::uint16_t(v[1])};
            config.controller.udp[1] = {std::uint16_t(v[2]), std::uint16_t(v[3])};
            haveBus = true;
            i += 4;
        } else if (arg == "--socketcan" && i + 2 < argc) {
            config.controller.backend = CanBackendKind::SocketCan;
            config.controller.interfaces[0] = argv[i + 1];
            config.controller.interfaces[1] = argv[i + 2];
            haveBus = true;
            i += 2;
        } else if (arg == "--send" && i + 1 < argc) {
            Bytes command;
            if (!Command(argv[i + 1], &command))
                return Usage();
            commands.push_back(command);
            ++i;
        } else if (arg == "--send-long" && i + 1 < argc) {
            Bytes command;
            if (!LongCommand(argv[i + 1], &command))
                return Usage();
            commands.push_back(command);
            ++i;
        } else if (arg == "--screen" && i + 1 < argc && argv[i + 1][0] != '\0') {
            screenFile = argv[++i];
        } else if (arg == "--start-screen" && i + 1 < argc && argv[i + 1][0] != '\0') {
            startScreenFile = argv[++i];
        } else if (arg == "--version" && i + 1 < argc && argv[i + 1][0] != '\0') {
            versionLabel = argv[++i];
        } else if (arg == "--aux") {
            aux = AuxObjects::kValid;
        } else if (arg == "--aux-faulty") {
            aux = AuxObjects::kFaulty;
        } else if (arg == "--newcomer") {
            newcomer = true;
        } else if (arg == "--identity" && i + 1 < argc && Number(argv[i + 1], 0x1FFFFF, &v[0])) {
            config.identity = std::uint32_t(v[0]);
            ++i;
        } else if (arg == "--address" && i + 1 < argc && Number(argv[i + 1], 253, &v[0])) {
            config.address = std::uint8_t(v[0]);
            ++i;
        } else {
            return Usage();
        }
    }
    if (!haveBus)
        return Usage();

    OSWrapperInit();
    TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
    if (TimerServiceInit() != 0) {
        std::printf("start: FAILED (timer service)\n");
        return 1;
    }
    int status = 0;
    {
        ScriptedWorkingSet ws(config);
        auto step = [&](const char* name, bool ok, const std::string& detail) {
            std::printf("%s: %s%s%s\n", name, ok ? "ok" : "FAILED", detail.empty() ? "" : " ", detail.c_str());
            std::fflush(stdout);
            if (!ok)
                status = 1;
            return ok;
        };
        char text[64];
        const bool started = step("start", ws.Start(), "");
        const bool claimed = started && ws.Await([&] { return ws.IsClaimed(); }, kWaitBound);
        std::snprintf(text, sizeof text, "0x%02X", ws.Address());
        if (started && step("claim", claimed, text)) {
            ws.RequestAddressClaims();
            const bool found = ws.Await([&] { return ws.FindTerminal() != 254; }, kWaitBound);
            std::snprintf(text, sizeof text, "0x%02X", ws.Terminal());
            if (step("terminal", found, found ? text : "")) {
                step("working set master", ws.SendWorkingSetMaster() == 0, "");
                step("maintenance", ws.SendMaintenance(true) == 0, "");
                const Request requests[] = {
                    {"Get Memory", {0xC0, 0xFF, 0x00, 0x10, 0x00, 0x00, 0xFF, 0xFF}, {3, 4, 5, 6, 7}},
                    {"Get Number of Soft Keys", {0xC2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {2, 3}},
                    {"Get Text Font Data", {0xC3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {1, 2, 3, 4}},
                    {"Get Hardware", {0xC7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {}},
                };
                for (const Request& r : requests) {
                    Bytes response;
                    bool ok = ws.Send(r.bytes) == 0;
                    ok = ok && ws.Await([&] { return ws.WaitForResponse(r.bytes[0], &response,
                                                                         std::chrono::milliseconds(0)); },
                                     kWaitBound);
                    ok = ok && response.size() == 8;
                    for (int position : r.reserved)
                        ok = ok && response[std::size_t(position)] == 0xFF;
                    step(r.name, ok, Hex(response));
                }
                if (newcomer) {
                    NewcomerWithoutPool(ws, step, versionLabel);
                } else {
                    UploadPool(ws, step, startScreenFile, aux);
                    for (const Bytes& command : commands) {
                        Bytes response;
                        const bool ok = ws.Send(command) == 0 &&
                                        ws.Await([&] { return ws.WaitForResponse(command[0], &response,
                                                                                  std::chrono::milliseconds(0)); },
                                              kWaitBound);
                        const std::string name = "send " + Hex(command);
                        step(name.c_str(), ok, Hex(response));
                    }
                    if (status == 0 && !versionLabel.empty())
                        StoreAndLoadVersion(ws, step, versionLabel);
                    if (status == 0 && !screenFile.empty())
                        SaveScreen(ws, step, screenFile, "Screen");
                }
            }
        }
        ws.Stop();
    }
    TimerServiceExit();
    return status;
}
