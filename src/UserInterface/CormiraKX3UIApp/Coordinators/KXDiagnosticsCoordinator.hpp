#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "BSCMessages/BSCMessages.hpp"
#include "CormiraKX3UIApp/Pages/Diagnostics/KXGPSDiagnosticsPages.hpp"
#include "CormiraKX3UIApp/Pages/Diagnostics/KXSteeringDiagnosticsPages.hpp"
#include "CormiraKX3UIApp/Pages/Diagnostics/KXSwathControlDiagnostics.hpp"
#include "CormiraKX3UIApp/Pages/Diagnostics/KXSystemDiagnosticsPages.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIListField.hpp"

class DefinedTypeValue;
class IPCMessage;
class UIHandlerRouter;

// The diagnostics pages and the latest diagnostic values other tasks send
// the user interface for them: the steering unit's status values, the
// recording source's status, the coverage map's reference point and the
// section control task's diagnostics record. The pages read the values when
// they redraw.
class KXDiagnosticsCoordinator {
public:
    enum PageType : std::uint32_t {
        kGPS1 = 0,
        kGPS2 = 1,
        kGPS3 = 2,
        kRecording = 3,
        kHelmsure = 4,
        kSwathControl = 5,
        kQJU = 6,
        kCompQJ = 7,
        kSystemConfig1 = 8,
        kSystemConfig2 = 9,
        kPageTypes = 10,
    };
    struct ReferencePoint {
        double latitude = 0.0;
        double longitude = 0.0;
    };
    // The recording source's status word read as five conditions.
    struct RecordingStatus {
        std::uint8_t flag1 = 0;  // bit 5 clear
        std::uint8_t flag2 = 0;  // bit 4 set
        std::uint8_t flag3 = 0;  // bit 0 clear
        std::uint8_t flag4 = 0;  // bit 2 clear
        std::uint8_t flag5 = 0;  // bit 1 clear
    };
    static constexpr std::uint16_t kPageList = 4495;

    explicit KXDiagnosticsCoordinator(UIHandlerRouter* router);
    virtual ~KXDiagnosticsCoordinator();
    KXDiagnosticsCoordinator(const KXDiagnosticsCoordinator&) = delete;
    KXDiagnosticsCoordinator& operator=(const KXDiagnosticsCoordinator&) = delete;

    // Non-zero for the four diagnostic messages.
    int ProcessMessage(const IPCMessage& message);
    void ResetOnTaskStart();
    // Types outside the ten show nothing.
    void ShowCurrentPage();
    std::uint32_t GetCurrentPage() const { return m_currentPage; }
    void SetCurrentPage(std::uint32_t type) { m_currentPage = type; }
    const std::vector<std::uint32_t>& GetPageTypes() const { return m_pageTypes; }
    UIListField& GetPageList() { return m_pageList; }

    // 0 for a subtype the steering unit's values do not include.
    std::uint32_t GetSteeringValue(std::uint32_t subtype) const;
    const RecordingStatus& GetRecordingStatus() const { return m_recordingStatus; }
    // The recording source's status word as it came.
    std::uint32_t GetRecordingBlockWord() const { return m_recordingBlockWord; }
    const ReferencePoint& GetCoverageReference() const { return m_coverageReference; }
    const BSCDiagnosticsRecord& GetSectionControlRecord() const { return m_sectionControlRecord; }
    void SetCoverageReference(const ReferencePoint& point) { m_coverageReference = point; }

    // What the system configuration pages show of the setup; each false
    // when the setup has none.
    bool GetSelectedMachineTypeName(std::string& out);
    bool GetSelectedMachineName(std::string& out);
    bool GetMachineConnectionType(DefinedTypeValue& out);
    bool GetSelectedImplementTypeName(std::string& out);
    bool GetSelectedImplementName(std::string& out);
    bool GetMachineGPSOffsets(VariableNumber& lateral, bool& lateralFlag, VariableNumber& inlineOffset);
    bool GetImplementOffsets(VariableNumber& lateral, bool& lateralFlag, VariableNumber& inlineOffset,
                             VariableNumber& length, VariableNumber& front);

    // Types outside the ten give the first GPS page.
    UIPage& GetPage(std::uint32_t type);
    KXGPSDiagnostics1& GetGPSDiagnostics1() { return m_gps1; }
    KXGPSDiagnostics2& GetGPSDiagnostics2() { return m_gps2; }
    KXGPSDiagnostics3& GetGPSDiagnostics3() { return m_gps3; }
    KXHelmsureDiagnostics& GetHelmsureDiagnostics() { return m_helmsure; }
    KXSwathControlDiagnostics& GetSwathControlDiagnostics() { return m_swathControl; }
    KXQJUDiagnostics& GetQJUDiagnostics() { return m_qju; }
    KXCompQJDiagnostics& GetCompQJDiagnostics() { return m_compQJ; }

private:
    void OnPageChoice(UINumberChangeEvent* event);
    void StoreSteeringValue(std::uint32_t subtype, std::uint32_t value);

    UIHandlerRouter* m_router;
    UIListField m_pageList;
    std::uint32_t m_currentPage = kGPS1;
    std::vector<std::uint32_t> m_pageTypes;
    KXGPSDiagnostics1 m_gps1;
    KXGPSDiagnostics2 m_gps2;
    KXGPSDiagnostics3 m_gps3;
    KXRecordingDiagnostics m_recording;
    KXHelmsureDiagnostics m_helmsure;
    KXSwathControlDiagnostics m_swathControl;
    KXQJUDiagnostics m_qju;
    KXCompQJDiagnostics m_compQJ;
    KXSystemConfigDiagnostics1 m_systemConfig1;
    KXSystemConfigDiagnostics2 m_systemConfig2;
    RecordingStatus m_recordingStatus;
    std::uint32_t m_recordingBlockWord = 0;
    ReferencePoint m_coverageReference;
    BSCDiagnosticsRecord m_sectionControlRecord;
    // By subtype; only those the steering unit reports are kept.
    std::array<std::uint32_t, 15> m_steering{};
    std::uint32_t m_listDelegate = UIHandlerKey::kNoHandle;
};
