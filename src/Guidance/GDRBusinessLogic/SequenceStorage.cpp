// The sequence manager's side of the setup data: loading the sequences,
// editing and storing one, and the four boundary associations of the current
// implement.
#include <cmath>
#include <cstring>
#include <string>

#include "BDC/BDC_BoundarySequence.hpp"
#include "BDC/BDC_ImplementAutomationSettings.hpp"
#include "BDC/BDC_ImplementDefinition.hpp"
#include "BDC/BDC_ImplementInterface.hpp"
#include "BDC/BDC_ImplementModel.hpp"
#include "BDC/BDC_SequenceDefinition.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "CSDR/CSDRValues.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GDRBusinessLogic/SequenceFunctions.hpp"
#include "GDRBusinessLogic/SequenceManager.hpp"
#include "GDRBusinessLogic/SequenceManagerLog.hpp"
#include "IPC/IPCMessage.hpp"
#include "NRVUtilities/NumericHelpers.hpp"
#include "NRVUtilities/ScopedRoundToNearest.hpp"
#include "RepresentationSystem/BaseNumber.hpp"
#include "RepresentationSystem/Representation.hpp"

namespace {

// These numbers go out with the values that the writing code hands to CSDRMakeNumber and
// CSDRMakeDefined, so changing one changes what is put into the setup data.
constexpr std::uint32_t kAssociationOffset = 157;
constexpr std::uint32_t kActivationDistance = 158;
constexpr std::uint32_t kSpeed = 159;
constexpr std::uint32_t kGear = 207;
constexpr std::uint32_t kFunctionType = 1019;

// A stored length in mm; 0.0 when the number holds none.
double Millimetres(const VariableNumber& number)
{
    ScopedRoundToNearest nearest;
    double value = 0.0;
    // The finite check comes last because a conversion can succeed and still yield a NaN or an
    // infinity. Callers therefore get a finite length, but cannot tell a missing one from a true
    // 0.0.
    if (!number.IsValid() || number.GetValueInUnit(&value, "mm") != 0 || !std::isfinite(value))
        return 0.0;
    return value;
}

// A length in mm as the setup data keep it: in feet, converted to nearest
// (the task's thread rounds toward zero).
VariableNumber Feet(std::uint32_t representation, double millimetres)
{
    ScopedRoundToNearest nearest;
    VariableNumber inMillimetres = CSDRMakeNumber(representation, "mm", millimetres);
    double feet = 0.0;
    inMillimetres.GetValueInUnit(&feet, "ft");
    return CSDRMakeNumber(representation, "ft", feet);
}

double ConvertSpeed(double value, const char* from, const char* to)
{
    ScopedRoundToNearest nearest;
    BaseNumber number;
    if (number.SetValueWithUnitId(value, from) != 0 || number.SetTargetUnitOfMeasureById(to) != 0)
        return 0.0;
    return number.GetTargetValue();
}

// "a goes first": a is used and b is empty or further on. A NaN offset
// compares as neither, so no order is ever broken by one.
bool GoesFirst(const SequenceFunction& a, const SequenceFunction& b)
{
    // The comparison is strict: with equal offsets neither entry goes first, so SortEntries leaves
    // them in the order they came.
    return a.IsUsed() && (!b.IsUsed() || a.offset < b.offset);
}

bool IsZero(const SequenceTagId& tag)
{
    for (std::uint8_t byte : tag)
        if (byte != 0)
            return false;
    return true;
}

}  // namespace

// Insertion sort that puts the used entries first, by rising offset, and the empty ones behind
// them. Offsets 300, empty, 100 become 100, 300, empty. Code that stops at the first empty entry,
// or reads only the first UsedCount() entries, depends on this order.
void SequenceManager::SortEntries(std::array<SequenceFunction, SEQUENCE_MAX_FUNCTIONS>& entries)
{
    for (std::size_t i = 1; i < entries.size(); ++i) {
        // A copy is needed, because the shifting below overwrites slot i before the entry is put
        // back.
        const SequenceFunction entry = entries[i];
        std::size_t j = i;
        for (; j > 0 && GoesFirst(entry, entries[j - 1]); --j)
            entries[j] = entries[j - 1];
        entries[j] = entry;
    }
}

