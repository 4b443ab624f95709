#pragma once

#include <cstdint>

#include "CSDR/CSDRIds.hpp"
#include "CSDR/CSDRUIEventMessage.hpp"
#include "IPC/IPCMessage.hpp"
#include "ISODocumentation/ISODocTask.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"

class VariableNumber;

// The operator's setup choices sent to the tasks that own them: the
// selections and setup values to the current setup data task
// ("AcDataRulesQ"), the recording source to "AcRcSQ" and the documentation
// state to "FdISODocBLQ". Nothing is written into shared data here; the
// result comes back as the next current setup update. Each routine answers
// whether its message was sent and logs its own line when not.
class KXCommitSetupData {
public:
    static constexpr std::uint32_t SETUP_SELECTION_LENGTH = 72;
    static constexpr std::uint32_t kSendFailed = 67;

    static bool CommitFieldChanges();
    static bool CommitFieldChangesFromTaskData();
    static bool CommitMachineChanges();
    static bool CommitImplementChanges();
    static bool CommitMachineOffsetsChanges();
    static bool CommitImplementOffsetsChanges();
    static bool CommitImplementWidthChanges();
    static bool CommitImplementConnectionTypeChanges();
    static bool CommitNonSteeringAxleChange();
    static bool CommitRecordingSourceChanges();
    static bool CommitSetupCompleteToISODocBL();
    static bool CommitDocumentationOffToISODocBL();

    // Each fills its entries of the setup-values message.
    static bool ConstructLateralGPSOffset(CSDRUIEventMessage& message);
    static bool ConstructInlineGPSOffset(CSDRUIEventMessage& message);
    static bool ConstructNonSteeringAxleToConnectionOffset(CSDRUIEventMessage& message);
    static bool ConstructLateralImplementOffsets(CSDRUIEventMessage& message);
    static bool ConstructInlineImplementOffsets(CSDRUIEventMessage& message);
    static bool ConstructFrontImplementOffset(CSDRUIEventMessage& message);
    static bool ConstructLengthImplementOffset(CSDRUIEventMessage& message);

    // 0 when sent, kSendFailed when the queue is missing or full.
    static std::uint32_t SendToCurrentSetup(const void* message);
    static std::uint32_t SendToRecordingSource(const void* message);
    static std::uint32_t SendToDocumentation(const void* message);
};
