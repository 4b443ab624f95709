/*
 * Keeps a mode's list of its lines in the current field in step with the spatial catalog, and
 * converts between catalog items and the mode's own records. ReadFieldItems fills the list;
 * loading, saving and naming reach an item through Find, so they work on listed items and need a
 * list that has been read. Creation and deletion change the catalog, read the list again, and
 * their handlers then update the owner's tag and record before notifying it. Reading again
 * releases the old items, so tags, not item pointers, are carried across such steps.
 */
#include "GDRBusinessLogic/GuidanceLineCatalog.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "GuidanceData/ABLineMaster.hpp"
#include "GuidanceData/ABLineMasterReader.hpp"
#include "GuidanceData/ABLineMasterWriter.hpp"
#include "GuidanceData/CircleMaster.hpp"
#include "GuidanceData/CircleMasterReader.hpp"
#include "GuidanceData/CircleMasterWriter.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "SpatialCatalog/ABCurveSpatialItem.hpp"
#include "SpatialCatalog/ABLineSpatialItem.hpp"
#include "SpatialCatalog/CircleTrackSpatialItem.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"

namespace {

constexpr std::int32_t kUse = USE_PURPOSE_GUIDANCE_BUSINESS_LOGIC;

// Representations (domain tags) of the stored values.
constexpr std::uint32_t kHeadingRepresentation = 3;
constexpr std::uint32_t kEastShiftRepresentation = 127;
constexpr std::uint32_t kNorthShiftRepresentation = 128;
constexpr std::uint32_t kRadiusOffsetRepresentation = 138;
constexpr std::uint32_t kRadialHeadingRepresentation = 139;
constexpr std::uint32_t kABLineMethodRepresentation = 1005;
constexpr std::uint32_t kCircleMethodRepresentation = 1017;

// What differs between the kinds: texts, statuses and the catalog's delete.
struct Kind {
    std::uint8_t itemType;
    const char* createRefused;
    const char* createReadFailed;
    const char* created;
    const char* deleted;
    const char* deleteFailed;
    // A status has a meaning only together with its kind: 2 says "no card" for AB lines but
    // "created" or "deleted" for circles, and 9 is a failed deletion for circles but "no card" for
    // curves.
    std::uint32_t createdStatus;
    std::uint32_t noCardStatus;
    std::uint32_t deletedStatus;
    std::uint32_t notDeletedStatus;
    // A member pointer lets DeleteItem call the right catalog function without a switch. It takes
    // the field first, then the line.
    std::uint32_t (SpatialCatalogManager::*remove)(const BDC_ERID&, const BDC_ERID&);
};

// The tables are function statics, so the returned reference stays valid after the call. They are
// filled by position: a member added to Kind needs its value at the same place in all three.
const Kind& KindOf(GuidanceLineKind kind)
{
    static const Kind kABLine{ITEM_TYPE_AB_LINE,
                              "SpatialCatalog could not create AB line layer",
                              "SpatialCatalog failed creating AB line layer",
                              "SpatialCatalog successfully created AB line layer",
                              "AB line deleted OK",
                              "AB line deletion failed",
                              1,
                              2,
                              1,
                              10,
                              &SpatialCatalogManager::DeleteABLine};
    static const Kind kCircle{ITEM_TYPE_CIRCLE_TRACK,
                              "SpatialCatalog could not create circle layer",
                              "SpatialCatalog failed creating circle layer",
                              "SpatialCatalog successfully created circle layer",
                              "Circle deleted OK",
                              "Circle deletion failed",
                              2,
                              5,
                              2,
                              9,
                              &SpatialCatalogManager::DeleteCircleTrack};
    static const Kind kABCurve{ITEM_TYPE_AB_CURVE,
                               "SpatialCatalog could not create ABCurve layer",
                               "SpatialCatalog failed creating ABCurve layer",
                               "SpatialCatalog successfully created ABCurve layer",
                               "ABCurve deleted OK",
                               "ABCurve deletion failed",
                               1,
                               9,
                               1,
                               6,
                               &SpatialCatalogManager::DeleteABCurve};
    switch (kind) {
    case GuidanceLineKind::Circle: return kCircle;
    case GuidanceLineKind::ABCurve: return kABCurve;
    case GuidanceLineKind::ABLine: break;
    }
    return kABLine;
}

DebugHistory* Log() { return &BusinessLogicDebugLog(); }

BDC_ERID IdOf(const SpatialItem* item)
{
    BDC_ERID id;
    item->GetERID(id);
    return id;
}

std::string NameOf(const SpatialItem* item) { return SpatialCatalogManager::TrackName(item); }

// The name is set through the concrete item types, so an item of another type is left as it is,
// without a sign to the caller.
void SetNameOf(SpatialItem* item, const std::string& name)
{
    if (auto* line = dynamic_cast<ABLineSpatialItem*>(item))
        line->SetName(name);
    else if (auto* circle = dynamic_cast<CircleTrackSpatialItem*>(item))
        circle->SetName(name);
    else if (auto* curve = dynamic_cast<ABCurveSpatialItem*>(item))
        curve->SetName(name);
}

// Method codes 1 to 5 (AB lines) and 1 to 2 (circles) by their members.
constexpr std::uint32_t kABLineMembers[] = {5014, 5015, 5016, 5017, 5088};
// The place in these arrays is the method code less one, and MethodMember and MemberMethod both
// depend on it: AB line code 5 is stored as 5088, circle code 2 as 5087. Reordering would change
// what already stored lines mean.
constexpr std::uint32_t kCircleMembers[] = {5086, 5087};

// The defined-type value of a method; invalid when the representation is missing.
DefinedTypeValue MethodValue(GuidanceLineKind kind, std::uint32_t method)
{
    DefinedTypeValue value;
    // Circles have a representation of their own; the other kinds use the AB line one, which
    // matches the array MethodMember picks from.
    const std::uint32_t representation =
        kind == GuidanceLineKind::Circle ? kCircleMethodRepresentation : kABLineMethodRepresentation;
    if (value.SetValue(representation, GuidanceLineCatalog::MethodMember(kind, method)) != SC_SUCCESS)
        value.Clear();
    return value;
}

// 0 stands both for a value without an enumeration member and for a member the arrays do not list.
std::uint32_t StoredMethod(GuidanceLineKind kind, const DefinedTypeValue& value)
{
    const EnumerationMember* member = value.GetEnumerationMember();
    return member != nullptr ? GuidanceLineCatalog::MemberMethod(kind, member->GetDomainTag()) : 0;
}

// An item's number as a plain value; a number never set reads as 0.
double ValueOf(const VariableNumber& number) { return number.IsValid() ? number.GetValue() : 0.0; }

// The number is taken by value because setting the target unit changes it, and the item's own copy
// must keep its unit. An unset number and a failed conversion both give 0.0, which the caller
// cannot tell from a real zero.
double InUnit(VariableNumber number, const char* unit)
{
    if (!number.IsValid() || number.SetTargetUnitOfMeasureById(unit) != SC_SUCCESS)
        return 0.0;
    return number.GetValue();
}

// A variable number of a representation from a value in a unit; invalid when
// the unit system lacks either.
VariableNumber Number(std::uint32_t representation, const char* unit, double value)
{
    VariableNumber number;
    if (number.SetValueWithUnitId(representation, unit, value) != SC_SUCCESS)
        number.Reset();
    return number;
}

}  // namespace

