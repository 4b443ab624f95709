#include "CormiraKX3UIApp/Coordinators/KXCommitSetupData.hpp"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "BDC/BDC_SetupRoot.hpp"
#include "CSDR/CSDRIds.hpp"
#include "CSDR/CSDRValues.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXSetupCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXTaskDataAccess.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "IPC/ClientAssociation.hpp"
#include "IPC/IPCSerialize.hpp"
#include "RepresentationSystem/DefinedTypeValueIPCHelper.hpp"

namespace {

constexpr IPCId_T kCurrentSetupQueue = 0x04010004;     // "AcDataRulesQ"
constexpr IPCId_T kRecordingSourceQueue = 0x0401000D;  // "AcRcSQ"
constexpr IPCId_T kDocumentationQueue = 0x04020009;    // "FdISODocBLQ"

constexpr std::uint32_t kSelectionField = 1;
constexpr std::uint32_t kSelectionMachine = 2;
constexpr std::uint32_t kSelectionImplement = 3;
constexpr std::uint32_t kTargetConnectionType = 20;
constexpr std::uint32_t kTargetNonSteeringAxle = 21;
constexpr std::uint32_t kDocumentationOff = 1;
constexpr std::uint32_t kSetupComplete = 2;

// Direction members: lateral (1008) and inline (1007).
constexpr std::uint32_t kLateralLeft = 5028;
constexpr std::uint32_t kLateralCentre = 5029;
constexpr std::uint32_t kLateralRight = 5030;
constexpr std::uint32_t kInlineAhead = 5025;
constexpr std::uint32_t kInlineNone = 5026;
constexpr std::uint32_t kInlineBehind = 5027;
constexpr std::uint32_t kAxleDomain = 1031;
constexpr std::uint32_t kAxleMember5143 = 5143;
constexpr std::uint32_t kAxleMember5144 = 5144;

// Settings of the steering kits the machine offsets page's last two values
// go to.
constexpr std::int32_t kQJUSettingA = 21;
constexpr std::int32_t kQJUSettingB = 24;
constexpr std::int32_t kCompQJSettingA = 4;
constexpr std::int32_t kCompQJSettingB = 7;

void LogError(const char* routine)
{
    DebugHistoryLog(KXMainCoordinator::GetDebugHistory(), "KXCommitSetupData::%s ERROR!\n", routine);
}

KXSetupCoordinator* Setup()
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    return main != nullptr ? &main->GetSetupCoordinator() : nullptr;
}

std::uint32_t Send(ClientAssociation& queue, const void* message)
{
    return queue.SendMessage(message, 0, 0) == 0 ? 0 : KXCommitSetupData::kSendFailed;
}

template <typename T>
void Stamp(T& message, std::uint32_t type, std::uint32_t length)
{
    std::memset(&message, 0, sizeof message);
    std::memcpy(reinterpret_cast<std::uint8_t*>(&message), &type, 4);
    std::memcpy(reinterpret_cast<std::uint8_t*>(&message) + 4, &length, 4);
}

struct SelectionMessage {
    IPCMessageHeader Header;
    std::uint32_t Kind;
    std::uint8_t First[16];
    std::uint8_t Second[16];
    std::uint8_t Third[16];
};
static_assert(offsetof(SelectionMessage, Kind) == 20);
static_assert(offsetof(SelectionMessage, First) == 24);
static_assert(offsetof(SelectionMessage, Second) == 40);
static_assert(offsetof(SelectionMessage, Third) == 56);
static_assert(sizeof(SelectionMessage) == KXCommitSetupData::SETUP_SELECTION_LENGTH);

struct WordMessage {
    IPCMessageHeader Header;
    std::uint32_t Value;
    std::uint32_t Second;
};
static_assert(offsetof(WordMessage, Value) == 20);
static_assert(offsetof(WordMessage, Second) == 24);

bool SendSelection(const char* routine, std::uint32_t kind, const BDC_ERID& first, const BDC_ERID& second,
                   const BDC_ERID& third)
{
    SelectionMessage message;
    Stamp(message, MT_CSDR_UI_SELECTION, sizeof message);
    message.Kind = kind;
    std::memcpy(message.First, first.GetID(), 16);
    std::memcpy(message.Second, second.GetID(), 16);
    std::memcpy(message.Third, third.GetID(), 16);
    if (KXCommitSetupData::SendToCurrentSetup(&message) != 0) {
        LogError(routine);
        return false;
    }
    return true;
}

// The value in its source unit and that unit; false when unset.
bool PutNumber(CSDRUIValueEntry& entry, const VariableNumber& number)
{
    if (!number.IsValid())
        return false;
    entry.Value = number.GetSourceValue();
    entry.Unit = number.GetSourceUnitOfMeasure();
    return entry.Unit != nullptr;
}

