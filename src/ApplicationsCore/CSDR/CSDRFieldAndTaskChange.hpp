#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "BDC/BDC_ERID.hpp"

class CSDRDataStorage;
class CSDREquipmentResolution;
class CSDRTaskHooks;
class CSDR_BDCInterface;

// Field and task changes asked for by other tasks, and what a selected task
// brings with it (its machine, first implement, operator and notes). A new
// field is only stored here; the task's field load holds the publish back
// until the spatial catalog has the field. Runs on the current setup data
// task's thread.
class CSDRFieldAndTaskChange {
public:
    CSDRFieldAndTaskChange(CSDRDataStorage& storage, CSDR_BDCInterface& setupData,
                           CSDREquipmentResolution& resolution, CSDRTaskHooks& task);

    // owner 9 (MT_CSDR_CHANGE_FIELD) or 7 (MT_CSDR_DOC_CHANGE_FIELD). A field
    // the setup data do not know, or whose farm or client cannot be reached,
    // is ignored.
    void HandleChangeFieldMessage(const BDC_ERID& field, std::uint32_t owner);
    // A known task, or the undefined one to clear it; any other is ignored.
    void HandleChangeTaskMessage(const BDC_ERID& task);
    // Takes over the selected task's contents and publishes with reason.
    void ApplyTask(std::int32_t reason);

private:
    // Stores the values in order with owner, stopping at the first refusal;
    // true when all were accepted.
    bool StoreInOrder(std::initializer_list<std::pair<std::uint32_t, BDC_ERID>> values, std::uint32_t owner);
    bool ApplyTaskMachine(const BDC_ERID& task);
    bool ApplyTaskImplement(const BDC_ERID& task);
    void ApplyTaskOperator(const BDC_ERID& task);
    void ApplyTaskNotes(const BDC_ERID& task);

    CSDRDataStorage& m_storage;
    CSDR_BDCInterface& m_setupData;
    CSDREquipmentResolution& m_resolution;
    CSDRTaskHooks& m_task;
};
