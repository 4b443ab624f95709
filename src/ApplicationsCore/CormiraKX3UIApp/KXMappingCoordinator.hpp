#pragma once

#include <cstdint>

class IPCMessage;
class UIHandlerRouter;

// The maps of the user interface: map views and their stored settings, the
// run page and the left region's map modes. Its pages are not built yet, so
// it keeps no view and shows no page; the run page it is asked for stays
// the page in front.
class KXMappingCoordinator {
public:
    explicit KXMappingCoordinator(UIHandlerRouter* router);
    virtual ~KXMappingCoordinator();
    KXMappingCoordinator(const KXMappingCoordinator&) = delete;
    KXMappingCoordinator& operator=(const KXMappingCoordinator&) = delete;

    int ProcessMessage(const IPCMessage& message);
    void LoadMapViewSettings();
    void SaveMapViewSettings();
    void SetRedrawPending() { m_redrawPending = true; }
    bool IsRedrawPending() const { return m_redrawPending; }
    void ClearViewFlag();
    void ShowRunPage();
    void RefreshMap();
    void OnCurrentSetupChanged();
    // The id of a page event 121 or 122: whose working set is active.
    void OnWorkingSetChange(std::uint16_t id);
    void UpdateLeftMapMode();
    // The guidance layers of the map views, and the left map's indicators.
    void SelectABLineLayer() {}
    void ClearGuidanceLineLayers() {}
    void ClearGuidanceMapLayers() {}
    void SetTurningView(bool on) { m_turningView = on; }
    bool IsTurningViewOn() const { return m_turningView; }
    void UpdateLeftMapIndicators() {}

private:
    UIHandlerRouter* m_router;
    bool m_redrawPending = false;
    bool m_turningView = false;
};