// Returns the index of the first record with this id, or -1 when none is loaded. The index holds
// only until m_sequences is next changed.
int SequenceManager::FindSequence(const BDC_ERID& tagId) const
{
    for (std::size_t i = 0; i < m_sequences.size(); ++i)
        if (m_sequences[i].TagId() == tagId)
            return static_cast<int>(i);
    return -1;
}

// ---- Loading ----

void SequenceManager::HandleSetupRoot(const IPCMessage& message)
{
    // Stays null when the message is too short, and dynamic_cast turns null into null, so a short
    // message ends in the same branch as a null pointer.
    IPCDataObject* object = nullptr;
    if (message.Size() >= sizeof(IPCDataObjectUpdateMessage))
        std::memcpy(&object, message.Bytes() + offsetof(IPCDataObjectUpdateMessage, DataObject), sizeof object);
    // An object of another type also becomes null here. The member is overwritten either way, so
    // after such a message the null checks in the store and association paths stop any writing.
    m_setupRoot = dynamic_cast<BDC_SetupRoot*>(object);
    if (m_setupRoot == nullptr) {
        DebugHistoryLog(m_log, "Recieved NULL BDC Setup Root Data Object Pointer");
        return;
    }
    DebugHistoryLog(m_log, "Recieved valid BDC Setup Root Data Object Pointer");
    SendSequenceList();
    // Sequences must be loaded before the associations are validated, since ValidateAssociations
    // looks each associated id up in m_sequences.
    LoadAllSequences();
    LoadAssociations();
    ValidateAssociations();
}

// Needs a non-null m_setupRoot, which HandleSetupRoot has checked. The id and name pairs are
// copied out first, so that the name list can be filled and each sequence loaded after the lock is
// released.
void SequenceManager::LoadAllSequences()
{
    m_sequences.clear();
    m_editIndex = 0;
    m_functionIndex = 0;
    std::vector<BDC_NameIDPair> stored;
    {
        BDC_SetupRootLock lock(m_setupRoot);
        m_setupRoot->GetSequenceDefinitionList(stored);
    }
    {
        // Never under the setup root's lock: a page may hold the list's
        // lock and want the setup root's.
        SequenceNameListWriter names(&m_sequenceNames);
        names.Clear();
        for (const BDC_NameIDPair& pair : stored)
            names.Append(pair);
    }
    // No lock is held around this loop: LoadSequence takes the setup root's lock itself for each
    // sequence.
    for (const BDC_NameIDPair& pair : stored)
        LoadSequence(pair.GetID());
}

// Turns one stored definition into a record with offsets in mm and speeds in mm/s, then appends
// and announces it. A definition that cannot be found or is too long returns early, with nothing
// appended or sent.
void SequenceManager::LoadSequence(const BDC_ERID& tagId)
{
    SequenceRecord sequence = SequenceRecord::Empty();
    sequence.SetTagId(tagId);
    {
        BDC_SetupRootLock lock(m_setupRoot);
        BDC_SequenceDefinition* definition = nullptr;
        if (m_setupRoot->GetSequence(tagId, definition) != BDC_SUCCESS || definition == nullptr) {
            DebugHistoryLog(m_log, "Could not find a stored sequence for tag id: 0x%x%x%x%x", SEQUENCE_ID_WORDS(tagId));
            return;
        }
        // A longer one would lose functions here and then on the next store:
        // it stays as the setup data hold it, and is not offered.
        if (definition->GetFunctionCount() > SEQUENCE_MAX_FUNCTIONS) {
            DebugHistoryLog(m_log, "Sequence 0x%x%x%x%x has %u functions, more than a sequence holds: not loaded",
                            SEQUENCE_ID_WORDS(tagId), definition->GetFunctionCount());
            return;
        }
        for (std::uint32_t i = 0; i < definition->GetFunctionCount(); ++i) {
            BDC_SequenceFunction* function = nullptr;
            if (definition->GetFunction(i, function) != BDC_SUCCESS || function == nullptr)
                continue;
            DefinedTypeValue type;
            // Zero stands for both a type that cannot be read and a type member without a matching
            // bit; either way the slot stays empty.
            const std::uint32_t bit =
                function->GetFunctionType(type) == BDC_SUCCESS ? SequenceBitOfTypeMember(CSDRMemberOf(type)) : 0;
            if (bit == 0)
                continue;  // an empty entry
            // The entry keeps its stored index, so skipped ones leave gaps in the array.
            // SortEntries closes them after the loop.
            SequenceFunction& entry = sequence.functions[i];
            entry.functionType = bit;
            VariableNumber value;
            const bool hasValue = function->GetFunctionValue(value) == BDC_SUCCESS;
            if (bit == SEQUENCE_SPEED_FUNCTION) {
                // GetSourceValue gives the number as it was stored, without conversion, so this
                // relies on speeds being stored in mi/h, as WriteSequenceFunctions does.
                entry.speed = hasValue ? ConvertSpeed(value.GetSourceValue(), "mi1hr-1", "mm1sec-1") : 0.0;
            } else if (bit == SEQUENCE_GEAR_FUNCTION) {
                const double gear = hasValue ? RoundDouble(value.GetSourceValue()) : 0.0;
                // Converting a double outside the target's range to an integer is undefined in
                // C++, so the range is tested before the cast. A NaN or a value such as 3e9
                // becomes gear 0.
                entry.gear = std::isfinite(gear) && std::fabs(gear) < 2147483647.0 ? static_cast<std::int32_t>(gear) : 0;
            } else {
                DefinedTypeValue action;
                // Functions other than speed and gear carry an action instead of a number; one
                // without a readable action gets SEQUENCE_NO_VALUE.
                entry.functionValue = function->GetFunctionAction(action) == BDC_SUCCESS
                                          ? SequenceCodeOfValueMember(CSDRMemberOf(action))
                                          : SEQUENCE_NO_VALUE;
            }
            VariableNumber distance;
            // Without a stored distance the entry keeps the offset that SequenceRecord::Empty()
            // gave it.
            if (function->GetActivationDistance(distance) == BDC_SUCCESS)
                entry.offset = Millimetres(distance);
        }
    }
    SortEntries(sequence.functions);
    m_sequences.push_back(sequence);
    SendAddSequence(tagId);
}

