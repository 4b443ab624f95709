#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "NetworkInfo/CNIMPages.hpp"
#include "NetworkInfo/NIMDetailLines.hpp"
#include "NetworkInfo/NIMPages.hpp"
#include "VIFC/VILister.hpp"
#include "VIObjects/VIInputButton.hpp"
#include "VIObjects/VIInputList.hpp"
#include "VIObjects/VIListerDisplayEntry.hpp"
#include "VIObjects/VIListerItem.hpp"
#include "VIObjects/VIOutputString.hpp"
#include "VIObjects/VIRectangle.hpp"

class CNIMApp;
class CNIMVIObjects;
struct CNIMNode;
class DateTime;
struct VIAPIContext;

// The buttons of the tool: the reset key and the lists' scroll buttons.
// Every release goes to the tool's task as an operator event; the task
// scrolls the lists itself, so that only it draws.
class NIMVIInputButton : public VIInputButton {
public:
    using VIInputButton::VIInputButton;
    std::uint32_t OnButtonActivation(std::uint8_t code, std::uint16_t buttonId, std::uint16_t parentId,
                                     std::uint8_t keyCode) override;
};

// The bus list: the operator's choice goes to the tool's task.
class NIMVIInputList : public VIInputList {
public:
    using VIInputList::VIInputList;
    std::uint32_t OnValueChanged(std::uint8_t index) override;
};

class ControllersVIItem : public VIListerItem {
public:
    std::uint32_t FillRow(VIListerDisplayEntry* entry, void* data, bool selected) override;

    CNIMVIObjects* objects = nullptr;
    std::int32_t bus = -1;
    std::uint8_t address = 254;
};

// One row of the controllers list: name, address and message count on a
// rectangle whose fill marks the cursor row. Each value is sent only when it
// changed from what the row shows.
class ControllersDispEntry : public VIListerDisplayEntry {
public:
    static constexpr std::uint32_t kNameLength = 18;
    static constexpr std::uint32_t kAddressLength = 4;
    static constexpr std::uint32_t kCountLength = 10;

    std::uint32_t CreateRow(std::uint16_t width, std::uint16_t height, std::int16_t backgroundColour) override;
    void UpdateData(CNIMVIObjects& objects, std::int32_t bus, std::uint8_t address, bool cursor);

private:
    VIRectangle* m_rectangle = nullptr;
    VIOutputString* m_name = nullptr;
    VIOutputString* m_address = nullptr;
    VIOutputString* m_count = nullptr;
    std::uint16_t m_fill = 9007;
    // Empty with the no-name text shown.
    std::string m_shownName;
    bool m_nameShown = false;
    std::uint32_t m_shownAddress = 255;
    std::int64_t m_shownCount = -1;
};

class ControllerDetailsVIItem : public VIListerItem {
public:
    static constexpr std::uint32_t kTextLength = 64;

    std::uint32_t FillRow(VIListerDisplayEntry* entry, void* data, bool selected) override;
    std::uint32_t SetShown(VIListerDisplayEntry* entry, bool shown) override;
    // A longer text is not stored.
    void Set(std::uint16_t label, const std::string& text, std::uint16_t valueObject);

    std::uint16_t label = NIM_NO_OBJECT;
    std::uint16_t valueObject = NIM_NO_OBJECT;
    std::string text;
};

// One line of the details list: a label string and a value string, one of
// them showing.
class ControllerDetailsDispEntry : public VIListerDisplayEntry {
public:
    std::uint32_t CreateRow(std::uint16_t width, std::uint16_t height, std::int16_t backgroundColour) override;
    void Show(const ControllerDetailsVIItem& item);

private:
    struct Shown {
        std::uint16_t reference = NIM_NO_OBJECT;
        std::string text = " ";
    };
    void Write(VIOutputString* string, Shown& shown, std::uint16_t reference, const std::string& text,
               std::uint32_t length);

    VIOutputString* m_label = nullptr;
    VIOutputString* m_value = nullptr;
    Shown m_labelShown;
    Shown m_valueShown;
    std::uint16_t m_width = 0;
};

// Network Info's pool and pages: loads "NIMPool.iop" and its language pool
// into the message center's pool, builds the run-time objects and the two
// lists, writes the values of both pages, and holds the two page handlers.
// Everything but the reads of the controller list's snapshot runs on the
// "NIM" task.
class CNIMVIObjects : public CNIMPages {
public:
    static constexpr std::uint32_t kControllerItems = 255;
    static constexpr std::uint32_t kDetailItems = 100;
    static constexpr std::uint32_t kRows = 6;
    static constexpr std::uint32_t kHeaderLength = 24;

    using ControllersList =
        VILister<ControllersVIItem, ControllersDispEntry, VIList, NIMVIInputButton, VIObjectPool>;
    using DetailsList =
        VILister<ControllerDetailsVIItem, ControllerDetailsDispEntry, VIList, NIMVIInputButton, VIObjectPool>;

