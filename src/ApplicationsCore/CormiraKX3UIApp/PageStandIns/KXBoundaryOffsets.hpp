#pragma once

#include <cstdint>

#include "RepresentationSystem/BaseNumber.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXEasyStartPage.hpp"

// Stands in for the boundary recording wizard's offsets page: the boundary
// type, the lateral offset with its direction and mode, and the selected
// row of its boundary list, whose first rows are the list's own.
class KXBoundaryOffsets : public KXEasyStartPage {
public:
    static constexpr int kFixedItems = 2;

    explicit KXBoundaryOffsets(UIHandlerRouter* router);

    // The stand-in holds nothing to hand on.
    void CommitWizardValues() override {}

    std::uint32_t boundaryType = 0;
    BaseNumber offset;
    std::uint32_t direction = 0;
    std::uint32_t mode = 0;
    int selectedItem = -1;

    void RefreshList() { ++m_listRefreshes; }
    int GetListRefreshes() const { return m_listRefreshes; }

private:
    int m_listRefreshes = 0;
};
