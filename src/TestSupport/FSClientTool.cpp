// A client of the file server on the implement bus, for trying a running
// program over the UDP bridge or SocketCAN: each answer is printed as its
// bytes and decoded. Exit status 0 when every step passed, 1 when one
// failed, 2 for a bad command line.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport/ScriptedFileServerClient.hpp"
#include "TestSupport/ToolCommandLine.hpp"
#include "TimerService/TimerService.hpp"

namespace {

using testsupport::ScriptedFileServerClient;
using Bytes = ScriptedFileServerClient::Bytes;

constexpr std::uint16_t kLargestWrite = 1780;
constexpr std::uint16_t kLargestRead = 1780;
constexpr std::uint8_t kOpenRead = 0x00;
constexpr std::uint8_t kOpenWriteCreate = 0x05;
constexpr std::uint8_t kOpenDirectoryCreate = 0x07;
constexpr std::uint8_t kOpenDirectory = 0x03;

int Usage()
{
    std::fprintf(stderr,
                 "usage: fs_client --udp LOCAL0 PEER0 LOCAL1 PEER1 COMMAND...\n"
                 "       fs_client --socketcan IF0 IF1 COMMAND...\n"
                 "Claims an address on the implement bus (bus 1) and talks to the file server at 0xF8.\n"
                 "Commands: props | cd PATH | ls PATH [COUNT] | mkdir PATH | put LOCAL PATH |\n"
                 "          get PATH LOCAL [PIECE] | attr PATH | probe [NAME]... | hold PATH SECONDS\n"
                 "put writes in pieces of at most 1780 bytes; get reads in pieces of 1780 bytes or PIECE\n"
                 "(up to 65000) and ls COUNT entries at a time (default 1, up to 65535), each until the\n"
                 "server tells the end (error 45); probe asks for paths outside the volume and\n"
                 "opens each NAME, all of which must be refused; hold opens PATH, stops the connection\n"
                 "maintenance and waits until the server's open-file count drops back.\n");
    return 2;
}

std::string Hex(const Bytes& bytes, std::size_t limit = 16)
{
    std::string text;
    char b[4];
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
        std::snprintf(b, sizeof b, "%02X ", bytes[i]);
        text += b;
    }
    if (bytes.size() > limit)
        text += "... (" + std::to_string(bytes.size()) + " bytes) ";
    if (!text.empty())
        text.pop_back();
    return text;
}

void PutU16(Bytes& b, std::size_t v)
{
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}

std::uint16_t U16(const Bytes& b, std::size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); }

