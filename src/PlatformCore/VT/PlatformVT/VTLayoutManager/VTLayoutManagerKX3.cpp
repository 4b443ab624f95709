#include "VTLayoutManager/VTLayoutManagerKX3.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>

#include "FileSystem/SettingsFile.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "VTKeyboard/VTPoolCommands.hpp"
#include "VTLayoutManager/VTLayoutButton.hpp"
#include "VTObjects/VTContainer.hpp"
#include "VTObjects/VTFields.hpp"
#include "VTObjects/VTInputBoolean.hpp"
#include "VTObjects/VTInputList.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTObjectTypes.hpp"
#include "VTObjects/VTScreenItem.hpp"
#include "VTObjects/VTWorkingSet.hpp"
#include "VTScreens/VTRegion.hpp"

namespace {

constexpr std::uint16_t kNoId = 0xFFFF;
constexpr std::uint32_t kReasonHomePage = 4;
constexpr std::uint32_t kEnterKey = 4;
constexpr std::int32_t kLastCustomPage = 15;
constexpr std::int32_t kLastFixedPage = 31;
constexpr std::int32_t kFirstSidePanelAbove = 64;
// Pools on this bus are the display's own tractor bus; the advanced model
// offers none of them as a custom home page. The terminal's own pools
// (above the node table) count as bus 254.
constexpr std::uint32_t kTractorBus = 0;
constexpr std::uint32_t kInternalBus = 254;
constexpr std::uint16_t kLastNodePool = 253;
constexpr std::uint16_t kRetiredInternalPool = 3302;

struct Counts {
    std::uint8_t configurableRegions;
    std::uint8_t homePages;
    std::uint8_t firstSelection;
};
constexpr Counts kAdvanced{8, 6, 0};
constexpr Counts kBasic{4, 5, 1};

bool IsHomePage(std::int32_t id) { return id >= 1 && id <= kLastFixedPage && id != 16; }
bool IsShortcutRegion(std::int32_t id) { return id >= VTRegion::kFirstShortcutKey && id <= VTRegion::kLastShortcutKey; }

VTObjectServices* Services() { return VTGetObjectServices(); }

VTObjectPool* PoolOf(std::uint16_t poolId)
{
    VTObjectServices* services = Services();
    return services != nullptr && poolId != kNoId ? services->GetObjectPool(poolId) : nullptr;
}

VTWorkingSet* WorkingSetOf(VTObjectPool* pool)
{
    return pool != nullptr ? dynamic_cast<VTWorkingSet*>(pool->GetWorkingSet()) : nullptr;
}

} // namespace

VTLayoutManagerKX3::~VTLayoutManagerKX3() = default;

void VTLayoutManagerKX3::Initialize()
{
    VTLayoutManagerBase::Initialize();
    const Counts counts = MfgInfoIsAdvancedPersonality() ? kAdvanced : kBasic;
    m_numberOfConfigurableRegions = counts.configurableRegions;
    m_numberOfHomePages = counts.homePages;
    m_firstConfigurableRegion = counts.firstSelection;
    m_currentConfigurableRegion = counts.firstSelection;
    m_currentHomePage = 0;
    m_configurableRegions.clear();
    m_homePageRegions.clear();
    m_configurableRegions.reserve(m_numberOfConfigurableRegions);
    m_homePageRegions.reserve(m_numberOfHomePages);
    for (std::uint8_t i = 0; i < kMaxConfigurableRegions; ++i) {
        m_storedNames[i].fill('\0');
        m_storedMaskIds[i] = kNoId;
        m_homePageOf[i] = kNoIndex;
    }
    m_included.fill(0);
}

// --- Regions and settings ---

std::int32_t VTLayoutManagerKX3::RegionOfListItem(std::uint16_t itemId)
{
    if (itemId == 1262)
        return VTRegion::kLeftRegion;
    if (itemId >= 1263 && itemId <= 1265)
        return itemId - 1262;
    if (itemId >= 1266 && itemId <= 1270)
        return itemId - 1266 + VTRegion::kFirstShortcutKey;
    return 0;
}

