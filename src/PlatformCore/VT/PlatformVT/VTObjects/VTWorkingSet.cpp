/*
 * Runs a pool's working set: it reads and writes the record, changes the active mask and brings
 * pools to the front. A change of active mask is first checked in PreProcessMessage, then carried
 * out in ProcessMessage through OnChangeActiveMask, which ShowMask also calls directly. The active
 * mask, the active alarm mask and the place ShowMask came from are remembered between calls.
 * Effects beyond the pool go through the object services, which may be absent.
 */
#include "VTObjects/VTWorkingSet.hpp"

#include <algorithm>

#include "MessageLibrary/VTMessage.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "VTCommon/VTLanguages.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTRecordFields.hpp"

namespace {

constexpr std::uint8_t kErrorSelectable = 39;
constexpr std::uint8_t kErrorNoChildren = 47;
constexpr std::uint8_t kErrorActiveMask = 40;
constexpr std::uint8_t kErrorLanguage = 26;
constexpr std::uint8_t kMenuOutlineColour = 230;
constexpr std::int32_t kMenuInset = 4;
// Reasons the server is given for bringing a pool to the front.
constexpr std::uint32_t kReasonOperator = 3;
constexpr std::uint32_t kReasonShowMask = 5;
constexpr std::uint32_t kReasonShowPrevious = 6;

// Reads exactly two bytes. The copy has no terminating zero, so neither lookup may treat it as a C
// string. Without services the built-in language table decides, where an index of kVTLanguageCount
// or more means not found.
bool IsLanguageKnown(const std::uint8_t* code)
{
    const char letters[2] = {static_cast<char>(code[0]), static_cast<char>(code[1])};
    VTObjectServices* services = VTGetObjectServices();
    return services != nullptr ? services->IsLanguageKnown(letters) : VTFindLanguage(letters) < kVTLanguageCount;
}

} // namespace

// The destructor takes one off the pool's working set count, so a copy has to add one, or the
// count would fall too low. The active alarm mask is not taken over from the other object.
VTWorkingSet::VTWorkingSet(const VTWorkingSet& other)
    : VTParent(other), m_selectable(other.m_selectable), m_activeMaskId(other.GetActiveMaskId()),
      m_languageCount(other.m_languageCount), m_languages(other.m_languages), m_previousShown(other.m_previousShown)
{
    if (VTObjectPool* pool = GetPool())
        pool->SetWorkingSetCount(static_cast<std::uint8_t>(pool->GetWorkingSetCount() + 1));
}

VTWorkingSet::~VTWorkingSet()
{
    VTObjectPool* pool = GetPool();
    if (pool == nullptr)
        return;
    if (VTObjectServices* services = VTGetObjectServices())
        services->AckActiveAlarmMask(GetPoolId());
    // The test above keeps the 8-bit count from wrapping from 0 to 255.
    if (pool->GetWorkingSetCount() > 0)
        pool->SetWorkingSetCount(static_cast<std::uint8_t>(pool->GetWorkingSetCount() - 1));
}

bool VTWorkingSet::IsProprietary() const
{
    const VTObjectPool* pool = GetPool();
    return pool != nullptr && pool->IsProprietaryPool();
}

// The codes are two bytes each, so a count of 3 reads 6 bytes, which the caller must provide.
// Whether the languages are known is left to CheckReferences.
void VTWorkingSet::SetLanguages(const std::uint8_t* codes, std::uint8_t count)
{
    m_languageCount = count;
    m_languages.assign(codes, codes + std::size_t{count} * 2);
}

