/*
 * Implements the data mask and, built on it, the alarm mask, which adds a priority and a signal.
 * Both share one record reader and one writer, with a pointer to the signal byte selecting the
 * longer form. Messages are checked in PreProcessMessage and applied in ProcessMessage. The soft
 * key mask is held as an id and looked up in the pool whenever it is needed, so code that must
 * reach the old one has to do so before the id changes. Shortcuts are kept as an assigned set,
 * from which a fuller automatic set is rebuilt on request.
 */
#include "VTObjects/VTDataMask.hpp"

#include "MessageLibrary/VTMessage.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTRecordFields.hpp"
#include "VTObjects/VTSoftKeyMask.hpp"

namespace {

// These codes go to the pool's error list from the reference checks, alongside the result the
// check returns.
constexpr std::uint8_t kErrorSoftKeyMask = 13;
constexpr std::uint8_t kErrorPriority = 3;
constexpr std::uint8_t kErrorSignal = 4;
constexpr std::uint8_t kErrorNoChildren = 47;

// Shortcut letters by soft key index: the right column first, then the left.
constexpr char kShortcutLetters[] = "FGHIJABCDE";
// Indices 0 to 4 fill the right column from the top, and 5 to 9 the left.
constexpr std::uint32_t kKeysPerColumn = 5;
constexpr std::int32_t kKeySize = 80;
constexpr std::int32_t kRightColumnX = 720;
constexpr std::int32_t kLeftColumnX = 640;
// Within this range, 33 to 37 give A to E, 38 to 42 give F to J and 43 to 47 give A to E again.
// From 48 on the computed index is 10 or more, and the region is skipped.
constexpr std::uint32_t kFirstShortcutRegion = 33;
constexpr std::uint32_t kLastShortcutRegion = 63;
// The soft key mask beside the mask area.
constexpr std::int32_t kSoftKeyMaskX = 640;
// Relative to the x at which Render draws the mask, whereas kSoftKeyMaskX is the starting x
// FindObjectPosition uses. The two agree for a mask drawn at x = 160, as 160 + 480 = 640.
constexpr std::int32_t kSoftKeyMaskOffset = 480;
// Two columns of 80-wide keys; the height below is five keys of 80.
constexpr std::uint16_t kSoftKeyMaskWidth = 160;
constexpr std::uint16_t kSoftKeyMaskHeight = 400;
// One VT+ record: a 32-bit length, then an 8-byte message.
constexpr std::uint32_t kVTPRecordSize = 12;

// Taking the array by reference fixes its length at 8 and lets sizeof give the array's size, not a
// pointer's.
void WriteVTPRecord(std::uint8_t* at, const std::uint8_t (&message)[8])
{
    VTRecordWriter writer(at);
    writer.Write(std::uint16_t{8});
    writer.Write(std::uint16_t{0});
    writer.WriteBytes(message, sizeof message);
}

} // namespace

bool VTDataMask::IsProprietary() const
{
    const VTObjectPool* pool = GetPool();
    return pool != nullptr && pool->IsProprietaryPool();
}

// Gives null without a pool, for an id the pool does not find, and for an object that is not a
// VTParent. Callers treat all three as having no soft key mask.
VTParent* VTDataMask::GetSoftKeyMask() const
{
    VTObjectPool* pool = GetPool();
    return pool != nullptr ? dynamic_cast<VTParent*>(pool->GetSoftKeyMask(m_softKeyMaskId)) : nullptr;
}

// A null signal reads the data mask's head. Otherwise priority and signal are read between the
// soft key mask id and the child count, as the alarm mask's record has them.
std::uint32_t VTDataMask::ParseHead(const std::uint8_t*& cursor, std::uint32_t& remaining, std::uint8_t* signal)
{
    VTRecordReader reader(cursor, remaining);
    std::uint8_t background = 0;
    std::uint8_t childCount = 0;
    std::uint8_t macroCount = 0;
    reader.Read(background);
    reader.Read(m_softKeyMaskId);
    if (signal != nullptr) {
        reader.Read(m_priority);
        reader.Read(*signal);
    }
    reader.Read(childCount);
    reader.Read(macroCount);
    StoreBackgroundColour(background);
    // The record carries no size, so a mask starts at the standard square; only
    // ChangeProprietarySize in this class gives it another.
    SetSize(kSize, kSize);
    SetDeclaredChildCount(childCount);
    SetMacroCount(macroCount);
    // The fields are stored even when the data ran short. Callers must test this result before
    // parsing the lists, whose counts would be unreliable.
    return reader.Result();
}

