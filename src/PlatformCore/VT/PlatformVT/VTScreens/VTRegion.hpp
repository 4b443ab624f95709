#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "MessageLibrary/VTRect.hpp"
#include "VTCommon/VTPoolObjRef.hpp"

class VTDisplayable;
class VTScreenItemList;

// A fixed place on the screen and what it shows. Three parties fill it, each
// through a reference of its own: a working set (the client object), the
// operator through the layout manager (the layout object) and the terminal's
// proprietary regions (the default object). The client object hides the
// layout object, which hides the default object. A mask smaller than the
// region can have a background mask drawn behind it.
//
// References to pools or objects that have gone are emptied whenever the
// region is asked about them, so a region never shows what no longer exists.
class VTRegion {
public:
    // Id ranges: 1 to 15 home pages the operator fills, 17 to 31 home pages
    // only a working set fills, 33 to 63 shortcut key places, above 128 the
    // side panels the proprietary regions draw.
    static constexpr std::int32_t kFirstFixedHomePage = 17;
    static constexpr std::int32_t kFirstShortcutKey = 33;
    static constexpr std::int32_t kLastShortcutKey = 63;
    static constexpr std::int32_t kLastSidePanelBelow = 128;
    // The left column and the box under the soft keys.
    static constexpr std::int32_t kLeftRegion = 129;
    static constexpr std::int32_t kSoftKeyBox = 132;

    VTRegion(std::int32_t id, const VTRect& rect) : m_id(id), m_rect(rect) {}
    VTRegion(const VTRegion&) = delete;
    VTRegion& operator=(const VTRegion&) = delete;
    virtual ~VTRegion() = default;

    std::int32_t GetId() const { return m_id; }
    const VTRect& GetRect() const { return m_rect; }
    VTPoolObjRef& GetClientObject() { return m_client; }
    VTPoolObjRef& GetDefaultObject() { return m_default; }
    VTPoolObjRef& GetLayoutObject() { return m_layout; }
    VTPoolObjRef& GetBackgroundMask() { return m_background; }

    bool IsClientObjectEmpty() { return IsStale(m_client); }
    bool IsDefaultObjectEmpty() { return IsStale(m_default); }
    bool IsLayoutObjectEmpty() { return IsStale(m_layout); }
    bool IsEmpty();
    // The client object unless empty, else the layout object unless empty,
    // else the default object.
    VTPoolObjRef GetShownObject();

    // A working set fits only a whole main area, whatever its own size; any
    // other object fits when it is no larger than the region. The object is
    // the reference's, already found, or null to have it looked up.
    bool CanShow(const VTPoolObjRef& reference, VTDisplayable* object);
    // False, nothing changed, when the object does not fit; an empty
    // reference always passes and empties the region's reference.
    bool SetClientObject(const VTPoolObjRef& reference, VTDisplayable* object = nullptr);
    bool SetDefaultObject(const VTPoolObjRef& reference, VTDisplayable* object = nullptr);
    bool SetLayoutObject(const VTPoolObjRef& reference, VTDisplayable* object = nullptr);
    bool SetBackgroundMask(const VTPoolObjRef& reference, VTDisplayable* object = nullptr);

    // Renders the visible mask at the region's own place; x and y are the
    // caller's origin and do not move it. A reference that names a working
    // set (a home page) draws nothing: it only names the pool to show.
    void Render(const VTRect& clip, VTScreenItemList& items, std::int32_t x, std::int32_t y, bool selectable);
    // False when the reference names no mask (a gone one is emptied).
    bool RenderObject(const VTRect& clip, VTPoolObjRef& reference, VTScreenItemList& items, bool selectable);
    VTDisplayable* GetBackgroundMaskObject() const;
    // The reference whose mask is visible, for the status report; the
    // default object is the terminal's own and never reported.
    void AddShownObject(std::vector<VTPoolObjRef>& list) const;

private:
    enum class Change { Refused, Unchanged, Made };

    bool IsStale(VTPoolObjRef& reference);
    Change Assign(VTPoolObjRef& field, const VTPoolObjRef& reference, VTDisplayable* object);
    void RequestRedraw();
    bool IsSidePanel() const { return m_id > kLastSidePanelBelow; }

    std::int32_t m_id;
    VTRect m_rect;
    VTPoolObjRef m_client;
    VTPoolObjRef m_default;
    VTPoolObjRef m_layout;
    VTPoolObjRef m_background;
};

// The screen regions of a display model in the order the terminal keeps them;
// the basic model lacks the fixed home page 17 and the shortcut key places.
std::vector<std::unique_ptr<VTRegion>> VTCreateRegions(bool advancedModel);
