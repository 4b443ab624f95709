#pragma once

#include "TestSupport/TempDir.hpp"

namespace testsupport {

// The board with its manufacturing block, whose part number names the
// display model (basic or advanced). The model is read once per start, so
// the block is reloaded after the part number is written.
class DisplayUnit {
public:
    explicit DisplayUnit(bool advanced);
    ~DisplayUnit();
    DisplayUnit(const DisplayUnit&) = delete;
    DisplayUnit& operator=(const DisplayUnit&) = delete;

private:
    TempDir m_root{"displayunit"};
};

} // namespace testsupport
