/*
 * Keeps the client's side of an object pool: the mirror objects by id, and the raw pool bytes
 * bound for the terminal. Files are read and appended to those bytes, TransferPool sends them, and
 * the End of Object Pool answer releases them. A message from the terminal enters at
 * HandleMessage, which picks a handler by function code; the handler passes it to a mirror object
 * or, failing that, to one of the pool's own hooks. Objects and pool bytes have a lock each.
 * Requests to the terminal need a VI and answer 1 without one.
 */
#include "VIAPI/VIObjectPool.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "FileSystem/FSFiles.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "VIAPI/VI.hpp"
#include "VIAPI/VIAPI.hpp"
#include "VIAPI/VIObject.hpp"

namespace {

// Stored as the first byte of the pool data, so the buffer can be sent as one message without
// copying it behind a header.
constexpr std::uint8_t kObjectPoolTransfer = 0x11;
// One above the highest object type, 33, so it cannot be mistaken for a real type in FindObject.
constexpr std::uint8_t kAnyType = 34;
constexpr std::uint8_t kTypeAlarmMask = 2;
constexpr std::uint8_t kTypeKey = 5;
constexpr std::uint8_t kTypeButton = 6;
constexpr std::uint8_t kTypeAuxiliaryFunction2 = 31;
constexpr std::uint8_t kPowerNoticeAttribute = 202;
constexpr std::uint16_t kFirstDynamicId = 0x8001;
// One below the last id handed out; once the counter stands here NewDynamicObjectId keeps
// answering 0xFFFF.
constexpr std::uint16_t kDynamicIdsUsedUp = 0x8000;
constexpr std::uint32_t kVersionLabelSize = 7;

// Closes the file at the end of the scope.
struct File {
    std::FILE* f;
    explicit File(const char* path) : f(FSOpenFile(path, "rb")) {}
    ~File()
    {
        if (f != nullptr)
            std::fclose(f);
    }
    // A copy would close the same file a second time.
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    // -1 when the size cannot be had.
    long Size() const
    {
        // Measures by seeking to the end, then rewinds so that the next read starts at the first
        // byte; a failed rewind therefore counts as no size. The file must be open.
        if (std::fseek(f, 0, SEEK_END) != 0)
            return -1;
        const long size = std::ftell(f);
        return std::fseek(f, 0, SEEK_SET) == 0 ? size : -1;
    }
};

// Tests by opening, so a file that is there but cannot be opened counts as missing. The temporary
// closes it again at the end of the expression.
bool Exists(const char* path) { return File(path).f != nullptr; }

void CopyPath(char* destination, const char* source)
{
    // The destination must hold kFSMaxPath characters; a longer source is cut and still
    // terminated. The "%s" keeps a percent sign in a path from being read as a format.
    std::snprintf(destination, kFSMaxPath, "%s", source);
}

using Handler = std::uint32_t (*)(VIObjectPool& pool, VTMessage& m, VIObject* named);

// The object must not be null; the callers test it first.
std::uint32_t ByObject(VIObject* object, VTMessage& m) { return object->HandleMessage(&m); }

// The object named by the message when it is of that type.
VIObject* Typed(VIObjectPool& pool, std::uint16_t id, std::uint8_t type) { return pool.FindObject(id, type); }

// Finds its own receiver instead of using the named object, because the key number decides which
// id counts: the key at byte 2 or the parent mask at byte 4.
std::uint32_t SoftKeyActivation(VIObjectPool& pool, VTMessage& m, VIObject*)
{
    const std::uint8_t keyNumber = m.GetUCHAR(6);
    // A key number of 0 is the alarm mask's own soft key.
    VIObject* owner = keyNumber != 0 ? Typed(pool, m.GetUSHRT(2), kTypeKey) : Typed(pool, m.GetUSHRT(4), kTypeAlarmMask);
    // An object that takes the message replaces the pool's hook, so the response that hook sends
    // is not sent from here.
    if (owner != nullptr)
        return ByObject(owner, m);
    return pool.OnSoftKeyActivation(m.GetUCHAR(1), m.GetUSHRT(2), m.GetUSHRT(4), keyNumber);
}

std::uint32_t ButtonActivation(VIObjectPool& pool, VTMessage& m, VIObject*)
{
    // An id that belongs to an object of another type is treated like an unknown one and goes to
    // the pool's hook.
    if (VIObject* button = Typed(pool, m.GetUSHRT(2), kTypeButton)) {
        // The object's own result is dropped: a handled activation reports 0, unlike a soft key,
        // whose result is passed on.
        ByObject(button, m);
        return 0;
    }
    return pool.OnButtonActivation(m.GetUCHAR(1), m.GetUSHRT(2), m.GetUSHRT(4), m.GetUCHAR(6));
}

std::uint32_t PointingEvent(VIObjectPool& pool, VTMessage& m, VIObject*)
{
    return pool.OnPointingEvent(m.GetUSHRT(1), m.GetUSHRT(3));
}

std::uint32_t SelectInputObject(VIObjectPool& pool, VTMessage& m, VIObject* named)
{
    return named != nullptr ? ByObject(named, m) : pool.OnVTSelectInputObject(m.GetUSHRT(1), m.GetUCHAR(3) != 0, m.GetUCHAR(1));
}

std::uint32_t VTEsc(VIObjectPool& pool, VTMessage& m, VIObject* named)
{
    return named != nullptr ? ByObject(named, m) : pool.OnVTESC(m.GetUSHRT(1), m.GetUCHAR(3));
}

std::uint32_t VTChangeNumericValue(VIObjectPool& pool, VTMessage& m, VIObject* named)
{
    // The object gets the whole message and its result is not passed on; the pool's hook runs just
    // for ids without a mirror object.
    if (named != nullptr) {
        ByObject(named, m);
        return 0;
    }
    return pool.OnVTChangeNumericValue(m.GetUSHRT(1), m.GetULONG(4));
}

std::uint32_t VTChangeStringValue(VIObjectPool& pool, VTMessage& m, VIObject* named)
{
    if (named != nullptr)
        return ByObject(named, m);
    // Only the text the message holds, whatever its length byte says.
    const std::uint32_t length = m.GetMessageLength();
    // The text starts at byte 4, and the test keeps a shorter message from wrapping the
    // subtraction.
    const std::uint32_t present = length > 4 ? length - 4 : 0;
    // A 10-byte message whose length byte says 20 holds 6 text bytes, so 6 are passed on. The
    // smaller value comes from a byte at most, so the cast loses nothing.
    const std::uint8_t count = static_cast<std::uint8_t>(std::min<std::uint32_t>(m.GetUCHAR(3), present));
    return pool.OnVTChangeStringValue(m.GetUSHRT(1), m.GetDataAt(4), count);
}

std::uint32_t EndOfObjectPoolResponse(VIObjectPool& pool, VTMessage& m, VIObject*)
{
    return pool.OnEndOfObjectPoolResponse(m.GetUCHAR(1));
}

std::uint32_t AuxiliaryAssignment2(VIObjectPool& pool, VTMessage& m, VIObject*)
{
    // The function's id is at byte 3 here, so the lookup is made anew, and it must be of type 31;
    // otherwise the pool's hook answers the assignment.
    if (VIObject* function = Typed(pool, m.GetUSHRT(3), kTypeAuxiliaryFunction2)) {
        ByObject(function, m);
        return 0;
    }
    return pool.OnAuxiliaryAssignmentType2(m.GetUCHAR(1), m.GetUCHAR(2), m.GetUSHRT(3));
}

std::uint32_t EscResponse(VIObjectPool& pool, VTMessage& m, VIObject* named)
{
    return named != nullptr ? ByObject(named, m) : pool.OnESCResponse(m.GetUSHRT(1), m.GetUCHAR(3));
}

std::uint32_t ChangeAttributeResponse(VIObjectPool& pool, VTMessage& m, VIObject* named)
{
    // A mirror object comes first, so the power notice reaches the VI only when the message names
    // an id without one.
    if (named != nullptr)
        return ByObject(named, m);
    VI* vi = pool.GetVI();
    if (m.GetUCHAR(3) == kPowerNoticeAttribute && vi != nullptr)
        return vi->OnPowerChange(m.GetUCHAR(4));
    return 0;
}

std::uint32_t DeleteObjectPoolResponse(VIObjectPool& pool, VTMessage& m, VIObject*)
{
    return pool.OnDeleteObjectPoolResponse(m.GetUCHAR(1));
}

std::uint32_t StoreVersionResponse(VIObjectPool& pool, VTMessage& m, VIObject*)
{
    return pool.OnStoreVersionResponse(m.GetUCHAR(5));
}

std::uint32_t LoadVersionResponse(VIObjectPool& pool, VTMessage& m, VIObject*)
{
    return pool.OnLoadVersionResponse(m.GetUCHAR(5));
}

std::uint32_t DeleteVersionResponse(VIObjectPool& pool, VTMessage& m, VIObject*)
{
    return pool.OnDeleteVersionResponse(m.GetUCHAR(5));
}

std::uint32_t GetVersionsResponse(VIObjectPool& pool, VTMessage& m, VIObject*)
{
    // Only the labels the message holds, whatever its count says.
    const std::uint32_t length = m.GetMessageLength();
    // Whole labels that fit behind the two leading bytes; a partial one is left out. A 20-byte
    // message that claims 5 labels holds (20 - 2) / 7 = 2, so the hook is told 2.
    const std::uint32_t present = length > 2 ? (length - 2) / kVersionLabelSize : 0;
    const std::uint8_t count = static_cast<std::uint8_t>(std::min<std::uint32_t>(m.GetUCHAR(1), present));
    return pool.OnGetVersionsResponse(count, m.GetDataAt(2));
}

struct Row {
    std::uint8_t code;
    Handler handle;
};

// Codes that need the pool's attention. A code without a row, such as 0xA8, goes straight to the
// named object in HandleMessage, so a new row takes that message away from the objects unless its
// handler passes it on.
constexpr Row kRows[] = {
    {0x00, &SoftKeyActivation},
    {0x01, &ButtonActivation},
    {0x02, &PointingEvent},
    {0x03, &SelectInputObject},
    {0x04, &VTEsc},
    {0x05, &VTChangeNumericValue},
    {0x08, &VTChangeStringValue},
    {0x12, &EndOfObjectPoolResponse},
    {0x24, &AuxiliaryAssignment2},
    {0x92, &EscResponse},
    {0xAF, &ChangeAttributeResponse},
    {0xB2, &DeleteObjectPoolResponse},
    {0xD0, &StoreVersionResponse},
    {0xD1, &LoadVersionResponse},
    {0xD2, &DeleteVersionResponse},
    {0xE0, &GetVersionsResponse},
};

}  // namespace

