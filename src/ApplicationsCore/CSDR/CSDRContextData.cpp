/*
 * Stores the operator's setup selections in a versioned binary layout and loads them back,
 * including records that hold an earlier version. Saving copies the record's resources, conditions
 * and equipment into a flat Items struct, and Items::Walk hands each item to an ItemWriter.
 * Loading fills Items from the record first, lets the same Walk drive an ItemReader over the
 * stored bytes, and then gives the result back to the record. Because one walk serves both
 * directions, its order is the stored format. The base class part comes first in both directions,
 * since loading needs the version before it can choose the items.
 */
#include "CSDR/CSDRContextData.hpp"

#include "IPC/IPCSerialize.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/DefinedTypeValueIPCHelper.hpp"
#include "RepresentationSystem/VariableNumberIPCHelper.hpp"

#include <cstring>
#include <string>

// Flat staging copy between the record and the serializer. The order of the members here has no
// effect on the stored bytes; only the order of the calls in Walk does. A new item needs a member,
// a line in Walk, and a line in both Take and Give, or it is stored without ever reaching the
// record.
struct CSDRContextData::Items {
    BDC_ERID client, farm, field, task, anOperator;
    VariableNumber airTemperature, windSpeed, humidity, soilTemperature;
    DefinedTypeValue windDirection, skyCondition, soilMoisture, connectionType;
    BDC_ERID machineType, machine, implement1Type, implement1;
    VariableNumber totalLateralOffset, totalInlineOffset;
    DefinedTypeValue totalLateralOffsetType, totalInlineOffsetType;
    VariableNumber implementWidth, trackSpacing, rowWidth;
    // Carries the useRows flag as one byte, so its stored size does not depend on how bool is
    // represented.
    std::uint8_t rowWidthUsed = 0;
    VariableNumber rows, trackSpacingRows;
    BDC_ERID implement2Type, implement2, implement3Type, implement3;
    // Stored as the full array, so a change of CROP_GROWTH_SIZE would shift each item behind it in
    // records already stored.
    char cropGrowth[Conditions::CROP_GROWTH_SIZE] = {};
    // This is the machine's receiver offset, taken from MachineOffsetSettings. The similarly named
    // receiverLateralOffset further down belongs to the receiver point of implement 1, so swapping
    // the two would compile and silently exchange them.
    VariableNumber lateralReceiverOffset;
    DefinedTypeValue lateralReceiverOffsetType;
    VariableNumber trackSpacingRowWidth, cutWidthIncrement;
    BDC_ERID machineModel;
    VariableNumber inlineReceiverOffset;
    DefinedTypeValue inlineReceiverOffsetType;
    VariableNumber inlineConnectionOffset;
    DefinedTypeValue inlineConnectionOffsetType;
    BDC_ERID implement1Model;
    VariableNumber controlPointLateralOffset;
    DefinedTypeValue controlPointLateralOffsetType;
    VariableNumber controlPointInlineOffset;
    DefinedTypeValue controlPointInlineOffsetType;
    VariableNumber frontOffset;
    DefinedTypeValue frontOffsetType;
    VariableNumber implementLength, physicalWidth;
    VariableNumber receiverLateralOffset;
    DefinedTypeValue receiverLateralOffsetType;
    VariableNumber receiverInlineOffset;
    DefinedTypeValue receiverInlineOffsetType;
    DefinedTypeValue nonSteeringAxle;
    BDC_ERID implement2Model, implement3Model;

    void Take(const CSDRContextData& record);
    void Give(CSDRContextData& record) const;

