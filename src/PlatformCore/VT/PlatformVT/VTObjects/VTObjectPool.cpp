/*
 * Keeps the objects of one pool in an index by id, builds them from received bytes, checks them as
 * a whole and routes messages and operator keys to them. Parsing replaces objects one record at a
 * time and collects faults in a packed error list; the end-of-pool checks then add reference,
 * graph and working set faults and return one result word. Messages pass through a first and a
 * second stage that share one dispatcher, which picks either an object or the pool itself as the
 * receiver. Calls out of the pool go through the object services, which may be absent, so their
 * users test for null. The last well-parsed record is shared by all pools, which is why parses
 * must not overlap.
 */
#include "VTObjects/VTObjectPool.hpp"

#include "VTObjects/VTAuxObjects.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ISO11783/ISOStack.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "VTCommon/VTCanNodeIdentity.hpp"
#include "VTObjects/VTObjectFactory.hpp"
#include "VTObjects/VTObjectServices.hpp"

namespace {
// The parameter group of ECU-to-VT messages, refused for a timed-out pool.
constexpr std::uint32_t kEcuToVtPgn = 0xE700;

// Error codes of the parser and of End of Object Pool.
constexpr std::uint8_t kErrorNoneId = 35;
// An entry with this code carries the number of working sets in its id field, not an object id, so
// FirstFaultyObject has to skip it.
constexpr std::uint8_t kErrorWorkingSets = 42;
constexpr std::uint8_t kErrorUnknownType = 43;
constexpr std::uint8_t kErrorBadRecord = 44;
constexpr std::uint8_t kErrorCircular = 2;
constexpr std::uint8_t kErrorChildType = 1;
// The graph check allows every type 0 to 59 at the top.
constexpr std::uint64_t kAllTypes = (std::uint64_t{1} << 60) - 1;

// One parse at a time (the server's second stage holds both semaphores).
VTLastGoodObject g_lastGood{VTObject::kNoId, VT_TYPE_NONE};
} // namespace

// Parse logs its faults against this object, because the id or type of a bad record may be
// unreadable.
VTLastGoodObject VTGetLastGoodObject() { return g_lastGood; }
void VTLastGoodObjectResetForTest() { g_lastGood = VTLastGoodObject{VTObject::kNoId, VT_TYPE_NONE}; }

// The pool is itself a VTObject whose object id is the pool id, which is why GetObjectId() is
// compared with node numbers and other pool ids further down.
VTObjectPool::VTObjectPool(std::uint16_t poolId)
{
    SetObjectId(poolId);
    SetPool(this);
    SetSize(800, 480);
    m_panes.Initialize(MfgInfoIsAdvancedPersonality());
}

