#include "OBDTool/DiagnosticEnginePort.hpp"

CDiagnosticEnginePort::CDiagnosticEnginePort(IsoStack* stack) : m_stack(stack) {}

IsoStack& CDiagnosticEnginePort::Stack() const { return m_stack != nullptr ? *m_stack : ISOTheStack(); }

int CDiagnosticEnginePort::Init(std::uint8_t isoNode, const DiagNameFields& name, const char* tla, std::uint8_t bus,
                                std::uint8_t address)
{
    return OBDTE_Init(Stack(), isoNode, name, tla, bus, address);
}
int CDiagnosticEnginePort::Open(OBDTE_StateFn state, OBDTE_ReportFn report) { return OBDTE_Open(state, report); }
int CDiagnosticEnginePort::Close() { return OBDTE_Close(); }
int CDiagnosticEnginePort::ScanNodes(std::uint8_t bus, bool markOwnClaimed) { return OBDTE_ScanNodes(bus, markOwnClaimed); }
int CDiagnosticEnginePort::SetSourceAddress(std::uint8_t address) { return OBDTE_SetSourceAddress(address); }
int CDiagnosticEnginePort::WaitForTLAReadsCompleted(std::uint32_t timeoutMs)
{
    return OBDTE_WaitForTLAReadsCompleted(timeoutMs);
}
int CDiagnosticEnginePort::GetState() { return OBDTE_GetState(); }
int CDiagnosticEnginePort::GetNumNodes() { return OBDTE_GetNumNodes(); }
int CDiagnosticEnginePort::GetNodeInfo(std::uint32_t index, OBDTE_NodeInfo* info) { return OBDTE_GetNodeInfo(index, info); }
int CDiagnosticEnginePort::SelectNode(std::uint8_t address, int mode) { return OBDTE_SelectNode(address, mode); }
int CDiagnosticEnginePort::EndNodeSession() { return OBDTE_EndNodeSession(); }
int CDiagnosticEnginePort::EnterEngineeringMode() { return OBDTE_EnterEngineeringMode(); }
int CDiagnosticEnginePort::SelectDiagAddr(std::uint8_t address) { return OBDTE_SelectDiagAddr(address); }
int CDiagnosticEnginePort::SendKey(int key) { return OBDTE_SendKey(key); }
int CDiagnosticEnginePort::WriteValue(std::uint32_t value) { return OBDTE_WriteValue(value); }
int CDiagnosticEnginePort::GoBack() { return OBDTE_GoBack(); }
int CDiagnosticEnginePort::GetDiagAddrTable(int* table) { return OBDTE_GetDiagAddrTable(table); }
int CDiagnosticEnginePort::GetDTCSummary(std::uint8_t* bitmap) { return OBDTE_GetDTCSummary(bitmap); }
int CDiagnosticEnginePort::ClearAllDTCs() { return OBDTE_ClearAllDTCs(); }
int CDiagnosticEnginePort::GetNumDTCs() { return OBDTE_GetNumDTCs(); }
int CDiagnosticEnginePort::GetDTCs(std::uint32_t count, OBDTE_DTC* codes) { return OBDTE_GetDTCs(count, codes); }
int CDiagnosticEnginePort::GetBroadcastDTCs(std::uint8_t address, std::uint32_t count, OBDTE_DTC* codes,
                                            std::uint32_t* filled)
{
    return OBDTE_GetBroadcastDTCs(address, count, codes, filled);
}
int CDiagnosticEnginePort::ClearDTCs() { return OBDTE_ClearDTCs(); }

std::uint32_t CDiagnosticEnginePort::IsoGetNumNodes() { return Stack().GetNumNodes(); }
std::uint32_t CDiagnosticEnginePort::IsoGetNodeEntry(std::uint8_t node, ISONodeEntry* entry)
{
    return Stack().GetNodeEntry(node, entry);
}
std::uint8_t CDiagnosticEnginePort::IsoGetNodeAddress(std::uint8_t node) { return Stack().GetNodeAddress(node); }
std::uint8_t CDiagnosticEnginePort::IsoGetNodeBus(std::uint8_t node) { return Stack().GetNodeBus(node); }
std::uint32_t CDiagnosticEnginePort::IsoGetNodeNAME(std::uint8_t node, ISO_NAME* name)
{
    return Stack().GetNodeNAME(node, name);
}
std::uint8_t CDiagnosticEnginePort::IsoFindNodeByAddress(std::uint8_t address, std::uint8_t bus)
{
    return Stack().FindNodeByAddress(address, bus, 0);
}
std::uint32_t CDiagnosticEnginePort::IsoSendPGN(std::uint8_t priority, std::uint32_t pgn, std::uint8_t destination,
                                                const std::uint8_t* data, std::uint32_t length, std::uint8_t node)
{
    return Stack().SendPGN(priority, pgn, destination, data, length, node);
}
std::uint32_t CDiagnosticEnginePort::IsoRegisterReceive(std::uint32_t pgn, ISOReceivePGNProc callback,
                                                        std::uint8_t node)
{
    return Stack().RegisterReceivePGNCallback(pgn, callback, node);
}
std::uint32_t CDiagnosticEnginePort::IsoUnregisterReceive(std::uint32_t pgn, ISOReceivePGNProc callback,
                                                          std::uint8_t node)
{
    return Stack().UnregisterReceivePGNCallback(pgn, callback, node);
}
