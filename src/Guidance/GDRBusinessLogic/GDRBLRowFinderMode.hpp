#pragma once

#include <cstdint>

#include "GuidanceData/ABLineMaster.hpp"

class DebugHistory;
class GDRBusinessLogicTask;
class IPCMessage;

// Row finder guidance on the business logic's side: the operator's request
// sets the A point of a line where the machine is, and the line track and
// error reports saved is kept here for the task's track changes.
class GDRBLRowFinderMode {
public:
    explicit GDRBLRowFinderMode(GDRBusinessLogicTask* task);
    virtual ~GDRBLRowFinderMode() = default;
    GDRBLRowFinderMode(const GDRBLRowFinderMode&) = delete;
    GDRBLRowFinderMode& operator=(const GDRBLRowFinderMode&) = delete;

    void HandleUIEvent(const IPCMessage& message);
    void ProcessMessage(const IPCMessage& message);
    ABLineMaster& GetABLineMaster() { return m_abLineMaster; }

    static DebugHistory& DebugLog();

private:
    void StartRowFinder();
    void KeepSavedLine(const IPCMessage& message);

    GDRBusinessLogicTask* m_task;
    ABLineMaster m_abLineMaster;
};
