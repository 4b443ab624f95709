/*
 * Builds and tears down the one catalogue of units and answers lookups by domain id or label.
 * UnitSystemStartup calls GetManager, which creates the manager and has Initialize set up the
 * shared lock and load the start-up language; UnitSystemShutdown deletes the manager again. The
 * lookups and Add methods work under UnitCatalogueLock, which systems and representations use too.
 * The label maps and the unit map only refer to objects: the manager deletes types and systems,
 * while units are deleted by their representation.
 */
#include "UnitSystem/UnitSystemManager.hpp"

#include "OSWrapper/Assert.hpp"
#include "OSWrapper/MutualExclusionSemaphore.hpp"
#include "UnitSystem/UnitCatalogueLock.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"
#include "UnitSystem/UnitOfMeasureSystem.hpp"
#include "UnitSystem/UnitType.hpp"

#include <atomic>

namespace {

constexpr const char* kSource = "NRVSDK\\UnitSystem\\UnitSystemManager";

std::atomic<UnitSystemManager*> g_manager{nullptr};
std::atomic<MutualExclusionSemaphore*> g_creationLock{nullptr};
const char* const kStartupLanguage = "en";
std::atomic<bool> g_startupOnce{false};
std::atomic<bool> g_shutdownOnce{false};

// A miss gives null. Takes no lock, so the caller must hold it while the map can change.
template <typename Map> typename Map::mapped_type FindIn(const Map& map, const std::string& key)
{
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}

} // namespace

UnitCatalogueLock::UnitCatalogueLock() : m_held(nullptr)
{
    // When there is no semaphore, as before the first Initialize or after shut-down, or when Take
    // fails, m_held stays null: the guard goes on without locking and its destructor gives nothing
    // back.
    MutualExclusionSemaphore* lock = g_creationLock.load(std::memory_order_acquire);
    if (lock && lock->Take(SEMAPHORE_WAIT_FOREVER) == SC_SUCCESS)
        m_held = lock;
}

UnitCatalogueLock::~UnitCatalogueLock()
{
    if (m_held)
        static_cast<MutualExclusionSemaphore*>(m_held)->Give();
}

UnitSystemManager::UnitSystemManager() = default;

UnitSystemManager* UnitSystemManager::GetManager()
{
    UnitSystemManager* manager = g_manager.load(std::memory_order_acquire);
    if (manager)
        return manager;
    manager = new UnitSystemManager();
    // Published before Initialize, so that a GetManager call made while the units load finds this
    // manager instead of building another.
    g_manager.store(manager, std::memory_order_release);
    manager->Initialize();
    manager = g_manager.load(std::memory_order_acquire);
    if (!manager) {
        UnitSystemManager* pManager = manager;
        NRV_ASSERT(pManager, kSource);
    }
    return manager;
}

void UnitSystemManager::Initialize()
{
    // The semaphore must exist before LoadUnitSystem, so that guards taken during the load find
    // it. The flag marks the manager that made it, because only that one may delete it.
    if (!g_creationLock.load(std::memory_order_acquire)) {
        g_creationLock.store(new MutualExclusionSemaphore("LockUOMCreationInManager"),
                             std::memory_order_release);
        m_ownsCreationLock = true;
    }
    LoadUnitSystem(kStartupLanguage, false);
}

UnitSystemManager::~UnitSystemManager()
{
    _unitsOfMeasureLabelHT.clear();
    _unitOfMeasureSystemsLabelHT.clear();
    for (auto& entry : _unitTypesDomainIdHT)
        delete entry.second;
    _unitTypesDomainIdHT.clear();
    // Only cleared, not deleted: a unit belongs to the representation that holds it.
    _unitsOfMeasureDomainIdHT.clear();
    for (auto& entry : _unitOfMeasureSystemsDomainIdHT)
        delete entry.second;
    _unitOfMeasureSystemsDomainIdHT.clear();
    // Comes last so that a guard taken by the destructors run above still finds the semaphore. The
    // exchange leaves null behind, and later guards then skip locking.
    if (m_ownsCreationLock)
        delete g_creationLock.exchange(nullptr, std::memory_order_acq_rel);
}

