/*
 * Implements an object that stands in for another one, named by an id and looked up in a value
 * pool that is normally its own. Size, selection, key handling, events and rendering are passed on
 * to the target. Each of these methods first creates a Following guard, and a pointer already
 * being followed acts as if it had no target, which ends cycles. New values go through ChangeValue
 * and SetValue, which try the target out before the old one is given up and then have the screen
 * repainted.
 */
#include "VTObjects/VTPointer.hpp"

#include <algorithm>
#include <vector>

#include "MessageLibrary/VTMessage.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTRecordFields.hpp"

namespace {

constexpr std::uint8_t kErrorMissingTarget = 26;
constexpr std::uint8_t kErrorDepth = 45;
// Every type bit set: a graph check started with this puts no limit on the type at its root.
constexpr std::uint64_t kAllTypes = ~std::uint64_t{0};

// Pointers can be made into cycles at run time (proprietary pools and
// pointers into other pools skip the graph check). While a pointer is being
// followed it points at nothing, and so does one reached past as many
// pointers as an accepted pool can nest: the walk always ends.
class Following {
public:
    explicit Following(const VTPointer* pointer)
    {
        auto& stack = Stack();
        // Refused when the limit is reached or the same pointer is already on the stack. If A
        // points to B and B back to A, A and B are followed, and the second visit to A is not.
        m_followed = stack.size() < kVTMaxGraphDepth && std::find(stack.begin(), stack.end(), pointer) == stack.end();
        if (m_followed)
            stack.push_back(pointer);
    }
    ~Following()
    {
        // Only a guard that pushed may pop. Guards are local objects and end in reverse order, so
        // the last entry is this guard's own.
        if (m_followed)
            Stack().pop_back();
    }
    Following(const Following&) = delete;
    Following& operator=(const Following&) = delete;
    bool Followed() const { return m_followed; }

private:
    static std::vector<const VTPointer*>& Stack()
    {
        // One stack per thread: a pointer being followed on one thread does not look like a cycle
        // to another. All methods share it, so a cycle is also caught when it runs through
        // different calls.
        thread_local std::vector<const VTPointer*> stack;
        return stack;
    }
    bool m_followed = false;
};

} // namespace

// The value is looked up in the pointer's own pool until another value pool is set. Joining a pool
// resets an earlier choice.
void VTPointer::SetPool(VTObjectPool* pool)
{
    VTDisplayable::SetPool(pool);
    SetValuePoolId(pool != nullptr ? pool->GetObjectId() : kNoId);
}

bool VTPointer::IsProprietary() const
{
    const VTObjectPool* pool = GetPool();
    return pool != nullptr && pool->IsProprietaryPool();
}

// The target is looked up afresh on each call and not stored, so there is no stale address when
// objects come and go. Null means no value, no pool, no services to find a foreign pool, or no
// object with that id.
VTObject* VTPointer::GetTarget() const
{
    VTObjectPool* pool = GetPool();
    if (m_value == kNoId || pool == nullptr)
        return nullptr;
    const std::uint16_t valuePool = GetValuePoolId();
    if (valuePool != kNoId && valuePool != pool->GetObjectId()) {
        VTObjectServices* services = VTGetObjectServices();
        pool = services != nullptr ? services->GetObjectPool(valuePool) : nullptr;
    }
    return pool != nullptr ? pool->FindObject(m_value) : nullptr;
}

VTDisplayable* VTPointer::GetDrawableTarget() const
{
    VTObject* target = GetTarget();
    // The type is tested before the cast, as the id may name an object that cannot be drawn.
    return target != nullptr && target->IsDisplayable() ? static_cast<VTDisplayable*>(target) : nullptr;
}

std::uint32_t VTPointer::Parse(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    VTRecordReader reader(cursor, remaining);
    reader.Read(m_value);
    return reader.Result();
}

std::uint32_t VTPointer::Emit(std::uint8_t* buffer)
{
    VTRecordWriter writer(buffer);
    writer.Write(m_value);
    return writer.Written();
}

// Takes the target's size. The pointer's own is used when there is no drawable target or a cycle
// has led back here.
std::uint16_t VTPointer::GetWidth() const
{
    Following following(this);
    const VTDisplayable* target = following.Followed() ? GetDrawableTarget() : nullptr;
    return target != nullptr ? target->GetWidth() : VTDisplayable::GetWidth();
}

std::uint16_t VTPointer::GetHeight() const
{
    Following following(this);
    const VTDisplayable* target = following.Followed() ? GetDrawableTarget() : nullptr;
    return target != nullptr ? target->GetHeight() : VTDisplayable::GetHeight();
}

