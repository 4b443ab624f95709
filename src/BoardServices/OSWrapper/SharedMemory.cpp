#include "OSWrapper/SharedMemory.hpp"
#include "OSWrapper/SharedRegionLock.hpp"

#include "OSWrapper/Assert.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MutualExclusionSemaphore.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct SMRegion {
    void* virtualAddress = nullptr;
    void* physicalAddress = nullptr;
    std::uint32_t reserved = 0;
    // Names are copied: the callers' texts are often members of objects that
    // are renamed or destroyed before the region or partition goes.
    std::optional<std::string> name;
    std::uint32_t option = 0;
    void** out = nullptr;
    bool noMemory = false;
    std::uint32_t regionId = 0;
    std::uint32_t size = 0;
    std::vector<std::uint32_t> attachedDomains;
    bool ownsMemory = false;
    std::shared_ptr<std::mutex> contentLock = std::make_shared<std::mutex>();

    ~SMRegion()
    {
        if (ownsMemory)
            std::free(physicalAddress);
    }
};

struct SMPartition {
    std::uint32_t reserved[3] = {0, 0, 0};
    void* address = nullptr;
    std::uint32_t PoolSize = 0;
    std::uint32_t BytesFree = 0;
    std::uint32_t LowestFree = 0;
    std::optional<std::string> name;
    std::uint32_t partitionId = 0;
    // The region it was created in, by id (0 for none): a region may be
    // deleted before its partitions, and an id cannot dangle.
    std::uint32_t regionId = 0;
};

// Partitions and regions are only created, looked up and removed while the OS
// wrapper is up; every failure is printed and reported to the assertion
// handler only after the list lock is given back, because the default handler
// stops the calling task and a lock it held would stay held for good.
void SharedMemoryListsCreate();
void SharedMemoryListsDelete();

namespace {

constexpr const char* kSourcePath = "BoardServices\\OSWrapper\\Win32\\win32SharedMemory";

// Every block carries its charge in front of it, so that a free gives back
// exactly what the allocation took; the charge is the request rounded up to
// the 8-byte granularity the partition sizes are computed with.
constexpr std::size_t kBlockHeader = 16;

std::uint32_t ChargeFor(std::uint32_t size)
{
    return (size + 7u) & ~7u;
}

struct SharedMemoryLists {
    std::atomic<MutualExclusionSemaphore*> regionLock{nullptr};
    std::atomic<MutualExclusionSemaphore*> partitionLock{nullptr};
    std::vector<std::unique_ptr<SMRegion>> regions;       // guarded by regionLock
    std::vector<std::unique_ptr<SMPartition>> partitions; // guarded by partitionLock
    std::uint32_t nextRegionId = 1;
    std::uint32_t nextPartitionId = 1;
};

SharedMemoryLists& Lists()
{
    static auto* lists = new SharedMemoryLists;
    return *lists;
}

SMRegion* FindRegion(std::uint32_t regionId)
{
    for (auto& region : Lists().regions)
        if (region->regionId == regionId)
            return region.get();
    return nullptr;
}

SMPartition* FindPartition(std::uint32_t partitionId)
{
    for (auto& partition : Lists().partitions)
        if (partition->partitionId == partitionId)
            return partition.get();
    return nullptr;
}

MutualExclusionSemaphore* RegionLock(const char* message)
{
    MutualExclusionSemaphore* lock = Lists().regionLock.load();
    if (lock == nullptr) {
        DebugPrintf("%s", message);
        AssertionFailed("RegionListLock != NULL", kSourcePath, __LINE__);
    }
    return lock;
}

MutualExclusionSemaphore* PartitionLock(const char* message)
{
    MutualExclusionSemaphore* lock = Lists().partitionLock.load();
    if (lock == nullptr) {
        DebugPrintf("%s", message);
        AssertionFailed("PartitionListLock != NULL", kSourcePath, __LINE__);
    }
    return lock;
}

constexpr const char* kCreateRegion = "ERROR - Creating SMRegion before Init or after Close.\n";
constexpr const char* kAccessRegion = "ERROR - Accessing SMRegion after Close.\n";
constexpr const char* kDeleteRegion = "ERROR - Deleting SMRegion after Close.\n";
constexpr const char* kCreatePartition = "ERROR - Creating SMPartition before Init or after Close.\n";
constexpr const char* kAccessPartition = "ERROR - Accessing SMPartition after Close.\n";
constexpr const char* kDeletePartition = "ERROR - Deleting SMPartition after Close.\n";

std::uint32_t Percent(std::uint32_t value, std::uint32_t pool)
{
    if (value == 0 || value > pool || pool == 0)
        return 0;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) * 100u / pool);
}

} // namespace

