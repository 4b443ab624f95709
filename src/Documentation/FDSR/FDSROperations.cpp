// The log operation groups of the configuration and whether each of the
// first four has what it needs to be documented.

#include <algorithm>

#include "DebugHistory/DebugHistory.hpp"
#include "FDSR/FDSRTask.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"

namespace {

// Only the first four operations are logged and given a status; UpdateOperations() itself works
// through lists of other lengths too.
constexpr std::size_t kSlots = 4;

// None means the slot holds no operation. Lacking covers missing data as well as a prescription
// without a section.
enum class SlotStatus { None, Complete, Lacking };

bool Undefined(const BDC_ERID& id) { return id.IsEqualToNumber(0); }

std::int32_t At(const std::vector<std::int32_t>& ids, std::size_t index)
{
    // Lets the log print four slots however short the list is.
    return index < ids.size() ? ids[index] : std::int32_t(FDSR_OP_TASK_TYPE_NO_OPERATION);
}

// Tells whether the lists cannot simply be matched slot by slot. Different lengths rule that out,
// and so does a wanted id found further back in the old list, because it would be added while its
// old entry still exists. Going from {1, 2} to {2, 1} gives true; going to {1, 3} or {3, 1} gives
// false.
bool Reordered(const std::vector<std::int32_t>& from, const std::vector<std::int32_t>& to)
{
    if (from.size() != to.size())
        return true;
    for (std::size_t i = 0; i < to.size(); ++i) {
        const auto later = std::find(from.begin() + std::ptrdiff_t(std::min(i + 1, from.size())), from.end(), to[i]);
        if (later != from.end())
            return true;
    }
    return false;
}

bool LacksData(const FDSRConfigDataObjectReader& reader, std::int32_t op)
{
    BDC_ERID id;
    std::int32_t type = 0;
    switch (FDSRGetOperationCategory(std::uint32_t(op))) {
    case FDSR_OP_CATEGORY_HARVEST: {
        FDSREquipmentConfiguration* equipment = nullptr;
        // Evaluation stops at the first missing item, so each value is tested only after its
        // getter has succeeded, and the equipment is dereferenced only when it is not null.
        return !reader.GetProductUseType(op, type) || type == 0 || !reader.GetProductUseVarietyERID(op, 0, id) ||
               Undefined(id) || !reader.GetOperationEquipment(op, &equipment) || equipment == nullptr ||
               equipment->ImplementType == 0;
    }
    case FDSR_OP_CATEGORY_SEEDING:
        if (!reader.GetProductUseType(op, type) || type == 0 || !reader.GetProductUseVarietyERID(op, 0, id) ||
            Undefined(id))
            return true;
        // A dual operation needs a variety for its second product as well.
        return reader.IsDualOperation(op) &&
               (!reader.GetProductUseVarietyERID(op, FDSR::FDSR_OP_CONFIG_DUAL, id) || Undefined(id));
    case FDSR_OP_CATEGORY_PRODUCT_APPLICATION:
        // The variable id is reused for the mix, the carrier type and then each slot's product. A
        // mix needs a carrier type and a product in at least one of the six slots; without a mix
        // only slot 0 is looked at.
        if (reader.GetTankMixERID(op, id) && !Undefined(id)) {
            if (!reader.GetCarrierTypeERID(op, id) || Undefined(id))
                return true;
            for (std::uint32_t slot = 0; slot < 6; ++slot) {
                if (reader.GetIngredientProductERID(op, slot, id) && !Undefined(id))
                    return false;
            }
            return true;
        }
        return !reader.GetIngredientProductERID(op, 0, id) || Undefined(id);
    case FDSR_OP_CATEGORY_OTHER:
        return !reader.GetOtherNameERID(op, id) || Undefined(id);
    case FDSR_OP_CATEGORY_TILLAGE:
        return !reader.GetTillageTypeERID(op, id) || Undefined(id);
    default:
        return true;
    }
}

// A prescription needs a section to apply to.
bool PrescriptionWithoutSection(const FDSRConfigDataObjectReader& reader, std::int32_t op)
{
    BDC_ERID rx;
    if (!reader.GetRxID(op, rx) || Undefined(rx))
        return false;
    FDSRConfigDataObjectReader::SectionList sections;
    // Sections that cannot be read do not count against the operation; only a list that was read
    // and is empty does.
    return reader.GetOperationSections(op, sections) && sections.empty();
}

}  // namespace

