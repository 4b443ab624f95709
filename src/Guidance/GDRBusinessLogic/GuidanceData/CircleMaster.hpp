#pragma once

#include <cstdint>

#include "GuidanceData/Circle.hpp"
#include "IPC/IPCCommonDataObject.hpp"

// The current circle track of its owner, shared by address in MT_CIRCLE_DATA
// and accessed only through CircleMasterReader and CircleMasterWriter, which
// hold its lock for their whole life.
class CircleMaster : public IPCCommonDataObject {
public:
    CircleMaster();
    ~CircleMaster() override = default;

    // Starts a new circle; takes the master's own (recursive) lock.
    virtual void Clear();

    std::uint32_t GetMessageType() const override;
    std::uint32_t GetObjectSize() const override;
    std::uint32_t GetUpdateSize() const override;

private:
    friend class CircleMasterReader;
    friend class CircleMasterWriter;

    std::uint8_t m_changed = 0;
    std::uint32_t m_method = 0;
    Circle m_circle;
};
