#pragma once
// String ids of the texts the controller link shows.

namespace comlink::text {

inline constexpr unsigned kInterfaceTimeout = 10004;   // "Interface TIMEOUT!"
inline constexpr unsigned kInterfaceNotOpen = 10005;   // "Interface is not open"
inline constexpr unsigned kConnectionFailed = 61000;   // "Connection failed!\r\nError Code: %d"
inline constexpr unsigned kOnline = 61001;             // "Online: "
inline constexpr unsigned kOffline = 61002;            // "OFFLINE!"
inline constexpr unsigned kNoConnection = 61003;       // "No Connection"
inline constexpr unsigned kOnConnectError = 61004;     // "OnConnect error: %d"
// Connect errors, by socket error number: kConnectErrorBase + (code - 10000).
inline constexpr unsigned kConnectErrorBase = 61100;

}  // namespace comlink::text