// An unknown code falls back to the first member instead of failing: AB line codes 0 and 6 give
// 5014, circle code 3 gives 5086.
std::uint32_t GuidanceLineCatalog::MethodMember(GuidanceLineKind kind, std::uint32_t method)
{
    if (kind == GuidanceLineKind::Circle)
        return method == 2 ? kCircleMembers[1] : kCircleMembers[0];
    return method >= 1 && method <= 5 ? kABLineMembers[method - 1] : kABLineMembers[0];
}

// The reverse of MethodMember for the listed codes: 5016 is found at index 2 and gives 3. An
// unlisted member gives 0, which MethodMember would turn into the first member, so that case does
// not survive a round trip.
std::uint32_t GuidanceLineCatalog::MemberMethod(GuidanceLineKind kind, std::uint32_t member)
{
    const std::uint32_t* first = kind == GuidanceLineKind::Circle ? kCircleMembers : kABLineMembers;
    const std::size_t count = kind == GuidanceLineKind::Circle ? std::size(kCircleMembers) : std::size(kABLineMembers);
    for (std::size_t i = 0; i < count; ++i)
        if (first[i] == member)
            return static_cast<std::uint32_t>(i + 1);
    return 0;
}

// The list starts empty; ReadFieldItems or ChooseLineInUse has to run before a tag can be found.
// The task and the owner are not owned and must outlive their use here.
GuidanceLineCatalog::GuidanceLineCatalog(GuidanceLineKind kind, GDRBusinessLogicTask* task, IGuidanceLineOwner& owner)
    : m_kind(kind), m_task(task), m_owner(owner)
{
}

