#include "ISO11783/ISOStack.hpp"

#include "ISO11783/ISOClaimChanges.hpp"

IsoStack& ISOTheStack()
{
    static IsoStack stack;
    return stack;
}

std::uint32_t ISOInitStack() { return ISOTheStack().InitStack(); }
void ISOStopStackTask() { ISOTheStack().StopTask(); }
void ISOShutdownStack() { ISOTheStack().ShutdownStack(); }
void ISOSleep() { ISOTheStack().Sleep(); }
void ISOWake() { ISOTheStack().Wake(); }
bool ISOIsStackUnavailable() { return ISOTheStack().IsStackUnavailable(); }
void ISOWaitForStack() { ISOTheStack().WaitForStack(); }
void ISOSuspendReceive() { ISOTheStack().SuspendReceive(); }
void ISOResumeReceive() { ISOTheStack().ResumeReceive(); }
void ISOResetAddressClaims() { ISOTheStack().ResetAddressClaims(); }
void ISOClearExternalNodes() { ISOTheStack().ClearExternalNodes(); }
void ISOResetReceiveCounters() { ISOTheStack().ResetReceiveCounters(); }
std::int32_t ISOGetReceiveCount(std::uint32_t bus, std::uint8_t address)
{
    return ISOTheStack().GetReceiveCount(bus, address);
}
std::uint32_t ISOClearReceiveCount(std::uint32_t bus, std::uint8_t address)
{
    return ISOTheStack().ClearReceiveCount(bus, address);
}
std::uint32_t ISOGetBusStatus(std::uint32_t bus, CANBusStatus* status) { return ISOTheStack().GetBusStatus(bus, status); }
std::uint32_t ISOResetBusErrorCounts(std::uint32_t bus) { return ISOTheStack().ResetBusErrorCounts(bus); }
std::uint8_t ISOAddInternalNode(std::uint8_t preferredAddress, const ISO_NAME* name, std::uint8_t bus,
                                ISOAddressClaimProc callback, std::uint32_t clientQueue)
{
    return ISOTheStack().AddInternalNode(preferredAddress, name, bus, callback, clientQueue);
}
std::uint8_t ISOAddSharedNode(const ISO_NAME* name, std::uint8_t bus, ISOAddressClaimProc callback,
                              std::uint32_t clientQueue)
{
    return ISOTheStack().AddSharedNode(name, bus, callback, clientQueue);
}
std::uint32_t ISOReclaimAddress(std::uint8_t address, const ISO_NAME* name, std::uint8_t node)
{
    return ISOTheStack().ReclaimAddress(address, name, node);
}
std::uint8_t ISOGetNextFreeAddress(std::uint8_t start, std::uint8_t bus)
{
    return ISOTheStack().GetNextFreeAddress(start, bus);
}
std::uint32_t ISOGetAddressClaimStatus(std::uint8_t node) { return ISOTheStack().GetAddressClaimStatus(node); }
bool ISOWaitForClaimUnless(std::uint8_t node, bool (*stop)(), std::uint32_t remindMs, void (*remind)())
{
    return ISOTheStack().WaitForClaimUnless(node, stop, remindMs, remind);
}
std::uint32_t ISONodeSharesAddress(std::uint8_t node) { return ISOTheStack().NodeSharesAddress(node); }
std::uint32_t ISOGetNumInternalNodes() { return ISOTheStack().GetNumInternalNodes(); }
std::uint32_t ISOGetNumNodes() { return ISOTheStack().GetNumNodes(); }
std::uint32_t ISOGetNodeEntry(std::uint8_t node, ISONodeEntry* entry) { return ISOTheStack().GetNodeEntry(node, entry); }
std::uint8_t ISOGetNodeAddress(std::uint8_t node) { return ISOTheStack().GetNodeAddress(node); }
std::uint8_t ISOGetNodeBus(std::uint8_t node) { return ISOTheStack().GetNodeBus(node); }
std::uint32_t ISOGetNodeNAME(std::uint8_t node, ISO_NAME* name) { return ISOTheStack().GetNodeNAME(node, name); }
std::uint32_t ISOGetNodeFlags(std::uint8_t node) { return ISOTheStack().GetNodeFlags(node); }
std::uint32_t ISOSetNodeFlags(std::uint8_t node, std::uint32_t bits, std::uint32_t set)
{
    return ISOTheStack().SetNodeFlags(node, bits, set);
}
std::uint8_t ISOFindNodeByAddress(std::uint8_t address, std::uint8_t bus, std::uint8_t start)
{
    return ISOTheStack().FindNodeByAddress(address, bus, start);
}
std::uint8_t ISOFindNodeByNAME(const ISO_NAME* name, const ISO_NAME* mask, std::uint8_t bus, std::uint8_t start)
{
    return ISOTheStack().FindNodeByNAME(name, mask, bus, start);
}
std::uint8_t ISOGetNAMEByAddress(std::uint8_t address, std::uint8_t bus, ISO_NAME* name, std::uint8_t start)
{
    return ISOTheStack().GetNAMEByAddress(address, bus, name, start);
}
std::uint8_t ISOGetAddressByNAME(const ISO_NAME* name, const ISO_NAME* mask, std::uint8_t bus, std::uint8_t* address,
                                 std::uint8_t start)
{
    return ISOTheStack().GetAddressByNAME(name, mask, bus, address, start);
}
std::uint8_t ISOCountNodesWithFunction(std::uint8_t function, std::uint8_t functionInstance, std::uint8_t bus)
{
    return ISOTheStack().CountNodesWithFunction(function, functionInstance, bus);
}
std::uint32_t ISOSendPGN(std::uint8_t priority, std::uint32_t pgn, std::uint8_t destination, const std::uint8_t* data,
                         std::uint32_t length, std::uint8_t node)
{
    return ISOTheStack().SendPGN(priority, pgn, destination, data, length, node);
}
std::uint32_t ISOSendRequestPGN(std::uint32_t pgn, std::uint8_t destination, std::uint8_t node)
{
    return ISOTheStack().SendRequestPGN(pgn, destination, node);
}
std::uint32_t ISORegisterRequestPGNCallback(std::uint32_t pgn, ISORequestPGNProc callback, std::uint8_t node)
{
    return ISOTheStack().RegisterRequestPGNCallback(pgn, callback, node);
}
std::uint32_t ISORegisterReceivePGN(std::uint32_t pgn, ISOReceivePGNProc callback, std::uint8_t node,
                                    std::uint32_t queue)
{
    return ISOTheStack().RegisterReceivePGN(pgn, callback, node, queue);
}
std::uint32_t ISOUnregisterReceivePGN(std::uint32_t pgn, ISOReceivePGNProc callback, std::uint8_t node,
                                      std::uint32_t queue)
{
    return ISOTheStack().UnregisterReceivePGN(pgn, callback, node, queue);
}
std::uint32_t ISORegisterReceivePGNCallback(std::uint32_t pgn, ISOReceivePGNProc callback, std::uint8_t node)
{
    return ISOTheStack().RegisterReceivePGNCallback(pgn, callback, node);
}
std::uint32_t ISOUnregisterReceivePGNCallback(std::uint32_t pgn, ISOReceivePGNProc callback, std::uint8_t node)
{
    return ISOTheStack().UnregisterReceivePGNCallback(pgn, callback, node);
}
std::uint32_t ISODivertTransport(std::uint32_t pgn, std::uint8_t source, std::uint8_t node, bool on)
{
    return ISOTheStack().DivertTransport(pgn, source, node, on);
}
std::uint32_t ISORegisterTPStatusCallback(ISOTPStatusProc callback, std::uint8_t node)
{
    return ISOTheStack().RegisterTPStatusCallback(callback, node);
}
std::uint32_t ISORegisterMSTAConMgtCallback(ISOETPConnectionProc callback, std::uint8_t node)
{
    return ISOTheStack().RegisterMSTAConMgtCallback(callback, node);
}

