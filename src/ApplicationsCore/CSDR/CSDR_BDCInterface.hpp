#pragma once

#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_NameIDPair.hpp"
#include "CSDR/ImplementOffsetSettings.hpp"
#include "CSDR/ImplementReceiverPointSettings.hpp"
#include "CSDR/ImplementWidthSettings.hpp"
#include "CSDR/MachineOffsetSettings.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"

#include <cstdint>
#include <string>
#include <vector>

class BDC_SetupRoot;
class BDC_MachineSettings;
class BDC_ImplementSettings;

// Everything the current setup data task reads from or writes into the setup
// data. The task never touches the root itself: each operation here takes
// the root lock for its whole duration, so one operation sees one state of
// the setup data, and no entity pointer outlives it. Without a root every
// operation fails at once and takes no lock. Used by the task's thread only.
class CSDR_BDCInterface {
public:
    CSDR_BDCInterface() = default;
    virtual ~CSDR_BDCInterface();
    CSDR_BDCInterface(const CSDR_BDCInterface&) = delete;
    CSDR_BDCInterface& operator=(const CSDR_BDCInterface&) = delete;

    // Not owned. True when root is not null.
    bool SetSetupRoot(BDC_SetupRoot* root);
    bool HasSetupRoot() const { return m_root != nullptr; }
    BDC_SetupRoot* GetSetupRoot() const { return m_root; }

    // SC_SUCCESS with the type's ERID, SC_FAIL (ERID undefined) otherwise.
    std::uint32_t GetMachineTypeERID(std::uint32_t value, BDC_ERID& erid) const;
    std::uint32_t GetImplementTypeERID(std::uint32_t value, BDC_ERID& erid) const;
    // False and 0 for the undefined ERID.
    bool GetMachineTypeValue(const BDC_ERID& type, std::uint32_t& value) const;
    bool GetImplementTypeValue(const BDC_ERID& type, std::uint32_t& value) const;

    // The kind of entity comes from the current setup target number.
    bool IsDefined(std::uint32_t target, const BDC_ERID& erid) const;
    // kind 2: a farm of the client; kind 3: a field of the farm.
    bool BelongsTo(std::uint32_t kind, const BDC_ERID& child, const BDC_ERID& parent) const;
    void GetClientAndFarmOfField(const BDC_ERID& field, BDC_ERID& client, BDC_ERID& farm) const;
    void GetTypeAndModelOfMachine(const BDC_ERID& machine, BDC_ERID& type, BDC_ERID& model) const;
    void GetTypeAndModelOfImplement(const BDC_ERID& implement, BDC_ERID& type, BDC_ERID& model) const;
    // target 16 or an implement type target: entity among the type's.
    bool IsOfType(std::uint32_t target, const BDC_ERID& type, const BDC_ERID& entity) const;
    // target 18 or an implement model target: entity among the model's.
    bool IsOfModel(std::uint32_t target, const BDC_ERID& model, const BDC_ERID& entity) const;
    // target 16 or an implement type target: model among the type's.
    bool IsModelOfType(std::uint32_t target, const BDC_ERID& type, const BDC_ERID& model) const;
    bool GetImplementTypesOfMachineType(const BDC_ERID& machineType, std::vector<BDC_NameIDPair>& list) const;
    // A machine type that is unknown or lists none allows every type.
    bool IsImplementTypeAllowed(const BDC_ERID& machineType, const BDC_ERID& implementType) const;
    // True only when the machine type lists exactly one implement type.
    bool GetOnlyImplementType(const BDC_ERID& machineType, BDC_ERID& implementType) const;
    // Empty for an unknown ERID.
    void GetName(const BDC_ERID& erid, std::string& name) const;

    bool TaskHasContent(const BDC_ERID& task) const;
    bool GetTaskNotes(const BDC_ERID& task, std::string& notes) const;
    void SetTaskNotes(const BDC_ERID& task, const std::string& notes) const;
    bool GetTaskMachine(const BDC_ERID& task, BDC_ERID& machine) const;
    bool GetTaskOperator(const BDC_ERID& task, BDC_ERID& anOperator) const;
    bool GetTaskImplements(const BDC_ERID& task, std::vector<BDC_ERID>& implements) const;
    bool GetOperatorLicense(const BDC_ERID& anOperator, std::string& license) const;
    void SetOperatorLicense(const BDC_ERID& anOperator, const std::string& license) const;