// Reads one record: a two-byte id, low byte first, a type byte, then a body that the object reads
// itself. Cursor and remaining are advanced for the caller, so the next call starts at the next
// record. The bytes E8 03 give id 0x03E8, or 1000. Returns 0 on success, otherwise a set of
// VT_RESULT bits.
std::uint32_t VTObjectPool::Parse(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    std::uint32_t result = 0;
    std::uint16_t id = kNoId;
    std::uint8_t type = VT_TYPE_NONE;
    std::uint8_t idBytes[2] = {0xFF, 0xFF};
    if (ReadBytes(cursor, remaining, idBytes, sizeof idBytes) != 0)
        result = VT_RESULT_INVALID_OBJECT | VT_RESULT_NO_MEMORY;
    id = static_cast<std::uint16_t>(idBytes[0] | (idBytes[1] << 8));
    if (result == 0 && id == kNoId)
        result = VT_RESULT_INVALID_OBJECT;
    if (result != 0) {
        // One bad record can leave two entries: this one with code 35, then the general one with
        // code 44 added at the end of the method.
        AddError(g_lastGood.objectId, g_lastGood.type, kErrorNoneId);
    } else {
        // A record cut before its type byte is of no type, and so unknown.
        if (ReadBytes(cursor, remaining, &type, 1) != 0) {
            type = VT_TYPE_NONE;
            result = VT_RESULT_NO_MEMORY;
        }
        VTObject* object = VTCreateObject(type);
        if (object == nullptr) {
            // The placeholder still takes the record's id below, so an earlier object with that id
            // is replaced even though the new type is unknown.
            object = new VTInvalidObject;
            result |= VT_RESULT_INVALID_TYPE;
            AddError(g_lastGood.objectId, g_lastGood.type, kErrorUnknownType);
            // It reads no body, so nothing after it can be found.
            cursor += remaining;
            remaining = 0;
        } else if (type == VT_TYPE_WORKING_SET) {
            m_workingSetObjectId = id;
            ++m_workingSetCount;
        } else if (type == VT_TYPE_AUX_DESIGNATOR_POINTER) {
            // From now on ParseObjects rebuilds the designator pointers after each buffer.
            m_designator = 1;
        }
        // Id and pool are set before the body is parsed, so the object's own Parse can already use
        // them.
        object->SetObjectId(id);
        object->SetPool(this);
        // A re-sent type 2 function or input keeps its place with the
        // auxiliary control: the old object leaves without a removal report
        // and the new one is handed over as a run-time update.
        std::uint32_t auxKey = 0;
        // The type must match as well as the id: a function re-sent as an input leaves auxKey at 0
        // and is registered as new. TakeRegistration has to run before RemoveById deletes the old
        // object.
        if (type == VT_TYPE_AUX_FUNCTION2 || type == VT_TYPE_AUX_INPUT2)
            if (auto* old = dynamic_cast<VTAuxFunction*>(m_objects.Find(id)); old != nullptr && old->GetType() == type)
                auxKey = old->TakeRegistration();
        // The old object goes first: the new one may look its id up.
        m_objects.RemoveById(id);
        if ((result & VT_RESULT_INVALID_TYPE) == 0)
            result |= object->Parse(cursor, remaining);
        // An object whose body failed is added too. The index then owns it, and the failure is
        // carried by the result and m_parseFailed rather than by a missing id.
        m_objects.Add(object);
        auto* aux = type == VT_TYPE_AUX_FUNCTION2 || type == VT_TYPE_AUX_INPUT2 ? dynamic_cast<VTAuxFunction*>(object)
                                                                                : nullptr;
        // Registration waits until the object is in the index and its body has parsed cleanly. If
        // a re-sent object fails, it still adopts the old key, so the registration taken from its
        // predecessor is not lost, but no run-time update is reported.
        if (aux != nullptr && result == 0)
            RegisterAuxObject(*aux, auxKey);
        else if (aux != nullptr && auxKey != 0)
            aux->AdoptRegistration(auxKey);
    }
    if (result != 0) {
        // Stays set across later good buffers until RunEndOfPoolChecks or Reset clears it, so a
        // fault early in a transfer still fails the pool at its end.
        m_parseFailed = true;
        DebugPrintf("Bad Object:%d Last Good:%d\n", id, g_lastGood.objectId);
        AddError(g_lastGood.objectId, g_lastGood.type, kErrorBadRecord);
    } else {
        g_lastGood = VTLastGoodObject{id, type};
    }
    return result;
}

// Runs after a whole buffer rather than per record, since a pointer's target may follow it in the
// data or be replaced by a re-sent record. Pointers of other kinds are left alone.
void VTObjectPool::RefreshDesignatorPointers()
{
    VTHash::Iterator it;
    for (VTObject* object = m_objects.GetFirst(it); object != nullptr; object = m_objects.GetNext(it)) {
        auto* pointer = dynamic_cast<VTAuxDesignatorPointer*>(object);
        if (pointer != nullptr && (pointer->GetPointerType() == VTAuxDesignatorPointer::kPointerObject ||
                                   pointer->GetPointerType() == VTAuxDesignatorPointer::kPointerOwnWorkingSet))
            pointer->RebuildItems();
    }
}