GuidanceLineCatalog::~GuidanceLineCatalog() { ReleaseFieldItems(); }

// Gives back the business logic's use of the listed items and then forgets them. Pointers obtained
// from Find must not be used afterwards. A second call finds an empty list and does nothing.
void GuidanceLineCatalog::ReleaseFieldItems()
{
    for (SpatialItem* item : m_items)
        if (item != nullptr)
            item->Unuse(kUse);
    m_items.clear();
}

// The old uses are given back before the list is refilled, otherwise each new read would pile up
// another use of the same item. When the visit answers false, the list holds whatever items were
// handed over until then.
bool GuidanceLineCatalog::ReadFieldItems(const BDC_ERID& fieldId)
{
    ReleaseFieldItems();
    return SpatialCatalogManager::GetInstance().VisitTracks(KindOf(m_kind).itemType, fieldId, Log(),
                                                            [this](SpatialItem* item) { m_items.push_back(item); });
}

// Null entries are skipped here as in the other walks, so the count can be lower than the size of
// the list.
std::size_t GuidanceLineCatalog::GetItemCount() const
{
    std::size_t count = 0;
    for (const SpatialItem* item : m_items)
        count += item != nullptr ? 1 : 0;
    return count;
}

// The type is compared as well as the tag, so a match is of this catalog's kind. The pointer is
// good until the list is next released or read.
SpatialItem* GuidanceLineCatalog::Find(const BDC_ERID& tag) const
{
    for (SpatialItem* item : m_items)
        if (item != nullptr && IdOf(item) == tag && item->GetItemType() == KindOf(m_kind).itemType)
            return item;
    return nullptr;
}

BDC_ERID GuidanceLineCatalog::GetOnlyTag() const
{
    const SpatialItem* only = nullptr;
    for (const SpatialItem* item : m_items) {
        if (item == nullptr)
            continue;
        // A second line settles the answer: with several to choose from, none is picked.
        if (only != nullptr)
            return BDC_ERID();
        only = item;
    }
    return only != nullptr ? IdOf(only) : BDC_ERID();
}

void GuidanceLineCatalog::ChooseLineInUse(std::uint32_t loaded)
{
    ReadFieldItems(m_task->GetFieldId());
    // The purge comes before the count, so a field with one good line and one nameless one ends up
    // with the good line as its only one. The purge also clears the owner's tag if it deletes that
    // line.
    PurgeUnusableItems();
    const BDC_ERID only = GetOnlyTag();
    // With a single line just the tag is set here; LoadLine is called on the other path, where its
    // result decides whether the tag stays.
    if (!only.IsUndefined())
        m_owner.CurrentTag() = only;
    else if (m_owner.LoadLine(m_owner.CurrentTag()) != loaded)
        m_owner.CurrentTag() = BDC_ERID();
}

// ---- Records and items ----

bool GuidanceLineCatalog::LoadFromCatalog(const BDC_ERID& tag, ABLineMaster* out)
{
    // The cast of a null pointer is null, so an unlisted tag and an item of another type both end
    // in the same refusal.
    const auto* item = dynamic_cast<const ABLineSpatialItem*>(Find(tag));
    if (item == nullptr)
        return false;
    // The record is put together in a local master and copied at the end, so the caller's master
    // is not touched when the item is missing. With a null out the result still tells whether the
    // item exists.
    ABLineMaster scratch;
    {
        // Each new point, method or heading clears the shifts, and completing
        // the line sets its heading: the shifts go in last.
        ABLineMasterWriter writer(&scratch);
        writer.SetMethod(StoredMethod(GuidanceLineKind::ABLine, item->GetABLineSaveMethod()));
        writer.SetAPointLatLon(item->GetAPointLatitude(), item->GetAPointLongitude());
        writer.SetBPointLatLon(item->GetBPointLatitude(), item->GetBPointLongitude());
        writer.SetHeading(static_cast<float>(ValueOf(item->GetABLineHeading())));
        writer.Complete();
        writer.SetEastShift(InUnit(item->GetABLineEastShiftComponent(), "mm"));
        writer.SetNorthShift(InUnit(item->GetABLineNorthShiftComponent(), "mm"));
    }
    if (out != nullptr)
        ABLineMasterWriter(out).CopyFrom(scratch);
    return true;
}

