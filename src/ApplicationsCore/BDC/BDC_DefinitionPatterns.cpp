/*
 * Fills machine and implement definitions from a setup file, one XML element per call. The
 * loader's path table is turned once into a lookup from pattern id to a target: the class of the
 * owning entity and a table row holding an action. For an element, the owner is found by the ERID
 * on an ancestor, its definition is fetched or created, and the row's action stores the value.
 * Nothing is remembered here between calls. Actions find their block through the definition again,
 * so a settings element has to be read before its children.
 */
#include "BDC/BDC_DefinitionPatterns.hpp"

#include <array>
#include <cstring>
#include <string_view>

#include "BDC/BDC_Implement.hpp"
#include "BDC/BDC_ImplementModel.hpp"
#include "BDC/BDC_Machine.hpp"
#include "BDC/BDC_MachineModel.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLLoaderPathTable.hpp"
#include "BDC/BDC_XMLLoaderUtility.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "QBXMLUtilities/XMLPatternNode.hpp"

namespace {

// One definition element being read. Texts with the pattern's name go to the
// debug console; Fail also abandons the load.
struct Step {
    const XMLPatternNode* element;
    BDC_XMLLoadContext& context;
    // Handed on untouched to AbortLoad and Reject; nothing here reads or sets it.
    std::int32_t* stop;
    const char* pattern;
    // True when the owner is a model rather than a machine or implement. Only the two settings
    // actions look at it, to choose between Reject and Fail.
    bool modelLevel;

