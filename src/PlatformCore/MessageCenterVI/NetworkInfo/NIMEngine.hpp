#pragma once

#include <cstdint>

#include "DiagnosticEngines/OBDTE.hpp"

// Network Info's way to the diagnostic tool engine: each call is the
// engine's own; tests replace single calls to script what the real engine
// cannot be made to do.
class NIMEngine {
public:
    virtual ~NIMEngine() = default;
    virtual int Init(IsoStack& stack, std::uint8_t isoNode, const DiagNameFields& name, const char* tla,
                     std::uint8_t bus, std::uint8_t address)
    {
        return OBDTE_Init(stack, isoNode, name, tla, bus, address);
    }
    virtual int Open(OBDTE_StateFn state, OBDTE_ReportFn report) { return OBDTE_Open(state, report); }
    virtual int Close() { return OBDTE_Close(); }
    virtual int ScanNodes(std::uint8_t bus, bool markOwnClaimed) { return OBDTE_ScanNodes(bus, markOwnClaimed); }
    virtual int SetSourceAddress(std::uint8_t address) { return OBDTE_SetSourceAddress(address); }
    virtual int TLAReadsCompleted() { return OBDTE_TLAReadsCompleted(); }
    virtual int GetState() { return OBDTE_GetState(); }
    virtual int GetNumNodes() { return OBDTE_GetNumNodes(); }
    virtual int GetNodeInfo(std::uint32_t index, OBDTE_NodeInfo* info) { return OBDTE_GetNodeInfo(index, info); }
    virtual int SelectNode(std::uint8_t address, int mode) { return OBDTE_SelectNode(address, mode); }
    virtual int EndNodeSession() { return OBDTE_EndNodeSession(); }
    virtual int SelectDiagAddr(std::uint8_t address) { return OBDTE_SelectDiagAddr(address); }
    virtual int GetDiagAddrTable(int* table) { return OBDTE_GetDiagAddrTable(table); }
};
