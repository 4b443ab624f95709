/*
 * Feeds GPS fixes into the running application and models what the terminal would then display, so
 * diagnostics tests can query the result. A fix becomes a record, the records are packed into one
 * update message, and the commands the application answers with are replayed into the screen
 * model. Show, Press, Tick and Publish each go through Update, which pumps, reports a page change
 * and then moves the sent commands into the model. Emptying the list there keeps a command from
 * being replayed twice.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "GPSDataObject/GPSDataObjectWriter.hpp"
#include "GPSDataObject/SystemGPSDataObject.hpp"
#include "GPSDataObject/SystemGPSDataObjectWriter.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "UISupport/UINumericField.hpp"
#include "UIAppFixture.hpp"

namespace uiapp_test {

// What the terminal shows of each object, as the commands it was sent
// leave it.
struct Screen {
    std::map<std::uint16_t, std::string> text;
    std::map<std::uint16_t, std::uint16_t> variable;
    std::map<std::uint16_t, std::uint32_t> number;
    // Keyed by object id and attribute number, so that attributes of one object do not overwrite
    // each other.
    std::map<std::pair<std::uint16_t, std::uint8_t>, std::uint32_t> attribute;
    std::map<std::uint16_t, bool> enabled;
    std::map<std::uint16_t, bool> shown;

    // Commands are replayed in order and a later one replaces an earlier value for the same
    // object. Unhandled command codes leave the model as it was.
    void Apply(const std::vector<Bytes>& commands)
    {
        for (const Bytes& c : commands) {
            if (c.size() < 3)
                continue;
            // Low byte first: the bytes 0xCE 0x1E give 0x1ECE, which is 7886.
            const std::uint16_t id = std::uint16_t(c[1] | c[2] << 8);
            const auto word = [&](std::size_t at) {
                // The top byte is widened before the shift, because as a plain int a value of 0x80
                // or more would run into the sign bit.
                return std::uint32_t(c[at] | c[at + 1] << 8 | c[at + 2] << 16 | std::uint32_t(c[at + 3]) << 24);
            };
            switch (c[0]) {
            case 0xB3:
                // Bytes 3 and 4 hold the length and the characters start at byte 5: 0x2C 0x01
                // means 300 characters.
                text[id] = std::string(c.begin() + 5, c.begin() + 5 + (c[3] | c[4] << 8));
                break;
            case 0xA8:
                number[id] = word(4);
                break;
            case 0xAF:
                attribute[{id, c[3]}] = word(4);
                // Attribute 6 is kept a second time, cut to its low 16 bits, for Variable() to
                // return.
                if (c[3] == 6)
                    variable[id] = std::uint16_t(word(4));
                break;
            case 0xA1:
                enabled[id] = c[3] != 0;
                break;
            case 0xA0:
                shown[id] = c[3] != 0;
                break;
            default:
                break;
            }
        }
    }
    // Gives 0xFFFF when no attribute 6 has arrived for the object.
    std::uint16_t Variable(std::uint16_t id) const
    {
        const auto it = variable.find(id);
        return it == variable.end() ? 0xFFFF : it->second;
    }
    // The placeholder tells an object that was never sent a text from one that was sent an empty
    // text.
    std::string Text(std::uint16_t id) const
    {
        const auto it = text.find(id);
        return it == text.end() ? "(none)" : it->second;
    }
};

// A fix as the GPS decode task writes it, for one receiver.
struct Fix {
    double latitude = 52.25;
    double longitude = 10.5;
    unsigned mode = 3;
    unsigned quality = 2;
    unsigned differential = 4;
    std::vector<std::uint8_t> satellites = {4, 9, 17, 22, 31};
    std::uint32_t sourceKind = GPSSource::KIND_CAN;
    unsigned gai = 7;
    float pdop = 1.5f, hdop = 0.875f, vdop = 2.25f;
    float altitude = 123.4f;
    float speed = 12.3f;
    float course = 247.456f;
    std::uint16_t packets = 77;
};

class DiagnosticsPages : public OnTheBoard {
protected:
    void SetUp() override
    {
        OnTheBoard::SetUp();
        // Language, units and time zone are fixed before the pages are created, so expected texts
        // do not depend on global state left by an earlier test.
        UINumericField::SetGlobalLanguage("en");
        UINumericField::SetGlobalUnitOfMeasureSystem("umsMetric");
        DateTime::SetTimeZoneBias(0, 0);
        Create();
        // The main page comes only once the agreement is accepted.
        Main().GetGeneralCoordinator().AcceptAgreementUntilRestart();
        // Creation commands go first: in the reverse order an initial value would overwrite a
        // later one.
        screen.Apply(created);
        screen.Apply(sent);
        sent.clear();
    }
    KXDiagnosticsCoordinator& Diag() { return Main().GetDiagnosticsCoordinator(); }
    void Show(const std::string& page)
    {
        MaskManagerShowPage(page);
        Update();
        ASSERT_EQ(Visible(), Page(page));
    }
    // Pumps, and reports the page in front to the pages as the terminal
    // does once it shows it (hidden, shown, its working set active).
    void Update()
    {
        // Pumping comes first so that a pending page change is already visible when the front page
        // is compared with the last one reported.
        Pump();
        const std::uint16_t front = Visible();
        if (front != reported) {
            // At the start no page has been reported, so there is none to report as hidden.
            if (reported != 0xFFFF)
                Route({UI_PAGE_HIDDEN, std::uint8_t(reported), std::uint8_t(reported >> 8), 0xFF, 0xFF, 0xFF, 0xFF,
                       0xFF});
            reported = front;
            for (std::uint8_t code : {UI_PAGE_SHOWN, UI_PAGE_WORKING_SET_ACTIVE})
                Route({code, std::uint8_t(front), std::uint8_t(front >> 8), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        }
        // Done after the events are routed, so commands already sent in answer to them reach the
        // model in the same call.
        screen.Apply(sent);
        sent.clear();
    }
    void Press(std::uint16_t button)
    {
        Release(button);
        Update();
    }
    void Tick()
    {
        Advance(1000);
        Update();
    }
    static GPSDataObject Record(const Fix& fix, bool implement)
    {
        GPSDataObject record;
        GPSDataObjectWriter w(&record);
        const std::uint8_t id[8] = {0x39, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
        // Only a CAN source is given the eight id bytes; other kinds pass null.
        w.SetSource(fix.sourceKind, 1, fix.sourceKind == GPSSource::KIND_CAN ? id : nullptr);
        w.SetImplRcvr(implement);
        w.SetLatitude(fix.latitude);
        w.SetLongitude(fix.longitude);
        w.SetCourse(fix.course);
        w.SetSpeed(fix.speed);
        w.SetAltitude(fix.altitude);
        w.SetDate(2026, 12, 29);
        w.SetTime(13, 14, 15.0f);
        w.SetPositionMode(fix.mode);
        w.SetGPSQuality(fix.quality);
        w.SetDifferentialType(fix.differential);
        // The count comes from the list itself, so the two agree as long as the list has at most
        // 255 entries.
        w.SetNumberOfSatellites(std::uint8_t(fix.satellites.size()));
        w.SetSatellitesUsed(fix.satellites.data(), std::uint8_t(fix.satellites.size()));
        w.SetPDOP(fix.pdop);
        w.SetHDOP(fix.hdop);
        w.SetVDOP(fix.vdop);
        w.SetGAI(fix.gai);
        w.SetNumPackets(fix.packets);
        w.SetValid(GPSValid::SERIAL_COMPLETE | GPSValid::CAN_DIFFERENTIAL | GPSValid::CAN_STATUS |
                   GPSValid::CAN_SATELLITES);
        return record;
    }
    // A null fix leaves that receiver unset in the message, which lets a test publish either one
    // alone.
    void Publish(const Fix* machine, const Fix* implement = nullptr)
    {
        SystemGPSDataObject system;
        {
            // The writer has its own block, so it is gone before the message bytes are read.
            SystemGPSDataObjectWriter writer(&system);
            if (machine != nullptr)
                writer.SetMachineGPSData(Record(*machine, false));
            if (implement != nullptr)
                writer.SetImplementGPSData(Record(*implement, true), 0);
        }
        Bytes bytes(system.UpdateMessageBytes(), system.UpdateMessageBytes() + sizeof(IPCDataObjectUpdateMessage));
        const std::uint32_t type = system.GetMessageType();
        // The type goes over the first four bytes of the copy; the system object itself stays
        // unchanged.
        std::memcpy(bytes.data(), &type, 4);
        Main().ProcessMessage(IPCMessage(bytes.data(), bytes.size()));
        Update();
    }

    Screen screen;
    // The page last reported as shown; 0xFFFF until the first report.
    std::uint16_t reported = 0xFFFF;
};

}  // namespace uiapp_test
