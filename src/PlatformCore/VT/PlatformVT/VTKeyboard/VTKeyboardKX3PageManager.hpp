#pragma once

#include <cstdint>

#include "VTKeyboard/VTKeyboardKX3PageOrvel.hpp"
#include "VTKeyboard/VTKeyboardKX3PageStd.hpp"

// Which page the keyboard shows and in which layout: the operator's stored
// choice (VTData.sdm, section "VTKeyboard"), or the layout a restricted
// string needs, which is never stored.
class VTKeyboardKX3PageManager {
public:
    VTKeyboardKX3PageManager();
    virtual ~VTKeyboardKX3PageManager() = default;

    void LoadSettings();
    // Layouts 0 to 4 only; the choice is written to VTData.sdm when it can be.
    void SetLayout(std::uint32_t layout);
    void UpdatePageChoice();
    std::int32_t ChooseLayout(bool numericOnly, bool restricted) const;

    VTKeyboardKX3Page& GetCurrentPage();
    const VTKeyboardKX3Page& GetPage(bool wide) const;
    // The 36-key page's mask, then the 47-key page's.
    void GetMaskIds(std::uint16_t& keys36, std::uint16_t& keys47) const;

    std::uint32_t GetLayout() const { return m_layout; }
    std::uint32_t GetPreference() const { return m_preference; }
    bool UsesWidePage() const { return m_useWidePage != 0; }

private:
    void StoreSettings() const;

    VTKeyboardKX3PageOrvel m_keys36;
    VTKeyboardKX3PageStd m_keys47;
    std::uint32_t m_useWidePage = 0;
    std::uint32_t m_layout = 0;
    std::uint32_t m_preference = 0;
};
