/*
 * Supplies what the CSDR tests share: capture of trace lines and log text, short forms for making
 * and reading values, and a builder for setup data. The builder methods take the setup root lock,
 * create an entity in the static root and return its id, which the caller passes on to build
 * dependent entities, such as a client, then its farm, then its field. Trace lines gather in one
 * static list, whereas the builder keeps its name counter and the owner of its implement types per
 * object.
 */
#include "CSDRTestSupport.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "BDC/BDC_ImplementType.hpp"
#include "BDC/BDC_MachineType.hpp"
#include "BDC/BDC_OperatorInterface.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "BDC/BDC_TaskBase.hpp"
#include "CSDR/CSDRLog.hpp"
#include "CSDR/CSDRValues.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "TestSupport/HistoryText.hpp"

namespace csdrtest {

// The list is created on first use and lasts for the whole process, so lines from one test are
// still there in the next unless a caller clears them through the returned reference.
std::vector<std::string>& TraceLines()
{
    static std::vector<std::string> lines;
    return lines;
}

// Formats like printf, stores the result and returns the format string itself, not the finished
// text. Lines are cut to 511 characters plus the terminator.
const char* KeepTrace(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    TraceLines().emplace_back(buffer);
    return format;
}

// Matches whole lines only; a fragment of a stored line is not found.
bool TraceHas(const std::string& line)
{
    const auto& lines = TraceLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string TakeLog()
{
    // The text is copied before Clear, which would otherwise empty the log first.
    const std::string text = testsupport::HistoryText(*CSDRDebugLog());
    CSDRDebugLog()->Clear();
    return text;
}

VariableNumber Number(std::uint32_t tag, const char* unit, double value) { return CSDRMakeNumber(tag, unit, value); }

DefinedTypeValue Member(std::uint32_t type, std::uint32_t member) { return CSDRMakeDefined(type, member); }

std::uint32_t MemberOf(const DefinedTypeValue& value) { return CSDRMemberOf(value); }

double In(const VariableNumber& number, const char* unit)
{
    // The conversion's status is not looked at; a value left unset shows up as -12345 in the
    // failing comparison.
    double value = -12345.0;
    number.GetValueInUnit(&value, unit);
    return value;
}

namespace {

BDC_SetupRoot* Root()
{
    return BDC_SetupRoot::GetStatic();
}

} // namespace

// The lock covers creation and the changes made through the raw pointer. References are added
// first and resolved once after the loop; an empty list leaves the type without any.
BDC_ERID SetupBuilder::MachineType(std::uint32_t value, const std::vector<BDC_ERID>& allowed)
{
    BDC_SetupRootLock lock(Root());
    BDC_ERID erid;
    Root()->NewMachineType("machine type " + std::to_string(value), erid);
    BDC_MachineType* type = nullptr;
    Root()->GetMachineType(erid, type);
    type->SetMachineTypeValue(value);
    for (const BDC_ERID& implementType : allowed)
        type->AddImplementTypeRef(implementType);
    type->ResolveReferences();
    return erid;
}

BDC_ERID SetupBuilder::ImplementType(std::uint32_t value)
{
    BDC_SetupRootLock lock(Root());
    // Implement types need a parent, so one machine type is created on the first call and reused
    // by this builder afterwards.
    if (m_parent.IsUndefined())
        Root()->NewMachineType("owner of the implement types", m_parent);
    BDC_ERID erid;
    Root()->NewImplementType("implement type " + std::to_string(value), erid, m_parent);
    BDC_ImplementType* type = nullptr;
    Root()->GetImplementType(erid, type);
    type->SetImplementTypeValue(value);
    return erid;
}

BDC_ERID SetupBuilder::Implement(const BDC_ERID& type, const BDC_ERID& model)
{
    BDC_SetupRootLock lock(Root());
    BDC_ERID erid;
    // The counter is shared with models, machines and tasks, so an implement numbered 3 may be
    // followed by "machine 4". Numbers therefore have gaps per kind, but names do not repeat
    // within one builder.
    Root()->NewImplement(type, "implement " + std::to_string(++m_count), erid, model);
    return erid;
}

BDC_ERID SetupBuilder::ImplementModel(const BDC_ERID& type)
{
    BDC_SetupRootLock lock(Root());
    BDC_ERID erid;
    Root()->NewImplementModel("implement model " + std::to_string(++m_count), erid, type, nullptr);
    return erid;
}

BDC_ERID SetupBuilder::Machine(const BDC_ERID& type, const BDC_ERID& model)
{
    BDC_SetupRootLock lock(Root());
    BDC_ERID erid;
    Root()->NewMachine(type, "machine " + std::to_string(++m_count), erid, model, "");
    return erid;
}

BDC_ERID SetupBuilder::MachineModel(const BDC_ERID& type)
{
    BDC_SetupRootLock lock(Root());
    BDC_ERID erid;
    Root()->NewMachineModel("machine model " + std::to_string(++m_count), erid, type, nullptr);
    return erid;
}

BDC_ERID SetupBuilder::Client(const std::string& name)
{
    BDC_SetupRootLock lock(Root());
    BDC_ERID erid;
    Root()->NewClient(name, erid);
    return erid;
}

BDC_ERID SetupBuilder::Farm(const BDC_ERID& client, const std::string& name)
{
    BDC_SetupRootLock lock(Root());
    BDC_ERID erid;
    Root()->NewFarm(client, name, erid);
    return erid;
}

BDC_ERID SetupBuilder::Field(const BDC_ERID& farm, const std::string& name)
{
    BDC_SetupRootLock lock(Root());
    BDC_ERID erid;
    Root()->NewField(farm, name, erid);
    return erid;
}

BDC_ERID SetupBuilder::Operator(const std::string& name, const std::string& license)
{
    BDC_SetupRootLock lock(Root());
    BDC_ERID erid;
    Root()->NewOperator(name, erid);
    BDC_OperatorInterface* entity = nullptr;
    Root()->GetOperator(erid, entity);
    entity->SetOperatorLicense(license);
    return erid;
}

// Machine and operator are optional: an undefined id leaves that reference unset. Implements are
// added in the order of the vector.
BDC_ERID SetupBuilder::Task(const std::string& notes, const BDC_ERID& machine,
                            const std::vector<BDC_ERID>& implements, const BDC_ERID& anOperator)
{
    BDC_SetupRootLock lock(Root());
    BDC_ERID erid;
    Root()->NewTask("task " + std::to_string(++m_count), erid);
    BDC_TaskBaseInterface* entity = nullptr;
    Root()->GetTask(erid, entity);
    auto* task = dynamic_cast<BDC_TaskBase*>(entity);
    task->SetComment(notes);
    if (!machine.IsUndefined())
        task->SetMachineRef(machine);
    if (!anOperator.IsUndefined())
        task->SetOperatorRef(anOperator);
    for (const BDC_ERID& implement : implements)
        task->AddImplementRef(implement);
    return erid;
}

} // namespace csdrtest
