#pragma once

// Stands in for the run page's coverage record button and its popups.
class KXRecordingControl {
public:
    virtual ~KXRecordingControl() = default;

    void StartRecording() { m_recording = true; }
    void StopRecording() { m_recording = false; }
    bool IsRecording() const { return m_recording; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }

private:
    bool m_recording = false;
    bool m_enabled = false;
};
