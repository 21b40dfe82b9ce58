#pragma once
// A program send from a file as the user starts it (Transmission > Send >
// Program with no editor active: the file dialog and the name dialog
// answered), long enough against a slow fake controller to act inside it;
// shared by the tests of what happens while it runs.

#include "ProgramFixture.h"
#include "UserInput.h"

#include "shell/ShellIds.h"

#include "link/ComThread.h"
#include "support/ScriptedDialogs.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace apptest {

struct Family {
  const char* name;
  int controllerType;
  testsupport::FakeFamily fake;
};
inline const Family kQtv{"Qtv", shell::CONTROLLER_QTV, testsupport::FakeFamily::Qtv};
inline const Family kZrb{"Zrb", shell::CONTROLLER_ZRB_YKD, testsupport::FakeFamily::ZrbYkd};
inline const Family kWxp{"Wxp", shell::CONTROLLER_WXP, testsupport::FakeFamily::Wxp};

class ProgramSendFixture : public ProgramFixture {
 protected:
  // Line k of the program the file holds, in the family's syntax.
  static QByteArray programLine(const Family& family, int k) {
    const bool wxp = family.fake == testsupport::FakeFamily::Wxp;
    return (wxp ? QStringLiteral("R%1=%1") : QStringLiteral("R%1S%1")).arg(k).toLatin1();
  }

  // A program of `lines` lines in a file of the family's kind, sent under
  // the name HOLD.
  void sendProgramFile(const Family& family, int lines) {
    const bool wxp = family.fake == testsupport::FakeFamily::Wxp;
    const QString path = QDir(folder(QStringLiteral("programs"))).filePath(wxp ? "HOLD.mpr" : "HOLD.apr");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (int k = 1; k <= lines; ++k) file.write(programLine(family, k) + "\r\n");
    file.close();
    dialogs.answerFile(path);
    transfertest::answerNameDialog();
    ASSERT_TRUE(frame->ExecuteCommand(shell::ID_SEND_PROGRAM));
  }

  comlink::CComThread& worker() { return *m_hooks->Worker(); }
  // How often a box with this text was shown.
  int shown(const QString& text) const {
    return static_cast<int>(std::count_if(dialogs.messages().begin(), dialogs.messages().end(),
                                          [&](const testsupport::AskedMessage& m) { return m.text == text; }));
  }
  // No transfer holds the line and the worker has handled what was posted.
  void settle() {
    ASSERT_TRUE(testsupport::waitFor([&] { return !worker().TransferRuns(); }, std::chrono::seconds(60)));
    struct Marker : QObject, comlink::JobReplyReceiver {
      void OnDelayDone(unsigned) override { done = true; }
      bool done = false;
    } marker;
    ASSERT_TRUE(worker().PostDelay(comlink::ReplyTarget(&marker), 200));
    ASSERT_TRUE(testsupport::waitFor([&] { return marker.done; }, std::chrono::seconds(30)));
    QCoreApplication::processEvents();
  }

  // The send is under way: its write is announced and its text still to
  // come (QTV: a block is through; ZRB/YKD, WXP: the announcement went).
  bool insideTheWrite(const Family& family) {
    const QList<QByteArray> commands = fake.commands();
    if (family.fake == testsupport::FakeFamily::Qtv)
      return std::any_of(commands.begin(), commands.end(), [](const QByteArray& c) { return c.size() == 256; });
    return std::any_of(commands.begin(), commands.end(), [](const QByteArray& c) { return c.startsWith("QPHOLD S"); });
  }
};

}  // namespace apptest
