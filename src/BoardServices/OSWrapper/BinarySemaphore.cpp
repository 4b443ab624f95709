#include "OSWrapper/BinarySemaphore.hpp"

#include "OSWrapper/Assert.hpp"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

struct SemaphoreObject {
    std::mutex mutex;
    std::condition_variable signalled;
    bool count = false; // the maximum count is 1
};

namespace {

constexpr const char* kSourcePath = "BoardServices\\OSWrapper\\Win32\\BinarySemaphore";

// Named semaphores are shared by name while any holder lives, as on the device.
struct NamedSemaphores {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<SemaphoreObject>> byName;
};

NamedSemaphores& Named()
{
    static auto* named = new NamedSemaphores;
    return *named;
}

std::shared_ptr<SemaphoreObject> OpenNamed(const char* name, bool initiallySignalled)
{
    if (name == nullptr || name[0] == '\0') {
        auto object = std::make_shared<SemaphoreObject>();
        object->count = initiallySignalled;
        return object;
    }
    auto& named = Named();
    std::lock_guard<std::mutex> guard(named.mutex);
    auto& slot = named.byName[name];
    if (auto existing = slot.lock())
        return existing;
    auto object = std::make_shared<SemaphoreObject>();
    object->count = initiallySignalled;
    slot = object;
    return object;
}

} // namespace

// Each default-constructed semaphore gets its own unnamed object: sharing one
// named object among all of them would let a give meant for one task wake
// another.
BinarySemaphore::BinarySemaphore() : BinarySemaphore(false, nullptr)
{
}

BinarySemaphore::BinarySemaphore(bool initiallySignalled, const char* name)
    : m_object(OpenNamed(name, initiallySignalled))
{
    if (!m_object) {
        AssertionFailed("NULL != SemaphoreId", kSourcePath, __LINE__);
        return;
    }
    SemaphoreId = SyncObjectHandleOf(&m_object);
    SyncObjectListAdd(SemaphoreId, name);
}

BinarySemaphore::~BinarySemaphore()
{
    if (SemaphoreId != 0) {
        SyncObjectListRemove(SemaphoreId);
        SemaphoreId = 0;
    }
    m_object.reset();
}

StatusCode BinarySemaphore::Give()
{
    if (!m_object) {
        AssertionFailed("NULL != SemaphoreId", kSourcePath, __LINE__);
        return SC_SEMA_GIVE_ERROR;
    }
    {
        std::lock_guard<std::mutex> guard(m_object->mutex);
        if (m_object->count)
            return SC_SEMA_GIVE_ERROR;
        m_object->count = true;
    }
    m_object->signalled.notify_one();
    return SC_SUCCESS;
}

StatusCode BinarySemaphore::Take(std::uint32_t timeoutMs)
{
    if (!m_object) {
        AssertionFailed("NULL != SemaphoreId", kSourcePath, __LINE__);
        return SC_SEMA_TAKE_ERROR;
    }
    std::unique_lock<std::mutex> lock(m_object->mutex);
    auto available = [this] { return m_object->count; };
    // A zero time-out only tests: a timed wait would still enter the kernel
    // and put the thread to sleep for nothing (loops that test on every pass).
    if (timeoutMs == SEMAPHORE_WAIT_FOREVER) {
        m_object->signalled.wait(lock, available);
    } else if (timeoutMs == 0 ? !available()
                              : !m_object->signalled.wait_for(lock, std::chrono::milliseconds(timeoutMs), available)) {
        return SC_SEMA_TIMEOUT_STATUS;
    }
    m_object->count = false;
    return SC_SUCCESS;
}
