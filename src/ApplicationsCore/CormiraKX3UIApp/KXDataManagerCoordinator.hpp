#pragma once

#include <cstdint>

#include "CormiraKX3UIApp/PageStandIns/KXCormiraAppDisabled.hpp"

class IPCMessage;
class UIHandlerRouter;

// Data transfers between the display and the card (backup, import,
// clean-up), the applications' disabled state during them and the shared
// recording test. Not built yet: nothing is transferred, and the states are
// only what the coordinators that own them set.
class KXDataManagerCoordinator {
public:
    explicit KXDataManagerCoordinator(UIHandlerRouter* router);
    virtual ~KXDataManagerCoordinator();
    KXDataManagerCoordinator(const KXDataManagerCoordinator&) = delete;
    KXDataManagerCoordinator& operator=(const KXDataManagerCoordinator&) = delete;

    int ProcessMessage(const IPCMessage& message);
    void SetTransferState(std::uint32_t state) { m_transferState = state; }
    void InitializeTransfer();
    void InitializeMedia(std::uint32_t argument);
    void Refresh();

    bool AreApplicationsDisabled() const { return m_applicationsDisabled; }
    void SetApplicationsDisabled(bool disabled) { m_applicationsDisabled = disabled; }
    bool IsTransferInProgress() const { return m_transferInProgress; }
    void SetTransferInProgress(bool running) { m_transferInProgress = running; }
    // A boundary, coverage or guidance track recording runs.
    bool IsRecordingInProgress() const { return m_recording; }
    void SetRecordingInProgress(bool recording) { m_recording = recording; }

private:
    UIHandlerRouter* m_router;
    KXCormiraAppDisabled m_appDisabledPage;
    std::uint32_t m_transferState = 0;
    bool m_applicationsDisabled = false;
    bool m_transferInProgress = false;
    bool m_recording = false;
};