// A previousKey of 0 means there is no earlier registration to continue. Otherwise the key is
// adopted before the services are looked up, so the object holds it even when nobody can be told
// of the update.
void VTObjectPool::RegisterAuxObject(VTAuxFunction& object, std::uint32_t previousKey)
{
    if (previousKey == 0) {
        object.RegisterWithAuxControls();
        return;
    }
    object.AdoptRegistration(previousKey);
    VTObjectServices* services = VTGetObjectServices();
    if (services == nullptr)
        return;
    if (object.GetType() == VT_TYPE_AUX_FUNCTION2)
        services->UpdateAuxFunctionAtRuntime(object);
    else
        services->UpdateAuxInputAtRuntime(object);
}

// Stops at the first bad record, because the start of the next one is known only after a body has
// been read in full. Objects parsed before it stay in the pool. A null buffer counts as empty and
// gives 0.
std::uint32_t VTObjectPool::ParseObjects(const std::uint8_t* buffer, std::uint32_t length)
{
    const std::uint8_t* cursor = buffer;
    std::uint32_t remaining = buffer != nullptr ? length : 0;
    std::uint32_t result = 0;
    while (remaining > 0 && result == 0)
        result = Parse(cursor, remaining);
    // Also done after a failed parse, as the records before the fault may already have replaced
    // objects that pointers show.
    if (m_designator != 0)
        RefreshDesignatorPointers();
    return result;
}

// Visits every object without stopping at a fault, so the result holds the bits of all of them.
// The trivial bit alone is logged apart, since AcceptsEndOfPoolResult lets it pass.
std::uint32_t VTObjectPool::CheckReferences()
{
    std::uint32_t result = 0;
    VTHash::Iterator it;
    for (VTObject* object = m_objects.GetFirst(it); object != nullptr; object = m_objects.GetNext(it)) {
        const std::uint32_t own = object->CheckReferences();
        result |= own;
        if (own == VT_RESULT_TRIVIAL)
            DebugPrintf("Trivial Invalid Parameter ObjectId:%d ObjectPoolId:%d ErrorCode:0x%08X\n",
                        object->GetObjectId(), GetObjectId(), result);
        else if ((own & ~VT_RESULT_TRIVIAL) != 0)
            DebugPrintf("Invalid Parameter ObjectId:%d ObjectPoolId:%d ErrorCode:0x%08X\n", object->GetObjectId(),
                        GetObjectId(), result);
    }
    return result;
}

// Walks the graph from each object in turn, not only from the working set, so objects that nothing
// refers to are checked as well. Bit n of allowed admits type n at the top; kAllTypes sets bits 0
// to 59.
std::uint32_t VTObjectPool::CheckGraph(VTGraphPath& path, std::uint64_t allowed)
{
    std::uint32_t result = 0;
    VTHash::Iterator it;
    for (VTObject* object = m_objects.GetFirst(it); object != nullptr; object = m_objects.GetNext(it)) {
        const std::uint32_t own = object->CheckGraph(path, allowed);
        result |= own;
        // A loop ends the whole check, so one call logs at most one circular entry. The walk was
        // cut short with its path still filled, hence the reset of the depth before the caller
        // gets the path back.
        if (own == VT_RESULT_CIRCULAR) {
            DebugPrintf("Invalid Object (CheckGraph) ObjectId:%d ErrorCode:%u\n", object->GetObjectId(), result);
            AddError(object->GetObjectId(), object->GetType(), kErrorCircular);
            path.depth = 0;
            break;
        }
        // The comparison is exact: an object that reports this bit together with others adds to
        // the result but gets no entry here.
        if (own == VT_RESULT_INVALID_ATTRIBUTE)
            AddError(object->GetObjectId(), object->GetType(), kErrorChildType);
    }
    return result;
}

