#pragma once

#include <memory>

#include "OSWrapper/BinarySemaphore.hpp"

// A process-wide record that tasks share under its named semaphore. The
// named semaphore enters itself in the program's sync-object list.
class ISODocLockedRecord {
protected:
    explicit ISODocLockedRecord(const char* semaphoreName)
        : m_semaphore(std::make_unique<BinarySemaphore>(true, semaphoreName))
    {
    }
    ~ISODocLockedRecord() = default;
    ISODocLockedRecord(const ISODocLockedRecord&) = delete;
    ISODocLockedRecord& operator=(const ISODocLockedRecord&) = delete;

private:
    template <typename Record>
    friend class ISODocRecordLock;

    std::unique_ptr<BinarySemaphore> m_semaphore;
};

// Holds a record for one scope, waiting as long as another holds it. Not
// re-entrant. A lock on a null record neither waits nor releases.
template <typename Record>
class ISODocRecordLock {
public:
    explicit ISODocRecordLock(Record* record) : m_record(record)
    {
        if (m_record != nullptr)
            m_record->m_semaphore->Take();
    }
    ~ISODocRecordLock()
    {
        if (m_record != nullptr)
            m_record->m_semaphore->Give();
    }
    ISODocRecordLock(const ISODocRecordLock&) = delete;
    ISODocRecordLock& operator=(const ISODocRecordLock&) = delete;

private:
    Record* m_record;
};
