#pragma once

#include "VTKeyboard/VTKeyboardKX3Page.hpp"

// The 47-key page, in typewriter order (or alphabetical with layout 2).
class VTKeyboardKX3PageStd final : public VTKeyboardKX3Page {
public:
    static constexpr std::int32_t kKeys = 47;
    VTKeyboardKX3PageStd();

private:
    void BuildTables() override;
    void BuildKeyIds() override;
};