std::uint32_t VTDataMask::ParseLists(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    // Children come before macros, in the order EmitRecord writes them, and a failure in the
    // children leaves the macros unread.
    const std::uint32_t result = ParseChildren(cursor, remaining);
    return result != 0 ? result : ParseMacros(cursor, remaining);
}

std::uint32_t VTDataMask::Parse(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    const std::uint32_t result = ParseHead(cursor, remaining, nullptr);
    return result != 0 ? result : ParseLists(cursor, remaining);
}

std::uint32_t VTDataMask::GetSerializedSize() const
{
    return 6 + VTParent::GetSerializedSize() + VTObjectWithMacros::GetSerializedSize();
}

// Must keep the field order of ParseHead and ParseLists, including the two optional bytes, or an
// emitted mask could not be parsed back.
std::uint32_t VTDataMask::EmitRecord(std::uint8_t* buffer, const std::uint8_t* signal)
{
    VTRecordWriter writer(buffer);
    writer.Write(GetBackgroundColour());
    writer.Write(m_softKeyMaskId);
    if (signal != nullptr) {
        writer.Write(m_priority);
        writer.Write(*signal);
    }
    writer.Write(static_cast<std::uint8_t>(GetDeclaredChildCount()));
    writer.Write(GetMacroCount());
    // Each list reports how many bytes it wrote, and Skip moves the writer past them so that the
    // next part and the total come out right.
    writer.Skip(VTParent::Emit(writer.At()));
    writer.Skip(EmitMacros(writer.At()));
    return writer.Written();
}

std::uint32_t VTDataMask::Emit(std::uint8_t* buffer) { return EmitRecord(buffer, nullptr); }

std::uint32_t VTDataMask::CheckAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    switch (attributeId) {
    case kAttributeBackground:
        return CheckColour(GetBackgroundColour(), message.GetUCHAR(4));
    case kAttributeSoftKeyMask:
        return CheckObjectReference(m_softKeyMaskId, message.GetUSHRT(4), VT_TYPE_SOFT_KEY_MASK, true);
    case kAttributeShortcut:
        // Nothing is checked at this stage; AssignShortcut validates the letter and the object
        // when the change is applied.
        return VT_RESULT_SECOND_STAGE;
    default:
        return VTParent::CheckAttribute(attributeId, message);
    }
}

std::uint32_t VTDataMask::SetAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    bool changed = false;
    std::uint32_t result = 0;
    switch (attributeId) {
    case kAttributeBackground: {
        // The colour is changed in a local copy and then stored back, as it is reached through
        // accessors instead of a field of this class.
        std::uint8_t colour = GetBackgroundColour();
        result = SetColour(colour, message.GetUCHAR(4), changed);
        StoreBackgroundColour(colour);
        break;
    }
    case kAttributeSoftKeyMask:
        result = SetObjectReference(m_softKeyMaskId, message.GetUSHRT(4), VT_TYPE_SOFT_KEY_MASK, true, changed);
        break;
    case kAttributeShortcut:
        // The letter is byte 4 and the object id starts at byte 5, the layout WriteVTPCommands
        // produces.
        result = AssignShortcut(message.GetUSHRT(5), message.GetUCHAR(4));
        // Every successful assignment counts as a change, even one that repeats the current
        // object, and so causes a full redraw.
        changed = result == 0;
        break;
    default:
        return VTParent::SetAttribute(attributeId, message);
    }
    if (changed)
        OnChange(VT_CHANGE_FULL_REDRAW);
    return result;
}