// The pool owns its registered objects, so they end with it.
VIObjectPool::~VIObjectPool() { VIObjectPool::RemoveAllObjects(); }

// Takes ownership of the object and returns the number registered. VIObject's constructor calls
// this while the derived part does not exist yet, so only the id may be read here; a call to the
// pure virtual GetType would fail.
std::uint32_t VIObjectPool::AddObject(VIObject* object)
{
    std::lock_guard held(m_objectsLock);
    // A null object changes nothing and just asks for the count.
    if (object == nullptr)
        return static_cast<std::uint32_t>(m_objects.size());
    const std::uint16_t id = object->GetObjectId();
    auto it = m_objects.find(id);
    if (it != m_objects.end()) {
        DebugPrintf("WARNING: Replacing existing object id %d\n", int(id));
        VIObject* old = it->second;
        m_objects.erase(it);
        // Registering the same object twice must not destroy it: it is taken out and put back
        // under its id.
        if (old != object)
            delete old;
    }
    m_objects[id] = object;
    return static_cast<std::uint32_t>(m_objects.size());
}

// Returns the bytes now held, the leading code byte included: 10 bytes added to an empty pool give
// 11, and a call without bytes gives 1.
std::uint32_t VIObjectPool::AppendPoolData(const std::uint8_t* bytes, std::uint32_t count)
{
    std::lock_guard held(m_poolDataLock);
    if (!m_poolData) {
        m_poolData.reset(new (std::nothrow) std::vector<std::uint8_t>());
        if (!m_poolData)
            return 0;
    } else if (m_poolData.use_count() > 1) {
        // A transfer still reads these bytes: the pool goes on in a copy.
        std::shared_ptr<std::vector<std::uint8_t>> copy(new (std::nothrow) std::vector<std::uint8_t>(*m_poolData));
        if (!copy)
            return 0;
        // The old bytes live on through the transfer's hold and go when it lets go of them.
        // Appending in place could move the buffer while it is being read.
        m_poolData = std::move(copy);
    }
    // The code is written once, ahead of the first bytes, so several files appended in turn still
    // form one transfer message.
    if (m_poolData->empty())
        m_poolData->push_back(kObjectPoolTransfer);
    if (bytes != nullptr && count != 0)
        m_poolData->insert(m_poolData->end(), bytes, bytes + count);
    return static_cast<std::uint32_t>(m_poolData->size());
}

