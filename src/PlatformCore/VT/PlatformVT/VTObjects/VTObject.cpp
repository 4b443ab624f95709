/*
 * Gives pool objects their shared behaviour in layers: attribute changes, record reading and value
 * checks at the bottom, then macros bound to events, then size, colour and screen items, then
 * positioned children. A command first passes PreProcessMessage, which only judges it, and then
 * ProcessMessage, which changes the object, asks for a repaint through OnChange and raises an
 * event through OnEvent. Each layer hands a command it does not know to the layer below. Children
 * are held as ids and looked up in the pool at each use, so they may be missing. Walk counters and
 * macro state are kept per thread.
 */
#include "VTObjects/VTObject.hpp"

#include <algorithm>
#include <cstring>
#include <deque>

#include "MessageLibrary/VTMessage.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "VTCommon/VTMetrics.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTScreenItem.hpp"

namespace {

// Indexed by the object type number, so the order has to follow those numbers. The assertion below
// catches a wrong count but not a wrong order.
constexpr const char* kAbbreviations[] = {"WS", "DM", "AM", "CO", "SM", "SK", "BU", "IB", "IS", "IN", "IL", "OS",
                                          "ON", "LI", "RE", "EL", "PO", "OM", "BG", "AB", "PG", "NV", "SV", "FA",
                                          "LA", "FL", "IA", "OP", "MA", "AF", "AI", "F2", "I2", "AP"};
static_assert(sizeof(kAbbreviations) / sizeof(kAbbreviations[0]) == VT_TYPE_NONE);

void WriteU16(std::uint8_t* at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

// Puts the pool in the upper half: pool 2 and object 5 give 0x00020005. Equal object ids in
// different pools therefore stay distinct.
std::uint32_t Pack(std::uint16_t poolId, std::uint16_t objectId)
{
    return (std::uint32_t{poolId} << 16) | objectId;
}

// An accepted pool nests at most 499 deep, but object pointers can be
// changed into a cycle at run time, and a rejected pool may hold one. A pool
// may also name one parent many times over at every level (an acyclic graph
// whose paths multiply): one walk visits at most a fixed number of objects,
// far more than a screen can show.
constexpr std::uint32_t kMaxWalkVisits = 1u << 16;
// Nesting counts the guards alive now, visits those created since the outermost one.
thread_local std::uint32_t t_nesting = 0;
thread_local std::uint32_t t_visits = 0;

// --- Macros run on events ---
//
// One chain of macro references is run per outermost event: a reference runs
// at most once in it, and macros raised while a macro runs are queued and run
// after it, first in first out.
struct ChildMacro {
    // The pool and the id are kept, not the macro, because the macro may be replaced while it
    // waits. The chain already includes the reference that queued it. The pool has to outlive the
    // outermost event.
    VTObjectPool* pool;
    std::uint8_t macroId;
    std::vector<const VTMacroRef*> chain;
};

// While idle is false an event is being handled on this thread, and further events only queue. The
// chain is that of the macro running now.
struct MacroState {
    bool idle = true;
    std::vector<const VTMacroRef*> chain;
    std::deque<ChildMacro> pending;
};

// The chain belongs to the event being handled, and the terminal's stages
// handle events on threads of their own (the auxiliary controls' under their
// own lock): each thread keeps its own.
MacroState& Macros()
{
    thread_local MacroState state;
    return state;
}

bool InChain(const std::vector<const VTMacroRef*>& chain, const VTMacroRef* ref)
{
    // Compares addresses, so it is the binding that may run once, not the macro: two bindings to
    // one macro count as two.
    return std::find(chain.begin(), chain.end(), ref) != chain.end();
}

} // namespace

const char* VTObjectTypeAbbreviation(std::uint32_t type)
{
    return type < VT_TYPE_NONE ? kAbbreviations[type] : "XX";
}

VTWalkGuard::VTWalkGuard()
{
    // The outermost guard starts a new walk and resets the visits. For a parent with two child
    // parents, the visits reach 3 while the nesting stays at 2 or below.
    if (t_nesting++ == 0)
        t_visits = 0;
    ++t_visits;
}

// Visits are not taken back, so that siblings add up over the walk.
VTWalkGuard::~VTWalkGuard() { --t_nesting; }

// Both limits are inclusive: visit 65536 still passes and the next one is refused. Callers must
// test this before they descend.
bool VTWalkGuard::TooDeep() const { return t_nesting > kVTGraphPathSize || t_visits > kMaxWalkVisits; }

bool VTGraphPath::Holds(std::uint32_t packed) const
{
    // Entries from depth on are left over from branches already walked and must not match. The
    // minimum keeps the search inside the array.
    const std::uint32_t used = std::min<std::uint32_t>(depth, kVTGraphPathSize);
    return std::find(entries.begin(), entries.begin() + used, packed) != entries.begin() + used;
}

void VTMacroResetStateForTest()
{
    // Resets the state of the calling thread only.
    Macros() = MacroState{};
}

// --- VTObject ---

std::uint32_t VTObject::CheckAttribute(std::uint8_t, const VTMessage&) { return VT_RESULT_INVALID_ATTRIBUTE; }
std::uint32_t VTObject::SetAttribute(std::uint8_t, const VTMessage&) { return VT_RESULT_INVALID_ATTRIBUTE; }

std::uint32_t VTObject::PreProcessMessage(const VTMessage& message)
{
    if (message.GetCommand() != VT_FUNC_CHANGE_ATTRIBUTE)
        return VT_RESULT_OTHER_ERROR;
    const std::uint32_t result = CheckAttribute(message.GetUCHAR(3), message);
    // A result of 0 means that the value would not change. It still goes on to the second stage,
    // which raises the event for an unchanged value as well.
    return result != 0 ? result : VT_RESULT_SECOND_STAGE;
}

std::uint32_t VTObject::ProcessMessage(const VTMessage& message)
{
    if (message.GetCommand() != VT_FUNC_CHANGE_ATTRIBUTE)
        return VT_RESULT_OTHER_ERROR;
    const std::uint32_t result = SetAttribute(message.GetUCHAR(3), message);
    // A rejected attribute raises no event, so its macros do not run.
    if (result == 0 || result == VT_RESULT_RESPOND)
        OnEvent(VT_EVENT_ON_CHANGE_ATTRIBUTE);
    return result;
}

std::uint32_t VTObject::Emit(std::uint8_t*) { return 0; }
std::uint32_t VTObject::WriteVTPCommands(std::uint8_t*) { return 0; }
std::uint32_t VTObject::Parse(const std::uint8_t*&, std::uint32_t&) { return 0; }

// Turns a change into a repaint request. Only the first matching branch runs, in the order
// repaint, users, new area, old area; a caller that needs both the old and the new area must call
// twice, as ChangeSize does. Nothing is requested while the pool is in transfer, or when the
// services find nothing on screen affected.
void VTObject::OnChange(std::uint32_t flags)
{
    VTObjectServices* services = VTGetObjectServices();
    if (m_pool == nullptr || m_pool->IsInTransfer() || services == nullptr)
        return;
    if ((flags & (VT_CHANGE_REPAINT | VT_CHANGE_FULL_REDRAW)) != 0) {
        services->Invalidate(flags);
        return;
    }
    const VTPoolObjRef self(GetPoolId(), m_objectId);
    bool affected = false;
    if ((flags & VT_CHANGE_USERS) != 0) {
        affected = services->InvalidateUsersOf(self);
    } else if ((flags & VT_CHANGE_NEW_AREA) != 0) {
        affected = IsDisplayable() && services->IsObjectShown(self);
        // Its items are laid out again: what they cover then is painted too,
        // or a pointer given a taller target, say, leaves the part below its
        // old one's area unpainted.
        if (affected)
            services->InvalidateNewItemsOf(self);
    } else if ((flags & VT_CHANGE_OLD_AREA) != 0) {
        affected = IsDisplayable() && services->InvalidateItemsOf(self);
    }
    if (affected)
        services->Invalidate(flags);
}

std::uint32_t VTObject::SendMessage(VTMessage& message)
{
    // The second test stops an object that is its own pool from calling itself without end. The
    // pool's own result is not passed on.
    if (m_pool != nullptr && m_pool != this)
        m_pool->SendMessage(message);
    return 0;
}

// Bit n of allowed stands for type n, so type 3 needs the bit of value 8. Both tests run, and
// their errors are combined. This level only looks at the path; VTParent puts itself on it.
std::uint32_t VTObject::CheckGraph(VTGraphPath& path, std::uint64_t allowed)
{
    std::uint32_t result = 0;
    const std::uint8_t type = GetType();
    // The range is tested first because shifting a 64-bit value by 64 or more is undefined.
    if (type >= 64 || ((allowed >> type) & 1) == 0) {
        DebugPrintf("Invalid Object Child Type id:%d type=%d\n", m_objectId, type);
        result = VT_RESULT_INVALID_ATTRIBUTE;
    }
    if (path.Holds(GetPoolObjRef())) {
        DebugPrintf("Circular Dependency id:%d type=%d\n", m_objectId, type);
        if (m_pool != nullptr)
            m_pool->AddError(m_objectId, type, 2);
        result |= VT_RESULT_CIRCULAR;
    }
    return result;
}

std::uint32_t VTObject::GetPoolObjRef() const { return Pack(GetPoolId(), m_objectId); }

std::uint16_t VTObject::GetPoolId() const { return m_pool != nullptr ? m_pool->GetObjectId() : kNoId; }

std::uint32_t VTObject::ReadBytes(const std::uint8_t*& cursor, std::uint32_t& remaining, void* destination,
                                  std::uint32_t n)
{
    // All or nothing: with 3 bytes left and 4 asked for, nothing is copied and the cursor stays.
    // Setting remaining to 0 makes later reads of the same record fail too, instead of picking up
    // bytes at the wrong place.
    if (cursor == nullptr || destination == nullptr || remaining < n) {
        remaining = 0;
        return VT_RESULT_NO_MEMORY;
    }
    std::memcpy(destination, cursor, n);
    cursor += n;
    remaining -= n;
    return 0;
}

// Type 0 allows colours 0 and 1, type 1 allows 0 to 15, and other types allow the whole byte.
bool VTObject::ColourFitsDepth(std::uint8_t colour)
{
    switch (VTMetricsGetGraphicType()) {
    case 0:
        return colour <= 1;
    case 1:
        return colour <= 15;
    default:
        return true;
    }
}

// Three answers: 0 for no change, second stage for a change that may go ahead, and an error. The
// current value passes even if it does not fit the depth.
std::uint32_t VTObject::CheckColour(std::uint8_t current, std::uint8_t value)
{
    if (value == current)
        return 0;
    return ColourFitsDepth(value) ? VT_RESULT_SECOND_STAGE : VT_RESULT_INVALID_VALUE;
}

std::uint32_t VTObject::SetColour(std::uint8_t& field, std::uint8_t value, bool& changed)
{
    // Cleared first, so the caller may test it after each of the returns below.
    changed = false;
    if (value == field)
        return 0;
    if (!ColourFitsDepth(value))
        return VT_RESULT_INVALID_VALUE;
    field = value;
    changed = true;
    return 0;
}

std::uint32_t VTObject::CheckObjectReference(std::uint16_t current, std::uint16_t value, std::uint8_t type,
                                             bool allowNone) const
{
    // Equality is tested before the lookup, so repeating a reference is accepted even if its
    // object has gone.
    if (value == current)
        return 0;
    // If none is not allowed, kNoId falls through to the lookup like another id.
    if (value == kNoId && allowNone)
        return VT_RESULT_SECOND_STAGE;
    if (m_pool == nullptr || m_pool->GetObject(value, type) == nullptr)
        return VT_RESULT_INVALID_VALUE;
    return VT_RESULT_SECOND_STAGE;
}

std::uint32_t VTObject::SetObjectReference(std::uint16_t& field, std::uint16_t value, std::uint8_t type,
                                           bool allowNone, bool& changed) const
{
    changed = false;
    const std::uint32_t check = CheckObjectReference(field, value, type, allowNone);
    // Only the second stage answer means that there is something to store. Both 0 and an error go
    // back as they are, with changed still false.
    if (check != VT_RESULT_SECOND_STAGE)
        return check;
    field = value;
    changed = true;
    return 0;
}

std::uint32_t VTObject::CheckByteBound(std::uint8_t current, std::uint8_t value, std::uint8_t bound)
{
    if (value == current)
        return 0;
    // The bound itself is allowed: with a bound of 3, 3 passes and 4 is refused.
    return value > bound ? VT_RESULT_INVALID_VALUE : VT_RESULT_SECOND_STAGE;
}

std::uint32_t VTObject::SetByteBound(std::uint8_t& field, std::uint8_t value, std::uint8_t bound, bool& changed)
{
    changed = false;
    if (value == field)
        return 0;
    if (value > bound)
        return VT_RESULT_INVALID_VALUE;
    field = value;
    changed = true;
    return 0;
}

std::uint32_t VTObject::SetWordBound(std::uint16_t& field, std::uint16_t value, std::uint16_t bound, bool& changed)
{
    changed = false;
    if (value == field)
        return 0;
    if (value > bound)
        return VT_RESULT_INVALID_VALUE;
    field = value;
    changed = true;
    return 0;
}

// Compares and copies raw bytes, so n must not exceed either block. Padding bytes that differ
// count as a change.
std::uint32_t VTObject::SetBlock(void* field, const void* value, std::uint32_t n, bool& changed)
{
    changed = std::memcmp(field, value, n) != 0;
    if (changed)
        std::memcpy(field, value, n);
    return 0;
}

// --- VTObjectWithMacros ---

VTObjectWithMacros::VTObjectWithMacros(const VTObjectWithMacros& other) : VTObject(other)
{
    *this = other;
}

// The references are owned through unique pointers, so each one is copied into a new object. The
// copies have addresses of their own and count as new bindings in a macro chain.
VTObjectWithMacros& VTObjectWithMacros::operator=(const VTObjectWithMacros& other)
{
    if (this == &other)
        return *this;
    VTObject::operator=(other);
    m_macroCount = other.m_macroCount;
    m_macros.clear();
    for (const auto& ref : other.m_macros)
        m_macros.push_back(std::make_unique<VTMacroRef>(*ref));
    return *this;
}

// Writes the pairs without their count, which the caller has to write before them. The buffer
// needs two bytes for each reference.
std::uint32_t VTObjectWithMacros::EmitMacros(std::uint8_t* buffer) const
{
    std::uint32_t written = 0;
    for (const auto& ref : m_macros) {
        buffer[written++] = ref->eventId;
        buffer[written++] = ref->macroId;
    }
    return written;
}

std::uint32_t VTObjectWithMacros::Emit(std::uint8_t* buffer) { return EmitMacros(buffer); }

// One byte for the count and two for each declared macro: 3 macros give 7. The declared count may
// exceed the list after a cut record.
std::uint32_t VTObjectWithMacros::GetSerializedSize() const { return std::uint32_t{m_macroCount} * 2 + 1; }

// Needs the count set beforehand and appends to the list without clearing it. A cut record keeps
// its complete pairs; an event id without its macro id is dropped.
std::uint32_t VTObjectWithMacros::ParseMacros(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    for (std::uint32_t i = 0; i < m_macroCount; ++i) {
        VTMacroRef ref;
        std::uint32_t result = ReadBytes(cursor, remaining, &ref.eventId, 1);
        if (result == 0)
            result = ReadBytes(cursor, remaining, &ref.macroId, 1);
        if (result != 0)
            return result;
        m_macros.push_back(std::make_unique<VTMacroRef>(ref));
    }
    return 0;
}

std::uint8_t VTObjectWithMacros::AddMacro(std::uint8_t eventId, std::uint8_t macroId)
{
    m_macros.push_back(std::make_unique<VTMacroRef>(VTMacroRef{eventId, macroId}));
    return ++m_macroCount;
}

// An object without macros passes even when it has no pool.
std::uint32_t VTObjectWithMacros::CheckMacros() const
{
    VTObjectPool* pool = GetPool();
    for (const auto& ref : m_macros)
        if (pool == nullptr || pool->GetMacro(ref->macroId) == nullptr)
            return VT_RESULT_INVALID_ATTRIBUTE;
    return 0;
}

std::uint32_t VTObjectWithMacros::CheckGraph(VTGraphPath& path, std::uint64_t allowed)
{
    return CheckMacros() | VTObject::CheckGraph(path, allowed);
}

// The outermost event runs its matching macros at once. Events raised by their commands find idle
// false and only queue their macros, with the chain that led there. If a macro bound to a size
// change resizes its own object, the nested event finds the same reference in the chain and drops
// it, so the loop ends.
void VTObjectWithMacros::OnEvent(std::uint8_t eventId)
{
    MacroState& state = Macros();
    VTObjectPool* pool = GetPool();
    const bool outermost = state.idle;
    if (outermost) {
        state.chain.clear();
        state.pending.clear();
        state.idle = false;
    }
    // By index: a running macro may bind further macros to this object.
    for (std::size_t i = 0; i < m_macros.size(); ++i) {
        // The list holds pointers to the references, so this one stays valid when the list grows
        // during Execute.
        const VTMacroRef* ref = m_macros[i].get();
        if (ref->eventId != eventId || pool == nullptr)
            continue;
        if (pool->GetMacro(ref->macroId) == nullptr || InChain(state.chain, ref))
            continue;
        // A copy for each reference: two macros bound to the same event start from the same chain
        // and do not block each other.
        std::vector<const VTMacroRef*> chain = state.chain;
        chain.push_back(ref);
        if (outermost) {
            std::vector<const VTMacroRef*> saved = std::move(state.chain);
            state.chain = std::move(chain);
            // Looked up again: the macro may have been replaced meanwhile.
            if (VTMacro* macro = pool->GetMacro(ref->macroId))
                macro->Execute();
            // Put back so that the next matching macro does not inherit this one's chain.
            state.chain = std::move(saved);
        } else {
            state.pending.push_back(ChildMacro{pool, ref->macroId, std::move(chain)});
        }
    }
    if (!outermost)
        return;
    // Idle is still false here, so events raised by queued macros join the end of the same queue.
    // It runs dry because each chain grows by one reference and cannot hold one twice.
    while (!state.pending.empty()) {
        ChildMacro entry = std::move(state.pending.front());
        state.pending.pop_front();
        state.chain = std::move(entry.chain);
        // Looked up only at its turn; a macro that has gone meanwhile is skipped.
        if (VTMacro* macro = entry.pool->GetMacro(entry.macroId))
            macro->Execute();
    }
    state.chain.clear();
    state.idle = true;
}

// --- VTDisplayable ---

std::uint32_t VTDisplayable::CheckAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    if (attributeId == VT_ATTR_LABEL_VARIABLE)
        return CheckLabelVariable(message.GetUSHRT(4));
    return VTObjectWithMacros::CheckAttribute(attributeId, message);
}

