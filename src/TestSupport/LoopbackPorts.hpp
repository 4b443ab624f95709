#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

// A port chosen by a test stays this test process's until it ends: tests
// running side by side would otherwise choose each other's ports in the
// seconds before their programs bind them. The claim is an abstract local
// socket named after the port, which leaves nothing behind and goes when the
// process does, however it ends.
bool ClaimForThisTest(std::uint16_t port);

// Distinct loopback UDP ports nobody holds right now, each bound until all
// are chosen, and claimed for this test. They come from below the range the
// kernel hands out to sockets bound to port 0: a chosen port stays unbound
// until the program or the test's peer takes it, often only after a boot,
// and meanwhile any socket of any process could be given it. The search
// starts at random, so that tests running side by side try different ones.
std::vector<std::uint16_t> FreeLoopbackPorts(std::size_t count);

}  // namespace testsupport
