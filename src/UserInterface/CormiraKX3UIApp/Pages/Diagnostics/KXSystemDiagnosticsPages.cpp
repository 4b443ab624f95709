#include "CormiraKX3UIApp/Pages/Diagnostics/KXSystemDiagnosticsPages.hpp"

#include "CormiraKX3UIApp/Coordinators/KXDiagnosticsCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXGPSDataModel.hpp"
#include "CormiraKX3UIApp/Coordinators/KXGeneralCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXGuidanceCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMappingCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXSetupCoordinator.hpp"
#include "CormiraKX3UIApp/Pages/Diagnostics/KXDiagnosticsFormat.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "UISupport/UIManager.hpp"

namespace {

namespace pool = kx3::cormira;
using Coordinator = KXDiagnosticsCoordinator;
using kxdiag::kConditionMet;
using kxdiag::kConditionNotMet;
using kxdiag::kOff;
using kxdiag::kOn;
using kxdiag::kPresent;

constexpr std::uint32_t kRefreshMs = 1000;

KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

std::uint16_t Marker(bool set) { return set ? kPresent : kxdiag::kEmptyVariable; }

// The recording-block bits, by icon, each met while its bit is clear.
constexpr std::uint32_t kBlockBits[4] = {0x20, 0x01, 0x04, 0x02};
constexpr std::uint32_t kBlockSwitchBit = 0x10;
constexpr std::uint16_t kUsedFlashObject = 6325;
constexpr std::uint32_t kInitialUsedPercent = 20;

}  // namespace

KXSystemConfigDiagnostics1::KXSystemConfigDiagnostics1(UIHandlerRouter* router)
    : KXDiagnosticsFrame(
          router, pool::KXSystemConfigDiagnostics1.id, "KXSystemConfigDiagnostics1",
          {kRefreshMs, Coordinator::kSystemConfig1, {{5239, "KXSystemConfigDiagnostics2"}}, {5237}, {5128}}),
      m_trackingMode(5089),
      m_trackingMarker(5091),
      m_machineType{UIStringField(5100), UIStringField(5102)},
      m_machine{UIStringField(5105), UIStringField(5107)},
      m_connection{UIStringField(5110), UIStringField(5112)},
      m_implementType{UIStringField(5115), UIStringField(5117)},
      m_implement{UIStringField(5120), UIStringField(5122)},
      m_differential(6326),
      m_differentialMarker(5127)
{
    for (UIStringField* field : {&m_trackingMode, &m_trackingMarker, &m_differential, &m_differentialMarker})
        ClearVariable(*field);
    for (Selection* selection : {&m_machineType, &m_machine, &m_connection, &m_implementType, &m_implement})
        ShowSelection(*selection, false, {});
}

void KXSystemConfigDiagnostics1::ShowSelection(Selection& selection, bool present, const std::string& name)
{
    if (present) {
        ShowText(selection.name, name);
        selection.marker.SetVariableReference(kPresent);
    } else {
        ClearText(selection.name);
        ClearVariable(selection.marker);
    }
}

void KXSystemConfigDiagnostics1::Refresh()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    const std::int32_t mode = main->GetGuidanceCoordinator().GetGuidanceDataModel().GetTrackingMode();
    m_trackingMode.SetVariableReference(kxdiag::TrackingModeText(mode));
    m_trackingMarker.SetVariableReference(Marker(mode != 0));

    KXDiagnosticsCoordinator& diagnostics = main->GetDiagnosticsCoordinator();
    std::string name;
    bool present = diagnostics.GetSelectedMachineTypeName(name);
    ShowSelection(m_machineType, present, name);
    present = diagnostics.GetSelectedMachineName(name);
    ShowSelection(m_machine, present, name);
    DefinedTypeValue connection;
    name.clear();
    present = diagnostics.GetMachineConnectionType(connection) && connection.IsValid();
    if (present)
        connection.ToString(name);
    ShowSelection(m_connection, present, name);
    present = diagnostics.GetSelectedImplementTypeName(name);
    ShowSelection(m_implementType, present, name);
    present = diagnostics.GetSelectedImplementName(name);
    ShowSelection(m_implement, present, name);

    const KXGPSDataModel& gps = main->GetGPSDataModel();
    const std::int32_t type = gps.GetDifferentialType(0);
    m_differential.SetVariableReference(kxdiag::DifferentialText(type, gps.GetLongitude(0)));
    m_differentialMarker.SetVariableReference(Marker(type >= 4 && type <= 7));
}

