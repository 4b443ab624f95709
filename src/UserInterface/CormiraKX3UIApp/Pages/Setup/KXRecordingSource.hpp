#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "CormiraKX3UIApp/Pages/Setup/KXEasyStartPage.hpp"
#include "UISupport/UIContainerListField.hpp"

class KXSetupCoordinator;

// The easy-start step that chooses what starts and stops recording. The
// recording source task decides which sources there are and which is
// current (the setup coordinator keeps both); the page offers the former,
// preselects the latter and sends the choice back. A controller that
// supplies the work state itself (source 2) wins: the list shows it, locked.
class KXRecordingSource : public KXEasyStartPage {
public:
    static constexpr std::uint16_t kDataMask = 2893;
    static constexpr std::uint16_t kSourceList = 2639;
    static constexpr std::uint32_t kManualSource = 1;
    static constexpr std::uint32_t kAutomaticSource = 2;
    static constexpr std::uint32_t kLastValidSource = 0x3FFFF;
    // The list's slots: one per source the task knows.
    static constexpr int kListSlots = 18;

    KXRecordingSource(UIHandlerRouter* router, const KXSetupCoordinator& setup);

    void RefreshData() override;
    void NextEvent() override;
    void CommitWizardValues() override;

    // False when the selection is not one of the offered sources.
    bool GetSelectedSource(std::uint32_t& source) const;
    const std::vector<std::uint32_t>& GetOfferedSources() const { return m_offered; }
    bool IsLocked() const { return m_locked; }
    UIContainerListField& GetSourceList() { return m_sourceList; }
    // The coordinator's request after each status of the task.
    void Refresh() { RequestRefresh(false); }

private:
    void ClearSourceList();
    void RebuildSourceList();
    void UpdateLock();
    void Offer(std::uint32_t source);

    const KXSetupCoordinator& m_setup;
    UIContainerListField m_sourceList;
    std::map<std::uint32_t, std::uint16_t> m_sourceTexts;
    std::vector<std::uint32_t> m_offered;
    bool m_locked = false;
};
