#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "FileSystem/FSPaths.hpp"

class VI;
class VIObject;
class VTMessage;

// The client side of one internal application's object pool: the bytes that
// go to the terminal in the Object Pool Transfer (0x11 first, then the object
// records of the pool file, the objects made at run time, the language part),
// the application's VI objects by id (owned), the pool's companion files, and
// the first receiver of every terminal message the VI does not handle itself.
// Its hooks answer the terminal as ISO 11783-6 asks; applications override
// what they need.
class VIObjectPool {
public:
    // The terminal takes no transfer above this.
    static constexpr std::uint32_t kMaxPoolFileSize = 16u << 20;

    VIObjectPool() = default;
    virtual ~VIObjectPool();
    VIObjectPool(const VIObjectPool&) = delete;
    VIObjectPool& operator=(const VIObjectPool&) = delete;

    virtual std::uint32_t AddObject(VIObject* object);
    virtual std::uint32_t AppendPoolData(const std::uint8_t* bytes, std::uint32_t count);
    virtual std::uint32_t ClearPoolData();
    virtual std::uint32_t GetPoolDataSize() const;
    virtual std::uint32_t RemoveAllObjects();
    virtual std::uint32_t DeleteObjectPool();
    virtual std::uint32_t DeleteVersion(const std::uint8_t* label7);
    virtual std::uint32_t EndOfObjectPool();
    virtual VIObject* FindObject(std::uint16_t id, std::uint8_t type);
    virtual std::uint32_t GetWorkingSetId() const;
    virtual std::uint32_t GetVersions();
    virtual VI* GetVI() const;
    virtual std::uint32_t HandleMessage(VTMessage* message);
    virtual std::uint32_t LoadVersion(const std::uint8_t* label7);
    virtual std::uint32_t OnAuxiliaryAssignmentType2(std::uint8_t a, std::uint8_t b, std::uint16_t objectId);
    virtual std::uint32_t OnButtonActivation(std::uint8_t code, std::uint16_t buttonId, std::uint16_t parentId,
                                             std::uint8_t keyNumber);
    virtual std::uint32_t OnVTChangeNumericValue(std::uint16_t id, std::uint32_t value);
    virtual std::uint32_t OnDeleteObjectPoolResponse(std::uint8_t errorCode);
    virtual std::uint32_t OnDeleteVersionResponse(std::uint8_t errorCode);
    virtual std::uint32_t OnEndOfObjectPoolResponse(std::uint8_t errorCode);
    virtual std::uint32_t OnESCResponse(std::uint16_t id, std::uint8_t errorCode);
    virtual std::uint32_t OnVTESC(std::uint16_t id, std::uint8_t errorCode);
    virtual std::uint32_t OnGetVersionsResponse(std::uint8_t count, const std::uint8_t* labels);
    // length: the bytes of text the message holds.
    virtual std::uint32_t OnVTChangeStringValue(std::uint16_t id, const std::uint8_t* text, std::uint8_t length);
    virtual std::uint32_t OnLoadVersionResponse(std::uint8_t errorCode);
    virtual std::uint32_t OnPointingEvent(std::uint16_t x, std::uint16_t y);
    virtual std::uint32_t OnVTSelectInputObject(std::uint16_t id, bool selected, std::uint8_t unused);
    virtual std::uint32_t OnSoftKeyActivation(std::uint8_t code, std::uint16_t keyId, std::uint16_t parentId,
                                              std::uint8_t keyNumber);
    virtual std::uint32_t OnStoreVersionResponse(std::uint8_t errorCode);
    virtual std::uint32_t RemoveObject(std::uint16_t id);
    virtual std::uint32_t StoreVersion(const std::uint8_t* label7);
    virtual std::uint32_t TransferPool();
    virtual std::uint32_t ESC();
    virtual std::uint32_t OnUnhandledMessage(VTMessage* message);
    virtual const std::map<std::uint16_t, VIObject*>& GetObjectMap() const;

    // 1 when the file was found (whatever its load gave), else 0.
    std::uint32_t LoadFromFileSys(std::int32_t pathKind, const char* folder, const char* fileName);
    // The new pool data length, 0 on failure.
    std::uint32_t LoadPoolFile(const char* path, bool remember);
    // code: two letters; replaced by "en" in place when the pool has no file
    // for it. The new pool data length, 0 when nothing was loaded.
    std::uint32_t LoadLanguageFile(char* code);
    std::uint32_t LoadVTPlusFile();
    // The bytes read; the records read before a bad one are sent.
    std::uint32_t LoadVTPlusFromFile(const char* path);
    std::uint16_t NewDynamicObjectId();
    std::uint16_t GetLastDynamicObjectId() const { return m_dynamicId; }

    void SetVI(VI* vi) { m_vi = vi; }
    void SetWorkingSetId(std::uint32_t id) { m_workingSetId = id; }
    const char* GetFilePath() const { return m_filePath; }
    // The pool data, 0x11 first; null before the first append.
    const std::uint8_t* GetPoolData() const;

private:
    // The application builds and sends the pool data on its own thread while
    // the terminal's End of Object Pool answer releases it on the client's
    // message thread.
    mutable std::mutex m_poolDataLock;
    // Shared with a transfer still under way, which then owns these bytes
    // until it ends; the pool changes only data it alone holds.
    std::shared_ptr<std::vector<std::uint8_t>> m_poolData;
    // Applications make their run-time objects once connected, while the
    // message thread already looks up the objects its messages name.
    mutable std::mutex m_objectsLock;
    std::map<std::uint16_t, VIObject*> m_objects;
    std::uint32_t m_workingSetId = 0xFFFF;
    std::uint16_t m_dynamicId = 0xFFFF;
    std::uint32_t m_reserved = 0;
    VI* m_vi = nullptr;
    char m_filePath[kFSMaxPath] = {};
};
