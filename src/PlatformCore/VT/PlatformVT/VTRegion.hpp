#pragma once

#include <cstdint>

#include "MessageLibrary/VTRect.hpp"
#include "VTCommon/VTPoolObjRef.hpp"

// A screen region: a numbered rectangle of the screen that can show an
// object of some pool. Panes, shortcut sets and the layout's choice of what a
// region shows come with the regions proper; the server only makes and owns
// them.
class VTRegion {
public:
    VTRegion(std::uint32_t id, const VTRect& rect) : m_id(id), m_rect(rect) {}

    std::uint32_t GetId() const { return m_id; }
    const VTRect& GetRect() const { return m_rect; }
    const VTPoolObjRef& GetClientObject() const { return m_client; }
    void SetClientObject(const VTPoolObjRef& object) { m_client = object; }
    const VTPoolObjRef& GetLayoutObject() const { return m_layout; }
    void SetLayoutObject(const VTPoolObjRef& object) { m_layout = object; }

private:
    std::uint32_t m_id;
    VTRect m_rect;
    VTPoolObjRef m_client;
    VTPoolObjRef m_layout;
};
