// Plays both sides of auxiliary control type 2 against a running program
// over the UDP bridge or SocketCAN: an input unit and an implement, two
// members on one stack. Prints one line per step and every auxiliary message
// either member receives, as bytes. Exit status 0 when every step passed, 1
// when one failed, 2 for a bad command line.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ISO11783/ISOName.hpp"
#include "TestSupport/HexText.hpp"
#include "TestSupport/ScriptedWorkingSet.hpp"
#include "TestSupport/ToolCommandLine.hpp"
#include "TimerService/TimerService.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTPoolWriter/VTPoolWriterGraphics.hpp"

namespace {

using testsupport::ScriptedWorkingSet;
using Bytes = ScriptedWorkingSet::Bytes;
namespace pw = vtpoolwriter;

constexpr std::uint16_t kText = 999;
constexpr std::uint16_t kModel = 0x1234;
// The implement's functions: plain, locked (bit 6), critical (bit 5) of
// another type; the unit's inputs, two of type 1 and one of type 2.
constexpr std::uint16_t kFunction = 3100;
constexpr std::uint16_t kLockedFunction = 3101;
constexpr std::uint16_t kCriticalFunction = 3102;
constexpr std::uint16_t kInput = 3200;
constexpr std::uint16_t kSecondInput = 3201;
constexpr std::uint16_t kThirdInput = 3202;
constexpr std::uint32_t kUnitIdentity = 0x5A02;
constexpr std::uint8_t kInitialising = 0;
constexpr std::uint8_t kReady = 1;
constexpr std::uint8_t kLearnActivated = 3;

int Usage()
{
    std::fprintf(
        stderr,
        "usage: aux_peer (--udp LOCAL0 PEER0 LOCAL1 PEER1 | --socketcan IF0 IF1) [--silent] [--hold-ms N]\n"
        "                [--keys HEX | --test CMD ARG POOL OBJECT | --taken-test CMD ARG POOL OBJECT |\n"
        "                 --activate ID]... [--stop-maintenance]\n"
        "                [--single-input] [--unit-initialising MS] [--unit-silent MS]\n"
        "                [--preferred-after-steps] [--values ID]\n"
        "                [--screen FILE] [--console FILE]\n"
        "Claims two addresses on the implement bus (bus 1): an input unit whose pool holds the\n"
        "auxiliary inputs 3200 (type 1), 3201 (type 2) and 3202 (type 1) and which sends its maintenance (0x23)\n"
        "every 100 ms (3200 single-assignment with --single-input), and an implement whose pool holds the functions "
        "3100 (type 1), 3101 (type 1,\n"
        "locked) and 3102 (type 2, critical). The implement sends its Preferred Assignment (0x22)\n"
        "of 3200 to 3100 and 3101. For --hold-ms (3000 by default) both answer what the terminal\n"
        "sends: the unit each input status enable (0x25), the implement each assignment (0x24),\n"
        "unless --silent. --stop-maintenance stops the unit's 0x23 after the set-up; --screen\n"
        "asks for the terminal's screen at the end and writes it to FILE as a BMP. Before that, in\n"
        "the order given, the implement plays an input module: --keys presses and releases the\n"
        "scan codes (e.g. E01F), --test sends a test command of the terminal's automated test mode,\n"
        "and the unit's --activate sends an input status (0x26) of that input operated in learn\n"
        "mode, then released; a second passes after each. A --taken-test, with --console (the file\n"
        "the terminal's console goes to), waits for the terminal's report of it there, is sent again\n"
        "while the terminal refuses it for an object not shown yet or not to be operated now, and\n"
        "fails when the report is another failure or does not come. --unit-initialising has the\n"
        "unit's 0x23 say initialising from 300 ms before the implement's 0x22 until MS after its\n"
        "answer; --unit-silent stops the unit's 0x23 for MS after the steps, before the hold.\n"
        "--preferred-after-steps has the implement send its 0x22 only after the steps. --values,\n"
        "last before the hold, waits until the terminal has assigned the unit's input ID to one of\n"
        "the implement's functions and enabled its status, then has the unit send that input's\n"
        "status (0x26) to every node, at half and at full travel. The implement prints each input\n"
        "status it hears of an input the terminal assigned to one of its functions.\n");
    return 2;
}

std::string Hex(const Bytes& bytes) { return testsupport::HexText(bytes); }

void Put16(Bytes& out, std::uint16_t value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

Bytes UnitName()
{
    ISO_NAME name;
    ISOBuildNAME(1, 2, 0, 0, 130, 0, 0, 0x2AB, kUnitIdentity, &name);
    const std::uint64_t value = ISONameToU64(name);
    Bytes bytes;
    for (int i = 0; i < 8; ++i)
        bytes.push_back(std::uint8_t(value >> (8 * i)));
    return bytes;
}

Bytes ImplementPool()
{
    std::vector<Bytes> records = pw::ImplementPool();
    records.push_back(pw::AuxObject(kFunction, 31, 1, 0x01, {{kText, 4, 20}}));
    records.push_back(pw::AuxObject(kLockedFunction, 31, 1, 0x41, {{kText, 4, 20}}));
    records.push_back(pw::AuxObject(kCriticalFunction, 31, 1, 0x22, {{kText, 4, 20}}));
    return pw::Join(records);
}

// With the single-assignment flag (bit 7) on the first input, the preferred
// assignment of it to two functions is a conflict.
Bytes UnitPool(bool singleInput)
{
    std::vector<Bytes> records = pw::ImplementPool();
    records.push_back(pw::AuxObject(kInput, 32, 2, singleInput ? 0x81 : 0x01, {{kText, 4, 20}}));
    records.push_back(pw::AuxObject(kSecondInput, 32, 2, 0x02, {{kText, 4, 20}}));
    records.push_back(pw::AuxObject(kThirdInput, 32, 2, 0x01, {{kText, 4, 20}}));
    return pw::Join(records);
}

// One unit, the unit's first input on the plain and the locked function.
Bytes PreferredAssignment()
{
    Bytes bytes = {0x22, 1};
    const Bytes name = UnitName();
    bytes.insert(bytes.end(), name.begin(), name.end());
    Put16(bytes, kModel);
    bytes.push_back(2);
    for (std::uint16_t function : {kFunction, kLockedFunction}) {
        Put16(bytes, function);
        Put16(bytes, kInput);
    }
    return bytes;
}

int g_status = 0;

bool Step(const char* name, bool ok, const std::string& detail)
{
    std::printf("%s: %s%s%s\n", name, ok ? "ok" : "FAILED", detail.empty() ? "" : " ", detail.c_str());
    std::fflush(stdout);
    if (!ok)
        g_status = 1;
    return ok;
}

bool Answer(ScriptedWorkingSet& ws, const Bytes& request, Bytes& response)
{
    return ws.Send(request) == 0 &&
           ws.Await([&] { return ws.WaitForResponse(request[0], &response, std::chrono::milliseconds(0)); },
                    std::chrono::seconds(5));
}

// Claimed, announced, maintained and its pool accepted.
bool SetUp(ScriptedWorkingSet& ws, const std::string& who, const Bytes& pool)
{
    if (!Step((who + " working set master").c_str(), ws.SendWorkingSetMaster() == 0, ""))
        return false;
    ws.SendMaintenance(true);
    ws.KeepMaintained();
    Bytes transfer = {0x11};
    transfer.insert(transfer.end(), pool.begin(), pool.end());
    const std::uint32_t before = ws.SessionsDone();
    const bool sent = ws.Send(transfer) == 0 &&
                      ws.Await([&] { return ws.SessionsDone() + ws.SessionsFailed() > before; },
                               std::chrono::seconds(5)) &&
                      ws.SessionsFailed() == 0;
    if (!Step((who + " Object Pool Transfer").c_str(), sent, std::to_string(transfer.size()) + " bytes"))
        return false;
    Bytes response;
    const bool ok = Answer(ws, {0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, response);
    return Step((who + " End of Object Pool").c_str(),
                ok && response == Bytes{0x12, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF}, Hex(response));
}

// What the implement does as an input module once the set-up is done.
struct OperatorStep {
    Bytes keys;  // scan codes, else a test command
    std::uint8_t command = 0;
    std::uint8_t argument = 0;
    std::uint16_t pool = 0;
    std::uint16_t object = 0;
    std::uint16_t activate = 0;  // an input operated in learn mode, when not 0
    bool mustTake = false;       // waits for the terminal's report and fails unless it took it
};

bool HexBytes(const char* text, Bytes* out)
{
    const std::string digits = text;
    if (digits.empty() || digits.size() % 2 != 0 || digits.size() > 10)
        return false;
    out->clear();
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        unsigned long byte = 0;
        if (!testsupport::ToolNumber(("0x" + digits.substr(i, 2)).c_str(), 0xFF, &byte))
            return false;
        out->push_back(std::uint8_t(byte));
    }
    return true;
}

// The terminal's reports of the test commands, read from its console file
// as it grows.
class ConsoleReports {
public:
    explicit ConsoleReports(std::string file) : m_file(std::move(file)) {}

    bool Enabled() const { return !m_file.empty(); }
    // Reports before now are not the answer to the next command.
    void SkipToEnd()
    {
        Read();
        m_text.clear();
    }
    // The error code of the first new report of that event for the object,
    // once it is there whole.
    bool Find(const std::string& event, std::uint16_t pool, std::uint16_t object, std::string* errorCode)
    {
        Read();
        const std::string open = "<TestEvent>";
        const std::string close = "</TestEvent>";
        for (std::size_t at = m_text.find(open); at != std::string::npos; at = m_text.find(open, at + 1)) {
            const std::size_t end = m_text.find(close, at);
            if (end == std::string::npos)
                return false;
            const std::string report = m_text.substr(at, end - at);
            if (Tag(report, "EventName") == event && Tag(report, "PoolId") == std::to_string(pool) &&
                Tag(report, "ObjectId") == std::to_string(object)) {
                *errorCode = Tag(report, "ErrorCode");
                m_text.erase(0, end + close.size());
                return true;
            }
        }
        return false;
    }

private:
    static std::string Tag(const std::string& report, const std::string& tag)
    {
        const std::size_t from = report.find("<" + tag + ">");
        if (from == std::string::npos)
            return {};
        const std::size_t begin = from + tag.size() + 2;
        const std::size_t end = report.find("</" + tag + ">", begin);
        return end == std::string::npos ? std::string() : report.substr(begin, end - begin);
    }
    void Read()
    {
        std::ifstream in(m_file, std::ios::binary);
        if (!in || !in.seekg(std::streamoff(m_read)))
            return;
        const std::string more((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        m_read += more.size();
        m_text += more;
    }

    std::string m_file;
    std::size_t m_read = 0;
    std::string m_text;
};

// The name the terminal reports each test command under; empty for those
// this tool does not wait on.
std::string TestEventName(std::uint8_t command)
{
    static const char* const kNames[] = {"SelectObject", "GetListItemValue", "SelectListItem", "GetListSize",
                                         "GetValue"};
    return std::size_t(command) < std::size(kNames) ? kNames[command] : "";
}

// The terminal's refusals that pass: of an object it does not show (yet),
// the screen a step before still being built; and of a list or arrow of the
// auxiliary screen, which it cannot operate while it still sends an
// assignment (the preferred ones after the start).
const std::string kNotShown = "0x00000200";
const std::string kNotNow = "0x00000100";
bool PassingRefusal(const std::string& error) { return error == kNotShown || error == kNotNow; }
const std::string kSuccess = "0x00000000";

// What the terminal told each member: the implement's functions with the
// unit NAME and input the terminal assigned them (as the implement took them
// from the 0x24s it accepted), the unit's inputs whose status the terminal
// enabled (0x25).
struct Assigned {
    Bytes unitName;
    std::uint16_t input = 0;
};
std::map<std::uint16_t, Assigned> g_assigned;
std::map<std::uint16_t, bool> g_statusEnabled;

void TakeAssignment(const Bytes& message)
{
    const auto input = std::uint16_t(message[10] | message[11] << 8);
    const auto function = std::uint16_t(message[12] | message[13] << 8);
    if ((message[9] & 0x1F) == 0x1F || input == 0xFFFF)
        g_assigned.erase(function);
    else
        g_assigned[function] = {Bytes(message.begin() + 1, message.begin() + 9), input};
}

// An input status the implement heard goes to each function whose assigned
// unit is the node that sent it and whose input it names.
void RouteInputStatus(ScriptedWorkingSet& implement, const ScriptedWorkingSet::Heard& heard)
{
    if (heard.bytes.size() != 8 || heard.bytes[0] != 0x26)
        return;
    const auto input = std::uint16_t(heard.bytes[1] | heard.bytes[2] << 8);
    for (const auto& [function, assigned] : g_assigned) {
        if (assigned.input != input)
            continue;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < 8; ++i)
            value |= std::uint64_t(assigned.unitName[i]) << (8 * i);
        const ISO_NAME name = ISONameFromU64(value);
        const ISO_NAME mask = ISONameFromU64(~std::uint64_t{0});
        std::uint8_t address = ISO_NULL_ADDRESS;
        if (implement.Stack().GetAddressByNAME(&name, &mask, 1, &address, 0) != ISO_NO_NODE && address == heard.source)
            std::printf("implement function %u input status: %s\n", unsigned(function), Hex(heard.bytes).c_str());
    }
}

// Prints what each member got and answers it as its part asks.
void Serve(ScriptedWorkingSet& implement, ScriptedWorkingSet& unit, bool silent, std::uint8_t& busyCodes)
{
    for (const Bytes& message : unit.TakeResponses()) {
        std::printf("unit received: %s\n", Hex(message).c_str());
        if (message.size() == 8 && message[0] == 0x25) {
            g_statusEnabled[std::uint16_t(message[1] | message[2] << 8)] = message[3] == 1;
            unit.Send({0x25, message[1], message[2], message[3], 0x00, 0xFF, 0xFF, 0xFF});
        }
    }
    for (const Bytes& message : implement.TakeResponses()) {
        std::printf("implement received: %s\n", Hex(message).c_str());
        if (!silent && message.size() == 14 && message[0] == 0x24) {
            TakeAssignment(message);
            implement.Send({0x24, message[12], message[13], 0x00, 0xFF, 0xFF, 0xFF, 0xFF});
        }
    }
    for (const ScriptedWorkingSet::Heard& heard : implement.TakeHeard())
        RouteInputStatus(implement, heard);
    const Bytes status = implement.LastStatus();
    if (status.size() == 8 && status[6] != busyCodes) {
        busyCodes = status[6];
        std::printf("VT status busy codes: %02X\n", busyCodes);
    }
    std::fflush(stdout);
}

// Sends the test command. One that must be taken waits (serving the members) for
// the terminal's report of it, and sends it again while the terminal refuses
// it for an object it does not show yet; passes only on the report's success.
// *detail is the report's error code.
bool TestCommand(ScriptedWorkingSet& implement, ScriptedWorkingSet& unit, bool silent, std::uint8_t& busyCodes,
                 ConsoleReports& console, const OperatorStep& step, std::string* detail)
{
    if (!step.mustTake)
        return implement.SendTestCommand(step.command, step.argument, step.pool, step.object) == 0;
    const std::string event = TestEventName(step.command);
    if (!console.Enabled() || event.empty()) {
        *detail = " no console report to wait for";
        return false;
    }
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string error;
    do {
        console.SkipToEnd();
        if (implement.SendTestCommand(step.command, step.argument, step.pool, step.object) != 0)
            return false;
        error.clear();
        while (!console.Find(event, step.pool, step.object, &error)) {
            if (std::chrono::steady_clock::now() >= guard) {
                *detail = " no report";
                return false;
            }
            Serve(implement, unit, silent, busyCodes);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (PassingRefusal(error)) {
            std::printf("test command refused, %s: %u %u %u\n", error == kNotShown ? "not shown yet" : "not now",
                        unsigned(step.command), unsigned(step.pool), unsigned(step.object));
            std::fflush(stdout);
        }
    } while (PassingRefusal(error) && std::chrono::steady_clock::now() < guard);
    *detail = " " + error;
    return error == kSuccess;
}

// The unit operates its input once it is the implement's (assigned, its
// status enabled by the terminal): to half way and then all the way (the
// inputs are analogue, 100 % being 0xFAFF), each status to every node as
// ISO 11783-6 has a unit send it.
void SendValues(ScriptedWorkingSet& implement, ScriptedWorkingSet& unit, bool silent, std::uint8_t& busyCodes,
                std::uint16_t input)
{
    const auto ready = [&] {
        bool assigned = false;
        for (const auto& [function, a] : g_assigned)
            assigned = assigned || (a.input == input && a.unitName == UnitName());
        return assigned && g_statusEnabled[input];
    };
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ready() && std::chrono::steady_clock::now() < guard) {
        Serve(implement, unit, silent, busyCodes);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!Step("input values", ready(), std::to_string(input) + (ready() ? "" : " not assigned and enabled")))
        return;
    for (std::uint16_t value : {std::uint16_t(0x7D80), std::uint16_t(0xFAFF)}) {
        Bytes status = {0x26};
        Put16(status, input);
        Put16(status, value);
        Put16(status, 0xFFFF);
        status.push_back(0);
        unit.SendToAll(status);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < until) {
            Serve(implement, unit, silent, busyCodes);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    ScriptedWorkingSet::Config config;
    config.controller.deviceName = "SPIAuxPeer:";
    config.controller.rxQueueName = "AuxPeerRx";
    config.controller.txQueueNames[0] = "AuxPeerTx1";
    config.controller.txQueueNames[1] = "AuxPeerTx2";
    config.address = 0x81;
    bool haveBus = false;
    bool silent = false;
    bool stopMaintenance = false;
    bool singleInput = false;
    unsigned long unitInitialisingMs = 0;
    unsigned long unitSilentMs = 0;
    unsigned long holdMs = 3000;
    bool preferredAfterSteps = false;
    unsigned long valuesInput = 0;
    std::vector<OperatorStep> operatorSteps;
    std::string screenFile;
    std::string consoleFile;
    for (int i = 1; i < argc;) {
        const std::string arg = argv[i];
        unsigned long value = 0;
        if (testsupport::ToolBusOption(argc, argv, i, config.controller)) {
            haveBus = true;
        } else if (arg == "--silent") {
            silent = true;
            ++i;
        } else if (arg == "--stop-maintenance") {
            stopMaintenance = true;
            ++i;
        } else if (arg == "--single-input") {
            singleInput = true;
            ++i;
        } else if (arg == "--unit-initialising" && i + 1 < argc &&
                   testsupport::ToolNumber(argv[i + 1], 60000, &unitInitialisingMs)) {
            i += 2;
        } else if (arg == "--unit-silent" && i + 1 < argc && testsupport::ToolNumber(argv[i + 1], 60000, &unitSilentMs)) {
            i += 2;
        } else if (arg == "--preferred-after-steps") {
            preferredAfterSteps = true;
            ++i;
        } else if (arg == "--values" && i + 1 < argc && testsupport::ToolNumber(argv[i + 1], 0xFFFE, &valuesInput)) {
            i += 2;
        } else if (arg == "--hold-ms" && i + 1 < argc && testsupport::ToolNumber(argv[i + 1], 600000, &holdMs)) {
            i += 2;
        } else if (arg == "--activate" && i + 1 < argc && testsupport::ToolNumber(argv[i + 1], 0xFFFE, &value)) {
            OperatorStep step;
            step.activate = std::uint16_t(value);
            operatorSteps.push_back(step);
            i += 2;
        } else if (arg == "--keys" && i + 1 < argc) {
            OperatorStep step;
            if (!HexBytes(argv[i + 1], &step.keys))
                return Usage();
            operatorSteps.push_back(step);
            i += 2;
        } else if ((arg == "--test" || arg == "--taken-test") && i + 4 < argc) {
            unsigned long v[4];
            const unsigned long max[4] = {0xFF, 0xFF, 0xFFFF, 0xFFFF};
            for (int k = 0; k < 4; ++k)
                if (!testsupport::ToolNumber(argv[i + 1 + k], max[k], &v[k]))
                    return Usage();
            operatorSteps.push_back({{}, std::uint8_t(v[0]), std::uint8_t(v[1]), std::uint16_t(v[2]),
                                     std::uint16_t(v[3]), 0, arg == "--taken-test"});
            i += 5;
        } else if (arg == "--screen" && i + 1 < argc && argv[i + 1][0] != '\0') {
            screenFile = argv[i + 1];
            i += 2;
        } else if (arg == "--console" && i + 1 < argc && argv[i + 1][0] != '\0') {
            consoleFile = argv[i + 1];
            i += 2;
        } else {
            return Usage();
        }
    }
    if (!haveBus)
        return Usage();
    if (!testsupport::ToolStartPlatform())
        return 1;
    {
        ScriptedWorkingSet implement(config);
        ScriptedWorkingSet::Config unitConfig;
        unitConfig.sharedWith = &implement;
        unitConfig.address = 0x82;
        unitConfig.identity = kUnitIdentity;
        ScriptedWorkingSet unit(unitConfig);
        std::atomic<std::uint8_t> unitStatus{kReady};
        std::atomic<bool> unitSends{true};
        testsupport::PeriodicThread unitMaintenance;
        const bool started = Step("start", implement.Start() && unit.Start(), "");
        const bool claimed =
            started && implement.Await([&] { return implement.IsClaimed() && unit.IsClaimed(); }, std::chrono::seconds(3));
        char text[64];
        std::snprintf(text, sizeof text, "implement 0x%02X unit 0x%02X", implement.Address(), unit.Address());
        if (started && Step("claim", claimed, text)) {
            implement.RequestAddressClaims();
            const bool found = implement.Await([&] { return implement.FindTerminal() != ISO_NULL_ADDRESS; },
                                               std::chrono::seconds(3));
            std::snprintf(text, sizeof text, "0x%02X", implement.Terminal());
            unit.SetTerminal(implement.Terminal());
            if (Step("terminal", found, found ? text : "") && SetUp(unit, "unit", UnitPool(singleInput))) {
                unitMaintenance.Start(std::chrono::milliseconds(100), [&] {
                    if (unitSends)
                        unit.Send({0x23, std::uint8_t(kModel), std::uint8_t(kModel >> 8), unitStatus.load(), 0xFF,
                                   0xFF, 0xFF, 0xFF});
                });
                std::uint8_t busyCodes = 0;
                ConsoleReports console(consoleFile);
                auto serveFor = [&](std::chrono::milliseconds span) {
                    const auto until = std::chrono::steady_clock::now() + span;
                    while (std::chrono::steady_clock::now() < until) {
                        Serve(implement, unit, silent, busyCodes);
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    }
                };
                auto playSteps = [&] {
                    for (const OperatorStep& step : operatorSteps) {
                        if (step.activate != 0) {
                            for (std::uint8_t state : {kLearnActivated, std::uint8_t(0)}) {
                                Bytes status = {0x26};
                                Put16(status, step.activate);
                                Put16(status, state != 0 ? 1 : 0);
                                Put16(status, 0xFFFF);
                                status.push_back(state);
                                unit.Send(status);
                                serveFor(std::chrono::milliseconds(300));
                            }
                            Step("input activated", true, std::to_string(step.activate));
                        } else if (!step.keys.empty()) {
                            Bytes release = step.keys;
                            release.insert(release.end() - 1, 0xF0);
                            const bool sent = implement.SendKeys(step.keys) == 0 && implement.SendKeys(release) == 0;
                            Step("keys", sent, Hex(step.keys));
                        } else {
                            std::string report;
                            const bool passed =
                                TestCommand(implement, unit, silent, busyCodes, console, step, &report);
                            Step("test command", passed,
                                 std::to_string(step.command) + " " + std::to_string(step.pool) + " " +
                                     std::to_string(step.object) + report);
                        }
                        serveFor(std::chrono::seconds(1));
                    }
                };
                if (SetUp(implement, "implement", ImplementPool())) {
                    implement.HearBroadcasts();
                    if (preferredAfterSteps)
                        playSteps();
                    if (unitInitialisingMs != 0) {
                        unitStatus = kInitialising;
                        // Heard by the terminal before the Preferred Assignment.
                        serveFor(std::chrono::milliseconds(300));
                    }
                    Bytes response;
                    const bool ok = Answer(implement, PreferredAssignment(), response);
                    Step("Preferred Assignment", ok, Hex(response));
                    if (unitInitialisingMs != 0) {
                        serveFor(std::chrono::milliseconds(unitInitialisingMs));
                        // Said first, so that nothing the ready status brings is printed before it.
                        Step("unit maintenance ready", true, "");
                        unitStatus = kReady;
                    }
                    if (!preferredAfterSteps)
                        playSteps();
                    if (unitSilentMs != 0) {
                        unitSends = false;
                        Step("unit maintenance silent", true, "");
                        serveFor(std::chrono::milliseconds(unitSilentMs));
                        unitSends = true;
                        Step("unit maintenance back", true, "");
                    }
                    if (valuesInput != 0)
                        SendValues(implement, unit, silent, busyCodes, std::uint16_t(valuesInput));
                    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(holdMs);
                    if (stopMaintenance) {
                        unitMaintenance.Stop();
                        Step("unit maintenance stopped", true, "");
                    }
                    while (std::chrono::steady_clock::now() < end) {
                        Serve(implement, unit, silent, busyCodes);
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    }
                    Serve(implement, unit, silent, busyCodes);
                    if (!screenFile.empty()) {
                        Bytes file;
                        const bool printed = implement.PrintScreen(&file);
                        if (Step("Print Screen", printed, std::to_string(file.size()) + " bytes")) {
                            std::FILE* out = std::fopen(screenFile.c_str(), "wb");
                            const bool written = out != nullptr && std::fwrite(file.data(), 1, file.size(), out) == file.size();
                            const bool closed = out != nullptr && std::fclose(out) == 0;
                            Step("screen file", written && closed, screenFile);
                        }
                    }
                }
            }
        }
        unitMaintenance.Stop();
        unit.Stop();
        implement.Stop();
    }
    TimerServiceExit();
    return g_status;
}
