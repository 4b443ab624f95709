/*
 * Keeps the latest first-receiver position and, when a valid one arrives, has the general
 * coordinator show the accuracy alarms still pending. Messages and ticks change nothing.
 */
#include "CormiraKX3UIApp/KXGPSDataModel.hpp"

#include "CormiraKX3UIApp/KXGeneralCoordinator.hpp"
#include "CormiraKX3UIApp/KXMainCoordinator.hpp"

KXGPSDataModel::KXGPSDataModel(UIHandlerRouter* router) : m_router(router) {}
KXGPSDataModel::~KXGPSDataModel() = default;

void KXGPSDataModel::Initialize() {}
void KXGPSDataModel::PeriodicUpdate() {}
int KXGPSDataModel::ProcessMessage(const IPCMessage&) { return 0; }

void KXGPSDataModel::SetFirstReceiverPosition(const Position& position)
{
    // Stored before the checks, so an invalid position also replaces the old one, and the alarm
    // call below comes after the update.
    m_position = position;
    if (!position.valid)
        return;
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    if (main == nullptr)
        return;
    KXGeneralCoordinator& general = main->GetGeneralCoordinator();
    if (general.GetPendingAccuracyChecks() != 0)
        general.ShowAccuracyLossAlarms(general.GetPendingAccuracyChecks());
}