// Each flag holds for one run of the program, from its start-up to its
// shut-down: a program started again in the same process after its shut-down
// starts and shuts down its manager again.
int UnitSystemStartup()
{
    // The exchange reads and sets in one step, so of two calls at the same time only one goes on.
    const bool bOnce = g_startupOnce.exchange(true);
    if (bOnce) {
        NRV_ASSERT(false == bOnce, kSource);
        return 0;
    }
    // After an earlier run this flag is still true; clearing it lets the next UnitSystemShutdown
    // do its work.
    g_shutdownOnce.store(false);
    UnitSystemManager::GetManager();
    return 0;
}

int UnitSystemShutdown()
{
    const bool bOnce = g_shutdownOnce.exchange(true);
    if (bOnce) {
        NRV_ASSERT(false == bOnce, kSource);
        return 0;
    }
    delete g_manager.exchange(nullptr, std::memory_order_acq_rel);
    // Cleared only after the delete, so that a start-up call made during it is turned away instead
    // of building a new manager.
    g_startupOnce.store(false);
    return 0;
}

void UnitSystemManager::SetLanguage(std::string language)
{
    // Only records the language; no texts are loaded or renamed here.
    UnitCatalogueLock lock;
    _currentLanguage = std::move(language);
}

std::string UnitSystemManager::GetLanguage()
{
    UnitCatalogueLock lock;
    return _currentLanguage;
}

std::string UnitSystemManager::GetReservedText1()
{
    return _reservedText1;
}

std::string UnitSystemManager::GetReservedText2()
{
    return _reservedText2;
}

std::string UnitSystemManager::GetSchemaVersionMajor()
{
    UnitCatalogueLock lock;
    return _schemaVersionMajor;
}

std::string UnitSystemManager::GetSchemaVersionMinor()
{
    UnitCatalogueLock lock;
    return _schemaVersionMinor;
}

std::string UnitSystemManager::GetContentVersionMajor()
{
    UnitCatalogueLock lock;
    return _contentVersionMajor;
}

std::string UnitSystemManager::GetContentVersionMinor()
{
    UnitCatalogueLock lock;
    return _contentVersionMinor;
}

UnitOfMeasure* UnitSystemManager::FindUnitOfMeasure(const std::string& domainId)
{
    if (domainId.empty())
        return nullptr;
    {
        // The block releases the lock before composition starts. An id that is not in the map is
        // not yet a miss, since a composite such as "km1hr-1" is built on first use.
        // IsUnitOfMeasureKnown looks without composing anything.
        UnitCatalogueLock lock;
        if (UnitOfMeasure* unit = FindIn(_unitsOfMeasureDomainIdHT, domainId))
            return unit;
    }
    return CreateUnitOfMeasureFromId(domainId);
}

bool UnitSystemManager::IsUnitOfMeasureKnown(const std::string& domainId)
{
    if (domainId.empty())
        return false;
    UnitCatalogueLock lock;
    return _unitsOfMeasureDomainIdHT.count(domainId) != 0;
}

UnitType* UnitSystemManager::FindUnitType(const std::string& domainId)
{
    if (domainId.empty())
        return nullptr;
    UnitCatalogueLock lock;
    return FindIn(_unitTypesDomainIdHT, domainId);
}

UnitOfMeasureSystem* UnitSystemManager::FindUnitOfMeasureSystem(const std::string& domainId)
{
    if (domainId.empty())
        return nullptr;
    UnitCatalogueLock lock;
    return FindIn(_unitOfMeasureSystemsDomainIdHT, domainId);
}

UnitOfMeasure* UnitSystemManager::FindUnitOfMeasureByLabel(const char* label)
{
    // A null pointer must not reach the conversion to the std::string key of FindIn.
    if (!label)
        return nullptr;
    UnitCatalogueLock lock;
    return FindIn(_unitsOfMeasureLabelHT, label);
}

UnitOfMeasureSystem* UnitSystemManager::FindUnitOfMeasureSystemByLabel(const char* label)
{
    if (!label)
        return nullptr;
    UnitCatalogueLock lock;
    return FindIn(_unitOfMeasureSystemsLabelHT, label);
}