std::uint32_t VTWorkingSet::Parse(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    VTRecordReader reader(cursor, remaining);
    std::uint8_t background = 0;
    std::uint8_t childCount = 0;
    std::uint8_t macroCount = 0;
    // The reads follow the byte order of the record; Emit has to write the same order.
    reader.Read(background);
    reader.Read(m_selectable);
    reader.Read(m_activeMaskId);
    reader.Read(childCount);
    reader.Read(macroCount);
    reader.Read(m_languageCount);
    StoreBackgroundColour(background);
    // The record carries no size, so the fixed one is set here.
    SetSize(kWidth, kHeight);
    SetDeclaredChildCount(childCount);
    SetMacroCount(macroCount);
    if (reader.Failed())
        return reader.Result();
    // Children, macros and languages follow each other in the record, each read from where the
    // last one stopped. The first failure ends the parse, since the start of the next part is then
    // unknown.
    std::uint32_t result = ParseChildren(cursor, remaining);
    if (result == 0)
        result = ParseMacros(cursor, remaining);
    if (result == 0 && m_languageCount > 0) {
        // The codes are read whole or not at all; the count says how many
        // there are once they have all arrived.
        std::vector<std::uint8_t> codes(std::size_t{m_languageCount} * 2);
        result = ReadBytes(cursor, remaining, codes.data(), static_cast<std::uint32_t>(codes.size()));
        if (result == 0)
            m_languages = std::move(codes);
    }
    if (result != 0)
        return result;
    if (VTObjectServices* services = VTGetObjectServices()) {
        // Node indexes of the display's own internal clients lie below 15.
        const std::uint16_t poolId = GetPoolId();
        // The last argument is true for pool ids 15 to 254; 14 and 255 both give false.
        services->SetWorkingSetLanguages(*GetPool(), m_languages.data(), m_languageCount, poolId >= 15 && poolId < 255);
    }
    return 0;
}

std::uint32_t VTWorkingSet::GetSerializedSize() const
{
    return 8 + VTParent::GetSerializedSize() + VTObjectWithMacros::GetSerializedSize() +
           std::uint32_t{m_languageCount} * 2;
}

std::uint32_t VTWorkingSet::Emit(std::uint8_t* buffer)
{
    VTRecordWriter writer(buffer);
    writer.Write(GetBackgroundColour());
    writer.Write(m_selectable);
    writer.Write(GetActiveMaskId());
    writer.Write(static_cast<std::uint8_t>(GetDeclaredChildCount()));
    writer.Write(GetMacroCount());
    writer.Write(m_languageCount);
    // Each Skip moves on by what the nested call wrote, so the next part starts right behind it,
    // in the order Parse expects.
    writer.Skip(VTParent::Emit(writer.At()));
    writer.Skip(EmitMacros(writer.At()));
    // The language count written above must be half the size of this list, or a later Parse would
    // look for the wrong number of bytes.
    writer.WriteBytes(m_languages.data(), static_cast<std::uint32_t>(m_languages.size()));
    return writer.Written();
}

bool VTWorkingSet::UsesObject(std::uint16_t objectId) const
{
    // Either stored id may be kNoId, so without the first test a search for kNoId would match an
    // unset mask.
    return objectId != kNoId && (objectId == m_activeMaskId || objectId == m_activeAlarmMaskId);
}

std::uint64_t VTWorkingSet::GetAllowedChildTypes() const
{
    std::uint64_t mask = VTTypeBits(11, 16) | VTTypeBit(20) | VTTypeBit(27);
    if (IsProprietary())
        mask |= VTTypeBit(3) | VTTypeBits(17, 19);
    return mask;
}