std::uint32_t VTDisplayable::SetAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    if (attributeId == VT_ATTR_LABEL_VARIABLE)
        return SetLabelVariable(message.GetUSHRT(4));
    return VTObjectWithMacros::SetAttribute(attributeId, message);
}

std::uint32_t VTDisplayable::PreProcessMessage(const VTMessage& message)
{
    switch (message.GetCommand()) {
    case VT_FUNC_CHANGE_BACKGROUND_COLOUR:
        return CheckBackgroundColour(message.GetUCHAR(3));
    case VT_FUNC_CHANGE_SIZE:
        return CheckSize(message.GetUSHRT(3), message.GetUSHRT(5));
    default:
        return VTObjectWithMacros::PreProcessMessage(message);
    }
}

std::uint32_t VTDisplayable::ProcessMessage(const VTMessage& message)
{
    switch (message.GetCommand()) {
    case VT_FUNC_CHANGE_BACKGROUND_COLOUR:
        return SetBackgroundColour(message.GetUCHAR(3));
    case VT_FUNC_CHANGE_SIZE:
        return ChangeSize(message.GetUSHRT(3), message.GetUSHRT(5));
    default:
        return VTObjectWithMacros::ProcessMessage(message);
    }
}

std::uint32_t VTDisplayable::Emit(std::uint8_t* buffer)
{
    WriteU16(buffer, m_width);
    WriteU16(buffer + 2, m_height);
    return 4;
}

