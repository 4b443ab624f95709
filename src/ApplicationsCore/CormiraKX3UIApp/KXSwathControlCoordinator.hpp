#pragma once

#include <cstdint>

class BDC_ERID;
class IPCMessage;
class UIHandlerRouter;

// Section control on the pages, not built yet.
class KXSwathControlCoordinator {
public:
    explicit KXSwathControlCoordinator(UIHandlerRouter* router);
    virtual ~KXSwathControlCoordinator();
    KXSwathControlCoordinator(const KXSwathControlCoordinator&) = delete;
    KXSwathControlCoordinator& operator=(const KXSwathControlCoordinator&) = delete;

    int ProcessMessage(const IPCMessage& message);
    void Refresh();
    // Section control is switched on.
    bool IsStatusFlagSet() const { return m_statusFlag; }
    // The operator's section control key: on to off and back.
    void ToggleSwathControl() { m_statusFlag = !m_statusFlag; }
    // Forget the coverage of the sections: 0 current field, 1 all fields, 2 all
    // but the current, 3 the field given.
    void ClearCoverage(std::int32_t kind, const BDC_ERID& field);
private:
    UIHandlerRouter* m_router;
    bool m_statusFlag = false;
};
