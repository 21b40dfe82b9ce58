/*
 * Checks the text side of the serial link: mode texts parsed into a rate, parity, data bits and
 * stop bits, and port names turned into devices. A parsed mode is also applied to the settings of
 * a real pseudo-terminal, so the result is judged by what the terminal structure holds. The
 * start-up port choice runs against the user's settings store, which the test empties around its
 * cases. No serial hardware is needed, since the port list is compared with whatever Qt finds on
 * the machine.
 */
#include "link/SerialMode.h"
#include "platform/Settings.h"
#include "support/PtyLine.h"

#include "SerialLine.h"

#include <QSerialPortInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

using namespace comlink;

namespace {

struct ModeCase {
  const char* text;
  qint32 rate;
  Parity parity;
  int dataBits;
  StopBits stopBits;
};

class SerialModeTest : public testing::TestWithParam<ModeCase> {};

TEST_P(SerialModeTest, ReadsEveryField) {
  const ModeCase& c = GetParam();
  const auto mode = ParseSerialMode(QString::fromLatin1(c.text));
  // Must stop the test here: the lines below dereference the optional.
  ASSERT_TRUE(mode.has_value()) << c.text;
  EXPECT_EQ(mode->baudRate, c.rate);
  EXPECT_EQ(mode->parity, c.parity);
  EXPECT_EQ(mode->dataBits, c.dataBits);
  EXPECT_EQ(mode->stopBits, c.stopBits);
}

// The texts also vary in form: blanks around the commas or none, and an upper-case parity letter.
INSTANTIATE_TEST_SUITE_P(
    Modes, SerialModeTest,
    testing::Values(
        ModeCase{"115200, n, 8, 1", 115200, Parity::None, 8, StopBits::One},
        ModeCase{"9600,e,7,2", 9600, Parity::Even, 7, StopBits::Two},
        ModeCase{"14400, O, 5, 1.5", 14400, Parity::Odd, 5, StopBits::OneAndHalf},
        ModeCase{" 28800 , m , 6 , 1 ", 28800, Parity::Mark, 6, StopBits::One},
        ModeCase{"460800, s, 8, 2", 460800, Parity::Space, 8, StopBits::Two}));

struct LineCase {
  const char* text;
  const char* line;  // decoded from the kernel's terminal structure
};

class LineForModeTest : public testing::TestWithParam<LineCase> {};

// A terminal as the system makes it (line editing, echo, flow control,
// CR/LF translation) becomes a raw line in the mode's format.
TEST_P(LineForModeTest, SetsTheFormatOnARawLine) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  // The settings are held by value, so both ends can be closed before the assertions, and a failed
  // one leaks no descriptor.
  const detail::LineSettings cooked = detail::ReadLineSettings(slave);
  ::close(slave);
  ::close(master);
  ASSERT_TRUE(cooked.valid);
  // A line that was raw from the start would let the check below pass without LineForMode changing
  // anything.
  ASSERT_FALSE(testsupport::lineModeOf(cooked.raw.data()).endsWith("raw"));