std::uint8_t FDSRTask::UpdateOperations(const std::vector<std::int32_t>& wanted)
{
    FDSRConfigDataObjectWriter writer(GetCurrentConfiguration());
    std::vector<std::int32_t> old;
    if (!writer.GetOperationIds(old))
        return 0;
    DebugHistoryLog(FDSRLog(), "UpdateOperations() - OLD - %02u - %02u - %02u - %02u", At(old, 0), At(old, 1),
                    At(old, 2), At(old, 3));
    DebugHistoryLog(FDSRLog(), "UpdateOperations() - NEW - %02u - %02u - %02u - %02u", At(wanted, 0),
                    At(wanted, 1), At(wanted, 2), At(wanted, 3));
    std::size_t n = std::max(old.size(), wanted.size());
    if (!Reordered(old, wanted)) {
        // Reordered() returned false, so both lists have the same length and k is a valid index
        // into each.
        for (std::size_t k = 0; k < n; ++k) {
            if (wanted[k] == old[k])
                continue;
            writer.RemoveOperation(old[k]);
            writer.AddOperation(wanted[k], std::uint32_t(k));
        }
        return 1;
    }
    // From the first mismatch on, old ids are removed until the lists agree again, and ids still
    // missing are added at the end. From {1, 2} to {2, 1}, 1 is removed, 2 then matches slot 0,
    // and 1 is added at slot 1.
    for (std::size_t k = 0; k < n;) {
        const bool inOld = k < old.size();
        const bool inNew = k < wanted.size();
        if (inOld && inNew && wanted[k] == old[k]) {
            ++k;
        } else if (inOld) {
            writer.RemoveOperation(old[k]);
            // The local list follows the removal, so k stays where it is and next meets the id
            // that moved up. The bound n is worked out again because the longer list may have
            // shrunk.
            old.erase(old.begin() + std::ptrdiff_t(k));
            n = std::max(old.size(), wanted.size());
        } else {
            writer.AddOperation(wanted[k], std::uint32_t(k));
            ++k;
        }
    }
    return 1;
}

bool FDSRTask::UpdateOperationStatus()
{
    std::array<SlotStatus, kSlots> slots{};
    slots.fill(SlotStatus::None);
    {
        FDSRConfigDataObjectReader reader(GetCurrentConfiguration());
        std::vector<std::int32_t> ids;
        if (reader.GetOperationIds(ids)) {
            for (std::size_t slot = 0; slot < kSlots && slot < ids.size(); ++slot) {
                const std::int32_t op = ids[slot];
                slots[slot] = LacksData(reader, op) || PrescriptionWithoutSection(reader, op) ? SlotStatus::Lacking
                                                                                             : SlotStatus::Complete;
            }
        }
    }
    // The loop below only sets bits, so the previous status has to be cleared first.
    m_recordBlockBits &= ~BLOCK_SLOT_BITS;
    bool lacking = false;
    bool any = false;
    for (std::size_t slot = 0; slot < kSlots; ++slot) {
        // Each slot has two neighbouring bits, complete below lacking: slot 0 uses 0x40 and 0x80,
        // slot 3 uses 0x1000 and 0x2000.
        const std::uint32_t complete = 0x40u << (2 * slot);
        if (slots[slot] == SlotStatus::Complete)
            m_recordBlockBits |= complete;
        else if (slots[slot] == SlotStatus::Lacking)
            m_recordBlockBits |= complete << 1;
        lacking = lacking || slots[slot] == SlotStatus::Lacking;
        any = any || slots[slot] != SlotStatus::None;
    }
    // A configuration without operations gives false too, although nothing is lacking.
    return any && !lacking;
}