bool VTPointer::IsSelectable() const
{
    Following following(this);
    const VTDisplayable* target = following.Followed() ? GetDrawableTarget() : nullptr;
    return target != nullptr && target->IsSelectable();
}

std::uint32_t VTPointer::OnEnterPress()
{
    Following following(this);
    VTDisplayable* target = following.Followed() ? GetDrawableTarget() : nullptr;
    return target != nullptr ? target->OnEnterPress() : 0;
}

std::uint32_t VTPointer::OnEnterRelease()
{
    Following following(this);
    VTDisplayable* target = following.Followed() ? GetDrawableTarget() : nullptr;
    return target != nullptr ? target->OnEnterRelease() : 0;
}

std::uint32_t VTPointer::OnInputHook()
{
    Following following(this);
    VTDisplayable* target = following.Followed() ? GetDrawableTarget() : nullptr;
    return target != nullptr ? target->OnInputHook() : 0;
}

std::uint32_t VTPointer::OnEsc()
{
    Following following(this);
    VTDisplayable* target = following.Followed() ? GetDrawableTarget() : nullptr;
    return target != nullptr ? target->OnEsc() : 0;
}

void VTPointer::OnEvent(std::uint8_t eventId)
{
    Following following(this);
    // Uses GetTarget, so events also reach targets that are not displayable.
    if (VTObject* target = following.Followed() ? GetTarget() : nullptr)
        target->OnEvent(eventId);
}

void VTPointer::SetSelected(bool selected)
{
    const std::uint8_t state = selected ? 1 : 0;
    // Stops repeated calls from sending the selection event twice.
    if (state == m_pointerSelected)
        return;
    {
        // The guard must end with this block. OnEvent below creates its own for the same pointer,
        // and if this one were still alive, the event would not reach the target.
        Following following(this);
        if (VTDisplayable* target = following.Followed() ? GetDrawableTarget() : nullptr)
            target->SetSelected(selected);
    }
    VTDisplayable::SetSelected(selected);
    OnChange(VT_CHANGE_OLD_AREA);
    m_pointerSelected = state;
    OnEvent(selected ? VT_EVENT_ON_INPUT_FIELD_SELECTION : VT_EVENT_ON_INPUT_FIELD_DESELECTION);
}

bool VTPointer::FindObjectPosition(std::uint16_t objectId, std::int32_t& x, std::int32_t& y)
{
    Following following(this);
    VTDisplayable* target = following.Followed() ? GetDrawableTarget() : nullptr;
    // A target in another pool is not searched, because the same id can belong to a different
    // object there.
    if (target != nullptr && target->GetPool() == GetPool())
        return target->FindObjectPosition(objectId, x, y);
    return VTDisplayable::FindObjectPosition(objectId, x, y);
}

// True for the direct target and for whatever the target uses in turn. The null id is refused
// first, or a pointer without a target would seem to use it.
bool VTPointer::UsesObject(std::uint16_t objectId) const
{
    if (objectId == kNoId)
        return false;
    if (objectId == m_value)
        return true;
    Following following(this);
    const VTObject* target = following.Followed() ? GetTarget() : nullptr;
    return target != nullptr && target->UsesObject(objectId);
}

void VTPointer::Render(const VTRect& clip, VTScreenItemList& list, std::int32_t x, std::int32_t y,
                       bool selectableContext)
{
    Following following(this);
    VTDisplayable* target = following.Followed() ? GetDrawableTarget() : nullptr;
    if (target == nullptr || clip.IsEmpty())
        return;
    // The size is asked of the target: this pointer is being followed, so its own GetWidth would
    // fall back to the base size. Its item is added before those of the target and at the same
    // position.
    AddScreenItem(clip, list, x, y, selectableContext, target->GetWidth(), target->GetHeight());
    target->Render(clip, list, x, y, selectableContext);
}

// Pointing at nothing is valid. Any other id must exist in the pointer's own pool, whatever value
// pool is set.
std::uint32_t VTPointer::CheckReferences()
{
    VTObjectPool* pool = GetPool();
    if (m_value == kNoId || (pool != nullptr && pool->FindObject(m_value) != nullptr))
        return 0;
    if (pool != nullptr)
        pool->AddError(GetObjectId(), VT_TYPE_OBJECT_POINTER, kErrorMissingTarget);
    return VT_RESULT_BAD_REFERENCE;
}