KXSystemConfigDiagnostics2::KXSystemConfigDiagnostics2(UIHandlerRouter* router)
    : KXDiagnosticsFrame(router, pool::KXSystemConfigDiagnostics2.id, "KXSystemConfigDiagnostics2",
                         {kRefreshMs, Coordinator::kSystemConfig2, {{5240, "KXSystemConfigDiagnostics1"}}, {5241}, {}}),
      m_offsets{{UINumberField(5170, 5167), UINumberField(5224, 5167), UIStringField(5172), 167, 0.3},
                {UINumberField(5177, 5175), UINumberField(5226, 5175), UIStringField(5179), 166, 0.0},
                {UINumberField(5184, 5182), UINumberField(5228, 5182), UIStringField(5186), 169, 0.5}}
{
    for (Offset& offset : m_offsets)
        ClearVariable(offset.marker);
}

// Before the page is first shown, the terminal's language and units may not
// be known yet: the first refresh draws the offsets' start values.
void KXSystemConfigDiagnostics2::DrawInitialOffsets()
{
    if (m_offsetsDrawn || !UnitsKnown())
        return;
    m_offsetsDrawn = true;
    for (Offset& offset : m_offsets) {
        offset.measured.SetValue(offset.representation, "m", 0.0);
        offset.reference.SetValue(offset.representation, "m", offset.referenceMetres);
    }
}

void KXSystemConfigDiagnostics2::Refresh()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    DrawInitialOffsets();
    if (!m_offsetsDrawn)
        return;
    KXSetupCoordinator& setup = main->GetSetupCoordinator();
    VariableNumber measured[3];
    VariableNumber lateral, length, front;
    bool lateralFlag = false;
    if (!setup.GetMachineNonSteeringAxleToConnectionOffset(measured[0]) ||
        !setup.GetMachineGPSOffsets(lateral, lateralFlag, measured[1]) ||
        !setup.GetImplementOffsets(lateral, lateralFlag, measured[2], length, front))
        return;
    double metres[3];
    for (std::size_t i = 0; i < 3; ++i)
        if (!measured[i].IsValid() || measured[i].GetValueInUnit(&metres[i], "m") != 0)
            return;
    for (std::size_t i = 0; i < 3; ++i) {
        Offset& offset = m_offsets[i];
        offset.measured.SetValue(offset.representation, "m", metres[i]);
        offset.marker.SetVariableReference(Marker(offset.referenceMetres < metres[i]));
    }
}

KXRecordingDiagnostics::KXRecordingDiagnostics(UIHandlerRouter* router)
    : KXDiagnosticsFrame(router, pool::KXRecordingDiagnostics.id, "KXRecordingDiagnostics",
                         {kRefreshMs, kNoIndex, {}, {}, {}}),
      m_blockIcons{UIStringField(5432), UIStringField(5436), UIStringField(5438), UIStringField(5440)},
      m_blockSwitch(5446),
      m_coverageRecording(5444),
      m_source(5466),
      m_freeMegabytes(6324, 0),
      m_referenceLatitude(6734),
      m_referenceLongitude(6737)
{
    for (UIStringField& icon : m_blockIcons)
        ClearVariable(icon);
    for (UIStringField* text : {&m_blockSwitch, &m_coverageRecording, &m_source})
        ClearVariable(*text);
    ClearText(m_referenceLatitude);
    ClearText(m_referenceLongitude);
    m_freeMegabytes.SetValue(0);
    SetUsedPercent(kInitialUsedPercent);
}

void KXRecordingDiagnostics::SetUsedPercent(std::uint32_t percent)
{
    if (m_usedSent && percent == m_usedPercent)
        return;
    m_usedSent = true;
    m_usedPercent = percent;
    UIManager::ChangeNumericValue(kUsedFlashObject, percent);
}

void KXRecordingDiagnostics::Refresh()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    KXDiagnosticsCoordinator& diagnostics = main->GetDiagnosticsCoordinator();
    const std::uint32_t block = diagnostics.GetRecordingBlockWord();
    for (std::size_t i = 0; i < 4; ++i)
        m_blockIcons[i].SetVariableReference((block & kBlockBits[i]) == 0 ? kConditionMet : kConditionNotMet);
    m_blockSwitch.SetVariableReference((block & kBlockSwitchBit) != 0 ? kOn : kOff);
    m_coverageRecording.SetVariableReference(main->GetMappingCoordinator().IsCoverageRecording() ? kOn : kOff);
    m_source.SetVariableReference(kxdiag::RecordingSourceText(main->GetSetupCoordinator().GetRecordingSourceA()));

    const KXGeneralCoordinator& general = main->GetGeneralCoordinator();
    m_freeMegabytes.SetValue(general.GetFreeMegabytes());
    SetUsedPercent(general.GetUsedPercent());

    if (main->GetGPSDataModel().IsPositionValid(0)) {
        const KXDiagnosticsCoordinator::ReferencePoint& reference = diagnostics.GetCoverageReference();
        ShowText(m_referenceLatitude, kxdiag::FormatLatitude(reference.latitude));
        ShowText(m_referenceLongitude, kxdiag::FormatLongitude(reference.longitude));
    } else {
        ClearText(m_referenceLatitude);
        ClearText(m_referenceLongitude);
    }
}
