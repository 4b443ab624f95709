/*
 * Counts every message offered and takes only those of the one type set as handled.
 */
#include "CormiraKX3UIApp/KXQJAdvancedSettingsModel.hpp"

#include "IPC/IPCMessage.hpp"

KXQJAdvancedSettingsModel::KXQJAdvancedSettingsModel(UIHandlerRouter* router) : m_router(router) {}
KXQJAdvancedSettingsModel::~KXQJAdvancedSettingsModel() = default;

bool KXQJAdvancedSettingsModel::ProcessMessage(const IPCMessage& message)
{
    ++m_offered;
    // A handled type of 0 means none, so even a message of type 0 is declined.
    return m_handledType != 0 && message.Type() == m_handledType;
}
