/*
 * Decides what each screen region shows and adds it to the list of screen items. A region holds a
 * client, a layout and a default reference, and the first of them, in that order, that still
 * resolves is shown; a background mask fills the space a smaller mask leaves. The setters check
 * the size through Assign and ask for a redraw when the visible content may have changed.
 * References are pool and object ids looked up at each use, and one that no longer resolves is
 * emptied by the queries and by rendering.
 */
#include "VTScreens/VTRegion.hpp"

#include "VTObjects/VTObject.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTObjectTypes.hpp"
#include "VTObjects/VTScreenItem.hpp"

namespace {

constexpr std::int32_t kMainAreaWidth = 640;
constexpr std::int32_t kMainAreaHeight = 480;
// VT_Invalidate's partial redraw: a new layout and the drop-down refreshed.
constexpr std::uint32_t kPartialRedraw = 4;

VTObjectPool* PoolOf(const VTPoolObjRef& reference)
{
    VTObjectServices* services = VTGetObjectServices();
    return services != nullptr && reference.GetPoolId() != VTPoolObjRef::kNone
               ? services->GetObjectPool(reference.GetPoolId())
               : nullptr;
}

// Null when the services, the pool or the object is missing, which callers treat alike as nothing
// to show.
VTDisplayable* DisplayableOf(const VTPoolObjRef& reference)
{
    VTObjectPool* pool = PoolOf(reference);
    return pool != nullptr ? pool->GetDisplayableObject(reference.GetObjectId()) : nullptr;
}

// A data or alarm mask; both are parents, hence displayable.
VTDisplayable* MaskOf(const VTPoolObjRef& reference)
{
    VTObjectPool* pool = PoolOf(reference);
    return pool != nullptr ? static_cast<VTDisplayable*>(pool->GetMaskObject(reference.GetObjectId())) : nullptr;
}

// Rows marked advancedOnly are left out on other models, so the table gives 13 regions on an
// advanced model and 7 otherwise.
struct RegionRow {
    std::int32_t id;
    VTRect rect;
    bool advancedOnly;
};

const RegionRow kRegionTable[] = {
    {1, {160, 0, 640, 480}, false},   {2, {160, 0, 640, 480}, false},  {3, {160, 0, 640, 480}, false},
    {17, {160, 0, 640, 480}, true},   {18, {160, 0, 640, 480}, false}, {19, {160, 0, 640, 480}, false},
    {33, {640, 0, 80, 80}, true},     {34, {640, 80, 80, 80}, true},   {35, {640, 160, 80, 80}, true},
    {36, {640, 240, 80, 80}, true},   {37, {640, 320, 80, 80}, true},  {129, {0, 0, 160, 480}, false},
    {132, {640, 400, 160, 80}, false},
};

} // namespace

// Clearing the pool id is enough to mark the reference empty; the object id stays, and later
// queries stop at the first test without a lookup.
bool VTRegion::IsStale(VTPoolObjRef& reference)
{
    if (reference.GetPoolId() == VTPoolObjRef::kNone)
        return true;
    if (DisplayableOf(reference) != nullptr)
        return false;
    reference.SetPoolId(VTPoolObjRef::kNone);
    return true;
}

bool VTRegion::IsEmpty()
{
    // Each query empties its own stale reference, so all three run.
    const bool client = IsClientObjectEmpty();
    const bool defaultObject = IsDefaultObjectEmpty();
    const bool layout = IsLayoutObjectEmpty();
    return client && defaultObject && layout;
}

VTPoolObjRef VTRegion::GetShownObject()
{
    if (!IsClientObjectEmpty())
        return m_client;
    if (!IsLayoutObjectEmpty())
        return m_layout;
    // Returned without a check, so the result may be an empty reference or one whose object has
    // gone.
    return m_default;
}

// A caller that already has the object passes it to spare the lookup. An 80 by 80 region accepts
// an 80 by 60 object and refuses one of 100 by 60.
bool VTRegion::CanShow(const VTPoolObjRef& reference, VTDisplayable* object)
{
    if (object == nullptr)
        object = DisplayableOf(reference);
    if (object == nullptr)
        return false;
    // A working set isn't measured by its own size: it fits the regions of exactly 640 by 480 and
    // no others.
    if (object->GetType() == VT_TYPE_WORKING_SET)
        return m_rect.GetWidth() == kMainAreaWidth && m_rect.GetHeight() == kMainAreaHeight;
    return object->GetWidth() <= m_rect.GetWidth() && object->GetHeight() <= m_rect.GetHeight();
}

VTRegion::Change VTRegion::Assign(VTPoolObjRef& field, const VTPoolObjRef& reference, VTDisplayable* object)
{
    // An empty reference skips the size check, so clearing a field can't be refused.
    if (reference.GetPoolId() != VTPoolObjRef::kNone && !CanShow(reference, object))
        return Change::Refused;
    // Kept apart from Made so that setting the same reference again causes no redraw, while the
    // setters still report success.
    if (field == reference)
        return Change::Unchanged;
    field = reference;
    return Change::Made;
}

