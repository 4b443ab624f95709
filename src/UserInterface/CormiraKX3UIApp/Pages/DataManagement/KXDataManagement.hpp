#pragma once

#include <cstdint>

#include "UISupport/UIBooleanDisposition.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIListField.hpp"
#include "UISupport/UIWizardPage.hpp"

class UINumberChangeEvent;

// The first data management step: import or backup. The wizard list always
// holds exactly one second step, the page of the choice, and Next is
// offered only while there is one.
class KXDataManagement : public UIWizardPage {
public:
    static constexpr std::uint16_t kDataMask = 1144;
    static constexpr std::uint16_t kChoiceList = 1212;
    static constexpr std::uint16_t kNextPointer = 1219;
    static constexpr std::uint16_t kNextKey = 2176;
    static constexpr std::uint32_t kImport = 0;
    static constexpr std::uint32_t kBackup = 1;

    explicit KXDataManagement(UIHandlerRouter* router);
    ~KXDataManagement() override;

    void RefreshData() override;

    bool IsImportSelected() const { return m_selection == kImport; }
    bool IsBackupSelected() const { return m_selection == kBackup; }
    std::uint32_t GetSelection() const { return m_selection; }
    UIListField& GetChoiceList() { return m_choiceList; }

private:
    void OnChoice(UINumberChangeEvent* event);

    std::uint32_t m_selection = kBackup;
    UIListField m_choiceList;
    UIBooleanDisposition m_next;
    std::uint32_t m_choiceHandle = UIHandlerKey::kNoHandle;
};