bool PutOffset(const char* routine, CSDRUIValueEntry& entry, const VariableNumber& number, std::uint32_t member)
{
    if (!PutNumber(entry, number)) {
        LogError(routine);
        return false;
    }
    entry.Member = member;
    return true;
}

std::uint32_t LateralMember(double value, bool flag)
{
    if (value == 0.0)
        return kLateralCentre;
    return flag ? kLateralRight : kLateralLeft;
}

// Inline values of the implement and the machine's connection: ahead when
// the machine is connected the way of member 5148, else behind.
std::uint32_t InlineMember(KXSetupCoordinator& setup, double value)
{
    if (value == 0.0)
        return kInlineNone;
    return setup.MatchesConnectionType5148() ? kInlineAhead : kInlineBehind;
}

double SourceValue(const VariableNumber& number) { return number.IsValid() ? number.GetSourceValue() : 0.0; }

std::uint16_t Centimetres(const VariableNumber& number, bool& read)
{
    double value = 0.0;
    read = number.IsValid() && number.GetValueInUnit(&value, "cm") == SC_SUCCESS && std::isfinite(value) &&
           value + 0.5 >= 0.0 && value + 0.5 < 65536.0;
    return read ? static_cast<std::uint16_t>(value + 0.5) : 0;
}

CSDRUIEventMessage NewSetupValues(std::uint32_t kind, std::uint32_t subkind)
{
    CSDRUIEventMessage message;
    Stamp(message, MT_CSDR_UI_EVENT, CSDR_UI_EVENT_LENGTH);
    message.EventType = kind;
    message.Target = subkind;
    return message;
}

bool SendSetupValues(const char* routine, const CSDRUIEventMessage& message)
{
    if (KXCommitSetupData::SendToCurrentSetup(&message) != 0) {
        LogError(routine);
        return false;
    }
    return true;
}

bool SendDefined(const char* routine, std::uint32_t target, const DefinedTypeValue& value)
{
    CSDRUIEventMessage message = NewSetupValues(CSDR_UI_EVENT_ONE_TARGET, target);
    // The defined-type value's own form in a 24-byte window.
    IPCSerialize serialize(message.Payload.Bytes, 24);
    if (!value.IsValid() || DefinedTypeValueIPCHelper::SerializeByPointer(&serialize, value) != SC_SUCCESS) {
        LogError(routine);
        return false;
    }
    return SendSetupValues(routine, message);
}

bool SendWord(const char* routine, std::uint32_t value)
{
    WordMessage message;
    Stamp(message, MT_ISODOC_SETUP_STATUS, sizeof message);
    message.Value = value;
    if (KXCommitSetupData::SendToDocumentation(&message) != 0) {
        LogError(routine);
        return false;
    }
    return true;
}

}  // namespace

std::uint32_t KXCommitSetupData::SendToCurrentSetup(const void* message)
{
    static ClientAssociation queue(kCurrentSetupQueue);
    return Send(queue, message);
}

std::uint32_t KXCommitSetupData::SendToRecordingSource(const void* message)
{
    static ClientAssociation queue(kRecordingSourceQueue);
    return Send(queue, message);
}

std::uint32_t KXCommitSetupData::SendToDocumentation(const void* message)
{
    static ClientAssociation queue(kDocumentationQueue);
    return Send(queue, message);
}

// ---- Selections ----

bool KXCommitSetupData::CommitFieldChanges()
{
    KXSetupCoordinator* setup = Setup();
    if (setup == nullptr)
        return false;
    const KXField& page = setup->GetFieldPage();
    return SendSelection("CommitFieldChanges", kSelectionField, page.client, page.farm, page.field);
}

bool KXCommitSetupData::CommitFieldChangesFromTaskData()
{
    KXSetupCoordinator* setup = Setup();
    if (setup == nullptr)
        return false;
    KXTaskDataAccess::TaskReferences references;
    std::uint32_t handle = 0;
    if (setup->GetSelectedISOTaskHandle(handle))
        KXTaskDataAccess::Get().GetTaskReferences(handle, references);
    // A task that names no client, farm or field works in the display's own.
    if (references.client.IsUndefined())
        references.client = FixedClientERID;
    if (references.farm.IsUndefined())
        references.farm = FixedFarmERID;
    if (references.field.IsUndefined())
        references.field = FixedFieldERID;
    return SendSelection("CommitFieldChanges", kSelectionField, references.client, references.farm, references.field);
}

bool KXCommitSetupData::CommitMachineChanges()
{
    KXSetupCoordinator* setup = Setup();
    if (setup == nullptr)
        return false;
    const KXMachine& page = setup->GetMachinePage();
    return SendSelection("CommitMachineChanges", kSelectionMachine, page.type, page.model, page.machine);
}