// Writes the label as a Change Attribute command: four bytes whose first gives the 8 command bytes
// that follow, then the command with its ids low byte first. An object without a label writes
// nothing.
std::uint32_t VTDisplayable::WriteVTPCommands(std::uint8_t* buffer)
{
    if (m_labelVariableId == kNoId)
        return 0;
    const std::uint8_t record[12] = {8,
                                     0,
                                     0,
                                     0,
                                     VT_FUNC_CHANGE_ATTRIBUTE,
                                     static_cast<std::uint8_t>(GetObjectId()),
                                     static_cast<std::uint8_t>(GetObjectId() >> 8),
                                     VT_ATTR_LABEL_VARIABLE,
                                     static_cast<std::uint8_t>(m_labelVariableId),
                                     static_cast<std::uint8_t>(m_labelVariableId >> 8),
                                     0xFF,
                                     0xFF};
    std::memcpy(buffer, record, sizeof record);
    return sizeof record;
}

// Has to agree with what WriteVTPCommands writes.
std::uint32_t VTDisplayable::GetVTPCommandsSize() const { return m_labelVariableId == kNoId ? 0 : 12; }

// The end of a search: VTParent has already added the offsets, so x and y hold this object's
// position and stay as they are.
bool VTDisplayable::FindObjectPosition(std::uint16_t objectId, std::int32_t&, std::int32_t&)
{
    return objectId == GetObjectId();
}

