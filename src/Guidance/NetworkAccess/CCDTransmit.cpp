#include "NetworkAccess/CCDTransmit.hpp"

#include <mutex>

#include "DebugHistory/DebugHistory.hpp"
#include "NetworkAccess/NetworkAccessLog.hpp"

namespace {
// Guards the instance and its flag: the object comes and goes with the task's
// thread while the debug commands run on the window's.
std::mutex g_lock;
CCDTransmit* g_instance = nullptr;
bool g_fakeRQM = false;
}  // namespace

CCDTransmit::CCDTransmit()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_instance = this;
    g_fakeRQM = false;
}

CCDTransmit::~CCDTransmit()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_instance == this) {
        g_instance = nullptr;
        g_fakeRQM = false;
    }
}

bool CCDTransmit::IsFakeRQMOn() const
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_instance == this && g_fakeRQM;
}

bool CCDTransmit::SetFakeRQM(bool on)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_instance == nullptr)
        return false;
    g_fakeRQM = on;
    DebugHistoryLog(&NetworkAccessLog(), "CCDTransmit: fake RQM messages %s\n", on ? "on" : "off");
    return true;
}