bool GuidanceLineCatalog::LoadFromCatalog(const BDC_ERID& tag, CircleMaster* out)
{
    const auto* item = dynamic_cast<const CircleTrackSpatialItem*>(Find(tag));
    if (item == nullptr)
        return false;
    // Built aside and copied like the AB line. An unset radius offset or radial heading arrives as
    // 0.
    CircleMaster scratch;
    {
        CircleMasterWriter writer(&scratch);
        writer.SetMethod(StoredMethod(GuidanceLineKind::Circle, item->GetCircleSaveMethod()));
        writer.SetCenterLatLon(item->GetCenterLatitude(), item->GetCenterLongitude());
        writer.SetRadiusOffset(InUnit(item->GetRadiusOffset(), "mm"));
        writer.SetRadialHeading(static_cast<float>(ValueOf(item->GetRadialHeading())));
        writer.Complete();
    }
    if (out != nullptr)
        CircleMasterWriter(out).CopyFrom(scratch);
    return true;
}

bool GuidanceLineCatalog::LoadFromCatalog(const BDC_ERID& tag, GuidanceCurveSummary* out)
{
    const auto* item = dynamic_cast<const ABCurveSpatialItem*>(Find(tag));
    if (item == nullptr)
        return false;
    GuidanceCurveSummary summary;
    summary.aLatitude = ValueOf(item->GetAPointLatitude());
    summary.aLongitude = ValueOf(item->GetAPointLongitude());
    summary.bLatitude = ValueOf(item->GetBPointLatitude());
    summary.bLongitude = ValueOf(item->GetBPointLongitude());
    summary.heading = static_cast<float>(ValueOf(item->GetHeading()));
    summary.numberOfSegments = static_cast<std::int32_t>(item->GetNumberOfSegments());
    summary.eastShift = InUnit(item->GetEastShiftComponent(), "mm");
    summary.northShift = InUnit(item->GetNorthShiftComponent(), "mm");
    // Unset coordinates were read as 0, so four zeros mean that no point has been stored. One
    // nonzero coordinate is enough, so a curve with just its A point counts as valid. The function
    // still returns true for an invalid summary; callers have to look at this flag.
    summary.valid = summary.aLatitude != 0.0 || summary.aLongitude != 0.0 || summary.bLatitude != 0.0 ||
                    summary.bLongitude != 0.0;
    if (out != nullptr)
        *out = summary;
    return true;
}

bool GuidanceLineCatalog::SaveToCatalog(const BDC_ERID& tag, ABLineMaster& master)
{
    auto* item = dynamic_cast<ABLineSpatialItem*>(Find(tag));
    if (item == nullptr)
        return false;
    // The master holds shifts in millimetres: an east shift of 125 is written as 12.5 cm, and
    // LoadFromCatalog asks for "mm" and gets 125 back. The points are written before the checked
    // setters, so after a false from those the item already has the new points, while its method
    // is still the old one.
    ABLineMasterReader reader(&master);
    item->SetAPointLatitude(reader.GetALatitude());
    item->SetAPointLongitude(reader.GetALongitude());
    item->SetBPointLatitude(reader.GetBLatitude());
    item->SetBPointLongitude(reader.GetBLongitude());
    // The catalog keeps shifts in centimetres.
    if (!item->SetABLineHeading(Number(kHeadingRepresentation, "arcdeg", reader.GetHeading())) ||
        !item->SetABLineEastShiftComponent(Number(kEastShiftRepresentation, "cm", reader.GetEastShift() * 0.1)) ||
        !item->SetABLineNorthShiftComponent(Number(kNorthShiftRepresentation, "cm", reader.GetNorthShift() * 0.1)))
        return false;
    item->SetABLineSaveMethod(MethodValue(GuidanceLineKind::ABLine, reader.GetMethod()));
    return true;
}