std::uint32_t VTDisplayable::CheckBackgroundColour(std::uint8_t colour)
{
    return ColourFitsDepth(colour) ? VT_RESULT_SECOND_STAGE : VT_RESULT_INVALID_VALUE;
}

std::uint32_t VTDisplayable::SetBackgroundColour(std::uint8_t colour)
{
    if (!ColourFitsDepth(colour))
        return VT_RESULT_INVALID_VALUE;
    // Only a real change is repainted, but the event below is raised for an unchanged colour too.
    // A colour that does not fit the depth raises none.
    if (colour != m_backgroundColour) {
        m_backgroundColour = colour;
        OnChange(VT_CHANGE_OLD_AREA);
    }
    OnEvent(VT_EVENT_ON_CHANGE_BACKGROUND_COLOUR);
    return 0;
}

std::uint32_t VTDisplayable::CheckSize(std::uint16_t, std::uint16_t) { return VT_RESULT_SECOND_STAGE; }

std::uint32_t VTDisplayable::ChangeSize(std::uint16_t width, std::uint16_t height)
{
    if (width != m_width || height != m_height) {
        // Must come before the new size is stored. When a width of 100 shrinks to 60, the strip of
        // 40 that is given up belongs only to the old area; the second call covers the new one.
        OnChange(VT_CHANGE_OLD_AREA);
        m_width = width;
        m_height = height;
        OnChange(VT_CHANGE_NEW_AREA);
    }
    OnEvent(VT_EVENT_ON_CHANGE_SIZE);
    return 0;
}