std::string VTLayoutManagerKX3::GetSectionName(std::int32_t regionId)
{
    char name[32] = {};
    if (regionId >= 1 && regionId <= 3)
        std::snprintf(name, sizeof name, "CustomPage%02d", regionId - 1);
    else if (regionId >= 33 && regionId <= 37)
        std::snprintf(name, sizeof name, "SoftKey0%c", static_cast<char>(regionId + 32));
    else if (regionId == VTRegion::kLeftRegion)
        std::snprintf(name, sizeof name, "LeftPage%02d", 0);
    else if (regionId == 17)
        std::snprintf(name, sizeof name, "ZQDAPage%02d", 0);
    else if (regionId == 18 || regionId == 19)
        std::snprintf(name, sizeof name, "CormiraPage%02d", regionId - 18);
    return name;
}

void VTLayoutManagerKX3::BuildRegionLists()
{
    m_configurableRegions.clear();
    m_homePageRegions.clear();
    std::vector<VTRegion*> regions;
    if (VTObjectServices* services = Services())
        services->GetRegions(regions);
    const auto find = [&](std::int32_t id) -> VTRegion* {
        auto it = std::find_if(regions.begin(), regions.end(), [id](VTRegion* r) { return r->GetId() == id; });
        return it == regions.end() ? nullptr : *it;
    };
    const bool advanced = MfgInfoIsAdvancedPersonality();
    // The arrays hold the model's counts at most; a list naming more (or
    // regions of another model) has the extra items dropped, never written
    // beyond them.
    if (auto* list = dynamic_cast<VTInputList*>(GetInputList(kRegionList))) {
        std::uint8_t d = 0;
        while (d < list->GetItemCount()) {
            const std::uint16_t item = d < list->GetItems().size() ? list->GetItems()[d] : kNoId;
            const std::int32_t id = RegionOfListItem(item);
            VTRegion* region = id != 0 && !(id == VTRegion::kLeftRegion && advanced) ? find(id) : nullptr;
            if (region != nullptr && m_configurableRegions.size() >= kMaxConfigurableRegions) {
                DebugPrintf("VTLayoutManagerKX3: Warning - list item %u beyond %u regions dropped\n", unsigned(item),
                            unsigned(kMaxConfigurableRegions));
                region = nullptr;
            }
            if (region == nullptr) {
                list->RemoveItem(d);
                continue;
            }
            m_configurableRegions.push_back(region);
            ++d;
        }
        if (list->GetItemCount() != m_numberOfConfigurableRegions)
            DebugPrintf("VTLayoutManagerKX3: Warning - %u configurable regions listed, %u expected\n",
                        unsigned(list->GetItemCount()), unsigned(m_numberOfConfigurableRegions));
    }
    m_numberOfConfigurableRegions = static_cast<std::uint8_t>(m_configurableRegions.size());
    const std::uint8_t expectedPages = m_numberOfHomePages;
    for (const auto& [first, last, fixed] : {std::tuple{VTRegion::kFirstFixedHomePage, kLastFixedPage, true},
                                              std::tuple{1, kLastCustomPage, false}}) {
        for (VTRegion* region : regions) {
            if (region->GetId() < first || region->GetId() > last)
                continue;
            if (m_homePageRegions.size() >= kMaxHomePages) {
                DebugPrintf("VTLayoutManagerKX3: Warning - home page %d beyond %u pages dropped\n",
                            int(region->GetId()), unsigned(kMaxHomePages));
                continue;
            }
            if (fixed)
                m_included[m_homePageRegions.size()] = 1;
            m_homePageRegions.push_back(region);
        }
    }
    if (m_homePageRegions.size() != expectedPages)
        DebugPrintf("VTLayoutManagerKX3: Warning - %u home pages, %u expected\n", unsigned(m_homePageRegions.size()),
                    unsigned(expectedPages));
    m_numberOfHomePages = static_cast<std::uint8_t>(m_homePageRegions.size());
    for (std::uint8_t i = 0; i < m_numberOfConfigurableRegions; ++i) {
        auto it = std::find(m_homePageRegions.begin(), m_homePageRegions.end(), m_configurableRegions[i]);
        m_homePageOf[i] = it == m_homePageRegions.end() ? kNoIndex
                                                        : static_cast<std::uint8_t>(it - m_homePageRegions.begin());
    }
    if (m_currentConfigurableRegion >= m_numberOfConfigurableRegions)
        m_currentConfigurableRegion = 0;
}

void VTLayoutManagerKX3::StoreName(std::uint8_t index, const std::string& name)
{
    // 63 characters and the terminator, whatever the file or the pool hold.
    std::array<char, kNameSize>& stored = m_storedNames[index];
    stored.fill('\0');
    std::memcpy(stored.data(), name.data(), std::min(name.size(), kNameSize - 1));
}

