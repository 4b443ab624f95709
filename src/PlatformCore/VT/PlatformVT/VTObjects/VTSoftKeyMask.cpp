/*
 * Places up to ten soft keys in two columns, reads and writes the mask's pool record, and turns
 * the key list into screen items. Parse fixes each key's offset once through KeyPlace; Render and
 * FindObjectPosition later add those stored offsets to the mask's own origin. The shortcut flag is
 * changed by SetAttribute, kept in the VTP commands rather than in the record, and makes Render
 * give left-column places to shortcut regions. The shown flag is separate state, switched by
 * OnShow and OnHide.
 */
#include "VTObjects/VTSoftKeyMask.hpp"

#include <vector>

#include "MessageLibrary/VTMessage.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTButton.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTRecordFields.hpp"

namespace {

constexpr std::uint8_t kErrorTooManyKeys = 46;
constexpr std::uint32_t kKeysPerColumn = 5;
// The shortcut key regions that take the left column's places, and the
// screen x of a mask in its usual place, which their rectangles are given for.
constexpr std::uint32_t kFirstShortcutRegion = 33;
constexpr std::int32_t kUsualMaskX = 640;

} // namespace

VTSoftKeyMask::VTSoftKeyMask() { SetSize(kWidth, kHeight); }

// Index 0 gives (kSize, 0), index 4 gives (kSize, 4 * kSize) and index 5 gives (0, 0), so both
// columns fill from the top. From index 10 on, x and y are left untouched, so a caller that
// ignores the result must preset them, as Parse does.
bool VTSoftKeyMask::KeyPlace(std::uint32_t index, std::int16_t& x, std::int16_t& y)
{
    if (index >= kMaxKeys)
        return false;
    x = static_cast<std::int16_t>(index < kKeysPerColumn ? VTSoftKey::kSize : 0);
    y = static_cast<std::int16_t>((index % kKeysPerColumn) * VTSoftKey::kSize);
    return true;
}

std::uint32_t VTSoftKeyMask::Parse(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    VTRecordReader reader(cursor, remaining);
    std::uint8_t background = 0;
    std::uint8_t keyCount = 0;
    std::uint8_t macroCount = 0;
    reader.Read(background);
    reader.Read(keyCount);
    reader.Read(macroCount);
    StoreBackgroundColour(background);
    SetMacroCount(macroCount);
    // With a header cut short the declared count is still recorded, but no key is added.
    if (reader.Failed()) {
        SetDeclaredChildCount(keyCount);
        return reader.Result();
    }
    for (std::uint32_t i = 0; i < keyCount; ++i) {
        std::uint16_t id = kNoId;
        reader.Read(id);
        if (reader.Failed())
            break;
        // Keys past the tenth (a proprietary pool may keep them) stay listed
        // so the record is written back whole, but get no place.
        std::int16_t x = 0;
        std::int16_t y = 0;
        KeyPlace(i, x, y);
        AddChild(id, x, y);
    }
    // Taken from the record and not from the loop, so after a key list cut short it is larger than
    // the number of keys added.
    SetDeclaredChildCount(keyCount);
    if (reader.Failed())
        return reader.Result();
    return ParseMacros(cursor, remaining);
}

std::uint32_t VTSoftKeyMask::GetSerializedSize() const
{
    // Two bytes for each declared key: ten keys add 20. Emit writes one id for each child, so the
    // two agree when every declared key is in the child list.
    return 5 + GetDeclaredChildCount() * 2 + VTObjectWithMacros::GetSerializedSize();
}

std::uint32_t VTSoftKeyMask::Emit(std::uint8_t* buffer)
{
    VTRecordWriter writer(buffer);
    writer.Write(GetBackgroundColour());
    writer.Write(static_cast<std::uint8_t>(GetDeclaredChildCount()));
    writer.Write(GetMacroCount());
    // Only the ids are written. Parse derives the places again from the index, so the order of the
    // children must be kept.
    for (const VTObjectRef& key : GetChildren())
        writer.Write(key.objectId);
    writer.Skip(EmitMacros(writer.At()));
    return writer.Written();
}