// ---- Editing ----

void SequenceManager::SelectSequence(const IPCMessage& message)
{
    if (message.Size() < sizeof(SequenceTagMessage)) {
        DebugHistoryLog(m_log, "Short sequence selection ignored: %u bytes", static_cast<std::uint32_t>(message.Size()));
        return;
    }
    const auto m = message.As<SequenceTagMessage>();
    // CommitSequence later stores under this id, whatever tag the update message carries.
    m_editTagId = SequenceTagToERID(m.TagId);
    // An undefined id asks for a new sequence. An empty record and an unnamed pair are appended
    // together, and the edit index is set to the new record. Nothing reaches the setup data until
    // StoreSequence commits it.
    if (m_editTagId.IsUndefined()) {
        m_sequences.push_back(SequenceRecord::Empty());
        SequenceNameListWriter(&m_sequenceNames).Append(BDC_NameIDPair("", BDC_ERID()));
        m_functionIndex = 0;
        m_editIndex = m_sequences.size() - 1;
        return;
    }
    const int found = FindSequence(m_editTagId);
    if (found >= 0) {
        m_editIndex = static_cast<std::size_t>(found);
        SendUpdateSequence(m_sequences[m_editIndex]);
    }
}

void SequenceManager::CancelNewSequence(const IPCMessage& message)
{
    if (message.Size() < sizeof(SequenceTagMessage)) {
        DebugHistoryLog(m_log, "Short cancel ignored: %u bytes", static_cast<std::uint32_t>(message.Size()));
        return;
    }
    // A zero tag means the edit was of a new sequence, so its placeholder is dropped. With any
    // other tag only the state change is sent.
    if (IsZero(message.As<SequenceTagMessage>().TagId)) {
        DebugHistoryLog(m_log, "User has cancelled edits to a new sequence");
        // Removing the last record relies on SelectSequence having appended the new one at the
        // end. The test is needed because pop_back on an empty vector is undefined. With three
        // stored sequences the new one had index 3; afterwards the size is 3 as well, which
        // CommitSequence treats as no place being edited.
        if (!m_sequences.empty())
            m_sequences.pop_back();
        SequenceNameListWriter(&m_sequenceNames).RemoveLast();
        m_functionIndex = 0;
    }
    SendStateChange(2);
}

