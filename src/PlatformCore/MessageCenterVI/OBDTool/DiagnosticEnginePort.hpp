#pragma once

#include <cstdint>

#include "DiagnosticEngines/OBDTE.hpp"
#include "ISO11783/ISOClient.hpp"
#include "ISO11783/ISOStack.hpp"

// The diagnostic manager's way to the tool engine and the ISO stack. Each
// call is the engine's or the stack's own; tests replace single calls to
// script a controller the real engine cannot produce.
class CDiagnosticEnginePort {
public:
    // The program's stack unless another is given.
    explicit CDiagnosticEnginePort(IsoStack* stack = nullptr);
    virtual ~CDiagnosticEnginePort() = default;

    IsoStack& Stack() const;

    // Engine.
    virtual int Init(std::uint8_t isoNode, const DiagNameFields& name, const char* tla, std::uint8_t bus,
                     std::uint8_t address);
    virtual int Open(OBDTE_StateFn state, OBDTE_ReportFn report);
    virtual int Close();
    virtual int ScanNodes(std::uint8_t bus, bool markOwnClaimed);
    virtual int SetSourceAddress(std::uint8_t address);
    virtual int WaitForTLAReadsCompleted(std::uint32_t timeoutMs);
    virtual int GetState();
    virtual int GetNumNodes();
    virtual int GetNodeInfo(std::uint32_t index, OBDTE_NodeInfo* info);
    virtual int SelectNode(std::uint8_t address, int mode);
    virtual int EndNodeSession();
    virtual int EnterEngineeringMode();
    virtual int SelectDiagAddr(std::uint8_t address);
    virtual int SendKey(int key);
    virtual int WriteValue(std::uint32_t value);
    virtual int GoBack();
    virtual int GetDiagAddrTable(int* table);
    virtual int GetDTCSummary(std::uint8_t* bitmap);
    virtual int ClearAllDTCs();
    virtual int GetNumDTCs();
    virtual int GetDTCs(std::uint32_t count, OBDTE_DTC* codes);
    virtual int ClearDTCs();
    virtual int GetBroadcastDTCs(std::uint8_t address, std::uint32_t count, OBDTE_DTC* codes, std::uint32_t* filled);

    // Stack.
    virtual std::uint32_t IsoGetNumNodes();
    virtual std::uint32_t IsoGetNodeEntry(std::uint8_t node, ISONodeEntry* entry);
    virtual std::uint8_t IsoGetNodeAddress(std::uint8_t node);
    virtual std::uint8_t IsoGetNodeBus(std::uint8_t node);
    virtual std::uint32_t IsoGetNodeNAME(std::uint8_t node, ISO_NAME* name);
    virtual std::uint8_t IsoFindNodeByAddress(std::uint8_t address, std::uint8_t bus);
    virtual std::uint32_t IsoSendPGN(std::uint8_t priority, std::uint32_t pgn, std::uint8_t destination,
                                     const std::uint8_t* data, std::uint32_t length, std::uint8_t node);
    virtual std::uint32_t IsoRegisterReceive(std::uint32_t pgn, ISOReceivePGNProc callback, std::uint8_t node);
    virtual std::uint32_t IsoUnregisterReceive(std::uint32_t pgn, ISOReceivePGNProc callback, std::uint8_t node);

private:
    IsoStack* m_stack;
};
