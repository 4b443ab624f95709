#pragma once

#include <cstdint>

// The operator modes (Fw().mode: 1 INFO, 2 SETUP, 3 RUN, 4 a client's full
// page), the screen's owner (Nodes().pageOwner) and the key handshake with it:
// keys go to the owner, or the display asks it to give the screen back and
// takes it after 32 frames without an answer.

constexpr std::uint8_t kKeyP = 1;
constexpr std::uint8_t kKeyS = 2;
constexpr std::uint8_t kKeyI = 3;
constexpr std::uint8_t kKeyR = 4;
constexpr std::uint8_t kKeyA = 5;
constexpr std::uint8_t kKeyF = 10;
constexpr std::uint8_t kKeyG = 11;
constexpr std::uint16_t kReleaseFrames = 32;

struct ModeState {
    // The owner's registered key index (0 none).
    std::uint8_t ownerKey = 0;
    bool waiting = false;
    // 0 none, 1 released, 2 refused.
    std::uint8_t answer = 0;
    std::uint16_t deadline = 0;
    std::uint8_t pendingKey = 0;
    bool keysEnabled = true;
    bool forcedRefresh = false;
    // Set by the guidance modules while the screen must not change hands.
    bool guidanceHold = false;
    bool steeringEngaged = false;
    // The end-of-page notice (0x07): seen, sender, parameter.
    bool endSeen = false;
    std::uint8_t endSender = 255;
    std::uint8_t endParameter = 0;
    // The client that asked for SETUP or INFO from its page list (0x04).
    std::uint8_t listRequester = 255;
    // The set-up continuation code a client's set-up page left (0x33).
    std::uint8_t setupContinuation = 0;
};
ModeState& Modes();
void ModesResetAll();
// The handshake as after a grant: nothing pending, keys handled.
void ModeHandshakeReset();

// The key table's index of a character (0 when not in it).
std::uint8_t KeyIndexOf(char character);
char KeyCharacter(std::uint8_t index);
void ModeStatusBroadcast(std::uint8_t a, std::uint8_t b);
void ModeStatusSend(std::uint8_t destination, std::uint8_t a, std::uint8_t b);

// The mode handlers of RUN and of a client's full page.
void RunModeStep();
void ClientPageModeStep();

void LocalKeyAction(std::uint8_t key);
void ModeKeyAction();
void ForceRelease();
// Asks the owner to give the screen back; the key is acted on once it does.
void ModeAskRelease(std::uint8_t key);
void ModeSendKey(std::uint8_t destination, std::uint8_t key);

void HandleKey();
void HandleModeRequest();
void HandlePageRequest();
void HandlePageEnd();
void HandleSetupPageReady();
