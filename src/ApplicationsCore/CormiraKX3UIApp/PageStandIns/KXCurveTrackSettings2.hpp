#pragma once

#include <cstdint>

#include "UISupport/UIWizardPage.hpp"

// Stands in for the second curve track settings page: the repeat mode check
// and the selected row of the recording mode list.
class KXCurveTrackSettings2 : public UIWizardPage {
public:
    static constexpr std::uint16_t kDataMask = 4619;

    explicit KXCurveTrackSettings2(UIHandlerRouter* router);

    bool IsRepeatModeChecked() const { return m_repeatMode; }
    std::uint32_t GetRecordingModeRow() const { return m_recordingModeRow; }
    void SetValues(bool repeatMode, std::uint32_t recordingModeRow);

private:
    bool m_repeatMode = false;
    std::uint32_t m_recordingModeRow = 0;
};