    // Every item in the order of the layout, each with the first version
    // that has it. The same walk writes and reads.
    template <typename Io>
    void Walk(Io& io)
    {
        // The built-in comma operator evaluates from left to right, so the items on a line are
        // handled in the order written. Arguments of a single function call would not give that
        // guarantee.
        io(1, client), io(1, farm), io(1, field), io(1, task), io(1, anOperator);
        io(1, airTemperature), io(1, windSpeed), io(1, humidity), io(1, soilTemperature);
        io(1, windDirection), io(1, skyCondition), io(1, soilMoisture), io(1, connectionType);
        io(1, machineType), io(1, machine), io(1, implement1Type), io(1, implement1);
        io(1, totalLateralOffset), io(1, totalInlineOffset), io(1, totalLateralOffsetType),
            io(1, totalInlineOffsetType);
        // The reserved slot sits between trackSpacing and rowWidth and must stay, because removing
        // it would make rowWidth read the slot's bytes.
        io(1, implementWidth), io(1, trackSpacing), io.Reserved(1), io(1, rowWidth), io(1, rowWidthUsed);
        // The version numbers never fall along the walk, so the items an older record lacks all
        // lie at its tail. A version 2 record ends after this reserved slot, and the reader skips
        // everything from implement2Type on. New items therefore go at the end under a higher
        // number.
        io(2, rows), io(2, trackSpacingRows), io.Reserved(2);
        io(3, implement2Type), io(3, implement2), io(3, implement3Type), io(3, implement3), io(3, cropGrowth);
        io(4, lateralReceiverOffset), io(4, lateralReceiverOffsetType);
        io(5, trackSpacingRowWidth);
        io(6, cutWidthIncrement);
        io(7, machineModel), io(7, inlineReceiverOffset), io(7, inlineReceiverOffsetType),
            io(7, inlineConnectionOffset), io(7, inlineConnectionOffsetType), io(7, implement1Model);
        io(7, controlPointLateralOffset), io(7, controlPointLateralOffsetType), io(7, controlPointInlineOffset),
            io(7, controlPointInlineOffsetType), io(7, frontOffset), io(7, frontOffsetType),
            io(7, implementLength), io(7, physicalWidth);
        io(8, receiverLateralOffset), io(8, receiverLateralOffsetType), io(8, receiverInlineOffset),
            io(8, receiverInlineOffsetType);
        io(9, nonSteeringAxle);
        io(10, implement2Model), io(10, implement3Model);
    }
};

namespace {

using CropGrowth = char[Conditions::CROP_GROWTH_SIZE];

// Writes every item; after the first failure nothing more.
class ItemWriter {
public:
    // Keeps only a reference, so the serializer has to outlive the writer.
    explicit ItemWriter(IPCSerialize& serializer) : m_s(serializer) {}
    std::uint32_t Status() const { return m_status; }

    // The version argument is ignored throughout the writer: the full current layout is written,
    // whichever version first had the item.
    void operator()(std::uint32_t, const BDC_ERID& id) { Do([&] { return BDC_SerializeERID(&m_s, id); }); }
    void operator()(std::uint32_t, const VariableNumber& n)
    {
        Do([&] { return VariableNumberIPCHelper::SerializeById(&m_s, n); });
    }
    void operator()(std::uint32_t, const DefinedTypeValue& v)
    {
        Do([&] { return DefinedTypeValueIPCHelper::SerializeById(&m_s, v); });
    }
    void operator()(std::uint32_t, const std::uint8_t& b) { Do([&] { return m_s.WriteBytes(&b, 1); }); }
    // Taking the array by reference keeps its size in the type. As a plain pointer, sizeof would
    // no longer describe the text, and the fixed length in the layout would be lost.
    void operator()(std::uint32_t, const CropGrowth& text)
    {
        Do([&] { return m_s.WriteBytes(text, sizeof(CropGrowth)); });
    }
    // A zero word keeps the place of an item that no longer has a member in Items.
    void Reserved(std::uint32_t) { Do([&] { return m_s.WriteUInt32(0); }); }

private:
    // Takes the write as a callable so that it can be left out altogether once the status is bad.
    // The first error is thus the one reported: if the third item fails, the later calls of the
    // walk run through here without touching the serializer.
    template <typename Fn>
    void Do(Fn write)
    {
        if (m_status == SC_SUCCESS)
            m_status = write();
    }
    IPCSerialize& m_s;
    std::uint32_t m_status = SC_SUCCESS;
};

// Reads the items of the stored version into copies and keeps each only
// when it was read whole; after the first failure nothing more.
class ItemReader {
public:
    ItemReader(IPCSerialize& serializer, std::uint32_t version) : m_s(serializer), m_version(version) {}
    std::uint32_t Status() const { return m_status; }