std::uint32_t VTWorkingSet::CheckReferences()
{
    VTObjectPool* pool = GetPool();
    if (pool == nullptr)
        return VT_RESULT_OTHER_ERROR;
    // Results are combined with OR, so one pass reports several problems instead of stopping at
    // the first.
    std::uint32_t result = 0;
    if (m_selectable > 1) {
        pool->AddError(GetObjectId(), VT_TYPE_WORKING_SET, kErrorSelectable);
        result |= VT_RESULT_INVALID_VALUE;
    }
    if (GetChildren().empty() && !IsProprietary()) {
        pool->AddError(GetObjectId(), VT_TYPE_WORKING_SET, kErrorNoChildren);
        result |= VT_RESULT_INVALID_VALUE;
    }
    // A set that is not selectable may go without an active mask, but an id that is given must
    // name a mask in the pool. Selectable 0 with kNoId passes.
    if ((m_selectable != 0 || GetActiveMaskId() != kNoId) && pool->GetMaskObject(GetActiveMaskId()) == nullptr) {
        pool->AddError(GetObjectId(), VT_TYPE_WORKING_SET, kErrorActiveMask);
        result |= VT_RESULT_BAD_REFERENCE;
    }
    // Steps through the codes in pairs; an empty list passes. The first unknown code ends the
    // loop, so at most one language error is added, and a proprietary pool gets just a debug line.
    for (std::size_t i = 0; i + 1 < m_languages.size(); i += 2) {
        if (IsLanguageKnown(&m_languages[i]))
            continue;
        if (IsProprietary()) {
            DebugPrintf("Invalid Languages Detected\n");
        } else {
            pool->AddError(GetObjectId(), VT_TYPE_WORKING_SET, kErrorLanguage);
            result |= VT_RESULT_INVALID_VALUE;
        }
        break;
    }
    return result;
}

std::uint32_t VTWorkingSet::CheckAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    switch (attributeId) {
    case kAttributeShowMask:
        return CheckShowMask(message.GetUSHRT(4));
    case kAttributeLayoutInput:
        // A bus working set's success answer would claim a change that
        // never happens.
        return IsProprietary() ? CheckLayoutInput() : VT_RESULT_INVALID_VALUE;
    default:
        return VTParent::CheckAttribute(attributeId, message);
    }
}

std::uint32_t VTWorkingSet::SetAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    switch (attributeId) {
    case kAttributeShowMask:
        return ShowMask(message.GetUSHRT(4));
    case kAttributeLayoutInput:
        // Any value but 0 is stored as 1.
        return IsProprietary() ? SetLayoutInput(message.GetUCHAR(4) != 0 ? 1 : 0) : VT_RESULT_INVALID_VALUE;
    default:
        return VTParent::SetAttribute(attributeId, message);
    }
}

std::uint32_t VTWorkingSet::SetLayoutInput(std::uint8_t flag)
{
    VTObjectPool* pool = GetPool();
    return pool != nullptr ? pool->SetLayoutInputFlag(flag) : VT_RESULT_OTHER_ERROR;
}

std::uint32_t VTWorkingSet::PreProcessMessage(const VTMessage& message)
{
    switch (message.GetCommand()) {
    case VT_FUNC_CHANGE_ACTIVE_MASK: {
        // VT_RESULT_DEFER means the change is acceptable and is left to ProcessMessage. Any other
        // result is a refusal, and the answer then carries the mask that stays active.
        const std::uint32_t result = CheckChangeActiveMask(message.GetUSHRT(3));
        // The server answers on this same message.
        if ((result & VT_RESULT_DEFER) == 0)
            const_cast<VTMessage&>(message).SetUSHRT(1, GetActiveMaskId());
        return result;
    }
    case VT_FUNC_CHANGE_SIZE:
        return VT_RESULT_OTHER_ERROR;
    default:
        return VTParent::PreProcessMessage(message);
    }
}

std::uint32_t VTWorkingSet::ProcessMessage(const VTMessage& message)
{
    switch (message.GetCommand()) {
    case VT_FUNC_CHANGE_ACTIVE_MASK: {
        const std::uint32_t result = OnChangeActiveMask(message.GetUSHRT(3));
        // Filled in after the attempt, so the answer names whichever mask is active now, the new
        // one or the one kept after a refusal.
        const_cast<VTMessage&>(message).SetUSHRT(1, GetActiveMaskId());
        // A refused change leaves the mask as it was: no change to report.
        if (result == 0)
            OnEvent(VT_EVENT_ON_CHANGE_ACTIVE_MASK);
        // The respond bit is added to a refusal too, so that the sender is answered either way.
        return result | VT_RESULT_RESPOND;
    }
    case VT_FUNC_CHANGE_SIZE:
        return VT_RESULT_OTHER_ERROR;
    default:
        return VTParent::ProcessMessage(message);
    }
}

