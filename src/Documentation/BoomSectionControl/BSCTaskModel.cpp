/*
 * Builds section control's model of the implement from the shared configuration copy and keeps the
 * state of its sections current. A configuration message makes UpdateImplementInfo rebuild the
 * model with BuildSections and then ApplyEquipmentSettings, which depends on what the first has
 * filled in. Later calls refresh the armed and applying flags from the same copy, and rate updates
 * switch sections on or off. The sections are raw pointers held in the model's list, so they have
 * to be freed through DeleteSections before the list is refilled or the model replaced.
 */
#include <algorithm>
#include <cstring>

#include "BoomSectionControl/BSCDebugHistory.hpp"
#include "BoomSectionControl/BSCTask.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"
#include "FDSRDataObjects/FDSREquipmentConfiguration.hpp"
#include "MapBasedControl/MBCRateDataObjectReader.hpp"
#include "OSWrapper/StatusCodes.hpp"

namespace {

// Equipment types whose sections may work standing still, and those that
// repeat their commands slowly.
bool WorksStandingStill(std::uint32_t type, std::uint32_t subType)
{
    // Type 16 counts only with subtype 34, so (16, 34) gives true and (16, 33) false; the other
    // three types ignore the subtype. BuildSections turns true into a minimum speed of 0 instead
    // of 0.5 mph.
    return type == 5 || type == 7 || type == 12 || (type == 16 && subType == 34);
}

// Not the same set as above: type 5 works standing still but resends at the short period, while
// type 13 resends slowly but needs the minimum speed.
bool ResendsSlowly(std::uint32_t type) { return type == 7 || type == 12 || type == 13; }

constexpr double kMinimumSpeedMph = 0.5;
constexpr std::uint32_t kSlowResendMs = 980;
constexpr std::uint32_t kResendMs = 180;
// The single-precision 1e-6: a prescribed rate below it is no product.
constexpr double kNoRate = 9.999999974752427e-07;
// One bit per section in a 32-bit mask. Shifting by 32 or more would be undefined, so SectionMask
// stops at this count.
constexpr std::size_t kIndicatorSections = 32;

double Inches(const VariableNumber& number)
{
    // A number that cannot be read in inches counts as 0, so a bad width or offset does not keep
    // the section from being built.
    double value = 0.0;
    return number.GetValueInUnit(&value, "in") == SC_SUCCESS ? value : 0.0;
}

}  // namespace

bool BSCTask::ConfigCopyIsCurrent(const FDSRConfigDataObjectReader& reader)
{
    // Checked before anything is read from the copy. On false both callers return at once and keep
    // the state they had.
    if (reader.IsValidCopy())
        return true;
    // The documentation task has handed the copy out again; its next update
    // announces what the copy holds now.
    if (!m_configSupersededLogged)
        DebugHistoryLog(BSC_DebugHistory(), "BSC: Configuration copy was reused before it was read, skipped.\n");
    // Set after the first report so that repeated calls do not fill the log with the same line.
    m_configSupersededLogged = true;
    return false;
}

void BSCTask::UpdateImplementInfo(const IPCMessage&)
{
    DebugHistoryLog(BSC_DebugHistory(), "UpdateImplementInfo() - Got FDSR config object");
    if (!m_haveConfigUpdate || m_model == nullptr)
        return;
    // Taken before the model is cleared and rebuilt; the comparison after the block needs the old
    // id to tell a changed implement from new settings for the same one.
    const std::uint32_t previousEquipment = m_model->equipmentId;
    {
        FDSRConfigDataObjectReader reader(m_configUpdate.data());
        if (!ConfigCopyIsCurrent(reader))
            return;
        // The sections go with the model they were built for, never leaked.
        DeleteSections();
        m_model->Clear();
        BDC_ERID field;
        // A copy that names no field leaves m_currentFieldId as it was.
        if (reader.GetFieldERID(field)) {
            m_currentFieldId = field;
            m_model->fieldId = field;
        }
        FDSRConfigDataObject::EquipmentList equipmentList;
        if (reader.GetEquipmentList(equipmentList)) {
            // The first swath-capable implement in the list wins and later ones are ignored. With
            // none, BuildSections does not run and the model stays as Clear left it.
            const auto capable = std::find_if(equipmentList.begin(), equipmentList.end(),
                                              [](const FDSREquipmentConfiguration* e) {
                                                  return e != nullptr && e->Settings.SwathCapable;
                                              });
            if (capable != equipmentList.end()) {
                BuildSections(**capable);
                ApplyEquipmentSettings(**capable);
            }
        }
    }
    // The same id with new settings skips this part, although its sections have been rebuilt by
    // now.
    if (m_model->equipmentId != previousEquipment) {
        // Relies on the numeric order of the states: only those after BSC_STATE_LOAD_COVERAGE save
        // here. SaveCoverage files the map under m_lastFieldId, not under the m_currentFieldId
        // that may just have changed.
        if (m_state > BSC_STATE_LOAD_COVERAGE) {
            SaveCoverage();
            DebugHistoryLog(BSC_DebugHistory(), " BSC: Save the bit map because the controller gets reconnected.\n");
        }
        if (m_model->valid) {
            SendImplementInfo(m_model->equipmentType, m_model->equipmentSubType, m_settings.meterCount,
                              m_settings.sectionCount, m_settings.sectionWidths.data(),
                              Inches(m_settings.referenceLength));
            DebugHistoryLog(BSC_DebugHistory(), " BSC: Implement info: num of section %d\n",
                            std::int32_t(m_settings.sectionCount));
        } else {
            // The null widths pointer goes with a section count of 0.
            SendImplementInfo(0, 0, 0, 0, nullptr, 0.0);
            DeleteSections();
            DebugHistoryLog(BSC_DebugHistory(), " BSC: Warning, no implement is available for BSC.\n");
        }
    }
    // From here on everything is sent whether or not the implement changed, because the flags
    // behind the indicators now belong to newly built sections.
    m_available = m_model->valid;
    SendArmedIndicators();
    SendApplyingIndicators();
    if (m_settings.controlMode == 1 && m_model->valid && !m_settings.equipmentCapable)
        m_settings.controlMode = 0;
    SendAvailability(m_available, m_settings.controlMode);
}