void VTDisplayable::SetSelected(bool selected)
{
    m_selected = selected ? 1 : 0;
    const std::uint8_t type = GetType();
    // Other types raise nothing from here. For these two the event follows each call, even if the
    // state stays the same.
    if (type == VT_TYPE_BUTTON || type == VT_TYPE_KEY)
        OnEvent(selected ? VT_EVENT_ON_INPUT_FIELD_SELECTION : VT_EVENT_ON_INPUT_FIELD_DESELECTION);
}

void VTDisplayable::Render(const VTRect& clip, VTScreenItemList& list, std::int32_t x, std::int32_t y,
                           bool selectableContext)
{
    if (clip.IsEmpty())
        return;
    AddScreenItem(clip, list, x, y, selectableContext, GetWidth(), GetHeight());
}

// Adds one entry for this object to the screen list, limited to what the clip leaves visible. The
// size comes as a parameter, so a caller may pass one other than the object's own.
void VTDisplayable::AddScreenItem(const VTRect& clip, VTScreenItemList& list, std::int32_t x, std::int32_t y,
                                  bool selectableContext, std::uint16_t width, std::uint16_t height)
{
    VTScreenItem item;
    item.SetReference(VTPoolObjRef(GetPoolId(), GetObjectId()));
    item.SetPosition(x, y);
    // Under an open drop-down neither flag is set here. Otherwise the selectable flag depends on
    // the object alone, while the cursor flag also needs a selectable context.
    if (!VTIsDropDownOpen()) {
        const bool selectable = IsSelectable();
        item.SetCursorFlag(selectableContext && selectable);
        item.SetSelectableFlag(selectable);
    }
    // Masks keep this rectangle, which has the size of the clip and not their own. Other objects
    // are cut: one 50 wide at x 90, with a clip that ends at 100, gets a width of 10.
    VTRect rect(x, y, clip.GetWidth(), clip.GetHeight());
    const std::uint8_t type = GetType();
    if (type != VT_TYPE_DATA_MASK && type != VT_TYPE_ALARM_MASK) {
        rect = VTRect(x, y, width, height);
        rect.Intersect(clip);
    }
    item.SetRect(rect);
    list.Add(item);
}

void VTDisplayable::AddDitherItem(const VTRect& rect, VTScreenItemList& list)
{
    VTScreenItem item;
    item.SetRect(rect);
    item.SetPosition(rect.GetX(), rect.GetY());
    item.SetDitherFlag(true);
    list.Add(item);
}

void VTDisplayable::AddBlendItem(const VTRect& rect, VTScreenItemList& list)
{
    VTScreenItem item;
    item.SetRect(rect);
    item.SetPosition(rect.GetX(), rect.GetY());
    item.SetBlendColour(8);
    list.Add(item);
}

