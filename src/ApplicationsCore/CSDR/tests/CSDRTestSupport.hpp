#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "CSDR/CSDRTaskHooks.hpp"
#include "IPC/AppsDataAvailability.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

namespace csdrtest {

// The storage's trace lines, kept by the trace function the tests pass.
std::vector<std::string>& TraceLines();
const char* KeepTrace(const char* format, ...);
bool TraceHas(const std::string& line);

// Everything logged to "CSDRDebugLog" since the last call.
std::string TakeLog();

VariableNumber Number(std::uint32_t tag, const char* unit, double value);
DefinedTypeValue Member(std::uint32_t type, std::uint32_t member);
std::uint32_t MemberOf(const DefinedTypeValue& value);
double In(const VariableNumber& number, const char* unit);

// The task's side of the rules and handlers: it records locks, publishes,
// field loads and sends, and publishes successfully.
class RecordingTask : public CSDRTaskHooks {
public:
    struct Publish {
        int resources;
        int conditions;
        int equipment;
        std::int32_t reason;
        bool now;
    };

    void LockTarget(std::uint32_t target, std::uint32_t owner) override { locks[target] = owner; }
    void UnlockTarget(std::uint32_t target, std::uint32_t) override { locks.erase(target); }
    std::uint32_t ReleaseOwnerLocks(std::uint32_t) override { return 0; }
    void RestoreOwnerLocks(std::uint32_t, std::uint32_t) override {}
    bool PublishCSDRDataObject(int resources, int conditions, int equipment, std::int32_t reason,
                               bool now) override
    {
        publishes.push_back(reason);
        calls.push_back({resources, conditions, equipment, reason, now});
        return now;
    }
    void SendImplementWidthToBPM() override { ++widthSends; }
    void PublishEquipmentChange(std::int32_t reason) override
    {
        PublishCSDRDataObject(0, 0, 1, reason, true);
        SendMachineImplementType();
        SendImplementWidthToBPM();
    }
    void SendMachineImplementType() override { ++typeSends; }
    void PendFieldChangeForSpatialCatalog() override { ++fieldLoads; }
    void PendResourceChangeForRegisteredComponents(std::uint32_t resources) override
    {
        pendedResources.push_back(resources);
    }
    std::uint32_t GetControllerModel() const override { return controllerModel; }
    std::int32_t GetAppsDataState() const override { return appsDataState; }

    void Clear() { *this = RecordingTask(); }

    std::map<std::uint32_t, std::uint32_t> locks; // target -> last lock owner
    std::vector<std::int32_t> publishes;          // reasons, in order
    std::vector<Publish> calls;
    int widthSends = 0;
    int typeSends = 0;
    int fieldLoads = 0;
    std::vector<std::uint32_t> pendedResources;
    std::uint32_t controllerModel = 0;
    std::int32_t appsDataState = ADAS_LOADING;
};

// Entities made in the program's setup data root, which the caller holds.
class SetupBuilder {
public:
    BDC_ERID MachineType(std::uint32_t value, const std::vector<BDC_ERID>& allowed = {});
    BDC_ERID ImplementType(std::uint32_t value);
    BDC_ERID Implement(const BDC_ERID& type, const BDC_ERID& model = BDC_ERID());
    BDC_ERID ImplementModel(const BDC_ERID& type);
    BDC_ERID Machine(const BDC_ERID& type, const BDC_ERID& model = BDC_ERID());
    BDC_ERID MachineModel(const BDC_ERID& type);
    BDC_ERID Client(const std::string& name);
    BDC_ERID Farm(const BDC_ERID& client, const std::string& name);
    BDC_ERID Field(const BDC_ERID& farm, const std::string& name);
    BDC_ERID Operator(const std::string& name, const std::string& license);
    // A task with what is given (undefined ids leave it out).
    BDC_ERID Task(const std::string& notes, const BDC_ERID& machine, const std::vector<BDC_ERID>& implements,
                  const BDC_ERID& anOperator);

private:
    BDC_ERID m_parent;
    int m_count = 0;
};

} // namespace csdrtest