void VTLayoutManagerKX3::ReadSettingsFrom(SettingsFile* file)
{
    BuildRegionLists();
    if (file == nullptr)
        return;
    for (std::uint8_t i = 0; i < m_configurableRegions.size(); ++i) {
        VTRegion* region = m_configurableRegions[i];
        region->SetLayoutObject(VTPoolObjRef());
        const std::string section = GetSectionName(region->GetId());
        std::string name;
        const std::uint32_t needed = SDGetValue(file, section.c_str(), "Pane00Pool", SD_TYPE_STRING, nullptr, 0);
        if (needed != 0) {
            name.assign(needed + 1, '\0');
            SDGetValue(file, section.c_str(), "Pane00Pool", SD_TYPE_STRING, name.data(), needed + 1);
            name.resize(std::strlen(name.c_str()));
        }
        StoreName(i, name);
        std::uint32_t mask = kNoId;
        if (SDGetValue(file, section.c_str(), "Pane00Mask", SD_TYPE_UNSIGNED, &mask, sizeof mask) == 0)
            mask = kNoId;
        m_storedMaskIds[i] = static_cast<std::uint16_t>(mask);
        std::uint32_t included = 0;
        if (m_homePageOf[i] != kNoIndex &&
            SDGetValue(file, section.c_str(), "IsIncluded", SD_TYPE_UNSIGNED, &included, sizeof included) != 0)
            m_included[m_homePageOf[i]] = included != 0 ? 1 : 0;
    }
}

void VTLayoutManagerKX3::WriteSettingsTo(SettingsFile* file)
{
    for (std::uint8_t i = 0; i < m_configurableRegions.size(); ++i) {
        const std::string section = GetSectionName(m_configurableRegions[i]->GetId());
        if (section.empty())
            continue;
        const char* name = m_storedNames[i].data();
        SDSetValue(file, section.c_str(), "Pane00Pool", SD_TYPE_STRING, name,
                   static_cast<std::uint32_t>(std::strlen(name)));
        const std::uint32_t mask = m_storedMaskIds[i];
        SDSetValue(file, section.c_str(), "Pane00Mask", SD_TYPE_UNSIGNED, &mask, sizeof mask);
        if (m_homePageOf[i] != kNoIndex) {
            const std::uint32_t included = m_included[m_homePageOf[i]];
            SDSetValue(file, section.c_str(), "IsIncluded", SD_TYPE_UNSIGNED, &included, sizeof included);
        }
    }
}

void VTLayoutManagerKX3::RestoreAssignment(std::uint8_t index)
{
    if (index >= m_configurableRegions.size())
        return;
    VTRegion* region = m_configurableRegions[index];
    VTObjectServices* services = Services();
    if (services == nullptr || !region->IsLayoutObjectEmpty() || m_storedNames[index][0] == '\0')
        return;
    VTObjectPool* pool = services->FindPoolByName(m_storedNames[index].data());
    VTDisplayable* object = pool != nullptr ? pool->GetDisplayableObject(m_storedMaskIds[index]) : nullptr;
    if (object == nullptr)
        return;
    const std::uint8_t type = object->GetType();
    if (type != VT_TYPE_DATA_MASK && type != VT_TYPE_KEY && type != VT_TYPE_WORKING_SET)
        return;
    if (!region->SetLayoutObject(VTPoolObjRef(pool->GetPoolIdValue(), m_storedMaskIds[index]), object))
        return;
    if (m_homePageOf[index] != kNoIndex)
        OnHomePageContent(m_homePageOf[index]);
}

void VTLayoutManagerKX3::RestoreAssignments()
{
    for (std::uint8_t i = 0; i < m_configurableRegions.size(); ++i)
        RestoreAssignment(i);
}

void VTLayoutManagerKX3::OnHomePageContent(std::uint8_t homePage)
{
    VTObjectServices* services = Services();
    if (services == nullptr || m_startupPending != 0)
        return;
    if (m_homeContentFound == 0) {
        ShowNextHomePage();
        // In front already with an alarm of its own: it is the current page,
        // and acknowledging the alarms comes back to it, not to the layout
        // page.
        const std::uint16_t poolId = GetHomePagePoolId(homePage);
        if (services->HasAlarms() && services->GetActivePoolId() == poolId) {
            m_currentHomePage = homePage;
            m_offHomePage = 0;
            UpdatePageIndicator(homePage);
            services->RememberReturnPool(poolId);
        }
    } else if (m_offHomePage == 0 && !services->IsAlarmLayoutShown()) {
        UpdatePageIndicator(m_currentHomePage);
    }
}