void BSCTask::BuildSections(const FDSREquipmentConfiguration& equipment)
{
    m_model->equipmentId = equipment.EquipmentId;
    m_model->equipmentType = std::uint32_t(equipment.ImplementType);
    m_model->equipmentSubType = std::uint32_t(equipment.ControllerModel);
    m_model->minimumSpeed =
        WorksStandingStill(m_model->equipmentType, m_model->equipmentSubType) ? 0.0 : kMinimumSpeedMph;
    m_model->SetMeters(equipment.GetMeterList());
    // Frees what an earlier build left before new sections are added. After UpdateImplementInfo's
    // own call the list is already empty and this does nothing.
    DeleteSections();
    m_firstPosition = true;
    m_tooManySectionsLogged = false;
    for (const FDSRMeter* meter : m_model->meters) {
        if (meter == nullptr)
            continue;
        // Sections reach the model meter by meter, in the order of the ids: meters with {1, 2} and
        // {3} give 1, 2, 3. An id without a record in the settings is passed over.
        for (std::uint32_t id : meter->SectionIds) {
            const FDSRSection* record = equipment.Settings.FindSection(id);
            if (record == nullptr)
                continue;
            // Held by the model as a plain pointer from AddSection on, and released by hand in
            // DeleteSections.
            auto* section = new BscSection;
            section->sectionId = id;
            section->width = Inches(record->Width);
            section->location = Inches(record->Offsets.LateralOffset);
            m_model->AddSection(section);
        }
    }
    m_model->resendPeriod = ResendsSlowly(m_model->equipmentType) ? kSlowResendMs : kResendMs;
    // Set even when no section record was found, so a valid model can have an empty section list.
    m_model->valid = 1;
}

void BSCTask::ApplyEquipmentSettings(const FDSREquipmentConfiguration& equipment)
{
    m_settings.equipmentCapable = equipment.Settings.SwathCapable ? 1 : 0;
    const std::size_t meters = m_model->meters.size();
    // Only type 7 reports its real number of meters: three meters give 3 for type 7 but 1 for
    // another type. Type 7 without meters also gives 1.
    m_settings.meterCount = m_model->equipmentType == 7 && meters > 0 ? std::uint32_t(meters) : 1;
    m_settings.sectionCount = std::uint32_t(m_model->sections.size());
    // Clears widths left by an implement with more sections, since the loop below writes only the
    // entries of the sections present now.
    m_settings.sectionWidths.fill(0.0);
    for (std::size_t i = 0; i < std::min(m_model->sections.size(), BSC_MAX_SECTIONS); ++i)
        m_settings.sectionWidths[i] = m_model->sections[i]->width;
    m_settings.referenceLength = equipment.Settings.SecondWidth;

    m_diagnostics.valid = 1;
    BSCImplementSlot& slot = m_diagnostics.slots[0];
    slot.equipmentType = std::uint8_t(m_model->equipmentType);
    slot.subType = std::uint8_t(m_model->equipmentSubType);
    slot.capable = m_settings.equipmentCapable;
    // Types 7 and 4 show the sections of one meter: 24 sections on 3 meters give 8. The division
    // drops any remainder, and the check on the meter count keeps it from dividing by zero.
    std::size_t perSlot = m_settings.sectionCount;
    if ((m_model->equipmentType == 7 || m_model->equipmentType == 4) && meters > 0)
        perSlot /= meters;
    // The record carries the decisions of the first sections only.
    slot.sectionCount = std::uint8_t(std::min(perSlot, BSC_MAX_SECTIONS));

    SendLookAheadTimes();
    SendSettingsToUI();
}

