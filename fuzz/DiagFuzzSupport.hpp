#pragma once

#include "DiagnosticEngines/DiagTransport.hpp"
#include "FuzzSupport.hpp"

namespace fuzzsupport {

// The stack under the diagnostic layer: every message the layer hands it must
// fit the layer's buffer and be readable to its last byte; it takes each one,
// or refuses them all while `refuse` is set. No node is claimed unless an
// entry point says which.
class CheckingDiagPort : public DiagStackPort {
public:
    int SendPGN(std::uint8_t, std::uint32_t, std::uint8_t, const std::uint8_t* data, std::uint32_t length) override
    {
        if (length > DIAG_MAX_MESSAGE || (length > 0 && data == nullptr))
            Fail("a message longer than the layer's buffer went to the stack");
        if (length > 0) {
            volatile std::uint8_t last = data[length - 1];  // all of it must be readable
            (void)last;
        }
        return refuse ? 1 : 0;
    }
    int RegisterReceive(std::uint32_t) override { return 0; }
    void UnregisterReceive(std::uint32_t) override {}
    int RegisterRequest(std::uint32_t) override { return 0; }
    void UnregisterRequest(std::uint32_t) override {}
    std::uint32_t ClaimedNodes(DiagClaimedNode*, std::uint32_t) override { return 0; }
    bool TransferInProgress(std::uint32_t, std::uint8_t) override { return false; }
    bool refuse = false;
};

} // namespace fuzzsupport