// The shortcut flag has no field in the record Emit writes, so it is stored as a command behind
// the parent's. GetVTPCommandsSize counts that command just for a set flag; change the two
// together.
std::uint32_t VTSoftKeyMask::WriteVTPCommands(std::uint8_t* buffer)
{
    const std::uint32_t written = VTParent::WriteVTPCommands(buffer);
    return written + VTWriteShortcutRecord(buffer + written, GetObjectId(), m_shortcut != 0);
}

std::uint32_t VTSoftKeyMask::GetVTPCommandsSize() const
{
    return VTParent::GetVTPCommandsSize() + (m_shortcut != 0 ? kVTPCommandRecordSize : 0);
}

// Ten declared keys pass, eleven do not. The error is noted when there is a pool, but the result
// is the same without one.
std::uint32_t VTSoftKeyMask::CheckReferences()
{
    if (GetDeclaredChildCount() <= kMaxKeys)
        return 0;
    if (VTObjectPool* pool = GetPool())
        pool->AddError(GetObjectId(), GetType(), kErrorTooManyKeys);
    return VT_RESULT_INVALID_VALUE;
}

std::uint64_t VTSoftKeyMask::GetAllowedChildTypes() const
{
    return VTTypeBit(VT_TYPE_KEY) | VTTypeBit(VT_TYPE_OBJECT_POINTER);
}

// The size is fixed by the constructor, so every request is refused, even one for the current
// size.
std::uint32_t VTSoftKeyMask::CheckSize(std::uint16_t, std::uint16_t) { return VT_RESULT_OTHER_ERROR; }
std::uint32_t VTSoftKeyMask::ChangeSize(std::uint16_t, std::uint16_t) { return VT_RESULT_OTHER_ERROR; }

std::uint32_t VTSoftKeyMask::CheckAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    const std::uint8_t value = message.GetUCHAR(4);
    switch (attributeId) {
    case kAttributeBackground:
        return CheckColour(GetBackgroundColour(), value);
    case kAttributeShortcut:
        return VTCheckShortcutAttribute(*this, value);
    default:
        return VTParent::CheckAttribute(attributeId, message);
    }
}

std::uint32_t VTSoftKeyMask::SetAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    const std::uint8_t value = message.GetUCHAR(4);
    bool changed = false;
    std::uint32_t result = 0;
    switch (attributeId) {
    case kAttributeBackground: {
        std::uint8_t colour = GetBackgroundColour();
        result = SetColour(colour, value, changed);
        // Written back whatever the result: the stored colour stays as it was unless SetColour
        // altered the local copy.
        StoreBackgroundColour(colour);
        break;
    }
    case kAttributeShortcut:
        result = VTCheckShortcutAttribute(*this, value);
        // VT_RESULT_SECOND_STAGE is the check's go-ahead here and not an error. It becomes 0 below
        // because the change is completed in this call.
        if (result != VT_RESULT_SECOND_STAGE)
            return result;
        result = 0;
        // Must be compared before the store; setting a flag of 1 to 1 again then asks for no
        // redraw.
        changed = value != m_shortcut;
        m_shortcut = value;
        break;
    default:
        return VTParent::SetAttribute(attributeId, message);
    }
    if (changed)
        OnChange(VT_CHANGE_NEW_AREA);
    return result;
}

// On entry x and y hold the mask's origin, on success the object's position; on failure they stay
// as they were, because each key is searched with its own copy. With the mask at x 640, a
// left-column key is searched from 640 + 0. The walk guard bounds the depth of nested searches.
bool VTSoftKeyMask::FindObjectPosition(std::uint16_t objectId, std::int32_t& x, std::int32_t& y)
{
    if (objectId == GetObjectId())
        return true;
    VTWalkGuard walk;
    VTObjectPool* pool = GetPool();
    if (walk.TooDeep() || pool == nullptr)
        return false;
    const auto& keys = GetChildren();
    for (std::uint32_t i = 0; i < keys.size() && i < kMaxKeys; ++i) {
        VTDisplayable* key = pool->GetDisplayableObject(keys[i].objectId);
        std::int32_t keyX = x + keys[i].x;
        std::int32_t keyY = y + keys[i].y;
        if (key != nullptr && key->FindObjectPosition(objectId, keyX, keyY)) {
            x = keyX;
            y = keyY;
            return true;
        }
    }
    return false;
}

