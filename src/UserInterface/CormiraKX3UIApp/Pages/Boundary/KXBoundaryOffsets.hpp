#pragma once

#include <array>
#include <cstdint>

#include "CormiraKX3UIApp/Controls/KXIDListField.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXEasyStartPage.hpp"
#include "RepresentationSystem/BaseNumber.hpp"
#include "UISupport/UIBooleanDisposition.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIGenericPopupPage.hpp"
#include "UISupport/UIIntegerDisposition.hpp"
#include "UISupport/UIIntegerUnionDisposition.hpp"
#include "UISupport/UIListField.hpp"
#include "UISupport/UINumberInputField.hpp"

// The last step before a boundary is driven: which boundary (the field's
// exterior one, or an interior one, new or recorded before), how far from
// the machine the line lies and at which corner of the machine, shown on a
// picture of it. Next hands the choice to the boundary recording task and
// goes to the run page; a boundary recorded before is recorded again only
// after the operator confirmed it.
class KXBoundaryOffsets : public KXEasyStartPage {
public:
    static constexpr std::uint16_t kDataMask = 2743;
    static constexpr std::uint16_t kKindList = 4470;
    static constexpr std::uint16_t kInteriorList = 3341;
    static constexpr std::uint16_t kOffset = 3322;
    static constexpr std::uint16_t kOffsetUnit = 3327;
    static constexpr std::uint16_t kPositionButton = 3325;
    static constexpr std::uint16_t kInteriorArea = 4469;
    static constexpr std::uint16_t kNextPointer = 2896;
    static constexpr std::uint16_t kNextKey = 2176;
    static constexpr std::array<std::uint16_t, 5> kMachinePictures = {3521, 3519, 3501, 3523, 7639};
    // The corner marks, by (side, direction).
    static constexpr std::uint16_t kLeftBack = 3504;    // (0, 0)
    static constexpr std::uint16_t kLeftFront = 3516;   // (0, 2)
    static constexpr std::uint16_t kRightBack = 3517;   // (1, 0)
    static constexpr std::uint16_t kRightFront = 3518;  // (1, 2)
    // The interior list's leading and new entries come before the boundaries.
    static constexpr int kFixedItems = 2;
    static constexpr std::uint32_t kNoId = 0xFFFFFFFF;
    // Boundary kinds as the recording task knows them; none chosen is 255.
    static constexpr std::uint32_t kExteriorKind = 0;
    static constexpr std::uint32_t kInteriorKind = 2;
    static constexpr std::uint32_t kNoKind = 255;
    static constexpr std::uint32_t kOffsetRepresentation = 131;

    struct OffsetPosition {
        std::uint16_t side;
        std::uint16_t direction;
        bool operator==(const OffsetPosition&) const = default;
    };

    explicit KXBoundaryOffsets(UIHandlerRouter* router);
    ~KXBoundaryOffsets() override;

    void RefreshData() override;
    void InitializePage() override;
    void NextEvent() override;
    void CommitWizardValues() override;

    // The boundary list anew (from the task when it changed), the recorded
    // boundary selected, and the kind the page opens on.
    void FillLists();
    void UpdateDispositions();

    std::uint32_t GetBoundaryKind() const;
    // The chosen interior boundary's place among the coordinator's
    // interior records; -1 when none of them is chosen.
    int GetSelectedInterior() const;
    std::uint32_t GetOffsetSide() const;
    std::uint32_t GetOffsetDirection() const;
    // The offset as the field shows it; the last reported one while the
    // field holds none.
    BaseNumber GetOffset();
    // (0, 2) while no position is held.
    OffsetPosition GetOffsetPosition() const;
    // The order in which the position button steps through the corners,
    // for a machine picture.
    static std::array<OffsetPosition, 4> PositionCycle(std::int32_t machinePicture);
    bool IsChanged() const { return m_changed; }

    UIListField& GetKindList() { return m_kindList; }
    KXIDListField& GetInteriorList() { return m_interiorList; }
    UINumberInputField& GetOffsetField() { return m_offset; }

private:
    bool IsChosenBoundaryEmpty() const;
    void StartRecording();
    void AdvanceOffsetPosition();

    void OnKindChosen(UINumberChangeEvent* event);
    void OnInteriorChosen(UINumberChangeEvent* event);
    void OnNameEscaped(UIESCEvent* event);
    void OnNameTyped(UIStringChangeEvent* event);
    void OnPositionButton(UIButtonActivationEvent* event);
    void OnOverwriteAccepted(UIPageEvent* event);

    UIListField m_kindList;
    KXIDListField m_interiorList;
    UINumberInputField m_offset;
    bool m_changed = false;
    UIBooleanDisposition m_kindListEnable;
    UIBooleanDisposition m_interiorArea;
    UIBooleanDisposition m_selectionMarker;
    UIIntegerDisposition m_machinePicture{0};
    UIIntegerUnionDisposition m_offsetPosition{0, 2};
    UIGenericPopupPage m_overwritePopup;
    std::array<std::uint32_t, 6> m_delegates{};
};
