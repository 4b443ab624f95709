#pragma once

#include "DebugHistory/DebugHistory.hpp"
#include "GDRBusinessLogic/BusinessLogicHistory.hpp"

class GDRBusinessLogicTask;

// What every mode object of the business logic does with a message or a user
// interface event it does not handle: it logs it in its own history and
// changes nothing. GDRBLHelmsure, GDRBLiTrovaMode and GDRBLiVRAMode build on
// it, with the operations the task calls on them.
class GDRBLModeShell {
public:
    GDRBLModeShell(GDRBusinessLogicTask* task, const char* debugHistory, const char* periodicHistory)
        : m_task(task), m_debug(&BusinessLogicHistory(debugHistory)), m_periodic(&BusinessLogicHistory(periodicHistory))
    {
    }
    virtual ~GDRBLModeShell() = default;

    template <typename Message>
    void ProcessMessage(const Message&)
    {
        DebugHistoryLog(m_debug, "ProcessMessage: unknown message received");
    }
    template <typename Message>
    void HandleUIEvent(const Message&)
    {
        DebugHistoryLog(m_debug, "Error: unknown UI event type\n");
    }

protected:
    DebugHistory* DebugLog() const { return m_debug; }
    DebugHistory* PeriodicLog() const { return m_periodic; }

    GDRBusinessLogicTask* m_task;

private:
    DebugHistory* m_debug;
    DebugHistory* m_periodic;
};
