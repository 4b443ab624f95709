#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "CormiraKX3UIApp/Controls/UIListView.hpp"
#include "CormiraKX3UIApp/Pages/Documentation/KXTotalsDisplayItem.hpp"
#include "CormiraKX3UIApp/Pages/Documentation/KXTotalsListItem.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "ISODocumentation/LoggedValuePresentation.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "UISupport/UIPopupPage.hpp"
#include "UISupport/UIStringField.hpp"

// The popup with the totals of the current ISO task: client, farm, field and
// task at the top, and up to twelve rows of name and value, read from the
// data log values of the task's latest effective time and shown in the
// operator's unit system. While shown it refreshes every second; a new
// effective time (another task, or a new one of the same task) reloads the
// rows.
class KXTotals : public UIPopupPage {
public:
    static constexpr std::uint16_t kDataMask = kx3::cormira::KXTotals.id;
    static constexpr std::uint16_t kAcceptButton = 1143;
    static constexpr std::uint16_t kPageButton = 7446;
    static constexpr std::uint16_t kScrollTrack = 7365;
    // Stands over the rows while the task has no totals logged.
    static constexpr std::uint16_t kNoTotalsNote = kx3::cormira::TotalsNone.id;
    static constexpr int kTrackLength = 219;
    static constexpr std::uint32_t kRefreshMs = 1000;
    static constexpr std::size_t kRows = 12;
    static constexpr std::array<std::uint16_t, 4> kHeaderFields = {7562, 7563, 7564, 7565};
    static constexpr std::array<std::uint16_t, kRows> kNameFields = {7399, 7403, 7407, 7411, 7415, 7419,
                                                                     7423, 7427, 7431, 7435, 7439, 7443};
    static constexpr std::array<std::uint16_t, kRows> kValueFields = {3550, 7404, 7408, 7412, 7416, 7420,
                                                                      7424, 7428, 7432, 7436, 7440, 7444};

    // What a kind of total is converted as: its representation and the
    // unit its totals are taken to be in.
    enum class Kind { Area, Volume, Mass, Count, Distance, Time, None };
    struct KindOfTotal {
        Kind kind;
        std::uint32_t domainTag;
        const char* sourceUnit;
    };
    static constexpr std::array<KindOfTotal, 6> kKinds = {{{Kind::Area, 130, "ha"},
                                                           {Kind::Volume, 69, "l"},
                                                           {Kind::Mass, 12, "kg"},
                                                           {Kind::Count, 304, "count"},
                                                           {Kind::Distance, 279, "km"},
                                                           {Kind::Time, 141, "hr"}}};
    struct DdiLabel {
        std::uint16_t ddi;
        Kind kind;
        std::uint16_t labelString;
    };
    static constexpr std::array<DdiLabel, 12> kDdiLabels = {{{80, Kind::Volume, 7616},
                                                             {81, Kind::Mass, 7625},
                                                             {82, Kind::Count, 7626},
                                                             {89, Kind::Volume, 7627},
                                                             {90, Kind::Mass, 7628},
                                                             {91, Kind::Count, 7629},
                                                             {116, Kind::Area, 7630},
                                                             {117, Kind::Distance, 7631},
                                                             {118, Kind::Distance, 7632},
                                                             {119, Kind::Time, 7633},
                                                             {120, Kind::Time, 7634},
                                                             {148, Kind::Volume, 7635}}};

    using TotalsList = UIListView<KXTotalsListItem, KXTotalsDisplayItem>;

    explicit KXTotals(UIHandlerRouter* router);
    ~KXTotals() override;

    void ShowPage() override;
    void OnTimer() override;
    void RefreshTotals();
    void RefreshList();

    // The number of a total converted into its kind's unit of the current
    // unit system; the unit text becomes that unit's label except for
    // counts, which keep their presentation's designator. A DDI of no kind,
    // or a kind the representations do not resolve, changes neither.
    void ConvertTotal(double& number, std::string& unitText, std::uint16_t ddi) const;
    // The value text of a presented number: its decimals ("%.2f" from 10
    // on), a space and the unit text.
    static std::string FormatTotal(double number, std::uint8_t decimals, const std::string& unitText);
    // (offset + value) x scale, the sum taken in 64 bits.
    static double PresentedNumber(const LoggedValuePresentation& presentation, std::int32_t value);

    const TotalsList& GetList() const { return m_list; }
    const std::map<std::int32_t, LoggedValuePresentation>& GetTotals() const { return m_totals; }
    std::int32_t GetLastTimeLogId() const { return m_lastTimeLogId; }

private:
    void LoadLabels();
    void FillHeader();
    void ReloadTotals();
    void ClearRows();
    const VariableNumber* NumberOf(Kind kind) const;

    std::map<std::uint16_t, std::string> m_ddiLabels;
    TotalsList m_list;
    std::array<UIStringField, kHeaderFields.size()> m_header;
    std::array<UIStringField, kRows> m_nameColumn;
    std::int32_t m_lastTimeLogId = 0;
    bool m_reloadEnabled = true;
    // What the terminal was last told of the note and the page button: 1
    // shown or enabled, 0 not, -1 nothing told since the page was shown.
    int m_noteShown = -1;
    int m_pagingEnabled = -1;
    std::map<std::int32_t, LoggedValuePresentation> m_totals;
    std::array<VariableNumber, kKinds.size()> m_numbers;
};