std::uint32_t VTDataMask::CheckProprietarySize() const
{
    VTObjectServices* services = VTGetObjectServices();
    // Resizing a mask is allowed only while the layout manager is active; without services it is
    // refused.
    return services != nullptr && services->IsLayoutManagerActive() ? VT_RESULT_SECOND_STAGE : VT_RESULT_OTHER_ERROR;
}

std::uint32_t VTDataMask::ChangeProprietarySize(std::uint16_t width, std::uint16_t height, std::uint8_t pane)
{
    VTObjectPool* pool = GetPool();
    // The condition is tested again because the layout manager may have stopped being active since
    // the first stage.
    if (pool == nullptr || CheckProprietarySize() != VT_RESULT_SECOND_STAGE)
        return VT_RESULT_OTHER_ERROR;
    // The pane sets are keyed by size: out before the change, in after it.
    pool->GetPanes().RemoveObject(*this);
    // A zero in either dimension means a reset: 0 × 200 restores the standard size, clears the
    // resized mark and leaves the mask out of the panes.
    if (width != 0 && height != 0) {
        ChangeSize(width, height);
        m_resized = 1;
        // With kPaneRemove the mask takes its new size but stays out of the pane sets it was just
        // removed from.
        if (pane != kPaneRemove)
            pool->GetPanes().AddObject(*this);
        m_pane = pane <= kPaneRemove ? pane : 0;
    } else {
        ChangeSize(kSize, kSize);
        m_resized = 0;
        m_pane = 0;
    }
    // Told last, when size and pane membership are both settled, and after a reset too.
    if (VTObjectServices* services = VTGetObjectServices())
        services->OnMaskSizeChanged(GetPoolId(), GetObjectId());
    return 0;
}

// Serves both stages. The first only compares the object type in byte 1 with this mask's and
// defers; the second makes the change and fills in the answer.
std::uint32_t VTDataMask::SoftKeyMaskCommand(const VTMessage& message, bool firstStage)
{
    const bool typeMatches = message.GetUCHAR(1) == GetType();
    if (firstStage)
        return typeMatches ? VT_RESULT_DEFER : VT_RESULT_OTHER_ERROR;
    // Must be read before the answer is written: the id starts at byte 4, and the 16-bit write at
    // offset 3 covers bytes 3 and 4. The type in byte 1 is overwritten as well, so it was compared
    // earlier.
    const std::uint16_t softKeyMaskId = message.GetUSHRT(4);
    const std::uint32_t result = typeMatches ? ChangeSoftKeyMask(softKeyMaskId) : VT_RESULT_OTHER_ERROR;
    // The server answers on this same message: mask id, then soft key mask.
    auto& response = const_cast<VTMessage&>(message);
    response.SetUSHRT(1, GetObjectId());
    response.SetUSHRT(3, softKeyMaskId);
    return result | VT_RESULT_RESPOND;
}

std::uint32_t VTDataMask::PreProcessMessage(const VTMessage& message)
{
    switch (message.GetCommand()) {
    case VT_FUNC_CHANGE_SOFT_KEY_MASK:
        return SoftKeyMaskCommand(message, true);
    case VT_FUNC_CHANGE_SIZE:
        // Only masks in a proprietary pool handle a size change here; for others the command goes
        // on to the parent class.
        if (IsProprietary())
            return CheckProprietarySize();
        break;
    default:
        break;
    }
    return VTParent::PreProcessMessage(message);
}

std::uint32_t VTDataMask::ProcessMessage(const VTMessage& message)
{
    switch (message.GetCommand()) {
    case VT_FUNC_CHANGE_SOFT_KEY_MASK:
        return SoftKeyMaskCommand(message, false);
    case VT_FUNC_CHANGE_SIZE:
        if (IsProprietary())
            return ChangeProprietarySize(message.GetUSHRT(3), message.GetUSHRT(5), message.GetUCHAR(7));
        break;
    default:
        break;
    }
    return VTParent::ProcessMessage(message);
}