void SequenceManager::StoreSequence(const IPCMessage& message)
{
    if (message.Size() < sizeof(SequenceUpdateMessage)) {
        DebugHistoryLog(m_log, "Short sequence update ignored: %u bytes", static_cast<std::uint32_t>(message.Size()));
        return;
    }
    // Works on a copy of the message's record, since sorting and later stamping the id both change
    // it.
    SequenceRecord sequence = message.As<SequenceUpdateMessage>().Sequence;
    SortEntries(sequence.functions);

    // After sorting, the first entry has the smallest offset and the last used one the largest, so
    // these two give the whole span. With one used entry, or none, last stays at the first offset
    // and the span is 0.
    double last = sequence.functions[0].offset;
    for (std::uint32_t i = 1; i < SEQUENCE_MAX_FUNCTIONS; ++i)
        if (sequence.functions[i].IsUsed())
            last = sequence.functions[i].offset;
    // Offsets of -5000, 0 and 20000 give a span of 25000 mm, while -10000 to 25000 gives 35000 mm,
    // beyond the 30480.0 named in the log text.
    const double span = std::fabs(sequence.functions[0].offset - last);
    // A NaN or an infinity would pass the span test and reach the setup file.
    bool finite = true;
    // The span looks only at the two end entries, so a NaN between them would go unnoticed, and
    // speeds do not enter into it at all. Empty entries are skipped because they are not written.
    for (const SequenceFunction& entry : sequence.functions)
        if (entry.IsUsed() && (!std::isfinite(entry.offset) || !std::isfinite(entry.speed)))
            finite = false;
    // Written as a negated <= so that a NaN span, for which each comparison is false, is refused
    // too.
    if (!finite || !(span <= SEQUENCE_MAX_SPAN)) {
        DebugHistoryLog(m_log, "Sequence refused: span %d.%07u exceeds 30480.0 or is not a distance",
                        DoubleIntegerPart(span), DoubleFractionE7(span));
        // The refusal comes before CommitSequence, so neither m_sequences nor the setup data have
        // changed at this point.
        SendSequenceError(sequence.TagId(), 0, 0, 63);
        return;
    }
    if (!CommitSequence(sequence)) {
        DebugHistoryLog(m_log, "SequenceManager NULL BDC pointer, can't store sequence");
        return;
    }
    // Uses m_editTagId and not the message's tag, because a new sequence got its id only during
    // the commit.
    SendAddSequence(m_editTagId);
    // The edit may have added or removed a function that is not approved, which can change the
    // outcome for an association using this sequence.
    ValidateAssociations();
}

// Creates the definition if the sequence is new, puts the record into m_sequences, then writes its
// functions to the setup data. Returns false only when there is no setup root, and then nothing
// has been touched.
bool SequenceManager::CommitSequence(SequenceRecord& sequence)
{
    if (m_setupRoot == nullptr)
        return false;
    if (sequence.TagId().IsUndefined()) {
        // The pages name the new pair; one still unnamed gets the first free
        // "Sequence <n>". The list's lock and the setup root's are taken one
        // after the other, never one inside the other.
        std::optional<std::size_t> pending;
        std::string name;
        {
            SequenceNameListReader names(&m_sequenceNames);
            pending = names.FindPending();
            if (pending)
                name = names.Get(*pending)->GetName();
            // Ends as soon as name is set, so a name given by the pages skips the loop entirely.
            // With "Sequence 1" and "Sequence 3" in the list, n = 1 is taken and n = 2 gives
            // "Sequence 2".
            for (std::uint32_t n = 1; pending && name.empty(); ++n) {
                const std::string candidate = "Sequence " + std::to_string(n);
                bool taken = false;
                for (std::size_t i = 0; i < names.Count() && !taken; ++i)
                    taken = names.Get(i)->GetName() == candidate;
                if (!taken)
                    name = candidate;
            }
        }
        BDC_ERID created;
        bool made = false;
        // A definition is created only for a pending pair; without one, made stays false and
        // m_editTagId keeps its value.
        if (pending) {
            BDC_SetupRootLock lock(m_setupRoot);
            made = m_setupRoot->NewSequenceDefinition(name, created) == BDC_SUCCESS;
        }
        // The list is updated only after the setup root has returned an id, so a failed creation
        // leaves the pair pending.
        if (made) {
            m_editTagId = created;
            SequenceNameListWriter names(&m_sequenceNames);
            names.NamePending(name);
            names.SetID(*pending, created);
        }
        DebugHistoryLog(m_log, "Adding new sequence to BDC, TagId: 0x%x%x%x%x", SEQUENCE_ID_WORDS(m_editTagId));
    }
    // Without a selection first there is no place being edited: the stored
    // sequence joins the list rather than being written past its end.
    if (m_editIndex >= m_sequences.size()) {
        m_sequences.push_back(SequenceRecord::Empty());
        m_editIndex = m_sequences.size() - 1;
    }
    // The record takes the id being edited, which for a new sequence is the one just created. It
    // must be in m_sequences before WriteSequenceFunctions runs, because that reads it from there.
    sequence.SetTagId(m_editTagId);
    m_sequences[m_editIndex] = sequence;

    DebugHistoryLog(m_log, "Sequence Updated: 0x%x%x%x%x", SEQUENCE_ID_WORDS(m_editTagId));
    for (const SequenceFunction& entry : sequence.functions) {
        // Stopping at the first empty entry is enough, since StoreSequence has sorted the used
        // ones to the front.
        if (!entry.IsUsed())
            break;
        if (entry.functionType == SEQUENCE_SPEED_FUNCTION)
            DebugHistoryLog(m_log, "  Type: 0x%x, Speed: %d.%07u, Offset: %d.%07u", entry.functionType,
                            DoubleIntegerPart(entry.speed), DoubleFractionE7(entry.speed),
                            DoubleIntegerPart(entry.offset), DoubleFractionE7(entry.offset));
        else if (entry.functionType == SEQUENCE_GEAR_FUNCTION)
            DebugHistoryLog(m_log, "  Type: 0x%x, Gear: %d, Offset: %d.%07u", entry.functionType, entry.gear,
                            DoubleIntegerPart(entry.offset), DoubleFractionE7(entry.offset));
        else
            DebugHistoryLog(m_log, "  Type: 0x%x, Value: %d, Offset: %d.%07u", entry.functionType,
                            entry.functionValue, DoubleIntegerPart(entry.offset), DoubleFractionE7(entry.offset));
    }
    // Taken here for WriteSequenceFunctions, which takes no lock itself. Both name list locks have
    // been released by now.
    BDC_SetupRootLock lock(m_setupRoot);
    WriteSequenceFunctions(m_editTagId);
    return true;
}

