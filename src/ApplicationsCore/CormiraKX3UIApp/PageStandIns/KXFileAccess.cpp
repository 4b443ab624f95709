#include "CormiraKX3UIApp/PageStandIns/KXFileAccess.hpp"

#include <utility>

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"

namespace pool = kx3::cormira;

KXFileAccess::KXFileAccess(UIHandlerRouter* router)
    : UIPopupPage(router, kDataMask, "KXFileAccess", kCancelButton, 0xFFFF, 0xFFFF)
{
    // Transfer steps: 7 reports, 0 counting the source, 2 copying, 5 the
    // task data import.
    const std::pair<std::int32_t, std::uint16_t> texts[] = {
        {7, pool::ReportsStep.id}, {0, pool::PreparingStep.id}, {2, pool::CopyingStep.id}, {5, pool::TaskDataImportStep.id}};
    for (const auto& shown : texts)
        for (const auto& [step, text] : texts)
            if (step == shown.first)
                m_stepText.AddShowObject(shown.first, text);
            else
                m_stepText.AddHideObject(shown.first, text);
}

void KXFileAccess::SetState(std::uint32_t step)
{
    m_step = step;
    m_stepText.SetValue(static_cast<std::int32_t>(step));
}

void KXFileAccess::CancelEvent()
{
    if (KXMainCoordinator* main = KXMainCoordinator::Instance())
        main->GetDataManagerCoordinator().CancelTransfer();
    UIPopupPage::CancelEvent();
}
