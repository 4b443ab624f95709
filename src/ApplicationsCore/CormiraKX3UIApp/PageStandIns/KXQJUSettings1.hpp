#pragma once

#include <cstdint>

#include "UISupport/UIWizardPage.hpp"

// Stands in for the retrofit kit's first tuning page; it keeps the exit code
// it was last told to show.
class KXQJUSettings1 : public UIWizardPage {
public:
    static constexpr std::uint16_t kDataMask = 2219;

    explicit KXQJUSettings1(UIHandlerRouter* router);

    void ShowExitCode(std::uint32_t code) { m_exitCode = code; }
    std::uint32_t GetShownExitCode() const { return m_exitCode; }

private:
    std::uint32_t m_exitCode = 0;
};