std::uint32_t ISOSetMultiPacketReceiveLimit(std::uint32_t bytes, std::uint8_t node)
{
    return ISOTheStack().SetMultiPacketReceiveLimit(bytes, node);
}
void ISODumpNameTable() { ISOTheStack().DumpNameTable(); }
std::uint32_t ISOAcceptMultiPacketSession(std::uint32_t direction, std::uint32_t pgn, ISOETPDataProc callback,
                                          std::uint8_t peerAddress, std::uint8_t node)
{
    return ISOTheStack().AcceptMultiPacketSession(direction, pgn, callback, peerAddress, node);
}
std::uint32_t ISOAckMultiPacketData(std::uint32_t direction, std::uint32_t pgn, std::uint32_t length,
                                    const std::uint8_t* data, std::uint8_t peerAddress, std::uint8_t node)
{
    return ISOTheStack().AckMultiPacketData(direction, pgn, length, data, peerAddress, node);
}
bool ISOIsTransmitSessionActive(std::uint32_t pgn, std::uint8_t destination, std::uint8_t node)
{
    return ISOTheStack().IsTransmitSessionActive(pgn, destination, node);
}
bool ISOIsReceiveSessionActive(std::uint32_t pgn, std::uint8_t source, std::uint8_t node)
{
    return ISOTheStack().IsReceiveSessionActive(pgn, source, node);
}

