#pragma once

#include "ImplementModel/ImplementBase.hpp"

#include <cstdint>

class CAN_MessageBase;

// Sends one implement frame; true when it went out.
using CANFrameSender = bool (*)(const CAN_MessageBase& message);

// Where the CAN implements send their frames: the ISO stack from the
// implement interfaces task's node unless a test puts a sender of its own in
// place (null puts the stack back).
void CAN_ImplementSetSender(CANFrameSender sender);
// Through that sender, for implements on another port that put a frame on
// the implement bus.
bool CAN_ImplementSendFrame(const CAN_MessageBase& message);

// An implement the display reaches over the implement bus: it talks to the
// controller at one source address and sends its frames from the implement
// interfaces task's node.
class CAN_Implement : public ImplementBase {
public:
    CAN_Implement();
    ~CAN_Implement() override = default;

    // The frame goes to its own destination, with its priority and length.
    bool SendCANMessage(const CAN_MessageBase& message) const;

    std::uint8_t GetControllerAddress() const { return ControllerAddress; }
    // A width as the controller reported it, in mm; 0 when unset.
    static double Millimetres(const VariableNumber& width);

    std::uint8_t ControllerAddress = 0;
};