// Rewrites the functions of the definition with this id from the record at m_editIndex. The caller
// holds the setup root's lock and has made sure that the index is valid.
void SequenceManager::WriteSequenceFunctions(const BDC_ERID& tagId)
{
    BDC_SequenceDefinition* definition = nullptr;
    if (m_setupRoot->GetSequence(tagId, definition) != BDC_SUCCESS || definition == nullptr)
        return;
    // The list is rebuilt from nothing, so functions removed in the edit do not survive beside the
    // new ones.
    definition->ClearFunctions();
    const SequenceRecord& sequence = m_sequences[m_editIndex];
    for (std::uint32_t i = 0; i < sequence.UsedCount(); ++i) {
        const SequenceFunction& entry = sequence.functions[i];
        BDC_SequenceFunction function;
        function.SetFunctionType(CSDRMakeDefined(kFunctionType, SequenceTypeMemberOfBit(entry.functionType)));
        if (entry.functionType == SEQUENCE_SPEED_FUNCTION) {
            function.SetFunctionValue(
                CSDRMakeNumber(kSpeed, "mi1hr-1", ConvertSpeed(entry.speed, "mm1sec-1", "mi1hr-1")));
        } else if (entry.functionType == SEQUENCE_GEAR_FUNCTION) {
            function.SetFunctionValue(CSDRMakeNumber(kGear, "ratio", entry.gear));
        } else if (SequenceValueMember value{}; SequenceValueMemberOfCode(entry.functionValue, value)) {
            // A code without a matching member sets no action; the function is still added with
            // its type and distance.
            function.SetFunctionAction(CSDRMakeDefined(value.representation, value.member));
        }
        // Offsets are mm in the record and feet in the setup data: 3048 mm is stored as 10 ft, and
        // LoadSequence converts back.
        function.SetActivationDistance(Feet(kActivationDistance, entry.offset));
        definition->AddFunction(function);
    }
}

// ---- Associations ----

