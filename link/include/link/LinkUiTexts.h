#pragma once
// String ids of the interface settings sheet and its two pages
// (resources/strings/link_ui.tsv).

namespace comlink::uitext {

// Serial page.
inline constexpr unsigned kGroupPort = 10420;          // "Interface"
inline constexpr unsigned kLabelPort = 10421;          // "Port:"
inline constexpr unsigned kLabelBaud = 10422;          // "Baud rate:"
inline constexpr unsigned kLabelDataBits = 10423;      // "Data bits:"
inline constexpr unsigned kLabelParity = 10424;        // "Parity:"
inline constexpr unsigned kLabelStopBits = 10425;      // "Stop bits:"
inline constexpr unsigned kLabelInterval = 10426;      // "Update interval:"
inline constexpr unsigned kGroupController = 10427;    // "Controller interfaces"
inline constexpr unsigned kLabelCom1 = 10428;          // "COM1:"
inline constexpr unsigned kLabelCom2 = 10429;          // "COM2:"
inline constexpr unsigned kAdvanced = 10436;           // "Advanced >>"
inline constexpr unsigned kChecksumOff = 10446;        // "Checksum off"
inline constexpr unsigned kChecksumOn = 10447;         // "Checksum on"
inline constexpr unsigned kSheetTitle = 10448;         // "Interface parameters"
inline constexpr unsigned kLabelFieldbus = 10459;      // "Fieldbus:"
inline constexpr unsigned kLabelChecksum = 10460;      // "Checksum:"
inline constexpr unsigned kSetButton = 61210;          // "Set!"
inline constexpr unsigned kLabelUsbVcp = 61211;        // "USB (VCP):"
inline constexpr unsigned kLabelTerminal = 61212;      // "Terminal:"
inline constexpr unsigned kSerialPageTitle = 61213;    // "RS232 / RS485"
inline constexpr unsigned kEthQtvPageTitle = 61214;    // "Eth-QTVe"
inline constexpr unsigned kEthWxpPageTitle = 61215;    // "Eth-WXP"
inline constexpr unsigned kDcbNotValid = 61224;        // "DCB not valid!"

// Network page.
inline constexpr unsigned kDisconnect = 10749;         // "Disconnect"
inline constexpr unsigned kConnect = 10750;            // "Connect"
inline constexpr unsigned kLabelIpAddress = 10751;     // "IP address:"
inline constexpr unsigned kLabelTcpPort = 10752;       // "Port:"
inline constexpr unsigned kSearchDhcp = 10753;         // "Search... (DHCP)"
inline constexpr unsigned kStaticIp = 10754;           // "Static IP..."
inline constexpr unsigned kLabelMac = 10755;           // "MAC address:"
inline constexpr unsigned kLabelNewIp = 10756;         // "New IP address:"
inline constexpr unsigned kSetIpAddress = 10757;       // "Set IP address"
inline constexpr unsigned kDeleteIpAddress = 10758;    // "Delete IP addr. (DHCP)"
inline constexpr unsigned kColumnController = 10761;   // "Controller:"
inline constexpr unsigned kSetIpTimeout = 10762;       // "Error setting static IP-Address:\r\nTIMEOUT!"
inline constexpr unsigned kSetIpWrongAddress = 10763;  // "... Wrong Address returned!"
inline constexpr unsigned kSetIpDone = 10764;          // "IP-Address sucessfully set"
inline constexpr unsigned kColumnIpAddress = 61216;    // "IP address:"
inline constexpr unsigned kColumnSubnetMask = 61217;   // "Subnet Mask:"
inline constexpr unsigned kColumnSubnetMaske = 61218;  // "Subnet Maske:"
inline constexpr unsigned kUdpCreateFailed = 61219;    // "Creation of UDP socket failed.\r\n"
inline constexpr unsigned kUdpBroadcastFailed = 61220; // "failed to set socket in broadcast mode.\r\n"
inline constexpr unsigned kUdpSendError = 61221;       // "Error sending Packet : %d"
inline constexpr unsigned kBadMacAddress = 61222;      // the MAC fields are not six hex bytes
inline constexpr unsigned kBadIpAddress = 61223;       // the address fields are not 0..255

// Relay window.
inline constexpr unsigned kWaitingForConnection = 10630;  // "Waiting for Connection..."
inline constexpr unsigned kConnectedTo = 10631;        // "Connected to  "
inline constexpr unsigned kRelayPortNumber = 10632;    // "Portnumber:"
inline constexpr unsigned kRelayIpAddress = 10633;     // "IP Address:"
inline constexpr unsigned kCommServer = 61225;         // "Comm Server"
inline constexpr unsigned kOfflineStatus = 61226;      // "Offline"
inline constexpr unsigned kListenPort = 61227;         // "Listen Port"
inline constexpr unsigned kListenFailed = 61228;       // the port cannot be listened on

}  // namespace comlink::uitext