    // hitchType is the key of the connection distance: a settings block
    // without one keeps the caller's value. True when the settings hold a
    // hitch type.
    bool ReadMachineSettings(const BDC_ERID& machine, MachineOffsetSettings& offsets,
                             DefinedTypeValue& hitchType, DefinedTypeValue& axleLocation) const;
    bool ReadMachineModelSettings(const BDC_ERID& model, MachineOffsetSettings& offsets,
                                  DefinedTypeValue& hitchType, DefinedTypeValue& axleLocation) const;
    bool ReadMachineConnectionDistance(const BDC_ERID& machine, VariableNumber& distance,
                                       DefinedTypeValue& direction, const DefinedTypeValue& hitchType) const;
    bool ReadMachineModelConnectionDistance(const BDC_ERID& model, VariableNumber& distance,
                                            DefinedTypeValue& direction,
                                            const DefinedTypeValue& hitchType) const;
    bool WriteMachineSettings(const BDC_ERID& machine, const MachineOffsetSettings& offsets,
                              const DefinedTypeValue& hitchType, const DefinedTypeValue& axleLocation) const;

    bool ReadImplementOffsets(const BDC_ERID& implement, ImplementOffsetSettings& offsets) const;
    bool ReadImplementModelOffsets(const BDC_ERID& model, ImplementOffsetSettings& offsets) const;
    bool ReadImplementReceiverPoint(const BDC_ERID& implement, ImplementReceiverPointSettings& point) const;
    bool ReadImplementModelReceiverPoint(const BDC_ERID& model, ImplementReceiverPointSettings& point) const;
    bool ReadImplementWidths(const BDC_ERID& implement, ImplementWidthSettings& widths) const;
    bool ReadImplementModelWidths(const BDC_ERID& model, ImplementWidthSettings& widths) const;
    bool WriteImplementWidths(const BDC_ERID& implement, const ImplementWidthSettings& widths) const;
    bool WriteImplementOffsets(const BDC_ERID& implement, const ImplementOffsetSettings& offsets) const;
    bool WriteImplementReceiverPoint(const BDC_ERID& implement,
                                     const ImplementReceiverPointSettings& point) const;

private:
    // Under the caller's lock. With create, a missing definition and
    // settings block are made.
    BDC_MachineSettings* GetMachineSettings(const BDC_ERID& machine, bool create) const;
    BDC_MachineSettings* GetMachineModelSettings(const BDC_ERID& model) const;
    BDC_ImplementSettings* GetImplementSettings(const BDC_ERID& implement, bool create) const;
    BDC_ImplementSettings* GetImplementModelSettings(const BDC_ERID& model) const;
    bool ReadMachineSettingsFrom(BDC_MachineSettings* settings, MachineOffsetSettings& offsets,
                                 DefinedTypeValue& hitchType, DefinedTypeValue& axleLocation) const;
    static bool ReadConnectionDistance(BDC_MachineSettings* settings, VariableNumber& distance,
                                       DefinedTypeValue& direction, const DefinedTypeValue& hitchType);
    static bool LoadImplementOffsets(BDC_ImplementSettings* settings, ImplementOffsetSettings& offsets);
    static bool LoadImplementReceiverPoint(BDC_ImplementSettings* settings,
                                           ImplementReceiverPointSettings& point);
    static bool LoadImplementWidths(BDC_ImplementSettings* settings, ImplementWidthSettings& widths);
    bool MarkImplementModified(const BDC_ERID& implement) const;
    bool MarkMachineModified(const BDC_ERID& machine) const;
    // The ERIDs of a relation list of the root; false when it has none.
    bool ListHas(std::uint32_t status, const std::vector<BDC_NameIDPair>& list, const BDC_ERID& wanted) const;

    // fn's answer under the root lock; false without a root.
    template <typename Fn> bool Locked(Fn fn) const;

    BDC_SetupRoot* m_root = nullptr;
};
