#pragma once

#include <cstdint>

class UIHandlerRouter;

// Which soft key masks the run and map pages show, not built yet.
class KXPageStateController {
public:
    explicit KXPageStateController(UIHandlerRouter* router);
    virtual ~KXPageStateController();
    KXPageStateController(const KXPageStateController&) = delete;
    KXPageStateController& operator=(const KXPageStateController&) = delete;

    void Reset();
    void SetMode(std::uint32_t mode);
    void ApplySoftKeyMasks();
    // The run page's tracking-mode text: off, else the current page state's.
    void UpdateModeText(bool trackingOff) { m_modeTextOff = trackingOff; }
    bool IsModeTextOff() const { return m_modeTextOff; }
    void ResetPageState(std::uint32_t) {}
    std::uint32_t GetMode() const { return m_mode; }
private:
    UIHandlerRouter* m_router;
    std::uint32_t m_mode = 0;
    bool m_modeTextOff = true;
};
