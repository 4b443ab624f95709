/*
 * Keeps what is known of the kit and its indicators, and passes setting changes on to the guidance
 * coordinator, reached through the main one. Messages are counted whether or not they are taken.
 */
#include "CormiraKX3UIApp/KXQJUDataModel.hpp"

#include "CormiraKX3UIApp/KXMainCoordinator.hpp"
#include "IPC/IPCMessage.hpp"

KXQJUDataModel::KXQJUDataModel(UIHandlerRouter* router) : m_router(router) {}
KXQJUDataModel::~KXQJUDataModel() = default;

bool KXQJUDataModel::ProcessMessage(const IPCMessage& message)
{
    ++m_offered;
    // With the handled type at 0 nothing matches, not even a message of type 0.
    return m_handledType != 0 && message.Type() == m_handledType;
}

bool KXQJUDataModel::RequestSettingChange(std::int32_t type, std::uint16_t value)
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    // False when there is no main coordinator, else the guidance coordinator's answer; the request
    // alters no field here.
    return main != nullptr && main->GetGuidanceCoordinator().RequestQJUSettingChange(type, value);
}

// The message count and the handled type survive a reset.
void KXQJUDataModel::Reset()
{
    m_kitPresent = false;
    m_softwareType = 0;
    m_transmissionMode = 3;
    m_directionChange = 3;
}

void KXQJUDataModel::SetKitPresent(bool present, std::int32_t softwareType)
{
    m_kitPresent = present;
    m_softwareType = softwareType;
}

void KXQJUDataModel::SetIndicators(std::int32_t transmissionMode, std::int32_t directionChange)
{
    m_transmissionMode = transmissionMode;
    m_directionChange = directionChange;
}