    void operator()(std::uint32_t since, BDC_ERID& id)
    {
        Read(since, id, [this](BDC_ERID& out) { return BDC_DeserializeERID(&m_s, out); });
    }
    void operator()(std::uint32_t since, VariableNumber& n)
    {
        Read(since, n, [this](VariableNumber& out) {
            // Starts from an empty number rather than the current value, so that a stored number
            // which cannot be resolved does not leave the old one standing when Read accepts the
            // copy.
            VariableNumber fresh;
            const std::uint32_t status = VariableNumberIPCHelper::DeserializeStoredById(&m_s, &fresh);
            out = fresh;
            return status;
        });
    }
    void operator()(std::uint32_t since, DefinedTypeValue& v)
    {
        Read(since, v, [this](DefinedTypeValue& out) {
            return DefinedTypeValueIPCHelper::DeserializeStoredById(&m_s, &out);
        });
    }
    void operator()(std::uint32_t since, std::uint8_t& b)
    {
        Read(since, b, [this](std::uint8_t& out) { return m_s.ReadBytes(&out, 1); });
    }
    // Handled apart from Read because arrays cannot be assigned. Unlike there, a status other than
    // SC_SUCCESS keeps the old text and ends the reading.
    void operator()(std::uint32_t since, CropGrowth& text)
    {
        if (!Wanted(since))
            return;
        CropGrowth stored = {};
        m_status = m_s.ReadBytes(stored, sizeof stored);
        if (m_status == SC_SUCCESS) {
            // Clearing first removes the remains of a longer old text. At most CROP_GROWTH_SIZE -
            // 1 characters are copied, so the result is terminated even when the stored bytes hold
            // no zero; bytes behind the first stored zero are dropped.
            std::memset(text, 0, sizeof(CropGrowth));
            std::memcpy(text, stored, strnlen(stored, sizeof(CropGrowth) - 1));
        }
    }
    void Reserved(std::uint32_t since)
    {
        // Reads the slot as a number and throws it away, which moves the serializer on to the next
        // item under the same version check and error handling as a real one.
        VariableNumber dropped;
        (*this)(since, dropped);
    }

private:
    // With a stored version of 4, items marked 1 to 4 are read and trackSpacingRowWidth, marked 5,
    // is left as it was. A version above the highest mark simply reads every item known here.
    bool Wanted(std::uint32_t since) const { return m_status == SC_SUCCESS && m_version >= since; }
    template <typename T, typename Fn>
    void Read(std::uint32_t since, T& field, Fn read)
    {
        if (!Wanted(since))
            return;
        // Reading into a copy protects the field from a read that breaks off halfway.
        T copy = field;
        m_status = read(copy);
        // A number or type this program does not have reads as none; only a
        // record cut short keeps what was there.
        if (m_status == SC_SUCCESS || m_status == SC_PARAMETER_ERROR) {
            field = copy;
            // Resetting the status lets the walk continue, so one unknown number or type does not
            // cost the record all the items behind it.
            m_status = SC_SUCCESS;
        }
    }
    IPCSerialize& m_s;
    std::uint32_t m_version;
    std::uint32_t m_status = SC_SUCCESS;
};

} // namespace