void VTLayoutManagerKX3::OnPoolLoaded(VTObjectPool& pool)
{
    RestoreAssignments();
    // A working set that placed itself on a fixed home page before its pool
    // was accepted has content there only now.
    for (std::uint8_t i = 0; i < m_homePageRegions.size(); ++i) {
        VTPoolObjRef content;
        if (m_homePageRegions[i]->GetId() >= VTRegion::kFirstFixedHomePage &&
            m_homePageRegions[i]->GetShownObject().GetPoolId() == pool.GetPoolIdValue() &&
            GetHomePageObject(i, content)) {
            OnHomePageContent(i);
            return;
        }
    }
}

// --- Home pages ---

std::uint8_t VTLayoutManagerKX3::GetStartHomePageIndex() const
{
    return m_offHomePage != 0 ? 0 : NextHomePageIndex(m_currentHomePage);
}

bool VTLayoutManagerKX3::GetHomePageObject(std::uint8_t index, VTPoolObjRef& object)
{
    object = VTPoolObjRef();
    if (index >= m_homePageRegions.size() || m_included[index] == 0)
        return false;
    const VTPoolObjRef shown = m_homePageRegions[index]->GetShownObject();
    VTObjectPool* pool = PoolOf(shown.GetPoolId());
    VTDisplayable* target = pool != nullptr ? pool->GetDisplayableObject(shown.GetObjectId()) : nullptr;
    if (target == nullptr)
        return false;
    if (target->GetType() == VT_TYPE_WORKING_SET) {
        const std::uint16_t mask = static_cast<VTWorkingSet*>(target)->GetActiveMaskId();
        if (pool->GetMaskObject(mask) == nullptr)
            return false;
        object = VTPoolObjRef(shown.GetPoolId(), mask);
        return true;
    }
    if (target->GetType() != VT_TYPE_DATA_MASK)
        return false;
    object = shown;
    return true;
}

std::uint16_t VTLayoutManagerKX3::GetHomePagePoolId(std::uint8_t index)
{
    return index < m_homePageRegions.size() ? m_homePageRegions[index]->GetShownObject().GetPoolId() : kNoId;
}

std::uint16_t VTLayoutManagerKX3::ShowCurrentHomePage()
{
    if (m_currentHomePage >= m_homePageRegions.size())
        return GetPoolIdValue();
    VTObjectServices* services = Services();
    m_offHomePage = 1;
    std::uint16_t poolId = GetHomePagePoolId(m_currentHomePage);
    if (services != nullptr) {
        if (poolId == VT_POOL_USER_SETTINGS || poolId == VT_POOL_AUX_CONTROLS)
            poolId = services->ResolveShownSettingsPool(poolId);
        services->ChangeActivePool(kReasonHomePage, poolId, kNoId);
    }
    UpdatePageIndicator(m_currentHomePage);
    m_offHomePage = 0;
    return poolId;
}

void VTLayoutManagerKX3::UpdatePageIndicator(std::uint8_t selected)
{
    std::uint8_t count = 0;
    std::uint8_t position = 0;
    for (std::uint8_t i = 0; i < m_homePageRegions.size(); ++i) {
        if (m_included[i] == 0 || m_homePageRegions[i]->IsEmpty())
            continue;
        ++count;
        if (i == selected)
            position = count;
    }
    if (VTObjectServices* services = Services())
        services->SetPageIndicator(position, count);
}

void VTLayoutManagerKX3::OnActivePoolChanged(std::uint16_t poolId)
{
    VTObjectServices* services = Services();
    if (services == nullptr || services->IsAlarmLayoutShown() || m_currentHomePage >= m_homePageRegions.size())
        return;
    if (m_homePageRegions[m_currentHomePage]->GetShownObject().GetPoolId() != poolId) {
        m_offHomePage = 1;
        UpdatePageIndicator(kNoIndex);
    }
}

void VTLayoutManagerKX3::OnClientObjectChanged(std::int32_t regionId)
{
    // The first home page of the advanced model: what it holds restarts the
    // cycle.
    if (regionId == VTRegion::kFirstFixedHomePage) {
        m_offHomePage = 1;
        ShowNextHomePage();
        return;
    }
    // Another fixed home page (the basic model's first is 18) that a working
    // set fills: as with an operator's assignment, the layout page shown for
    // want of any content gives way to it.
    for (std::uint8_t i = 0; i < m_homePageRegions.size(); ++i) {
        VTPoolObjRef content;
        if (m_homePageRegions[i]->GetId() == regionId && GetHomePageObject(i, content)) {
            OnHomePageContent(i);
            return;
        }
    }
}

