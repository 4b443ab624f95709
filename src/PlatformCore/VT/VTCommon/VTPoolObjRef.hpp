#pragma once

#include <cstdint>

// An object on the screen, named by the pool it belongs to and its object id.
// It keys ordered sets (flashing objects, focus, screen items), so the order
// is by pool first and object second.
class VTPoolObjRef {
public:
    static constexpr std::uint16_t kNone = 0xFFFF;

    VTPoolObjRef() = default;
    VTPoolObjRef(std::uint16_t poolId, std::uint16_t objectId) : m_poolId(poolId), m_objectId(objectId) {}
    VTPoolObjRef(const VTPoolObjRef&) = default;
    virtual ~VTPoolObjRef() = default;

    virtual VTPoolObjRef& operator=(const VTPoolObjRef& other);
    virtual bool operator==(const VTPoolObjRef& other) const;
    virtual bool operator!=(const VTPoolObjRef& other) const;
    virtual bool operator<(const VTPoolObjRef& other) const;
    virtual bool operator>(const VTPoolObjRef& other) const;
    virtual bool operator<=(const VTPoolObjRef& other) const;
    virtual bool operator>=(const VTPoolObjRef& other) const;

    std::uint16_t GetPoolId() const { return m_poolId; }
    void SetPoolId(std::uint16_t poolId) { m_poolId = poolId; }
    std::uint16_t GetObjectId() const { return m_objectId; }
    void SetObjectId(std::uint16_t objectId) { m_objectId = objectId; }

    std::uint32_t GetKey() const { return (std::uint32_t{m_poolId} << 16) | m_objectId; }
    bool IsNull() const { return m_poolId == kNone || m_objectId == kNone; }
    // Whether the terminal has a drawable object of that id in that pool.
    bool IsDisplayable() const;

private:
    std::uint16_t m_poolId = kNone;
    std::uint16_t m_objectId = kNone;
};

// The terminal server answers IsDisplayable; until it installs its answer no
// reference is displayable. Null uninstalls.
using VTDisplayableProc = bool (*)(std::uint16_t poolId, std::uint16_t objectId);
void VTPoolObjRefSetDisplayableProc(VTDisplayableProc proc);
