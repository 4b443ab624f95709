#include "CormiraKX3UIApp/KXCompQJDataModel.hpp"

#include "CormiraKX3UIApp/KXMainCoordinator.hpp"
#include "IPC/IPCMessage.hpp"

KXCompQJDataModel::KXCompQJDataModel(UIHandlerRouter* router) : m_router(router) {}
KXCompQJDataModel::~KXCompQJDataModel() = default;

bool KXCompQJDataModel::ProcessMessage(const IPCMessage& message)
{
    ++m_offered;
    return m_handledType != 0 && message.Type() == m_handledType;
}

bool KXCompQJDataModel::RequestSettingChange(std::int32_t type, std::uint16_t value)
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    return main != nullptr && main->GetGuidanceCoordinator().RequestCompQJSettingChange(type, value);
}

void KXCompQJDataModel::Reset()
{
    m_kitPresent = false;
    m_softwareType = 0;
    m_transmissionMode = 3;
    m_directionChange = 3;
}

void KXCompQJDataModel::SetKitPresent(bool present, std::int32_t softwareType)
{
    m_kitPresent = present;
    m_softwareType = softwareType;
}

void KXCompQJDataModel::SetIndicators(std::int32_t transmissionMode, std::int32_t directionChange)
{
    m_transmissionMode = transmissionMode;
    m_directionChange = directionChange;
}
