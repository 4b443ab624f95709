#pragma once

#include <cstdint>

#include "IPC/IPCMessage.hpp"

class IPCDataObjectManager;
class IPCConsumerParams;
class IPCConsumerParamsList;

// Base of every shared data object: an object placed in a producer's
// partition and read in place by consumer tasks, announced to them by the
// update message it carries.
class IPCDataObject {
public:
    explicit IPCDataObject(IPCDataObjectManager* owner = nullptr);
    virtual ~IPCDataObject() = default;
    IPCDataObject(const IPCDataObject&) = delete;
    IPCDataObject& operator=(const IPCDataObject&) = delete;

    // Posts the update message to the given consumers, or has the owner
    // publish this copy to its own. SC_PARAMETER_ERROR when there is nobody to
    // post to, which is also the answer for a copy that is not the owner's
    // write copy.
    virtual std::uint32_t Publish(std::int32_t timeout, std::uint32_t priority, IPCConsumerParamsList* consumers);
    virtual std::uint32_t CheckSize(IPCConsumerParams* consumer);
    virtual void OnPostFailed(IPCConsumerParams* consumer);
    virtual std::uint32_t SetUpdateMessage(const std::uint8_t* message);
    virtual void Lock();
    virtual void Unlock();
    virtual bool IsValid();
    virtual bool IsValidCopy(std::uint32_t key);
    virtual void MarkValid();
    virtual void MarkInvalid();
    virtual void SetChangeCount(std::uint32_t value);
    virtual void PrepareUpdateMessage();
    // Stamps the update message; the given consumers, or (when none are
    // given) those of the owner after it has published this copy.
    virtual IPCConsumerParamsList* FormatUpdateMessage(IPCConsumerParamsList* consumers);
    // The update message, formatted (and, through the owner, published) first.
    virtual const std::uint8_t* GetUpdateMessage();
    virtual std::uint32_t GetMessageType() const = 0;
    virtual std::uint32_t GetObjectSize() const = 0;
    virtual std::uint32_t GetUpdateSize() const = 0;

    IPCDataObjectManager* GetOwner() const { return m_owner; }
    void SetOwner(IPCDataObjectManager* owner) { m_owner = owner; }
    // The bytes as they stand, without formatting.
    const std::uint8_t* UpdateMessageBytes() const { return m_updateMessage; }

protected:
    void WriteUpdateWord(std::size_t offset, std::uint32_t value);
    // The message type and the time of the publication.
    void StampUpdateMessage();
    void WriteUpdateAddress(const void* address);

    IPCDataObjectManager* m_owner;
    alignas(8) std::uint8_t m_updateMessage[IPC_UPDATE_MESSAGE_BUFFER_SIZE];
};