    explicit CNIMVIObjects(CNIMApp& app);
    ~CNIMVIObjects() override;
    CNIMVIObjects(const CNIMVIObjects&) = delete;
    CNIMVIObjects& operator=(const CNIMVIObjects&) = delete;

    // The tool's pages of a pool, for its widgets.
    static CNIMVIObjects* Of(VIObjectPool* pool);

    // CNIMPages
    std::uint32_t InitializeObjects(VI* client, char letter1, char letter2) override;
    std::uint32_t LoadLanguage(char letter1, char letter2) override;
    void ShowMask(std::uint16_t mask) override;
    void SetBusyCursor(bool on) override;
    void ShowExtendedViewIndicator(bool on) override;
    void ClearDetailLines() override { ClearDetails(); }
    CMsgHandler& Handler(std::uint32_t index) override;
    bool ControllerAt(std::uint32_t index, std::uint8_t& address, std::int32_t& bus) override;
    std::uint32_t FirstVisible() override { return m_firstVisible.load(); }
    std::uint32_t VisibleRows() override { return kRows; }
    std::uint32_t CursorIndex() override { return m_cursor.load(); }

    std::uint32_t LoadPool();
    std::uint32_t TransferPool(bool end);
    void ShowBusBusy(bool on);
    void ShowDetailStatus(std::uint16_t object);

    // The bus page.
    void PrepareBusList();
    void ShowBusLabels();
    std::int32_t ShowBusValues(bool refresh);
    void ShowBusResetTime();

    // The controllers page.
    std::int32_t FillControllers();
    void InsertController(std::int32_t bus, std::uint8_t address);
    void AddNewControllers(std::int32_t bus);
    void UpdateControllerRow(std::int32_t bus, std::uint8_t address);
    void RedrawControllers();
    void ClearControllers();
    void ShowNodeResetTime();
    // The operator's release of a list's scroll button; false for another.
    bool OnListButton(std::uint16_t objectId);

    // The details.
    void ClearDetails();
    void AddDetailLine(const NIMDetail& detail);
    // From a copy of the record: the data updater writes it meanwhile.
    void ShowNodeDetails(const CNIMNode* node);
    void OnControllerDetails();

    void SetHeader(std::uint16_t object, const std::string& text);
    void PostOperatorEvent(std::uint32_t object, std::uint32_t a, std::uint32_t b);

    CNIMApp& App() { return m_app; }
    VIAPIContext* Context() const { return m_context; }
    ControllersList& Controllers() { return m_controllers; }
    DetailsList& Details() { return m_details; }
    std::uint32_t DetailItemsInUse() const { return m_detailsInUse; }
    // The detail lines' texts and the first line shown, as the task last
    // left them, for other threads.
    std::vector<std::string> DetailTexts() const;
    int DetailsTopIndex() const { return m_detailsTop.load(); }
    std::string Letters() const { return std::string{m_letters[0].load(), m_letters[1].load()}; }

private:
    std::uint32_t CreateObjects();
    std::string ResetTimeText(const DateTime& stamp) const;
    // Remembers the value; false when it is the one last sent.
    bool Changes(std::uint16_t id, std::uint32_t value);
    void SendNumber(std::uint16_t id, std::uint32_t value);
    void SendReference(std::uint16_t id, std::uint16_t reference);
    void SendPointer(std::uint16_t id, std::uint16_t value);
    void UpdateSnapshot();
    void PublishDetails();

    CNIMApp& m_app;
    CBusInfoMH m_busPage;
    CUnitInfoMH m_controllersPage;
    VI* m_vi = nullptr;
    VIObjectPool* m_pool = nullptr;
    VIAPIContext* m_context = nullptr;
    std::string m_folder;
    // Read from other threads, as is the count of detail lines in use.
    std::array<std::atomic<char>, 2> m_letters{};

    ControllersList m_controllers;
    std::array<ControllersVIItem, kControllerItems> m_controllerItems;
    std::uint32_t m_controllersInUse = 0;
    DetailsList m_details;
    std::array<ControllerDetailsVIItem, kDetailItems> m_detailItems;
    std::atomic<std::uint32_t> m_detailsInUse{0};

    // Values last sent: numbers, references and pointers by object id.
    std::map<std::uint16_t, std::uint32_t> m_sent;
    bool m_busBusyShown = true;

    // What the data updater reads of the controllers list.
    mutable std::mutex m_snapshotLock;
    std::vector<std::uint8_t> m_listed;
    std::int32_t m_listedBus = -1;
    std::atomic<std::uint32_t> m_cursor{0};
    std::atomic<std::uint32_t> m_firstVisible{0};
    std::vector<std::string> m_detailTexts;
    std::atomic<int> m_detailsTop{0};
};