void VTLayoutManagerKX3::ShowLayoutPage()
{
    if (m_currentHomePage >= m_homePageRegions.size())
        m_currentHomePage = 0;
    if (m_currentConfigurableRegion >= m_configurableRegions.size())
        m_currentConfigurableRegion = 0;
    UpdatePageIndicator(kNoIndex);
    if (VTObjectServices* services = Services()) {
        services->ChangeActivePool(kReasonHomePage, GetPoolIdValue(), kLayoutPage);
        services->RememberReturnPool(GetPoolIdValue());
    }
}

void VTLayoutManagerKX3::OnSleep(bool sleeping)
{
    if (sleeping)
        return;
    RestoreAssignments();
    ShowLayoutPage();
    m_offHomePage = 1;
}

// --- The two pages ---

VTRegion* VTLayoutManagerKX3::CurrentRegion() const
{
    return m_currentConfigurableRegion < m_configurableRegions.size() ? m_configurableRegions[m_currentConfigurableRegion]
                                                                      : nullptr;
}

std::uint8_t VTLayoutManagerKX3::GetListSelection() const
{
    const auto* list = dynamic_cast<const VTInputList*>(GetInputList(kRegionList));
    const std::uint8_t value = list != nullptr ? list->GetValue() : kNoIndex;
    return value < m_configurableRegions.size() ? value : kNoIndex;
}

std::uint8_t VTLayoutManagerKX3::GetListHomePage() const
{
    const std::uint8_t selection = GetListSelection();
    return selection < m_configurableRegions.size() && selection < kMaxConfigurableRegions ? m_homePageOf[selection]
                                                                                          : kNoIndex;
}

void VTLayoutManagerKX3::CreateControls()
{
    if (auto* selector = dynamic_cast<VTContainer*>(GetContainer(kCandidateSelector)))
        selector->SetGroupFlag(1);
    // A pool file loaded again brings its own button back in the preview's
    // place, and new objects for the bar.
    VTObject* button = GetButton(kPreviewButton);
    if (button != nullptr && button != m_previewButton)
        m_previewButton = new VTLayoutButton(kPreviewButton, *this, &m_surface, 0, 0, 480, 480, true);
    if (m_scrollBar == nullptr)
        m_scrollBar = std::make_unique<VTScrollBar>();
    m_scrollBar->Attach(this, kScrollContainer, kScrollTrack, kScrollThumb, kPreviousArrow, kNextArrow, 1);
    RestoreAssignments();
}

void VTLayoutManagerKX3::UpdateControls()
{
    auto* list = dynamic_cast<VTInputList*>(GetInputList(kRegionList));
    auto* checkBox = dynamic_cast<VTInputBoolean*>(GetInputBoolean(kIncludeCheckBox));
    if (list == nullptr || checkBox == nullptr || GetContainer(kHomePageGroup) == nullptr ||
        GetContainer(kKeyRegionGroup) == nullptr)
        return;
    if (!VTIsDropDownOpen() && list->GetValue() != m_currentConfigurableRegion)
        list->SetValue(m_currentConfigurableRegion, false);
    const std::uint8_t position = GetListSelection();
    if (position == kNoIndex)
        return;
    const std::int32_t id = m_configurableRegions[position]->GetId();
    if (m_homePageOf[position] != kNoIndex) {
        checkBox->SetValue(m_included[m_homePageOf[position]], true);
        VTPoolShowContainer(*this, kKeyRegionGroup, false);
        VTPoolShowContainer(*this, kHomePageGroup, true);
    } else {
        VTPoolShowContainer(*this, kHomePageGroup, false);
        VTPoolShowContainer(*this, kKeyRegionGroup, IsShortcutRegion(id));
    }
}

