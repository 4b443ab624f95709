#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "CormiraKX3UIApp/Pages/Boundary/KXBoundaryOffsets.hpp"
#include "CormiraKX3UIApp/Pages/Boundary/KXBoundaryRecordingHandlers.hpp"
#include "RepresentationSystem/BaseNumber.hpp"
#include "UISupport/UIGenericPopupPage.hpp"
#include "UISupport/UIGenericWarningPage.hpp"

class IPCMessage;
class UIHandlerRouter;
struct BoundaryCollectionHandle;

// Field boundaries on the pages: turns the offsets page's and the run page's
// actions into the boundary recording task's commands, keeps what the task
// last reported (recording state, settings, field summary), lists the
// field's recorded boundaries for the offsets page and drives the run page's
// boundary states. A command that cannot be sent is reported to the caller;
// nothing is retried.
class KXBoundaryCoordinator {
public:
    static constexpr std::int32_t kNoIndex = -1;
    // Boundary types of the recording task.
    static constexpr std::uint32_t kExterior = 0;
    static constexpr std::uint32_t kInterior = 2;
    static constexpr std::size_t kNameLength = 25;

    // A boundary of the field: its name (none for the exterior one), its
    // shape's id in the collection, and whether nothing is recorded for it
    // yet (flag 1).
    struct BoundaryEntry {
        std::string name;
        std::int32_t index = kNoIndex;
        std::uint8_t flag = 0;
    };
    // The task's latest recording settings.
    struct RecordingData {
        std::int32_t interiorIndex = -1;
        BaseNumber offset;
        std::uint32_t direction = 0;
        std::uint32_t mode = 0;
        std::uint32_t machineKind = 0;
    };

    explicit KXBoundaryCoordinator(UIHandlerRouter* router);
    virtual ~KXBoundaryCoordinator();
    KXBoundaryCoordinator(const KXBoundaryCoordinator&) = delete;
    KXBoundaryCoordinator& operator=(const KXBoundaryCoordinator&) = delete;

    int ProcessMessage(const IPCMessage& message);
    // The offsets page shows the stored values anew.
    void RefreshPage() { m_offsetsPage.RequestRefresh(false); }

    // The offsets page's offset, then its boundary.
    bool SendRecordingSettings();
    // The offsets page's boundary is cleared, to be recorded anew.
    bool OverwriteBoundary();
    // The interior boundary being made gets the name (its first 25
    // characters).
    bool NameNewBoundary(const std::string& name);
    // 0 complete, 1 cancel, 2 start or resume, 3 pause, 4 hold, 5 release.
    bool SendRecordingState(std::uint32_t request);
    // The field chosen on the field page.
    bool SendField(const BDC_ERID& field);
    void UpdatePageState(bool force);

    BoundaryEntry GetExteriorEntry();
    // Empty name and index -1 outside the list.
    BoundaryEntry GetInteriorEntry(std::int32_t index);
    std::size_t GetInteriorCount();

    const BDC_ERID& GetFieldId() const { return m_fieldId; }
    const RecordingData& GetRecordingData() const { return m_recordingData; }
    std::uint8_t GetRecordingState() const { return m_recordingState; }
    std::uint16_t GetRecordingFlags() const { return m_recordingFlags; }
    double GetFieldArea() const { return m_fieldArea; }
    std::uint8_t GetSummaryFlag() const { return m_summaryFlag; }
    bool IsRecording() const { return m_recordingState == 2 || m_recordingState == 3; }
    // Whether the operator acknowledged the boundary of the field in use; a
    // field change clears it.
    bool IsAcknowledged() const { return m_acknowledged; }
    void SetAcknowledged() { m_acknowledged = true; }
    void ClearAcknowledgement() { m_acknowledged = false; }

    KXBoundaryOffsets& GetOffsetsPage() { return m_offsetsPage; }
    KXBoundaryRecordingHandlers& GetRecordingHandlers() { return m_recordingHandlers; }

private:
    void ExplainRefusedStart();
    // The message's type, length and command are set here.
    template <class Command>
    bool Send(Command& command, std::uint32_t number);
    bool SendSelection(std::uint32_t command);
    void RebuildListIfDirty();
    void OnNotification(const IPCMessage& message);
    void OnCollectionChanged(const IPCMessage& message);

    std::uint8_t m_listDirty = 1;
    BoundaryEntry m_exteriorEntry{{}, kNoIndex, 1};
    std::vector<BoundaryEntry> m_interiorEntries;
    BoundaryCollectionHandle* m_collection = nullptr;
    RecordingData m_recordingData;
    std::uint8_t m_recordingState = 0;
    std::uint16_t m_recordingFlags = 0;
    double m_fieldArea = 0.0;
    std::uint8_t m_summaryFlag = 1;
    bool m_acknowledged = false;
    BDC_ERID m_fieldId;
    KXBoundaryOffsets m_offsetsPage;
    KXBoundaryRecordingHandlers m_recordingHandlers;
    UIGenericPopupPage m_invalidBoundaryPopup;
    UIGenericPopupPage m_reverseNotice;
    UIGenericPopupPage m_holdNotice;
    // A start was sent and the task's answer is still to come.
    bool m_startAsked = false;
    UIGenericWarningPage m_gpsLossAlarm;
    std::uint32_t m_queue = 0;
};