// Changes nothing. Success is VT_RESULT_DEFER and not 0; a mask with missing children is refused
// here, before anything on the screen is touched.
std::uint32_t VTWorkingSet::CheckChangeActiveMask(std::uint16_t maskId)
{
    VTObjectPool* pool = GetPool();
    auto* mask = pool != nullptr ? static_cast<VTParent*>(pool->GetMaskObject(maskId)) : nullptr;
    if (mask == nullptr)
        return VT_RESULT_INVALID_ATTRIBUTE;
    if (!mask->AllChildrenExist())
        return VT_RESULT_BAD_REFERENCE;
    return VT_RESULT_DEFER;
}

std::uint32_t VTWorkingSet::OnChangeActiveMask(std::uint16_t maskId)
{
    VTObjectPool* pool = GetPool();
    const std::uint16_t poolId = GetPoolId();
    // The checks are made again because ShowMask comes here without passing CheckChangeActiveMask.
    // They stand before the first side effect, so a refused change leaves everything as it was.
    auto* mask = pool != nullptr ? static_cast<VTParent*>(pool->GetMaskObject(maskId)) : nullptr;
    if (mask == nullptr) {
        DebugPrintf("OnChangeActiveMask%5u, %5u failed, mask not found\n", poolId, maskId);
        return VT_RESULT_INVALID_ATTRIBUTE;
    }
    if (!mask->AllChildrenExist()) {
        DebugPrintf("OnChangeActiveMask%5u, %5u failed, mask not built correctly\n", poolId, maskId);
        return VT_RESULT_BAD_REFERENCE;
    }
    VTObjectServices* services = VTGetObjectServices();
    // Taken before the steps below, one of which restores another pool, so it tells whether this
    // pool was in front when the change began.
    const bool shown = services != nullptr && services->GetActivePoolId() == poolId;
    if (services != nullptr) {
        services->ReleaseHeldButton();
        const VTPoolObjRef pressed = VTPressedButtonRecord();
        // The pressed button may belong to another pool, which is then looked up. Focus is
        // released only if the record still leads to an existing object.
        VTObjectPool* pressedPool = pressed.GetPoolId() == poolId ? pool : services->GetObjectPool(pressed.GetPoolId());
        if (!pressed.IsNull() && pressedPool != nullptr && pressedPool->FindObject(pressed.GetObjectId()) != nullptr)
            services->ReleaseFocusItem();
    }
    // Runs while the old mask id is still stored. Choosing the active mask again skips this, so
    // operator input in progress is not ended here.
    if (maskId != m_activeMaskId) {
        OnChange(VT_CHANGE_FULL_REDRAW);
        if (shown)
            services->EndOperatorInput(0);
    }
    // State 0 stays for a plain change between data masks; an alarm mask sets 1 below, and leaving
    // an alarm sets 2.
    pool->SetActivityState(0);
    if (mask->GetType() == VT_TYPE_ALARM_MASK) {
        DebugPrintf("OnChangeActiveMask%5u, %5u PushActiveAlarmMask\n", poolId, maskId);
        if (services != nullptr)
            services->PushActiveAlarmMask(poolId, maskId);
        pool->SetActivityState(1);
        // Going from one alarm mask to another just replaces this id; the alarm is acknowledged
        // once a mask of another type becomes active.
        m_activeAlarmMaskId = maskId;
    } else if (m_activeAlarmMaskId != kNoId) {
        DebugPrintf("OnChangeActiveMask%5u, %5u ACKActiveAlarmMask\n", poolId, m_activeAlarmMaskId);
        m_activeAlarmMaskId = kNoId;
        if (services != nullptr) {
            services->AckActiveAlarmMask(poolId);
            services->RestoreReturnPool();
        }
        pool->SetActivityState(2);
        if (services != nullptr)
            services->PublishActivePoolInfo();
    }
    // Stored after the alarm steps, so whatever they call still finds the former id. The
    // publishing, the bus message and the redraw below come after it and find the new one.
    m_activeMaskId = maskId;
    if (shown)
        services->PublishActivePoolInfo();
    if (services != nullptr && pool->IsProprietaryPool() && poolId < 256)
        services->SendChangeActiveMask(poolId);
    DebugPrintf("OnChangeActiveMask%5u, %5u success\n", poolId, maskId);
    OnChange(VT_CHANGE_FULL_REDRAW);
    return 0;
}

