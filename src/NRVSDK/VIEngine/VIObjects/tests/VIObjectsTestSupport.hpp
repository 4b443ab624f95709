#pragma once

#include <vector>

#include "TestSupport/BypassInbox.hpp"
#include "TestSupport/WaitFor.hpp"
#include "VIAPI/VIAPI.hpp"

namespace viobjects_test {

using Bytes = std::vector<std::uint8_t>;

// Everything the client sent to the fake terminal until now, in order. The
// bypass delivers on its own thread: a Working Set Maintenance sent last
// marks the end, so that "nothing else came" is seen, not guessed.
inline std::vector<Bytes> SentSoFar(VIAPIContext& context)
{
    constexpr std::uint8_t kMarker = 0xFF;
    auto& inbox = testsupport::BypassInbox::Instance();
    VIAPI_WorkingSetMaintenance(&context);
    testsupport::WaitFor([&] {
        const auto seen = inbox.Peek();
        return !seen.empty() && seen.back()[0] == kMarker;
    });
    std::vector<Bytes> sent = inbox.TakeCount(0);
    if (!sent.empty() && sent.back()[0] == kMarker)
        sent.pop_back();
    return sent;
}

} // namespace viobjects_test