void SharedMemoryListsCreate()
{
    auto& lists = Lists();
    if (lists.regionLock.load() == nullptr) {
        lists.nextRegionId = 1;
        lists.regionLock.store(new MutualExclusionSemaphore("RegionListLock"));
    }
    if (lists.partitionLock.load() == nullptr) {
        lists.nextPartitionId = 1;
        lists.partitionLock.store(new MutualExclusionSemaphore("PartitionListLock"));
    }
}

void SharedMemoryListsDelete()
{
    auto& lists = Lists();
    if (auto* lock = lists.partitionLock.load()) {
        {
            SemaphoreGuard guard(*lock);
            lists.partitions.clear();
        }
        lists.partitionLock.store(nullptr);
        delete lock;
    }
    if (auto* lock = lists.regionLock.load()) {
        {
            SemaphoreGuard guard(*lock);
            lists.regions.clear();
        }
        lists.regionLock.store(nullptr);
        delete lock;
    }
}

std::uint32_t SharedData_RegionCreate(const char* name, std::uint32_t size, bool noMemory,
                                      std::uint32_t option, void* virtualAddress, void* physicalAddress,
                                      void** out)
{
    MutualExclusionSemaphore* lock = RegionLock(kCreateRegion);
    if (lock == nullptr)
        return NULL_REGION_ID;
    auto region = std::make_unique<SMRegion>();
    if (name != nullptr)
        region->name = name;
    region->option = option;
    region->out = out;
    region->noMemory = noMemory;
    region->size = size;
    SemaphoreGuard guard(*lock);
    auto& lists = Lists();
    region->regionId = lists.nextRegionId;
    if (physicalAddress != nullptr) {
        region->physicalAddress = physicalAddress;
    } else if (noMemory) {
        region->physicalAddress = reinterpret_cast<void*>(static_cast<std::uintptr_t>(region->regionId));
    } else {
        region->physicalAddress = std::calloc(size == 0 ? 1 : size, 1);
        if (region->physicalAddress == nullptr)
            return NULL_REGION_ID;
        region->ownsMemory = true;
    }
    region->virtualAddress = virtualAddress != nullptr ? virtualAddress : region->physicalAddress;
    ++lists.nextRegionId;
    std::uint32_t id = region->regionId;
    lists.regions.push_back(std::move(region));
    return id;
}

std::uint32_t SharedData_RegionFind(const char* name)
{
    MutualExclusionSemaphore* lock = RegionLock(kAccessRegion);
    if (lock == nullptr || name == nullptr)
        return NULL_REGION_ID;
    SemaphoreGuard guard(*lock);
    for (auto& region : Lists().regions)
        if (region->name && *region->name == name)
            return region->regionId;
    return NULL_REGION_ID;
}

void* SharedData_RegionAttach(std::uint32_t domain, std::uint32_t regionId, std::uint32_t)
{
    MutualExclusionSemaphore* lock = RegionLock(kAccessRegion);
    if (lock == nullptr)
        return nullptr;
    {
        SemaphoreGuard guard(*lock);
        SMRegion* region = FindRegion(regionId);
        if (region != nullptr && region->virtualAddress != nullptr) {
            region->attachedDomains.push_back(domain);
            return region->virtualAddress;
        }
    }
    DebugPrintf("SharedData_RegionAttach: ERROR - region %d address invalid\n", static_cast<int>(regionId));
    return nullptr;
}

int SharedData_RegionDetach(std::uint32_t domain, std::uint32_t regionId, std::uint32_t)
{
    MutualExclusionSemaphore* lock = RegionLock(kAccessRegion);
    if (lock == nullptr)
        return SHARED_MEM_STATUS_ERROR;
    {
        SemaphoreGuard guard(*lock);
        SMRegion* region = FindRegion(regionId);
        if (region == nullptr)
            return SHARED_MEM_STATUS_ERROR;
        auto& domains = region->attachedDomains;
        auto it = std::find(domains.begin(), domains.end(), domain);
        if (it != domains.end()) {
            domains.erase(it);
            return SHARED_MEM_STATUS_OK;
        }
    }
    DebugPrintf("SMRegion::FindDomain: ERROR - domain %d not found\n", static_cast<int>(domain));
    return SHARED_MEM_STATUS_OK;
}