std::uint32_t VTLayoutManagerKX3::OnEnterRelease()
{
    const std::uint32_t result = VTLayoutManagerBase::OnEnterRelease();
    switch (GetFocusObjectId()) {
    case kIncludeCheckBox: {
        const std::uint8_t page = GetListHomePage();
        auto* checkBox = dynamic_cast<VTInputBoolean*>(GetInputBoolean(kIncludeCheckBox));
        if (page < m_homePageRegions.size() && checkBox != nullptr)
            m_included[page] = checkBox->GetValue() != 0 ? 1 : 0;
        WriteSettings();
        break;
    }
    case kRegionList: {
        auto* list = dynamic_cast<VTInputList*>(GetInputList(kRegionList));
        if (list != nullptr && !VTIsDropDownOpen() && list->GetValue() < m_configurableRegions.size())
            SelectConfigurableRegion(list->GetValue());
        break;
    }
    default:
        break;
    }
    return result;
}

void VTLayoutManagerKX3::SelectConfigurableRegion(std::uint8_t index)
{
    m_currentConfigurableRegion = index < m_configurableRegions.size() ? index : 0;
    UpdateControls();
    ShowConfigurableRegion(m_currentConfigurableRegion);
}

void VTLayoutManagerKX3::ShowConfigurableRegion(std::uint8_t index)
{
    m_currentConfigurableRegion = index;
    BuildCandidates();
    if (GetWorkingSet() != nullptr)
        VTPoolChangeActiveMask(*this, kAssignmentPage);
    UpdatePreview();
}

void VTLayoutManagerKX3::Activate(std::uint32_t reason)
{
    if (m_startupPending == 0) {
        if (VTWorkingSet* workingSet = WorkingSetOf(this)) {
            if (GetLayoutMaskId() == kNoId || GetLayoutMaskId() != workingSet->GetActiveMaskId())
                SelectConfigurableRegion(m_currentConfigurableRegion);
        }
    }
    VTLayoutManagerBase::Activate(reason);
}

// --- Candidates ---

void VTLayoutManagerKX3::MatchAssignment(VTRegion& region, const VTPoolObjRef& candidate, std::uint16_t index,
                                         Matches& matches)
{
    VTObjectPool* pool = PoolOf(candidate.GetPoolId());
    const VTDisplayable* object = pool != nullptr ? pool->GetDisplayableObject(candidate.GetObjectId()) : nullptr;
    const bool workingSet = object != nullptr && object->GetType() == VT_TYPE_WORKING_SET;
    const auto same = [&](const VTPoolObjRef& reference) {
        return reference.GetPoolId() == candidate.GetPoolId() &&
               (workingSet || reference.GetObjectId() == candidate.GetObjectId());
    };
    // The layout object first, then the terminal's default, then a working
    // set's own: the first that names the candidate keeps its index.
    if (!region.IsLayoutObjectEmpty() && same(region.GetLayoutObject())) {
        if (matches.layout == kNoId)
            matches.layout = index;
    } else if (!region.IsDefaultObjectEmpty() && same(region.GetDefaultObject())) {
        if (matches.defaultObject == kNoId)
            matches.defaultObject = index;
    } else if (!region.IsClientObjectEmpty() && same(region.GetClientObject())) {
        if (matches.client == kNoId)
            matches.client = index;
    }
}

void VTLayoutManagerKX3::AddCandidate(VTRegion& region, const VTPoolObjRef& candidate, Matches& matches)
{
    MatchAssignment(region, candidate, static_cast<std::uint16_t>(m_candidates.size()), matches);
    m_candidates.push_back(candidate);
}

void VTLayoutManagerKX3::AddPaneCandidates(VTRegion& region, VTObjectPool& pool, std::uint16_t width,
                                           std::uint16_t height, std::uint32_t type, Matches& matches)
{
    if (const std::vector<std::uint16_t>* ids = pool.GetPanes().GetPaneList(width, height, type))
        for (std::uint16_t id : *ids)
            AddCandidate(region, VTPoolObjRef(pool.GetPoolIdValue(), id), matches);
}

bool VTLayoutManagerKX3::IsOfferedAsHomePage(VTObjectPool& pool) const
{
    const std::uint16_t id = pool.GetPoolIdValue();
    VTWorkingSet* workingSet = WorkingSetOf(&pool);
    if (&pool == this || workingSet == nullptr || workingSet->GetSelectable() == 0)
        return false;
    if ((id >= VT_POOL_KEYBOARD && id <= VT_POOL_PROPRIETARY_REGIONS) || id == kRetiredInternalPool)
        return false;
    if (!MfgInfoIsAdvancedPersonality())
        return true;
    std::uint32_t bus = kInternalBus;
    if (id <= kLastNodePool) {
        VTPoolNode node;
        VTObjectServices* services = Services();
        bus = services != nullptr && services->GetPoolNode(id, node) ? node.bus : kInternalBus;
    }
    return bus != kTractorBus;
}