bool GuidanceLineCatalog::SaveToCatalog(const BDC_ERID& tag, CircleMaster& master)
{
    auto* item = dynamic_cast<CircleTrackSpatialItem*>(Find(tag));
    if (item == nullptr)
        return false;
    // Follows the AB line's order: the centre first, then the two values whose setters can refuse,
    // and the method once both were accepted.
    CircleMasterReader reader(&master);
    item->SetCenterLatitude(reader.GetCenterLatitude());
    item->SetCenterLongitude(reader.GetCenterLongitude());
    if (!item->SetRadiusOffset(Number(kRadiusOffsetRepresentation, "cm", reader.GetRadiusOffset() * 0.1)) ||
        !item->SetRadialHeading(Number(kRadialHeadingRepresentation, "arcdeg", reader.GetRadialHeading())))
        return false;
    item->SetCircleSaveMethod(MethodValue(GuidanceLineKind::Circle, reader.GetMethod()));
    return true;
}

// A tag that is not listed is passed over silently, which is why CreateItem reads the list again
// before naming the new line.
void GuidanceLineCatalog::SetItemName(const BDC_ERID& tag, const std::string& name)
{
    if (SpatialItem* item = Find(tag))
        SetNameOf(item, name);
}

// An empty result means either an unlisted tag or an item without a name.
std::string GuidanceLineCatalog::GetItemName(const BDC_ERID& tag)
{
    const SpatialItem* item = Find(tag);
    return item != nullptr ? NameOf(item) : std::string();
}

// ---- Creation, deletion, purge ----

void GuidanceLineCatalog::CreateItem(const std::string& name)
{
    const Kind& kind = KindOf(m_kind);
    const BDC_ERID& field = m_task->GetFieldId();
    // An undefined tag and status 0 are the outcome unless a later step replaces them. The three
    // owner calls at the end run on every path, so a refused creation also leaves the owner with
    // no line in use.
    BDC_ERID tag;
    std::uint32_t status = 0;
    // At 0 percent the catalog is not touched and the kind's "no card" status is reported.
    if (m_task->GetMemoryPercent() == 0) {
        status = kind.noCardStatus;
    } else {
        SpatialCatalogManager& catalog = SpatialCatalogManager::GetInstance();
        std::uint32_t created = 0;
        // The calls take different things: the AB line gets its stored method at once, the circle
        // gets the name but no method, and the curve gets neither.
        switch (m_kind) {
        case GuidanceLineKind::ABLine:
            created = catalog.AddABLine(field, MethodValue(m_kind, m_task->GetStoredABLineMethod()), &tag);
            break;
        case GuidanceLineKind::Circle:
            created = catalog.AddCircleTrack(field, 0.0, 0.0, Number(kRadiusOffsetRepresentation, "cm", 0.0), name,
                                             &tag);
            break;
        case GuidanceLineKind::ABCurve: created = catalog.AddABCurve(field, &tag); break;
        }
        if (created != 1) {
            // Whatever the refused call may have written to the tag is dropped, so the owner
            // cannot end up with a line that was not created. If just the reading fails, the new
            // tag is kept and the status stays 0.
            tag = BDC_ERID();
            DebugHistoryLog(Log(), kind.createRefused);
        } else if (!ReadFieldItems(field)) {
            DebugHistoryLog(Log(), kind.createReadFailed);
        } else {
            // Naming, and saving the circle's method below, look the item up in the list, so they
            // have to follow the successful read.
            SetItemName(tag, name);
            DebugHistoryLog(Log(), kind.created);
            status = kind.createdStatus;
            // The method reaches a circle through an ordinary save of a fresh master in which
            // nothing else was set.
            if (m_kind == GuidanceLineKind::Circle) {
                CircleMaster method;
                CircleMasterWriter(&method).SetMethod(m_task->GetStoredCircleMethod());
                SaveToCatalog(tag, method);
            }
        }
    }
    // The tag and the emptied record are in place before the notification, so an owner that looks
    // at them while handling it sees the new line.
    m_owner.CurrentTag() = tag;
    m_owner.ClearLine();
    m_owner.NotifyLineChanged(UI_ADD_TRACK, status);
}