    // Returns to its caller like any other call, so whoever uses it must still leave by itself,
    // usually with null or false.
    void Fail(const char* reason) const
    {
        DebugPrintf("XML Loader: %s - Setup.fds file not loaded: %s", pattern, reason);
        BDC_XMLLoader::AbortLoad(context.root, stop);
    }
    // Logs only. The load goes on, which is what sets it apart from Fail.
    void Note(const char* text) const { DebugPrintf("XML Loader: %s - %s", pattern, text); }
    bool Read(VariableNumber& value) const
    {
        if (ReadVariableNumber(element, value) == 0)
            return true;
        Fail("Invalid Variable Number Value \n");
        return false;
    }
    // The failure text can be replaced by the caller, as ReadHitchType does; Apply takes the
    // default.
    bool Read(DefinedTypeValue& value, const char* failure = "Invalid Defined Type Value \n") const
    {
        if (ReadDefinedTypeValue(element, value) == 0)
            return true;
        Fail(failure);
        return false;
    }
    // The value read into the block through the setter; nothing without a
    // block. The setter's refusal of a value that does not count is silent.
    template <class Block, class Value>
    void Apply(Block* block, OperationResult (Block::*set)(const Value&)) const
    {
        // The lookup that gave null has already reported what it wanted to report. The element's
        // text is not read in this case, so a malformed value under a missing block raises no
        // message of its own.
        if (block == nullptr)
            return;
        // The type comes from the setter's parameter and thereby picks the Read overload: a setter
        // taking a VariableNumber reads a number, one taking a DefinedTypeValue reads a defined
        // type.
        Value value;
        if (Read(value))
            (block->*set)(value);
    }
};

// --- Owner lookup: the owner's definition, made present on first use ---

void DefinitionOf(BDC_MachineModel& owner, BDC_MachineDefinition*& definition)
{
    // The results of both calls are ignored. If neither sets the reference, the null that
    // FindDefinition started with reaches the action, and each action or its lookup helper tests
    // for that.
    if (owner.HasMachineDefinition())
        owner.GetMachineDefinition(definition);
    else
        owner.CreateMachineDefinition(definition);
}

// The four overloads share a name so that FindDefinition can be written once for each kind of
// owner.
void DefinitionOf(BDC_Machine& owner, BDC_MachineDefinition*& definition)
{
    if (owner.HasMachineDefinition())
        owner.GetMachineDefinition(definition);
    else
        owner.CreateMachineDefinition(definition);
}

void DefinitionOf(BDC_ImplementModel& owner, BDC_ImplementDefinition*& definition)
{
    if (owner.HasImplementDefinition())
        owner.GetImplementDefinition(definition);
    else
        owner.CreateImplementDefinition(definition);
}

void DefinitionOf(BDC_Implement& owner, BDC_ImplementDefinition*& definition)
{
    if (owner.HasImplementDefinition())
        owner.GetImplementDefinition(definition);
    else
        owner.CreateImplementDefinition(definition);
}

// The owner "depth" levels up must be of class Owner; null (the load
// abandoned) otherwise.
template <class Owner, class Definition>
Definition* FindDefinition(const Step& step, int depth, const char* notFound)
{
    // Depth counts levels from the element up to the owner. For
    // "MachineModel/MachineDefinition/MachineSettings/dtHitchType" one level up is
    // MachineSettings, two is MachineDefinition and three is the MachineModel, hence the 3 in that
    // row.
    const XMLPatternNode* ancestor = nullptr;
    if (GetAncestor(step.element, depth, ancestor) != BDC_SUCCESS) {
        step.Fail("Parent Node Not Found \n");
        return nullptr;
    }
    BDC_ERID erid;
    // An ERID that cannot be read, an unknown one and one that names an entity of another class
    // all end as null here, and so share the single "not found" message.
    Owner* owner = ReadERID(ancestor, erid) == BDC_ERIDText::Read
                       ? dynamic_cast<Owner*>(step.context.root->FindEntity(erid))
                       : nullptr;
    if (owner == nullptr) {
        step.Fail(notFound);
        return nullptr;
    }
    Definition* definition = nullptr;
    // Runs for child elements too, so the definition exists after any of its elements has found
    // its owner. The settings blocks inside it are not made here but by their own actions.
    DefinitionOf(*owner, definition);
    return definition;
}

// --- Machine definitions ---

using MachineAction = void (*)(const Step&, BDC_MachineDefinition*);

// A missing definition abandons the load, but missing settings are only noted: the machine
// elements below them are then skipped and reading continues. The implement counterpart fails in
// both cases.
BDC_MachineSettings* MachineSettings(const Step& step, BDC_MachineDefinition* definition)
{
    if (definition == nullptr) {
        step.Fail("Bad Machine Definition Pointer \n");
        return nullptr;
    }
    BDC_MachineSettings* settings = nullptr;
    if (definition->GetMachineSettings(settings) != BDC_SUCCESS) {
        step.Note("BDC Returned Invalid Machine Settings Pointer \n");
        return nullptr;
    }
    return settings;
}

// Adds no message when the offsets are missing; whatever is reported comes from MachineSettings.
BDC_MachineOffsets* MachineOffsets(const Step& step, BDC_MachineDefinition* definition)
{
    BDC_MachineSettings* settings = MachineSettings(step, definition);
    BDC_MachineOffsets* offsets = nullptr;
    if (settings != nullptr)
        settings->GetOffsets(offsets);
    return offsets;
}

// The entry the last "ConnectionDistance" appended; null (and nothing said)
// when there is none.
BDC_ConnectionDistance* LastConnection(const Step& step, BDC_MachineDefinition* definition)
{
    BDC_MachineOffsets* offsets = MachineOffsets(step, definition);
    BDC_ConnectionDistance* entry = nullptr;
    // The count is tested first because the index is count minus one: with three entries the last
    // is index 2, and with none the unguarded index would fall outside the list.
    if (offsets != nullptr && offsets->GetConnectionDistanceCount() > 0)
        offsets->GetConnectionDistance(offsets->GetConnectionDistanceCount() - 1, entry);
    return entry;
}

// Follows the same split as MachineSettings: no definition is a failure, no automation block is
// only a note.
BDC_MachineAutomationSettings* MachineAutomation(const Step& step, BDC_MachineDefinition* definition)
{
    if (definition == nullptr) {
        step.Fail("Invalid Machine Definition Pointer \n");
        return nullptr;
    }
    BDC_MachineAutomationSettings* settings = nullptr;
    if (definition->GetMachineAutomationSettings(settings) != BDC_SUCCESS) {
        step.Note("BDC Returned Invalid Machine AutomationSettings Pointer \n");
        return nullptr;
    }
    return settings;
}

// The owner lookup has already made the definition present, so all that is left for the definition
// element itself is to catch a null.
void ReadMachineDefinition(const Step& step, BDC_MachineDefinition* definition)
{
    if (definition == nullptr)
        step.Fail("Bad Machine Definition Pointer \n");
}

void ReadMachineSettings(const Step& step, BDC_MachineDefinition* definition)
{
    if (definition == nullptr) {
        // A null definition usually means FindDefinition has already failed this step, so this is
        // a further report. Models go through Reject with a fixed pattern name, individual
        // machines through Fail with the step's own.
        if (step.modelLevel)
            BDC_XMLLoader::Reject(step.context, step.stop, "XML_PATTERN_MA_MACHINESETTINGS",
                                  "Referenced Machine Model Not Found in BDC \n");
        else
            step.Fail("Bad Machine Definition Pointer \n");
        return;
    }
    BDC_MachineSettings* settings = nullptr;
    // The returned pointer is not needed. The call matters because later child elements only fetch
    // this block and never create it.
    definition->CreateMachineSettings(settings);
}

void ReadHitchType(const Step& step, BDC_MachineDefinition* definition)
{
    if (definition == nullptr) {
        step.Fail("Bad Machine Definition Pointer \n");
        return;
    }
    DefinedTypeValue hitch;
    // The value is read before the settings are looked up, the reverse of Apply. A malformed hitch
    // type therefore fails the load even when there are no settings to put it in.
    if (!step.Read(hitch, "Invalid DefinedTypeValue \n"))
        return;
    if (BDC_MachineSettings* settings = MachineSettings(step, definition))
        settings->SetHitchType(hitch);
}

// Appends an entry without reading anything from the element. The offset and connection type
// arrive as separate child elements and go to whichever entry is last, so each child must be read
// before the next ConnectionDistance begins.
void ReadConnectionDistance(const Step& step, BDC_MachineDefinition* definition)
{
    BDC_MachineOffsets* offsets = MachineOffsets(step, definition);
    if (offsets != nullptr && offsets->AddConnectionDistance() != BDC_SUCCESS)
        step.Note("BDC Unable to Add Connection Distance Offset \n");
}

void ReadMachineAutomation(const Step& step, BDC_MachineDefinition* definition)
{
    if (definition == nullptr) {
        step.Fail("Invalid Machine Definition Pointer \n");
        return;
    }
    BDC_MachineAutomationSettings* settings = nullptr;
    // The block is created before the attribute is checked, so it is already there when a missing
    // "turnSensitivity" abandons the load.
    definition->CreateMachineAutomationSettings(settings);
    const char* sensitivity = BDC_AttributeText(step.element, "turnSensitivity");
    if (sensitivity == nullptr) {
        step.Fail("Turn Sensitivity Attribute Not Found \n");
        return;
    }
    settings->SetTurnSensitivity(static_cast<std::uint8_t>(BDC_ParseDecimal(sensitivity)));
}

template <class Definition>
struct Row {
    // What follows the definition's own path, with its leading slash; empty for the definition
    // element itself.
    const char* suffix;
    // Levels from the element up to the entity with the ERID. It is one more than the number of
    // slashes in the suffix: "/MachineSettings/Offsets/vrReceiverOffset" has three, so 4. A wrong
    // depth makes the lookup read the ERID of the wrong ancestor.
    int depth;
    // Also called with a null definition, so every action has to cope with one, directly or
    // through its lookup helper.
    void (*act)(const Step&, Definition*);
};

// Serves machine models and single machines alike, since suffixes start below the definition. The
// order of rows does not matter because no suffix occurs twice.
const Row<BDC_MachineDefinition> kMachineRows[] = {
    {"", 1, &ReadMachineDefinition},
    {"/MachineSettings", 2, &ReadMachineSettings},
    {"/MachineSettings/dtHitchType", 3, &ReadHitchType},
    {"/MachineSettings/Offsets/vrReceiverOffset", 4,
     [](const Step& s, BDC_MachineDefinition* d) {
         s.Apply(MachineOffsets(s, d), &BDC_MachineOffsets::SetReceiverOffset);
     }},
    {"/MachineSettings/Offsets/vrGPSToNonSteeringAxleOffset", 4,
     [](const Step& s, BDC_MachineDefinition* d) {
         s.Apply(MachineOffsets(s, d), &BDC_MachineOffsets::SetGPSToNonSteeringAxleOffset);
     }},
    {"/MachineSettings/Offsets/ConnectionDistance", 4, &ReadConnectionDistance},
    {"/MachineSettings/Offsets/ConnectionDistance/vrNonSteeringAxleToConnectionOffset", 5,
     [](const Step& s, BDC_MachineDefinition* d) { s.Apply(LastConnection(s, d), &BDC_ConnectionDistance::SetOffset); }},
    {"/MachineSettings/Offsets/ConnectionDistance/ConnectionType", 5,
     [](const Step& s, BDC_MachineDefinition* d) {
         // Goes to the entry appended last, like the offset in the row before; without an entry
         // the value is dropped silently.
         s.Apply(LastConnection(s, d), &BDC_ConnectionDistance::SetConnectionType);
     }},
    {"/MachineSettings/Offsets/dtNonSteeringAxleLocation", 4,
     [](const Step& s, BDC_MachineDefinition* d) {
         s.Apply(MachineOffsets(s, d), &BDC_MachineOffsets::SetNonSteeringAxleLocation);
     }},
    {"/MachineSettings/Offsets/vrMachineReceiverVerticalOffset", 4,
     [](const Step& s, BDC_MachineDefinition* d) {
         s.Apply(MachineOffsets(s, d), &BDC_MachineOffsets::SetMachineReceiverVerticalOffset);
     }},
    // Models were once written with the automation settings under this name.
    {"/MissionAutomationSettings", 2, &ReadMachineAutomation},
    {"/MissionAutomationSettings/vrTurnRadius", 3,
     [](const Step& s, BDC_MachineDefinition* d) {
         // Reaches the same automation block as the row under "MachineAutomationSettings", so
         // users of the definition see no difference between the two names.
         s.Apply(MachineAutomation(s, d), &BDC_MachineAutomationSettings::SetTurnRadius);
     }},
    {"/MachineAutomationSettings", 2, &ReadMachineAutomation},
    {"/MachineAutomationSettings/vrTurnRadius", 3,
     [](const Step& s, BDC_MachineDefinition* d) {
         s.Apply(MachineAutomation(s, d), &BDC_MachineAutomationSettings::SetTurnRadius);
     }},
};

// --- Implement definitions ---

BDC_ImplementSettings* ImplementSettings(const Step& step, BDC_ImplementDefinition* definition)
{
    // Unlike on the machine side, an implement without settings abandons the load, so
    // "ImplementSettings" must be read before anything below it.
    if (definition == nullptr) {
        step.Fail("Bad Implement Definition Pointer \n");
        return nullptr;
    }
    BDC_ImplementSettings* settings = nullptr;
    if (definition->GetImplementSettings(settings) != BDC_SUCCESS) {
        step.Fail("Bad Implement Settings Pointer \n");
        return nullptr;
    }
    return settings;
}

BDC_ImplementAutomationSettings* ImplementAutomation(const Step& step, BDC_ImplementDefinition* definition)
{
    if (definition == nullptr) {
        step.Fail("Bad Implement Definition Pointer \n");
        return nullptr;
    }
    BDC_ImplementAutomationSettings* settings = nullptr;
    if (definition->GetImplementAutomationSettings(settings) != BDC_SUCCESS) {
        // The text is the same as in ImplementSettings; only the pattern name in front of it tells
        // which block was missing.
        step.Fail("Bad Implement Settings Pointer \n");
        return nullptr;
    }
    return settings;
}

BDC_WidthSetting* ImplementWidth(const Step& step, BDC_ImplementDefinition* definition)
{
    BDC_ImplementSettings* settings = ImplementSettings(step, definition);
    BDC_WidthSetting* width = nullptr;
    // Stays null without a message of its own when the settings give no width; Apply and
    // ReadWidthElement then do nothing.
    if (settings != nullptr)
        settings->GetImplementWidth(width);
    return width;
}

BDC_WidthSetting* TrackSpacing(const Step& step, BDC_ImplementDefinition* definition)
{
    BDC_ImplementSettings* settings = ImplementSettings(step, definition);
    BDC_WidthSetting* spacing = nullptr;
    if (settings != nullptr)
        settings->GetTrackSpacing(spacing);
    return spacing;
}

BDC_ImplementOffsets* ImplementOffsets(const Step& step, BDC_ImplementDefinition* definition)
{
    BDC_ImplementSettings* settings = ImplementSettings(step, definition);
    BDC_ImplementOffsets* offsets = nullptr;
    if (settings != nullptr)
        settings->GetOffsets(offsets);
    return offsets;
}

// Only fetches the point, whereas the receiver and rear connection points are created when absent.
BDC_OffsetPoint* ControlPoint(const Step& step, BDC_ImplementDefinition* definition)
{
    BDC_ImplementOffsets* offsets = ImplementOffsets(step, definition);
    BDC_OffsetPoint* point = nullptr;
    if (offsets != nullptr)
        offsets->GetControlPoint(point);
    return point;
}

BDC_OffsetPoint* ReceiverPoint(const Step& step, BDC_ImplementDefinition* definition)
{
    BDC_ImplementOffsets* offsets = ImplementOffsets(step, definition);
    BDC_OffsetPoint* point = nullptr;
    // The table has no row for the "ReceiverPoint" element itself, so whichever child is read
    // first creates the point and the later ones find it. Without offsets both branches are passed
    // over and null is returned.
    if (offsets != nullptr && !offsets->HasReceiverPoint())
        offsets->CreateReceiverPoint(point);
    else if (offsets != nullptr)
        offsets->GetReceiverPoint(point);
    return point;
}

BDC_OffsetPoint* RearConnectionPoint(const Step& step, BDC_ImplementDefinition* definition)
{
    BDC_ImplementOffsets* offsets = ImplementOffsets(step, definition);
    BDC_OffsetPoint* point = nullptr;
    // Created on demand for the same reason as the receiver point: only the children of
    // "RearConnectionPointOffset" have rows.
    if (offsets != nullptr && !offsets->HasRearConnectionPoint())
        offsets->CreateRearConnectionPoint(point);
    else if (offsets != nullptr)
        offsets->GetRearConnectionPoint(point);
    return point;
}

// The Headland or Passable block, made present when it is not yet.
template <bool Headland>
BDC_BoundarySequence* BoundaryBlock(const Step& step, BDC_ImplementDefinition* definition)
{
    BDC_ImplementAutomationSettings* settings = ImplementAutomation(step, definition);
    if (settings == nullptr)
        return nullptr;
    BDC_BoundarySequence* block = nullptr;
    // No row exists for "BoundarySequences", "Headland" or "Passable", so the first sequence
    // element below one of them has to create the block. Later ones must get the existing block,
    // or they would not add to what is already stored.
    if (Headland)
        settings->HasHeadlandSequences() ? settings->GetHeadlandSequences(block)
                                         : settings->CreateHeadlandSequences(block);
    else
        settings->HasPassableSequences() ? settings->GetPassableSequences(block)
                                         : settings->CreatePassableSequences(block);
    // Covers both a failed fetch and a failed creation that leave the pointer null. Missing
    // automation settings were reported earlier and have already returned.
    if (block == nullptr)
        step.Fail("Bad BoundarySequence Pointer \n");
    return block;
}

// The two flags select the block and the side of it: <false, true> stores the enter reference of
// the passable block.
template <bool Headland, bool Enter>
void ReadSequenceRef(const Step& step, BDC_ImplementDefinition* definition)
{
    BDC_BoundarySequence* block = BoundaryBlock<Headland>(step, definition);
    if (block == nullptr)
        return;
    BDC_ERID erid;
    // By now the block has been made present, so a reference that cannot be read leaves it in the
    // definition while the load is abandoned.
    if (!ReadERIDRef(step.element, erid)) {
        step.Fail("Bad Attribute Pointer \n");
        return;
    }
    if (Enter)
        block->SetEnterSequenceRef(erid);
    else
        block->SetExitSequenceRef(erid);
}

template <bool Headland, bool Enter>
void ReadSequenceDistance(const Step& step, BDC_ImplementDefinition* definition)
{
    // Both setters have the same signature, so the choice yields one member pointer and Apply
    // handles the null block and the reading. <true, false> thus writes the exit distance of the
    // headland block.
    step.Apply(BoundaryBlock<Headland>(step, definition),
               Enter ? &BDC_BoundarySequence::SetEnterDistance : &BDC_BoundarySequence::SetExitDistance);
}

void ReadImplementDefinition(const Step& step, BDC_ImplementDefinition* definition)
{
    if (definition == nullptr)
        step.Fail("Bad Implement Definition Pointer \n");
}

void ReadImplementSettings(const Step& step, BDC_ImplementDefinition* definition)
{
    if (definition == nullptr) {
        // The same choice as for machine settings: a model is rejected under a fixed pattern name,
        // a single implement fails under the step's own.
        if (step.modelLevel)
            BDC_XMLLoader::Reject(step.context, step.stop, "XML_PATTERN_MA_IMPLEMENTSETTINGS",
                                  "Referenced Implement Model Not Found in BDC \n");
        else
            step.Fail("Bad Implement Definition Pointer \n");
        return;
    }
    BDC_ImplementSettings* settings = nullptr;
    // Must happen before any width, spacing or offset element is read, because their lookups fail
    // the load when this block is absent.
    definition->CreateImplementSettings(settings);
}

// The zero values a width element starts from before its children.
struct WidthZeros {
    // The tables fill this struct by position, so the order of the fields matters. {20, 88, 97}
    // gives 20 to the distance, 88 to the row width and 97 to the rows.
    std::uint32_t distance;
    std::uint32_t rowWidth;
    std::uint32_t rows;
};

void ReadWidthElement(const Step& step, BDC_WidthSetting* width, const WidthZeros& zeros)
{
    if (width == nullptr)
        return;
    const char* useRows = BDC_AttributeText(step.element, "useRows");
    // Checked before anything is written, so a width element without "useRows" leaves the setting
    // as it was.
    if (useRows == nullptr) {
        step.Fail("Use Rows Attribute Not Found \n");
        return;
    }
    VariableNumber distance, rowWidth, rows;
    BDC_ZeroValue(distance, zeros.distance, "ft");
    BDC_ZeroValue(rowWidth, zeros.rowWidth, "in");
    BDC_ZeroValue(rows, zeros.rows, "row");
    // These zeros replace whatever the setting held, and the child elements then overwrite them
    // one by one. Run after the children, this would wipe out their values; a child that is absent
    // leaves its zero in place.
    width->SetDistance(distance);
    // Takes the rows first and the row width second, the opposite of their order in WidthZeros.
    width->SetRowDistance(rows, rowWidth);
    width->SetUseRows(ParseBoolean(useRows));
}

void ReadImplementAutomation(const Step& step, BDC_ImplementDefinition* definition)
{
    if (definition == nullptr) {
        step.Fail("Bad Implement Definition Pointer \n");
        return;
    }
    BDC_ImplementAutomationSettings* settings = nullptr;
    definition->CreateImplementAutomationSettings(settings);
    // Optional, unlike "turnSensitivity" on the machine side: without the attribute the freshly
    // created block keeps its own value and nothing is reported.
    if (const char* tracks = BDC_AttributeText(step.element, "numberOfSkippedTracks"))
        settings->SetNumberOfSkippedTracks(static_cast<std::uint8_t>(BDC_ParseDecimal(tracks)));
}

using ImplementRow = Row<BDC_ImplementDefinition>;

// Shared by implement models and single implements. The depth follows the same slash rule as in
// the machine table, and rows may stand in any order.
const ImplementRow kImplementRows[] = {
    {"", 1, &ReadImplementDefinition},
    {"/ImplementSettings", 2, &ReadImplementSettings},
    {"/ImplementSettings/ImplementWidth", 3,
     [](const Step& s, BDC_ImplementDefinition* d) { ReadWidthElement(s, ImplementWidth(s, d), {20, 88, 97}); }},
    {"/ImplementSettings/ImplementWidth/vrDistance", 4,
     [](const Step& s, BDC_ImplementDefinition* d) { s.Apply(ImplementWidth(s, d), &BDC_WidthSetting::SetDistance); }},
    {"/ImplementSettings/ImplementWidth/RowDistance/vrNumberOfRows", 5,
     [](const Step& s, BDC_ImplementDefinition* d) {
         // Changes only the number of rows; the row width has its own element and setter, so the
         // two can arrive in either order.
         s.Apply(ImplementWidth(s, d), &BDC_WidthSetting::SetNumberOfRows);
     }},
    {"/ImplementSettings/ImplementWidth/RowDistance/vrRowWidth", 5,
     [](const Step& s, BDC_ImplementDefinition* d) { s.Apply(ImplementWidth(s, d), &BDC_WidthSetting::SetRowWidth); }},
    {"/ImplementSettings/TrackSpacing", 3,
     [](const Step& s, BDC_ImplementDefinition* d) { ReadWidthElement(s, TrackSpacing(s, d), {21, 144, 96}); }},
    {"/ImplementSettings/TrackSpacing/vrDistance", 4,
     [](const Step& s, BDC_ImplementDefinition* d) { s.Apply(TrackSpacing(s, d), &BDC_WidthSetting::SetDistance); }},
    {"/ImplementSettings/TrackSpacing/RowDistance/vrNumberOfRows", 5,
     [](const Step& s, BDC_ImplementDefinition* d) { s.Apply(TrackSpacing(s, d), &BDC_WidthSetting::SetNumberOfRows); }},
    {"/ImplementSettings/TrackSpacing/RowDistance/vrRowWidth", 5,
     [](const Step& s, BDC_ImplementDefinition* d) { s.Apply(TrackSpacing(s, d), &BDC_WidthSetting::SetRowWidth); }},
    {"/ImplementSettings/Offsets/vrImplementLength", 4,
     [](const Step& s, BDC_ImplementDefinition* d) {
         s.Apply(ImplementOffsets(s, d), &BDC_ImplementOffsets::SetImplementLength);
     }},
    {"/ImplementSettings/Offsets/ControlPoint/vrLateralOffset", 5,
     [](const Step& s, BDC_ImplementDefinition* d) { s.Apply(ControlPoint(s, d), &BDC_OffsetPoint::SetLateralOffset); }},
    {"/ImplementSettings/Offsets/ControlPoint/vrInlineOffset", 5,
     [](const Step& s, BDC_ImplementDefinition* d) { s.Apply(ControlPoint(s, d), &BDC_OffsetPoint::SetInlineOffset); }},
    {"/ImplementSettings/Offsets/vrImplementFrontOffset", 4,
     [](const Step& s, BDC_ImplementDefinition* d) {
         s.Apply(ImplementOffsets(s, d), &BDC_ImplementOffsets::SetImplementFrontOffset);
     }},
    {"/ImplementSettings/Offsets/ReceiverPoint/vrLateralOffset", 5,
     [](const Step& s, BDC_ImplementDefinition* d) { s.Apply(ReceiverPoint(s, d), &BDC_OffsetPoint::SetLateralOffset); }},
    {"/ImplementSettings/Offsets/ReceiverPoint/vrInlineOffset", 5,
     [](const Step& s, BDC_ImplementDefinition* d) { s.Apply(ReceiverPoint(s, d), &BDC_OffsetPoint::SetInlineOffset); }},
    {"/ImplementSettings/Offsets/ReceiverPoint/vrImplementVerticalReceiverToCuttingEdgeOffset", 5,
     [](const Step& s, BDC_ImplementDefinition* d) {
         // Called for its side effect: the value is stored in the offsets, but its element lies
         // under "ReceiverPoint", so the point is made present as well. A null also stops the
         // second lookup, which would report the same missing settings again.
         if (ReceiverPoint(s, d) != nullptr)
             s.Apply(ImplementOffsets(s, d), &BDC_ImplementOffsets::SetVerticalReceiverToCuttingEdgeOffset);
     }},
    {"/ImplementSettings/Offsets/vrImplementVerticalCuttingEdgeToGroundOffset", 4,
     [](const Step& s, BDC_ImplementDefinition* d) {
         // Sits directly under "Offsets", so no receiver point is created for it.
         s.Apply(ImplementOffsets(s, d), &BDC_ImplementOffsets::SetVerticalCuttingEdgeToGroundOffset);
     }},
    {"/ImplementSettings/Offsets/RearConnectionPointOffset/vrLateralOffset", 5,
     [](const Step& s, BDC_ImplementDefinition* d) {
         s.Apply(RearConnectionPoint(s, d), &BDC_OffsetPoint::SetLateralOffset);
     }},
    {"/ImplementSettings/Offsets/RearConnectionPointOffset/vrInlineOffset", 5,
     [](const Step& s, BDC_ImplementDefinition* d) {
         s.Apply(RearConnectionPoint(s, d), &BDC_OffsetPoint::SetInlineOffset);
     }},
    {"/ImplementSettings/vrPhysicalImplementWidth", 3,
     [](const Step& s, BDC_ImplementDefinition* d) {
         // Belongs to the settings block itself and is independent of the "ImplementWidth" element
         // and its zeros.
         s.Apply(ImplementSettings(s, d), &BDC_ImplementSettings::SetPhysicalImplementWidth);
     }},
    {"/ImplementAutomationSettings", 2, &ReadImplementAutomation},
    {"/ImplementAutomationSettings/dtSkipPattern", 3,
     [](const Step& s, BDC_ImplementDefinition* d) {
         s.Apply(ImplementAutomation(s, d), &BDC_ImplementAutomationSettings::SetSkipPattern);
     }},
    {"/ImplementAutomationSettings/vrTurnRadius", 3,
     [](const Step& s, BDC_ImplementDefinition* d) {
         s.Apply(ImplementAutomation(s, d), &BDC_ImplementAutomationSettings::SetTurnRadius);
     }},
    {"/ImplementAutomationSettings/dtHeadlandCoverageSetting", 3,
     [](const Step& s, BDC_ImplementDefinition* d) {
         s.Apply(ImplementAutomation(s, d), &BDC_ImplementAutomationSettings::SetHeadlandCoverageSetting);
     }},
    {"/ImplementAutomationSettings/dtPassableCoverageSetting", 3,
     [](const Step& s, BDC_ImplementDefinition* d) {
         s.Apply(ImplementAutomation(s, d), &BDC_ImplementAutomationSettings::SetPassableCoverageSetting);
     }},
    {"/ImplementAutomationSettings/vrEndTurnOffset", 3,
     [](const Step& s, BDC_ImplementDefinition* d) {
         s.Apply(ImplementAutomation(s, d), &BDC_ImplementAutomationSettings::SetEndTurnOffset);
     }},
    {"/ImplementAutomationSettings/BoundarySequences/Headland/EnterSequenceRef", 5, &ReadSequenceRef<true, true>},
    {"/ImplementAutomationSettings/BoundarySequences/Headland/vrEnterSequenceDistanceOffset", 5,
     &ReadSequenceDistance<true, true>},
    {"/ImplementAutomationSettings/BoundarySequences/Headland/ExitSequenceRef", 5, &ReadSequenceRef<true, false>},
    {"/ImplementAutomationSettings/BoundarySequences/Headland/vrExitSequenceDistanceOffset", 5,
     &ReadSequenceDistance<true, false>},
    {"/ImplementAutomationSettings/BoundarySequences/Passable/EnterSequenceRef", 5, &ReadSequenceRef<false, true>},
    {"/ImplementAutomationSettings/BoundarySequences/Passable/vrEnterSequenceDistanceOffset", 5,
     &ReadSequenceDistance<false, true>},
    {"/ImplementAutomationSettings/BoundarySequences/Passable/ExitSequenceRef", 5, &ReadSequenceRef<false, false>},
    {"/ImplementAutomationSettings/BoundarySequences/Passable/vrExitSequenceDistanceOffset", 5,
     &ReadSequenceDistance<false, false>},
};

// The four places a definition is read at, each with its owner lookup.
enum class Owner : std::uint8_t { None, MachineModel, Machine, ImplementModel, Implement };

struct Place {
    // The full path down to and including the definition element, without a trailing slash.
    const char* prefix;
    Owner owner;
};

// No prefix here is the beginning of another, so at most one place can match a path and their
// order is free.
constexpr Place kPlaces[] = {
    {"SetupFile/Setup/MachineModel/MachineDefinition", Owner::MachineModel},
    {"SetupFile/Setup/Equipment/Machine/MachineDefinition", Owner::Machine},
    {"SetupFile/Setup/ImplementModel/ImplementDefinition", Owner::ImplementModel},
    {"SetupFile/Setup/Equipment/Implement/ImplementDefinition", Owner::Implement},
};

// Needs an exact match, so an element below a known one but without a row of its own gives null.
template <class Definition, std::size_t N>
const Row<Definition>* FindRow(const Row<Definition> (&rows)[N], std::string_view suffix)
{
    for (const Row<Definition>& row : rows)
        if (suffix == row.suffix)
            return &row;
    return nullptr;
}

// What a pattern id stands for: where, and which row of which table.
struct Target {
    // None marks an id that is not a definition element. For any other value exactly one of the
    // two row pointers is set, which the switch in BDC_ReadDefinitionElement relies on when it
    // dereferences them.
    Owner owner = Owner::None;
    const char* pattern = nullptr;
    const Row<BDC_MachineDefinition>* machineRow = nullptr;
    const Row<BDC_ImplementDefinition>* implementRow = nullptr;
};

Target TargetOf(const BDC_XMLLoaderPath& path)
{
    const std::string_view full(path.path);
    for (const Place& place : kPlaces) {
        const std::string_view prefix(place.prefix);
        // Taking the substring of a path shorter than the prefix just gives the whole path, which
        // then does not match.
        if (full.substr(0, prefix.size()) != prefix)
            continue;
        const std::string_view suffix = full.substr(prefix.size());
        // Guards the name boundary: a path ending in "MachineDefinitionX" would pass the prefix
        // test with the suffix "X", but it names another element.
        if (!suffix.empty() && suffix.front() != '/')
            continue;
        Target target{place.owner, path.name, nullptr, nullptr};
        // For "SetupFile/Setup/Equipment/Machine/MachineDefinition/MachineSettings/dtHitchType"
        // the place gives Owner::Machine, the suffix is "/MachineSettings/dtHitchType", and the
        // row found has depth 3 and ReadHitchType.
        if (place.owner == Owner::MachineModel || place.owner == Owner::Machine)
            target.machineRow = FindRow(kMachineRows, suffix);
        else
            target.implementRow = FindRow(kImplementRows, suffix);
        // A path inside a definition that no row handles counts as no definition path at all, so
        // the owner goes back to None.
        if (target.machineRow == nullptr && target.implementRow == nullptr)
            return {};
        return target;
    }
    return {};
}

const std::array<Target, kBDC_XMLLoaderPathCount>& Targets()
{
    // Built on the first call and kept; the language guarantees that concurrent first calls build
    // it once.
    static const std::array<Target, kBDC_XMLLoaderPathCount> targets = [] {
        std::array<Target, kBDC_XMLLoaderPathCount> byId{};
        // Several paths may share an id, and the first one that maps to a definition wins. A path
        // that maps to nothing leaves the slot at None, so a later one can still fill it. Ids
        // beyond the array are skipped.
        for (const BDC_XMLLoaderPath& path : kBDC_XMLLoaderPaths)
            if (std::size_t(path.id) < byId.size() && byId[std::size_t(path.id)].owner == Owner::None)
                byId[std::size_t(path.id)] = TargetOf(path);
        return byId;
    }();
    return targets;
}

}  // namespace

