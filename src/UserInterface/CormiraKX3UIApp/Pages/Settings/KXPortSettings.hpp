#pragma once

#include <cstdint>

#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIPage.hpp"

// The port settings page: a choice per serial port between no GPS and the
// GPS receiver input, set from the uses the serial-port task last reported
// and sent back to it through the general coordinator. The page keeps no
// state of its own: the task's report changes what it shows next time.
class KXPortSettings : public UIPage {
public:
    static constexpr std::uint16_t kDataMask = 2748;
    static constexpr std::uint16_t kPortLists[2] = {2789, 2809};

    explicit KXPortSettings(UIHandlerRouter* router);
    ~KXPortSettings() override;

    void ShowPage() override;

private:
    void OnPortChoice(UINumberChangeEvent* event);

    std::uint32_t m_handles[2] = {UIHandlerKey::kNoHandle, UIHandlerKey::kNoHandle};
};