std::uint32_t VIObjectPool::ClearPoolData()
{
    std::lock_guard held(m_poolDataLock);
    // More than one owner means a transfer holds the bytes, so the pool starts a new buffer
    // instead of emptying the shared one. Without a buffer the count is 0 and neither branch runs.
    if (m_poolData.use_count() > 1)
        m_poolData.reset(new (std::nothrow) std::vector<std::uint8_t>());  // the transfer keeps the old
    else if (m_poolData)
        m_poolData->clear();
    return 0;
}

std::uint32_t VIObjectPool::GetPoolDataSize() const
{
    std::lock_guard held(m_poolDataLock);
    // The code byte is not counted, although GetPoolData points at it: 11 bytes held are reported
    // as 10.
    return m_poolData && !m_poolData->empty() ? static_cast<std::uint32_t>(m_poolData->size() - 1) : 0;
}

std::uint32_t VIObjectPool::RemoveAllObjects()
{
    std::lock_guard held(m_objectsLock);
    // VIObject's destructor only forgets its pool and leaves the map alone, which this loop relies
    // on; a derived destructor that removed objects from the pool would change the map in
    // mid-loop.
    for (auto& [id, object] : m_objects)
        delete object;
    m_objects.clear();
    return 0;
}

std::uint32_t VIObjectPool::DeleteObjectPool() { return m_vi ? VIAPI_DeleteObjectPool(VIAPI_GetContext(this)) : 1; }

