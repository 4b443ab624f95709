#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class GPSPosition;
class PathBase;
class PathManager;

// An extent path: the control path moved forward and to the right of the
// direction of travel. Lists 12 and above do not exist, so the default
// association touches nothing.
class ExtentPathAssociation {
public:
    virtual ~ExtentPathAssociation() = default;

    double OffsetInline = 0.0;
    double OffsetLateral = 0.0;
    std::int32_t controlPathList = 12;
    std::int32_t extentPathList = 12;
};

// The body of the machine offset message, from byte 24.
struct MachineDimensions {
    double lateralReceiverOffset = 0.0;
    double inlineReceiverOffset = 0.0;      // MRI
    double inlineConnectionPointOffset = 0.0;  // MCP
    std::uint32_t lateralReceiverOffsetType = 1;
    std::uint32_t inlineReceiverOffsetType = 1;

    static MachineDimensions FromMessage(const std::uint8_t* message);
};
static_assert(sizeof(MachineDimensions) == 32);
static_assert(offsetof(MachineDimensions, inlineReceiverOffset) == 8);
static_assert(offsetof(MachineDimensions, inlineConnectionPointOffset) == 16);
static_assert(offsetof(MachineDimensions, lateralReceiverOffsetType) == 24);
static_assert(offsetof(MachineDimensions, inlineReceiverOffsetType) == 28);

// The body of the implement offset message, from byte 24.
struct ImplementDimensions {
    double inlineFrontOffset = 0.0;           // FO
    double length = 0.0;                      // LEN
    double lateralControlPointOffset = 0.0;   // LCP
    double inlineControlPointOffset = 0.0;    // ICP
    double workingWidth = 0.0;                // WW
    double physicalWidth = 0.0;               // PW
    std::uint32_t lateralControlPointOffsetType = 1;
    std::uint32_t inlineControlPointOffsetType = 1;
    std::uint32_t inlineFrontOffsetType = 1;
    std::uint32_t unset = 0;

    static ImplementDimensions FromMessage(const std::uint8_t* message);
};
static_assert(sizeof(ImplementDimensions) == 64);
static_assert(offsetof(ImplementDimensions, length) == 8);
static_assert(offsetof(ImplementDimensions, lateralControlPointOffset) == 16);
static_assert(offsetof(ImplementDimensions, inlineControlPointOffset) == 24);
static_assert(offsetof(ImplementDimensions, workingWidth) == 32);
static_assert(offsetof(ImplementDimensions, physicalWidth) == 40);
static_assert(offsetof(ImplementDimensions, lateralControlPointOffsetType) == 48);
static_assert(offsetof(ImplementDimensions, inlineControlPointOffsetType) == 52);
static_assert(offsetof(ImplementDimensions, inlineFrontOffsetType) == 56);

// Derives the implement's path from the machine's and, from both, the paths
// along the implement's corners and along widened edges beside them, which
// collision detection tests against the boundaries. Each extent path is
// created when its control path is new, follows it when it changes and takes
// its progress every cycle. The margin of the widened edges grows with the
// uncertainty of the GPS correction. Runs on the track-and-error thread only.
class ExtentPathCreator {
public:
    static constexpr std::size_t AssociationCount = 10;
    static constexpr std::uint8_t Max_Number_of_Loops_Allowed = 200;

    explicit ExtentPathCreator(PathManager* manager) : m_pathManager(manager) { InitialiseAssociations(); }
    ExtentPathCreator(const ExtentPathCreator&) = delete;
    ExtentPathCreator& operator=(const ExtentPathCreator&) = delete;
    virtual ~ExtentPathCreator() = default;

    void SetImplementDimensions(const ImplementDimensions& dimensions);
    void SetMachineDimensions(const MachineDimensions& dimensions);
    void SetCorrectionClass(std::int32_t code);
    bool Update();

    void GetCornerCrossingOffsets(double angle, bool trailing, double& lateralTerm, double& inlineTerm) const;
    double GetCornerCrossingDistance(double angle, bool trailing) const;

    void ProcessMachineToImplement(int position);
    void RebuildMachineFromImplement(int position);
    double GetMachineToImplementInlineDistance() const;
    double GetImplementInlineControlPointOffset() const { return m_implement.inlineControlPointOffset; }

    const ExtentPathAssociation& GetAssociation(std::size_t entry) const { return m_associations[entry]; }
    const ExtentPathAssociation& GetMachineToImplement() const { return m_machineToImplement; }
    double GetMargin() const { return m_margin; }

    // Moves p by the association's offsets relative to the direction of
    // travel: on a path driven against its heading, forward and right turn
    // round with it.
    static bool OffsetPosition(const GPSPosition& p, GPSPosition& out, float heading, bool forward,
                               const ExtentPathAssociation& association);
    // Joins the new extent turn at position to the extent passes before and
    // after it.
    bool ConnectTurnExtent(const ExtentPathAssociation& association, int position);

private:
    void InitialiseAssociations();
    void ResetExtentPaths(std::int32_t list);
    void UpdateMachineToImplementOffset();
    void AcknowledgeOnNewMachinePath();
    void ProcessAllPositions(const ExtentPathAssociation& association, bool force);
    void ProcessAssociation(const ExtentPathAssociation& association, int position, bool force);
    bool IsProcessable(const ExtentPathAssociation& association, int position) const;
    void HandleCreateNew(const ExtentPathAssociation& association, int position);
    void HandleModified(const ExtentPathAssociation& association, int position);
    void UpdateAlong(const ExtentPathAssociation& association, int position);
    void LogExtentPathCreated(const ExtentPathAssociation& association, int position);

    PathManager* m_pathManager;
    std::array<ExtentPathAssociation, AssociationCount> m_associations;
    std::int32_t m_correctionClass = 0;
    double m_margin = 3419.87;
    MachineDimensions m_machine;
    ImplementDimensions m_implement;
    ExtentPathAssociation m_machineToImplement;
    std::uint8_t m_firstProcessed = 4;
    std::uint8_t m_lastProcessed = 7;
};
