#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CormiraKX3UIApp/Pages/Settings/KXDataCleanup.hpp"
#include "CormiraKX3UIApp/Pages/Settings/KXDataCleanupSettings.hpp"

class UIHandlerRouter;

// Deletes stored documentation data the operator no longer needs: it tells
// the settings page which kinds have candidates, builds the candidate list of
// one kind for the clean-up popup, and deletes what the operator confirmed.
// Clients, farms and fields are listed from the task data and deleted from
// both the task data and the setup data; every other kind lives in the task
// data only. User interface task only; it holds no lock of its own.
//
// Locks are taken in one order: the setup data root, then the task
// configuration record, then the task data database.
class KXDataCleanupManager {
public:
    enum CleanupListKind : std::int32_t {
        kNone = 0,
        kClients = 1,
        kFarms = 2,
        kFields = 3,
        kTasks = 4,
        kWorkers = 5,
        kProductGroups = 6,
        kProducts = 7,
        kCropTypes = 8,
        kVarieties = 9,
    };

    // The categories' text objects, also their codes, in reporting order.
    static constexpr std::uint16_t kClientsCategory = 2795;
    static constexpr std::uint16_t kFarmsCategory = 7358;
    static constexpr std::uint16_t kFieldsCategory = 7359;
    static constexpr std::uint16_t kTasksCategory = 7256;
    static constexpr std::uint16_t kProductGroupsCategory = 7273;
    static constexpr std::uint16_t kProductsCategory = 7275;
    static constexpr std::uint16_t kCropTypesCategory = 7280;
    static constexpr std::uint16_t kVarietiesCategory = 7281;
    static constexpr std::uint16_t kWorkersCategory = 7226;

    // What one confirmation deletes at most; the rest are dropped.
    static constexpr std::size_t kMaxDeletedPerCall = 252;
    // The designator the documentation gives a product nobody chose.
    static constexpr const char* kPlaceholderProduct = "-----";

    explicit KXDataCleanupManager(UIHandlerRouter* router);
    virtual ~KXDataCleanupManager();
    KXDataCleanupManager(const KXDataCleanupManager&) = delete;
    KXDataCleanupManager& operator=(const KXDataCleanupManager&) = delete;

    // The one manager; the pages reach it only through this.
    static KXDataCleanupManager* s_instance;

    void SetRecordingActive(bool active) { m_popup.SetRecordingActive(active); }
    void SetTaskDataOpen(bool open) { m_taskDataOpen = open; }
    bool IsTaskDataOpen() const { return m_taskDataOpen; }
    CleanupListKind GetListKind() const { return m_listKind; }

    void GetCleanupCategories(std::vector<std::uint16_t>& categories);

    void ShowClients();
    // The farms of the client chosen in the field page's client list.
    void ShowFarmsOfClient();
    void ShowAllFarms();
    // The fields of the farm chosen in the field page's farm list.
    void ShowFieldsOfFarm();
    void ShowAllFields();
    void ShowTasks();
    void ShowWorkers();
    void ShowProductGroups();
    void ShowProductsOfGroup(std::int32_t productGroupId);
    void ShowAllProducts();
    void ShowCropTypes();
    void ShowVarietiesOfCropType(std::int32_t cropTypeId);
    void ShowAllVarieties();

    // Deletes, after the popup's rule is applied again (display-made, not
    // in use, not while recording), at most the first 252 ids as the kind of
    // the list last shown, in one transaction; the kind is then none. The
    // ids are emptied only when the deletion was committed.
    void DeleteSelected(std::vector<std::int32_t>& ids);

    KXDataCleanupSettings& GetSettingsPage() { return m_settings; }
    KXDataCleanup& GetPopup() { return m_popup; }

private:
    struct Candidates {
        std::vector<std::string> names;
        std::vector<std::int32_t> ids;
        void Add(const std::string& name, std::int32_t id)
        {
            names.push_back(name);
            ids.push_back(id);
        }
    };
    template <typename Build>
    void ShowList(CleanupListKind kind, Build build);
    void ShowElementList(const Candidates& candidates, std::int32_t currentId);
    void DeleteSetupEntities(CleanupListKind kind, std::vector<std::int32_t>& ids);
    void DeleteTaskDataElements(CleanupListKind kind, std::vector<std::int32_t>& ids);

    KXDataCleanupSettings m_settings;
    KXDataCleanup m_popup;
    CleanupListKind m_listKind = kNone;
    bool m_taskDataOpen = false;
};
