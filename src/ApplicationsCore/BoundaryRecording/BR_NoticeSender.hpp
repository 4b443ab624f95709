#pragma once

#include <cstdint>

#include "IPC/ClientAssociation.hpp"

class BDC_ERID;
class BR_Boundary;
class BR_BRContextData;

// Builds the boundary recording task's notices to the user interface task
// and sends them without waiting: a notice the interface cannot take now is
// dropped with a log line, never held up in the recording. The state notice
// goes out only when its state or its pause reasons changed, unless forced.
class BR_NoticeSender {
public:
    BR_NoticeSender();
    virtual ~BR_NoticeSender();
    BR_NoticeSender(const BR_NoticeSender&) = delete;
    BR_NoticeSender& operator=(const BR_NoticeSender&) = delete;

    void SendStatus(std::uint32_t code, bool show);
    void SendSettings(const BR_BRContextData& context, std::uint32_t machineKind);
    // boundary: the current boundary, or none.
    void SendState(std::int32_t state, std::uint16_t pauseReasons, const BR_Boundary* boundary, bool force);
    void SendCollection(const BDC_ERID& fieldId, double netAreaAcres, bool nothingDrawn);

private:
    void Send(const void* message);

    ClientAssociation userInterface;
    bool stateSent = false;
    std::int32_t lastState = 0;
    std::uint16_t lastReasons = 0;
};
