#include "PlatformVT/VTVersions.hpp"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/NonRecursiveDirectorySearcher.hpp"
#include "IPC/SyncComponent.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTHistories.hpp"
#include "PlatformVT/VTResponseMaker.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "VTCommon/VTMetrics.hpp"
#include "VTObjects/VTPoolStorage.hpp"

namespace {

constexpr std::uint8_t kBusyStoring = 0x02;
constexpr std::uint8_t kGetVersionsResponse = 0xE0;
// What the response maker is told when a version store or load fails.
constexpr std::uint32_t kNoPoolError = VT_RESULT_OTHER_ERROR;
constexpr std::uint32_t kFailed = VT_RESULT_STORE_FAILED;
constexpr std::uint32_t kNoMemory = VT_RESULT_STORE_FAILED | VT_RESULT_NO_MEMORY;

// Characters a label may not hold, in the order they are looked for.
constexpr char kForbidden[] = {'\\', '"', '\'', '`', '/', ':', '*', '<', '>', '|', '?'};

using Label = std::uint8_t[kVTVersionLabelSize];

// The label as the message carries it, from byte 1; false when the message
// is too short to hold one.
bool ReadLabel(const VTMessage& message, Label label)
{
    if (message.GetMessageLength() < 1 + kVTVersionLabelSize)
        return false;
    std::memcpy(label, message.GetBuffer() + 1, kVTVersionLabelSize);
    return true;
}

} // namespace

bool VT::VersionStorageAllowed()
{
    if (VTMetricsGetStoreVersionOnCF() != 1)
        return true;
    // Without a card there is no access to ask for: the working set finds no
    // stored versions, as on any terminal without storage.
    return SysMgrIsExtMediaPresent() && VTIsVersionStorageAllowed();
}

bool VTIsVersionStorageAllowed()
{
    if (SysMgrIsExtMediaPresent() && SyncComponent::GetSyncFlag(SYNC_FLAG_EXT_MEDIA_IN_USE) != 0)
        return true;
    DebugPrintf("VT: ERROR - VTCardAccessAllowed FALSE\n");
    return false;
}

void VT::FollowVersionsCard()
{
    const bool use = VTMetricsGetStoreVersionOnCF() == 1 && SysMgrIsExtMediaPresent();
    if (m_usingCard.exchange(use) == use)
        return;
    if (use)
        SyncComponent::SetSyncFlag(CompMaskLow(COMP_VT), CompMaskHigh(COMP_VT), SYNC_FLAG_EXT_MEDIA_IN_USE);
    else
        SyncComponent::ResetSyncFlag(CompMaskLow(COMP_VT), CompMaskHigh(COMP_VT), SYNC_FLAG_EXT_MEDIA_IN_USE);
}

void VT::ReleaseVersionsCard()
{
    if (!m_usingCard.exchange(false))
        return;
    SyncComponent::ResetSyncFlag(CompMaskLow(COMP_VT), CompMaskHigh(COMP_VT), SYNC_FLAG_EXT_MEDIA_IN_USE);
}

bool VTDeleteStoredPools()
{
    const std::string root = VTMetricsGetVersionsPath();
    const bool deleted = !root.empty() && FSRemoveDirectory(root.c_str(), false);
    DebugPrintf(deleted ? "Stored Object Pools Deleted\n" : "Delete Stored Object Pools Failed!!\n");
    return deleted;
}

bool VT::IsVersionLabelValid(const std::uint8_t* label, std::uint32_t length)
{
    if (length != kVTVersionLabelSize || label == nullptr) {
        DebugPrintf("VT::IsVersionLabelValid() : ERROR: Version label not correct size (size=%d)\n",
                    static_cast<int>(length));
        return false;
    }
    for (char forbidden : kForbidden)
        for (std::uint32_t i = 0; i < length; ++i)
            if (label[i] == static_cast<std::uint8_t>(forbidden)) {
                DebugPrintf("VT::IsVersionLabelValid() : ERROR: Found invalid char (%c) @ %d\n", forbidden,
                            static_cast<int>(i));
                return false;
            }
    return true;
}

std::uint32_t VT::OnStoreVersion(const VTMessage& message)
{
    const std::uint32_t source = message.GetSource();
    DebugHistoryLog(VTDebugLog(), "VT::OnStoreVersion(): source= %u\n", source);
    std::uint32_t result = kFailed;
    const std::uint32_t length = message.GetMessageLength() > 0 ? message.GetMessageLength() - 1 : 0;
    if (IsVersionLabelValid(message.GetBuffer() + 1, length) && VersionStorageAllowed()) {
        DebugHistoryLog(VTDebugLog(), "VT::OnStoreVersion(): Storing\n");
        m_busyFlags.fetch_or(kBusyStoring);
        VTObjectPool* pool = GetObjectPool(static_cast<std::uint16_t>(source));
        if (pool == nullptr) {
            result = kNoPoolError;
        } else {
            Label label;
            ReadLabel(message, label);
            result = pool->Emit(label);
        }
        m_busyFlags.fetch_and(static_cast<std::uint8_t>(~kBusyStoring));
    }
    DebugHistoryLog(VTDebugLog(), "VT::OnStoreVersion(): retVal= %d\n", static_cast<int>(result));
    return result;
}