std::uint32_t U32(const Bytes& b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

Bytes Frame(Bytes b)
{
    while (b.size() < 8)
        b.push_back(0xFF);
    return b;
}

Bytes PathRequest(std::uint8_t code, std::uint8_t tan, const std::string& path, int flags = -1)
{
    Bytes b{code, tan};
    if (flags >= 0)
        b.push_back(std::uint8_t(flags));
    PutU16(b, path.size());
    b.insert(b.end(), path.begin(), path.end());
    return Frame(b);
}

class Session {
public:
    explicit Session(ScriptedFileServerClient& client) : m_client(client) {}

    // Sends the request and waits for its answer: empty when none came. An
    // answer lost on the way (a transport session broken off) is asked for
    // again with the same transaction number, which the server answers
    // without executing the request twice.
    Bytes Ask(Bytes request)
    {
        request[1] = m_tan++;
        Bytes answer;
        for (int attempt = 0; attempt < 3; ++attempt)
            if (m_client.Send(request) == 0 &&
                m_client.WaitForAnswer(request[0], request[0] == 0x01 ? -1 : request[1], &answer,
                                       std::chrono::seconds(4)))
                return answer;
        return {};
    }
    std::uint8_t NextTan() const { return m_tan; }

    bool Step(const std::string& name, const Bytes& answer, bool ok, const std::string& decoded)
    {
        std::printf("%s: %s [%s]%s%s\n", name.c_str(), ok ? "ok" : "FAILED", Hex(answer).c_str(),
                    decoded.empty() ? "" : " ", decoded.c_str());
        std::fflush(stdout);
        if (!ok)
            m_status = 1;
        return ok;
    }
    int Status() const { return m_status; }

private:
    ScriptedFileServerClient& m_client;
    std::uint8_t m_tan = 0;
    int m_status = 0;
};

std::string ErrorText(const Bytes& answer) { return answer.size() >= 3 ? "error " + std::to_string(answer[2]) : "no answer"; }

bool Succeeded(const Bytes& answer) { return answer.size() >= 8 && answer[2] == 0; }

int Open(Session& s, const std::string& path, std::uint8_t flags)
{
    const Bytes answer = s.Ask(PathRequest(0x20, 0, path, flags));
    const bool ok = Succeeded(answer);
    s.Step("open " + path, answer, ok, ok ? "handle " + std::to_string(answer[3]) : ErrorText(answer));
    return ok ? answer[3] : -1;
}

void Close(Session& s, int handle)
{
    const Bytes answer = s.Ask(Frame({0x24, 0, std::uint8_t(handle)}));
    s.Step("close", answer, Succeeded(answer), Succeeded(answer) ? "" : ErrorText(answer));
}

// Reads from an open handle, count at a time, until the server says the end
// is reached (45): a file's bytes, or a directory's packed entries (count
// entries at a time). Each answer carries the number of bytes that follow,
// which must be there and, for a file, no more than asked. False when a
// read failed; reads counts the answers that carried data.
bool ReadToTheEnd(Session& s, int handle, std::uint16_t count, bool directory, Bytes* data, int* reads)
{
    for (;;) {
        Bytes request{0x22, 0, std::uint8_t(handle)};
        PutU16(request, count);
        request.push_back(0);
        const Bytes answer = s.Ask(Frame(request));
        if (answer.size() >= 3 && answer[2] == 45)
            return true;
        if (!Succeeded(answer) || answer.size() < 5u + U16(answer, 3) || U16(answer, 3) == 0 ||
            (!directory && U16(answer, 3) > count))
            return s.Step("read", answer, false, ErrorText(answer));
        data->insert(data->end(), answer.begin() + 5, answer.begin() + 5 + U16(answer, 3));
        ++*reads;
    }
}

// "YYYY-MM-DD hh:mm:ss" of a directory entry's packed date and time.
std::string DateTimeText(std::uint16_t date, std::uint16_t time)
{
    char text[24];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", 1980u + (date >> 9), (date >> 5) & 0x0Fu,
                  date & 0x1Fu, time >> 11, (time >> 5) & 0x3Fu, (time & 0x1Fu) * 2);
    return text;
}

void Props(Session& s)
{
    const Bytes answer = s.Ask(Frame({0x01, 0}));
    const bool ok = answer.size() == 8 && answer[0] == 0x01;
    s.Step("props", answer, ok,
           ok ? "version " + std::to_string(answer[1]) + ", at most " + std::to_string(answer[2]) +
                    " files open, capabilities " + std::to_string(answer[3])
              : "");
}

void ChangeDirectory(Session& s, const std::string& path)
{
    const Bytes answer = s.Ask(PathRequest(0x11, 0, path));
    s.Step("cd " + path, answer, Succeeded(answer), Succeeded(answer) ? "" : ErrorText(answer));
}