void VTRegion::RequestRedraw()
{
    // The side panels are drawn by the proprietary regions around the mask
    // area; the main regions only name the pool in front, whose change
    // redraws the screen anyway.
    VTObjectServices* services = VTGetObjectServices();
    if (services == nullptr || !IsSidePanel() || services->IsAlarmLayoutShown())
        return;
    services->AddDirtyRect(m_rect);
    services->Invalidate(kPartialRedraw);
}

// The client reference comes first in the display order, so a change to it needs no test for being
// hidden, unlike the other two.
bool VTRegion::SetClientObject(const VTPoolObjRef& reference, VTDisplayable* object)
{
    const Change change = Assign(m_client, reference, object);
    if (change == Change::Made) {
        if (VTObjectServices* services = VTGetObjectServices())
            services->OnClientObjectChanged(m_id);
        RequestRedraw();
    }
    return change != Change::Refused;
}

// A reference hidden behind another one changes nothing on the screen and
// asks for no redraw.
bool VTRegion::SetDefaultObject(const VTPoolObjRef& reference, VTDisplayable* object)
{
    const Change change = Assign(m_default, reference, object);
    if (change == Change::Made && IsClientObjectEmpty() && IsLayoutObjectEmpty())
        RequestRedraw();
    return change != Change::Refused;
}

bool VTRegion::SetLayoutObject(const VTPoolObjRef& reference, VTDisplayable* object)
{
    const Change change = Assign(m_layout, reference, object);
    if (change == Change::Made && IsClientObjectEmpty())
        RequestRedraw();
    return change != Change::Refused;
}

// Stores the mask without asking for a redraw; it takes effect when Render next finds a mask
// smaller than the clip.
bool VTRegion::SetBackgroundMask(const VTPoolObjRef& reference, VTDisplayable* object)
{
    if (reference.GetPoolId() != VTPoolObjRef::kNone && !CanShow(reference, object))
        return false;
    m_background = reference;
    return true;
}

void VTRegion::Render(const VTRect& clip, VTScreenItemList& items, std::int32_t /*x*/, std::int32_t /*y*/,
                      bool selectable)
{
    // RenderObject returns false when a reference yields no mask, which passes the turn to the
    // next one; at most one of the three is drawn.
    if (!RenderObject(clip, m_client, items, selectable) && !RenderObject(clip, m_layout, items, selectable))
        RenderObject(clip, m_default, items, selectable);
}

bool VTRegion::RenderObject(const VTRect& clip, VTPoolObjRef& reference, VTScreenItemList& items, bool selectable)
{
    if (reference.GetPoolId() == VTPoolObjRef::kNone)
        return false;
    VTDisplayable* mask = MaskOf(reference);
    // Rendering accepts data and alarm masks alone, so a reference to another kind of object is
    // emptied here too.
    if (mask == nullptr) {
        reference.SetPoolId(VTPoolObjRef::kNone);
        return false;
    }
    const std::int32_t x = m_rect.GetX();
    const std::int32_t y = m_rect.GetY();
    // The mask is measured against the clip, not the region: a 400 by 400 mask needs the
    // background for a 640 by 480 clip but not for a 100 by 100 one.
    if (mask->GetWidth() < clip.GetWidth() || mask->GetHeight() < clip.GetHeight()) {
        // The background mask fills what the smaller mask leaves uncovered,
        // in the shown mask's own colour so that the two read as one.
        if (VTDisplayable* background = GetBackgroundMaskObject()) {
            // The colour has to be set before the background renders. The background is passed as
            // not selectable, whatever the caller asked for the mask.
            background->StoreBackgroundColour(mask->GetBackgroundColour());
            background->Render(clip, items, x, y, false);
        }
    }
    mask->Render(clip, items, x, y, selectable);
    return true;
}

VTDisplayable* VTRegion::GetBackgroundMaskObject() const { return MaskOf(m_background); }

// Follows the order of Render but leaves the default object out. Being const, it passes over stale
// references without emptying them.
void VTRegion::AddShownObject(std::vector<VTPoolObjRef>& list) const
{
    if (MaskOf(m_client) != nullptr)
        list.push_back(m_client);
    else if (MaskOf(m_layout) != nullptr)
        list.push_back(m_layout);
}

// The caller owns the regions, which come in table order; their ids have gaps, so an id is not an
// index into the result.
std::vector<std::unique_ptr<VTRegion>> VTCreateRegions(bool advancedModel)
{
    std::vector<std::unique_ptr<VTRegion>> regions;
    for (const RegionRow& row : kRegionTable)
        if (!row.advancedOnly || advancedModel)
            regions.push_back(std::make_unique<VTRegion>(row.id, row.rect));
    return regions;
}
