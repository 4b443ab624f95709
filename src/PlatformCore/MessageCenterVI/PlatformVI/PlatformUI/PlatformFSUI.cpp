#include "PlatformUI/PlatformFSUI.hpp"

#include <cstring>
#include <string>

#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystemService/FileSystemServiceMessages.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "VIAPI/VIAPI.hpp"

namespace {

constexpr std::uint32_t kMediaPresent = 3;
constexpr std::uint16_t kWorkingSet = 256;
constexpr std::uint32_t kCopyWatchdog = 4;

template <typename T> T Get(const std::uint8_t* message, std::uint32_t length, std::uint32_t at)
{
    T value{};
    if (at + sizeof value <= length)
        std::memcpy(&value, message + at, sizeof value);
    return value;
}

template <typename Message> Message Blank(std::int32_t command)
{
    Message m = IPCMakeMessage<Message>(MT_FILE_SYSTEM_COMMAND);
    m.Command = command;
    return m;
}

}  // namespace

void PlatformFSUIBase::HandleMessage(const std::uint8_t* message, std::uint32_t length)
{
    const auto type = Get<std::uint32_t>(message, length, 0);
    if (type == MT_SYS_MGR_EXTMEDIA_STATUS) {
        const auto state = Get<std::uint8_t>(message, length, 20);
        if (state <= 2)
            OnMediaAbsent();
        else if (state == kMediaPresent)
            OnMediaPresent();
        return;
    }
    if (type != MT_FILE_SYSTEM_STATUS || m_copying.load() == 0)
        return;
    switch (Get<std::int32_t>(message, length, 20)) {
    case FS_STATUS_SESSION_READY:
        OnSessionReady();
        break;
    case FS_STATUS_TRANSFER_STARTED:
        OnCopyStarted();
        break;
    case FS_STATUS_FILE_COPIED:
        OnCopyProgress(static_cast<std::uint8_t>(Get<std::int32_t>(message, length, 24)));
        break;
    case FS_STATUS_TRANSFER_FINISHED:
        OnCopyComplete();
        break;
    case FS_STATUS_TRANSFER_CANCELLED:
        OnCopyCancelled();
        break;
    case FS_STATUS_TRANSFER_SUSPENDED:
        OnContinueRequest();
        break;
    case FS_STATUS_MEDIA_NOT_READY:
        OnStatus9();
        break;
    case FS_STATUS_NO_SPACE:
        OnStatus10();
        break;
    case FS_STATUS_COPY_FAILED:
        OnStatus11();
        break;
    case FS_STATUS_FOLDER_DELETED:
        OnDirectoryDeleted();
        break;
    default:
        break;
    }
}

PlatformUIInputButton::PlatformUIInputButton(VIObjectPool* pool, std::uint16_t id, PlatformFSUIBase* ui)
    : VIInputButton(pool, id), m_ui(ui)
{
}

std::uint32_t PlatformUIInputButton::OnKeyPressed(std::uint16_t objectId, std::uint16_t parentId, std::uint8_t keyCode)
{
    m_ui->OnButtonPressed(GetObjectId());
    return VIInputButton::OnKeyPressed(objectId, parentId, keyCode);
}

std::uint32_t PlatformUIInputButton::OnKeyReleased(std::uint16_t objectId, std::uint16_t parentId,
                                                   std::uint8_t keyCode)
{
    m_ui->OnButtonReleased(GetObjectId());
    return VIInputButton::OnKeyReleased(objectId, parentId, keyCode);
}

PlatformFSUIKX3::PlatformFSUIKX3(VIAPIContext* context, VIObjectPool* pool, PlatformFSUIHost host)
    : m_context(context), m_pool(pool), m_host(std::move(host))
{
}

std::uint32_t PlatformFSUIKX3::Init()
{
    if (m_context == nullptr)
        return 0;
    if (m_pool != nullptr && !m_wrapped) {
        // The pool keeps the objects made on it.
        for (std::uint16_t id : {kCopyButton, kFinishedButton, kCancelButton, kCancelAndBackButton,
                                 kAskDeletePoolsButton, kDeletePoolsButton, kKeepPoolsButton})
            new PlatformUIInputButton(m_pool, id, this);
        m_wrapped = true;
    }
    ShowMediaState();
    return 0;
}

void PlatformFSUIKX3::ShowMediaState()
{
    if (m_host.mediaState && m_host.mediaState() == kMediaPresent)
        OnMediaPresent();
    else
        OnMediaAbsent();
}

void PlatformFSUIKX3::Mask(std::uint16_t mask) { VIAPI_ChangeActiveMask(kWorkingSet, mask, m_context); }