BDC_ImplementDefinition* SequenceManager::FindImplementDefinition(bool create)
{
    BDC_ImplementDefinition* definition = nullptr;
    // A defined implement id wins over the model id, and a failed lookup of it returns null
    // without falling back to the model. Callers hold the setup root's lock and have checked
    // m_setupRoot.
    if (!m_implementId.IsUndefined()) {
        BDC_ImplementInterface* implement = nullptr;
        if (m_setupRoot->GetImplement(m_implementId, implement) != BDC_SUCCESS || implement == nullptr)
            return nullptr;
        // With create false a missing definition stays missing, so loading does not add anything
        // to the setup data. Storing an association passes true.
        if (implement->HasImplementDefinition())
            implement->GetImplementDefinition(definition);
        else if (create)
            implement->CreateImplementDefinition(definition);
    } else if (!m_implementModelId.IsUndefined()) {
        BDC_ImplementModel* model = nullptr;
        if (m_setupRoot->GetImplementModel(m_implementModelId, model) != BDC_SUCCESS || model == nullptr)
            return nullptr;
        if (model->HasImplementDefinition())
            model->GetImplementDefinition(definition);
        else if (create)
            model->CreateImplementDefinition(definition);
    }
    // Still null when neither id is defined, when there is no definition and none was to be
    // created, or when getting one failed.
    return definition;
}

void SequenceManager::LoadAssociations()
{
    // Each association is cleared and sent before the setup data are consulted, so values from the
    // previous implement do not linger when the new one has none. Index and transition are equal
    // from here on.
    for (std::uint32_t i = 0; i < m_associations.size(); ++i) {
        m_associations[i] = SequenceAssociation{};
        m_associations[i].transition = i;
        SendAssociation(m_associations[i]);
    }
    if (m_setupRoot == nullptr)
        return;
    BDC_SetupRootLock lock(m_setupRoot);
    if (!m_implementId.IsUndefined())
        DebugHistoryLog(m_log, "New Implement Name, load associations from BDC");
    else if (!m_implementModelId.IsUndefined())
        DebugHistoryLog(m_log, "Impl. Model and No Name, load associations from BDC");
    if (BDC_ImplementDefinition* definition = FindImplementDefinition(false))
        ReadAssociations(definition);
}

// Fills the associations that the settings hold; the others keep the cleared state
// LoadAssociations gave them. The caller holds the setup root's lock.
void SequenceManager::ReadAssociations(BDC_ImplementDefinition* definition)
{
    BDC_ImplementAutomationSettings* settings = nullptr;
    if (!definition->HasImplementAutomationSettings() ||
        definition->GetImplementAutomationSettings(settings) != BDC_SUCCESS || settings == nullptr)
        return;
    const auto load = [&](std::uint32_t index, const BDC_ERID& id, const VariableNumber& offset) {
        SequenceAssociation& a = m_associations[index];
        a.tagId = SequenceERIDToTag(id);
        a.offset = Millimetres(offset);
        a.transition = index;
        SendAssociation(a);
    };
    BDC_BoundarySequence* block = nullptr;
    // Group 0 is headland with indices 0 (enter) and 1 (exit); group 1 is passable with 2 and 3.
    // WriteAssociation splits the transition number the same way, so the two must change together.
    for (std::uint32_t group = 0; group < 2; ++group) {
        const bool present = group == 0 ? settings->HasHeadlandSequences() : settings->HasPassableSequences();
        if (!present)
            continue;
        if ((group == 0 ? settings->GetHeadlandSequences(block) : settings->GetPassableSequences(block)) !=
                BDC_SUCCESS ||
            block == nullptr)
            continue;
        VariableNumber offset;
        if (block->HasEnterSequence()) {
            block->GetEnterDistance(offset);
            load(group * 2, block->EnterSequenceRef(), offset);
        }
        // Cleared so that an exit whose distance cannot be read does not take over the enter
        // distance.
        offset = VariableNumber();
        if (block->HasExitSequence()) {
            block->GetExitDistance(offset);
            load(group * 2 + 1, block->ExitSequenceRef(), offset);
        }
    }
}

