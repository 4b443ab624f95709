#pragma once

#include <cstdint>

class CSDRBusinessLogic;
class CSDRDataStorage;
class CSDREquipmentResolution;
class CSDRTaskHooks;
class CSDR_BDCInterface;
class IPCMessage;
class ModelOffsetTable;
struct MachineImplementTypeMessage;

// The equipment the field documentation task reports from its rate
// controller: machine type, first implement type and working width, stored
// with the documentation's owner so the operator cannot override them while
// they are reported, and given back when they no longer are. Also the
// controller model, which selects machine offsets from the model offset
// settings. Runs on the current setup data task's thread.
class CSDRReportedEquipment {
public:
    CSDRReportedEquipment(CSDRDataStorage& storage, CSDRBusinessLogic& logic, CSDR_BDCInterface& setupData,
                          CSDREquipmentResolution& resolution, const ModelOffsetTable& modelOffsets,
                          CSDRTaskHooks& task);

    // Stores or gives back what the message reports and publishes a change;
    // the implement state that follows is the caller's to send.
    void HandleMachineImplementTypeMessage(const MachineImplementTypeMessage& message);
    // After a new setup root: a reported type value the setup data no longer
    // know goes back to the selected type's; true when the machine or first
    // implement type was re-resolved.
    bool UpdateEquipmentIfSetByFDSR();
    // MT_FDSR_CONFIGURATION_DATA: takes the primary equipment's controller
    // model. A configuration without one changes nothing.
    void HandleFDSRConfigData(const IPCMessage& message);
    // True when the controller model's offsets were applied; each model is
    // tried once, until another is reported.
    bool ApplyControllerModel();

    std::uint32_t GetControllerModel() const { return m_controllerModel; }

    struct TypeTargets;

private:
    static const TypeTargets& MachineTargets();
    static const TypeTargets& ImplementTargets();
    // Steps 2 and 3 of the message for the machine or the first implement;
    // sets typeStored and changed.
    void TakeReportedType(const TypeTargets& targets, bool valid, std::uint32_t value, bool& typeStored,
                          bool& changed);
    bool TakeReportedWidth(const MachineImplementTypeMessage& message);
    void GiveBackWidth();
    bool ReResolve(const TypeTargets& targets);

    CSDRDataStorage& m_storage;
    CSDRBusinessLogic& m_logic;
    CSDR_BDCInterface& m_setupData;
    CSDREquipmentResolution& m_resolution;
    const ModelOffsetTable& m_modelOffsets;
    CSDRTaskHooks& m_task;
    std::uint32_t m_controllerModel = 0;
    std::uint32_t m_lastAppliedModel = 0;
};