// Gathers all checks into one word instead of returning at the first fault, so a single end of
// pool reports as much as possible. The caller judges the word with AcceptsEndOfPoolResult.
std::uint32_t VTObjectPool::RunEndOfPoolChecks()
{
    std::uint32_t result = CheckReferences();
    VTGraphPath path;
    result |= CheckGraph(path, kAllTypes);
    if (m_workingSetCount != 1) {
        // With two working sets the entry's id field reads 2, and with none it reads 0.
        AddError(m_workingSetCount, VT_TYPE_WORKING_SET, kErrorWorkingSets);
        result |= VT_RESULT_POOL_ERROR;
    }
    // A bad record drops the rest of its message: objects the working set
    // sent are missing even when nothing names them.
    if (m_parseFailed)
        result |= VT_RESULT_POOL_ERROR;
    // Cleared after use so that the next transfer is judged on its own records, while m_checkWord
    // keeps the bits of every run.
    m_parseFailed = false;
    m_checkWord |= result;
    return result;
}

// For faults found by Parse this is the last good object before the bad record, not the bad record
// itself. kNoId also comes back when the list is empty or holds only working set counts.
std::uint16_t VTObjectPool::FirstFaultyObject() const
{
    for (std::uint32_t i = 0; i < m_errorCount; ++i) {
        const std::uint32_t entry = m_errors[i];
        if ((entry & 0xFF) != kErrorWorkingSets)
            return static_cast<std::uint16_t>(entry >> 16);
    }
    return kNoId;
}

// The values are compared whole, not bit by bit: an invalid value alone passes for a proprietary
// pool, but an invalid value together with the trivial bit is refused.
bool VTObjectPool::AcceptsEndOfPoolResult(std::uint32_t result) const
{
    return result == 0 || result == VT_RESULT_TRIVIAL || (result == VT_RESULT_INVALID_VALUE && IsProprietaryPool());
}

VTObjectPool::~VTObjectPool() { DeleteAllObjects(); }

void VTObjectPool::DeleteAllObjects()
{
    // The index deletes only what is removed from it, one entry at a time.
    std::vector<std::uint16_t> ids;
    // The ids are copied first so that no entry is removed while the iterator is walking the
    // index.
    VTHash::Iterator it;
    for (VTObject* object = m_objects.GetFirst(it); object != nullptr; object = m_objects.GetNext(it))
        ids.push_back(object->GetObjectId());
    for (std::uint16_t id : ids)
        m_objects.RemoveById(id);
}

// Takes ownership and replaces any object with the same id. The object must not already be in this
// pool, because the removal would delete it before it is added again.
void VTObjectPool::InsertObject(VTObject* object)
{
    if (object == nullptr)
        return;
    m_objects.RemoveById(object->GetObjectId());
    object->SetPool(this);
    m_objects.Add(object);
}

// Finds an object of the wanted type, looking through object pointers on the way. If 1000 is a
// pointer to 2000 and a macro is wanted, the first pass moves on to 2000 and the second returns it
// only if it is a macro. With VT_TYPE_ANY or VT_TYPE_OBJECT_POINTER the pointer itself is the
// answer.
VTObject* VTObjectPool::GetObject(std::uint16_t id, std::uint8_t type) const
{
    const VTObjectPool* pool = this;
    VTObjectServices* services = VTGetObjectServices();
    // A pointer chain may loop (pointers are changed at run time, and may
    // point into other pools): after as many hops as an accepted pool can
    // nest there is no answer.
    for (std::uint32_t hops = 0; hops <= kMaxPointerHops; ++hops) {
        VTObject* object = pool->FindObject(id);
        if (object == nullptr || type == VT_TYPE_ANY)
            return object;
        if (object->GetType() != VT_TYPE_OBJECT_POINTER || type == VT_TYPE_OBJECT_POINTER)
            return object->GetType() == type ? object : nullptr;
        const auto* pointer = static_cast<const VTPointer*>(object);
        const std::uint16_t target = pointer->GetValuePoolId();
        // A target pool of kNoId means the pool the pointer lives in. After a switch the search
        // stays in the new pool, so a later pointer without a pool id is resolved there and not in
        // the pool where the search began.
        if (target != kNoId && target != pool->GetObjectId()) {
            pool = services != nullptr ? services->GetObjectPool(target) : nullptr;
            if (pool == nullptr)
                return nullptr;
        }
        id = pointer->GetValue();
    }
    return nullptr;
}