int SharedData_RegionDelete(std::uint32_t regionId, std::uint32_t)
{
    MutualExclusionSemaphore* lock = RegionLock(kDeleteRegion);
    if (lock == nullptr)
        return SHARED_MEM_STATUS_ERROR;
    std::size_t attachCount = 0;
    {
        SemaphoreGuard guard(*lock);
        auto& regions = Lists().regions;
        auto it = std::find_if(regions.begin(), regions.end(),
                               [regionId](const auto& region) { return region->regionId == regionId; });
        if (it == regions.end())
            return SHARED_MEM_STATUS_ERROR;
        attachCount = (*it)->attachedDomains.size();
        if (attachCount == 0) {
            regions.erase(it);
            return SHARED_MEM_STATUS_OK;
        }
    }
    DebugPrintf("SharedData_RegionDelete: ERROR - attach count non-zero, regionId=%d, attach count=%d\n",
                static_cast<int>(regionId), static_cast<int>(attachCount));
    return SHARED_MEM_STATUS_ERROR;
}

int SharedData_RegionAttachCount(std::uint32_t regionId)
{
    MutualExclusionSemaphore* lock = RegionLock(kAccessRegion);
    if (lock == nullptr)
        return -1;
    SemaphoreGuard guard(*lock);
    SMRegion* region = FindRegion(regionId);
    return region == nullptr ? -1 : static_cast<int>(region->attachedDomains.size());
}

std::uint32_t SharedData_RegionSize(std::uint32_t regionId)
{
    MutualExclusionSemaphore* lock = RegionLock(kAccessRegion);
    if (lock == nullptr)
        return 0;
    SemaphoreGuard guard(*lock);
    SMRegion* region = FindRegion(regionId);
    // A region without storage has a token for an address: nothing to read.
    if (region == nullptr || (region->noMemory && !region->ownsMemory && region->physicalAddress ==
                              reinterpret_cast<void*>(static_cast<std::uintptr_t>(region->regionId))))
        return 0;
    return region->size;
}

std::shared_ptr<std::mutex> SharedData_RegionContentLock(std::uint32_t regionId)
{
    MutualExclusionSemaphore* lock = RegionLock(kAccessRegion);
    if (lock == nullptr)
        return nullptr;
    SemaphoreGuard guard(*lock);
    SMRegion* region = FindRegion(regionId);
    return region != nullptr ? region->contentLock : nullptr;
}

std::uint32_t SharedData_PartitionCreate(void* address, std::uint32_t size)
{
    if (address == nullptr)
        return NULL_PARTITION_ID;
    std::uint32_t regionId = NULL_REGION_ID;
    {
        MutualExclusionSemaphore* lock = RegionLock(kAccessRegion);
        if (lock == nullptr)
            return NULL_PARTITION_ID;
        SemaphoreGuard guard(*lock);
        for (auto& region : Lists().regions)
            if (reinterpret_cast<std::uintptr_t>(address) == region->regionId)
                regionId = region->regionId;
    }
    MutualExclusionSemaphore* lock = PartitionLock(kCreatePartition);
    if (lock == nullptr)
        return NULL_PARTITION_ID;
    auto partition = std::make_unique<SMPartition>();
    partition->address = address;
    partition->PoolSize = partition->BytesFree = partition->LowestFree = size;
    partition->regionId = regionId;
    SemaphoreGuard guard(*lock);
    auto& lists = Lists();
    partition->partitionId = lists.nextPartitionId++;
    std::uint32_t id = partition->partitionId;
    lists.partitions.push_back(std::move(partition));
    return id;
}

SMPartition* SharedData_PartitionSetName(std::uint32_t partitionId, const char* name)
{
    MutualExclusionSemaphore* lock = PartitionLock(kAccessPartition);
    if (lock == nullptr)
        return nullptr;
    SemaphoreGuard guard(*lock);
    SMPartition* partition = FindPartition(partitionId);
    if (partition != nullptr) {
        if (name != nullptr)
            partition->name = name;
        else
            partition->name.reset();
    }
    return partition;
}

