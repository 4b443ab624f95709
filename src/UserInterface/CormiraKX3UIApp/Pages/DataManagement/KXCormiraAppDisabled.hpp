#pragma once

#include <cstdint>

#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIPage.hpp"

class KXDataManagerCoordinator;
class UIButtonActivationEvent;

// Stands in for the main page while data management has the card: its one
// button opens the data management wizard.
class KXCormiraAppDisabled : public UIPage {
public:
    static constexpr std::uint16_t kDataMask = 3743;
    static constexpr std::uint16_t kDataManagementButton = 1381;

    KXCormiraAppDisabled(UIHandlerRouter* router, KXDataManagerCoordinator& data);
    ~KXCormiraAppDisabled() override;

private:
    void OnDataManagement(UIButtonActivationEvent* event);

    KXDataManagerCoordinator& m_data;
    std::uint32_t m_dataManagementHandle = UIHandlerKey::kNoHandle;
};