VTObject* VTDisplayable::GetLabelVariable() const
{
    VTObjectPool* pool = GetPool();
    return pool != nullptr ? pool->GetStringVariable(m_labelVariableId) : nullptr;
}

// Unlike CheckObjectReference, this answers second stage for an unchanged id too and reports a
// missing variable as a bad reference.
std::uint32_t VTDisplayable::CheckLabelVariable(std::uint16_t id)
{
    if (id == kNoId)
        return VT_RESULT_SECOND_STAGE;
    VTObjectPool* pool = GetPool();
    return pool != nullptr && pool->GetStringVariable(id) != nullptr ? VT_RESULT_SECOND_STAGE
                                                                      : VT_RESULT_BAD_REFERENCE;
}

std::uint32_t VTDisplayable::SetLabelVariable(std::uint16_t id)
{
    // The variable may have gone since the first stage, so the check is repeated before the id is
    // stored.
    if (CheckLabelVariable(id) != VT_RESULT_SECOND_STAGE)
        return VT_RESULT_BAD_REFERENCE;
    m_labelVariableId = id;
    return 0;
}

// --- VTParent ---

// The child commands of both stages: the first stage checks, the second
// moves. Proprietary 2 and 3 exist only for proprietary pools; elsewhere they
// fall through to the base and fail.
bool VTParent::ChildCommand(const VTMessage& message, bool firstStage, std::uint32_t& result)
{
    // Returning false means that this is no child command: result is untouched and the caller
    // passes the message to VTDisplayable. Returning true means that result holds the answer,
    // which may be an error.
    const std::uint8_t code = message.GetCommand();
    const std::uint16_t childId = message.GetUSHRT(3);
    if (message.GetKind() == VT_MSG_KIND_PROPRIETARY) {
        VTObjectPool* pool = GetPool();
        if (pool == nullptr || !pool->IsProprietaryPool())
            return false;
        const std::int16_t value = message.GetSHRT(5);
        if (code == VT_PROP_CHANGE_CHILD_X)
            result = firstStage ? CheckChangeChildX(childId, value) : ChangeChildX(childId, value);
        else if (code == VT_PROP_CHANGE_CHILD_Y)
            result = firstStage ? CheckChangeChildY(childId, value) : ChangeChildY(childId, value);
        else
            return false;
        return true;
    }
    if (code == VT_FUNC_CHANGE_CHILD_LOCATION) {
        const std::uint8_t dx = message.GetUCHAR(5);
        const std::uint8_t dy = message.GetUCHAR(6);
        result = firstStage ? CheckChangeChildLocation(childId, dx, dy) : ChangeChildLocation(childId, dx, dy);
        return true;
    }
    if (code == VT_FUNC_CHANGE_CHILD_POSITION) {
        const std::int16_t x = message.GetSHRT(5);
        const std::int16_t y = message.GetSHRT(7);
        result = firstStage ? CheckChangeChildPosition(childId, x, y) : ChangeChildPosition(childId, x, y);
        return true;
    }
    return false;
}

std::uint32_t VTParent::PreProcessMessage(const VTMessage& message)
{
    std::uint32_t result = 0;
    return ChildCommand(message, true, result) ? result : VTDisplayable::PreProcessMessage(message);
}

std::uint32_t VTParent::ProcessMessage(const VTMessage& message)
{
    std::uint32_t result = 0;
    return ChildCommand(message, false, result) ? result : VTDisplayable::ProcessMessage(message);
}

// Six bytes for each child: id, x and y, low byte first. A negative offset goes out in two's
// complement, so -2 becomes FE FF. The count is not written here.
std::uint32_t VTParent::Emit(std::uint8_t* buffer)
{
    std::uint32_t written = 0;
    for (const VTObjectRef& child : m_children) {
        WriteU16(buffer + written, child.objectId);
        WriteU16(buffer + written + 2, static_cast<std::uint16_t>(child.x));
        WriteU16(buffer + written + 4, static_cast<std::uint16_t>(child.y));
        written += 6;
    }
    return written;
}

// Uses the declared count, not the list: 3 declared children give 19 bytes.
std::uint32_t VTParent::GetSerializedSize() const { return m_declaredChildCount * 6 + 1; }

// Searches depth first. On entry x and y hold this object's position; they are overwritten only on
// success. With this object at x 10, a child at offset 5 and a grandchild at offset 3, the
// grandchild is found at 18. If an object is listed several times, the first place found wins.
bool VTParent::FindObjectPosition(std::uint16_t objectId, std::int32_t& x, std::int32_t& y)
{
    if (objectId == GetObjectId())
        return true;
    VTWalkGuard nesting;
    VTObjectPool* pool = GetPool();
    if (nesting.TooDeep() || pool == nullptr)
        return false;
    for (const VTObjectRef& entry : m_children) {
        // Each child gets its own copies, so a branch that fails leaves x and y untouched for the
        // next one.
        std::int32_t childX = x + entry.x;
        std::int32_t childY = y + entry.y;
        // A branch that leaves this range is skipped, together with all that lies below it.
        if (childX < -32767 || childX > 32767 || childY < -32767 || childY > 32767)
            continue;
        VTDisplayable* child = pool->GetDisplayableObject(entry.objectId);
        if (child != nullptr && child->FindObjectPosition(objectId, childX, childY)) {
            x = childX;
            y = childY;
            return true;
        }
    }
    return false;
}