void List(Session& s, const std::string& path, std::uint16_t count)
{
    const int handle = Open(s, path, kOpenDirectory);
    if (handle < 0)
        return;
    Bytes entries;
    int reads = 0;
    if (ReadToTheEnd(s, handle, count, true, &entries, &reads)) {
        // Each entry: name length, name, attributes, date, time, size.
        std::size_t at = 0;
        int listed = 0;
        while (at < entries.size()) {
            const std::size_t length = entries[at];
            if (at + 1 + length + 9 > entries.size())
                break;
            const std::string name(entries.begin() + at + 1, entries.begin() + at + 1 + length);
            const std::uint8_t attributes = entries[at + 1 + length];
            const std::string when = DateTimeText(U16(entries, at + 2 + length), U16(entries, at + 4 + length));
            const std::uint32_t size = U32(entries, at + 1 + length + 5);
            std::printf("  %-24s %s %10u  %s\n", name.c_str(), (attributes & 0x10) != 0 ? "<DIR>" : "     ", size,
                        when.c_str());
            at += 1 + length + 9;
            ++listed;
        }
        s.Step("ls " + path, {}, at == entries.size(),
               std::to_string(listed) + " entries in " + std::to_string(reads) + " reads of " +
                   std::to_string(count) + ", then the end");
    }
    Close(s, handle);
}

void MakeDirectory(Session& s, const std::string& path)
{
    const int handle = Open(s, path, kOpenDirectoryCreate);
    if (handle >= 0)
        Close(s, handle);
}

void Put(Session& s, const std::string& local, const std::string& path)
{
    std::ifstream in(local, std::ios::binary);
    const Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        s.Step("put " + local, {}, false, "cannot read the local file");
        return;
    }
    const int handle = Open(s, path, kOpenWriteCreate);
    if (handle < 0)
        return;
    for (std::size_t at = 0; at < data.size(); at += kLargestWrite) {
        const std::size_t count = std::min<std::size_t>(kLargestWrite, data.size() - at);
        Bytes request{0x23, 0, std::uint8_t(handle)};
        PutU16(request, count);
        request.insert(request.end(), data.begin() + at, data.begin() + at + count);
        const Bytes answer = s.Ask(Frame(request));
        const bool ok = Succeeded(answer) && U16(answer, 3) == count;
        s.Step("write " + std::to_string(count), answer, ok, ok ? "" : ErrorText(answer));
    }
    Close(s, handle);
}

// Reads the file in pieces until the server tells the end; the size the
// server reports for it must be what came.
void Get(Session& s, const std::string& path, const std::string& local, std::uint16_t piece)
{
    const Bytes attributes = s.Ask(PathRequest(0x32, 0, path));
    if (!s.Step("attr " + path, attributes, Succeeded(attributes), Succeeded(attributes) ? "" : ErrorText(attributes)))
        return;
    const int handle = Open(s, path, kOpenRead);
    if (handle < 0)
        return;
    Bytes data;
    int reads = 0;
    if (ReadToTheEnd(s, handle, piece, false, &data, &reads)) {
        std::ofstream out(local, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        s.Step("get " + path, {}, out.good() && data.size() == U32(attributes, 4),
               std::to_string(data.size()) + " bytes in " + std::to_string(reads) + " reads of " +
                   std::to_string(piece) + " to " + local);
    }
    Close(s, handle);
}

void Attributes(Session& s, const std::string& path)
{
    const Bytes answer = s.Ask(PathRequest(0x32, 0, path));
    const bool ok = Succeeded(answer);
    char text[64];
    if (ok)
        std::snprintf(text, sizeof text, "attributes 0x%02X, %u bytes", answer[3], U32(answer, 4));
    s.Step("attr " + path, answer, ok, ok ? text : ErrorText(answer));
}

// Paths that leave the volume, and names that must not be served.
void Probe(Session& s, const std::vector<std::string>& names)
{
    for (const std::string& path : {std::string("..\\..\\x"), std::string("\\\\CFCARD\\")}) {
        const Bytes answer = s.Ask(PathRequest(0x11, 0, path));
        s.Step("cd " + path, answer, answer.size() >= 3 && answer[2] == 7, ErrorText(answer));
    }
    for (const std::string& name : names) {
        const Bytes answer = s.Ask(PathRequest(0x20, 0, name, kOpenRead));
        s.Step("open " + name, answer, answer.size() >= 3 && answer[2] != 0, ErrorText(answer));
    }
}

// The server's open-file count from its latest status; -1 before any.
int OpenCount(ScriptedFileServerClient& client)
{
    const std::vector<Bytes> statuses = client.Statuses();
    return statuses.empty() || statuses.back().size() < 3 ? -1 : statuses.back()[2];
}

void Hold(ScriptedFileServerClient& client, Session& s, const std::string& path, unsigned long seconds)
{
    const int handle = Open(s, path, kOpenRead);
    if (handle < 0)
        return;
    client.Await([&] { return OpenCount(client) > 0; }, std::chrono::seconds(5));
    const int held = OpenCount(client);
    client.StopMaintenance();
    const auto start = std::chrono::steady_clock::now();
    const bool dropped = client.Await([&] { return OpenCount(client) < held; }, std::chrono::seconds(seconds));
    const double after = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char text[96];
    std::snprintf(text, sizeof text, "open count %d, then %d after %.1f s without maintenance", held,
                  OpenCount(client), after);
    s.Step("hold " + path, {}, dropped, text);
}

}  // namespace