std::uint32_t VIObjectPool::DeleteVersion(const std::uint8_t* label7)
{
    return m_vi ? VIAPI_DeleteVersion(label7, VIAPI_GetContext(this)) : 1;
}

std::uint32_t VIObjectPool::EndOfObjectPool() { return m_vi ? VIAPI_EndOfObjectPool(VIAPI_GetContext(this)) : 1; }

// Null means either an unknown id or an object of another type. The pool keeps ownership, so the
// pointer holds until the object is removed or replaced.
VIObject* VIObjectPool::FindObject(std::uint16_t id, std::uint8_t type)
{
    std::lock_guard held(m_objectsLock);
    auto it = m_objects.find(id);
    if (it == m_objects.end())
        return nullptr;
    return type == kAnyType || it->second->GetType() == type ? it->second : nullptr;
}

std::uint32_t VIObjectPool::GetWorkingSetId() const { return m_workingSetId; }
std::uint32_t VIObjectPool::GetVersions() { return m_vi ? VIAPI_GetVersions(VIAPI_GetContext(this)) : 1; }
VI* VIObjectPool::GetVI() const { return m_vi; }

std::uint32_t VIObjectPool::HandleMessage(VTMessage* message)
{
    if (message == nullptr)
        return 0;
    // The lookup is done and its lock released before a handler runs, so an object may use the
    // pool's methods while it handles the message. The result is null when no object has the id.
    VIObject* named = FindObject(message->GetObjectId(), kAnyType);
    const std::uint8_t code = message->GetCommand();
    for (const Row& row : kRows)
        if (row.code == code)
            return row.handle(*this, *message, named);
    // Without a row the named object gets the message directly, and the unhandled hook sees what
    // neither the table nor an object takes.
    return named != nullptr ? named->HandleMessage(message) : OnUnhandledMessage(message);
}

std::uint32_t VIObjectPool::LoadVersion(const std::uint8_t* label7)
{
    return m_vi ? VIAPI_LoadVersion(label7, VIAPI_GetContext(this)) : 1;
}

