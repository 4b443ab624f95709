/*
 * Moves the harvest choices between the documentation configuration, the setup data and the
 * implements. A load reads the stored value and, for the items that can be tested, resets one that
 * fails its check; a save reads the stored value again and writes only on a difference. Crop,
 * brand and variety form a chain: the brand check needs the crop and the variety check needs both,
 * so they have to be loaded in that order, and a new choice clears those after it. Crop and
 * turnout also end each load and save by offering their value to the implements.
 */
#include "FDSR/FDSRHarvestElements.hpp"

#include <algorithm>
#include <cmath>

#include "BDC/BDC_CropInterface.hpp"
#include "BDC/BDC_CropVarietyInterface.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "FDSR/FDSRHarvestClass.hpp"
#include "FDSR/FDSRTask.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "IPC/IPCMessage.hpp"
#include "ImplementInterfaces/ImplementInterfacesMessages.hpp"
#include "ImplementInterfaces/PossibleCropsMessage.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

namespace {

constexpr std::int32_t kHarvest = FDSR_OP_TASK_TYPE_HARVEST_1;
constexpr const char* kBushelWeightUnit = "lb1bu-1";
constexpr const char* kBaleWeightUnit = "lb1bale-1";
// The moisture travels in tenths of a percent in one byte.
constexpr std::uint32_t kMaxMoistureTenths = 255;
// The weight field has 16 bits, so the largest weight that can be sent is 6553.5.
constexpr std::uint32_t kMaxWeightTenths = 0xFFFF;

// Fetched anew on each use and possibly null, as is the setup root below, so the callers test both
// before they open a reader, a writer or a lock.
FDSRConfigDataObject* Config() { return FDSRTask::GetCurrentConfiguration(); }
BDC_SetupRoot* Root() { return FDSRTask::GetSetupRoot(); }

// Null while there is no harvest operation; the elements then skip what they would have told each
// other.
FDSRHarvestClass* Harvest() { return FDSRHarvestClass::GetInstance(); }

// 0 stands both for no crop selected and for no harvest operation, so callers treat the two alike.
std::uint32_t SelectedCrop()
{
    FDSRHarvestClass* harvest = Harvest();
    return harvest != nullptr ? harvest->Crop().GetSelectedCrop() : 0;
}

// Returns an undefined id when there is no harvest operation, which the variety code takes as no
// brand filter.
BDC_ERID SelectedBrand()
{
    FDSRHarvestClass* harvest = Harvest();
    return harvest != nullptr ? harvest->Brand().GetSelectedBrand() : BDC_ERID();
}

// The harvest monitor's code of a crop; the setup data keep it as the
// crop's legacy id.
bool CropCode(BDC_CropInterface& crop, std::uint32_t& code)
{
    // The legacy id is signed but handled as unsigned from here on, so -1 would come out as
    // 0xFFFFFFFF. On failure the caller's code is left untouched.
    std::int32_t legacy = 0;
    if (crop.GetLegacyId(legacy) != 0)
        return false;
    code = static_cast<std::uint32_t>(legacy);
    return true;
}

// Tenths, rounded half up, held to what the body's field can carry.
std::uint32_t Tenths(double value, std::uint32_t maximum)
{
    // 15.25 becomes 152.5 + 0.5 = 153, and 56.0 becomes 560.5, which the final cast cuts to 560.
    const double tenths = value * 10.0 + 0.5;
    // Written as a negated comparison so that a value that is not a number also ends as 0,
    // together with the negative ones.
    if (!(tenths >= 0.0))
        return 0;
    // The limit has to be applied before the cast, because converting a double that does not fit
    // the integer type is undefined behaviour.
    if (tenths >= static_cast<double>(maximum))
        return maximum;
    return static_cast<std::uint32_t>(tenths);
}

// Message body for the selected crop: weight and moisture are in tenths, and the last three bytes
// bring the size to a fixed 28.
struct SelectedCropMessage {
    IPCMessageHeader header;
    std::uint16_t code;
    std::uint16_t weight;
    std::uint8_t moisture;
    std::uint8_t unset[3];
};
// Receivers get these bytes as they lie, so the layout is pinned: a 20-byte header, then 2 + 2 + 1
// + 3 bytes make 28. A changed header or field stops the build here.
static_assert(sizeof(SelectedCropMessage) == 28 && offsetof(SelectedCropMessage, code) == 20 &&
              offsetof(SelectedCropMessage, weight) == 22 && offsetof(SelectedCropMessage, moisture) == 24);

struct SelectedTurnoutMessage {
    IPCMessageHeader header;
    float turnout;
};
// The same guard for the turnout: a 20-byte header and a 4-byte float make 24.
static_assert(sizeof(SelectedTurnoutMessage) == 24 && offsetof(SelectedTurnoutMessage, turnout) == 20);

bool Holds(const std::vector<BDC_ERID>& list, const BDC_ERID& id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

} // namespace

void FDSRLogERID(const char* format, const BDC_ERID& id)
{
    DebugHistoryLog(FDSRLog(), format, id.GetWord(0), id.GetWord(1), id.GetWord(2), id.GetWord(3));
}

void FDSRPublishSimpleData(void* message, std::int32_t timeout)
{
    // Without a documentation task the message is dropped and the caller is not told.
    if (FDSRTask* task = FDSRTask::GetInstance())
        task->PublishSimpleData(message, timeout, 0);
}

// --- the block bits ---

void HarvestSelectionElement::SetBlockState(bool state, std::uint32_t bit)
{
    // Each bit is a separate reason to be disabled. With the mask at 6, clearing 4 leaves 2, so
    // the element stays disabled until that reason is withdrawn as well.
    if (state)
        m_blockMask |= bit;
    else
        m_blockMask &= ~bit;
    // Logged after the change, so the enabled value shown is the new one. The format has to take
    // exactly these three integers.
    DebugHistoryLog(FDSRLog(), m_blockStateFormat, bit, state ? 1 : 0, IsEnabled() ? 1 : 0);
}

// --- crop ---

void CropElement_T::HandleMessage(const IPCMessage& message)
{
    if (message.Type() != MT_POSSIBLE_CROPS)
        return;
    std::uint16_t codes[PossibleCropsMessage::MAX_CODES];
    std::uint32_t count = 0;
    std::uint32_t claimed = 0;
    if (!ReadPossibleCrops(message.Bytes(), message.Size(), codes, count, claimed)) {
        DebugHistoryLog(FDSRLog(), "CropElement_T::HandleMessage - ERROR - possible crops without a count, ignored");
        return;
    }
    // A mismatch is only logged; the codes actually carried are the ones used.
    if (count != claimed)
        DebugHistoryLog(FDSRLog(), "CropElement_T::HandleMessage - WARNING - %d possible crops claimed, %d carried",
                        claimed, count);
    // The new offer replaces the former one as a whole. Only the list is rebuilt here: the
    // selected crop is not tested against the new offer until the next LoadFromConfigRecord.
    m_possibleCrops.emplace(codes, codes + count);
    BuildCropList();
}

bool CropElement_T::IsCodeOffered(std::uint32_t code) const
{
    // False before the first offer, so callers that mean to accept every crop until then have to
    // test m_possibleCrops themselves.
    return m_possibleCrops.has_value() &&
           std::find(m_possibleCrops->begin(), m_possibleCrops->end(), static_cast<std::uint16_t>(code)) !=
               m_possibleCrops->end();
}

bool CropElement_T::IsCropOffered(std::uint32_t cropId) const
{
    return std::find(m_cropList.begin(), m_cropList.end(), cropId) != m_cropList.end();
}

void CropElement_T::BuildCropList()
{
    // Cleared before the root is tested, so without setup data the list is empty rather than out
    // of date.
    m_cropList.clear();
    BDC_SetupRoot* root = Root();
    if (root == nullptr)
        return;
    BDC_SetupRootLock lock(root);
    std::vector<BDC_Name32BitIDPair> crops;
    if (root->GetCropList(crops) != 0)
        return;
    for (const BDC_Name32BitIDPair& entry : crops) {
        // Before any offer has come, every crop of the setup data is listed. An offer without
        // codes is a different case: it has a value, matches nothing and leaves the list empty.
        if (!m_possibleCrops.has_value()) {
            m_cropList.push_back(entry.GetID());
            continue;
        }
        BDC_CropInterface* crop = nullptr;
        std::uint32_t code = 0;
        if (root->GetCrop(entry.GetID(), crop) == 0 && crop != nullptr && CropCode(*crop, code) &&
            IsCodeOffered(code & 0xFFu))
            m_cropList.push_back(entry.GetID());
    }
}

void CropElement_T::SetSelectedCrop(std::uint32_t cropId)
{
    // Choosing the same crop again must not cost the operator the brand and variety already
    // chosen.
    if (cropId == m_crop)
        return;
    m_crop = cropId;
    // The order matters. Clearing the variety rebuilds its list from the selected crop and brand,
    // so the new crop has to be stored and the old brand gone by then, or the list would be built
    // for the old pair.
    if (FDSRHarvestClass* harvest = Harvest()) {
        harvest->Brand().ClearSelectedBrand();
        harvest->Variety().ClearSelectedVariety();
    }
}

void CropElement_T::LoadFromConfigRecord(std::uint32_t)
{
    BDC_SetupRoot* root = Root();
    if (Config() != nullptr && root != nullptr) {
        {
            // The reader's scope ends before the setup root is locked below, so the two are not
            // held together; the other loads keep to the same pattern.
            FDSRConfigDataObjectReader reader(Config());
            std::int32_t stored = 0;
            if (reader.GetProductUseType(kHarvest, stored))
                m_crop = static_cast<std::uint32_t>(stored);
        }
        DebugHistoryLog(FDSRLog(), "CropElement_T::LoadFromConfigRecord - Crop=%d", m_crop);
        if (m_crop != 0) {
            BDC_SetupRootLock lock(root);
            BDC_CropInterface* crop = nullptr;
            // A stored crop that the setup data no longer know is reset to 0, which in turn makes
            // the brand and variety loads drop their values.
            if (root->GetCrop(m_crop, crop) != 0 || crop == nullptr) {
                m_crop = 0;
                DebugHistoryLog(FDSRLog(), "CropElement_T::LoadFromConfigRecord - No crop interface, invalidating crop");
            } else if (m_possibleCrops.has_value()) {
                // Once a monitor has made its offer, the crop must be in it too. A crop whose code
                // cannot be read is looked up as 0.
                std::uint32_t code = 0;
                if (!CropCode(*crop, code))
                    code = 0;
                if (!IsCodeOffered(code & 0xFFFFu)) {
                    m_crop = 0;
                    DebugHistoryLog(FDSRLog(),
                                    "CropElement_T::LoadFromConfigRecord - Not a HMON crop, invalidating crop");
                }
            }
        }
        // The list follows the setup data the configuration was checked
        // against.
        BuildCropList();
    }
    // Sent last, so that a crop the checks have just dropped is not announced. This also runs
    // without a configuration, with the crop already held.
    SendSelectedCropMessage(m_crop);
}

bool CropElement_T::SaveToConfigRecord(std::uint32_t, bool)
{
    bool wrote = false;
    if (Config() != nullptr) {
        {
            FDSRConfigDataObjectWriter writer(Config());
            std::int32_t stored = 0;
            // A failed read counts as a difference, so the crop is written even if nothing could
            // be compared.
            if (!writer.GetProductUseType(kHarvest, stored) || static_cast<std::uint32_t>(stored) != m_crop) {
                DebugHistoryLog(FDSRLog(), "CropElement_T::SaveToConfigRecord - Writing Crop=%d", m_crop);
                writer.SetSeedType(kHarvest, static_cast<std::int32_t>(m_crop));
                wrote = true;
            }
        }
        // The writer is already gone when the load element is told, so anything that element opens
        // on the configuration does not overlap with it. The load element hears only of a crop
        // that was written.
        if (wrote)
            if (FDSRHarvestClass* harvest = Harvest())
                harvest->Load().NotifyCropChange(m_crop);
    }
    // Goes out on every save, whether or not the configuration changed.
    SendSelectedCropMessage(m_crop);
    return wrote;
}

std::uint32_t CropElement_T::SendSelectedCropMessage(std::uint32_t cropId)
{
    BDC_SetupRoot* root = Root();
    // Nothing is sent before the first offer or while no crop is selected.
    if (!m_possibleCrops.has_value() || m_crop == 0 || root == nullptr)
        return 0;
    std::uint32_t code = 0;
    VariableNumber weight;
    VariableNumber moisture;
    {
        // The crop pointer is used only under this lock. Code, weight and moisture are taken out
        // here, so that converting and publishing run with the setup data released.
        BDC_SetupRootLock lock(root);
        BDC_CropInterface* crop = nullptr;
        if (root->GetCrop(cropId, crop) == 0 && crop != nullptr) {
            if (!CropCode(*crop, code))
                code = 0;
            crop->GetCropWeight(weight);
            crop->GetStandardPayableMoisture(moisture);
        }
    }
    // A cotton weight given per bale is sent with its number as it stands. Any other weight is
    // converted to the bushel unit, and 0 is sent when that fails or there is no valid weight.
    double weightValue = 0.0;
    if (weight.IsValid()) {
        const UnitOfMeasure* unit = weight.GetSourceUnitOfMeasure();
        if (code == COTTON_CROP_CODE && unit != nullptr && unit->GetDomainId() == kBaleWeightUnit)
            weightValue = weight.GetSourceValue();
        else if (weight.GetValueInUnit(&weightValue, kBushelWeightUnit) != 0)
            weightValue = 0.0;
    }
    const double moistureValue = moisture.IsValid() ? moisture.GetSourceValue() : 0.0;

    auto m = IPCMakeMessage<SelectedCropMessage>(MT_SELECTED_CROP);
    m.code = static_cast<std::uint16_t>(code);
    m.weight = static_cast<std::uint16_t>(Tenths(weightValue, kMaxWeightTenths));
    // The clamp yields 255 both for 25.5, which fits, and for anything larger, so the warning
    // tests the unclamped sum: 25.5 gives 255.5 and stays silent, 25.6 gives 256.5 and is logged.
    const std::uint32_t moistureTenths = Tenths(moistureValue, kMaxMoistureTenths);
    // A moisture the byte cannot carry goes as its largest value rather than
    // wrapping round to a low one.
    if (moistureTenths == kMaxMoistureTenths && moistureValue * 10.0 + 0.5 >= 256.0)
        DebugHistoryLog(FDSRLog(), "CropElement_T::SendSelectedCropMessage - WARNING - Moisture=%d.%07u sent as 25.5",
                        DoubleIntegerPart(moistureValue), DoubleFractionE7(moistureValue));
    m.moisture = static_cast<std::uint8_t>(moistureTenths);
    FDSRPublishSimpleData(&m, -1);
    DebugHistoryLog(FDSRLog(), "CropElement_T::SendSelectedCropMessage - CropId=%d, CropWeight=%d, Moisture=%d", m.code,
                    m.weight, m.moisture);
    return 0;
}

// --- brand ---

void BrandElement_T::LoadFromConfigRecord(std::uint32_t)
{
    BDC_SetupRoot* root = Root();
    if (Config() == nullptr || root == nullptr)
        return;
    {
        FDSRConfigDataObjectReader reader(Config());
        reader.GetProductUseBrandERID(kHarvest, 0, m_brand);
    }
    FDSRLogERID("BrandElement_T::LoadFromConfigRecord - Brand=%08x-%08x-%08x-%08x", m_brand);
    if (!m_brand.IsUndefined()) {
        BDC_SetupRootLock lock(root);
        BDC_Brand* brand = nullptr;
        // A brand is kept only while a crop is selected and the setup data can still deliver the
        // brand. This is why the crop element has to load first.
        if (SelectedCrop() == 0 || root->GetBrand(m_brand, brand) != 0 || brand == nullptr) {
            m_brand = BDC_ERID();
            DebugHistoryLog(FDSRLog(), "BrandElement_T::LoadFromConfigRecord - Invalidating brand");
        }
    }
    BuildBrandList();
}

bool BrandElement_T::SaveToConfigRecord(std::uint32_t, bool)
{
    if (Config() == nullptr)
        return false;
    FDSRConfigDataObjectWriter writer(Config());
    BDC_ERID stored;
    // Skips the write only when the stored brand was read and is equal; a failed read leads to a
    // write.
    if (writer.GetProductUseBrandERID(kHarvest, 0, stored) && stored == m_brand)
        return false;
    FDSRLogERID("BrandElement_T::SaveToConfigRecord - Writing Brand=%08x-%08x-%08x-%08x", m_brand);
    writer.SetSeedBrand(kHarvest, 0, m_brand);
    return true;
}

void BrandElement_T::SetSelectedBrand(const BDC_ERID& brand)
{
    DebugHistoryLog(FDSRLog(), "BrandElement_T::SetSelectedBrand - Invoked");
    if (brand == m_brand)
        return;
    // Stored before the variety is cleared, because that step rebuilds the variety list from the
    // brand selected at that moment.
    m_brand = brand;
    if (FDSRHarvestClass* harvest = Harvest())
        harvest->Variety().ClearSelectedVariety();
}

void BrandElement_T::ClearSelectedBrand()
{
    DebugHistoryLog(FDSRLog(), "BrandElement_T::ClearSelectedBrand - Clearing");
    // Leaves the variety alone; SetSelectedCrop, which calls this, clears it in the next step.
    m_brand = BDC_ERID();
}

bool BrandElement_T::IsBrandOffered(const BDC_ERID& brand) const { return Holds(m_brandList, brand); }

// Lists all brands of the setup data, whatever the crop. Only the variety list is narrowed by the
// other choices.
void BrandElement_T::BuildBrandList()
{
    m_brandList.clear();
    BDC_SetupRoot* root = Root();
    if (root == nullptr)
        return;
    BDC_SetupRootLock lock(root);
    std::vector<BDC_NameIDPair> brands;
    if (root->GetBrandList(brands) == 0)
        for (const BDC_NameIDPair& entry : brands)
            m_brandList.push_back(entry.GetID());
}

// --- variety ---

void VarietyElement_T::LoadFromConfigRecord(std::uint32_t)
{
    const std::uint32_t cropId = SelectedCrop();
    const BDC_ERID brand = SelectedBrand();
    BDC_SetupRoot* root = Root();
    if (Config() == nullptr || root == nullptr)
        return;
    {
        FDSRConfigDataObjectReader reader(Config());
        reader.GetProductUseVarietyERID(kHarvest, 0, m_variety);
    }
    FDSRLogERID("VarietyElement_T::LoadFromConfigRecord - Variety=%08x-%08x-%08x-%08x", m_variety);
    if (!m_variety.IsUndefined()) {
        BDC_SetupRootLock lock(root);
        BDC_CropInterface* crop = nullptr;
        BDC_CropVarietyInterface* variety = nullptr;
        BDC_ERID brandRef;
        // Three tests, each needing the one before: the crop must exist, the variety must belong
        // to that crop, and its brand must be the selected one. With no brand selected the last
        // test is skipped, so a variety of any brand stays.
        if (root->GetCrop(cropId, crop) != 0 || crop == nullptr) {
            m_variety = BDC_ERID();
            DebugHistoryLog(FDSRLog(),
                            "VarietyElement_T::LoadFromConfigRecord - No crop interface, invalidating variety");
        } else if (crop->GetVariety(m_variety, variety) != 0 || variety == nullptr) {
            m_variety = BDC_ERID();
            DebugHistoryLog(FDSRLog(),
                            "VarietyElement_T::LoadFromConfigRecord - No variety interface, invalidating variety");
        } else if (!brand.IsUndefined() && (variety->GetBrandRef(brandRef) != 0 || brandRef != brand)) {
            m_variety = BDC_ERID();
            DebugHistoryLog(FDSRLog(),
                            "VarietyElement_T::LoadFromConfigRecord - Invalid brand ref, invalidating variety");
        }
    }
    // Comes after the checks, and also when no variety was stored, since the list and the block
    // bit depend on the crop and brand just loaded.
    Refresh();
}

bool VarietyElement_T::SaveToConfigRecord(std::uint32_t, bool)
{
    if (Config() == nullptr)
        return false;
    FDSRConfigDataObjectWriter writer(Config());
    BDC_ERID stored;
    if (writer.GetProductUseVarietyERID(kHarvest, 0, stored) && stored == m_variety)
        return false;
    FDSRLogERID("VarietyElement_T::SaveToConfigRecord - Writing Variety=%08x-%08x-%08x-%08x", m_variety);
    writer.SetSeedVariety(kHarvest, 0, m_variety);
    return true;
}

void VarietyElement_T::Refresh()
{
    BuildVarietyList();
    // Sets or clears only the no-crop bit, so a block set through another bit survives a refresh.
    SetBlockState(SelectedCrop() == 0, HARVEST_BLOCK_NO_CROP);
}

void VarietyElement_T::SetSelectedVariety(const BDC_ERID& variety)
{
    if (variety == m_variety)
        return;
    m_variety = variety;
    Refresh();
}

void VarietyElement_T::ClearSelectedVariety()
{
    DebugHistoryLog(FDSRLog(), "VarietyElement_T::ClearSelectedVariety - Clearing");
    // Unlike SetSelectedVariety, this refreshes even if the variety was already undefined. The
    // crop and brand setters rely on that: their change makes the list out of date whether or not
    // a variety was chosen.
    m_variety = BDC_ERID();
    Refresh();
}

bool VarietyElement_T::IsVarietyOffered(const BDC_ERID& variety) const { return Holds(m_varietyList, variety); }

void VarietyElement_T::BuildVarietyList()
{
    m_varietyList.clear();
    const std::uint32_t cropId = SelectedCrop();
    const BDC_ERID brand = SelectedBrand();
    BDC_SetupRoot* root = Root();
    if (root == nullptr)
        return;
    BDC_SetupRootLock lock(root);
    std::vector<BDC_NameIDPair> varieties;
    // Starts as a failure, so that the list stays empty when no brand is selected and the crop
    // cannot be fetched, in which case no call sets the status.
    OperationResult status = 4;
    if (!brand.IsUndefined()) {
        status = root->GetVarietiesOfCropAndBrand(cropId, brand, varieties);
    } else {
        BDC_CropInterface* crop = nullptr;
        if (root->GetCrop(cropId, crop) == 0 && crop != nullptr)
            status = crop->GetVarietyList(varieties);
    }
    if (status == 0)
        for (const BDC_NameIDPair& entry : varieties)
            m_varietyList.push_back(entry.GetID());
}

// --- load cart, destination and residue management ---

namespace {

// Load carts and destinations are not kept by the setup data: a stored one
// cannot be checked, so it is dropped.
void LoadUnsupported(BDC_ERID& field, bool (FDSRConfigDataObjectReader::*get)(std::int32_t, BDC_ERID&) const,
                     const char* loadedFormat, const char* notImplemented)
{
    if (Config() == nullptr || Root() == nullptr)
        return;
    {
        FDSRConfigDataObjectReader reader(Config());
        (reader.*get)(kHarvest, field);
    }
    FDSRLogERID(loadedFormat, field);
    // The stored id has been read and logged by now, so the log still shows what the configuration
    // held before the field is cleared.
    if (!field.IsUndefined()) {
        field = BDC_ERID();
        DebugPrintf("%s\n", notImplemented);
    }
}

// Writes the field when it differs from what is stored; a failed read
// counts as differing when failedReadDiffers, else as undefined.
bool SaveERID(const BDC_ERID& field, bool (FDSRConfigDataObjectReader::*get)(std::int32_t, BDC_ERID&) const,
              bool (FDSRConfigDataObjectWriter::*set)(std::int32_t, const BDC_ERID&), bool failedReadDiffers,
              const char* writingFormat)
{
    if (Config() == nullptr)
        return false;
    FDSRConfigDataObjectWriter writer(Config());
    BDC_ERID stored;
    // The writer also offers the reader's getters, so the comparison and the write go through the
    // same object.
    const bool read = (writer.*get)(kHarvest, stored);
    if ((read || !failedReadDiffers) && stored == field)
        return false;
    FDSRLogERID(writingFormat, field);
    (writer.*set)(kHarvest, field);
    return true;
}

} // namespace

void LoadCartElement_T::LoadFromConfigRecord(std::uint32_t)
{
    LoadUnsupported(m_loadCart, &FDSRConfigDataObjectReader::GetLoadCartERID,
                    "LoadCartElement_T::LoadFromConfigRecord - LoadCart=%08x-%08x-%08x-%08x",
                    "LoadCartElement_T::LoadFromConfigRecord - Not Implemented!");
}

bool LoadCartElement_T::SaveToConfigRecord(std::uint32_t, bool)
{
    // Passing true makes a failed read reason enough to write, even with no cart set. Destination
    // and residue management pass false, so for them an undefined id is not written after a failed
    // read.
    return SaveERID(m_loadCart, &FDSRConfigDataObjectReader::GetLoadCartERID, &FDSRConfigDataObjectWriter::SetLoadCart,
                    true, "LoadCartElement_T::SaveToConfigRecord - Writing LoadCart=%08x-%08x-%08x-%08x");
}

void LoadDestinationElement_T::LoadFromConfigRecord(std::uint32_t)
{
    LoadUnsupported(m_destination, &FDSRConfigDataObjectReader::GetLoadDestinationERID,
                    "LoadDestinationElement_T::LoadFromConfigRecord - LoadDest=%08x-%08x-%08x-%08x",
                    "LoadDestinationElement_T::LoadFromConfigRecord - Not Implemented!");
}

bool LoadDestinationElement_T::SaveToConfigRecord(std::uint32_t, bool)
{
    return SaveERID(m_destination, &FDSRConfigDataObjectReader::GetLoadDestinationERID,
                    &FDSRConfigDataObjectWriter::SetLoadDestination, false,
                    "LoadDestinationElement_T::SaveToConfigRecord- Writing Dest=%08x-%08x-%08x-%08x");
}

void ResidueManagementElement_T::LoadFromConfigRecord(std::uint32_t)
{
    BDC_SetupRoot* root = Root();
    if (Config() == nullptr || root == nullptr)
        return;
    {
        FDSRConfigDataObjectReader reader(Config());
        reader.GetResidualManagementERID(kHarvest, m_residueManagement);
    }
    FDSRLogERID("ResidueManagementElement_T::LoadFromConfigRecord - ResMan=%08x-%08x-%08x-%08x", m_residueManagement);
    if (m_residueManagement.IsUndefined())
        return;
    std::vector<BDC_NameIDPair> list;
    {
        // The list is filled under the lock and searched after it is released.
        BDC_SetupRootLock lock(root);
        root->GetResidueMgmtTypeList(list);
    }
    // An id counts as known only if it appears in the list, so an empty list drops it.
    const bool known = std::any_of(list.begin(), list.end(),
                                   [&](const BDC_NameIDPair& entry) { return entry.GetID() == m_residueManagement; });
    if (!known) {
        m_residueManagement = BDC_ERID();
        DebugHistoryLog(FDSRLog(), " ResidueManagementElement_T::LoadFromConfigRecord - Invalidating ResMan");
    }
}

bool ResidueManagementElement_T::SaveToConfigRecord(std::uint32_t, bool)
{
    return SaveERID(m_residueManagement, &FDSRConfigDataObjectReader::GetResidualManagementERID,
                    &FDSRConfigDataObjectWriter::SetResidueManagement, false,
                    "ResidueManagementElement_T::SaveToConfigRecord - Writing ResMan=%08x-%08x-%08x-%08x");
}

// --- module id ---

namespace {

void LogCharacters(const char* lead, const std::string& text)
{
    // The lead is itself the format string and gets no arguments, so it must not contain a percent
    // sign. The characters follow as one log entry each.
    DebugHistoryLog(FDSRLog(), lead);
    // Going through unsigned char keeps the value passed on positive: 0xE9 goes as 233, where a
    // signed char would give -23.
    for (char c : text)
        DebugHistoryLog(FDSRLog(), "%c", static_cast<std::int32_t>(static_cast<unsigned char>(c)));
}

} // namespace

void ModuleIDElement_T::LoadFromConfigRecord(std::uint32_t)
{
    if (Config() == nullptr)
        return;
    {
        FDSRConfigDataObjectReader reader(Config());
        // A failed read gives the twenty blanks that stand for no module, not the id held before.
        if (!reader.GetModuleID(kHarvest, m_moduleId))
            m_moduleId.assign(NO_MODULE_ID_LENGTH, ' ');
    }
    LogCharacters("ModuleIDElement_T::LoadFromConfigRecord - ", m_moduleId);
}

bool ModuleIDElement_T::SaveToConfigRecord(std::uint32_t, bool)
{
    // The blank id is not written, so saving without a module leaves a stored id in place.
    if (Config() == nullptr || m_moduleId == std::string(NO_MODULE_ID_LENGTH, ' '))
        return false;
    FDSRConfigDataObjectWriter writer(Config());
    std::string stored;
    if (writer.GetModuleID(kHarvest, stored) && stored == m_moduleId)
        return false;
    LogCharacters("ModuleIDElement_T::SaveToConfigRecord - Writing ", m_moduleId);
    writer.SetModuleId(kHarvest, m_moduleId);
    return true;
}

// --- turnout ---

void TurnoutElement_T::LoadFromConfigRecord(std::uint32_t)
{
    if (Config() != nullptr) {
        {
            FDSRConfigDataObjectReader reader(Config());
            reader.GetTurnOut(kHarvest, m_turnout);
        }
        DebugHistoryLog(FDSRLog(), "TurnoutElement_T::LoadFromConfigRecord - Turnout=%d.%07u",
                        DoubleIntegerPart(m_turnout), DoubleFractionE7(m_turnout));
        // A turnout that is not a number at all is as unusable as one out
        // of range.
        if (!(m_turnout >= 0.0f && m_turnout <= 100.0f)) {
            m_turnout = DEFAULT_TURNOUT;
            DebugHistoryLog(FDSRLog(), "TurnoutElement_T::LoadFromConfigRecord - Setting turnout to default");
        }
    }
    // Follows the range check, so the implements are told the corrected value. Without a
    // configuration the turnout already held is used.
    SendSelectedTurnoutMessage(m_turnout);
}

bool TurnoutElement_T::SaveToConfigRecord(std::uint32_t, bool)
{
    bool wrote = false;
    if (Config() != nullptr) {
        FDSRConfigDataObjectWriter writer(Config());
        float stored = 0.0f;
        // Compared exactly, unlike the message: going from 33.0 to 33.2 is written to the
        // configuration, yet is not sent again.
        if (!writer.GetTurnOut(kHarvest, stored) || stored != m_turnout) {
            DebugHistoryLog(FDSRLog(), "TurnoutElement_T::SaveToConfigRecord - Writing Turnout=%d.%07u",
                            DoubleIntegerPart(m_turnout), DoubleFractionE7(m_turnout));
            writer.SetTurnOut(kHarvest, m_turnout);
            wrote = true;
        }
    }
    SendSelectedTurnoutMessage(m_turnout);
    return wrote;
}

void TurnoutElement_T::SendSelectedTurnoutMessage(float turnout)
{
    // Compared as whole numbers, so a turnout that moves within its rounding
    // does not keep the implements busy.
    if (std::floor(static_cast<double>(m_sentTurnout) + 0.5) == std::floor(static_cast<double>(turnout) + 0.5))
        return;
    // Changes are measured from the last value sent, not from the last one seen. After 33.0 was
    // sent, 33.2 and 33.4 still round to 33 and are held back, while 33.5 rounds to 34 and goes
    // out. The sent value starts at 0, so the default of 33 is sent the first time.
    m_sentTurnout = turnout;
    auto m = IPCMakeMessage<SelectedTurnoutMessage>(MT_SELECTED_TURNOUT);
    m.turnout = turnout;
    FDSRPublishSimpleData(&m, -1);
    DebugHistoryLog(FDSRLog(), "TurnoutElement_T::SendSelectedTurnoutMessage - Turnout sent Turnout=%d.%07u",
                    DoubleIntegerPart(turnout), DoubleFractionE7(turnout));
}
