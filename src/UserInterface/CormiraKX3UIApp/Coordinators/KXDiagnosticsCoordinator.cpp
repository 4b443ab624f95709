#include "CormiraKX3UIApp/Coordinators/KXDiagnosticsCoordinator.hpp"

#include <cstring>

#include "BDC/BDC_ERID.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "MappingUtilities/MapCoordinates.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

namespace pool = kx3::cormira;

namespace {

// The section control task's distance from the field's start point.
constexpr std::uint32_t kDistanceDomain = 78;
// What the section control page shows until the task's first record.
constexpr std::uint32_t kNoTaskState = 9;

constexpr std::size_t kBodyAt = 20;
// The list's entries beyond the pages of the basic model.
constexpr std::uint8_t kAdvancedOnlyItems[] = {5, 8};
constexpr std::uint16_t kNullObject = 0xFFFF;

constexpr const char* kPageNames[KXDiagnosticsCoordinator::kPageTypes] = {
    "KXGPSDiagnostics1",          "KXGPSDiagnostics2",         "KXGPSDiagnostics3", "KXRecordingDiagnostics",
    "KXHelmsureDiagnostics",      "KXSwathControlDiagnostics", "KXQJUDiagnostics",  "KXCompQJDiagnostics",
    "KXSystemConfigDiagnostics1", "KXSystemConfigDiagnostics2"};

// The steering unit's values by subtype: the field's width in bits (0: not
// kept) and the value before the first report.
struct SteeringField {
    std::uint8_t bits;
    std::uint32_t initial;
};
constexpr SteeringField kSteeringFields[15] = {
    {8, 0}, {8, 0}, {8, 0},  {32, 2}, {0, 0}, {0, 0}, {8, 0}, {32, 1},
    {8, 1}, {8, 0}, {32, 3}, {0, 0},  {8, 0}, {8, 0}, {8, 0},
};
// The steering status the run page and the left map depend on.
constexpr std::uint32_t kSteeringStatusSubtype = 10;
constexpr std::uint32_t kEngagedSinceStartSubtype = 8;

bool IsKept(std::uint32_t subtype)
{
    return subtype < std::size(kSteeringFields) && kSteeringFields[subtype].bits != 0;
}

double Float64At(const IPCMessage& message, std::size_t at)
{
    double value = 0;
    std::memcpy(&value, message.Bytes() + at, sizeof value);
    return value;
}

bool NameOf(bool (KXSetupCoordinator::*selected)(BDC_ERID&), std::string& out)
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    BDC_ERID id;
    if (main == nullptr || !(main->GetSetupCoordinator().*selected)(id) || id.IsUndefined())
        return false;
    out = main->GetSetupCoordinator().GetName(id);
    return true;
}

}  // namespace

KXDiagnosticsCoordinator::KXDiagnosticsCoordinator(UIHandlerRouter* router)
    : m_router(router),
      m_pageList(*router, kPageList, 0),
      m_pageTypes{kGPS1, kRecording, kHelmsure, kSwathControl, kQJU, 10, kSystemConfig1, kCompQJ},
      m_gps1(router),
      m_gps2(router),
      m_gps3(router),
      m_recording(router),
      m_helmsure(router),
      m_swathControl(router),
      m_qju(router),
      m_compQJ(router),
      m_systemConfig1(router),
      m_systemConfig2(router)
{
    static_assert(pool::DiagnosticsPageList.id == kPageList);
    m_sectionControlRecord.taskState = kNoTaskState;
    m_sectionControlRecord.distance.SetValueWithUnitId(kDistanceDomain, "ft", 0.0);
    for (std::uint32_t subtype = 0; subtype < m_steering.size(); ++subtype)
        m_steering[subtype] = kSteeringFields[subtype].initial;
    if (!KXMainCoordinator::IsAdvancedDisplay())
        for (std::uint8_t item : kAdvancedOnlyItems)
            UIManager::ChangeListItem(pool::DiagnosticsPageList, kNullObject, item);
    m_listDelegate = m_router->AddHandler(this, &KXDiagnosticsCoordinator::OnPageChoice, kPageList, UI_ANY_ID);
}

KXDiagnosticsCoordinator::~KXDiagnosticsCoordinator() { m_router->RemoveHandler(m_listDelegate); }

