#pragma once

#include <memory>
#include <vector>

#include "UISupport/UIGenericHelpPage.hpp"
#include "UISupport/UIGenericLeftRegionPopupPage.hpp"

class UIHandlerRouter;

// Holds the help pages and the popups of the left region, which pages show
// by name; it has no operations of its own.
class KXLeftRegionPageCoordinator {
public:
    explicit KXLeftRegionPageCoordinator(UIHandlerRouter* router);
    virtual ~KXLeftRegionPageCoordinator();
    KXLeftRegionPageCoordinator(const KXLeftRegionPageCoordinator&) = delete;
    KXLeftRegionPageCoordinator& operator=(const KXLeftRegionPageCoordinator&) = delete;

    const std::vector<std::unique_ptr<UIGenericHelpPage>>& GetHelpPages() const { return m_helpPages; }
    const std::vector<std::unique_ptr<UIGenericLeftRegionPopupPage>>& GetPopups() const { return m_popups; }

private:
    std::vector<std::unique_ptr<UIGenericHelpPage>> m_helpPages;
    std::vector<std::unique_ptr<UIGenericLeftRegionPopupPage>> m_popups;
};