// Checks this object and then its children, depth first. The path holds the ancestors, which is
// how a child that leads back to one of them is found. An error in the object itself ends the
// check before its children are looked at.
std::uint32_t VTParent::CheckGraph(VTGraphPath& path, std::uint64_t allowed)
{
    std::uint32_t result = VTDisplayable::CheckGraph(path, allowed);
    if (result != 0)
        return result;
    VTObjectPool* pool = GetPool();
    // Tested before the entry is written below, so that the path cannot grow beyond the allowed
    // depth.
    if (path.depth >= kVTMaxGraphDepth) {
        if (pool != nullptr)
            pool->AddError(static_cast<std::uint16_t>(path.depth), VT_TYPE_NONE, 45);
        return VT_RESULT_CIRCULAR;
    }
    const std::pair<std::uint32_t, std::uint64_t> key(GetPoolObjRef(), allowed);
    const auto passed = path.passed.find(key);
    // An object that passed with the same allowed types need not be walked again at the same depth
    // or nearer the root, where its descendants lie no deeper. Passed at depth 7, it is skipped at
    // depth 4 but walked again at depth 9. This keeps objects shared by many parents from
    // multiplying the work.
    if (passed != path.passed.end() && path.depth <= passed->second)
        return 0;
    const std::uint32_t depth = path.depth;
    path.entries[path.depth++] = GetPoolObjRef();
    // The set can only narrow on the way down: a type has to be allowed by each ancestor, not just
    // by the direct parent.
    const std::uint64_t childAllowed = GetAllowedChildTypes() & allowed;
    for (const VTObjectRef& entry : m_children) {
        VTObject* child = pool != nullptr ? pool->FindObject(entry.objectId) : nullptr;
        if (child == nullptr) {
            if (pool != nullptr)
                pool->AddError(GetObjectId(), GetType(), 41);
            result |= VT_RESULT_BAD_REFERENCE;
            // Going on lets several missing children in a row be logged.
            continue;
        }
        result |= child->CheckGraph(path, childAllowed);
        // The result also carries an earlier missing child, so the loop then ends after the next
        // child that exists.
        if (result != 0)
            break;
    }
    // The loop is left only by its end or by break, so the entry pushed above is taken back in
    // each case.
    --path.depth;
    // Only a walk without errors is remembered; a failing object is walked again under its other
    // parents.
    if (result == 0)
        path.passed[key] = std::max(depth, passed != path.passed.end() ? passed->second : 0);
    return result;
}

// The object's own item goes into the list before those of its children. Their clip is cut to this
// object's area, so a child cannot show outside its parent.
void VTParent::Render(const VTRect& clip, VTScreenItemList& list, std::int32_t x, std::int32_t y,
                      bool selectableContext)
{
    if (clip.IsEmpty())
        return;
    VTDisplayable::Render(clip, list, x, y, selectableContext);
    VTRect own(x, y, GetWidth(), GetHeight());
    own.Intersect(clip);
    RenderChildren(own, list, x, y, selectableContext);
}

void VTParent::RenderChildren(const VTRect& clip, VTScreenItemList& list, std::int32_t x, std::int32_t y,
                              bool selectableContext)
{
    // Ends the walk if the children have been changed into a cycle at run time.
    VTWalkGuard nesting;
    VTObjectPool* pool = GetPool();
    if (nesting.TooDeep() || pool == nullptr)
        return;
    for (const VTObjectRef& entry : m_children) {
        VTDisplayable* child = pool->GetDisplayableObject(entry.objectId);
        if (child == nullptr)
            continue;
        const std::int32_t childX = x + entry.x;
        const std::int32_t childY = y + entry.y;
        VTRect childClip(childX, childY, child->GetWidth(), child->GetHeight());
        childClip.Intersect(clip);
        // A child that lies wholly outside gets an empty clip, for which the Render methods here
        // add nothing.
        child->Render(childClip, list, childX, childY, selectableContext);
    }
}

void VTParent::InvalidateChild(const VTObjectRef& entry)
{
    VTObjectPool* pool = GetPool();
    VTObjectServices* services = VTGetObjectServices();
    if (pool == nullptr || services == nullptr || pool->IsInTransfer())
        return;
    VTDisplayable* child = pool->GetDisplayableObject(entry.objectId);
    if (child == nullptr)
        return;
    // The area is relative to this parent, not to the screen; the services relate it to where the
    // parent is shown.
    const VTRect area(entry.x, entry.y, child->GetWidth(), child->GetHeight());
    if (services->InvalidateChildArea(VTPoolObjRef(GetPoolId(), GetObjectId()), area))
        services->Invalidate(VT_CHANGE_NEW_AREA);
}

// Both conditions count: an id that is listed but has no object in the pool is treated as not
// listed.
bool VTParent::ListsExistingChild(std::uint16_t childId) const
{
    VTObjectPool* pool = GetPool();
    if (pool == nullptr || pool->FindObject(childId) == nullptr)
        return false;
    return std::any_of(m_children.begin(), m_children.end(),
                       [childId](const VTObjectRef& entry) { return entry.objectId == childId; });
}