int KXDiagnosticsCoordinator::ProcessMessage(const IPCMessage& message)
{
    const std::size_t size = message.Bytes() == nullptr ? 0 : message.Size();
    switch (message.Type()) {
    case MT_GUIDANCE_STATUS:
        if (size >= kBodyAt + 8)
            StoreSteeringValue(message.Word(kBodyAt), message.Word(kBodyAt + 4));
        return 1;
    case MT_MAP_REFERENCE:
        if (size >= kBodyAt + 20) {
            m_coverageReference = {Float64At(message, kBodyAt + 4), Float64At(message, kBodyAt + 12)};
            if (KXMainCoordinator* main = KXMainCoordinator::Instance())
                main->GetGeneralCoordinator().ShowAccuracyLossAlarms(KXGeneralCoordinator::kCoverageCheck);
        }
        return 1;
    case MT_RECORD_BLOCK_STATUS:
        if (size >= kBodyAt + 4) {
            const std::uint32_t bits = message.Word(kBodyAt);
            m_recordingBlockWord = bits;
            m_recordingStatus = {(bits & 0x20) == 0, (bits & 0x10) != 0, (bits & 0x01) == 0, (bits & 0x04) == 0,
                                 (bits & 0x02) == 0};
        }
        return 1;
    case MT_BSC_DIAGNOSTICS: {
        // A record that cannot be read whole leaves the last one shown.
        BSCDiagnosticsRecord record = m_sectionControlRecord;
        if (BSCReadDiagnosticsMessage(message.Bytes(), size, record) == SC_SUCCESS)
            m_sectionControlRecord = record;
        return 1;
    }
    default:
        DebugHistoryLog(KXMainCoordinator::GetDebugHistory(), "KXDiagnosticsCoordinator::ProcessMessage ERROR!\n");
        return 0;
    }
}

void KXDiagnosticsCoordinator::StoreSteeringValue(std::uint32_t subtype, std::uint32_t value)
{
    if (!IsKept(subtype))
        return;
    m_steering[subtype] = kSteeringFields[subtype].bits == 8 ? (value & 0xFF) : value;
    if (subtype != kSteeringStatusSubtype)
        return;
    if (KXMainCoordinator* main = KXMainCoordinator::Instance()) {
        main->GetPageStateController().ApplySoftKeyMasks();
        main->GetMappingCoordinator().UpdateLeftMapIndicators();
    }
}

std::uint32_t KXDiagnosticsCoordinator::GetSteeringValue(std::uint32_t subtype) const
{
    return IsKept(subtype) ? m_steering[subtype] : 0;
}

void KXDiagnosticsCoordinator::ResetOnTaskStart() { m_steering[kEngagedSinceStartSubtype] = 1; }

void KXDiagnosticsCoordinator::ShowCurrentPage()
{
    if (m_currentPage < kPageTypes)
        MaskManagerShowPage(kPageNames[m_currentPage]);
}

void KXDiagnosticsCoordinator::OnPageChoice(UINumberChangeEvent*)
{
    const int index = m_pageList.GetSelectedIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= m_pageTypes.size())
        return;
    m_currentPage = m_pageTypes[static_cast<std::size_t>(index)];
    ShowCurrentPage();
}

UIPage& KXDiagnosticsCoordinator::GetPage(std::uint32_t type)
{
    UIPage* pages[kPageTypes] = {&m_gps1,         &m_gps2, &m_gps3,   &m_recording,     &m_helmsure,
                                 &m_swathControl, &m_qju,  &m_compQJ, &m_systemConfig1, &m_systemConfig2};
    return *pages[type < kPageTypes ? type : kGPS1];
}

bool KXDiagnosticsCoordinator::GetSelectedMachineTypeName(std::string& out)
{
    return NameOf(&KXSetupCoordinator::GetSelectedMachineType, out);
}

bool KXDiagnosticsCoordinator::GetSelectedMachineName(std::string& out)
{
    return NameOf(&KXSetupCoordinator::GetSelectedMachineName, out);
}

bool KXDiagnosticsCoordinator::GetMachineConnectionType(DefinedTypeValue& out)
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    BDC_ERID machine;
    if (main == nullptr || !main->GetSetupCoordinator().GetSelectedMachineName(machine) || machine.IsUndefined())
        return false;
    return main->GetSetupCoordinator().GetConnectionType(machine, out);
}

bool KXDiagnosticsCoordinator::GetSelectedImplementTypeName(std::string& out)
{
    return NameOf(&KXSetupCoordinator::GetSelectedImplementType, out);
}

bool KXDiagnosticsCoordinator::GetSelectedImplementName(std::string& out)
{
    return NameOf(&KXSetupCoordinator::GetSelectedImplementName, out);
}

bool KXDiagnosticsCoordinator::GetMachineGPSOffsets(VariableNumber& lateral, bool& lateralFlag,
                                                    VariableNumber& inlineOffset)
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    return main != nullptr && main->GetSetupCoordinator().GetMachineGPSOffsets(lateral, lateralFlag, inlineOffset);
}

bool KXDiagnosticsCoordinator::GetImplementOffsets(VariableNumber& lateral, bool& lateralFlag,
                                                   VariableNumber& inlineOffset, VariableNumber& length,
                                                   VariableNumber& front)
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    return main != nullptr &&
           main->GetSetupCoordinator().GetImplementOffsets(lateral, lateralFlag, inlineOffset, length, front);
}
