#include "GDRBusinessLogic/GDRBLRowFinderMode.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "GDRBusinessLogic/BusinessLogicHistory.hpp"
#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "GuidanceData/ABLineMasterReader.hpp"
#include "GuidanceData/ABLineMasterWriter.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceMessages.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "GuidanceData/MessageField.hpp"
#include "IPC/IPCMessage.hpp"

namespace {

constexpr std::uint32_t kAPoint = 0;
constexpr std::uint32_t kStarted = 0;
constexpr std::uint32_t kNoGPS = 2;

}  // namespace

DebugHistory& GDRBLRowFinderMode::DebugLog() { return BusinessLogicHistory("Business logic Debug Log Row Finder Mode"); }

GDRBLRowFinderMode::GDRBLRowFinderMode(GDRBusinessLogicTask* task) : m_task(task) { DebugLog(); }

void GDRBLRowFinderMode::HandleUIEvent(const IPCMessage& m)
{
    if (At<std::uint32_t>(m, 20) == UI_ROW_FINDER)
        StartRowFinder();
    else
        DebugHistoryLog(&DebugLog(), "Error: unknown UI event type\n");
}

void GDRBLRowFinderMode::StartRowFinder()
{
    std::uint32_t result = kNoGPS;
    if (m_task->IsGPSInvalid() == 0) {
        m_task->SendABLinePointMessage(kAPoint);
        result = kStarted;
    }
    m_task->SendUI_EventFloat64Message(MT_GDR_UI_UPDATE_ROWFINDER_COMP, UI_ROW_FINDER, result, 0.0);
}

void GDRBLRowFinderMode::ProcessMessage(const IPCMessage& m)
{
    if (m.Type() != MT_AB_LINE_SAVE_STATUS) {
        DebugHistoryLog(&DebugLog(), "ProcessMessage: unknown message received");
        return;
    }
    DebugHistoryLog(&DebugLog(), "ProcessMessage: MT_AB_LINE_SAVE_STATUS");
    KeepSavedLine(m);
}

void GDRBLRowFinderMode::KeepSavedLine(const IPCMessage& m)
{
    auto* theirs = dynamic_cast<ABLineMaster*>(m.As<GuidanceMasterSaveStatusMessage>().Master);
    if (theirs == &m_abLineMaster)
        return;
    // A report without a line master of its own reads as an empty line.
    if (theirs == nullptr) {
        m_abLineMaster.Clear();
        return;
    }
    ABLineMasterReader reader(theirs);
    ABLineMasterWriter(&m_abLineMaster).CopyFrom(*theirs);
}
