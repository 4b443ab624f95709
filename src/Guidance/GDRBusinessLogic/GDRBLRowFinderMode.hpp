#pragma once

#include "GDRBusinessLogic/GDRBLModeShell.hpp"
#include "GuidanceData/ABLineMaster.hpp"

// Row finder guidance on the business logic's side: its AB line master.
class GDRBLRowFinderMode : public GDRBLModeShell {
public:
    explicit GDRBLRowFinderMode(GDRBusinessLogicTask* task)
        : GDRBLModeShell(task, "Business logic Debug Log", "Business logic Periodic data Log")
    {
    }
    ABLineMaster& GetMaster() { return m_master; }

private:
    ABLineMaster m_master;
};