// Checks the new mask before touching anything, so an unknown id leaves the current mask in place.
// The event and OnShow follow even when the same mask is set again.
std::uint32_t VTDataMask::ChangeSoftKeyMask(std::uint16_t softKeyMaskId)
{
    VTObjectPool* pool = GetPool();
    if (pool == nullptr)
        return VT_RESULT_OTHER_ERROR;
    VTParent* softKeyMask = nullptr;
    if (softKeyMaskId != kNoId) {
        softKeyMask = dynamic_cast<VTParent*>(pool->GetSoftKeyMask(softKeyMaskId));
        if (softKeyMask == nullptr)
            return VT_RESULT_INVALID_ATTRIBUTE;
    }
    // Past the lookup above, a null pointer can only mean kNoId. Removing the soft key mask
    // therefore runs this block even when none was set.
    if (softKeyMaskId != m_softKeyMaskId || softKeyMask == nullptr) {
        OnChange(VT_CHANGE_FULL_REDRAW);
        pool->SetActivityState(0);
        // GetSoftKeyMask looks up the current id, so the old mask must be told it is hidden before
        // the id is replaced.
        if (auto* old = dynamic_cast<VTSoftKeyMask*>(GetSoftKeyMask()))
            old->OnHide(false);
        m_softKeyMaskId = softKeyMaskId;
    }
    OnEvent(VT_EVENT_ON_CHANGE_SOFT_KEY_MASK);
    if (auto* shown = dynamic_cast<VTSoftKeyMask*>(softKeyMask))
        shown->OnShow(false);
    // A missing child is reported, but the change has already taken effect and is not undone.
    return softKeyMask == nullptr || softKeyMask->AllChildrenExist() ? 0 : VT_RESULT_BAD_REFERENCE;
}

std::uint32_t VTDataMask::AssignShortcut(std::uint16_t objectId, std::uint8_t letter)
{
    VTObjectPool* pool = GetPool();
    if (pool == nullptr)
        return VT_RESULT_OTHER_ERROR;
    // Both tests run before returning, so an unknown object and a bad letter are reported
    // together.
    std::uint32_t result = 0;
    if (objectId != kNoId && pool->GetDisplayableObject(objectId) == nullptr)
        result = VT_RESULT_BAD_REFERENCE;
    if (letter < 'A' || letter > 'J')
        result |= VT_RESULT_OTHER_ERROR;
    if (result != 0)
        return result;
    std::int32_t x = 0;
    std::int32_t y = 0;
    // Existing in the pool is not enough: the object must be found on this mask or its soft key
    // mask. For kNoId both lookups are skipped, and it is stored at position 0, 0.
    if (objectId != kNoId && !FindObjectPosition(objectId, x, y))
        return VT_RESULT_OTHER_ERROR;
    m_assigned.SetShortCut(static_cast<char>(letter), VTPoolObjRef(GetPoolId(), objectId), x, y);
    VTObjectServices* services = VTGetObjectServices();
    if (services != nullptr && services->IsLayoutManagerActive())
        services->RefreshLayout();
    return 0;
}