std::uint32_t VT::OnGetVersions(const VTMessage& message)
{
    const std::uint32_t source = message.GetSource();
    VTObjectPool* pool = GetObjectPool(static_cast<std::uint16_t>(source));
    DebugHistoryLog(VTDebugLog(), "VT::OnGetVersions(): source= %u\n", source);
    if (pool == nullptr)
        return kNoPoolError;
    std::vector<std::uint8_t> answer = {kGetVersionsResponse, 0};
    if (VersionStorageAllowed()) {
        const Label any = {};
        const std::string file = pool->GetVersionFilePath(any, ".iop");
        char folder[kFSMaxPath] = "";
        if (!file.empty())
            FSGetParentPath(folder, file.c_str(), sizeof folder);
        // Name order: the same answer whatever order the medium lists in.
        NonRecursiveDirectorySearcher search;
        for (StatusCode sc = folder[0] != '\0' ? search.FindFirst(folder, "*.iop") : SC_FAIL;
             sc == SC_SUCCESS && answer[1] < kVTMaxListedVersions; sc = search.FindNext()) {
            Label label;
            if (search.IsDirectory() || search.IsLink() || search.GetSize() == 0 ||
                !VTDecodeVersionFileName(search.GetName(), label))
                continue;
            answer.insert(answer.end(), label, label + kVTVersionLabelSize);
            ++answer[1];
        }
    }
    VTLargeMessage response;
    response.SetData(answer.data(), static_cast<std::uint32_t>(answer.size()), VT_MSG_KIND_VT_TO_ECU);
    response.SetSource(source);
    SendMessage(response);
    return 0;
}

std::uint32_t VT::OnLoadVersion(const VTMessage& message)
{
    const std::uint32_t source = message.GetSource();
    VTObjectPool* pool = GetObjectPool(static_cast<std::uint16_t>(source));
    DebugHistoryLog(VTDebugLog(), "VT::OnLoadVersion(): source= %u\n", source);
    Label label;
    if (pool == nullptr || !ReadLabel(message, label))
        return kFailed;
    pool->ResolveVersionLabel(label);
    // The history keeps its arguments until it is dumped: the names go in
    // as the label's bytes and constant texts, never as these buffers.
    const auto byte = [&](int i) { return static_cast<unsigned>(label[i]); };
    DebugHistoryLog(VTDebugLog(), "(1/2)VT::OnLoadVersion() pHexedFilename= %2.2x%2.2x%2.2x%2.2x", byte(0), byte(1),
                    byte(2), byte(3));
    DebugHistoryLog(VTDebugLog(), "(2/2)VT::OnLoadVersion() pHexedFilename= %2.2x%2.2x%2.2x%s\n", byte(4), byte(5),
                    byte(6), ".iop");
    DebugHistoryLog(VTDebugLog(), "(1/2)VT::OnLoadVersion() pHexedVTPFilename= %2.2x%2.2x%2.2x%2.2x", byte(0),
                    byte(1), byte(2), byte(3));
    DebugHistoryLog(VTDebugLog(), "(2/2)VT::OnLoadVersion() pHexedVTPFilename= %2.2x%2.2x%2.2x%s\n", byte(4),
                    byte(5), byte(6), ".vtp");
    if (!VersionStorageAllowed())
        return kFailed;
    const std::string iopPath = pool->GetVersionFilePath(label, ".iop");
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(FSOpenFile(iopPath.c_str(), "rb"), &std::fclose);
    if (iopPath.empty() || !file)
        return kFailed;
    const std::int64_t size = FSGetFileSize(iopPath.c_str());
    DebugHistoryLog(VTDebugLog(), "VT::OnLoadVersion(): .iop file size= %u\n", static_cast<unsigned>(size));
    // No transfer may hold more: a larger file is no pool this terminal
    // stored, and is not read into memory.
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxTransferBytes)
        return kFailed;
    if (VTAvailableMemory() <= kMinFreeMemory)
        return kNoMemory;

    std::unique_ptr<std::uint8_t[]> data(new (std::nothrow) std::uint8_t[size > 0 ? size : 1]);
    if (!data)
        return kNoMemory;
    const std::size_t read = std::fread(data.get(), 1, static_cast<std::size_t>(size), file.get());
    const auto id = static_cast<std::uint16_t>(source);
    m_auxControls.NotifyPoolIsDeleting(true);
    pool->DeleteAllObjects();
    pool->SetWorkingSetCount(0);
    m_auxControls.NotifyPoolIsDeleting(false);
    if (pool->GetWorkingSet() == nullptr && !pool->IsInTransfer())
        m_userSettings.OnPoolAdded(id);
    pool->SetTransferFlag(true);
    const std::uint32_t parsed = pool->ParseObjects(data.get(), static_cast<std::uint32_t>(read));
    data.reset();
    Invalidate(0x40);
    pool->SetTransferFlag(false);
    if (parsed != 0)
        return kFailed;
    pool->SetTimedOut(false);
    AfterObjectPoolLoad(*pool);
    pool->LoadVTPFromFile(pool->GetVersionFilePath(label, ".vtp").c_str());
    return 0;
}

std::uint32_t VT::OnDeleteVersion(const VTMessage& message)
{
    const std::uint32_t source = message.GetSource();
    VTObjectPool* pool = GetObjectPool(static_cast<std::uint16_t>(source));
    if (pool == nullptr)
        return kNoPoolError;
    DebugHistoryLog(VTDebugLog(), "VT::OnDeleteVersion(): source= %u\n", source);
    Label label;
    if (!ReadLabel(message, label) || !pool->ResolveVersionLabel(label) || !VersionStorageAllowed())
        return kFailed;
    FSDeleteFile(pool->GetVersionFilePath(label, ".vtp").c_str());
    return FSDeleteFile(pool->GetVersionFilePath(label, ".iop").c_str()) ? 0 : kFailed;
}
