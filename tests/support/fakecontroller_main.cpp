// The fake controller as a program, to try the link by hand:
//   fake_controller [--family qtv|wxp|zrb] [--address X] [--pty] [--tcp PORT] [--panels] [--programs]
//                   [--delay MS]
// --panels: it also answers the device panels' commands, with a WXP system
// of one module of every kind (digital I/O, two-axis, analog, PID/PWM,
// temperature) to open them on.
// --programs: it also keeps programs and runs them (transfers, program
// lists, Start, breakpoints, single steps) for the family given before.
// --program NAME: it holds a program of that name (given after --programs,
// once per program) to list and receive.
// --delay MS: every answer comes that much later (a slow controller, so
// that a transfer lasts long enough to act inside it).
// It prints the pseudo-terminal's device path and/or the TCP port, then
// answers until its standard input ends (Ctrl+D) or it is interrupted, and
// prints every frame it received when it ends.

#include "support/FakeController.h"

#include <QCoreApplication>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

using testsupport::FakeController;
using testsupport::FakeFamily;

namespace {

FakeFamily familyOf(const QString& name) {
  if (name == QLatin1String("wxp")) return FakeFamily::Wxp;
  if (name == QLatin1String("zrb")) return FakeFamily::ZrbYkd;
  return FakeFamily::Qtv;
}

void printFrames(const FakeController& fake) {
  for (const QByteArray& frame : fake.frames())
    std::printf("frame: %s\n", frame.toHex(' ').constData());
}

void withPanels(FakeController& fake) {
  testsupport::installPanelCommands(fake);
  testsupport::installStatusPanelCommands(fake);
  testsupport::installModuleCommands(fake);
  fake.withDevice([](testsupport::FakeDevice& d) {
    d.axes = 2;
    d.identification = "WXP-4 2.1";
    d.moduleVersions[0] = d.identification;  // the bus search asks the main module's version
    d.modules = {"KEGM-8", "VUHM-2", "NUVM 4", "JOZ 2", "QEH 1", "HAGM 2", "L9XM 1"};
    // The panel numbers axis modules among themselves: the VUHM is module 1.
    d.moduleAxes = {2};
    d.stageTypes[1] = "00IA";
    for (const QByteArray axis : {"1", "2", "1.1", "1.2"}) d.parameters[axis + "P3"] = "500";
  });
}

void withPrograms(FakeController& fake, FakeFamily family) {
  // The transfer commands come last: their store commands win.
  testsupport::installRunCommands(fake, family);
  testsupport::installTransferCommands(fake);
  if (family == FakeFamily::Wxp) testsupport::installWxpCommands(fake);
  else testsupport::installProgramCommands(fake, family);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  FakeController fake;
  bool pty = false;
  FakeFamily family = FakeFamily::Qtv;
  int tcpPort = -1;
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& arg = args[i];
    const QString next = i + 1 < args.size() ? args[i + 1] : QString();
    if (arg == QLatin1String("--family")) family = familyOf(next), fake.setFamily(family), ++i;
    else if (arg == QLatin1String("--address")) fake.setAddress(next.toLatin1()), ++i;
    else if (arg == QLatin1String("--tcp")) tcpPort = next.toInt(), ++i;
    else if (arg == QLatin1String("--pty")) pty = true;
    else if (arg == QLatin1String("--delay")) fake.setAnswerDelay(next.toInt()), ++i;
    else if (arg == QLatin1String("--panels")) withPanels(fake);
    else if (arg == QLatin1String("--programs")) withPrograms(fake, family);
    else if (arg == QLatin1String("--program")) {
      fake.withDevice([&next](testsupport::FakeDevice& d) { d.programs[next.toLatin1()] = "1 END\r\n"; });
      ++i;
    }
    else {
      std::fprintf(stderr,
                   "usage: fake_controller [--family qtv|wxp|zrb] [--address X] [--pty] [--tcp PORT] [--panels] "
                   "[--programs] [--program NAME]... [--delay MS]\n");
      return 2;
    }
  }
  if (!pty && tcpPort < 0) pty = true;
  if (pty) std::printf("pty: %s\n", qPrintable(fake.startPty()));
  if (tcpPort >= 0) std::printf("tcp: %u\n", fake.startTcp(static_cast<quint16>(tcpPort)));
  std::fflush(stdout);
  std::signal(SIGINT, [](int) { std::fclose(stdin); });
  std::string line;
  while (std::getline(std::cin, line)) {}
  printFrames(fake);
  return 0;
}
