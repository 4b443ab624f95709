#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "UISupport/UIBooleanDisposition.hpp"
#include "UISupport/UIGenericPopupPage.hpp"
#include "UISupport/UIListField.hpp"
#include "UISupport/UIWizardPage.hpp"

class KXDataManagerCoordinator;
class UIPageEvent;

// The import step: one of the backups found on the card. An import
// replaces the display's data, so Next always asks first; without a backup
// on the card the list is disabled and there is no Next.
class KXImport : public UIWizardPage {
public:
    static constexpr std::uint16_t kDataMask = 1242;
    static constexpr std::uint16_t kBackupList = 1249;
    static constexpr std::uint16_t kNextPointer = 1290;
    static constexpr std::uint16_t kNextKey = 2176;

    KXImport(UIHandlerRouter* router, KXDataManagerCoordinator& data);
    ~KXImport() override;

    void RefreshData() override;
    void NextEvent() override;

    std::string GetSelectedName() const;
    bool IsOverwriteAccepted() const { return m_overwriteConfirmed; }
    UIListField& GetBackupList() { return m_backupList; }

private:
    void OnOverwriteYes(UIPageEvent*);
    void OnOverwriteNo(UIPageEvent*);

    KXDataManagerCoordinator& m_data;
    UIGenericPopupPage m_overwritePopup;
    UIListField m_backupList;
    UIBooleanDisposition m_listState;
    // As found on the card: an entry shows only the start of a long name.
    std::vector<std::string> m_names;
    bool m_overwriteConfirmed = false;
    std::vector<std::uint32_t> m_handles;
};
