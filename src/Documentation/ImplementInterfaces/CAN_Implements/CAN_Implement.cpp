#include "CAN_Implements/CAN_Implement.hpp"

#include "CAN_Messages/CAN_MessageBase.hpp"
#include "ISO11783/ISOStack.hpp"
#include "ImplementModel/ImplementModel.hpp"

#include "UnitSystem/UnitOfMeasure.hpp"

#include <atomic>
#include <utility>

namespace {

// PDU formats from here on are broadcast (PDU2).
constexpr std::uint8_t kFirstBroadcastFormat = 240;

bool SendThroughStack(const CAN_MessageBase& message)
{
    // A destination-specific format carries the destination in its PDU
    // specific byte, which is not part of its parameter group number.
    const std::uint8_t format = message.GetPDUFormat();
    const std::uint32_t pgn =
        static_cast<std::uint32_t>(format) << 8 | (format >= kFirstBroadcastFormat ? message.GetPDUSpecific() : 0);
    return ISOSendPGN(message.GetPriority(), pgn, message.GetDestinationAddress(), message.GetPayload().data(),
                      message.GetLength(), ImplementModelGetNode()) == 0;
}

std::atomic<CANFrameSender> g_sender{&SendThroughStack};

} // namespace

void CAN_ImplementSetSender(CANFrameSender sender)
{
    g_sender = sender != nullptr ? sender : &SendThroughStack;
}

CAN_Implement::CAN_Implement()
{
    BusType = IMPLEMENT_BUS_CAN;
}

bool CAN_ImplementSendFrame(const CAN_MessageBase& message)
{
    return g_sender.load()(message);
}

bool CAN_Implement::SendCANMessage(const CAN_MessageBase& message) const
{
    return CAN_ImplementSendFrame(message);
}

double CAN_Implement::Millimetres(const VariableNumber& width)
{
    // From the value as the controller gave it: a conversion would round it
    // to the representation's resolution.
    static constexpr std::pair<const char*, double> kScale[] = {{"mm", 1.0}, {"cm", 10.0}, {"m", 1000.0}};
    const UnitOfMeasure* unit = width.GetSourceUnitOfMeasure();
    if (!width.IsValid() || unit == nullptr)
        return 0.0;
    for (const auto& [id, scale] : kScale)
        if (unit->GetDomainId() == id)
            return width.GetSourceValue() * scale;
    double mm = 0.0;
    return width.GetValueInUnit(&mm, "mm") == 0 ? mm : 0.0;
}
