#pragma once

#include <cstdint>

#include "GuidanceData/ABLine.hpp"
#include "IPC/IPCCommonDataObject.hpp"

// The current AB line of one owner (a tracking mode, the catalog access, track
// and error, the turn predictor), shared with other tasks by address in
// MT_AB_LINE_DATA. Every access goes through an ABLineMasterReader or
// ABLineMasterWriter, which hold the master's lock for their whole life, so a
// receiver's copy is never torn.
class ABLineMaster : public IPCCommonDataObject {
public:
    ABLineMaster();
    ~ABLineMaster() override = default;

    // Starts a new line: no method, no points, no shifts, not changed. Takes
    // the master's own (recursive) lock, so it may be called with or without
    // an accessor alive.
    virtual void Clear();

    std::uint32_t GetMessageType() const override;
    std::uint32_t GetObjectSize() const override;
    std::uint32_t GetUpdateSize() const override;

private:
    friend class ABLineMasterReader;
    friend class ABLineMasterWriter;

    // Set by every new point, coordinate, method or heading; cleared when the
    // line is completed.
    std::uint8_t m_changed = 0;
    std::uint32_t m_method = 0;
    ABLine m_line;
    double m_northShift = 0.0;
    double m_eastShift = 0.0;
};