// Sends the response to the terminal itself, echoing the two bytes and the id it was given.
std::uint32_t VIObjectPool::OnAuxiliaryAssignmentType2(std::uint8_t a, std::uint8_t b, std::uint16_t objectId)
{
    return m_vi ? VIAPI_AuxiliaryAssignmentType2Response(a, b, objectId, VIAPI_GetContext(this)) : 1;
}

std::uint32_t VIObjectPool::OnButtonActivation(std::uint8_t code, std::uint16_t buttonId, std::uint16_t parentId,
                                               std::uint8_t keyNumber)
{
    return m_vi ? VIAPI_ButtonActivationResponse(code, buttonId, parentId, keyNumber, VIAPI_GetContext(this)) : 1;
}

std::uint32_t VIObjectPool::OnVTChangeNumericValue(std::uint16_t id, std::uint32_t value)
{
    return m_vi ? VIAPI_VTChangeNumericValueResponse(id, value, VIAPI_GetContext(this)) : 1;
}

std::uint32_t VIObjectPool::OnDeleteObjectPoolResponse(std::uint8_t) { return 0; }
std::uint32_t VIObjectPool::OnDeleteVersionResponse(std::uint8_t) { return 0; }

std::uint32_t VIObjectPool::OnEndOfObjectPoolResponse(std::uint8_t)
{
    std::lock_guard held(m_poolDataLock);
    // Drops the pool's share of the bytes whatever the error code says; a transfer still running
    // keeps its own. Afterwards TransferPool returns 0 until data is appended again.
    m_poolData.reset();
    return 0;
}

std::uint32_t VIObjectPool::OnESCResponse(std::uint16_t, std::uint8_t) { return 0; }

std::uint32_t VIObjectPool::OnVTESC(std::uint16_t id, std::uint8_t)
{
    return m_vi ? VIAPI_VTESCResponse(id, VIAPI_GetContext(this)) : 1;
}

std::uint32_t VIObjectPool::OnGetVersionsResponse(std::uint8_t, const std::uint8_t*) { return 0; }
std::uint32_t VIObjectPool::OnVTChangeStringValue(std::uint16_t, const std::uint8_t*, std::uint8_t) { return 0; }
std::uint32_t VIObjectPool::OnLoadVersionResponse(std::uint8_t) { return 0; }

std::uint32_t VIObjectPool::OnPointingEvent(std::uint16_t x, std::uint16_t y)
{
    // Packs x into the low and y into the high 16 bits: x 100 and y 50 become 0x00320064.
    return m_vi ? VIAPI_PointingEventResponse(std::uint32_t(x) | std::uint32_t(y) << 16, VIAPI_GetContext(this)) : 1;
}

std::uint32_t VIObjectPool::OnVTSelectInputObject(std::uint16_t id, bool selected, std::uint8_t)
{
    return m_vi ? VIAPI_SelectInputObjectResponse(id, selected ? 1 : 0, VIAPI_GetContext(this)) : 1;
}

std::uint32_t VIObjectPool::OnSoftKeyActivation(std::uint8_t code, std::uint16_t keyId, std::uint16_t parentId,
                                                std::uint8_t keyNumber)
{
    return m_vi ? VIAPI_SoftKeyActivationResponse(code, keyId, parentId, keyNumber, VIAPI_GetContext(this)) : 1;
}

std::uint32_t VIObjectPool::OnStoreVersionResponse(std::uint8_t) { return 0; }

std::uint32_t VIObjectPool::RemoveObject(std::uint16_t id)
{
    std::lock_guard held(m_objectsLock);
    auto it = m_objects.find(id);
    if (it != m_objects.end()) {
        VIObject* object = it->second;
        // The entry goes before the object, so the map does not hold a pointer to a deleted
        // object. An unknown id removes nothing, and the count returned is what remains.
        m_objects.erase(it);
        delete object;
    }
    return static_cast<std::uint32_t>(m_objects.size());
}

std::uint32_t VIObjectPool::StoreVersion(const std::uint8_t* label7)
{
    return m_vi ? VIAPI_StoreVersion(label7, VIAPI_GetContext(this)) : 1;
}