// Serves both directions: for saving it collects what is written, for loading it supplies the
// values that remain where the stored record has no item.
void CSDRContextData::Items::Take(const CSDRContextData& record)
{
    const Resources& r = record.GetResources();
    client = r.GetClientERID();
    farm = r.GetFarmERID();
    field = r.GetFieldERID();
    task = r.GetTaskERID();
    anOperator = r.GetOperatorERID();

    const Conditions& c = record.GetConditions();
    airTemperature = c.GetTemperature();
    windSpeed = c.GetWindSpeed();
    humidity = c.GetHumidity();
    soilTemperature = c.GetSoilTemperature();
    windDirection = c.GetWindDirection();
    skyCondition = c.GetSkyCondition();
    soilMoisture = c.GetSoilMoisture();
    std::memcpy(cropGrowth, c.GetCropGrowth(), sizeof cropGrowth);

    const Equipment& e = record.GetEquipment();
    connectionType = e.GetConnectionType();
    machineType = e.GetMachineTypeERID();
    machine = e.GetMachineNameERID();
    machineModel = e.GetMachineModelERID();
    nonSteeringAxle = e.GetNonSteeringAxleLocation();
    const MachineOffsetSettings machineOffsets = e.GetMachineOffsetSettings();
    lateralReceiverOffset = machineOffsets.receiverLateralOffset;
    lateralReceiverOffsetType = machineOffsets.receiverLateralOffsetSide;
    inlineReceiverOffset = machineOffsets.receiverInlineOffset;
    inlineReceiverOffsetType = machineOffsets.receiverInlineOffsetDirection;
    inlineConnectionOffset = machineOffsets.connectionInlineOffset;
    inlineConnectionOffsetType = machineOffsets.connectionInlineOffsetDirection;

    // Implements are numbered from 1. The first is stored with its offsets, widths and receiver
    // point, the second and third with type, name and model only.
    const Implement& first = *e.GetImplement(1);
    implement1Type = first.GetImplementTypeERID();
    implement1 = first.GetImplementNameERID();
    implement1Model = first.GetImplementModelERID();
    totalLateralOffset = first.GetTotalLateralOffset();
    totalInlineOffset = first.GetTotalInlineOffset();
    totalLateralOffsetType = first.GetTotalLateralOffsetType();
    totalInlineOffsetType = first.GetTotalInlineOffsetType();
    cutWidthIncrement = first.GetCutWidthIncrement();
    const ImplementWidthSettings widths = first.GetImplementWidthSettings();
    implementWidth = widths.implementWidth;
    trackSpacing = widths.trackSpacing;
    rowWidth = widths.implementWidthRowWidth;
    rowWidthUsed = widths.useRows ? 1 : 0;
    rows = widths.implementWidthRows;
    trackSpacingRows = widths.trackSpacingRows;
    trackSpacingRowWidth = widths.trackSpacingRowWidth;
    physicalWidth = widths.physicalImplementWidth;
    const ImplementOffsetSettings offsets = first.GetImplementOffsetSettings();
    controlPointLateralOffset = offsets.controlPointLateralOffset;
    controlPointLateralOffsetType = offsets.controlPointLateralOffsetSide;
    controlPointInlineOffset = offsets.controlPointInlineOffset;
    controlPointInlineOffsetType = offsets.controlPointInlineOffsetDirection;
    frontOffset = offsets.frontOffset;
    frontOffsetType = offsets.frontOffsetDirection;
    implementLength = offsets.implementLength;
    const ImplementReceiverPointSettings receiver = first.GetImplementReceiverPointSettings();
    receiverLateralOffset = receiver.lateralOffset;
    receiverLateralOffsetType = receiver.lateralOffsetSide;
    receiverInlineOffset = receiver.inlineOffset;
    receiverInlineOffsetType = receiver.inlineOffsetDirection;

    const Implement& second = *e.GetImplement(2);
    implement2Type = second.GetImplementTypeERID();
    implement2 = second.GetImplementNameERID();
    implement2Model = second.GetImplementModelERID();
    const Implement& third = *e.GetImplement(3);
    implement3Type = third.GetImplementTypeERID();
    implement3 = third.GetImplementNameERID();
    implement3Model = third.GetImplementModelERID();
}