int main(int argc, char** argv)
{
    ScriptedFileServerClient::Config config;
    config.controller.deviceName = "SPIFS:";
    config.controller.rxQueueName = "FSRx";
    config.controller.txQueueNames[0] = "FSTx1";
    config.controller.txQueueNames[1] = "FSTx2";
    int i = 1;
    unsigned long v[4];
    if (!testsupport::ToolBusOption(argc, argv, i, config.controller))
        return Usage();
    if (i >= argc)
        return Usage();
    const std::string command = argv[i];
    const std::vector<std::string> args(argv + i + 1, argv + argc);
    const std::size_t wanted = command == "props" || command == "probe"                     ? 0
                               : command == "put" || command == "get" || command == "hold" ? 2
                                                                                            : 1;
    const bool known = command == "props" || command == "cd" || command == "ls" || command == "mkdir" ||
                       command == "put" || command == "get" || command == "attr" || command == "probe" ||
                       command == "hold";
    // get may name the size of its reads (above 1780 the answers come by the
    // extended transport protocol), ls the number of entries of each.
    const bool pieceGiven = (command == "get" || command == "ls") && args.size() == wanted + 1;
    if (!known || (command != "probe" && args.size() != wanted && !pieceGiven))
        return Usage();
    v[1] = command == "ls" ? 1 : kLargestRead;
    if (pieceGiven && (!testsupport::ToolNumber(args[wanted].c_str(), command == "ls" ? 65535 : 65000, &v[1]) ||
                       v[1] == 0))
        return Usage();
    if (command == "hold" && !testsupport::ToolNumber(args[1].c_str(), 600, &v[0]))
        return Usage();

    if (!testsupport::ToolStartPlatform())
        return 1;
    int status = 0;
    {
        ScriptedFileServerClient client(config);
        Session s(client);
        const bool started = client.Start();
        const bool claimed = started && client.Await([&] { return client.IsClaimed(); }, std::chrono::seconds(3));
        char text[32];
        std::snprintf(text, sizeof text, "0x%02X", client.Address());
        s.Step("claim", {}, claimed, text);
        if (claimed) {
            client.KeepMaintained();
            if (command == "props")
                Props(s);
            else if (command == "cd")
                ChangeDirectory(s, args[0]);
            else if (command == "ls")
                List(s, args[0], std::uint16_t(v[1]));
            else if (command == "mkdir")
                MakeDirectory(s, args[0]);
            else if (command == "put")
                Put(s, args[0], args[1]);
            else if (command == "get")
                Get(s, args[0], args[1], std::uint16_t(v[1]));
            else if (command == "attr")
                Attributes(s, args[0]);
            else if (command == "probe")
                Probe(s, args);
            else
                Hold(client, s, args[0], v[0]);
        }
        status = s.Status();
        client.Stop();
    }
    TimerServiceExit();
    return status;
}
