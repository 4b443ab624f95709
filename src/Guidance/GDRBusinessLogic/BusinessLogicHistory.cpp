#include "GDRBusinessLogic/BusinessLogicHistory.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "DebugHistory/DebugHistory.hpp"

DebugHistory& BusinessLogicHistory(const char* name)
{
    // Histories live as long as the program: the list of all keeps pointers.
    static std::mutex lock;
    static auto* histories = new std::map<std::string, std::unique_ptr<DebugHistory>>;
    std::lock_guard<std::mutex> guard(lock);
    auto& slot = (*histories)[name];
    if (!slot) {
        // The task's debug log is not the task's alone: the user interface
        // lists the guidance lines through the line catalog and logs the
        // steering state into it from its own thread, so its appends are
        // serialised.
        const bool threadSafe = std::string_view(name) == "Business logic Debug Log";
        slot = std::make_unique<DebugHistory>(name, 1024, threadSafe, true);
        DebugHistoryRegister(slot.get());
    }
    return *slot;
}
