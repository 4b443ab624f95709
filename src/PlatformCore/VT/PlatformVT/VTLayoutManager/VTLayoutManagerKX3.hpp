#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "VTLayoutManager/VTLayoutManagerBase.hpp"
#include "VTLayoutManager/VTScrollBar.hpp"

class VTLayoutButton;
class VTRegion;

// This display's layout manager, from KX3LayoutManager.iop. The layout page
// (1192) lists the configurable regions and, for a custom home page, whether
// it takes part in the cycle; the assignment page (1246) offers the
// candidates for the selected region one at a time with a scaled preview,
// and Enter makes the one shown the region's assignment.
class VTLayoutManagerKX3 final : public VTLayoutManagerBase {
public:
    static constexpr std::uint16_t kLayoutPage = 1192;
    static constexpr std::uint16_t kAssignmentPage = 1246;
    static constexpr std::uint16_t kRegionList = 1248;
    static constexpr std::uint16_t kIncludeCheckBox = 1223;
    static constexpr std::uint16_t kHomePageGroup = 1274;
    static constexpr std::uint16_t kKeyRegionGroup = 1271;
    static constexpr std::uint16_t kCandidateSelector = 1278;
    static constexpr std::uint16_t kPreviewButton = 1291;
    static constexpr std::uint16_t kScrollContainer = 1292;
    static constexpr std::uint16_t kScrollTrack = 1293;
    static constexpr std::uint16_t kScrollThumb = 1305;
    static constexpr std::uint16_t kPreviousArrow = 1307;
    static constexpr std::uint16_t kNextArrow = 1309;
    static constexpr std::uint16_t kNoPreview = 1211;
    static constexpr std::uint16_t kSoftKeyColumn = 1283;
    static constexpr std::size_t kNameSize = 64;

    VTLayoutManagerKX3() = default;
    ~VTLayoutManagerKX3() override;

    void Initialize() override;
    std::uint32_t OnEnterRelease() override;
    bool OnKeyMessage(const VTMessage& key) override;
    void Activate(std::uint32_t reason) override;
    void OnSleep(bool sleeping) override;
    std::uint32_t OnContainerCommand(VTObject* container, std::uint8_t action) override;

    std::uint16_t GetLayoutMaskId() const override { return kLayoutPage; }
    void OnClientObjectChanged(std::int32_t regionId) override;
    void OnActivePoolChanged(std::uint16_t poolId) override;
    void OnPaneChanged(VTDataMask& /*mask*/) override { RestoreAssignments(); }
    void OnKeyPaneChanged(VTSoftKey& /*key*/) override { RestoreAssignments(); }
    void OnPoolLoaded(VTObjectPool& pool) override;
    void SelectConfigurableRegion(std::uint8_t index) override;
    void CreateControls() override;
    void UpdateControls() override;
    const char* GetPoolName() const override { return "KX3LayoutManager"; }
    const char* GetPoolFileName() const override { return "KX3LayoutManager.iop"; }
    void ReadSettingsFrom(SettingsFile* file) override;
    void WriteSettingsTo(SettingsFile* file) override;
    std::uint8_t GetStartHomePageIndex() const override;
    bool GetHomePageObject(std::uint8_t index, VTPoolObjRef& object) override;
    std::uint16_t ShowCurrentHomePage() override;
    void ShowConfigurableRegion(std::uint8_t index) override;
    void ShowLayoutPage() override;
    std::uint16_t GetHomePagePoolId(std::uint8_t index);

    static std::int32_t RegionOfListItem(std::uint16_t itemId);
    static std::string GetSectionName(std::int32_t regionId);
    void BuildRegionLists();
    void UpdatePageIndicator(std::uint8_t selected);
    void RestoreAssignment(std::uint8_t index);
    void RestoreAssignments();
    // Content has come to that home page: the cycle starts when no page had
    // any, else the indicator counts it.
    void OnHomePageContent(std::uint8_t homePage);
    void BuildCandidates();
    void UpdatePreview();
    // The list's value while it names a configurable region, else 255.
    std::uint8_t GetListSelection() const;
    // The home page of the list's selection, else 255.
    std::uint8_t GetListHomePage() const;

    const std::vector<VTRegion*>& GetConfigurableRegions() const { return m_configurableRegions; }
    const std::vector<VTRegion*>& GetHomePageRegions() const { return m_homePageRegions; }
    const std::vector<VTPoolObjRef>& GetCandidates() const { return m_candidates; }
    std::uint16_t GetSelectedCandidate() const { return m_selectedCandidate; }
    std::uint16_t GetNoneCandidate() const { return m_noneCandidate; }
    bool IsIncluded(std::uint8_t homePage) const { return homePage < kMaxHomePages && m_included[homePage] != 0; }
    const char* GetStoredName(std::uint8_t index) const { return m_storedNames[index].data(); }
    std::uint16_t GetStoredMaskId(std::uint8_t index) const { return m_storedMaskIds[index]; }
    bool IsOffHomePage() const { return m_offHomePage != 0; }
    VTLayoutButton* GetPreviewButton() const { return m_previewButton; }
    VTScrollBar* GetScrollBar() const { return m_scrollBar.get(); }

private:
    struct Matches {
        std::uint16_t layout = 0xFFFF;
        std::uint16_t client = 0xFFFF;
        std::uint16_t defaultObject = 0xFFFF;
    };

    VTRegion* CurrentRegion() const;
    void MatchAssignment(VTRegion& region, const VTPoolObjRef& candidate, std::uint16_t index, Matches& matches);
    void AddCandidate(VTRegion& region, const VTPoolObjRef& candidate, Matches& matches);
    void AddPaneCandidates(VTRegion& region, VTObjectPool& pool, std::uint16_t width, std::uint16_t height,
                           std::uint32_t type, Matches& matches);
    bool IsOfferedAsHomePage(VTObjectPool& pool) const;
    void AssignSelectedCandidate(std::uint8_t index);
    void StoreName(std::uint8_t index, const std::string& name);

    VTLayoutButton* m_previewButton = nullptr;
    std::unique_ptr<VTScrollBar> m_scrollBar;
    std::uint8_t m_offHomePage = 1;
    std::vector<VTPoolObjRef> m_candidates;
    std::uint16_t m_selectedCandidate = 0;
    std::uint16_t m_noneCandidate = 0xFFFF;
    std::uint16_t m_assignedCandidate = 0xFFFF;
    std::array<std::uint8_t, kMaxHomePages> m_included{};
    std::array<std::array<char, kNameSize>, kMaxConfigurableRegions> m_storedNames{};
    std::array<std::uint16_t, kMaxConfigurableRegions> m_storedMaskIds{};
    std::vector<VTRegion*> m_configurableRegions;
    std::vector<VTRegion*> m_homePageRegions;
    std::array<std::uint8_t, kMaxConfigurableRegions> m_homePageOf{};
    std::uint8_t m_firstConfigurableRegion = 0;
};
