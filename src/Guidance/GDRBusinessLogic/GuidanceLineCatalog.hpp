#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "GDRBusinessLogic/GuidanceCurveSummary.hpp"

class ABLineMaster;
class CircleMaster;
class GDRBusinessLogicTask;
class SpatialItem;

// The kinds of guidance line the business logic keeps in a field's spatial
// catalog, one per mode class that owns them.
enum class GuidanceLineKind { ABLine, Circle, ABCurve };

// What the catalog access needs of the mode class that owns a kind's lines.
class IGuidanceLineOwner {
public:
    virtual ~IGuidanceLineOwner() = default;
    // The tag of the line in use; all zero for none.
    virtual BDC_ERID& CurrentTag() = 0;
    // Makes the tagged line the one in use: a status of the kind.
    virtual std::uint32_t LoadLine(const BDC_ERID& tag) = 0;
    // After every change of the line in use.
    virtual void NotifyLineChanged(std::uint32_t event, std::uint32_t status) = 0;
    // Empties the mode's record of the line (its master or curve summary).
    virtual void ClearLine() = 0;
    // AB lines: stops defining an automatic B point.
    virtual void ResetAutoB() {}
};

// A mode's access to its kind of lines in the current field's catalog: the
// field's item list (each listed item registered as used by the business
// logic), loading and saving the mode's record, names, creation, deletion,
// the purge of unusable lines and the reaction to a delete request. Runs on
// the business logic task's thread; the guidance pages list a field's lines
// through the catalog's track readers (SpatialCatalogManager) in theirs.
class GuidanceLineCatalog {
public:
    GuidanceLineCatalog(GuidanceLineKind kind, GDRBusinessLogicTask* task, IGuidanceLineOwner& owner);
    ~GuidanceLineCatalog();
    GuidanceLineCatalog(const GuidanceLineCatalog&) = delete;
    GuidanceLineCatalog& operator=(const GuidanceLineCatalog&) = delete;

    void ReleaseFieldItems();
    bool ReadFieldItems(const BDC_ERID& fieldId);
    std::size_t GetItemCount() const;

    // False when no listed item has the tag; out may be null.
    bool LoadFromCatalog(const BDC_ERID& tag, ABLineMaster* out);
    bool LoadFromCatalog(const BDC_ERID& tag, CircleMaster* out);
    bool LoadFromCatalog(const BDC_ERID& tag, GuidanceCurveSummary* out);
    bool SaveToCatalog(const BDC_ERID& tag, ABLineMaster& master);
    bool SaveToCatalog(const BDC_ERID& tag, CircleMaster& master);

    void SetItemName(const BDC_ERID& tag, const std::string& name);
    std::string GetItemName(const BDC_ERID& tag);

    // UI_ADD_TRACK: a new line of the kind becomes the one in use.
    void CreateItem(const std::string& name);
    std::uint32_t DeleteItem(const BDC_ERID& tag);
    bool PurgeUnusableItems();
    // UI_DELETE_TRACK for AB lines and circles.
    void HandleDeleteRequest(const BDC_ERID& tag);
    // AB curves: track and error's answer to removing the curve in use (its byte 20).
    void HandleCurveRemoveAck(std::uint8_t removed);
    // The tag of the field's only line; all zero unless there is exactly one.
    BDC_ERID GetOnlyTag() const;
    // Entering the kind's mode: the current field's lines read and purged,
    // and the owner's line in use becomes the field's only line, else stays
    // if it still loads (LoadLine gives loaded), else none.
    void ChooseLineInUse(std::uint32_t loaded);

    // Method codes and the enumeration members they are stored as.
    static std::uint32_t MethodMember(GuidanceLineKind kind, std::uint32_t method);
    static std::uint32_t MemberMethod(GuidanceLineKind kind, std::uint32_t member);

private:
    SpatialItem* Find(const BDC_ERID& tag) const;
    bool IsUsable(const BDC_ERID& tag);

    const GuidanceLineKind m_kind;
    GDRBusinessLogicTask* m_task;
    IGuidanceLineOwner& m_owner;
    std::vector<SpatialItem*> m_items;
};
