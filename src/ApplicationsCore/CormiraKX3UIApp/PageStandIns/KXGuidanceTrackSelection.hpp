#pragma once

#include <cstdint>

#include "BDC/BDC_NameIDPair.hpp"
#include "UISupport/UIWizardPage.hpp"

// Stands in for the track selection page: the selected row of its
// tracking-mode list, the track chosen in its track list and the mode it is
// laid out for.
class KXGuidanceTrackSelection : public UIWizardPage {
public:
    static constexpr std::uint16_t kDataMask = 1601;

    explicit KXGuidanceTrackSelection(UIHandlerRouter* router);

    std::int32_t GetModeRow() const { return m_modeRow; }
    const BDC_NameIDPair& GetSelectedTrack() const { return m_selected; }
    std::int32_t GetSelectedTrackIndex() const { return m_selectedIndex; }
    void LayoutForMode(std::int32_t mode) { m_layoutMode = mode; }
    std::int32_t GetLayoutMode() const { return m_layoutMode; }
    // The guidance data model's selected track.
    void TakeSelectedTrack(const BDC_NameIDPair& track) { m_taken = track; }
    const BDC_NameIDPair& GetTakenTrack() const { return m_taken; }
    void RefreshTrackDetails() { ++m_detailRefreshes; }
    std::uint32_t GetDetailRefreshes() const { return m_detailRefreshes; }
    void SetSelection(std::int32_t modeRow, const BDC_NameIDPair& track, std::int32_t index);

private:
    std::int32_t m_modeRow = 0;
    BDC_NameIDPair m_selected;
    std::int32_t m_selectedIndex = -1;
    std::int32_t m_layoutMode = 0;
    BDC_NameIDPair m_taken;
    std::uint32_t m_detailRefreshes = 0;
};