// Fills letters in order of precedence: assigned shortcuts, then regions of the layout, then the
// mask's own soft keys. A later source takes only letters still free. The returned reference is to
// a member that the next call overwrites.
const VTShortCutSet& VTDataMask::BuildShortcutSet()
{
    // Starting from the assigned set discards automatic letters from the previous call.
    m_automatic = m_assigned;
    VTParent* softKeyMask = GetSoftKeyMask();
    VTObjectPool* pool = GetPool();
    if (softKeyMask == nullptr || pool == nullptr)
        return m_automatic;
    VTObjectServices* services = VTGetObjectServices();
    if (softKeyMask->HasShortcutFlag() && services != nullptr) {
        std::vector<VTShortcutRegion> regions;
        services->GetShortcutRegions(regions);
        for (const VTShortcutRegion& region : regions) {
            if (region.id < kFirstShortcutRegion || region.id > kLastShortcutRegion || region.shown.IsNull())
                continue;
            // The object shown in a region may belong to another pool, so its own pool is asked
            // whether it still exists.
            VTObjectPool* shownPool = services->GetObjectPool(region.shown.GetPoolId());
            if (shownPool == nullptr || shownPool->FindObject(region.shown.GetObjectId()) == nullptr)
                continue;
            // Region 33 gives 5, letter A, and 37 gives 9, letter E. Region 38 gives 10, so the
            // second formula applies and yields 0, letter F. Region 43 yields 5 and gets A only if
            // no earlier entry has taken it.
            std::uint32_t index = region.id - 28;
            if (index >= 10)
                index = region.id - 38;
            if (index >= 10 || m_automatic.IsShortCutUsed(kShortcutLetters[index]))
                continue;
            m_automatic.SetShortCut(kShortcutLetters[index], region.shown, region.rect.GetX(), region.rect.GetY());
        }
    }
    const auto& keys = softKeyMask->GetChildren();
    // Only the first ten children can have a letter. The index is the child's position, so a
    // missing key leaves its letter free and does not shift the keys after it.
    for (std::uint32_t i = 0; i < keys.size() && i < 10; ++i) {
        VTObject* key = pool->GetKey(keys[i].objectId);
        if (key == nullptr || m_automatic.IsShortCutUsed(kShortcutLetters[i]))
            continue;
        // Child 6, for example, has letter B and lies in the left column at x = 640, y = (6 % 5) ×
        // 80 = 80.
        const std::int32_t x = i < kKeysPerColumn ? kRightColumnX : kLeftColumnX;
        const std::int32_t y = static_cast<std::int32_t>(i % kKeysPerColumn) * kKeySize;
        m_automatic.SetShortCut(kShortcutLetters[i], VTPoolObjRef(GetPoolId(), key->GetObjectId()), x, y);
    }
    return m_automatic;
}

// Writes the records that restore what the mask's own record does not hold: assigned shortcuts and
// a changed size. The buffer must have room for GetVTPCommandsSize bytes.
std::uint32_t VTDataMask::WriteVTPCommands(std::uint8_t* buffer)
{
    std::uint32_t written = VTParent::WriteVTPCommands(buffer);
    VTObjectPool* pool = GetPool();
    const std::uint16_t id = GetObjectId();
    for (std::uint32_t i = 0; i < VTShortCutSet::kLetters && pool != nullptr; ++i) {
        VTPoolObjRef object;
        std::int32_t x = 0;
        std::int32_t y = 0;
        m_assigned.GetShortCut(i, object, x, y);
        const VTObject* target = object.IsNull() ? nullptr : pool->FindObject(object.GetObjectId());
        // Shortcuts whose object is gone, or is a Key, are not written. GetVTPCommandsSize applies
        // the same test and has to be changed together with this one.
        if (target == nullptr || target->GetType() == VT_TYPE_KEY)
            continue;
        const std::uint16_t objectId = object.GetObjectId();
        // Ids go low byte first: 0x1234 becomes 0x34, 0x12. The index i counts from A here, unlike
        // the column order of kShortcutLetters.
        const std::uint8_t message[8] = {VT_FUNC_CHANGE_ATTRIBUTE,
                                         static_cast<std::uint8_t>(id),
                                         static_cast<std::uint8_t>(id >> 8),
                                         kAttributeShortcut,
                                         static_cast<std::uint8_t>('A' + i),
                                         static_cast<std::uint8_t>(objectId),
                                         static_cast<std::uint8_t>(objectId >> 8),
                                         0xFF};
        WriteVTPRecord(buffer + written, message);
        written += kVTPRecordSize;
    }
    if (m_resized != 0) {
        // Width and height stand at bytes 3 and 5, where ProcessMessage reads them.
        const std::uint8_t message[8] = {VT_FUNC_CHANGE_SIZE,
                                         static_cast<std::uint8_t>(id),
                                         static_cast<std::uint8_t>(id >> 8),
                                         static_cast<std::uint8_t>(GetWidth()),
                                         static_cast<std::uint8_t>(GetWidth() >> 8),
                                         static_cast<std::uint8_t>(GetHeight()),
                                         static_cast<std::uint8_t>(GetHeight() >> 8),
                                         0xFF};
        WriteVTPRecord(buffer + written, message);
        written += kVTPRecordSize;
    }
    return written;
}

