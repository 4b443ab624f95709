#include "CormiraKX3UIApp/Pages/Setup/KXRecordingSource.hpp"

#include "CormiraKX3UIApp/Coordinators/KXCommitSetupData.hpp"
#include "CormiraKX3UIApp/Coordinators/KXSetupCoordinator.hpp"
#include "UISupport/UIManager.hpp"

namespace {

constexpr std::uint16_t kNoObject = 0xFFFF;

// The implement switch in its two polarities, offered with the manual
// source when the task reports none.
constexpr std::uint32_t kSwitchSource = 32;
constexpr std::uint32_t kInvertedSwitchSource = 64;

}  // namespace

KXRecordingSource::KXRecordingSource(UIHandlerRouter* router, const KXSetupCoordinator& setup)
    : KXEasyStartPage(router, kDataMask, "KXRecordingSource", "KXRecordingSourceHelp"),
      m_setup(setup),
      m_sourceList(*router, kSourceList),
      m_sourceTexts{{1, 2643},    {2, 4269},    {4, 4281},     {8, 4284},     {16, 4287},    {32, 2903},
                    {64, 2907},   {128, 4290},  {256, 4293},   {512, 4296},   {1024, 4299},  {2048, 4302},
                    {4096, 4305}, {8192, 4308}, {16384, 7705}, {32768, 7707}, {65536, 7709}, {131072, 7711}}
{
    ClearSourceList();
}

void KXRecordingSource::RefreshData()
{
    RebuildSourceList();
    UpdateLock();
    UIPage::RefreshData();
}

void KXRecordingSource::ClearSourceList()
{
    // Slots the list never filled this run may still hold the pool's items.
    for (int i = m_sourceList.GetItemCount(); i < kListSlots; ++i)
        UIManager::ChangeListItem(UIManager::InputList{kSourceList}, kNoObject, static_cast<std::uint8_t>(i));
    m_sourceList.RemoveItemsFrom(0);
    m_sourceList.SetSelectedIndex(0);
    m_offered.clear();
    m_locked = false;
}

void KXRecordingSource::Offer(std::uint32_t source)
{
    m_offered.push_back(source);
    m_sourceList.AddItem(m_sourceTexts.at(source));
}

void KXRecordingSource::RebuildSourceList()
{
    ClearSourceList();
    const std::uint32_t available = m_setup.GetRecordingSourceB();
    for (const auto& [source, object] : m_sourceTexts) {
        if ((available & source) == 0)
            continue;
        Offer(source);
        // A controller's own work state leaves no other choice.
        if (source == kAutomaticSource) {
            m_locked = true;
            break;
        }
    }
    if (m_offered.empty())
        for (std::uint32_t source : {kManualSource, kSwitchSource, kInvertedSwitchSource})
            Offer(source);
    const std::uint32_t current = m_setup.GetRecordingSourceA();
    for (std::size_t i = 0; i < m_offered.size(); ++i) {
        if (m_offered[i] == current) {
            m_sourceList.SetSelectedIndex(static_cast<int>(i));
            break;
        }
    }
}

void KXRecordingSource::UpdateLock()
{
    UIManager::EnableDisableObject(kSourceList, !m_locked);
    if (!m_locked)
        return;
    for (std::size_t i = 0; i < m_offered.size(); ++i) {
        if (m_offered[i] == kAutomaticSource) {
            m_sourceList.SetSelectedIndex(static_cast<int>(i));
            break;
        }
    }
}

bool KXRecordingSource::GetSelectedSource(std::uint32_t& source) const
{
    const int index = m_sourceList.GetSelectedIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= m_offered.size())
        return false;
    source = m_offered[static_cast<std::size_t>(index)];
    return true;
}

void KXRecordingSource::NextEvent()
{
    std::uint32_t source = 0;
    if (!GetSelectedSource(source) || source == 0 || source > kLastValidSource)
        return;
    KXEasyStartPage::NextEvent();
}

void KXRecordingSource::CommitWizardValues() { KXCommitSetupData::CommitRecordingSourceChanges(); }
