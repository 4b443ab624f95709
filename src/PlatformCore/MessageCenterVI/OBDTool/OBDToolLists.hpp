#pragma once

#include <cstdint>

#include "OBDTool/DiagnosticTables.hpp"
#include "VIFC/VIList.hpp"
#include "VIObjects/VIListerDisplayEntry.hpp"
#include "VIObjects/VIListerItem.hpp"

class COBDToolVIObjects;
class VIInputButton;
class VIOutputString;

// The rows and items of the tool's three scrolling lists: the addresses of
// the chosen node, the nodes of the network and the trouble codes read.
// Every text a row gets is cut to the length its string was made with, so
// nothing is written past an object.

// The lengths the run-time row strings are made with: each holds its
// longest text.
constexpr std::uint32_t OBD_ROW_NUMBER_LENGTH = 3;
constexpr std::uint32_t OBD_ROW_VALUE_LENGTH = 13;
constexpr std::uint32_t OBD_ROW_NODE_LENGTH = 10;
constexpr std::uint32_t OBD_ROW_CODE_LENGTH = 10;
constexpr std::uint32_t OBD_ROW_COUNT_LENGTH = 3;

// Text into a fixed output string: cut to its length, blanks after a
// shorter text.
void OBDSetFixedText(VIOutputString* string, const char* text, std::uint32_t length);

// A row's output string: background 1, row font, no variable, blanks of its
// length.
VIOutputString* OBDRowString(VIObjectPool* pool, std::uint16_t width, std::uint16_t height, std::uint8_t options,
                             std::uint8_t justification, std::uint32_t length);

class COBDAddressesDispEntry : public VIListerDisplayEntry {
public:
    std::uint32_t CreateRow(std::uint16_t width, std::uint16_t height, std::int16_t backgroundColour) override;
    std::uint32_t HideRow() override;

    VIOutputString* Number() const { return m_number; }
    VIOutputString* Kind() const { return m_kind; }
    VIOutputString* Value() const { return m_value; }
    VIInputButton* Button() const { return m_button; }
    // What the row shows, against the record: only what changed is sent.
    void Fill(const CDiagAddress& record);

private:
    VIOutputString* m_number = nullptr;
    VIOutputString* m_kind = nullptr;
    VIOutputString* m_value = nullptr;
    VIInputButton* m_button = nullptr;
    // All zero until a record is written: kind 0 too.
    CDiagAddress m_shown = Zero();
    static CDiagAddress Zero()
    {
        CDiagAddress zero(0);
        zero.SetKind(0);
        return zero;
    }
    bool m_kindSent = false;
};

class COBDNodesDispEntry : public VIListerDisplayEntry {
public:
    std::uint32_t CreateRow(std::uint16_t width, std::uint16_t height, std::int16_t backgroundColour) override;
    std::uint32_t HideRow() override;
    VIOutputString* Name() const { return m_name; }
    VIOutputString* Mark() const { return m_mark; }

private:
    VIOutputString* m_name = nullptr;
    VIOutputString* m_mark = nullptr;
};

class COBDDtcsDispEntry : public VIListerDisplayEntry {
public:
    std::uint32_t CreateRow(std::uint16_t width, std::uint16_t height, std::int16_t backgroundColour) override;
    std::uint32_t HideRow() override;
    VIOutputString* Node() const { return m_node; }
    VIOutputString* Code() const { return m_code; }
    VIOutputString* Active() const { return m_active; }
    VIOutputString* Count() const { return m_count; }

private:
    VIOutputString* m_node = nullptr;
    VIOutputString* m_code = nullptr;
    VIOutputString* m_active = nullptr;
    VIOutputString* m_count = nullptr;
    VIInputButton* m_button = nullptr;
};

// The items: fixed arrays of the tool's, each showing one record.
class COBDListItem : public VIListerItem {
public:
    std::uint32_t SetShown(VIListerDisplayEntry* entry, bool shown) override;
    void SetObjects(COBDToolVIObjects* objects) { m_objects = objects; }
    bool IsShown() const { return m_shown; }

protected:
    COBDToolVIObjects* m_objects = nullptr;

private:
    bool m_shown = false;
};

class COBDAddressesVIItem : public COBDListItem {
public:
    std::uint32_t SetActivatedObject(VIListerDisplayEntry* entry, VIListerItem* item, std::uint16_t objectId) override;
    std::uint32_t FillRow(VIListerDisplayEntry* entry, void* data, bool selected) override;
};

class COBDNodesVIItem : public COBDListItem {
public:
    std::uint32_t SetActivatedObject(VIListerDisplayEntry* entry, VIListerItem* item, std::uint16_t objectId) override;
    std::uint32_t FillRow(VIListerDisplayEntry* entry, void* data, bool selected) override;
};

class COBDDtcsVIItem : public COBDListItem {
public:
    std::uint32_t SetActivatedObject(VIListerDisplayEntry* entry, VIListerItem* item, std::uint16_t objectId) override;
    std::uint32_t FillRow(VIListerDisplayEntry* entry, void* data, bool selected) override;
    bool IsEqual(const VIListerItem* a, const VIListerItem* b) const override;
    bool IsLess(const VIListerItem* left, const VIListerItem* right) const override;
    void SetNode(CNode* node) { m_node = node; }
    CNode* GetNode() const { return m_node; }
    const CDTC* Code() const { return static_cast<const CDTC*>(GetData()); }

private:
    CNode* m_node = nullptr;
};

// The addresses list tells the tool before every scroll, so that the data
// updater follows the rows in view; it never vetoes.
class COBDAddressesVIList : public VIList {
public:
    COBDAddressesVIList(VIObjectPool* pool) : VIList(pool) {}
    void SetObjects(COBDToolVIObjects* objects) { m_objects = objects; }
    std::uint32_t FilterScrollDown(std::uint16_t objectId, std::uint16_t code) override;
    std::uint32_t FilterScrollUp(std::uint16_t objectId, std::uint16_t code) override;

private:
    COBDToolVIObjects* m_objects = nullptr;
};