void VTLayoutManagerKX3::BuildCandidates()
{
    m_candidates.clear();
    m_selectedCandidate = kNoId;
    m_noneCandidate = kNoId;
    VTRegion* region = CurrentRegion();
    if (region == nullptr)
        return;
    Matches matches;
    const std::int32_t id = region->GetId();
    if (IsShortcutRegion(id)) {
        m_candidates.push_back(VTPoolObjRef());
        m_noneCandidate = 0;
    }
    std::vector<VTObjectPool*> pools;
    if (VTObjectServices* services = Services())
        services->GetPools(pools);
    std::sort(pools.begin(), pools.end(),
              [](const VTObjectPool* a, const VTObjectPool* b) { return a->GetPoolIdValue() < b->GetPoolIdValue(); });
    const auto width = static_cast<std::uint16_t>(region->GetRect().GetWidth());
    const auto height = static_cast<std::uint16_t>(region->GetRect().GetHeight());
    for (VTObjectPool* pool : pools) {
        if (pool == nullptr || pool->GetWorkingSet() == nullptr)
            continue;
        if (!IsHomePage(id)) {
            if (id > VTRegion::kFirstShortcutKey - 1)
                AddPaneCandidates(*region, *pool, width, height, VT_TYPE_KEY, matches);
            if (id > kFirstSidePanelAbove)
                AddPaneCandidates(*region, *pool, width, height, VT_TYPE_DATA_MASK, matches);
            if (id == VTRegion::kLeftRegion)
                AddPaneCandidates(*region, *pool, 160, 400, VT_TYPE_DATA_MASK, matches);
        } else if (IsOfferedAsHomePage(*pool)) {
            AddCandidate(*region, VTPoolObjRef(pool->GetPoolIdValue(), pool->GetWorkingSetObjectId()), matches);
        }
    }
    const auto insertFirst = [&] {
        m_candidates.insert(m_candidates.begin(), VTPoolObjRef());
        if (m_noneCandidate != kNoId)
            ++m_noneCandidate;
    };
    if (matches.layout != kNoId) {
        m_selectedCandidate = matches.layout;
    } else if (m_storedMaskIds[m_currentConfigurableRegion] != kNoId) {
        // The remembered assignment's pool is not there: a placeholder
        // stands for it, which assigns nothing.
        insertFirst();
        m_selectedCandidate = 0;
    } else if (matches.client != kNoId) {
        m_selectedCandidate = matches.client;
    } else if (matches.defaultObject != kNoId) {
        m_selectedCandidate = matches.defaultObject;
    } else if (m_noneCandidate == kNoId) {
        insertFirst();
        m_noneCandidate = 0;
        m_selectedCandidate = 0;
    } else {
        m_selectedCandidate = m_noneCandidate;
    }
    m_assignedCandidate = m_selectedCandidate;
}

void VTLayoutManagerKX3::UpdatePreview()
{
    VTRegion* region = CurrentRegion();
    if (m_previewButton == nullptr || m_scrollBar == nullptr || GetContainer(kNoPreview) == nullptr || region == nullptr)
        return;
    m_previewButton->SetSourceSize(region->GetRect().GetWidth(), region->GetRect().GetHeight());
    m_scrollBar->SetItemCount(static_cast<std::uint16_t>(m_candidates.size()));
    m_scrollBar->SetPosition(m_selectedCandidate);
    VTScreenItemList& items = VTLayoutButton::PreviewItems();
    items.Clear();
    m_surface.SetClipRect(0, 0, m_surface.GetWidth(), m_surface.GetHeight());
    m_surface.FillRect(m_previewButton->GetBackgroundColour(), 0, 0, m_surface.GetWidth(), m_surface.GetHeight());
    bool previewed = false;
    if (m_selectedCandidate < m_candidates.size()) {
        const VTPoolObjRef selected = m_candidates[m_selectedCandidate];
        VTObjectPool* pool = PoolOf(selected.GetPoolId());
        VTDisplayable* object = pool != nullptr ? pool->GetDisplayableObject(selected.GetObjectId()) : nullptr;
        VTDisplayable* workingSet = nullptr;
        if (object != nullptr && object->GetType() == VT_TYPE_WORKING_SET) {
            workingSet = object;
            object = dynamic_cast<VTDisplayable*>(pool->GetMaskObject(static_cast<VTWorkingSet*>(object)->GetActiveMaskId()));
        }
        if (object != nullptr) {
            previewed = true;
            VTPoolShowContainer(*this, kNoPreview, false);
            if (workingSet != nullptr) {
                if (auto* column = GetDisplayableObject(kSoftKeyColumn))
                    column->Render(VTRect(480, 0, column->GetWidth(), column->GetHeight()), items, 480, 0, true);
                workingSet->Render(VTRect(480, 400, 160, 80), items, 480, 400, true);
            }
            object->Render(VTRect(0, 0, object->GetWidth(), object->GetHeight()), items, 0, 0, true);
        }
    }
    if (!previewed)
        VTPoolShowContainer(*this, kNoPreview, m_selectedCandidate != m_noneCandidate);
    VTLayoutButton::SetPreviewDirty();
    m_previewButton->OnChange(VT_CHANGE_OLD_AREA);
}

