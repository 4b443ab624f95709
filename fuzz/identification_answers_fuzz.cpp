// Network Info's identification answers: a run of answers (how, length,
// bytes) to the four identification requests, from the node asked and from
// others, handed to the shell while its requests are out. The requests go
// out once, on a thread of their own, over a stack that was never started;
// the time base stands, so that they stay out for the whole run. Checked: a
// field kept is never longer than the shell keeps, an ECU identification
// taken holds its three fields, and answers from another node are not taken.
#include "FuzzSupport.hpp"
#include "ISO11783/ISOStack.hpp"
#include "NetworkInfo/CNIMNode.hpp"
#include "NetworkInfo/CStopFlag.hpp"
#include "NetworkInfo/OBDTEAPIShell.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerClock.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr std::uint8_t kAsked = 0x55;
constexpr std::uint8_t kRequestNode = 0;

struct Session {
    SteppedClock clock{1000};
    IsoStack stack;
    CStopFlag stop;
    OBDTEAPIShell shell;
    CNIMNode node;
    std::int32_t bus = 0;
    std::thread requests;
};

Session* g_session = nullptr;

void EndRequests()
{
    g_session->stop.Set();
    if (g_session->requests.joinable())
        g_session->requests.join();
    g_session->shell.UnregisterAnswers();
    TimerServiceSetClock(nullptr);
}

CANFrame Frame(std::uint32_t pgn, std::uint8_t source, std::uint32_t length)
{
    CANFrame frame{};
    frame.pgn = pgn;
    frame.sourceAddress = source;
    frame.dataLength = length;
    frame.bus = kRequestNode;
    return frame;
}

Session& Requests()
{
    static Session session;
    static const bool started = [] {
        g_session = &session;
        TimerServiceSetClock(&session.clock);
        session.shell.SetStack(&session.stack);
        session.shell.SetRequestNode(kRequestNode);
        session.shell.SetStop(&session.stop);
        session.node.address = kAsked;
        session.node.inNamesTable = 1;
        session.bus = session.stack.GetNodeBus(kRequestNode);
        session.requests = std::thread([] { g_session->shell.IDResponder(g_session->node, g_session->bus); });
        std::atexit(&EndRequests);
        // Out once a protocol answer is taken.
        const std::uint8_t protocol = 1;
        while (!session.shell.LastAnswers().protocol) {
            session.shell.Answer(&protocol, Frame(NIM_PGN_DIAGNOSTIC_PROTOCOL, kAsked, 1));
            std::this_thread::yield();
        }
        return true;
    }();
    (void)started;
    return session;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::Prepare();
    Session& s = Requests();
    static constexpr std::uint32_t pgns[] = {NIM_PGN_ECU_IDENTIFICATION, NIM_PGN_SOFTWARE_IDENTIFICATION,
                                             NIM_PGN_DIAGNOSTIC_PROTOCOL, NIM_PGN_CERTIFICATION};
    for (std::size_t at = 0; at + 3 <= size;) {
        const std::uint8_t how = data[at];
        // Up to a transport message's length.
        const std::size_t length =
            std::min<std::size_t>(std::size_t(data[at + 1]) | std::size_t(data[at + 2] & 0x07) << 8, size - at - 3);
        const std::uint8_t* bytes = data + at + 3;
        at += 3 + length;
        const bool other = how & 0x10;
        const std::uint32_t pgn = how & 0x20 ? 0xFEDA : pgns[how & 3];
        const OBDTEAPIShell::Answers before = s.shell.LastAnswers();
        s.shell.Answer(bytes, Frame(pgn, other ? std::uint8_t(kAsked + 1) : kAsked, std::uint32_t(length)));
        const OBDTEAPIShell::Answers a = s.shell.LastAnswers();
        if (other && (a.ecuFields != before.ecuFields || a.softwareFields != before.softwareFields ||
                      a.protocolByte != before.protocolByte || a.certificationValue != before.certificationValue))
            fuzzsupport::Fail("an answer from another node was taken");
        if (a.ecu && a.ecuFields.size() < 3)
            fuzzsupport::Fail("an ECU identification of fewer than three fields was taken");
        for (const auto* fields : {&a.ecuFields, &a.softwareFields})
            for (const std::string& field : *fields)
                if (field.size() > NIM_ID_FIELD_SIZE)
                    fuzzsupport::Fail("a field longer than the shell keeps");
    }
    return 0;
}
