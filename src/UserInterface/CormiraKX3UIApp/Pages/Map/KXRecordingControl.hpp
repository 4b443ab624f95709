#pragma once

#include <cstdint>

#include "UISupport/UIGenericPopupPage.hpp"
#include "UISupport/UIHandlerKey.hpp"

class DebugHistory;
class UIButtonActivationEvent;
class UIHandlerRouter;

// The coverage record button every run page carries: mirrors the recording
// and enabled states the recording source task reports, blinks its icon
// while recording runs, and on release asks for the other state or explains
// why it cannot.
class KXRecordingControl {
public:
    static constexpr std::uint16_t kRecordButton = 2073;
    static constexpr std::uint16_t kIconPointer = 2601;
    static constexpr std::uint16_t kNotRecordingIcon = 2072;
    static constexpr std::uint16_t kRecordingIconOn = 5563;
    static constexpr std::uint16_t kRecordingIconOff = 5564;
    static constexpr std::uint32_t kBlinkTicks = 5;
    static constexpr std::uint32_t kManualSource = 1;

    explicit KXRecordingControl(UIHandlerRouter* router = nullptr);
    virtual ~KXRecordingControl();
    KXRecordingControl(const KXRecordingControl&) = delete;
    KXRecordingControl& operator=(const KXRecordingControl&) = delete;

    void StartRecording();
    void StopRecording();
    void EnableButton() { SetState(m_recording, true, m_blinkPhase); }
    void DisableButton() { SetState(m_recording, false, m_blinkPhase); }
    void SetEnabled(bool enabled) { enabled ? EnableButton() : DisableButton(); }
    // One tick of a shown map page's timer.
    void Tick();

    bool IsRecording() const { return m_recording; }
    bool IsEnabled() const { return m_enabled; }
    bool GetBlinkPhase() const { return m_blinkPhase; }
    std::uint32_t GetTickCount() const { return m_tickCount; }
    std::uint16_t GetIcon() const;

    static DebugHistory& GetHistory();

private:
    void SetState(bool recording, bool enabled, bool blinkPhase);
    void OnRecordButton(UIButtonActivationEvent* event);

    UIHandlerRouter* m_router;
    bool m_recording = false;
    bool m_enabled = false;
    bool m_blinkPhase = false;
    std::uint32_t m_tickCount = 0;
    bool m_initialised = false;
    UIGenericPopupPage m_disabledPopup;
    std::uint32_t m_buttonHandle = UIHandlerKey::kNoHandle;
};