std::uint32_t VTLayoutManagerKX3::OnContainerCommand(VTObject* container, std::uint8_t action)
{
    const std::uint32_t checked = VTLayoutManagerBase::OnContainerCommand(container, action);
    if (checked != 0)
        return checked;
    if (container->GetObjectId() != kCandidateSelector)
        return VT_RESULT_INVALID_OBJECT;
    VTObjectServices* services = Services();
    const auto count = static_cast<std::uint16_t>(m_candidates.size());
    std::uint32_t result = 0;
    switch (action) {
    case 0:
        if (services != nullptr)
            services->ForceFocus(VTPoolObjRef(GetPoolIdValue(), kNextArrow));
        if (count != 0)
            m_selectedCandidate = static_cast<std::uint16_t>(m_selectedCandidate + 1 >= count ? 0 : m_selectedCandidate + 1);
        break;
    case 1:
        if (services != nullptr)
            services->ForceFocus(VTPoolObjRef(GetPoolIdValue(), kPreviousArrow));
        if (count != 0)
            m_selectedCandidate =
                static_cast<std::uint16_t>(m_selectedCandidate == 0 || m_selectedCandidate >= count ? count - 1
                                                                                                   : m_selectedCandidate - 1);
        break;
    case 2:
        if (services != nullptr)
            services->ForceFocus(VTPoolObjRef(GetPoolIdValue(), kCandidateSelector));
        break;
    case 3:
        m_selectedCandidate = m_assignedCandidate;
        break;
    default:
        result = VT_RESULT_INVALID_VALUE;
        break;
    }
    UpdatePreview();
    return result;
}

void VTLayoutManagerKX3::AssignSelectedCandidate(std::uint8_t index)
{
    if (index >= m_configurableRegions.size() || m_selectedCandidate >= m_candidates.size())
        return;
    VTRegion* region = m_configurableRegions[index];
    const VTPoolObjRef candidate = m_candidates[m_selectedCandidate];
    const bool none = m_selectedCandidate == m_noneCandidate;
    VTObjectPool* pool = PoolOf(candidate.GetPoolId());
    if (!none && pool == nullptr)
        return;
    if (!region->SetLayoutObject(none ? VTPoolObjRef() : candidate))
        return;
    m_assignedCandidate = m_selectedCandidate;
    VTObjectServices* services = Services();
    StoreName(index, none || services == nullptr ? std::string() : services->GetPoolName(*pool));
    m_storedMaskIds[index] = none ? kNoId : candidate.GetObjectId();
    if (m_homePageOf[index] != kNoIndex)
        m_included[m_homePageOf[index]] = 1;
    WriteSettings();
    UpdateControls();
}

bool VTLayoutManagerKX3::OnKeyMessage(const VTMessage& key)
{
    auto* selector = dynamic_cast<VTContainer*>(GetContainer(kCandidateSelector));
    VTObjectServices* services = Services();
    std::uint32_t code = 0;
    key.GetKeyPressMessage(code);
    const VTPoolObjRef reference(GetPoolIdValue(), kCandidateSelector);
    if (selector == nullptr || !selector->IsGroup() || services == nullptr || !services->IsNewestOpenGroup(reference) ||
        code != kEnterKey)
        return false;
    const std::uint8_t position = GetListSelection();
    AssignSelectedCandidate(position);
    ShowConfigurableRegion(position != kNoIndex ? position : m_currentConfigurableRegion);
    services->CloseGroupsFrom(reference);
    return true;
}