// Mirror of Take; each item copied there must be set here from the same member.
void CSDRContextData::Items::Give(CSDRContextData& record) const
{
    Resources& r = record.GetResources();
    r.SetClientERID(client);
    r.SetFarmERID(farm);
    r.SetFieldERID(field);
    r.SetTaskERID(task);
    r.SetOperatorERID(anOperator);

    Conditions& c = record.GetConditions();
    c.SetTemperature(airTemperature);
    c.SetWindSpeed(windSpeed);
    c.SetHumidity(humidity);
    c.SetSoilTemperature(soilTemperature);
    c.SetWindDirection(windDirection);
    c.SetSkyCondition(skyCondition);
    c.SetSoilMoisture(soilMoisture);
    // The length is bounded by the array, so building the string does not rely on a terminator.
    c.SetCropGrowth(std::string(cropGrowth, strnlen(cropGrowth, sizeof cropGrowth)));

    Equipment& e = record.GetEquipment();
    e.SetConnectionType(connectionType);
    e.SetMachineTypeERID(machineType);
    e.SetMachineNameERID(machine);
    e.SetMachineModelERID(machineModel);
    e.SetNonSteeringAxleLocation(nonSteeringAxle);
    // The current settings are fetched, changed and set back as a whole, so a setting that Items
    // does not carry keeps its value. The width, offset and receiver settings of implement 1 below
    // follow the same pattern.
    MachineOffsetSettings machineOffsets = e.GetMachineOffsetSettings();
    machineOffsets.receiverLateralOffset = lateralReceiverOffset;
    machineOffsets.receiverLateralOffsetSide = lateralReceiverOffsetType;
    machineOffsets.receiverInlineOffset = inlineReceiverOffset;
    machineOffsets.receiverInlineOffsetDirection = inlineReceiverOffsetType;
    machineOffsets.connectionInlineOffset = inlineConnectionOffset;
    machineOffsets.connectionInlineOffsetDirection = inlineConnectionOffsetType;
    e.SetMachineOffsetSettings(machineOffsets);

    Implement& first = *e.GetImplement(1);
    first.SetImplementTypeERID(implement1Type);
    first.SetImplementNameERID(implement1);
    first.SetImplementModelERID(implement1Model);
    first.SetTotalLateralOffset(totalLateralOffset);
    first.SetTotalInlineOffset(totalInlineOffset);
    first.SetTotalLateralOffsetType(totalLateralOffsetType);
    first.SetTotalInlineOffsetType(totalInlineOffsetType);
    first.SetCutWidthIncrement(cutWidthIncrement);
    ImplementWidthSettings widths = first.GetImplementWidthSettings();
    widths.implementWidth = implementWidth;
    widths.trackSpacing = trackSpacing;
    widths.implementWidthRowWidth = rowWidth;
    // Any nonzero stored byte counts as true, although saving writes only 0 or 1.
    widths.useRows = rowWidthUsed != 0;
    widths.implementWidthRows = rows;
    widths.trackSpacingRows = trackSpacingRows;
    widths.trackSpacingRowWidth = trackSpacingRowWidth;
    widths.physicalImplementWidth = physicalWidth;
    first.SetImplementWidthSettings(widths);
    ImplementOffsetSettings offsets = first.GetImplementOffsetSettings();
    offsets.controlPointLateralOffset = controlPointLateralOffset;
    offsets.controlPointLateralOffsetSide = controlPointLateralOffsetType;
    offsets.controlPointInlineOffset = controlPointInlineOffset;
    offsets.controlPointInlineOffsetDirection = controlPointInlineOffsetType;
    offsets.frontOffset = frontOffset;
    offsets.frontOffsetDirection = frontOffsetType;
    offsets.implementLength = implementLength;
    first.SetImplementOffsetSettings(offsets);
    ImplementReceiverPointSettings receiver = first.GetImplementReceiverPointSettings();
    receiver.lateralOffset = receiverLateralOffset;
    receiver.lateralOffsetSide = receiverLateralOffsetType;
    receiver.inlineOffset = receiverInlineOffset;
    receiver.inlineOffsetDirection = receiverInlineOffsetType;
    first.SetImplementReceiverPointSettings(receiver);

    // The offsets and widths of implements 2 and 3 are not set here, so after loading they are
    // whatever the record held before.
    Implement& second = *e.GetImplement(2);
    second.SetImplementTypeERID(implement2Type);
    second.SetImplementNameERID(implement2);
    second.SetImplementModelERID(implement2Model);
    Implement& third = *e.GetImplement(3);
    third.SetImplementTypeERID(implement3Type);
    third.SetImplementNameERID(implement3);
    third.SetImplementModelERID(implement3Model);
}

// VERSION has to rise whenever Walk gains an item under a new number, since the reader skips items
// marked above the record's version.
CSDRContextData::CSDRContextData() : ContextData(VERSION) {}

// An error partway returns the first bad status, with the items before it already in the
// serializer.
std::uint32_t CSDRContextData::Serialize(IPCSerialize& serializer) const
{
    if (const std::uint32_t status = ContextData::Serialize(serializer); status != SC_SUCCESS)
        return status;
    Items items;
    items.Take(*this);
    ItemWriter writer(serializer);
    items.Walk(writer);
    return writer.Status();
}

std::uint32_t CSDRContextData::Deserialize(IPCSerialize& serializer)
{
    if (const std::uint32_t status = ContextData::Deserialize(serializer); status != SC_SUCCESS)
        return status;
    // Walk marks its items from 1 upward, so version 0 has none to read and the record's
    // selections stay untouched.
    if (GetVersion() == 0)
        return SC_SUCCESS;
    Items items;
    // Must come before the walk: Give sets every item, and without this step those missing from an
    // older record would be overwritten with empty values.
    items.Take(*this);
    ItemReader reader(serializer, GetVersion());
    items.Walk(reader);
    // Runs even when the reader failed. If a record breaks off inside field, client and farm take
    // their stored values while field and the rest keep the old ones, so an error status does not
    // mean the record is unchanged.
    items.Give(*this);
    return reader.Status();
}