std::uint32_t BSCTask::UpdateSectionStatus(BSCDataObject* model, FDSRRunTimeDataObject* runTime)
{
    if (model == nullptr || !m_haveConfigUpdate)
        return SC_FAIL;
    FDSRConfigDataObjectWriter writer(m_configUpdate.data());
    if (!ConfigCopyIsCurrent(writer))
        return SC_FAIL;
    writer.SetRunTimeDataObject(runTime);
    // Turns to success with the first section that can be read, so one readable section out of
    // three is enough, while an empty list fails.
    std::uint32_t result = SC_FAIL;
    for (BscSection* section : model->sections) {
        bool armed = false;
        bool applying = false;
        // The applying status is asked for only when the armed query succeeded; otherwise applying
        // keeps its initial false.
        const bool read = writer.GetSectionArmedStatus(section->sectionId, armed) == SC_SUCCESS &&
                          writer.GetSectionApplyingStatus(section->sectionId, applying) == SC_SUCCESS;
        // A section the implement does not record reads as not applying: it
        // must stop marking coverage, not keep the state it had.
        section->armed = armed ? 1 : 0;
        section->applying = applying ? 1 : 0;
        if (!read) {
            DebugHistoryLog(BSC_DebugHistory(), "BSC: Unable to get section armed/applying status (ID = %d).\n",
                            std::int32_t(section->sectionId));
            continue;
        }
        result = SC_SUCCESS;
    }
    return result;
}

namespace {

// Bit i for section i of the list; a 32-bit mask carries sections 0 to 31.
template <typename Pick> std::uint32_t SectionMask(const BSCDataObject* model, Pick pick)
{
    // Picking sections 0 and 2 gives 1 | 4 = 5. Without a model the mask is 0, which shows as no
    // section armed or applying.
    std::uint32_t mask = 0;
    if (model == nullptr)
        return mask;
    for (std::size_t i = 0; i < std::min(model->sections.size(), kIndicatorSections); ++i)
        if (pick(*model->sections[i]))
            mask |= std::uint32_t{1} << i;
    return mask;
}

// The mask fills the first four bytes in the machine's own byte order, and the last four stay
// zero.
void MaskBytes(std::uint32_t mask, std::uint8_t (&bytes)[8])
{
    std::memset(bytes, 0, sizeof bytes);
    std::memcpy(bytes, &mask, 4);
}

}  // namespace

std::uint32_t BSCTask::SendArmedIndicators()
{
    std::uint8_t value[8];
    MaskBytes(SectionMask(m_model.get(), [](const BscSection& s) { return s.armed != 0; }), value);
    return SendUIItem(BSC_ITEM_ARMED, value) ? SC_SUCCESS : SC_FAIL;
}

std::uint32_t BSCTask::SendApplyingIndicators()
{
    std::uint8_t value[8];
    MaskBytes(SectionMask(m_model.get(), [](const BscSection& s) { return s.applying != 0; }), value);
    return SendUIItem(BSC_ITEM_APPLYING, value) ? SC_SUCCESS : SC_FAIL;
}

void BSCTask::HandlePrescriptionUpdate(const IPCMessage& message)
{
    if (m_model == nullptr)
        return;
    // Kept in a local variable because the reader is given a pointer to its data, which has to
    // stay alive while rates are read.
    const UpdateBytes update = UpdateOf(message);
    MBCRateDataObjectReader rates(update.data());
    if (!rates.IsValidCopy() || !rates.HasRates())
        return;
    for (const FDSRMeter* meter : m_model->meters) {
        if (meter == nullptr)
            continue;
        // A meter with a single section is not switched by section rates here; its section is
        // simply enabled.
        const bool severalSections = meter->SectionIds.size() >= 2;
        for (std::uint32_t id : meter->SectionIds) {
            for (BscSection* section : m_model->sections) {
                if (section->sectionId != id)
                    continue;
                // Enabled first, so that a section switched off by an earlier prescription comes
                // back when no rate can be read for it now. With a rate, 0 switches it off and 5
                // leaves it on.
                section->enabled = 1;
                VariableNumber rate;
                if (severalSections && rates.GetRate(meter->MeterId, id, rate) == SC_SUCCESS) {
                    section->enabled = rate.GetSourceValue() >= kNoRate ? 1 : 0;
                    break;
                }
            }
        }
    }
}

void BSCTask::DeleteSections()
{
    if (m_model == nullptr)
        return;
    for (BscSection* section : m_model->sections)
        delete section;
    // Emptied right after the deletes so that no freed section can be reached through the list,
    // and a second call finds nothing to free.
    m_model->sections.clear();
    m_model->sectionMap.clear();
}

void BSCTask::ResetEquipmentModel()
{
    m_firstPosition = true;
    if (m_model == nullptr)
        return;
    // Has to come before the model is replaced, as the section pointers are reached through the
    // old one.
    DeleteSections();
    m_model = std::make_unique<BSCDataObject>();
}
