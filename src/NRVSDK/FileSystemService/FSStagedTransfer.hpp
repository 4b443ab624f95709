#pragma once

#include <cstdint>
#include <functional>
#include <string>

// A folder replaced as a whole: the new files go into a staging folder beside
// the destination ("<destination>.new"), are flushed to the storage, and then
// take the destination's place by two renames (the old folder aside as
// "<destination>.old", the staged one in), after which the old one is
// removed. A marker file on the system flash names the destination and
// how far the replacement got, so that a start after a power loss or a crash
// either completes it or rolls it back and never uses a half-copied folder.
//
// The marker holds three lines: "destination <device path>", "phase copying"
// or "phase swapping". While copying, the old folder stands and the staged
// one is dropped by a roll-back; once swapping, every staged file is on the
// storage and the replacement is completed.
class FSStagedTransfer {
public:
    // Called after each file-system call of a replacement with its name; a
    // test answers true to pretend the power went right there: the
    // replacement then makes no further call of any kind.
    using FaultHook = std::function<bool(const char* call)>;
    static void SetFaultHook(FaultHook hook);

    // "\NAND Flash\sys\TransferMarker.txt", outside every folder a transfer copies.
    static const char* MarkerPath();

    // Starts replacing the destination (a device path on the application
    // flash or the card): drops a staging folder left behind, writes the
    // marker and makes the staging folder. False when that failed (nothing
    // is left behind then) or the fault hook stopped it.
    bool Begin(const std::string& destination);
    const std::string& StagingPath() const { return m_staging; }
    const std::string& Destination() const { return m_destination; }
    bool IsActive() const { return !m_destination.empty(); }
    // The fault hook stopped it: whatever the files are, they stay so.
    bool IsCutOff() const { return m_cutOff; }

    // Flushes the staged files and their folders, marks the swap, renames
    // the old folder aside and the staged one in, removes the old one and
    // the marker. False when a step failed: the marker then stays for the
    // next start, which completes or rolls back.
    bool Finish();
    // Drops the staged folder and the marker; the destination is untouched.
    // The staging on a card that has gone stays, and so does the marker,
    // until a later start or the card's return finds it.
    void Abandon();

    // What an interrupted replacement left, resolved: completed or rolled
    // back, each logged. With cardPresent clear, one onto the card waits for
    // the card. Returns true when nothing is left to resolve.
    static bool Recover(bool cardPresent);

    // A point after a file-system call made for the replacement elsewhere
    // (each copied entry): true when the fault hook stops it there.
    bool CutHere(const char* call) { return Stopped(call); }

private:
    bool Stopped(const char* call);
    bool WriteMarker(const char* phase);
    bool SyncTree(const std::string& folder);

    std::string m_destination;
    std::string m_staging;
    std::string m_aside;
    bool m_cutOff = false;
};
