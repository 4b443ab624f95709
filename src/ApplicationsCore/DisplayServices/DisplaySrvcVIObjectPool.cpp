#include "DisplayServices/DisplaySrvcVIObjectPool.hpp"

#include <cstring>

#include "DebugHistory/DebugHistory.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "UISupport/DisplayServicesHistory.hpp"
#include "VIAPI/VI.hpp"
#include "VIAPI/VIAPI.hpp"

namespace {

// Above this the language part goes in a transport session that must end
// before End of Object Pool can follow it.
constexpr std::uint32_t kSingleSendLimit = 1785;
constexpr std::uint32_t kBusyPollMs = 20;
constexpr std::uint32_t kNameOffset = IPC_HEADER_SIZE;
constexpr std::uint32_t kNameSize = 50;

void Send(std::uint32_t queue, const void* bytes, std::uint32_t length)
{
    // A full queue loses this update: the task says so no louder.
    MsgQSend(queue, bytes, length, 0, 0);
}

void UnitSystemMessage(const std::string& name, std::uint8_t (&bytes)[DISP_SVC_UNIT_SYSTEM_MESSAGE_SIZE])
{
    std::memset(bytes, 0, sizeof bytes);
    const IPCMessageHeader header{MT_UOM_SYSTEM_CHANGE, DISP_SVC_UNIT_SYSTEM_MESSAGE_SIZE, 0, 0, 0};
    std::memcpy(bytes, &header, sizeof header);
    std::memcpy(bytes + kNameOffset, name.data(), std::min<std::size_t>(name.size(), kNameSize - 1));
}

}  // namespace

DisplaySrvcVIObjectPool::~DisplaySrvcVIObjectPool() = default;

void DisplaySrvcVIObjectPool::Subscribe(std::uint32_t queue)
{
    std::lock_guard guard(m_lock);
    m_subscribers.push_back(queue);
}

std::vector<std::uint32_t> DisplaySrvcVIObjectPool::GetSubscribers() const
{
    std::lock_guard guard(m_lock);
    return m_subscribers;
}

bool DisplaySrvcVIObjectPool::SendUnitSystem(std::uint32_t queue) const
{
    std::uint8_t bytes[DISP_SVC_UNIT_SYSTEM_MESSAGE_SIZE];
    UnitSystemMessage(GetUnitSystemName(), bytes);
    return MsgQSend(queue, bytes, sizeof bytes, 0, 0) == 0;
}

void DisplaySrvcVIObjectPool::ChangeLanguage(VI* client, const char* code, bool sendEndOfPool)
{
    if (client == nullptr || code == nullptr)
        return;
    char wanted[3] = {code[0], code[0] != '\0' ? code[1] : '\0', '\0'};
    // Only the language part goes, whatever an earlier send left behind.
    ClearPoolData();
    if (LoadLanguageFile(wanted) == 0) {
        DebugHistoryLog(DisplayServicesHistory(), "ERROR - ChangeLanguage() failed for language '%c%c'\n",
                        wanted[0], wanted[1]);
        return;
    }
    const std::uint32_t size = GetPoolDataSize();
    TransferPool();
    VIAPIContext& context = client->GetContext();
    if (size > kSingleSendLimit)
        while (context.poolTransferPending.load() != 0 && VIAPI_IsEngineActive())
            TimeBaseSleep(kBusyPollMs);
    if (sendEndOfPool)
        VIAPI_EndOfObjectPool(&context);
}

void DisplaySrvcVIObjectPool::SetDateFormat(std::int32_t format)
{
    std::vector<std::uint32_t> subscribers;
    {
        std::lock_guard guard(m_lock);
        if (format == m_dateFormat)
            return;
        m_dateFormat = format;
        subscribers = m_subscribers;
    }
    std::uint8_t bytes[DISP_SVC_DATE_FORMAT_MESSAGE_SIZE] = {};
    const IPCMessageHeader header{MT_DISP_SVC_DATE_FORMAT, DISP_SVC_DATE_FORMAT_MESSAGE_SIZE, 0, 0, 0};
    std::memcpy(bytes, &header, sizeof header);
    bytes[IPC_HEADER_SIZE] = static_cast<std::uint8_t>(format);
    for (std::uint32_t queue : subscribers)
        Send(queue, bytes, sizeof bytes);
}

void DisplaySrvcVIObjectPool::SetUnitSystemName(const std::string& name)
{
    std::vector<std::uint32_t> subscribers;
    {
        std::lock_guard guard(m_lock);
        if (name == m_unitSystemName)
            return;
        m_unitSystemName = name;
        subscribers = m_subscribers;
    }
    std::uint8_t bytes[DISP_SVC_UNIT_SYSTEM_MESSAGE_SIZE];
    UnitSystemMessage(name, bytes);
    for (std::uint32_t queue : subscribers)
        Send(queue, bytes, sizeof bytes);
}

std::int32_t DisplaySrvcVIObjectPool::GetDateFormat() const
{
    std::lock_guard guard(m_lock);
    return m_dateFormat;
}

std::string DisplaySrvcVIObjectPool::GetUnitSystemName() const
{
    std::lock_guard guard(m_lock);
    return m_unitSystemName;
}

void DisplaySrvcVIObjectPool::ResetSettings()
{
    std::lock_guard guard(m_lock);
    m_subscribers.clear();
    m_unitSystemName = "umsEnglish";
    m_dateFormat = 3;
}

DisplaySrvcVIObjectPool& TheDisplaySrvcVIObjectPool()
{
    // Client threads may reach it while the program exits: never destroyed.
    static auto* pool = new DisplaySrvcVIObjectPool;
    return *pool;
}