// The caller presets x and y with the mask's origin, as the search adds offsets to them. False
// without an active mask.
bool VTWorkingSet::FindObjectPositionInActiveMask(std::uint16_t objectId, std::int32_t& x, std::int32_t& y)
{
    VTObjectPool* pool = GetPool();
    VTDisplayable* mask = pool != nullptr ? pool->GetDisplayableObject(GetActiveMaskId()) : nullptr;
    return mask != nullptr && mask->FindObjectPosition(objectId, x, y);
}

std::uint32_t VTWorkingSet::CheckShowMask(std::uint16_t maskId)
{
    if (!IsProprietary())
        return VT_RESULT_INVALID_VALUE;
    VTObjectPool* pool = GetPool();
    // The pool is not null here, because IsProprietary is false without one. The mask's size is
    // not looked at in this stage; ShowMask tests it.
    if (maskId != kNoId)
        return pool->GetMaskObject(maskId) != nullptr ? VT_RESULT_SECOND_STAGE
                                                      : VT_RESULT_SECOND_STAGE | VT_RESULT_OTHER_ERROR;
    VTObjectServices* services = VTGetObjectServices();
    if (services == nullptr || services->GetActiveMaskId() == kNoId)
        return VT_RESULT_SECOND_STAGE | VT_RESULT_OTHER_ERROR;
    // An id of kNoId asks to go back to the remembered mask, which needs a mask on the screen now
    // and a remembered pool that still has a working set.
    VTObjectPool* previous = services->GetObjectPool(m_previousShown.GetPoolId());
    return previous != nullptr && previous->GetWorkingSet() != nullptr
               ? VT_RESULT_SECOND_STAGE
               : VT_RESULT_SECOND_STAGE | VT_RESULT_OTHER_ERROR;
}

std::uint32_t VTWorkingSet::ShowMask(std::uint16_t maskId)
{
    if (!IsProprietary())
        return VT_RESULT_INVALID_VALUE;
    VTObjectPool* pool = GetPool();
    VTObjectServices* services = VTGetObjectServices();
    if (services == nullptr)
        return VT_RESULT_OTHER_ERROR;
    // Read before anything is switched, because this is the place a later call with kNoId returns
    // to.
    const std::uint16_t shownPool = services->GetActivePoolId();
    const std::uint16_t shownMask = shownPool == kNoId ? kNoId : services->GetActiveMaskId();
    if (maskId == kNoId) {
        VTObjectPool* previous = services->GetObjectPool(m_previousShown.GetPoolId());
        auto* previousSet = previous != nullptr ? dynamic_cast<VTWorkingSet*>(previous->GetWorkingSet()) : nullptr;
        if (shownMask == kNoId || previousSet == nullptr)
            return VT_RESULT_OTHER_ERROR;
        // A copy, so the calls below keep their target even if they alter the member.
        const VTPoolObjRef remembered = m_previousShown;
        services->EndOperatorInput(0);
        services->ChangeActivePool(kReasonShowPrevious, remembered.GetPoolId(), kNoId);
        // The mask is changed on the remembered pool's working set and not on this one.
        previousSet->OnChangeActiveMask(remembered.GetObjectId());
        // Cleared once used: there is one step back, not a history.
        m_previousShown = VTPoolObjRef();
        return 0;
    }
    auto* mask = static_cast<VTDisplayable*>(pool->GetMaskObject(maskId));
    // Only a mask of exactly 480 by 480 is shown. The test comes before EndOperatorInput, so a
    // refused mask does not disturb the operator.
    if (mask == nullptr || mask->GetWidth() != 480 || mask->GetHeight() != 480)
        return VT_RESULT_OTHER_ERROR;
    services->EndOperatorInput(0);
    // The mask is changed before the pool comes to the front, so the pool arrives with the new
    // mask already chosen.
    const std::uint32_t result = OnChangeActiveMask(maskId);
    services->ChangeActivePool(kReasonShowMask, GetPoolId(), kNoId);
    // Overwrites any earlier place: after showing A and then B, going back leads to A.
    m_previousShown = VTPoolObjRef(shownPool, shownMask);
    return result;
}