void* SharedData_Alloc(std::uint32_t partitionId, std::uint32_t size)
{
    MutualExclusionSemaphore* lock = PartitionLock(kAccessPartition);
    if (lock == nullptr)
        return nullptr;
    std::uint32_t charge = ChargeFor(size);
    std::string name = "(null)";
    bool outOfHeap = false;
    {
        SemaphoreGuard guard(*lock);
        SMPartition* partition = FindPartition(partitionId);
        if (partition == nullptr)
            return nullptr;
        if (partition->name)
            name = *partition->name;
        // Checked against the charge, not the request: taking a charge larger
        // than what is free would wrap the free count round to 4 GB and the
        // partition would never again report exhaustion.
        if (partition->BytesFree < charge || charge < size) {
            partition->LowestFree = 0;
        } else {
            auto* raw = static_cast<unsigned char*>(std::malloc(kBlockHeader + charge));
            if (raw != nullptr) {
                std::memcpy(raw, &charge, sizeof charge);
                partition->BytesFree -= charge;
                partition->LowestFree = std::min(partition->LowestFree, partition->BytesFree);
                return raw + kBlockHeader;
            }
            outOfHeap = true;
        }
    }
    if (outOfHeap) {
        DebugPrintf("ERROR: Can't allocate %d bytes from partition %s. Out of global heap.\n",
                    static_cast<int>(size), name.c_str());
        AssertionFailed("ptr != NULL", kSourcePath, __LINE__);
        return nullptr;
    }
    DebugPrintf("ERROR: Can't allocate %d bytes from partition %s.\n", static_cast<int>(size), name.c_str());
    return nullptr;
}

int SharedData_Free(std::uint32_t partitionId, void* block)
{
    MutualExclusionSemaphore* lock = PartitionLock(kAccessPartition);
    if (lock == nullptr)
        return SHARED_MEM_STATUS_ERROR;
    {
        SemaphoreGuard guard(*lock);
        SMPartition* partition = FindPartition(partitionId);
        if (partition != nullptr && block != nullptr) {
            unsigned char* raw = static_cast<unsigned char*>(block) - kBlockHeader;
            std::uint32_t charge;
            std::memcpy(&charge, raw, sizeof charge);
            partition->BytesFree += charge;
            std::free(raw);
            return SHARED_MEM_STATUS_OK;
        }
        if (partition == nullptr) {
            DebugPrintf("ERROR: SharedData_Free failed, partitionId=%d\n", static_cast<int>(partitionId));
            return SHARED_MEM_STATUS_ERROR;
        }
    }
    DebugPrintf("ERROR: SMPartition::Free failed\n");
    return SHARED_MEM_STATUS_ERROR;
}

int SharedData_PartitionDelete(std::uint32_t partitionId)
{
    MutualExclusionSemaphore* lock = PartitionLock(kDeletePartition);
    if (lock == nullptr)
        return SHARED_MEM_STATUS_ERROR;
    bool blocksOutstanding = false;
    {
        SemaphoreGuard guard(*lock);
        auto& partitions = Lists().partitions;
        auto it = std::find_if(partitions.begin(), partitions.end(),
                               [partitionId](const auto& p) { return p->partitionId == partitionId; });
        if (it == partitions.end() || (*it)->regionId == NULL_REGION_ID)
            return SHARED_MEM_STATUS_ERROR;
        blocksOutstanding = (*it)->BytesFree != (*it)->PoolSize;
        partitions.erase(it);
    }
    if (blocksOutstanding) {
        DebugPrintf("ERROR - Attempt to delete SMPartition before all blocks freed.\n");
        AssertionFailed("BytesFree == PoolSize", kSourcePath, __LINE__);
    }
    return SHARED_MEM_STATUS_OK;
}

void SharedData_PartitionShow()
{
    MutualExclusionSemaphore* lock = PartitionLock(kAccessPartition);
    if (lock == nullptr)
        return;
    SemaphoreGuard guard(*lock);
    DebugPrintf("\n");
    DebugPrintf("Memory Partitions\n");
    for (const auto& p : Lists().partitions) {
        if (p->name)
            DebugPrintf("%s: %9u total bytes\n", p->name->c_str(), p->PoolSize);
        else
            DebugPrintf("0x%08u: %9u total bytes\n", p->partitionId, p->PoolSize);
        DebugPrintf("  %9u bytes free (%3u%%),", p->BytesFree, Percent(p->BytesFree, p->PoolSize));
        DebugPrintf("%9u bytes at lowest point (%3u%%)\n", p->LowestFree,
                    Percent(p->LowestFree, p->PoolSize));
    }
}