std::uint32_t VIObjectPool::TransferPool()
{
    // Held through the send, which reads the bytes in place. A transfer over
    // the bus goes on reading them window by window after this returns, so it
    // keeps a hold of its own on them: an End of Object Pool answer or the
    // application clearing and loading its pool meanwhile leave them as sent.
    std::lock_guard held(m_poolDataLock);
    // Without a VI or any pool data nothing is sent and the answer is 0.
    if (m_vi == nullptr || !m_poolData || m_poolData->empty())
        return 0;
    const auto length = static_cast<std::uint32_t>(m_poolData->size());
    // Handing over m_poolData raises its use count for as long as the transfer holds it, which is
    // what AppendPoolData and ClearPoolData test before they touch the bytes.
    VIAPI_SendObjectPool({m_poolData->data(), length}, VIAPI_GetContext(this), m_poolData);
    return length;
}

// Points at the code byte, with the pool's own bytes from index 1. The lock covers just the fetch,
// so the caller must not append, clear or release the data while using the pointer.
const std::uint8_t* VIObjectPool::GetPoolData() const
{
    std::lock_guard held(m_poolDataLock);
    return m_poolData ? m_poolData->data() : nullptr;
}

std::uint32_t VIObjectPool::ESC() { return m_vi ? VIAPI_ESC(VIAPI_GetContext(this)) : 1; }
std::uint32_t VIObjectPool::OnUnhandledMessage(VTMessage*) { return 0; }
const std::map<std::uint16_t, VIObject*>& VIObjectPool::GetObjectMap() const { return m_objects; }

std::uint32_t VIObjectPool::LoadFromFileSys(std::int32_t pathKind, const char* folder, const char* fileName)
{
    char path[kFSMaxPath];
    if (FSGetPath(FS_MEDIUM_SYS_FLASH, pathKind, folder, fileName, path, sizeof path) == 0)
        return 0;
    if (!Exists(path)) {
        DebugPrintf("Unable to load object pool: %s\n", path);
        return 0;
    }
    // The bare name stands until LoadPoolFile has passed its size checks and stores the full path
    // over it.
    CopyPath(m_filePath, fileName != nullptr ? fileName : "");
    LoadPoolFile(path, true);
    return 1;
}

// Appends one file to the pool data. With remember set, its path becomes the base from which the
// language and VT+ file names are built.
std::uint32_t VIObjectPool::LoadPoolFile(const char* path, bool remember)
{
    if (path == nullptr)
        return 0;
    File file(path);
    const long size = file.f != nullptr ? file.Size() : -1;
    // Covers both a file that did not open and one whose size cannot be had; past this point the
    // size is not negative, so the casts below keep its value.
    if (size < 0) {
        DebugPrintf("Unable to load object pool: %s\n", path);
        return 0;
    }
    // More than the terminal takes in a transfer is not a pool of ours.
    if (static_cast<unsigned long>(size) > kMaxPoolFileSize) {
        DebugPrintf("Unable to load object pool: %s (%ld bytes)\n", path, size);
        return 0;
    }
    // The file is read in full into a buffer of its own first, so a short read leaves the pool
    // data as it was.
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (remember)
        CopyPath(m_filePath, path);
    if (size != 0 && std::fread(bytes.data(), 1, bytes.size(), file.f) != bytes.size()) {
        DebugPrintf("Unable to load object pool: %s\n", path);
        return 0;
    }
    // The result is the size of the whole pool data, not of this file: a 100-byte file added to 11
    // bytes gives 111. An empty file on an empty pool gives 1, the code byte.
    return AppendPoolData(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

// The code must be a writable buffer of three characters: it is put into lower case in place, and
// becomes "en" when the wanted file is missing, so the caller can see which language was tried
// last.
std::uint32_t VIObjectPool::LoadLanguageFile(char* code)
{
    if (code == nullptr) {
        DebugPrintf("VIObjectPool::LoadLanguageFile Null Language Name!!!\n");
        return 0;
    }
    // Two letters only: the code becomes part of a file name.
    for (int i = 0; i < 2; ++i)
        if (!std::isalpha(static_cast<unsigned char>(code[i])) || static_cast<unsigned char>(code[i]) > 0x7F)
            return 0;
    // Read only after two letters were found, so a shorter string has already been refused at its
    // terminator.
    if (code[2] != '\0')
        return 0;
    code[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(code[0])));
    code[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(code[1])));

    // The search for the dot starts at the last backslash, so a dot in a folder name is not taken
    // for the one in the file name.
    const char* slash = std::strrchr(m_filePath, '\\');
    const char* dot = std::strchr(slash != nullptr ? slash : m_filePath, '.');
    if (dot == nullptr || dot[1] == '\0')
        return 0;
    // Counts the dot as well: for main.iop the dot is at index 4, the stem is 5 characters, and
    // the code "de" gives main.de.iop.
    const std::size_t stem = static_cast<std::size_t>(dot - m_filePath) + 1;
    char path[kFSMaxPath];
    auto build = [&] { std::snprintf(path, sizeof path, "%.*s%s.iop", int(stem), m_filePath, code); };
    build();
    if (!Exists(path)) {
        // English is the fallback itself, so there is nothing further to try when it is missing.
        if (std::strcmp(code, "en") == 0)
            return 0;
        code[0] = 'e';
        code[1] = 'n';
        build();
    }
    // The path is not remembered: m_filePath stays the base file, and the next language is again
    // built from its name.
    return LoadPoolFile(path, false);
}