bool KXCommitSetupData::CommitImplementChanges()
{
    KXSetupCoordinator* setup = Setup();
    if (setup == nullptr)
        return false;
    const KXImplementSelection& page = setup->GetImplementSelectionPage();
    return SendSelection("CommitImplementChanges", kSelectionImplement, page.type, page.model, page.implement);
}

// ---- Offsets ----

bool KXCommitSetupData::ConstructLateralGPSOffset(CSDRUIEventMessage& message)
{
    KXSetupCoordinator* setup = Setup();
    if (setup == nullptr)
        return false;
    const KXMachineOffsets& page = setup->GetMachineOffsetsPage();
    return PutOffset("ConstructLateralGPSOffset", message.Payload.Entries[0], page.lateral,
                     LateralMember(SourceValue(page.lateral), page.lateralFlag));
}

bool KXCommitSetupData::ConstructInlineGPSOffset(CSDRUIEventMessage& message)
{
    KXSetupCoordinator* setup = Setup();
    if (setup == nullptr)
        return false;
    const KXMachineOffsets& page = setup->GetMachineOffsetsPage();
    bool harvesting = false;
    setup->GetIsHavestingMachine(harvesting);
    const double value = SourceValue(page.inlineOffset);
    // A harvester's receiver is always ahead of its axle.
    std::uint32_t member = kInlineAhead;
    if (!harvesting)
        member = value == 0.0 ? kInlineNone : (page.axleFlag ? kInlineAhead : kInlineBehind);
    return PutOffset("ConstructInlineGPSOffset", message.Payload.Entries[1], page.inlineOffset, member);
}

bool KXCommitSetupData::ConstructNonSteeringAxleToConnectionOffset(CSDRUIEventMessage& message)
{
    KXSetupCoordinator* setup = Setup();
    if (setup == nullptr)
        return false;
    const KXMachineOffsets& page = setup->GetMachineOffsetsPage();
    return PutOffset("ConstructNonSteeringAxleToConnectionOffset", message.Payload.Entries[2], page.axleToConnection,
                     InlineMember(*setup, SourceValue(page.axleToConnection)));
}

bool KXCommitSetupData::ConstructLateralImplementOffsets(CSDRUIEventMessage& message)
{
    KXSetupCoordinator* setup = Setup();
    if (setup == nullptr)
        return false;
    const KXImplementOffsets& page = setup->GetImplementOffsetsPage();
    CSDRUIValueEntry* e = message.Payload.Entries;
    if (!PutOffset("ConstructLateralImplementOffsets", e[0], page.lateral,
                   LateralMember(SourceValue(page.lateral), page.lateralFlag)))
        return false;
    // The rear connection's twin: nothing sideways, in the same unit and side.
    e[4] = e[0];
    e[4].Value = 0.0;
    return true;
}

bool KXCommitSetupData::ConstructInlineImplementOffsets(CSDRUIEventMessage& message)
{
    KXSetupCoordinator* setup = Setup();
    if (setup == nullptr)
        return false;
    const KXImplementOffsets& page = setup->GetImplementOffsetsPage();
    CSDRUIValueEntry* e = message.Payload.Entries;
    if (!PutOffset("ConstructInlineImplementOffsets", e[1], page.inlineOffset,
                   InlineMember(*setup, SourceValue(page.inlineOffset))))
        return false;
    e[5] = e[1];
    e[5].Value = 0.0;
    return true;
}

bool KXCommitSetupData::ConstructFrontImplementOffset(CSDRUIEventMessage& message)
{
    KXSetupCoordinator* setup = Setup();
    if (setup == nullptr)
        return false;
    const KXImplementOffsets& page = setup->GetImplementOffsetsPage();
    return PutOffset("ConstructFrontImplementOffset", message.Payload.Entries[2], page.front,
                     InlineMember(*setup, SourceValue(page.front)));
}

bool KXCommitSetupData::ConstructLengthImplementOffset(CSDRUIEventMessage& message)
{
    KXSetupCoordinator* setup = Setup();
    if (setup == nullptr)
        return false;
    if (!PutNumber(message.Payload.Entries[3], setup->GetImplementOffsetsPage().length)) {
        LogError("ConstructLengthImplementOffset");
        return false;
    }
    return true;
}