int CANFrameFilterAdd(int position, std::uint32_t mask, std::uint32_t value, CANFilterHandler handler,
                      std::uintptr_t userWord)
{
    return ISOTheStack().Access().AddFilter(position, mask, value, handler, userWord);
}
int CANFrameFilterRemove(std::uint32_t mask, std::uint32_t value, CANFilterHandler handler)
{
    return ISOTheStack().Access().RemoveFilter(mask, value, handler);
}
void CANSetSniffCallback(bool install, CANSniffCallback callback)
{
    ISOTheStack().Access().SetSniffCallback(install, callback);
}
bool CANIsSniffActive() { return ISOTheStack().Access().IsSniffActive(); }

std::uint32_t InfineonServGetSwVersion(std::uint32_t bus, std::uint32_t* major, std::uint32_t* minor)
{
    return ISOTheStack().ControllerDriver().InfineonServGetSwVersion(bus, major, minor);
}
std::uint32_t InfineonServEnableCAN() { return ISOTheStack().ControllerDriver().InfineonServEnableCAN(); }
std::uint32_t InfineonServDisableCAN() { return ISOTheStack().ControllerDriver().InfineonServDisableCAN(); }
std::uint32_t InfineonServGetErrorCounts(std::uint32_t bus, std::uint16_t* errorCounts)
{
    return ISOTheStack().ControllerDriver().InfineonServGetErrorCounts(bus, errorCounts);
}
std::uint32_t InfineonServResetErrorCounts(std::uint32_t bus)
{
    return ISOTheStack().ControllerDriver().InfineonServResetErrorCounts(bus);
}
std::uint32_t InfineonServCheckCANHardwareFault(std::uint32_t bus, std::uint32_t* faultActive)
{
    return ISOTheStack().ControllerDriver().InfineonServCheckCANHardwareFault(bus, faultActive);
}
std::uint32_t InfineonServGetRawADCInput(std::uint32_t channel, std::uint16_t* adcValue)
{
    return ISOTheStack().ControllerDriver().InfineonServGetRawADCInput(channel, adcValue);
}
std::uint32_t InfineonServShowStatus() { return ISOTheStack().ControllerDriver().InfineonServShowStatus(); }
std::uint32_t InfineonServForceReset() { return ISOTheStack().ControllerDriver().InfineonServForceReset(); }
std::uint32_t InfineonServWake() { return ISOTheStack().ControllerDriver().InfineonServWake(); }
std::uint32_t InfineonServSleep() { return ISOTheStack().ControllerDriver().InfineonServSleep(); }
std::uint32_t byHWJ1939TPTransmitMultiPacket(std::uint32_t pgn, std::uint8_t destination, std::uint32_t length,
                                            const std::uint8_t* data, std::uint8_t node)
{
    return ISOTheStack().TransmitMultiPacket(pgn, destination, length, data, node);
}