void PlatformFSUIKX3::Command(std::int32_t command)
{
    auto m = Blank<FSCommandMessage>(command);
    if (m_host.sendCommand)
        m_host.sendCommand(&m);
}

std::uint32_t PlatformFSUIKX3::OnButtonReleased(std::uint16_t id)
{
    switch (id) {
    case kCopyButton: {
        m_copying = 1;
        auto m = Blank<FSCopyFilesMessage>(FILE_SYSTEM_COPY_FILES);
        m.SourceMedium = 0;
        m.DestinationMedium = 2;
        m.Pattern = nullptr;
        m.Recursive = 1;
        m.CopyOptions = 1;
        m.SourceFolder = kDebugFolder;
        // The files go into a folder of the same name on the card, not
        // among the card's own folders at its root.
        m.DestinationFolder = kDebugFolder;
        m.CountFirst = 1;
        if (m_host.sendCommand)
            m_host.sendCommand(&m);
        break;
    }
    case kCancelButton:
        Command(FILE_SYSTEM_CANCEL_TRANSFER);
        break;
    case kCancelAndBackButton:
        Command(FILE_SYSTEM_CANCEL_TRANSFER);
        Mask(kSettingsMask);
        break;
    case kFinishedButton:
    case kKeepPoolsButton:
        Mask(kSettingsMask);
        break;
    case kDeletePoolsButton:
        if (m_host.deleteStoredPools)
            m_host.deleteStoredPools();
        Mask(kSettingsMask);
        break;
    case kAskDeletePoolsButton:
        Mask(kDeletePoolsMask);
        break;
    default:
        break;
    }
    return 0;
}

std::uint32_t PlatformFSUIKX3::OnMediaAbsent()
{
    VIAPI_DisableObject(kCopyButton, m_context);
    return 0;
}

std::uint32_t PlatformFSUIKX3::OnMediaPresent()
{
    VIAPI_EnableObject(kCopyButton, m_context);
    return 0;
}

std::uint32_t PlatformFSUIKX3::OnCopyStarted()
{
    Mask(kProgressMask);
    return 0;
}

std::uint32_t PlatformFSUIKX3::OnCopyProgress(std::uint8_t value)
{
    VIAPI_ChangeNumericValue(kProgressNumber, value, m_context);
    return 0;
}

std::uint32_t PlatformFSUIKX3::OnCopyComplete()
{
    auto m = Blank<FSDeleteDirectoryMessage>(FILE_SYSTEM_DELETE_DIRECTORY);
    m.Medium = 0;
    m.Folder = kDebugFolder;
    m.Value1 = 0;
    m.Value2 = 1;
    m.RemoveFolder = 1;
    if (m_host.sendCommand)
        m_host.sendCommand(&m);
    return 0;
}

std::uint32_t PlatformFSUIKX3::OnDirectoryDeleted()
{
    const std::string folder = FSGetPath(0, FS_PATH_PERSISTENT, "", "");
    if (!folder.empty() && !FSPathExists(folder.c_str()))
        FSCreateDirectoryTree(folder.c_str(), true);
    m_copying = 0;
    Mask(kFinishedMask);
    return 0;
}

std::uint32_t PlatformFSUIKX3::OnCopyCancelled()
{
    m_copying = 0;
    Mask(kSettingsMask);
    return 0;
}

std::uint32_t PlatformFSUIKX3::OnContinueRequest()
{
    if (m_host.resetWatchdog)
        m_host.resetWatchdog(kCopyWatchdog);
    Command(FILE_SYSTEM_CONTINUE_TRANSFER);
    return 0;
}

// Without the start the service keeps the applications data unloaded and
// the shutdown held for ever.
std::uint32_t PlatformFSUIKX3::OnSessionReady()
{
    Command(FILE_SYSTEM_START_TRANSFER);
    return 0;
}

// A copy that cannot go on may end without a cancelled status: the screen
// returns to the settings page at once instead of waiting on the progress
// page with the copy still marked running.
void PlatformFSUIKX3::EndCopy(bool cancel)
{
    if (cancel)
        Command(FILE_SYSTEM_CANCEL_TRANSFER);
    m_copying = 0;
    ShowMediaState();
    Mask(kSettingsMask);
}

std::uint32_t PlatformFSUIKX3::OnStatus9()
{
    EndCopy(true);
    return 0;
}

std::uint32_t PlatformFSUIKX3::OnStatus11()
{
    EndCopy(true);
    return 0;
}

std::uint32_t PlatformFSUIKX3::OnStatus10()
{
    EndCopy(true);
    return 0;
}
