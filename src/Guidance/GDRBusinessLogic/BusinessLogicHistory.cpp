#include "GDRBusinessLogic/BusinessLogicHistory.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "DebugHistory/DebugHistory.hpp"

DebugHistory& BusinessLogicHistory(const char* name)
{
    // Histories live as long as the program: the list of all keeps pointers.
    static std::mutex lock;
    static auto* histories = new std::map<std::string, std::unique_ptr<DebugHistory>>;
    std::lock_guard<std::mutex> guard(lock);
    auto& slot = (*histories)[name];
    if (!slot) {
        slot = std::make_unique<DebugHistory>(name, 1024, false, true);
        DebugHistoryRegister(slot.get());
    }
    return *slot;
}
