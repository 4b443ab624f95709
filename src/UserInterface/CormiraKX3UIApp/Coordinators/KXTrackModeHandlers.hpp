#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BDC/BDC_NameIDPair.hpp"
#include "UISupport/UIEvents.hpp"

class IPCMessage;
class KXGuidanceCoordinator;
class KXHomePageSoftKeyMask;
class UIHandlerRouter;

// The part of a business-logic answer the track-mode handlers read. A peer's
// message may be shorter than the answer it sends most, so every value is
// read only when the message holds it.
struct KXTrackModeAnswer {
    static constexpr std::size_t kEventAt = 20;
    static constexpr std::size_t kValueAt = 24;
    static constexpr std::size_t kFlagAt = 32;
    static constexpr std::size_t kIdAt = 32;
    static constexpr std::size_t kNameAt = 48;
    static constexpr std::size_t kNameLength = 25;
    static constexpr std::size_t kAutoBDistanceAt = 88;

    explicit KXTrackModeAnswer(const IPCMessage& message);

    std::uint32_t event = 0;
    std::uint32_t value = 0;
    std::uint8_t flag = 0;
    bool hasId = false;
    std::uint8_t id[16] = {};
    // To the first zero, at most 25 bytes, never past the message.
    std::string name;
    bool hasAutoBDistance = false;
    double autoBDistance = 0.0;

    BDC_NameIDPair Track() const;
};

// One tracking mode's run-page soft keys and its handling of the business
// logic's answers for that mode. The commands go to "GdBusinessLogicQ" as
// 24-byte messages of the mode's type; a command that cannot be queued is
// logged and the keys stay usable.
class KXTrackModeHandler {
public:
    KXTrackModeHandler(UIHandlerRouter* router, KXHomePageSoftKeyMask& mask, const char* name,
                       std::uint32_t messageType);
    virtual ~KXTrackModeHandler();
    KXTrackModeHandler(const KXTrackModeHandler&) = delete;
    KXTrackModeHandler& operator=(const KXTrackModeHandler&) = delete;

    std::uint32_t GetMessageType() const { return m_messageType; }
    virtual void ProcessMessage(const IPCMessage&) {}
    virtual void OnGuidanceGPSStateChanged(std::int32_t) {}

protected:
    struct Problem {
        std::uint32_t code;
        // Null: the no-GPS notice.
        const char* notice;
        bool popup;
    };
    struct Key {
        std::uint16_t object;
        std::uint32_t event;
        // Else a popup to show.
        const char* popup;
    };

    // Registers the keys for any page; each acts on release only.
    void AddKeys(const std::vector<Key>& keys);
    // Shows the notice of a listed problem code; true when it was one.
    bool Problem(std::uint32_t code, const std::vector<Problem>& table);
    void Send(std::uint32_t event);
    virtual bool MaySend(std::uint32_t) { return true; }

    // Common steps of the answers.
    static KXGuidanceCoordinator* Guidance();
    static void PageState(std::int32_t state);
    static void ClearLevel1();
    static void Recording(bool on);
    static void SelectTrack(const KXTrackModeAnswer& answer);
    static void ClearFade(bool deleting);
    static void SaveOrOverwrite();
    // Shows the mode's guidance lines while there is GPS and a track (and,
    // unless adaptive, no curve recording); else hides them.
    void MapLines();
    virtual void ShowLines() = 0;
    virtual bool LinesNeedTrack() const { return true; }
    virtual bool LinesNeedNoRecording() const { return true; }
    // The guidance GPS state changed: lost while recording, the page state
    // given; then the lines.
    void OnGPSLostWhileRecording(std::int32_t state, std::int32_t pageState);
    // The lines, then the run page's GPS state.
    void MapLinesAndGPSState(std::int32_t state);

    KXHomePageSoftKeyMask& m_mask;

private:
    void OnKey(UIButtonActivationEvent* event);

    UIHandlerRouter* m_router;
    const char* m_name;
    std::uint32_t m_messageType;
    std::uint32_t m_queue = 0;
    std::vector<Key> m_keys;
    std::vector<std::uint32_t> m_handles;
};

class KXStraightTrackHandlers : public KXTrackModeHandler {
public:
    KXStraightTrackHandlers(UIHandlerRouter* router, KXHomePageSoftKeyMask& mask);
    void ProcessMessage(const IPCMessage& message) override;
    void OnGuidanceGPSStateChanged(std::int32_t state) override;
    bool IsAutoBActive() const { return m_autoB; }

private:
    void ShowLines() override;
    void ClearAutoB();
    bool Problem(std::uint32_t code);
    bool m_autoB = false;
};

class KXRowFinderHandlers : public KXTrackModeHandler {
public:
    KXRowFinderHandlers(UIHandlerRouter* router, KXHomePageSoftKeyMask& mask);

private:
    void ShowLines() override {}
};

class KXABCurveTrackHandlers : public KXTrackModeHandler {
public:
    KXABCurveTrackHandlers(UIHandlerRouter* router, KXHomePageSoftKeyMask& mask);
    void ProcessMessage(const IPCMessage& message) override;
    void OnGuidanceGPSStateChanged(std::int32_t state) override;

private:
    void ShowLines() override;
    bool LinesNeedNoRecording() const override { return false; }
    bool Problem(std::uint32_t code);
};

class KXCircleTrackHandlers : public KXTrackModeHandler {
public:
    KXCircleTrackHandlers(UIHandlerRouter* router, KXHomePageSoftKeyMask& mask);
    void ProcessMessage(const IPCMessage& message) override;
    void OnGuidanceGPSStateChanged(std::int32_t state) override;

private:
    void ShowLines() override;
    bool Problem(std::uint32_t code);
};

class KXAdaptiveCurveTrackHandlers : public KXTrackModeHandler {
public:
    KXAdaptiveCurveTrackHandlers(UIHandlerRouter* router, KXHomePageSoftKeyMask& mask);
    void ProcessMessage(const IPCMessage& message) override;
    void OnGuidanceGPSStateChanged(std::int32_t state) override;
    // The curve's line layers on both maps while there is GPS, else no
    // guidance lines.
    void UpdateCurveLayers();
    void UpdateCurveLayersAndMessageArea(bool active);

private:
    void ShowLines() override;
    bool LinesNeedTrack() const override { return false; }
    bool LinesNeedNoRecording() const override { return false; }
    bool MaySend(std::uint32_t event) override;
    // The memory warnings follow the flag byte.
    bool Problem(std::uint32_t code, std::uint8_t flag);
};