// Applies the move to each entry that names the child, as one child may be listed several times.
// The result tells whether an entry matched, not whether it moved, so a move to the current
// position still succeeds.
template <typename Move> bool VTParent::MoveChild(std::uint16_t childId, Move move)
{
    VTObjectPool* pool = GetPool();
    bool matched = false;
    for (VTObjectRef& entry : m_children) {
        if (entry.objectId != childId || pool == nullptr || pool->FindObject(childId) == nullptr)
            continue;
        matched = true;
        VTObjectRef moved = entry;
        move(moved);
        if (moved.x == entry.x && moved.y == entry.y)
            continue;
        // The entry must still hold the old position here, so that the place being left is
        // repainted; the call after the assignment covers the new place.
        InvalidateChild(entry);
        entry = moved;
        InvalidateChild(entry);
    }
    return matched;
}

std::uint32_t VTParent::CheckChangeChildLocation(std::uint16_t childId, std::uint8_t, std::uint8_t)
{
    return ListsExistingChild(childId) ? VT_RESULT_SECOND_STAGE : VT_RESULT_INVALID_ATTRIBUTE;
}

std::uint32_t VTParent::ChangeChildLocation(std::uint16_t childId, std::uint8_t dx, std::uint8_t dy)
{
    // 127 is "no move" on both axes; ISO 11783-6 offsets are biased by 127.
    const bool matched = MoveChild(childId, [dx, dy](VTObjectRef& entry) {
        if (dx == 127 && dy == 127)
            return;
        // A byte of 130 moves the child by 3, and one of 120 moves it by -7.
        entry.x = static_cast<std::int16_t>(entry.x + dx - 127);
        entry.y = static_cast<std::int16_t>(entry.y + dy - 127);
    });
    // Raised whether or not a child matched; only the result tells the two apart.
    OnEvent(VT_EVENT_ON_CHANGE_CHILD_LOCATION);
    return matched ? 0 : VT_RESULT_INVALID_ATTRIBUTE;
}

std::uint32_t VTParent::CheckChangeChildPosition(std::uint16_t childId, std::int16_t, std::int16_t)
{
    // The check ignores the offsets, so the two 127s merely fill the parameters.
    return CheckChangeChildLocation(childId, 127, 127);
}

std::uint32_t VTParent::ChangeChildPosition(std::uint16_t childId, std::int16_t x, std::int16_t y)
{
    const bool matched = MoveChild(childId, [x, y](VTObjectRef& entry) {
        entry.x = x;
        entry.y = y;
    });
    OnEvent(VT_EVENT_ON_CHANGE_CHILD_POSITION);
    return matched ? 0 : VT_RESULT_INVALID_ATTRIBUTE;
}

std::uint32_t VTParent::CheckChangeChildX(std::uint16_t childId, std::int16_t)
{
    return CheckChangeChildLocation(childId, 127, 127);
}

// Leaves y alone and raises the child location event, not the position event. ChangeChildY does
// the same for the other axis.
std::uint32_t VTParent::ChangeChildX(std::uint16_t childId, std::int16_t x)
{
    const bool matched = MoveChild(childId, [x](VTObjectRef& entry) { entry.x = x; });
    OnEvent(VT_EVENT_ON_CHANGE_CHILD_LOCATION);
    return matched ? 0 : VT_RESULT_INVALID_ATTRIBUTE;
}

std::uint32_t VTParent::CheckChangeChildY(std::uint16_t childId, std::int16_t)
{
    return CheckChangeChildLocation(childId, 127, 127);
}

std::uint32_t VTParent::ChangeChildY(std::uint16_t childId, std::int16_t y)
{
    const bool matched = MoveChild(childId, [y](VTObjectRef& entry) { entry.y = y; });
    OnEvent(VT_EVENT_ON_CHANGE_CHILD_LOCATION);
    return matched ? 0 : VT_RESULT_INVALID_ATTRIBUTE;
}

// True for an object without children, even if it has no pool.
bool VTParent::AllChildrenExist() const
{
    VTObjectPool* pool = GetPool();
    return std::all_of(m_children.begin(), m_children.end(), [pool](const VTObjectRef& entry) {
        return pool != nullptr && pool->FindObject(entry.objectId) != nullptr;
    });
}

// Reads as many children as were declared, so that count has to be set first. Each takes six
// bytes, and the offsets are signed: FE FF is read as -2. A cut record keeps the complete children
// before the cut, leaving the list shorter than the declared count.
std::uint32_t VTParent::ParseChildren(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    for (std::uint32_t i = 0; i < m_declaredChildCount; ++i) {
        std::uint8_t bytes[6];
        const std::uint32_t result = ReadBytes(cursor, remaining, bytes, sizeof bytes);
        if (result != 0)
            return result;
        VTObjectRef entry;
        entry.objectId = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
        entry.x = static_cast<std::int16_t>(bytes[2] | (bytes[3] << 8));
        entry.y = static_cast<std::int16_t>(bytes[4] | (bytes[5] << 8));
        m_children.push_back(entry);
    }
    return 0;
}

void VTParent::AddChild(std::uint16_t objectId, std::int16_t x, std::int16_t y)
{
    m_children.push_back(VTObjectRef{objectId, x, y});
    // Taken from the list, so that GetSerializedSize counts the new child.
    m_declaredChildCount = static_cast<std::uint32_t>(m_children.size());
}