bool BDC_IsDefinitionPath(const char* path)
{
    // Compares whole paths and answers from the first equal entry. Since it uses TargetOf, it says
    // yes only where a row exists to handle the element. The path must not be null.
    for (const BDC_XMLLoaderPath& row : kBDC_XMLLoaderPaths)
        if (std::strcmp(row.path, path) == 0)
            return TargetOf(row).owner != Owner::None;
    return false;
}

void BDC_ReadDefinitionElement(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    // The caller must have set this to the pattern matched for this very element, because the
    // element's own name is not checked again.
    const std::int32_t id = context.patternId;
    // The sign is tested before the cast, since a negative id would turn into a huge index. An id
    // without a target is handed to Unmatched and leaves the definitions alone.
    if (id < 0 || std::size_t(id) >= Targets().size() || Targets()[std::size_t(id)].owner == Owner::None) {
        BDC_XMLLoader::Unmatched();
        return;
    }
    const Target& target = Targets()[std::size_t(id)];
    const bool modelLevel = target.owner == Owner::MachineModel || target.owner == Owner::ImplementModel;
    const Step step{element, context, stop, target.pattern, modelLevel};
    // In each case the owner lookup is an argument of the action and so finishes first. If it
    // fails, the action still runs with null.
    switch (target.owner) {
    case Owner::MachineModel:
        target.machineRow->act(step, FindDefinition<BDC_MachineModel, BDC_MachineDefinition>(
                                         step, target.machineRow->depth, "Referenced Machine Model Not Found in BDC \n"));
        break;
    case Owner::Machine:
        target.machineRow->act(step, FindDefinition<BDC_Machine, BDC_MachineDefinition>(
                                         step, target.machineRow->depth, "Referenced Machine Not Found in BDC \n"));
        break;
    case Owner::ImplementModel:
        target.implementRow->act(step, FindDefinition<BDC_ImplementModel, BDC_ImplementDefinition>(
                                           step, target.implementRow->depth,
                                           "Referenced Implement Model Not Found in BDC \n"));
        break;
    case Owner::Implement:
        target.implementRow->act(step, FindDefinition<BDC_Implement, BDC_ImplementDefinition>(
                                           step, target.implementRow->depth,
                                           "Referenced Implement Not Found in BDC \n"));
        break;
    // Already turned away above; listed so that the switch names every owner.
    case Owner::None:
        break;
    }
}