  // A text that does not parse falls back to a default SerialMode, which the "no mode" case
  // expects to come out as 9600, n, 8, 1.
  const SerialMode mode = ParseSerialMode(QString::fromLatin1(GetParam().text)).value_or(SerialMode{});
  EXPECT_EQ(testsupport::lineModeOf(detail::LineForMode(cooked, mode).raw.data()), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineForModeTest,
    testing::Values(LineCase{"115200, n, 8, 1", "115200, n, 8, 1 raw"},
                    LineCase{"9600, e, 7, 2", "9600, e, 7, 2 raw"},
                    LineCase{"14400, o, 6, 1", "14400, o, 6, 1 raw"},
                    // A UART makes 1.5 stop bits of "two" on five data bits.
                    LineCase{"28800, m, 5, 1.5", "28800, m, 5, 2 raw"},
                    LineCase{"460800, s, 8, 2", "460800, s, 8, 2 raw"},
                    LineCase{"no mode", "9600, n, 8, 1 raw"}));

TEST(SerialModeText, RefusesWhatIsNotAModeText) {
  // Most texts break a single field: 9 and 4 data bits lie just outside the accepted 5 to 8, and a
  // rate of 0 is a number but no rate.
  for (const char* text : {"", "115200", "115200, x, 8, 1", "115200, n, 9, 1", "115200, n, 4, 1",
                           "115200, n, 8, 3", "0, n, 8, 1", "fast, n, 8, 1", "115200; n; 8; 1"})
    EXPECT_FALSE(ParseSerialMode(QString::fromLatin1(text)).has_value()) << text;
}

TEST(SerialDevice, LegacyComNamesAreTheSerialPortsFromZero) {
  // The device number is one less than the COM number, so COM12 gives ttyS11. COM0 would give -1
  // and is therefore returned unchanged, like any name that does not fit the pattern.
  EXPECT_EQ(SerialDeviceName("COM1"), "/dev/ttyS0");
  EXPECT_EQ(SerialDeviceName("COM12"), "/dev/ttyS11");
  EXPECT_EQ(SerialDeviceName("com3"), "/dev/ttyS2");
  EXPECT_EQ(SerialDeviceName("ttyUSB0"), "ttyUSB0");
  EXPECT_EQ(SerialDeviceName("/dev/pts/7"), "/dev/pts/7");
  EXPECT_EQ(SerialDeviceName("COM0"), "COM0");
  EXPECT_EQ(SerialDeviceName("COMX"), "COMX");
}

// The port opened at start: the stored one wins; a fresh profile takes the
// first port the system lists, and "COM1" only where it lists none.
TEST(StartupPort, StoredPortThenFirstSystemPortThenComOne) {
  struct Case {
    const char* stored;  // nullptr: a fresh profile
    QStringList systemPorts;
    const char* expected;
  };
  const Case cases[] = {
      {nullptr, {"/dev/ttyUSB0", "/dev/ttyS0"}, "/dev/ttyUSB0"},
      {nullptr, {}, "COM1"},
      {"/dev/ttyACM3", {"/dev/ttyUSB0"}, "/dev/ttyACM3"},
      {"COM1", {"/dev/ttyUSB0"}, "COM1"},
  };
  const auto clearStore = [] {
    // The temporary object writes the emptied store out when it is destroyed at the end of the
    // statement.
    QSettings(QSettings::IniFormat, QSettings::UserScope, platform::kCompanyKey, platform::kApplicationKey).clear();
  };
  for (const Case& c : cases) {
    clearStore();
    // For a fresh profile the key is left absent, not stored as an empty text.
    if (c.stored) platform::writeString(platform::settings::ActiveCom, QString::fromLatin1(c.stored));
    // A stored "COM1" comes back as written, not as its device, even when the system lists another
    // port.
    EXPECT_EQ(StartupPortName(c.systemPorts), c.expected) << (c.stored ? c.stored : "fresh");
  }
  // Keeps the last case's stored port from reaching later tests.
  clearStore();
}

TEST(SerialDevice, PortNamesForTheUserShowTheDeviceOfALegacyName) {
  EXPECT_EQ(PortNameForUser("COM2"), "COM2 (/dev/ttyS1)");
  EXPECT_EQ(PortNameForUser("/dev/ttyUSB0"), "/dev/ttyUSB0");
}

// The program lists the ports Qt's own enumeration finds, in its order.
TEST(SystemPorts, ListTheSerialPortsQtFinds) {
  QStringList qtPorts;
  // The ports are enumerated here and again by the program, so a device plugged in between the two
  // would make the lists differ.
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) qtPorts << info.systemLocation();
  EXPECT_EQ(SystemSerialPorts(), qtPorts);
}

}  // namespace