// Does not follow pointers, unlike GetObject: the id of a pointer yields the pointer itself if it
// is displayable, otherwise null. IsDisplayable is what makes the downcast valid.
VTDisplayable* VTObjectPool::GetDisplayableObject(std::uint16_t id) const
{
    VTObject* object = FindObject(id);
    return object != nullptr && object->IsDisplayable() ? static_cast<VTDisplayable*>(object) : nullptr;
}

// The cast relies on GetObject returning only an object whose type is exactly the one asked for; a
// pointer that leads to a macro is accepted as well.
VTMacro* VTObjectPool::GetMacro(std::uint16_t id) const
{
    return static_cast<VTMacro*>(GetObject(id, VT_TYPE_MACRO));
}

VTPointer* VTObjectPool::GetObjectPointer(std::uint16_t id) const
{
    return static_cast<VTPointer*>(GetObject(id, VT_TYPE_OBJECT_POINTER));
}

// Old contents of ids are dropped. The ids come in the order of the index, so callers should not
// expect them sorted.
std::uint32_t VTObjectPool::GetObjectIdsOfType(std::uint8_t type, std::vector<std::uint16_t>& ids) const
{
    ids.clear();
    VTHash::Iterator it;
    for (VTObject* object = m_objects.GetFirst(it); object != nullptr; object = m_objects.GetNext(it))
        if (object->GetType() == type)
            ids.push_back(object->GetObjectId());
    return static_cast<std::uint32_t>(ids.size());
}

// Tries each id from 0 to kNoId - 1 once, beginning at start and wrapping round: if kNoId - 1 is
// taken, 0 is next. kNoId is never offered as an id and is returned only when all the others are
// in use.
std::uint16_t VTObjectPool::FindFreeObjectId(std::uint16_t start) const
{
    std::uint16_t id = start == kNoId ? 0 : start;
    for (std::uint32_t tried = 0; tried < kNoId; ++tried) {
        if (FindObject(id) == nullptr)
            return id;
        id = id == kNoId - 1 ? 0 : static_cast<std::uint16_t>(id + 1);
    }
    return kNoId;
}

std::uint32_t VTObjectPool::GetSerializedSize() const
{
    std::uint32_t size = 0;
    VTHash::Iterator it;
    for (VTObject* object = m_objects.GetFirst(it); object != nullptr; object = m_objects.GetNext(it))
        size += object->GetSerializedSize();
    return size;
}

// The range test comes first so that the node lookup is made only for ids below the table size;
// pool ids from that size up count as proprietary.
bool VTObjectPool::IsProprietaryPool() const
{
    return GetObjectId() >= ISO_NODE_TABLE_SIZE || VTCanIsMakerNode(GetObjectId());
}

bool VTObjectPool::DoHideImplWarningVIVI() const
{
    if (GetObjectId() >= ISO_NODE_TABLE_SIZE || !VTCanIsSpecificImplementNode(GetObjectId()))
        return false;
    DebugPrintf("[VIVI]VTObjectPool::DoHideImplWarningVIVI()-Implement detected warning hidden.\n");
    return true;
}

// The layout flag matters only where the layout shows the active mask; in any other region, or
// without services, input is allowed.
bool VTObjectPool::IsInputAllowed(std::uint32_t region) const
{
    VTObjectServices* services = VTGetObjectServices();
    if (services == nullptr || !services->LayoutShowsActiveMaskIn(region))
        return true;
    return m_layoutInput != 0;
}

// The pointer refers into m_members, so it must not be kept across AddMember or Reset, which may
// move or drop the entries.
const std::uint8_t* VTObjectPool::GetMember(std::uint32_t index) const
{
    return index < m_members.size() ? m_members[index].data() : nullptr;
}

