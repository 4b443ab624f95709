#include "IPC/IPCConsumerParamsList.hpp"

#include <new>

#include "IPC/IPCDataObject.hpp"
#include "OSWrapper/SharedMemory.hpp"
#include "OSWrapper/StatusCodes.hpp"

namespace {

std::uint32_t Detach(const IPCConsumerParams& c)
{
    if (c.GetRegionId() == NULL_REGION_ID)
        return SC_INVALID_REGION_ID;
    return SharedData_RegionDetach(c.GetDomainId(), c.GetRegionId()) == 0 ? SC_SUCCESS : SC_INVALID_REGION_ID;
}

}  // namespace

IPCConsumerParamsList::~IPCConsumerParamsList() { RemoveAllConsumers(true); }

std::uint32_t IPCConsumerParamsList::AddConsumer(std::uint32_t queueId, std::uint32_t minimumPeriod,
                                                 std::uint32_t regionId, std::uint32_t partitionId,
                                                 std::uint32_t domainId, std::uint32_t furtherWord, bool attach)
{
    auto* params =
        new (std::nothrow) IPCConsumerParams(queueId, minimumPeriod, regionId, partitionId, domainId, furtherWord);
    if (params == nullptr)
        return SC_MALLOC_ERROR;
    std::uint32_t status = SC_SUCCESS;
    if (attach) {
        if (regionId == NULL_REGION_ID || SharedData_RegionAttach(domainId, regionId) == nullptr)
            status = SC_INVALID_REGION_ID;
    }
    m_consumers.emplace_back(params);
    return status;
}

std::uint32_t IPCConsumerParamsList::RemoveConsumer(std::uint32_t queueId, std::uint32_t regionId,
                                                    std::uint32_t partitionId, std::uint32_t domainId, bool deleteIt)
{
    for (std::size_t i = m_consumers.size(); i-- > 0;) {
        if (!m_consumers[i] || !m_consumers[i]->Matches(queueId, regionId, partitionId, domainId))
            continue;
        // The list owns its consumers and hands none out, so a consumer taken
        // off is always freed; deleteIt only says whether its attachment to
        // the shared region is undone first.
        if (deleteIt)
            (void)Detach(*m_consumers[i]);
        m_consumers[i] = std::move(m_consumers.back());
        m_consumers.pop_back();
        return SC_SUCCESS;
    }
    return SC_OBJECT_NOT_FOUND;
}

void IPCConsumerParamsList::RemoveAllConsumers(bool deleteThem)
{
    for (auto& c : m_consumers)
        if (c)
            (void)Detach(*c);
    if (deleteThem)
        m_consumers.clear();
}

std::uint32_t IPCConsumerParamsList::PostToConsumers(IPCDataObject* object, std::int32_t timeout,
                                                     std::uint32_t priority)
{
    if (object == nullptr)
        return SC_PARAMETER_ERROR;
    std::uint32_t result = SC_SUCCESS;
    for (auto& c : m_consumers)
        if (const std::uint32_t status = PostTo(*c, *object, timeout, priority); status != SC_SUCCESS)
            result = status;
    return result;
}

std::uint32_t IPCConsumerParamsList::PostTo(IPCConsumerParams& consumer, IPCDataObject& object, std::int32_t timeout,
                                            std::uint32_t priority)
{
    std::uint32_t status = object.CheckSize(&consumer);
    if (status != SC_SUCCESS)
        return status;
    status = consumer.PostToQueue(object.UpdateMessageBytes(), timeout, priority);
    if (status != SC_SUCCESS)
        object.OnPostFailed(&consumer);
    return status;
}

bool IPCConsumerParamsList::HasKey(const IPCDataObjectKey* key) const
{
    if (key == nullptr || m_key == nullptr)
        return false;
    return *m_key == key;
}
