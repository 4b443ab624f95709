#pragma once

#include "DisplayServices/CormiraKX3Pool.hpp"
#include "UISupport/UIPage.hpp"

// Stands in for the totals list page.
class KXTotals : public UIPage {
public:
    static constexpr std::uint16_t kDataMask = kx3::cormira::KXTotals.id;
    explicit KXTotals(UIHandlerRouter* router) : UIPage(router, kDataMask, "KXTotals") {}

    int listRefreshes = 0;
    int documentationUpdates = 0;
    void RefreshList() { ++listRefreshes; }
    void UpdateDocumentation() { ++documentationUpdates; }
};