// The name must have at least 8 readable bytes; all of them are compared.
bool VTObjectPool::HasMember(const std::uint8_t name[8]) const
{
    return std::any_of(m_members.begin(), m_members.end(),
                       [name](const VTMemberName& member) { return std::memcmp(member.data(), name, 8) == 0; });
}

// Packs id, type and code into one word: object 1000 with type 5 and code 44 becomes 0x03E8052C.
// Once kMaxErrors entries are stored further ones are dropped, so the result bits, not this list,
// decide whether a pool is faulty.
void VTObjectPool::AddError(std::uint16_t objectId, std::uint8_t type, std::uint8_t code)
{
    if (m_errorCount < kMaxErrors)
        m_errors[m_errorCount++] = (std::uint32_t{objectId} << 16) | (std::uint32_t{type} << 8) | code;
}

std::string VTObjectPool::FormatError(std::uint32_t index) const
{
    // The list has room for kMaxErrors entries whether or not they are used:
    // an unused one reads as entry 0, only an index past the room reads as
    // nothing.
    if (index >= kMaxErrors)
        return {};
    const std::uint32_t entry = GetError(index);
    char line[32];
    // An entry with id 1000 and code 44 gives 1000, the type's abbreviation and 44, joined by
    // dashes; a one-digit code is padded, so 2 prints as 02.
    std::snprintf(line, sizeof line, "%d-%s-%02d\r\n", static_cast<int>(entry >> 16),
                  VTObjectTypeAbbreviation((entry >> 8) & 0xFF), static_cast<int>(entry & 0xFF));
    return line;
}

// Walks only the entries in use, so the unused ones that FormatError would print as entry 0 do not
// appear.
std::string VTObjectPool::FormatErrors() const
{
    std::string text;
    for (std::uint32_t i = 0; i < m_errorCount; ++i)
        text += FormatError(i);
    return text;
}

// Empties the pool for a new transfer while the pool object and its id live on. The error list,
// check word, activity state and click flag are not touched here.
void VTObjectPool::Reset()
{
    DeleteAllObjects();
    m_workingSetObjectId = kNoId;
    m_focusObjectId = kNoId;
    m_numberEditObjectId = kNoId;
    SetSize(800, 480);
    m_layoutInput = 1;
    m_maintenanceCounter = 0;
    m_members.clear();
    m_transfer = 0;
    m_workingSetCount = 0;
    m_parseFailed = false;
}

void VTObjectPool::SetTransferFlag(bool transfer)
{
    m_transfer = transfer ? 1 : 0;
    OnChange(VT_CHANGE_FULL_REDRAW);
}

// Redraws even when the reason is the same as before.
void VTObjectPool::Activate(std::uint32_t reason)
{
    m_activityState = reason;
    OnChange(VT_CHANGE_FULL_REDRAW);
}

// The flag is what IsInputAllowed reads later; other pools are refused and keep the value they
// have.
std::uint32_t VTObjectPool::SetLayoutInputFlag(std::uint8_t flag)
{
    if (!IsProprietaryPool())
        return VT_RESULT_INVALID_ATTRIBUTE;
    m_layoutInput = flag;
    return 0;
}

// Only validates: values 0 to 4 are accepted, and neither the container nor the pool is changed
// here.
std::uint32_t VTObjectPool::OnContainerCommand(VTObject* container, std::uint8_t value)
{
    if (container == nullptr)
        return VT_RESULT_INVALID_OBJECT;
    return value < 5 ? 0 : VT_RESULT_INVALID_VALUE;
}

// The server answers both audio commands before they reach a pool; a path
// that still gets here changes nothing and reports no error.
std::uint32_t VTObjectPool::OnSetAudioVolume(const VTMessage&) { return 0; }
std::uint32_t VTObjectPool::OnControlAudioSignal(const VTMessage&) { return 0; }

