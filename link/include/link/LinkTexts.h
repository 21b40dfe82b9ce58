#pragma once
// String ids of the texts the controller link shows.

#include <QString>

namespace comlink::text {

inline constexpr unsigned kInterfaceTimeout = 10004;   // "Interface TIMEOUT!"
inline constexpr unsigned kInterfaceNotOpen = 10005;   // "Interface is not open"
inline constexpr unsigned kConnectionFailed = 61000;   // "Connection failed!\r\nError Code: %d"
inline constexpr unsigned kOnline = 61001;             // "Online: "
inline constexpr unsigned kOffline = 61002;            // "OFFLINE!"
inline constexpr unsigned kNoConnection = 61003;       // "No Connection"
inline constexpr unsigned kOnConnectError = 61004;     // "OnConnect error: %d"
inline constexpr unsigned kComNotOpen = 61005;        // "COM not open"
inline constexpr unsigned kNotConnected = 61006;      // "Not Connected"
inline constexpr unsigned kSentBlocks = 61007;        // "Sent %i of %i blocks"
inline constexpr unsigned kSerialPortLost = 61008;    // "The serial port has gone away ..."
inline constexpr unsigned kAnswerDeadline = 61020;    // "The controller's answer did not end ..."
inline constexpr unsigned kIndexerDeleted = 10601;    // "deleted"
inline constexpr unsigned kFirmwareOk = 10602;        // "Ok!"
inline constexpr unsigned kFirmwareError = 10603;     // "ERROR!"
inline constexpr unsigned kStageUrloader = 10618;     // "Urloader"
inline constexpr unsigned kStageBootstrap = 10619;    // "Bootstraploader"
inline constexpr unsigned kStageBios = 10620;         // "BIOS file"
inline constexpr unsigned kStageComplete = 10621;     // "Transmission complete"
// Connect errors, by socket error number: kConnectErrorBase + (code - 10000).
inline constexpr unsigned kConnectErrorBase = 61100;

// "Sent %i of %i blocks" in the current language.
QString SentBlocksText(qint64 sent, qint64 total);
// A ZRB/YKD loader stage's text with its outcome: "<stage> - Ok" / " - Err".
QString StageResultText(unsigned stageId, bool ok);

}  // namespace comlink::text
