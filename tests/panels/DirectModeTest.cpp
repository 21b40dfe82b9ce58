// Direct mode sends exactly the line the user typed: the command line
// completes nothing from its history, and whenever it gets the focus back
// (after an answer, after a time-out) its text is selected, so the next line
// typed replaces it. The real main frame and worker, the fake controller on a
// pseudo-terminal, keys typed into the widget that has the focus.

#include "PanelFixture.h"

#include "link/LinkTexts.h"
#include "panels/DirektBetrieb.h"
#include "shell/ShellIds.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace panelstest;

namespace {

struct LanguageCase {
  const char* name;
  int language;
  const char* timeoutText;
  // A line a stop went before: not sent at all, or sent and its answer
  // not waited for.
  const char* notSentNote;
  const char* sentNote;
};
void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.name; }

class DirectModeTest : public PanelTest, public testing::WithParamInterface<LanguageCase> {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    start(shell::CONTROLLER_QTV, FakeFamily::Qtv);
    platform::StringTable::instance().setLanguage(GetParam().language);
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    ASSERT_TRUE(frame->ExecuteCommand(shell::ID_DIRECT_MODE));
    view = panel<panels::CDirektBetrieb>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(testsupport::waitFor([&] { return QApplication::focusWidget() == view->CommandLine(); }));
  }
  QLineEdit* field() const { return view->CommandLine()->lineEdit(); }
  // Keys into whatever has the focus, as the keyboard delivers them.
  static void type(const QString& keys) {
    for (const QChar c : keys) QTest::keyClicks(QApplication::focusWidget(), QString(c));
  }
  static void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
  // Typed, Enter, and the answer (or the time-out) handled.
  void send(const QString& keys) {
    type(keys);
    press(Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitFor([&] { return !view->AwaitingReply(); }, 20s));
  }
  QByteArray lastCommand() const { return fake.commands().isEmpty() ? QByteArray() : fake.commands().last(); }
  // The command line has the focus back with its whole text selected.
  void expectLineSelected(const QString& line) {
    EXPECT_TRUE(testsupport::waitFor([&] { return QApplication::focusWidget() == view->CommandLine(); }));
    EXPECT_EQ(field()->text(), line);
    EXPECT_EQ(field()->selectedText(), line);
  }

  panels::CDirektBetrieb* view = nullptr;
};

TEST_P(DirectModeTest, TheCommandLineHasNoCompleter) {
  EXPECT_EQ(view->CommandLine()->completer(), nullptr);
  EXPECT_EQ(field()->completer(), nullptr);
}

TEST_P(DirectModeTest, AShorterLineThanOneInTheHistoryGoesOutAsTyped) {
  send("1A1000");
  EXPECT_EQ(lastCommand(), "1A1000");
  expectLineSelected("1A1000");
  // The user clears the line and types the shorter target.
  press(Qt::Key_Backspace);
  EXPECT_EQ(field()->text(), "");
  send("1A100");
  EXPECT_EQ(lastCommand(), "1A100");
  EXPECT_EQ(fake.commands().count("1A1000"), 1);
  expectLineSelected("1A100");
  EXPECT_EQ(view->CommandLine()->History(), (QStringList{"1A100", "1A1000"}));
}

// After each answer the next line typed replaces the old one: nothing is
// appended to it, nothing completed from the history.
TEST_P(DirectModeTest, ALineTypedAfterAnAnswerReplacesTheOldOne) {
  send("SIV0IM1 IM9");
  send("P20R");
  expectLineSelected("P20R");
  const struct {
    const char* typed;
    QByteArray sent;
  } lines[] = {{"S", "S"}, {"iv0", "IV0"}, {"P", "P"}, {"s", "S"}, {"1a1", "1A1"}};
  for (const auto& line : lines) {
    send(line.typed);
    EXPECT_EQ(lastCommand(), line.sent) << line.typed;
    expectLineSelected(line.typed);
  }
  EXPECT_EQ(fake.commands(),
            (QList<QByteArray>{"SIV0IM1 IM9", "P20R", "S", "IV0", "P", "S", "1A1"}));
}

TEST_P(DirectModeTest, AfterATimeOutTheLineIsSelectedToo) {
  fake.faultOnCommand("IVR", testsupport::FakeFault{testsupport::FakeFault::NoAnswer});
  worker()->SetTimeoutMs(300);
  send("IVR");
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(dialogs.lastMessage(), QString::fromUtf8(GetParam().timeoutText));
  expectLineSelected("IVR");
  send("S");
  EXPECT_EQ(lastCommand(), "S");
}

// Two answers to one line in one read: the user is told the controller's
// answer to that line was out of step, not that it timed out.
TEST_P(DirectModeTest, AnAnswerOutOfStepIsToldAsSuch) {
  fake.faultOnCommand("IVR", testsupport::FakeFault{testsupport::FakeFault::Prefix, 0, "\x02\x06stale\x03"});
  send("IVR");
  ASSERT_TRUE(testsupport::waitFor([&] { return !dialogs.messages().isEmpty(); }));
  EXPECT_EQ(dialogs.lastMessage(), comlink::text::AnswerOutOfStepText("IVR"));
  EXPECT_TRUE(dialogs.lastMessage().startsWith(QString::fromUtf8(GetParam().language == platform::LANG_GERMAN
                                                                     ? "Die Antwort der Steuerung auf „IVR“ war"
                                                                     : "The controller's answer to \"IVR\" was")))
      << dialogs.lastMessage().toStdString();
  expectLineSelected("IVR");
}

