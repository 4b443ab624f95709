#pragma once

#include "VTKeyboard/VTKeyboardKX3Page.hpp"

// The 36-key page, in alphabetical order.
class VTKeyboardKX3PageOrvel final : public VTKeyboardKX3Page {
public:
    static constexpr std::int32_t kKeys = 36;
    VTKeyboardKX3PageOrvel();

private:
    void BuildTables() override;
    void BuildKeyIds() override;
};