int SharedData_PartitionGetInfo(std::uint32_t partitionId, SharedDataPartitionInfo* info)
{
    MutualExclusionSemaphore* lock = PartitionLock(kAccessPartition);
    if (lock == nullptr || info == nullptr)
        return SHARED_MEM_STATUS_ERROR;
    SemaphoreGuard guard(*lock);
    SMPartition* p = FindPartition(partitionId);
    if (p == nullptr)
        return SHARED_MEM_STATUS_ERROR;
    *info = {p->PoolSize, p->BytesFree, p->LowestFree, p->regionId};
    return SHARED_MEM_STATUS_OK;
}

namespace {

constexpr std::size_t kMaxProtectionDomains = 32;

struct ProtectionDomain {
    char name[32];
    std::uint32_t attributes[4];
    char text1[128];
    char text2[128];
};

struct ModuleLog {
    std::mutex mutex; // guards domains and the output lines
    std::vector<ProtectionDomain> domains;
    std::atomic<std::uint32_t> enabled{2};
    std::once_flag registered;
};

ModuleLog& Log()
{
    static auto* log = new ModuleLog;
    std::call_once(log->registered, [] { SyncObjectListAdd(SyncObjectHandleOf(&log->mutex), nullptr); });
    return *log;
}

void CopyText(char* to, std::size_t size, const char* from)
{
    std::snprintf(to, size, "%s", from != nullptr ? from : "");
}

// One whole line on the program's standard output.
void WriteLogLine(const std::string& line)
{
    auto& log = Log();
    if (log.enabled.load() == 0)
        return;
    std::string text = line + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

} // namespace

std::uint32_t ProtectionDomainCreate(const char* name, std::uint32_t attribute1, std::uint32_t attribute2,
                                     std::uint32_t attribute3, std::uint32_t attribute4, const char* text1,
                                     const char* text2)
{
    auto& log = Log();
    std::lock_guard<std::mutex> guard(log.mutex);
    if (log.domains.size() >= kMaxProtectionDomains)
        return 0;
    ProtectionDomain domain{};
    CopyText(domain.name, sizeof domain.name, name);
    domain.attributes[0] = attribute1;
    domain.attributes[1] = attribute2;
    domain.attributes[2] = attribute3;
    domain.attributes[3] = attribute4;
    CopyText(domain.text1, sizeof domain.text1, text1);
    CopyText(domain.text2, sizeof domain.text2, text2);
    log.domains.push_back(domain);
    auto index = static_cast<std::uint32_t>(log.domains.size());
    WriteLogLine(std::string("protection domain ") + domain.name + " created, Id = " + std::to_string(index));
    return index;
}

std::uint32_t ProtectionDomainFind(const char* name)
{
    auto& log = Log();
    std::lock_guard<std::mutex> guard(log.mutex);
    if (name == nullptr)
        return 0;
    for (std::size_t i = 0; i < log.domains.size(); ++i)
        if (std::strncmp(log.domains[i].name, name, sizeof log.domains[i].name) == 0)
            return static_cast<std::uint32_t>(i + 1);
    return 0;
}

int ModuleLoad(const char* name)
{
    std::lock_guard<std::mutex> guard(Log().mutex);
    WriteLogLine(std::string("module ") + (name ? name : "") + " loaded");
    return 0;
}

int ModuleLoadAndRun(const char* name)
{
    std::lock_guard<std::mutex> guard(Log().mutex);
    WriteLogLine(std::string("module ") + (name ? name : "") + " loaded / run");
    return 0;
}

int ModuleStart(std::uint32_t moduleId)
{
    std::lock_guard<std::mutex> guard(Log().mutex);
    WriteLogLine("module " + std::to_string(moduleId) + " started");
    return 1;
}

int ModuleUnload(std::uint32_t moduleId)
{
    std::lock_guard<std::mutex> guard(Log().mutex);
    WriteLogLine("module " + std::to_string(moduleId) + " unloaded");
    return 0;
}

void SetModuleLog(std::uint32_t value)
{
    Log().enabled = value;
}