// A stop goes before a line: the log says beside the line whether it went
// out. After a line that timed out the next one waits for the line to fall
// quiet (the time-out); a stop then goes first and the line is not sent. A
// line whose answer the controller is slow with is on the wire when the
// stop comes: it was sent, its answer is not waited for. No box for
// either; the stop is the operation panel's as the worker takes it.
TEST_P(DirectModeTest, ALineAStopWentBeforeIsLoggedAsSentOrNot) {
  auto* log = view->findChild<QTextEdit*>(QStringLiteral("1027"));
  ASSERT_NE(log, nullptr);
  const auto postStop = [&] {
    worker()->PostStopJob(comlink::ReplyTarget(), std::make_unique<comlink::JobRequest>(QStringList{"STOP", "1S"}));
  };
  fake.faultOnCommand("IVR", testsupport::FakeFault{testsupport::FakeFault::NoAnswer});
  worker()->SetTimeoutMs(3000);
  send("IVR");
  ASSERT_EQ(dialogs.messages().size(), 1);
  dialogs.clear();
  const QString before = log->toPlainText();

  type("1P20R");
  press(Qt::Key_Return);
  ASSERT_TRUE(view->AwaitingReply());
  // The worker has taken the line: it waits for the line to fall quiet.
  ASSERT_TRUE(testsupport::waitFor([&] { return worker()->CurrentRequest() == comlink::UM_COMTHREAD_SINGLE_CMD; }));
  postStop();
  ASSERT_TRUE(testsupport::waitFor([&] { return !view->AwaitingReply(); }, 20s));
  EXPECT_FALSE(fake.commands().contains("1P20R")) << fake.commands().join(' ').toStdString();
  EXPECT_EQ(log->toPlainText(), before + QStringLiteral("1P20R\n") + QString::fromUtf8(GetParam().notSentNote) + "\n");
  ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().contains("1S"); }, 20s));

  settle();
  fake.setAnswerDelay(3000);
  const QString afterFirst = log->toPlainText();
  type("2P20R");
  press(Qt::Key_Return);
  ASSERT_TRUE(testsupport::waitFor([&] { return fake.commands().contains("2P20R"); }, 20s));
  postStop();
  ASSERT_TRUE(testsupport::waitFor([&] { return !view->AwaitingReply(); }, 20s));
  EXPECT_EQ(log->toPlainText(), afterFirst + QStringLiteral("2P20R\n") + QString::fromUtf8(GetParam().sentNote) + "\n");
  for (const auto& message : dialogs.messages()) EXPECT_NE(message.text, QString::fromUtf8(GetParam().timeoutText));
}

// The hide and show events a window gets, and whether the window system
// sent them.
class ShowHideRecorder : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Hide || event->type() == QEvent::Show)
      events.append({event->type(), event->spontaneous()});
    return false;
  }
  QList<std::pair<QEvent::Type, bool>> events;
};

// The user minimises the program with a command half typed, works in
// another window and restores the program: the line comes back as typed,
// nothing selected, and the next key goes on from there.
TEST_P(DirectModeTest, MinimisingAndRestoringLeavesAHalfTypedLineAsTyped) {
  type("1A1000 P20R");
  ASSERT_EQ(field()->text(), "1A1000 P20R");
  ShowHideRecorder record;
  frame->installEventFilter(&record);

  frame->showMinimized();
  ASSERT_TRUE(testsupport::waitFor([&] { return frame->isMinimized(); }));
  QWidget elsewhere;
  elsewhere.show();
  elsewhere.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
  frame->showNormal();
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  ASSERT_TRUE(testsupport::waitFor([&] { return QApplication::focusWidget() == view->CommandLine(); }));
  frame->removeEventFilter(&record);
  // Minimising hid the window and restoring showed it, each event marked
  // as the window system's, as a real minimise sends them.
  ASSERT_GE(record.events.size(), 2);
  EXPECT_EQ(record.events.first().first, QEvent::Hide);
  EXPECT_EQ(record.events.last().first, QEvent::Show);
  for (const auto& [type, spontaneous] : record.events) EXPECT_TRUE(spontaneous) << type;

  EXPECT_EQ(field()->text(), "1A1000 P20R");
  EXPECT_EQ(field()->selectedText(), "");
  type("X");
  EXPECT_EQ(field()->text(), "1A1000 P20RX");
  EXPECT_TRUE(fake.commands().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Languages, DirectModeTest,
    testing::Values(LanguageCase{"German", platform::LANG_GERMAN, "Schnittstelle Übertragungsfehler!",
                                 "Nicht gesendet: ein Stoppbefehl ging vor.",
                                 "Gesendet; auf die Antwort wurde nicht gewartet: ein Stoppbefehl ging vor."},
                    LanguageCase{"English", platform::LANG_ENGLISH, "Interface TIMEOUT!",
                                 "Not sent: a stop command went out first.",
                                 "Sent; the answer was not waited for: a stop command went out first."}),
    [](const testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.name); });

}  // namespace
