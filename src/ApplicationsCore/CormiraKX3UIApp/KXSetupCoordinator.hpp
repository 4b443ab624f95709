#pragma once

#include <cstdint>

#include "CormiraKX3UIApp/PageStandIns/KXRunPageDisabled.hpp"

class IPCMessage;
class UIHandlerRouter;

// The setup of field, machine, implement and documentation through the
// easy-start and quick-change wizards. Its pages are not built yet, so the
// setup counts as incomplete and no wizard is built; what it already does is
// show the run page on the first current-setup update after each start.
class KXSetupCoordinator {
public:
    explicit KXSetupCoordinator(UIHandlerRouter* router);
    virtual ~KXSetupCoordinator();
    KXSetupCoordinator(const KXSetupCoordinator&) = delete;
    KXSetupCoordinator& operator=(const KXSetupCoordinator&) = delete;

    int ProcessMessage(const IPCMessage& message);
    void OnCurrentSetupChanged();
    void SetShowRunPageOnNextUpdate(bool show) { m_showRunPageOnNextUpdate = show; }
    bool GetShowRunPageOnNextUpdate() const { return m_showRunPageOnNextUpdate; }
    bool IsSetupComplete() const;
    void RefreshWizardPages();
    // The run pages' setup lines and the page that shows recording.
    void RefreshRunPages() {}
    void RefreshRecordingPage() {}
    // Wizard types: 0 easy start, 1 width, 2 field, 3 guidance, 4 documentation.
    void BuildWizard(std::uint32_t type);
    // The documentation and machine pages' task-data flags.
    void ClearTaskDataFlags();

    KXRunPageDisabled& GetRunPageDisabledPage() { return m_runPageDisabled; }

private:
    UIHandlerRouter* m_router;
    bool m_showRunPageOnNextUpdate = true;
    KXRunPageDisabled m_runPageDisabled;
};
