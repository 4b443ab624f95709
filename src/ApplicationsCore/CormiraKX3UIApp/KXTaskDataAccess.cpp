#include "CormiraKX3UIApp/KXTaskDataAccess.hpp"

namespace {

class Unavailable final : public KXTaskDataAccess {
public:
    bool NewCustomer(const std::string&, const BDC_ERID&) override { return false; }
    bool NewFarm(const std::string&, const BDC_ERID&, const BDC_ERID&) override { return false; }
    bool NewPartfield(const std::string&, const BDC_ERID&, const BDC_ERID&) override { return false; }
    bool GetTaskReferences(std::uint32_t, TaskReferences&) override { return false; }
};

Unavailable g_unavailable;
KXTaskDataAccess* g_access = &g_unavailable;

}  // namespace

KXTaskDataAccess& KXTaskDataAccess::Get() { return *g_access; }
void KXTaskDataAccess::Install(KXTaskDataAccess* access) { g_access = access != nullptr ? access : &g_unavailable; }
