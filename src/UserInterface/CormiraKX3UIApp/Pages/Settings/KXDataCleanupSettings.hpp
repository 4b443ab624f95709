#pragma once

#include <cstdint>

#include "CormiraKX3UIApp/Controls/UIListView.hpp"
#include "CormiraKX3UIApp/Pages/Settings/KXDataCleanupSettingsDisplayItem.hpp"
#include "CormiraKX3UIApp/Pages/Settings/KXDataCleanupSettingsListItem.hpp"
#include "UISupport/UIBooleanDisposition.hpp"
#include "UISupport/UIPage.hpp"

// The page on which the operator picks the kind of stored data to clean up.
// It lists only the kinds the clean-up manager reports candidates for, and
// finds them anew every time it is shown, so a kind whose last candidate was
// deleted is gone the next time.
class KXDataCleanupSettings : public UIPage {
public:
    static constexpr std::uint16_t kDataMask = 7337;
    static constexpr std::uint16_t kNothingToCleanUp = 7485;
    static constexpr std::uint16_t kListContainer = 7552;
    static constexpr std::uint16_t kBackButton = 7454;
    static constexpr std::uint16_t kForwardButton = 7491;
    static constexpr std::uint16_t kScrollTrack = 7452;
    static constexpr int kScrollTrackLength = 219;
    static constexpr std::uint16_t kScrollThumb = 7458;
    struct Row {
        std::uint16_t row, label, button;
    };
    static constexpr Row kRows[6] = {{7463, 7466, 7464}, {7470, 7472, 7471}, {7473, 7475, 7474},
                                     {7476, 7478, 7477}, {7479, 7481, 7480}, {7482, 7484, 7483}};

    using List = UIListView<KXDataCleanupSettingsListItem, KXDataCleanupSettingsDisplayItem>;

    explicit KXDataCleanupSettings(UIHandlerRouter* router);
    ~KXDataCleanupSettings() override;

    void ShowPage() override;
    // Redraws; the categories are found again only when the page is shown.
    void RefreshData() override;

    const List& GetList() const { return m_list; }
    List& GetList() { return m_list; }

private:
    void ApplyEmptyDisposition();

    List m_list;
    UIBooleanDisposition m_emptyDisposition;
};
