#include "TaskController/TCE_WorkingSet.hpp"

#include <algorithm>

#include "TaskController/TCE_ProcessDataMessageBase.hpp"
#include "TaskController/TCE_SystemInterface.hpp"

TCE_WorkingSet::~TCE_WorkingSet()
{
    // Queued commands die unsent, oldest first, before the pool goes.
    for (auto& message : m_outgoing)
        message.reset();
    m_outgoing.clear();
}

void TCE_WorkingSet::AddDataUpdateHandler(TCE_WorkingSetDataUpdateInterface* handler)
{
    if (handler != nullptr)
        m_dataUpdateHandlers.push_back(handler);
}

void TCE_WorkingSet::RemoveDataUpdateHandler(TCE_WorkingSetDataUpdateInterface* handler)
{
    if (handler == nullptr)
        return;
    const auto it = std::find(m_dataUpdateHandlers.begin(), m_dataUpdateHandlers.end(), handler);
    if (it != m_dataUpdateHandlers.end())
        m_dataUpdateHandlers.erase(it);
}

void TCE_WorkingSet::QueueMessage(TCE_ProcessDataMessageBase* message)
{
    if (message != nullptr)
        m_outgoing.emplace_back(message);
}

void TCE_WorkingSet::SendNextMessage()
{
    if (m_outgoing.empty())
        return;
    std::unique_ptr<TCE_ProcessDataMessageBase> message = std::move(m_outgoing.front());
    m_outgoing.erase(m_outgoing.begin());
    if (m_system != nullptr)
        m_system->SendMessage(message.get());
}