std::uint32_t VIObjectPool::LoadVTPlusFile()
{
    const char* dot = std::strrchr(m_filePath, '.');
    // Takes the last dot, and what follows must be exactly "iop" in lower case.
    if (dot == nullptr || std::strcmp(dot + 1, "iop") != 0) {
        DebugPrintf("Unable to determine VT+ file for pool file: %s\n", m_filePath);
        return 0;
    }
    char path[kFSMaxPath];
    // The s ends the conversion, so the text added is "vtp": main.iop keeps its first 5 characters
    // and becomes main.vtp.
    std::snprintf(path, sizeof path, "%.*svtp", int(dot - m_filePath + 1), m_filePath);
    return LoadVTPlusFromFile(path);
}

// Sends a file of ready-made messages, each stored as a four-byte length, low byte first, and then
// its bytes. Returns the bytes consumed, lengths included: records of 8 and 20 bytes give 36.
std::uint32_t VIObjectPool::LoadVTPlusFromFile(const char* path)
{
    File file(path);
    const long size = file.f != nullptr ? file.Size() : -1;
    if (size < 0) {
        DebugPrintf("Unable to load VT+ File: %s\n", path != nullptr ? path : "");
        return 0;
    }
    const auto total = static_cast<unsigned long>(size);
    VIAPIContext* context = VIAPI_GetContext(this);
    unsigned long read = 0;
    std::vector<std::uint8_t> record;
    // Fewer than four bytes left cannot hold a length, so a short tail is ignored.
    while (read + 4 <= total) {
        std::uint8_t head[4];
        if (std::fread(head, 1, sizeof head, file.f) != sizeof head)
            break;
        const std::uint32_t length = std::uint32_t(head[0]) | std::uint32_t(head[1]) << 8 |
                                     std::uint32_t(head[2]) << 16 | std::uint32_t(head[3]) << 24;
        // A length beyond what the file still holds ends the reading, as
        // the terminal's own reader does.
        if (length > total - read - 4)
            break;
        try {
            record.resize(length);
        } catch (const std::bad_alloc&) {
            break;
        }
        if (length != 0 && std::fread(record.data(), 1, length, file.f) != length)
            break;
        // Counted before the skip below, so without a context the file is still read through and
        // its size returned, with nothing sent.
        read += 4 + length;
        // An empty record has no function code, and record[0] below would not exist.
        if (context == nullptr || length == 0)
            continue;
        // Eight bytes go out as a plain message; a shorter or longer record takes the long path,
        // with its first byte as the function code.
        if (length == 8)
            VIAPI_SendMessage(record.data(), context);
        else
            VIAPI_SendLongMessage(record[0], {record.data(), length}, context);
    }
    return static_cast<std::uint32_t>(read);
}

// Hands out ids downwards, ending with 0x8001. From a counter of 0x8003 the calls give 0x8002,
// 0x8001 and then 0xFFFF, which stands for no id.
std::uint16_t VIObjectPool::NewDynamicObjectId()
{
    if (m_dynamicId <= kFirstDynamicId) {
        m_dynamicId = kDynamicIdsUsedUp;
        return 0xFFFF;
    }
    return --m_dynamicId;
}
