// A peer on each bus floods the running program with one kind of frame: a
// request, to the terminal's node there, for a group no node of the display
// serves, which the stack answers with a NACK and a console line each. The
// console keeps to its rate per kind of line, counts the rest and says so
// once the minute is over.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <map>
#include <string>

#include "CANController/VirtualCanBus.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISO11783/ISOStack.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SystemManager.hpp"
#include "TestSupport/TempDir.hpp"
#include "TimerService/TimerService.hpp"

#include "InProcessProgram.hpp"

namespace {

constexpr std::uint32_t kFramesPerBus = 100000;
constexpr std::uint32_t kFloodMs = 10000;
constexpr std::uint32_t kRounds = 100;
constexpr std::uint8_t kFlooder = 0x99;
// A proprietary group no node of the display registers a request for.
constexpr std::uint32_t kUnservedPgn = 0xFF42;

std::uint64_t ProgramClockMs() { return TimerServiceGetTimestamp(); }

bool Claimed(std::uint32_t function)
{
    const std::uint8_t node = NetworkSettingsGetClaimedAddress(function);
    return node < ISO_MAX_INTERNAL_NODES && (ISOGetAddressClaimStatus(node) & ISO_AC_SUCCESS) != 0;
}

// A line's kind as the test can tell it: its text with every run of digits
// and hexadecimal letters after a digit as one mark.
std::string KindOf(const std::string& line)
{
    std::string kind;
    for (std::size_t i = 0; i < line.size();) {
        if (std::isdigit(static_cast<unsigned char>(line[i])) != 0) {
            while (i < line.size() && std::isxdigit(static_cast<unsigned char>(line[i])) != 0)
                ++i;
            kind += '#';
        } else {
            kind += line[i++];
        }
    }
    return kind;
}

std::map<std::string, std::size_t> LinesByKind(const std::string& text)
{
    std::map<std::string, std::size_t> kinds;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        if (end > at)
            ++kinds[KindOf(text.substr(at, end - at))];
        at = end + 1;
    }
    return kinds;
}

}  // namespace

TEST(BusFloodProgram, EachKindOfLineKeepsToItsRateAndTheRestIsCounted)
{
    testsupport::TempDir root("busflood");
    ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    SysMgrSpawn();
    ASSERT_TRUE(program.DriveUntil([] { return Claimed(NS_VT) && Claimed(NS_VT_AUX_COMBINE); }, 120000))
        << program.Output();
    // The console's minute on the program's clock, which the test steps.
    const DebugClock previous = SetDebugClock(&ProgramClockMs);

    VirtualCanPeer vehicle(0), implement(1);
    VirtualCanPeer* peers[2] = {&vehicle, &implement};
    std::uint32_t requests[2];
    for (std::uint32_t function : {NS_VT, NS_VT_AUX_COMBINE}) {
        const std::uint8_t node = NetworkSettingsGetClaimedAddress(function);
        const std::uint8_t bus = ISOGetNodeBus(node);
        ASSERT_LT(bus, 2);
        requests[bus] = 0x18EA0000u | std::uint32_t(ISOGetNodeAddress(node)) << 8 | kFlooder;
    }
    const std::size_t before = program.Output().size();
    for (std::uint32_t round = 0; round < kRounds; ++round) {
        for (std::uint32_t n = 0; n < kFramesPerBus / kRounds; ++n)
            for (int bus = 0; bus < 2; ++bus)
                peers[bus]->Send(requests[bus], {std::uint8_t(kUnservedPgn), std::uint8_t(kUnservedPgn >> 8),
                                                std::uint8_t(kUnservedPgn >> 16)});
        program.DriveUntil([] { return false; }, kFloodMs / kRounds);
        for (VirtualCanPeer* peer : peers)
            peer->TakeAll();
    }
    const std::string flood = program.Output().substr(before);
    const auto kinds = LinesByKind(flood);
    ASSERT_FALSE(kinds.empty());
    std::size_t nacks = 0;
    for (const auto& [kind, count] : kinds) {
        EXPECT_LT(count, 100u) << kind;
        if (kind.find("NACK request for PGN") != std::string::npos)
            nacks += count;
    }
    EXPECT_GT(nacks, 0u) << flood;

    // A minute on, the count of those left out comes, at the latest before
    // the next request's line.
    program.DriveUntil([] { return false; }, 61000);
    const std::size_t later = program.Output().size();
    implement.Send(requests[1], {std::uint8_t(kUnservedPgn), std::uint8_t(kUnservedPgn >> 8),
                                 std::uint8_t(kUnservedPgn >> 16)});
    ASSERT_TRUE(program.DriveUntil(
        [&] { return program.Output().find("NACK request for PGN", later) != std::string::npos; }, 5000));
    const std::string after = program.Output().substr(before);
    const std::size_t counted =
        after.find("more lines like \"ISO Usage Warning: NACK request for PGN %04x from device %02x\" left out");
    ASSERT_NE(counted, std::string::npos) << after.substr(flood.size());
    EXPECT_LT(counted, after.find("NACK request for PGN ff42 from device 99", later - before));
    SetDebugClock(previous);
    EXPECT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
}