bool KXCommitSetupData::CommitMachineOffsetsChanges()
{
    KXSetupCoordinator* setup = Setup();
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    if (setup == nullptr || main == nullptr)
        return false;
    CSDRUIEventMessage message = NewSetupValues(CSDR_UI_EVENT_MACHINE_OFFSETS, 0);
    if (!ConstructNonSteeringAxleToConnectionOffset(message) || !ConstructLateralGPSOffset(message) ||
        !ConstructInlineGPSOffset(message)) {
        LogError("CommitMachineOffsetsChanges");
        return false;
    }
    const KXMachineOffsets& page = setup->GetMachineOffsetsPage();
    bool readA = false, readB = false;
    const std::uint16_t a = Centimetres(page.value4, readA);
    const std::uint16_t b = Centimetres(page.value5, readB);
    KXGuidanceCoordinator& guidance = main->GetGuidanceCoordinator();
    if (guidance.GetQJUDataModel().IsKitPresent()) {
        if (readA)
            guidance.GetQJUDataModel().RequestSettingChange(kQJUSettingA, a);
        if (readB)
            guidance.GetQJUDataModel().RequestSettingChange(kQJUSettingB, b);
    } else if (guidance.GetCompQJDataModel().IsKitPresent()) {
        if (readA)
            guidance.GetCompQJDataModel().RequestSettingChange(kCompQJSettingA, a);
        if (readB)
            guidance.GetCompQJDataModel().RequestSettingChange(kCompQJSettingB, b);
    }
    return SendSetupValues("CommitMachineOffsetsChanges", message);
}

bool KXCommitSetupData::CommitImplementOffsetsChanges()
{
    CSDRUIEventMessage message = NewSetupValues(CSDR_UI_EVENT_IMPLEMENT_OFFSETS, 0);
    if (!ConstructLateralImplementOffsets(message) || !ConstructInlineImplementOffsets(message) ||
        !ConstructLengthImplementOffset(message) || !ConstructFrontImplementOffset(message)) {
        LogError("CommitImplementOffsetsChanges");
        return false;
    }
    return SendSetupValues("CommitImplementOffsetsChanges", message);
}

bool KXCommitSetupData::CommitImplementWidthChanges()
{
    KXSetupCoordinator* setup = Setup();
    if (setup == nullptr)
        return false;
    const KXImplementWidth& page = setup->GetImplementWidthPage();
    CSDRUIEventMessage message = NewSetupValues(CSDR_UI_EVENT_IMPLEMENT_WIDTHS, 0);
    CSDRUIWidthsPayload& widths = message.Payload.Widths;
    const VariableNumber* values[] = {&page.width,        &page.numberOfRows,     &page.rowWidth,
                                      &page.trackSpacing, &page.trackSpacingRows, &page.trackSpacingRowWidth};
    for (std::size_t i = 0; i < std::size(values); ++i) {
        if (!PutNumber(widths.Widths[i], *values[i])) {
            LogError("CommitImplementWidthChanges");
            return false;
        }
    }
    widths.UseRows = page.rowWidthUsed ? 1 : 0;
    widths.PhysicalWidth = widths.Widths[0];
    return SendSetupValues("CommitImplementWidthChanges", message);
}

bool KXCommitSetupData::CommitImplementConnectionTypeChanges()
{
    KXSetupCoordinator* setup = Setup();
    if (setup == nullptr)
        return false;
    return SendDefined("CommitImplementConnectionTypeChanges", kTargetConnectionType,
                       setup->GetMachinePage().connectionType);
}

bool KXCommitSetupData::CommitNonSteeringAxleChange()
{
    KXSetupCoordinator* setup = Setup();
    if (setup == nullptr)
        return false;
    const std::uint32_t member = setup->GetMachineOffsetsPage().axleFlag ? kAxleMember5144 : kAxleMember5143;
    return SendDefined("CommitNonSteeringAxleChange", kTargetNonSteeringAxle, CSDRMakeDefined(kAxleDomain, member));
}

bool KXCommitSetupData::CommitRecordingSourceChanges()
{
    KXSetupCoordinator* setup = Setup();
    if (setup == nullptr)
        return false;
    std::uint32_t source = 0;
    if (!setup->GetRecordingSourcePage().GetSelectedSource(source)) {
        LogError("CommitRecordingSourceChanges");
        return false;
    }
    IPCMessageHeader header{};
    struct {
        IPCMessageHeader Header;
        std::uint32_t Source;
    } message{header, source};
    static_assert(sizeof message == 24);
    static_assert(offsetof(decltype(message), Source) == 20);
    message.Header.MessageType = MT_RECORDING_SOURCE_SELECTION;
    message.Header.MessageLength = sizeof message;
    if (SendToRecordingSource(&message) != 0) {
        LogError("CommitRecordingSourceChanges");
        return false;
    }
    return true;
}

bool KXCommitSetupData::CommitSetupCompleteToISODocBL()
{
    return SendWord("CommitSetupCompleteToISODocBL", kSetupComplete);
}

bool KXCommitSetupData::CommitDocumentationOffToISODocBL()
{
    return SendWord("CommitDocumentationOffToISODocBL", kDocumentationOff);
}