std::uint32_t VTPointer::CheckGraph(VTGraphPath& path, std::uint64_t allowed)
{
    std::uint32_t result = VTDisplayable::CheckGraph(path, allowed);
    if (result != 0)
        return result;
    // Tested before the entry is written, so the index stays below kVTMaxGraphDepth.
    if (path.depth >= kVTMaxGraphDepth) {
        if (VTObjectPool* pool = GetPool())
            pool->AddError(static_cast<std::uint16_t>(path.depth), VT_TYPE_NONE, kErrorDepth);
        return VT_RESULT_CIRCULAR;
    }
    VTObject* target = GetTarget();
    if (target == nullptr)
        return 0;
    path.entries[path.depth++] = GetPoolObjRef();
    // The target must be of a type allowed both by the parents and by this pointer: masks 0110 and
    // 0011 leave 0010.
    result = target->CheckGraph(path, allowed & GetAllowedChildTypes());
    // Taken back on failure too, so that the caller can go on to siblings with the same path.
    --path.depth;
    return result;
}

bool VTPointer::SetValue(std::uint16_t value)
{
    const std::uint16_t old = m_value;
    // Set on trial, because GetTarget and the graph check read m_value. A cycle through the new
    // target can only be found with the value in place.
    m_value = value;
    bool accepted = value == kNoId;
    if (!accepted) {
        VTObject* target = GetTarget();
        VTObjectPool* targetPool = target != nullptr ? target->GetPool() : nullptr;
        if (targetPool == nullptr) {
            accepted = false;
        } else if (IsProprietary() || (targetPool != GetPool() && GetValuePoolId() != kNoId)) {
            accepted = true;
        } else {
            VTGraphPath path;
            accepted = targetPool->CheckGraph(path, kAllTypes) == 0;
        }
    }
    // The old value returns even if the new one is accepted, so that the first OnChange below
    // still concerns the old target's area.
    m_value = old;
    if (!accepted)
        return false;
    // Pointing at nothing, the pointer has no place on the screen to be found
    // by, so the screen cannot tell whether its new target concerns what is
    // drawn: the whole screen is drawn again, or the target stays undrawn.
    const bool placed = GetDrawableTarget() != nullptr;
    OnChange(VT_CHANGE_OLD_AREA);
    m_value = value;
    // New-area redraws serve a pointer that had a drawable target before or has none now. Only the
    // step from nothing to a drawable target goes on to the full redraw.
    if (placed || GetDrawableTarget() == nullptr) {
        OnChange(VT_CHANGE_NEW_AREA);
        return true;
    }
    VTObjectServices* services = VTGetObjectServices();
    const VTObjectPool* pool = GetPool();
    // While the pool is in transfer no full redraw is asked for.
    if (services != nullptr && pool != nullptr && !pool->IsInTransfer())
        services->Invalidate(VT_CHANGE_FULL_REDRAW);
    return true;
}

std::uint32_t VTPointer::ChangeValue(std::uint16_t value)
{
    // An unchanged value is answered as a success without a new check or redraw.
    if (value == m_value)
        return VT_RESULT_RESPOND;
    // The pointer's own id is refused before SetValue, which accepts any existing target without a
    // graph check in a proprietary pool.
    if (value == GetObjectId() || !SetValue(value))
        return VT_RESULT_RESPOND | VT_RESULT_INVALID_OBJECT;
    return VT_RESULT_RESPOND;
}

std::uint32_t VTPointer::CheckAttribute(std::uint8_t attributeId, const VTMessage&)
{
    // The value pool is the one attribute that can be changed, and only in a proprietary pool.
    // ProcessMessage applies the same two conditions.
    return attributeId == kAttributeValuePool && IsProprietary() ? VT_RESULT_DEFER : VT_RESULT_INVALID_ATTRIBUTE;
}

std::uint32_t VTPointer::PreProcessMessage(const VTMessage& message)
{
    if (message.GetCommand() == VT_FUNC_ECU_CHANGE_NUMERIC_VALUE)
        return CheckChangeValue(message.GetUSHRT(4));
    return VT_RESULT_OTHER_ERROR;
}

std::uint32_t VTPointer::ProcessMessage(const VTMessage& message)
{
    switch (message.GetCommand()) {
    case VT_FUNC_ECU_CHANGE_NUMERIC_VALUE:
        return ChangeValue(message.GetUSHRT(4));
    case VT_FUNC_CHANGE_ATTRIBUTE:
        // Replayed from a VT+ file: the pool the value is looked up in.
        if (message.GetUCHAR(3) != kAttributeValuePool || !IsProprietary())
            return VT_RESULT_INVALID_ATTRIBUTE;
        // The value itself is not assigned here: the same id is from now on looked up in the other
        // pool.
        SetValuePoolId(message.GetUCHAR(4));
        return VT_RESULT_RESPOND;
    default:
        return VT_RESULT_OTHER_ERROR;
    }
}
