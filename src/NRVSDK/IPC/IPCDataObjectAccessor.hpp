#pragma once

#include <cstdint>

class IPCDataObject;

// A scoped hold on one copy of a data object: it locks the copy for its whole
// life, so the producer cannot recycle the copy while it is read, and tells
// whether the copy still holds the version its update message announced.
// Base of every reader, writer and lock class of data objects.
class IPCDataObjectAccessor {
public:
    IPCDataObjectAccessor() = default;
    explicit IPCDataObjectAccessor(IPCDataObject* object);
    // From an update message: the copy's address at byte 24, its key at 20.
    explicit IPCDataObjectAccessor(const std::uint8_t* updateMessage);
    virtual ~IPCDataObjectAccessor();
    IPCDataObjectAccessor(const IPCDataObjectAccessor&) = delete;
    IPCDataObjectAccessor& operator=(const IPCDataObjectAccessor&) = delete;

    // Gives the copy back before the scope ends, as a producer that filled
    // it does before publishing it; the accessor holds nothing after.
    void Release();

    bool IsValid() const;
    bool IsValidCopy() const;
    IPCDataObject* GetObject() const { return m_object; }
    std::uint32_t GetKey() const { return m_key; }

protected:
    IPCDataObject* m_object = nullptr;
    std::uint32_t m_key = 0;
};
