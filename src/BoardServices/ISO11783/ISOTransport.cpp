#include "ISO11783/ISOStackImpl.hpp"

void IsoStack::Impl::TransportInit() {}

void IsoStack::Impl::TransportReceive(std::uint8_t, const CANFrame&) {}

int IsoStack::Impl::TransportTransmit(std::uint8_t, std::uint32_t, std::uint8_t, const std::uint8_t*, std::uint32_t,
                                      std::uint8_t)
{
    return 1;
}

void IsoStack::Impl::TransportTimers(std::uint16_t) {}
