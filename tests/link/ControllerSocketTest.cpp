/*
 * Checks how the controller's connection settings and socket errors become a port number and user
 * texts, calling the helper functions directly, without opening a socket.
 */
#include "link/ControllerSocket.h"

#include "platform/Settings.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>

using namespace comlink;

namespace {

TEST(ControllerPort, PortTextIsReadAsADecimalNumber) {
  EXPECT_EQ(PortNumberFromText("22222"), 22222);
  EXPECT_EQ(PortNumberFromText(" 8000"), 8000);
  EXPECT_EQ(PortNumberFromText("abc"), 0);
  EXPECT_EQ(PortNumberFromText(""), 0);
  EXPECT_EQ(PortNumberFromText("80x1"), 80);
  // The result keeps the low 16 bits: 65537 is 65536 + 1, so it reads as 1 and is not refused.
  EXPECT_EQ(PortNumberFromText("65537"), 1);
}

TEST(ControllerConnectTexts, NamedErrorsAndTheRest) {
  // SocketErrorCode turns the Qt error into the number ConnectErrorText takes; a number without
  // its own text, such as 10099 or 7, is shown as the number itself.
  EXPECT_EQ(ConnectErrorText(SocketErrorCode(QAbstractSocket::ConnectionRefusedError)),
            "The attempt to connect was forcefully rejected.\n");
  EXPECT_EQ(ConnectErrorText(10060),
            "The attempt to connect timed out without establishing a connection. \n");
  EXPECT_EQ(ConnectErrorText(10014), "The lpSockAddrLen argument is incorrect.\n");
  EXPECT_EQ(ConnectErrorText(10099), "OnConnect error: 10099");
  EXPECT_EQ(ConnectErrorText(7), "OnConnect error: 7");
  platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  EXPECT_EQ(ConnectStartFailedText(10047), "Connection failed!\r\nError Code: 10047");
}

TEST(ControllerConnectTexts, PaneShowsTheConnectedAddress) {
  EXPECT_EQ(ControllerConnectionText(true, "192.168.0.20", "22222"), "Online: 192.168.0.20:22222");
  EXPECT_EQ(ControllerConnectionText(false, "192.168.0.20", "22222"), "OFFLINE!");
}

}  // namespace
