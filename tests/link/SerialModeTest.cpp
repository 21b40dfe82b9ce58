#include "link/SerialMode.h"
#include "platform/Settings.h"

#include <QSerialPortInfo>
#include <QSettings>

#include <gtest/gtest.h>

using namespace comlink;

namespace {

struct ModeCase {
  const char* text;
  qint32 rate;
  QSerialPort::Parity parity;
  QSerialPort::DataBits dataBits;
  QSerialPort::StopBits stopBits;
};

class SerialModeTest : public testing::TestWithParam<ModeCase> {};

TEST_P(SerialModeTest, ReadsEveryField) {
  const ModeCase& c = GetParam();
  const auto mode = ParseSerialMode(QString::fromLatin1(c.text));
  ASSERT_TRUE(mode.has_value()) << c.text;
  EXPECT_EQ(mode->baudRate, c.rate);
  EXPECT_EQ(mode->parity, c.parity);
  EXPECT_EQ(mode->dataBits, c.dataBits);
  EXPECT_EQ(mode->stopBits, c.stopBits);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SerialModeTest,
    testing::Values(
        ModeCase{"115200, n, 8, 1", 115200, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop},
        ModeCase{"9600,e,7,2", 9600, QSerialPort::EvenParity, QSerialPort::Data7, QSerialPort::TwoStop},
        ModeCase{"14400, O, 5, 1.5", 14400, QSerialPort::OddParity, QSerialPort::Data5,
                 QSerialPort::OneAndHalfStop},
        ModeCase{" 28800 , m , 6 , 1 ", 28800, QSerialPort::MarkParity, QSerialPort::Data6,
                 QSerialPort::OneStop},
        ModeCase{"460800, s, 8, 2", 460800, QSerialPort::SpaceParity, QSerialPort::Data8,
                 QSerialPort::TwoStop}));

TEST(SerialModeText, RefusesWhatIsNotAModeText) {
  for (const char* text : {"", "115200", "115200, x, 8, 1", "115200, n, 9, 1", "115200, n, 4, 1",
                           "115200, n, 8, 3", "0, n, 8, 1", "fast, n, 8, 1", "115200; n; 8; 1"})
    EXPECT_FALSE(ParseSerialMode(QString::fromLatin1(text)).has_value()) << text;
}

TEST(SerialDevice, LegacyComNamesAreTheSerialPortsFromZero) {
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
    QSettings(QSettings::IniFormat, QSettings::UserScope, platform::kCompanyKey, platform::kApplicationKey).clear();
  };
  for (const Case& c : cases) {
    clearStore();
    if (c.stored) platform::writeString(platform::settings::ActiveCom, QString::fromLatin1(c.stored));
    EXPECT_EQ(StartupPortName(c.systemPorts), c.expected) << (c.stored ? c.stored : "fresh");
  }
  clearStore();
}

TEST(SerialDevice, PortNamesForTheUserShowTheDeviceOfALegacyName) {
  EXPECT_EQ(PortNameForUser("COM2"), "COM2 (/dev/ttyS1)");
  EXPECT_EQ(PortNameForUser("/dev/ttyUSB0"), "/dev/ttyUSB0");
}

// The program lists the ports Qt's own enumeration finds, in its order.
TEST(SystemPorts, ListTheSerialPortsQtFinds) {
  QStringList qtPorts;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) qtPorts << info.systemLocation();
  EXPECT_EQ(SystemSerialPorts(), qtPorts);
}

}  // namespace