// Two assigned objects that are not keys and a changed size add 3 × 12 = 36 bytes to the parent's
// size.
std::uint32_t VTDataMask::GetVTPCommandsSize() const
{
    std::uint32_t size = VTParent::GetVTPCommandsSize();
    VTObjectPool* pool = GetPool();
    for (std::uint32_t i = 0; i < VTShortCutSet::kLetters && pool != nullptr; ++i) {
        VTPoolObjRef object;
        std::int32_t x = 0;
        std::int32_t y = 0;
        m_assigned.GetShortCut(i, object, x, y);
        const VTObject* target = object.IsNull() ? nullptr : pool->FindObject(object.GetObjectId());
        if (target != nullptr && target->GetType() != VT_TYPE_KEY)
            size += kVTPRecordSize;
    }
    return size + (m_resized != 0 ? kVTPRecordSize : 0);
}

bool VTDataMask::FindObjectPosition(std::uint16_t objectId, std::int32_t& x, std::int32_t& y)
{
    if (VTParent::FindObjectPosition(objectId, x, y))
        return true;
    // Objects not found on the mask itself are looked for among the soft keys, starting from x =
    // 640. Separate variables are used so that a failed search there does not alter the caller's x
    // and y.
    VTParent* softKeyMask = GetSoftKeyMask();
    std::int32_t keyX = kSoftKeyMaskX;
    std::int32_t keyY = 0;
    if (softKeyMask == nullptr || !softKeyMask->FindObjectPosition(objectId, keyX, keyY))
        return false;
    x = keyX;
    y = keyY;
    return true;
}

bool VTDataMask::UsesObject(std::uint16_t objectId) const
{
    // kNoId stands for no soft key mask, so without the first test a search for it would match a
    // mask that has none.
    return objectId != kNoId && objectId == m_softKeyMaskId;
}

std::uint32_t VTDataMask::CheckSoftKeyMask()
{
    VTObjectPool* pool = GetPool();
    // Having no soft key mask is valid. An id that cannot be resolved fails even without a pool,
    // though the error can then not be recorded.
    if (m_softKeyMaskId == kNoId || (pool != nullptr && pool->GetSoftKeyMask(m_softKeyMaskId) != nullptr))
        return 0;
    if (pool != nullptr)
        pool->AddError(GetObjectId(), GetType(), kErrorSoftKeyMask);
    return VT_RESULT_BAD_REFERENCE;
}

std::uint32_t VTDataMask::CheckReferences() { return CheckSoftKeyMask(); }

std::uint64_t VTDataMask::GetAllowedChildTypes() const
{
    std::uint64_t mask = VTTypeBit(0) | VTTypeBit(3) | VTTypeBits(6, 20) | VTTypeBit(27) | VTTypeBits(31, 33);
    // Type 1 is the data mask in ISO 11783-6, so in a proprietary pool one mask may contain
    // another.
    if (IsProprietary())
        mask |= VTTypeBit(1);
    return mask;
}

void VTDataMask::Render(const VTRect& clip, VTScreenItemList& list, std::int32_t x, std::int32_t y,
                        bool selectableContext)
{
    VTParent::Render(clip, list, x, y, selectableContext);
    if (VTParent* softKeyMask = GetSoftKeyMask()) {
        // The soft keys lie outside the mask area, so they get a clip of their own instead of the
        // caller's. For x = 160 it spans 640 to 800.
        const VTRect keys(x + kSoftKeyMaskOffset, y, kSoftKeyMaskWidth, kSoftKeyMaskHeight);
        softKeyMask->Render(keys, list, keys.GetX(), keys.GetY(), selectableContext);
    }
}

// --- VTAlarmMask ---

std::uint32_t VTAlarmMask::Parse(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    // Passing m_signal selects the longer head. Emit does the same, and GetSerializedSize adds 2
    // for the priority and signal bytes.
    const std::uint32_t result = ParseHead(cursor, remaining, &m_signal);
    return result != 0 ? result : ParseLists(cursor, remaining);
}

