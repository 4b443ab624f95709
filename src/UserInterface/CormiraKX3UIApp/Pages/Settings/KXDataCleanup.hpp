#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CormiraKX3UIApp/Controls/UIListView.hpp"
#include "CormiraKX3UIApp/Pages/Settings/KXDataCleanupDisplayItem.hpp"
#include "CormiraKX3UIApp/Pages/Settings/KXDataCleanupListItem.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIGenericPopupPage.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIPopupPage.hpp"

// The popup in which the operator ticks stored items of one kind and
// deletes them after a confirmation. Only items made on this display and not
// in use can be ticked, and none while documentation is being recorded.
class KXDataCleanup : public UIPopupPage {
public:
    static constexpr std::uint16_t kDataMask = 7367;
    static constexpr std::uint16_t kCancelButton = 1141;
    static constexpr std::uint16_t kSelectAllButton = 7382;
    static constexpr std::uint16_t kDeleteButton = 7376;
    static constexpr std::uint16_t kDeleteTitle = 7451;
    static constexpr std::uint16_t kDeleteText = 7386;
    static constexpr std::uint16_t kYesButton = 4046;
    static constexpr std::uint16_t kNoButton = 4045;
    static constexpr std::uint16_t kListContainer = 7488;
    static constexpr std::uint16_t kBackButton = 7489;
    static constexpr std::uint16_t kForwardButton = 7491;
    static constexpr std::uint16_t kScrollTrack = 7372;
    static constexpr int kScrollTrackLength = 219;
    static constexpr std::uint16_t kScrollThumb = 7458;
    static constexpr std::size_t kMaxItems = 252;
    struct Row {
        std::uint16_t row, name, check;
    };
    static constexpr Row kRows[6] = {{7492, 7494, 7493}, {7496, 7498, 7497}, {7499, 7501, 7500},
                                     {7502, 7504, 7503}, {7505, 7507, 7506}, {7508, 7510, 7509}};

    using List = UIListView<KXDataCleanupListItem, KXDataCleanupDisplayItem>;

    explicit KXDataCleanup(UIHandlerRouter* router);
    ~KXDataCleanup() override;

    void ShowPage() override;
    void RefreshData() override;

    // Copies of names and ids of equal length, in list order (else the list
    // is empty), and the id of the element of that kind in use now.
    void SetItems(const std::vector<std::string>& names, const std::vector<std::int32_t>& ids, std::int32_t currentId);
    void UpdateDeleteButton();
    void SetItemSelected(std::uint8_t index, bool selected);

    void SetRecordingActive(bool active) { m_recording = active; }
    bool IsRecordingActive() const { return m_recording; }

    const List& GetList() const { return m_list; }
    UIGenericPopupPage& GetDeletePopup() { return m_deletePopup; }

private:
    void OnSelectAll(UIButtonActivationEvent* event);
    void OnDelete(UIButtonActivationEvent* event);
    void OnConfirm(UIButtonActivationEvent* event);
    void OnDecline(UIButtonActivationEvent* event);
    bool AnySelected() const;

    UIGenericPopupPage m_deletePopup;
    List m_list;
    std::uint32_t m_handles[4] = {UIHandlerKey::kNoHandle, UIHandlerKey::kNoHandle, UIHandlerKey::kNoHandle,
                                  UIHandlerKey::kNoHandle};
    bool m_recording = false;
};
