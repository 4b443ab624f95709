#pragma once

#include <cstddef>
#include <cstdint>

#include "CSDR/CSDRUIEventMessage.hpp"

class CSDRBusinessLogic;
class CSDRDataStorage;
class CSDREquipmentResolution;
class CSDRFieldAndTaskChange;
class CSDRTaskHooks;
class CSDR_BDCInterface;
class IPCMessage;

// What the operator commits on the pages: MT_CSDR_UI_EVENT (a group of
// offsets or widths, or one target) and MT_CSDR_UI_SELECTION (client, farm
// and field, or the machine's or the first implement's type, model and
// name). Every store carries the operator's owner, so values the field
// documentation task reports are not overridden; dependent selections are
// cleared and re-resolved, and the result is published. Runs on the current
// setup data task's thread.
class CSDROperatorChanges {
public:
    CSDROperatorChanges(CSDRDataStorage& storage, CSDRBusinessLogic& logic, CSDR_BDCInterface& setupData,
                        CSDREquipmentResolution& resolution, CSDRFieldAndTaskChange& fieldAndTask,
                        CSDRTaskHooks& task);

    void HandleUIMessage(const IPCMessage& message);
    void HandleUISelectionMessage(const IPCMessage& message);

    // A farm is only meaningful under a client and a field under a farm.
    void ClientChanged();
    void FarmChanged();

    // What a target of event type 5 carries and how it is taken.
    enum class Payload { Id, Text, Number, Defined };
    struct TargetEntry {
        std::uint32_t target;
        std::uint32_t implement; // 1 to 3 for an implement's target, else 0
        Payload payload;
        // Longest text kept, without its terminator.
        std::size_t textLimit;
        // Only a value that differs is stored.
        bool onlyWhenChanged;
        const char* changeLog;
        const char* refusedLog;
        void (CSDROperatorChanges::*accepted)(const TargetEntry& entry, const CSDRUIEventMessage& message);
    };

private:
    static const TargetEntry kTargets[];

    void HandleOneTarget(const CSDRUIEventMessage& message);
    // Stores the payload of an event type 5 into the entry's target; true
    // when the storage took it.
    bool StorePayload(const TargetEntry& entry, const CSDRUIEventMessage& message);

    void OnClient(const TargetEntry&, const CSDRUIEventMessage&);
    void OnFarm(const TargetEntry&, const CSDRUIEventMessage&);
    void OnField(const TargetEntry&, const CSDRUIEventMessage&);
    void OnTask(const TargetEntry&, const CSDRUIEventMessage&);
    void OnTaskNotes(const TargetEntry&, const CSDRUIEventMessage&);
    void OnOperator(const TargetEntry&, const CSDRUIEventMessage&);
    void OnLicense(const TargetEntry&, const CSDRUIEventMessage&);
    void OnCondition(const TargetEntry&, const CSDRUIEventMessage&);
    void OnMachineType(const TargetEntry&, const CSDRUIEventMessage&);
    void OnMachine(const TargetEntry&, const CSDRUIEventMessage&);
    void OnConnectionType(const TargetEntry&, const CSDRUIEventMessage&);
    void OnNonSteeringAxle(const TargetEntry&, const CSDRUIEventMessage&);
    void OnImplementType(const TargetEntry&, const CSDRUIEventMessage&);
    void OnImplement(const TargetEntry&, const CSDRUIEventMessage&);
    void OnCutWidthIncrement(const TargetEntry&, const CSDRUIEventMessage&) {}

    void HandleMachineOffsets(const CSDRUIEventMessage& message);
    void HandleImplementOffsets(const CSDRUIEventMessage& message);
    void HandleImplementReceiverPoint(const CSDRUIEventMessage& message);
    void HandleImplementWidths(const CSDRUIEventMessage& message);

    void PublishResources();
    void PublishFieldChange();

    CSDRDataStorage& m_storage;
    CSDRBusinessLogic& m_logic;
    CSDR_BDCInterface& m_setupData;
    CSDREquipmentResolution& m_resolution;
    CSDRFieldAndTaskChange& m_fieldAndTask;
    CSDRTaskHooks& m_task;
};