std::uint32_t VTAlarmMask::GetSerializedSize() const { return VTDataMask::GetSerializedSize() + 2; }

std::uint32_t VTAlarmMask::Emit(std::uint8_t* buffer) { return EmitRecord(buffer, &m_signal); }

std::uint32_t VTAlarmMask::CheckAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    switch (attributeId) {
    case kAttributePriority:
        // Priority runs from 0 to 2 and the signal from 0 to 3, the limits that SetAttribute and
        // CheckReferences also use.
        return CheckByteBound(m_priority, message.GetUCHAR(4), 2);
    case kAttributeSignal:
        return CheckByteBound(m_signal, message.GetUCHAR(4), 3);
    default:
        return VTDataMask::CheckAttribute(attributeId, message);
    }
}

std::uint32_t VTAlarmMask::SetAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    bool changed = false;
    switch (attributeId) {
    case kAttributePriority: {
        const std::uint32_t result = SetByteBound(m_priority, message.GetUCHAR(4), 2, changed);
        if (changed)
            OnChange(VT_CHANGE_FULL_REDRAW);
        return result;
    }
    case kAttributeSignal:
        // Unlike the priority, a new signal requests no redraw.
        return SetByteBound(m_signal, message.GetUCHAR(4), 3, changed);
    default:
        return VTDataMask::SetAttribute(attributeId, message);
    }
}

std::uint32_t VTAlarmMask::PreProcessMessage(const VTMessage& message)
{
    if (message.GetCommand() == VT_FUNC_CHANGE_PRIORITY)
        return CheckChangePriority(message.GetUCHAR(3));
    return VTDataMask::PreProcessMessage(message);
}

std::uint32_t VTAlarmMask::ProcessMessage(const VTMessage& message)
{
    if (message.GetCommand() == VT_FUNC_CHANGE_PRIORITY)
        return ChangePriority(message.GetUCHAR(3));
    return VTDataMask::ProcessMessage(message);
}

std::uint32_t VTAlarmMask::CheckChangePriority(std::uint8_t priority)
{
    // An invalid priority is answered at once, and the second stage still
    // raises the event.
    return priority > 2 ? VT_RESULT_SECOND_STAGE | VT_RESULT_INVALID_VALUE : VT_RESULT_SECOND_STAGE;
}

std::uint32_t VTAlarmMask::ChangePriority(std::uint8_t priority)
{
    bool changed = false;
    const std::uint32_t result = SetByteBound(m_priority, priority, 2, changed);
    if (changed)
        OnChange(VT_CHANGE_FULL_REDRAW);
    // Raised whether the priority changed, stayed the same or was refused, which is why the first
    // stage lets an invalid value through to here.
    OnEvent(VT_EVENT_ON_CHANGE_PRIORITY);
    return result;
}

std::uint32_t VTAlarmMask::CheckReferences()
{
    std::uint32_t result = CheckSoftKeyMask();
    VTObjectPool* pool = GetPool();
    // Records one error and marks the result without returning, so a single check can report a bad
    // priority, a bad signal and missing children together.
    auto fail = [&](std::uint8_t code) {
        if (pool != nullptr)
            pool->AddError(GetObjectId(), VT_TYPE_ALARM_MASK, code);
        result |= VT_RESULT_INVALID_VALUE;
    };
    if (m_priority > 2)
        fail(kErrorPriority);
    if (m_signal > 3)
        fail(kErrorSignal);
    // An alarm mask without children is accepted only in a proprietary pool.
    if (GetChildren().empty() && !IsProprietary())
        fail(kErrorNoChildren);
    return result;
}

std::uint64_t VTAlarmMask::GetAllowedChildTypes() const
{
    // Outside a proprietary pool the range starts at 11, which leaves out types 6 to 10, the
    // button and input fields of ISO 11783-6.
    const std::uint64_t fields = IsProprietary() ? VTTypeBits(6, 20) : VTTypeBits(11, 20);
    return VTTypeBit(0) | VTTypeBit(3) | fields | VTTypeBit(27) | VTTypeBits(31, 33);
}