// First stage for commands that name no object. It changes nothing; for the click flag it asks for
// the second stage, where ProcessPoolCommand repeats the test and does the write.
std::uint32_t VTObjectPool::PreProcessPoolCommand(const VTMessage& message)
{
    if (message.GetCommand() == VT_FUNC_CHANGE_ATTRIBUTE && message.GetUCHAR(3) == VT_ATTR_CLICK_FLAG)
        return VT_RESULT_SECOND_STAGE;
    return VT_RESULT_INVALID_OBJECT | VT_RESULT_BAD_REFERENCE;
}

std::uint32_t VTObjectPool::ProcessPoolCommand(const VTMessage& message)
{
    if (message.GetCommand() == VT_FUNC_CHANGE_ATTRIBUTE && message.GetUCHAR(3) == VT_ATTR_CLICK_FLAG) {
        // Any nonzero byte is stored as 1.
        m_clickFlag = message.GetUCHAR(4) != 0 ? 1 : 0;
        return 0;
    }
    return VT_RESULT_INVALID_OBJECT | VT_RESULT_BAD_REFERENCE;
}

void VTObjectPool::RefuseFrom(std::uint32_t sourceHandle)
{
    if (VTObjectServices* services = VTGetObjectServices())
        services->SendNack(kEcuToVtPgn, sourceHandle);
}

// A message that reaches a timed-out pool is refused and still restarts the counter.
void VTObjectPool::OnWorkingSetMaintenance(std::uint32_t sourceHandle)
{
    if (IsTimedOut())
        RefuseFrom(sourceHandle);
    m_maintenanceCounter = 0;
}

// Returns the number of members, not an error word, also when the message is too short or adds
// nothing. Nine bytes are the least that hold the command byte and an 8-byte NAME.
std::uint32_t VTObjectPool::AddMember(const VTMessage& message)
{
    const std::uint8_t* name = message.GetMessageLength() >= 9 ? message.GetDataAt(1) : nullptr;
    // Any node can send this: a NAME already listed is not added again and
    // the list never grows beyond one bus's addresses.
    if (name != nullptr && !HasMember(name) && m_members.size() < kMaxMembers) {
        VTMemberName member;
        std::memcpy(member.data(), name, member.size());
        m_members.push_back(member);
        // Matching is asked for only after the list has really grown, so repeated announcements
        // cost no more than the search.
        if (VTObjectServices* services = VTGetObjectServices())
            services->MatchWorkingSetMembers();
    }
    return GetMemberCount();
}

// Common path of both stages. After the timeout test the message kind and command either settle
// the answer here, choose the pool as receiver when there is no object id, or lead to the object
// lookup at the end.
std::uint32_t VTObjectPool::Dispatch(const VTMessage& message, bool firstStage)
{
    if (IsTimedOut()) {
        RefuseFrom(message.GetSource());
        return VT_RESULT_NO_RESPONSE;
    }
    const std::uint8_t code = message.GetCommand();
    std::uint16_t objectId = message.GetObjectId();
    if (message.GetKind() == VT_MSG_KIND_ECU_TO_VT) {
        switch (code) {
        case VT_FUNC_CONTROL_AUDIO_SIGNAL:
            return OnControlAudioSignal(message);
        case VT_FUNC_SET_AUDIO_VOLUME:
            return OnSetAudioVolume(message);
        case VT_FUNC_ESC:
            // A working set on the bus cannot close the operator's input.
            return firstStage ? VT_RESULT_RESPOND : OnEsc();
        // These four are answered with 0 in both stages and reach no object.
        case VT_FUNC_SOFT_KEY_ACTIVATION:
        case VT_FUNC_BUTTON_ACTIVATION:
        case VT_FUNC_SELECT_INPUT_OBJECT:
        case VT_FUNC_CHANGE_NUMERIC_VALUE:
            return 0;
        case VT_FUNC_CHANGE_SOFT_KEY_MASK:
            // This command has its target's id at byte 2, so the id read above is replaced before
            // the lookup.
            objectId = message.GetUSHRT(2);
            if (objectId == kNoId)
                return VT_RESULT_INVALID_OBJECT;
            break;
        default:
            if (objectId == kNoId)
                return firstStage ? PreProcessPoolCommand(message) : ProcessPoolCommand(message);
            break;
        }
    } else if (message.GetKind() == VT_MSG_KIND_PROPRIETARY) {
        if (code == VT_PROP_WORKING_SET_MEMBER)
            return AddMember(message);
        if (!firstStage && code == VT_PROP_POINTING)
            return 0;
        if (objectId == kNoId)
            return firstStage ? PreProcessPoolCommand(message) : ProcessPoolCommand(message);
    } else {
        return 0;
    }
    // The lookup does not follow pointers, so a command sent to a pointer's id acts on the pointer
    // and not on what it shows.
    VTObject* object = FindObject(objectId);
    if (object == nullptr)
        return VT_RESULT_INVALID_OBJECT;
    return firstStage ? object->PreProcessMessage(message) : object->ProcessMessage(message);
}