// Depends on the open menu alone; the record's m_selectable plays no part.
bool VTWorkingSet::IsSelectable() const
{
    VTObjectServices* services = VTGetObjectServices();
    return services != nullptr && services->IsMenuMode();
}

std::uint32_t VTWorkingSet::OnEnterRelease()
{
    VTObjectServices* services = VTGetObjectServices();
    VTObjectPool* pool = GetPool();
    if (services == nullptr || pool == nullptr)
        return 0;
    services->OnWorkingSetSelected(GetPoolId());
    // The pool to show may differ from this set's own, so the steps below use target and not
    // GetPoolId.
    const std::uint16_t target = services->ResolveShownSettingsPool(GetPoolId());
    const std::uint16_t shown = services->GetActivePoolId();
    const bool layoutManager = target == VT_POOL_LAYOUT_MANAGER;
    // An ordinary pool already in front needs no switch. For the layout manager the mask on the
    // screen must match this set's active mask too, otherwise the full change below runs.
    if (target == shown && (!layoutManager || services->GetActiveMaskId() == GetActiveMaskId())) {
        // No pool change closes the menu here, yet the choice is made: left
        // open, the next menu key would close it instead of opening it.
        services->EndOperatorInput(1);
        pool->SetActivityState(3);
        services->PublishActivePoolInfo();
        return 0;
    }
    if (layoutManager)
        m_activeMaskId = kNoId;
    // The set being left gets its event while its pool is still in front; this set gets its own
    // after the change.
    if (VTObjectPool* shownPool = services->GetObjectPool(shown))
        if (VTObject* shownSet = shownPool->GetWorkingSet())
            shownSet->OnEvent(VT_EVENT_ON_DEACTIVATE);
    services->ChangeActivePool(kReasonOperator, target, kNoId);
    services->RememberReturnPool(target);
    OnEvent(VT_EVENT_ON_ACTIVATE);
    return 0;
}

void VTWorkingSet::Render(const VTRect& clip, VTScreenItemList& list, std::int32_t x, std::int32_t y,
                          bool selectableContext)
{
    if (clip.IsEmpty())
        return;
    // The set's own item is added before those of its children.
    VTDisplayable::Render(clip, list, x, y, selectableContext);
    const std::int32_t inset = IsSelectable() ? kMenuInset : 0;
    // In menu mode 4 pixels stay free on each side, so a width of 80 leaves 72 for the children.
    // Only their clip shrinks; their positions still count from x and y.
    VTRect inside(x + inset, y + inset, GetWidth() - 2 * inset, GetHeight() - 2 * inset);
    inside.Intersect(clip);
    RenderChildren(inside, list, x, y, selectableContext);
}

void VTWorkingSet::Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y)
{
    const std::int32_t width = GetWidth();
    const std::int32_t height = GetHeight();
    if (!IsSelectable()) {
        surface.FillRect(GetBackgroundColour(), x, y, width, height);
        return;
    }
    // Outline and fill share kMenuInset with Render, so the children's clip ends where the outline
    // begins. Change them together.
    surface.Rect(kMenuOutlineColour, x, y, width, height, kMenuInset, 0xFFFFFFFFu, 0);
    surface.FillRect(GetBackgroundColour(), x + kMenuInset, y + kMenuInset, width - 2 * kMenuInset,
                     height - 2 * kMenuInset);
    surface.ButtonBorder(GetBackgroundColour(), x, y, width, height);
}