void UnitSystemManager::AddUnitType(UnitType* unitType)
{
    if (NULL == unitType) {
        NRV_ASSERT(NULL != unitType, kSource);
        return;
    }
    UnitCatalogueLock lock;
    auto iterUTDHT = _unitTypesDomainIdHT.find(unitType->GetDomainId());
    // The first type under an id stays. The refused one does not enter the map, so the manager's
    // destructor will not delete it.
    if (iterUTDHT != _unitTypesDomainIdHT.end()) {
        AssertionFailed("iterUTDHT == _unitTypesDomainIdHT->end()", kSource, __LINE__);
        return;
    }
    _unitTypesDomainIdHT.emplace(unitType->GetDomainId(), unitType);
}

void UnitSystemManager::AddUnitOfMeasure(UnitOfMeasure* unitOfMeasure)
{
    if (NULL == unitOfMeasure) {
        NRV_ASSERT(NULL != unitOfMeasure, kSource);
        return;
    }
    if (unitOfMeasure->GetDomainId().empty())
        return;
    UnitCatalogueLock lock;
    // A second unit with the same id is ignored without an assertion, unlike a second unit type.
    _unitsOfMeasureDomainIdHT.emplace(unitOfMeasure->GetDomainId(), unitOfMeasure);
}

void UnitSystemManager::AddUnitOfMeasureLabel(UnitOfMeasure* unitOfMeasure)
{
    if (NULL == unitOfMeasure) {
        NRV_ASSERT(NULL != unitOfMeasure, kSource);
        return;
    }
    UnitCatalogueLock lock;
    std::string label = unitOfMeasure->GetLabel();
    // Where units share a label, the first one added keeps the entry, and later ones do not
    // replace it.
    if (!label.empty())
        _unitsOfMeasureLabelHT.emplace(std::move(label), unitOfMeasure);
}

void UnitSystemManager::AddUnitOfMeasureSystem(UnitOfMeasureSystem* unitOfMeasureSystem)
{
    if (NULL == unitOfMeasureSystem) {
        NRV_ASSERT(NULL != unitOfMeasureSystem, kSource);
        return;
    }
    UnitCatalogueLock lock;
    // A system entered here is handed over: the manager's destructor deletes it.
    _unitOfMeasureSystemsDomainIdHT.emplace(unitOfMeasureSystem->GetDomainId(), unitOfMeasureSystem);
}

void UnitSystemManager::AddUnitOfMeasureSystemLabel(UnitOfMeasureSystem* unitOfMeasureSystem)
{
    if (NULL == unitOfMeasureSystem) {
        NRV_ASSERT(NULL != unitOfMeasureSystem, kSource);
        return;
    }
    UnitCatalogueLock lock;
    // GetLabel takes the catalogue lock again, so this relies on the semaphore letting its holder
    // take it twice.
    std::string label = unitOfMeasureSystem->GetLabel();
    if (!label.empty())
        _unitOfMeasureSystemsLabelHT.emplace(std::move(label), unitOfMeasureSystem);
}

std::vector<UnitType*> UnitSystemManager::GetUnitTypes()
{
    UnitCatalogueLock lock;
    // The caller owns the list but not the types in it, whose pointers end with the manager.
    std::vector<UnitType*> out;
    for (auto& entry : _unitTypesDomainIdHT)
        out.push_back(entry.second);
    return out;
}

std::vector<UnitOfMeasure*> UnitSystemManager::GetUnitsOfMeasure()
{
    UnitCatalogueLock lock;
    std::vector<UnitOfMeasure*> out;
    for (auto& entry : _unitsOfMeasureDomainIdHT)
        out.push_back(entry.second);
    return out;
}

std::vector<UnitOfMeasureSystem*> UnitSystemManager::GetUnitOfMeasureSystems()
{
    UnitCatalogueLock lock;
    std::vector<UnitOfMeasureSystem*> out;
    for (auto& entry : _unitOfMeasureSystemsDomainIdHT)
        out.push_back(entry.second);
    return out;
}

std::size_t UnitSystemManager::GetUnitOfMeasureLabelCount()
{
    UnitCatalogueLock lock;
    // Counts distinct labels, not units: two units sharing a label count once.
    return _unitsOfMeasureLabelHT.size();
}