void VTSoftKeyMask::RenderKey(VTDisplayable* key, const VTRect& clip, VTScreenItemList& list, std::int32_t x,
                              std::int32_t y, bool selectableContext)
{
    if (key == nullptr)
        return;
    // Cuts the clip to the key's own rectangle, so that its content cannot spill over neighbouring
    // keys even when the caller passes the clip of the whole mask.
    VTRect keyClip(x, y, key->GetWidth(), key->GetHeight());
    keyClip.Intersect(clip);
    key->Render(keyClip, list, x, y, selectableContext);
}

void VTSoftKeyMask::Render(const VTRect& clip, VTScreenItemList& list, std::int32_t x, std::int32_t y,
                           bool selectableContext)
{
    VTWalkGuard walk;
    VTObjectPool* pool = GetPool();
    if (clip.IsEmpty() || pool == nullptr || walk.TooDeep())
        return;
    std::vector<VTShortcutRegion> regions;
    VTObjectServices* services = VTGetObjectServices();
    if (m_shortcut != 0 && services != nullptr) {
        services->GetShortcutRegions(regions);
        // The remaining regions keep their order, and the first of them takes the sixth place, the
        // top of the left column.
        std::erase_if(regions, [](const VTShortcutRegion& region) { return region.id < kFirstShortcutRegion; });
    }
    const auto& keys = GetChildren();
    const std::uint32_t count = keys.size() < kMaxKeys ? static_cast<std::uint32_t>(keys.size()) : kMaxKeys;
    // Counts the mask's own keys used so far, apart from the place. If the first region shows an
    // object and the second is empty, place 5 uses up no key and place 6 gets keys[5].
    std::uint32_t next = 0;
    for (std::uint32_t place = 0; place < kMaxKeys; ++place) {
        // Wraps for places 0 to 4 (place 0 gives 4294967291); the column test below sends those
        // places to the mask's own keys.
        const std::uint32_t regionIndex = place - kKeysPerColumn;
        if (place < kKeysPerColumn || regionIndex >= regions.size()) {
            if (next < count) {
                RenderKey(pool->GetDisplayableObject(keys[next].objectId), clip, list, x + keys[next].x,
                          y + keys[next].y, selectableContext);
                ++next;
            }
            continue;
        }
        // A shortcut region's place: what the region shows, or else the
        // mask's next own key, drawn at the region's rectangle.
        const VTShortcutRegion& region = regions[regionIndex];
        // Moves the rectangle along with the mask: drawn at x 650, it lies 10 further right. The
        // region's y is used as it stands.
        const std::int32_t regionX = region.rect.GetX() + (x - kUsualMaskX);
        const std::int32_t regionY = region.rect.GetY();
        VTRect regionClip(regionX, regionY, region.rect.GetWidth(), region.rect.GetHeight());
        regionClip.Intersect(clip);
        // The services pointer cannot be null here, since regions has entries only when the
        // services filled it.
        VTObjectPool* shownPool = region.shown.IsNull() ? nullptr : services->GetObjectPool(region.shown.GetPoolId());
        VTDisplayable* shown = shownPool != nullptr ? shownPool->GetDisplayableObject(region.shown.GetObjectId()) : nullptr;
        if (shown != nullptr) {
            RenderKey(shown, regionClip, list, regionX, regionY, selectableContext);
        } else if (next < count) {
            RenderKey(pool->GetDisplayableObject(keys[next].objectId), regionClip, list, regionX, regionY,
                      selectableContext);
            ++next;
        }
    }
}

// Paints the background alone; the keys reach the screen as items that Render collects.
void VTSoftKeyMask::Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y)
{
    surface.FillRect(GetBackgroundColour(), x, y, GetWidth(), GetHeight());
}

void VTSoftKeyMask::OnShow(bool force)
{
    if (m_shown != 0 && !force)
        return;
    // Set before the event is raised, so whatever the event runs already finds IsShown true.
    // OnHide keeps the same order.
    m_shown = 1;
    OnEvent(VT_EVENT_ON_SHOW);
}

void VTSoftKeyMask::OnHide(bool force)
{
    if (m_shown == 0 && !force)
        return;
    m_shown = 0;
    OnEvent(VT_EVENT_ON_HIDE);
}
