#include "OBDTool/CAMsgHandler.hpp"

#include "OBDTool/CDiagnosticManager.hpp"
#include "OBDTool/COBDToolScreens.hpp"
#include "OBDTool/DiagnosticTables.hpp"

std::uint32_t CDAMsgHandler::Activate()
{
    if (m_screens) {
        m_screens->EnableNodeSelection(false);
        m_screens->ResetNodeSelection();
    }
    return CAMsgHandler::Activate();
}

std::uint32_t CDAMsgHandler::Enter()
{
    if (m_screens) {
        m_screens->ShowCurrentMask();
        m_screens->EnableNodeSelection(true);
    }
    return 0;
}

std::uint32_t CTCMsgHandler::Enter()
{
    if (m_screens && m_nodes) {
        m_screens->ShowCurrentMask();
        m_screens->FillNodeList(*m_nodes);
        m_screens->ShowNodeList(true);
        m_screens->EnableAllCodesButton(true);
    }
    return 0;
}

std::uint32_t CDAMsgHandler::HandleEvent(const OBDEvent_T& event)
{
    if (event.source == OBD_SOURCE_USER_INTERFACE && event.code == OBD_UI_ENGINEERING_MODE && event.param1 <= 2) {
        m_engineeringMode = event.param1;
        if (m_manager)
            m_manager->SetMode(int(event.param1));
    }
    return 0;
}
