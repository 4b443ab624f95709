#pragma once

#include <array>
#include <cstdint>

class UIHandlerRouter;

// One row per run-page state: its priority level (0 highest), the soft key
// mask the run pages take with it, and the status message shown with it.
struct PageStateInfo {
    std::int32_t Level;
    std::uint32_t AssociatedPageState;
    std::uint16_t SoftKeyMask;
    std::uint16_t MessageObject;  // 65535: none
    std::uint8_t MessageFlag;     // 1: the message fades
};

// What the run page shows: up to one requested state per level, the
// highest-priority request winning. The winner chooses the soft keys of the
// four run-page masks and the status message in the guidance message area.
class KXPageStateController {
public:
    static constexpr std::int32_t kStateCount = 23;
    static constexpr std::int32_t kNoState = 23;
    static constexpr std::int32_t kLevelCount = 3;
    static constexpr std::array<std::uint16_t, 4> kRunPageMasks = {4103, 2077, 1338, 4240};
    // Each normal mask's full twin, index for index: the full layout draws
    // the keys that act, as its normal twin does.
    static constexpr std::array<std::uint16_t, 4> kFullRunPageMasks = {4123, 4231, 4234, 4237};
    static constexpr std::uint16_t kNoSoftKeyMask = 65535;
    static constexpr std::uint16_t kOwnMessage = 65535;
    static constexpr std::uint16_t kForcedMessage = 1933;
    static constexpr std::uint16_t kSectionControlOnMessage = 5912;
    static constexpr std::uint16_t kNoGuidanceMessage = 1472;
    static const std::array<PageStateInfo, kStateCount> PageStateInfoArray;

    explicit KXPageStateController(UIHandlerRouter* router);
    virtual ~KXPageStateController();
    KXPageStateController(const KXPageStateController&) = delete;
    KXPageStateController& operator=(const KXPageStateController&) = delete;

    void Reset();
    void SetState(std::int32_t state);
    void ClearLevel(std::int32_t level);
    std::int32_t CurrentState() const;
    std::int32_t CurrentLevel() const;
    std::int32_t GetMode() const { return m_mode; }
    void SetMode(std::int32_t mode);
    void SetGuidanceGPSState(bool valid);
    // The left region's message area.
    void SetMessageAreaActive(bool active);
    bool GetGuidanceGPSState() const { return m_guidanceGPSValid; }
    void ShowDefaultMessage();
    void ShowStateMessage(bool forced);
    // The message a state shows in place of its own (kOwnMessage: its own again);
    // shown at once while the state is current and the guidance GPS valid.
    void SetStateMessage(std::int32_t state, std::uint16_t objectId);
    void ShowMessage(std::uint16_t objectId, bool fade);
    void ApplySoftKeyMasks();
    // After a change of tracking mode: with guidance off the area shows the
    // default message, else the winning state's.
    void UpdateModeText(bool trackingOff);
    std::int32_t GetRequest(std::int32_t level) const { return m_slots[std::size_t(level)]; }

private:
    void ShowDefaultMessageNow();
    static std::array<std::uint16_t, kStateCount> MessagesOfTheStates();

    UIHandlerRouter* m_router;
    std::array<std::int32_t, kLevelCount> m_slots;
    std::array<std::uint16_t, kStateCount> m_stateMessages = MessagesOfTheStates();
    bool m_guidanceGPSValid = false;
    std::int32_t m_mode = 0;
};