void SequenceManager::SetAssociation(const IPCMessage& message)
{
    if (message.Size() < sizeof(SequenceAssociationMessage)) {
        DebugHistoryLog(m_log, "Short association ignored: %u bytes", static_cast<std::uint32_t>(message.Size()));
        return;
    }
    const SequenceAssociation wanted = message.As<SequenceAssociationMessage>().Association;
    // Refused before anything changes, so that a NaN or an infinity reaches neither m_associations
    // nor the setup data.
    if (!std::isfinite(wanted.offset)) {
        DebugHistoryLog(m_log, "Association refused: transition %u, offset is not a distance", wanted.transition);
        return;
    }
    for (SequenceAssociation& a : m_associations) {
        if (a.transition != wanted.transition)
            continue;
        a.tagId = wanted.tagId;
        a.offset = wanted.offset;
        DebugHistoryLog(m_log, "New association, transition is %u, offset is %d.%07u", a.transition,
                        DoubleIntegerPart(a.offset), DoubleFractionE7(a.offset));
        DebugHistoryLog(m_log, "Associated sequence tagId: 0x%x%x%x%x", SEQUENCE_ID_WORDS(a.TagId()));
        break;
    }
    // Runs before the setup root's lock is taken, and its result does not decide whether the
    // association is stored.
    ValidateAssociations();
    // Without a setup root the change stays in m_associations only.
    if (m_setupRoot == nullptr)
        return;
    BDC_SetupRootLock lock(m_setupRoot);
    if (BDC_ImplementDefinition* definition = FindImplementDefinition(true))
        WriteAssociation(definition, wanted);
}

void SequenceManager::WriteAssociation(BDC_ImplementDefinition* definition, const SequenceAssociation& association)
{
    // Transitions run from 0 to 3. The value comes straight from a message, and a larger one would
    // otherwise be written as a passable association.
    if (association.transition > 3)
        return;
    BDC_ImplementAutomationSettings* settings = nullptr;
    if (!definition->HasImplementAutomationSettings() ||
        definition->GetImplementAutomationSettings(settings) != BDC_SUCCESS || settings == nullptr)
        definition->CreateImplementAutomationSettings(settings);
    if (settings == nullptr)
        return;
    BDC_SequenceDefinition* sequence = nullptr;
    // An id that finds no sequence is not an error here: the association is then written with an
    // undefined reference, which clears the stored one.
    if (m_setupRoot->GetSequence(association.TagId(), sequence) != BDC_SUCCESS)
        sequence = nullptr;
    BDC_BoundarySequence* block = nullptr;
    // Transition 3 is not below 2 and is odd, so it goes to the passable block as its exit;
    // transition 0 is the headland enter.
    const bool headland = association.transition < 2;
    if (headland) {
        if (!settings->HasHeadlandSequences() || settings->GetHeadlandSequences(block) != BDC_SUCCESS)
            settings->CreateHeadlandSequences(block);
    } else if (!settings->HasPassableSequences() || settings->GetPassableSequences(block) != BDC_SUCCESS) {
        settings->CreatePassableSequences(block);
    }
    if (block == nullptr)
        return;
    const VariableNumber offset = Feet(kAssociationOffset, association.offset);
    if (association.transition % 2 == 0) {
        if (sequence != nullptr)
            block->SetEnterSequence(sequence);
        else
            block->SetEnterSequenceRef(BDC_ERID());
        block->SetEnterDistance(offset);
    } else {
        if (sequence != nullptr)
            block->SetExitSequence(sequence);
        else
            block->SetExitSequenceRef(BDC_ERID());
        block->SetExitDistance(offset);
    }
}

// Checks that each associated sequence is loaded and uses approved functions only. State 1 is sent
// first and state 2 only when all pass, so after a failure state 1 is the last one sent.
bool SequenceManager::ValidateAssociations()
{
    SendStateChange(1);
    for (std::uint32_t index = 0; index < m_associations.size(); ++index) {
        const BDC_ERID id = m_associations[index].TagId();
        // An association without a sequence counts as valid.
        if (id.IsUndefined())
            continue;
        const int found = FindSequence(id);
        // An id missing from m_sequences fails as well, which includes a sequence LoadSequence
        // left out for being too long.
        bool valid = found >= 0;
        if (valid) {
            const SequenceRecord& sequence = m_sequences[static_cast<std::size_t>(found)];
            for (std::uint32_t i = 0; i < sequence.UsedCount(); ++i) {
                const std::uint32_t bit = sequence.functions[i].functionType;
                // Each bit of the type must be in the approved mask. With a mask of 0x5, type 0x4
                // passes, while 0x2 gives 0 and fails. The loop goes on after a failure so that
                // each unapproved function is logged.
                if ((bit & m_approvedFunctions) != bit) {
                    DebugHistoryLog(m_log, "Function Type 0x%x is not valid", bit);
                    valid = false;
                }
            }
        }
        if (!valid) {
            DebugHistoryLog(m_log, " Sequence with invalid function is at index %d", index);
            return false;
        }
    }
    SendStateChange(2);
    DebugHistoryLog(m_log, "All sequence associations are valid");
    return true;
}