// Returns the catalog's own result, which callers compare with 1 for success. The list is read
// again after a refusal too, since it was emptied for the attempt.
std::uint32_t GuidanceLineCatalog::DeleteItem(const BDC_ERID& tag)
{
    // The business logic's own use would keep the item.
    ReleaseFieldItems();
    const BDC_ERID& field = m_task->GetFieldId();
    const std::uint32_t result = (SpatialCatalogManager::GetInstance().*KindOf(m_kind).remove)(field, tag);
    ReadFieldItems(field);
    return result;
}

void GuidanceLineCatalog::HandleDeleteRequest(const BDC_ERID& tag)
{
    const Kind& kind = KindOf(m_kind);
    std::uint32_t status = kind.notDeletedStatus;
    if (DeleteItem(tag) == 1) {
        DebugHistoryLog(Log(), kind.deleted);
        // The choice depends on what is left, not on whether the deleted line was the one in use:
        // from two lines the remaining one is taken, from three none is. After a failed deletion
        // the tag stays as it was.
        m_owner.CurrentTag() = GetOnlyTag();
        status = kind.deletedStatus;
    } else {
        DebugHistoryLog(Log(), kind.deleteFailed);
    }
    // The load comes before the notification so that the owner's record already fits the tag, and
    // it runs after a failure as well.
    m_owner.LoadLine(m_owner.CurrentTag());
    m_owner.NotifyLineChanged(UI_DELETE_TRACK, status);
    if (m_kind == GuidanceLineKind::ABLine) {
        m_owner.ResetAutoB();
        m_task->SetABLineCurrentTrackChange(0);
    }
}

void GuidanceLineCatalog::HandleCurveRemoveAck(std::uint8_t removed)
{
    const Kind& kind = KindOf(m_kind);
    std::uint32_t status = kind.notDeletedStatus;
    // The order of the two tests matters: unless the answer is 1, DeleteItem is not called and the
    // curve stays in the catalog. The curve deleted is the one in use when the answer arrives.
    if (removed == 1 && DeleteItem(m_owner.CurrentTag()) == 1) {
        DebugHistoryLog(Log(), kind.deleted);
        m_owner.CurrentTag() = GetOnlyTag();
        status = kind.deletedStatus;
    } else {
        DebugHistoryLog(Log(), kind.deleteFailed);
    }
    m_owner.LoadLine(m_owner.CurrentTag());
    m_owner.NotifyLineChanged(UI_DELETE_TRACK, status);
}

// Loads the item into a local record and applies the kind's own test: a valid line, a set centre,
// or a curve with a nonzero coordinate. An unlisted tag is not usable. The owner's record is not
// touched.
bool GuidanceLineCatalog::IsUsable(const BDC_ERID& tag)
{
    switch (m_kind) {
    case GuidanceLineKind::ABLine: {
        ABLineMaster line;
        return LoadFromCatalog(tag, &line) && ABLineMasterReader(&line).IsLineValid();
    }
    case GuidanceLineKind::Circle: {
        CircleMaster circle;
        return LoadFromCatalog(tag, &circle) && CircleMasterReader(&circle).IsCenterSet();
    }
    case GuidanceLineKind::ABCurve: {
        GuidanceCurveSummary summary;
        return LoadFromCatalog(tag, &summary) && summary.valid;
    }
    }
    return false;
}

// True means that a full pass found nothing left to delete; false means that a deletion was
// refused and unusable lines remain.
bool GuidanceLineCatalog::PurgeUnusableItems()
{
    // One deletion per pass (it re-reads the list); a deletion the catalog
    // refuses ends the purge, so an item in use elsewhere cannot hold it for ever.
    for (;;) {
        // The tag is copied out and the search ends before anything is deleted, because DeleteItem
        // empties and refills m_items and would invalidate both the index and the item pointer.
        BDC_ERID unusable;
        bool found = false;
        const std::size_t count = m_items.size();
        for (std::size_t i = 0; i < count && !found; ++i) {
            if (m_items[i] == nullptr)
                continue;
            const BDC_ERID tag = IdOf(m_items[i]);
            // A missing name is enough to condemn a line, whatever its geometry; testing it first
            // spares the load.
            if (NameOf(m_items[i]).empty() || !IsUsable(tag)) {
                unusable = tag;
                found = true;
            }
        }
        if (!found)
            return true;
        if (DeleteItem(unusable) != 1)
            return false;
        // Without this the owner would go on naming a line that the catalog no longer has.
        if (m_owner.CurrentTag() == unusable)
            m_owner.CurrentTag() = BDC_ERID();
    }
}