std::uint32_t VTObjectPool::PreProcessMessage(const VTMessage& message) { return Dispatch(message, true); }
std::uint32_t VTObjectPool::ProcessMessage(const VTMessage& message) { return Dispatch(message, false); }

// Returns the focus id, or kNoId if there is no focus or its object is gone. The id is read again
// after the handler has run, so a focus moved by the handler is the one reported.
std::uint32_t VTObjectPool::OnEnterPress()
{
    VTObject* focus = m_focusObjectId == kNoId ? nullptr : FindObject(m_focusObjectId);
    if (focus == nullptr)
        return kNoId;
    if (m_clickFlag != 0 || focus->GetType() == VT_TYPE_WORKING_SET)
        if (VTObjectServices* services = VTGetObjectServices())
            services->PlayEnterClick();
    focus->OnEnterPress();
    return m_focusObjectId;
}

// The release belongs to the button that took the press, even if the focus has moved or the button
// is in another pool. The focus object gets it only when no pressed button can be found.
std::uint32_t VTObjectPool::OnEnterRelease()
{
    const VTPoolObjRef pressed = VTPressedButtonRecord();
    VTObjectServices* services = VTGetObjectServices();
    VTObjectPool* pressedPool = pressed.GetPoolId() == GetObjectId() ? this
                                : services != nullptr             ? services->GetObjectPool(pressed.GetPoolId())
                                                                  : nullptr;
    if (!pressed.IsNull() && pressedPool != nullptr) {
        if (VTObject* button = pressedPool->GetButtonOrKey(pressed.GetObjectId()))
            return button->OnEnterRelease();
    }
    if (VTDisplayable* focus = GetDisplayableObject(m_focusObjectId))
        return focus->OnEnterRelease();
    return 0;
}

std::uint32_t VTObjectPool::OnEsc()
{
    // Without a focus, an open drop-down list is taken as the object to close, and its id stays
    // behind as the focus.
    if (m_focusObjectId == kNoId)
        m_focusObjectId = VTOpenDropDownRecord().GetObjectId();
    if (m_focusObjectId == kNoId)
        return 0;
    VTObject* focus = FindObject(m_focusObjectId);
    if (focus == nullptr)
        return VT_RESULT_INVALID_OBJECT;
    focus->OnEsc();
    // The keyboard and the pad are closed only after the object has handled the Esc.
    if (VTObjectServices* services = VTGetObjectServices()) {
        services->HideKeyboard();
        services->ClosePad();
    }
    return 0;
}

// Fills in the destination in the caller's message itself. Without services nothing is sent, and
// the result is still 0.
std::uint32_t VTObjectPool::SendMessage(VTMessage& message)
{
    // Outgoing messages carry their destination node in the source field;
    // 256 (none) means this pool's working set.
    if (message.GetSource() == VTMessage::kNoSource)
        message.SetSource(GetObjectId());
    if (VTObjectServices* services = VTGetObjectServices())
        services->SendMessage(message);
    return 0;
}
