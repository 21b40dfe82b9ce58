// The WXP run and debug chain on a fake job poster and a fake code editor:
// every (job, status, answers) row of the reply handling, the mended rows
// among them, preparing and restoring the text, breakpoints by character
// position and the values on hover.

#include "FakeRunServices.h"
#include "documents/CodeEditor.h"
#include "documents/WxpRun.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>

#include <QMap>

#include <functional>
#include <optional>

using namespace documents;

namespace documentstest {
namespace {

const QByteArray kFullText = "START // go\r\n\tA1.2=1\r\n// note\r\nEND";
// The comment-only line stays as an empty line and the blank before "// go" goes too. Any change
// to these bytes shifts the positions 1, 8, 14, 19 and 32 written out in the tests.
const QByteArray kShownText = "START\r\n\tA1.2=1\r\n\r\nEND";

// Keeps text and markers in plain members and counts the calls that would otherwise leave no
// trace. Tests read and set these members directly, for example to put a breakpoint in place
// before telling the chain about it.
class FakeCodeEditor : public WxpRunEditor {
 public:
  void ConvertLineEndsToCrLf() override { ++conversions; }
  QList<int> MarkedLines(int marker) const override { return markers.value(marker); }
  QByteArray Text() const override { return text; }
  // Returns the fixed comment-free text whatever the text member holds, so tests that prepare a
  // run have to work with kFullText.
  QByteArray ProgramText() const override { return kShownText; }
  // Drops all markers along with the old text. The chain must therefore collect the markers before
  // it swaps the text and add them again afterwards, which the rows check when they expect
  // breakpoints 1 and 3 and bookmark 2 on both texts.
  void ReplaceText(const QByteArray& newText) override {
    text = newText;
    markers.clear();
  }
  // A line already marked is not added twice, and the list is kept ascending, so expectations can
  // name the lines in text order.
  void AddMarkers(const QList<int>& lines, int marker) override {
    for (int line : lines)
      if (!markers[marker].contains(line)) markers[marker].append(line);
    std::sort(markers[marker].begin(), markers[marker].end());
  }
  // Takes the key out of the map and not just its lines, so that a check with contains() tells "no
  // such marker".
  void RemoveMarkers(int marker) override { markers.remove(marker); }
  // Replaces the whole list, so this marker sits on one line at a time, as the current line and
  // the error line need.
  void MoveMarker(int line, int marker) override { markers[marker] = {line}; }
  void SetReadOnly(bool on) override { readOnly = on; }
  void CollapseSelection() override { ++collapses; }
  void SelectStatement(long from, long to, int line) override { selected = {from, to, line}; }
  void RefreshVarWatch() override { ++refreshes; }
  void ShowCallTip(const QString& tip, long position) override { tips.append({tip, int(position)}); }

  struct Selection {
    long from, to;
    int line;
    bool operator==(const Selection&) const = default;
  };
  QByteArray text = kFullText;
  QMap<int, QList<int>> markers{{MARKER_BREAKPOINT, {1, 3}}, {MARKER_BOOKMARK, {2}}};
  bool readOnly = false;
  int conversions = 0;
  int collapses = 0;
  int refreshes = 0;
  // Empty until a statement is selected, which lets a row tell "nothing selected" from a selection
  // at position 0.
  std::optional<Selection> selected;
  QList<QPair<QString, int>> tips;
};

// In each posted list the first string names the job, by which its reply is later recognised, and
// the rest are the commands sent.
const QStringList kStopJob{"WXP_AUSF_STOP", "QPE", "SWBC", "SWE", "IFL"};

// The state a row starts from. The defaults describe a program running in mode 0 on a usable link.
// Rows fill it by position, so {true, true, 1} means running, paused, mode 1, with the later
// members left at their defaults; a new member belongs at the end.
struct Start {
  bool running = true;
  bool paused = false;
  int mode = 0;
  bool haltShown = true;
  bool timedOut = false;
  bool linkUsable = true;
};

// One reply and what it must lead to: start state, status and reply go in; posted jobs, run state,
// timer and message come out. The rows are filled by position, so the order of the members is part
// of the table.
struct Row {
  const char* name;
  Start start;
  unsigned char status;
  comlink::JobReply reply;
  QList<QStringList> posted;
  bool running, paused;
  int mode;
  bool timer;
  // A part of the one message expected; empty means that no message at all may be shown.
  QString message;
  // Runs after the common checks. It stands before prepare, so a row that has just a prepare step
  // writes {} here.
  std::function<void(WxpRunChain&, FakeCodeEditor&)> check = {};
  // Runs before the reply under test and brings the chain to a state the start values alone can't
  // give, such as a swapped text or a job already posted.
  std::function<void(WxpRunChain&)> prepare = {};
};

class WxpRunTest : public testing::Test {
 protected:
  // The rows compare parts of English messages. The string table is one shared instance, so the
  // language set here would outlast the test if TearDown didn't set it again.
  void SetUp() override { platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH); }
  void TearDown() override { platform::StringTable::instance().setLanguage(platform::LANG_GERMAN); }

  // A run prepared and under way: the comment-free text is shown.
  static void prepared(WxpRunChain& chain, FakeRunServices& services) {
    // The single-step start prepares the text when idle but steps when the program is halted. The
    // flags are therefore cleared for that call and put back afterwards, and the mode, which the
    // call may change, is put back with them.
    const bool running = services.running;
    const bool paused = services.paused;
    const int mode = services.mode;
    services.running = services.paused = false;
    chain.OnJobReply(0, synthetic("WXP_AUSF_SINGLE_START"));
    services.running = running;
    services.paused = paused;
    services.mode = mode;
    // The preparation posts its own job, which must not count among those of the reply under test.
    services.posted.clear();
  }

  FakeRunServices services;
  FakeCodeEditor editor;
};

TEST_F(WxpRunTest, EveryReplyRowOfTheChain) {
  const auto shownText = [](WxpRunChain&, FakeCodeEditor& e) { EXPECT_EQ(e.text, kShownText); };
  // The full text alone is not enough: replacing it clears the markers, so this also checks that
  // breakpoints and bookmarks were set again and that the editor can be typed in.
  const auto fullText = [](WxpRunChain&, FakeCodeEditor& e) {
    EXPECT_EQ(e.text, kFullText);
    EXPECT_FALSE(e.readOnly);
    EXPECT_EQ(e.markers.value(MARKER_BREAKPOINT), (QList<int>{1, 3}));
    EXPECT_EQ(e.markers.value(MARKER_BOOKMARK), QList<int>{2});
  };
  // To read a row, take "poll: halted": the program runs in mode 0 and the poll answers "1" and
  // "2". The chain then asks for the position with SWR, is paused, changes to mode 1 and keeps its
  // timer. With the halt already shown, the same answers post nothing, so one halt is not asked
  // about on every tick.
  const Row rows[] = {
      {"START_1 idle prepares and asks QPE", {false}, 0, synthetic("WXP_AUSF_START_1"),
       {{"WXP_AUSF_START_2", "QPE"}}, true, false, 0, false, {},
       [](WxpRunChain& c, FakeCodeEditor& e) {
         EXPECT_EQ(e.text, kShownText);
         EXPECT_TRUE(e.readOnly);  // mended: read-only from the preparation on
         // The chain holds the full text while the editor shows the short one; it is what a stop
         // puts back.
         EXPECT_EQ(c.m_strRunText, kFullText);
         EXPECT_EQ(e.markers.value(MARKER_BREAKPOINT), (QList<int>{1, 3}));
         EXPECT_EQ(e.markers.value(MARKER_BOOKMARK), QList<int>{2});
       }},
      {"START_1 halted continues", {true, true, 1}, 0, synthetic("WXP_AUSF_START_1"),
       {{"WXP_AUSF_START_TIMER", "SWE"}}, true, true, 2, false, {},
       [](WxpRunChain&, FakeCodeEditor& e) {
         // Continuing takes away what the halt displayed: the selection is collapsed and the
         // current-line mark removed.
         EXPECT_EQ(e.collapses, 1);
         EXPECT_FALSE(e.markers.contains(MARKER_CURRENT_LINE));
       }},
      {"START_2 sends the program", {true}, 6, replyOf("WXP_AUSF_START_2", {""}), {}, true, false, 0, false, {}},
      {"START_2 on a closed link restores and clears (mended)", {true, false, 0, true, false, false}, 6,
       replyOf("WXP_AUSF_START_2", {""}), {}, false, false, 0, false, {}, fullText,
       [](WxpRunChain& c) { c.OnJobReply(0, synthetic("WXP_AUSF_SINGLE_START")); }},
      {"SINGLE_START idle prepares", {false, false, 1}, 0, synthetic("WXP_AUSF_SINGLE_START"),
       {{"WXP_AUSF_SINGLE_1", "QPE"}}, true, false, 1, false, {}, shownText},
      {"SINGLE_START halted steps", {true, true, 1, true}, 0, synthetic("WXP_AUSF_SINGLE_START"),
       {{"WXP_AUSF_SINGLE_END", "SWA"}}, true, true, 1, false, {},
       [](WxpRunChain& c, FakeCodeEditor&) { EXPECT_FALSE(c.m_bHaltShown); }},
      {"SINGLE_1 sends the program", {true, false, 1}, 6, replyOf("WXP_AUSF_SINGLE_1", {""}), {}, true, false, 1,
       false, {}},
      {"PROG_SEND sends breakpoints by position", {true}, 0, synthetic("WXP_AUSF_START_PROG_SEND"),
       {{"WXP_AUSF_BP", "SWBC", "SWBS8", "SWBS19"}}, true, false, 0, false, {}, {},
       [](WxpRunChain& c) { c.OnJobReply(0, synthetic("WXP_AUSF_SINGLE_START")); }},
      {"PROG_SEND single step", {true, false, 1}, 0, synthetic("WXP_AUSF_START_PROG_SEND"),
       {{"WXP_AUSF_SINGLE_BP", "SWBC", "SWBS14", "SWBS32"}}, true, false, 1, false, {}},
      {"PROG_SEND without a run stops", {false}, 0, synthetic("WXP_AUSF_START_PROG_SEND"), {kStopJob}, false, false,
       0, false, {}},
      {"BP starts the program", {true}, 6, replyOf("WXP_AUSF_BP", {"", ""}),
       {{"WXP_AUSF_START_TIMER", "STC", "IFR", "QPTEST A"}}, true, false, 0, false, {},
       [](WxpRunChain&, FakeCodeEditor& e) { EXPECT_TRUE(e.readOnly); }},
      {"SINGLE_BP starts stepping", {true, false, 1}, 6, replyOf("WXP_AUSF_SINGLE_BP", {""}),
       {{"WXP_AUSF_START_TIMER", "STC", "IFR", "UPTEST A", ""}}, true, false, 1, false, {}},
      {"start reply polls", {true}, 6, replyOf("WXP_AUSF_START_TIMER", {"", "", ""}), {}, true, false, 0, true, {}},
      {"continue reply polls in mode 0", {true, false, 2}, 6, replyOf("WXP_AUSF_START_TIMER", {""}), {}, true, false,
       0, true, {}},
      {"poll: running", {true}, 6, replyOf("WXP_AUSF_START_TIMER", {"1", "1"}), {}, true, false, 0, true, {}},
      {"poll: halted", {true}, 6, replyOf("WXP_AUSF_START_TIMER", {"1", "2"}), {{"WXP_AUSF_SHPOS_1", "SWR"}}, true,
       true, 1, true, {}},
      {"poll: halt already shown", {true, true, 1, true}, 6, replyOf("WXP_AUSF_START_TIMER", {"1", "2"}), {}, true,
       true, 1, true, {}},
      {"poll: step halted", {true, false, 1, false}, 6, replyOf("WXP_AUSF_START_TIMER", {"1", "2"}),
       {{"WXP_AUSF_SHPOS_1", "SWR"}}, true, true, 1, true, {}},
      {"poll: program error", {true}, 6, replyOf("WXP_AUSF_START_TIMER", {"17", "0"}),
       {{"WXP_AUSF_SHPOS_ERR", "INPR"}}, true, false, 0, false, {},
       [](WxpRunChain& c, FakeCodeEditor&) { EXPECT_TRUE(c.m_bErrorSeen); }},
      {"poll: ended", {true}, 6, replyOf("WXP_AUSF_START_TIMER", {"0", "0"}), {kStopJob}, false, false, 0, false, {},
       fullText, [](WxpRunChain& c) { c.OnJobReply(0, synthetic("WXP_AUSF_SINGLE_START")); }},
      {"poll: status no number (mended)", {true}, 6, replyOf("WXP_AUSF_START_TIMER", {"?", "0"}), {kStopJob}, false,
       false, 0, false, "could not be read"},
      {"poll: status refused (mended)", {true}, 21, replyOf("WXP_AUSF_START_TIMER", {"", "1"}, st({kNak, kAck})),
       {kStopJob}, false, false, 0, false, "could not be read"},
      {"SHPOS_1 asks the position", {true, true, 1}, 6, replyOf("WXP_AUSF_SHPOS_1", {"2"}),
       {{"WXP_AUSF_SHPOS_2", "IPPR"}}, true, true, 1, false, {}},
      {"SHPOS_1 halts a running program first", {true, true, 1}, 6, replyOf("WXP_AUSF_SHPOS_1", {"0"}),
       {{"WXP_AUSF_SHPOS_END", "SWA"}}, true, true, 1, false, {}},
      {"SHPOS_END asks the position", {true, true, 1}, 6, replyOf("WXP_AUSF_SHPOS_END", {""}),
       {{"WXP_AUSF_SHPOS_2", "IPPR"}}, true, true, 1, false, {}},
      {"SHPOS_2 marks the current line", {true, true, 1}, 6, replyOf("WXP_AUSF_SHPOS_2", {"8"}), {}, true, true, 1,
       false, {},
       [](WxpRunChain&, FakeCodeEditor& e) {
         EXPECT_EQ(e.selected, (FakeCodeEditor::Selection{8, 14, 1}));
         EXPECT_EQ(e.markers.value(MARKER_CURRENT_LINE), QList<int>{1});
         EXPECT_EQ(e.refreshes, 1);
       },
       [](WxpRunChain& c) { c.OnJobReply(0, synthetic("WXP_AUSF_SINGLE_START")); }},
      {"SHPOS_2 beyond the text shows nothing (mended)", {true, true, 1}, 6, replyOf("WXP_AUSF_SHPOS_2", {"999"}), {},
       true, true, 1, false, {},
       [](WxpRunChain&, FakeCodeEditor& e) {
         // Position 999 lies behind the end of the text, so there is no line to select or mark;
         // the run still stays halted.
         EXPECT_FALSE(e.selected);
         EXPECT_FALSE(e.markers.contains(MARKER_CURRENT_LINE));
       }},
      {"SHPOS_ERR marks the error line and stops", {true}, 6, replyOf("WXP_AUSF_SHPOS_ERR", {"8"}), {kStopJob}, false,
       false, 0, false, "Programming error: A1.2=1",
       [](WxpRunChain& c, FakeCodeEditor& e) {
         // The error mark has to be set after the full text is back, because replacing the text
         // would clear it. The line found in the shown text can be used unchanged, since both
         // texts have the same lines.
         EXPECT_EQ(e.text, kFullText);
         EXPECT_EQ(e.markers.value(MARKER_ERROR_LINE), QList<int>{1});
         // Back at -1, the value for no error line, so that a later stop doesn't mark this line
         // again.
         EXPECT_EQ(c.m_nErrorLine, -1);
       },
       [](WxpRunChain& c) { c.OnJobReply(0, synthetic("WXP_AUSF_SINGLE_START")); }},
      {"SHPOS_ERR beyond the text marks nothing (mended)", {true}, 6, replyOf("WXP_AUSF_SHPOS_ERR", {"500"}),
       {kStopJob}, false, false, 0, false, "Programming error: ",
       [](WxpRunChain&, FakeCodeEditor& e) { EXPECT_FALSE(e.markers.contains(MARKER_ERROR_LINE)); }},
      {"link error stops once", {true}, 255, replyOf("WXP_AUSF_START_TIMER", {}), {kStopJob}, false, false, 0, false,
       "Interface TIMEOUT!"},
      {"link error after a time-out posts no stop job", {true, false, 0, true, true}, 255,
       replyOf("WXP_AUSF_START_TIMER", {}), {}, false, false, 0, false, "Interface TIMEOUT!"},
      {"the stop job's reply is not handled", {false}, 255, replyOf("WXP_AUSF_STOP", {}), {}, false, false, 0, false,
       {}},
      {"a refused start stops", {true}, 21, replyOf("WXP_AUSF_START_TIMER", {"", "", ""}, st({kAck, kAck, kNak})),
       {kStopJob}, false, false, 0, false, "refused the command \"QPTEST A\"", {},
       [](WxpRunChain& c) { c.OnJobReply(6, replyOf("WXP_AUSF_BP", {""})); }},
      {"a late poll is dropped", {false}, 6, replyOf("WXP_AUSF_START_TIMER", {"1", "1"}), {}, false, false, 0, false,
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Services and editor are reset before the chain is built on them, as the chain works on these
    // same objects; nothing a row leaves behind reaches the next one.
    services = FakeRunServices{};
    editor = FakeCodeEditor{};
    WxpRunChain chain{services, editor};
    services.running = row.start.running;
    services.paused = row.start.paused;
    services.mode = row.start.mode;
    // The run belongs to frame 1; 0 stands for no frame.
    services.runFrame = row.start.running ? 1 : 0;
    services.timedOut = row.start.timedOut;
    services.linkUsable = row.start.linkUsable;
    chain.m_bHaltShown = row.start.haltShown;
    // The prepare step goes through the real chain and may post jobs or change the run state, so
    // the posted list is emptied and running, mode and paused are set again from the row. The halt
    // flag isn't, so a row sees it as its prepare step left it.
    if (row.prepare) {
      prepared(chain, services);
      row.prepare(chain);
      services.posted.clear();
      services.running = row.start.running;
      services.mode = row.start.mode;
      services.paused = row.start.paused;
    }
    chain.OnJobReply(row.status, row.reply);
    // Compares the whole list, so an extra job or a changed order of commands fails as well as a
    // missing one.
    EXPECT_EQ(services.posted, row.posted);
    EXPECT_EQ(services.running, row.running);
    EXPECT_EQ(services.paused, row.paused);
    EXPECT_EQ(services.mode, row.mode);
    EXPECT_EQ(services.timerSet, row.timer);
    if (row.message.isEmpty()) {
      EXPECT_TRUE(services.messages.isEmpty()) << services.messages.value(0).first.toStdString();
    } else {
      // Must stop the test on failure, because the next line reads the first message.
      ASSERT_EQ(services.messages.size(), 1);
      EXPECT_TRUE(services.messages[0].first.contains(row.message)) << services.messages[0].first.toStdString();
    }
    // Holds for each row that ends without a run, whichever way it got there: no frame owns the
    // run and the editor is writable.
    if (!row.running) {
      EXPECT_EQ(services.runFrame, 0);
      EXPECT_FALSE(editor.readOnly);
    }
    if (row.check) row.check(chain, editor);
  }
}

TEST_F(WxpRunTest, SingleStepStartWaitsOnATimerNotTheThread) {
  WxpRunChain chain{services, editor};
  services.running = true;
  services.runFrame = 1;
  services.mode = 1;
  chain.OnJobReply(0, replyOf("WXP_AUSF_START_TIMER", {"", "", "", ""}, st({kAck, kAck, kAck, 0})));
  // The chain asks for one wait of 200 and returns at once, with nothing posted yet; the position
  // is asked for when the fake fires the wait.
  EXPECT_EQ(services.waits, QList<int>{200});
  EXPECT_TRUE(services.posted.isEmpty());
  services.fireSingleShots();
  EXPECT_EQ(services.lastJob(), (QStringList{"WXP_AUSF_SHPOS_1", "SWR"}));
  // A stop before the wait ends asks nothing.
  services.posted.clear();
  chain.OnJobReply(0, replyOf("WXP_AUSF_START_TIMER", {"", "", "", ""}, st({kAck, kAck, kAck, 0})));
  chain.OnExecStop();
  // The stop posts a job of its own. Clearing it here makes sure that anything found below comes
  // from the wait that is still pending.
  services.posted.clear();
  services.fireSingleShots();
  EXPECT_TRUE(services.posted.isEmpty());
}

TEST_F(WxpRunTest, ClosingTheFrameDuringARunBringsTheFullTextBack) {
  WxpRunChain chain{services, editor};
  // The text is swapped at the start, before any reply has arrived, so closing at any later point
  // has something to restore.
  chain.OnExecStart();
  EXPECT_EQ(editor.text, kShownText);
  chain.OnJobReply(6, replyOf("WXP_AUSF_START_2", {""}));
  ASSERT_EQ(services.runFrame, 1);
  chain.OnFrameClosing();
  EXPECT_EQ(editor.text, kFullText);
  EXPECT_FALSE(editor.readOnly);
  EXPECT_FALSE(services.running);
  EXPECT_EQ(services.lastJob(), kStopJob);
  // A stop that reaches the wire even when the program ends right after.
  EXPECT_EQ(services.stops, QList<QStringList>{kStopJob});
  // Stop without a prepared run leaves the text alone.
  editor.text = "typed";
  chain.OnExecStop();
  EXPECT_EQ(editor.text, QByteArray("typed"));
}

TEST_F(WxpRunTest, BreakpointsDuringARunAndTheirRemoval) {
  WxpRunChain chain{services, editor};
  chain.OnExecStart();
  chain.OnJobReply(6, replyOf("WXP_AUSF_START_2", {""}));
  chain.OnJobReply(0, synthetic("WXP_AUSF_START_PROG_SEND"));
  services.posted.clear();
  // The mark is placed first, as the chain is told of a click by line and state and doesn't set
  // the mark itself in this test.
  editor.markers[MARKER_BREAKPOINT] = {0, 1, 3};
  chain.OnBreakpointToggled(0, true);
  EXPECT_EQ(chain.m_anBreakpoints, (QList<int>{1, 3, 0}));
  EXPECT_EQ(services.lastJob(), (QStringList{"WXP_AUSF_BP_MARGIN", "SWBC", "SWBS1", "SWBS8", "SWBS19"}));
  chain.OnRemoveBreakpoints();
  // SWBC alone, with no SWBS behind it, leaves an empty set. The chain's list and the editor's
  // marks must be emptied with it, or the next set sent would bring the old breakpoints back.
  EXPECT_EQ(services.lastJob(), (QStringList{"WXP_AUSF_CLEAR_BP", "SWBC"}));
  EXPECT_TRUE(chain.m_anBreakpoints.isEmpty());
  EXPECT_FALSE(editor.markers.contains(MARKER_BREAKPOINT));
}

TEST_F(WxpRunTest, HoverAsksWhileRunningAndShowsOnlyTheNewestAnswer) {
  WxpRunChain chain{services, editor};
  chain.RequestDwellValue(QStringLiteral("R12=R13+1"), 4);
  EXPECT_TRUE(services.posted.isEmpty());  // no run
  chain.OnExecStart();
  chain.OnJobReply(6, replyOf("WXP_AUSF_START_2", {""}));
  chain.OnJobReply(0, synthetic("WXP_AUSF_START_PROG_SEND"));
  services.posted.clear();
  // A word that isn't a readable variable asks nothing, even while the program runs.
  chain.RequestDwellValue(QStringLiteral("EG1"), 4);
  EXPECT_TRUE(services.posted.isEmpty());
  chain.RequestDwellValue(QStringLiteral("R12=R13+1"), 4);
  // Now two requests are open. Their replies carry the same job name and no variable, so the chain
  // has to count them off in order: the first answer belongs to R12 and is dropped, the second is
  // shown for 1.2P5 at position 20.
  chain.RequestDwellValue(QStringLiteral("1.2P5=100"), 20);
  EXPECT_EQ(services.posted, (QList<QStringList>{{"WXP_AUSF_SHOW_DBGVAL", "R12R"}, {"WXP_AUSF_SHOW_DBGVAL", "1.2P5R"}}));
  chain.OnJobReply(6, replyOf("WXP_AUSF_SHOW_DBGVAL", {"7"}));  // stale: the first request's
  EXPECT_TRUE(editor.tips.isEmpty());
  chain.OnJobReply(6, replyOf("WXP_AUSF_SHOW_DBGVAL", {"255"}));
  ASSERT_EQ(editor.tips.size(), 1);
  EXPECT_EQ(editor.tips[0], (QPair<QString, int>{"1.2P5 = 255", 20}));
  // From here on values are shown in hexadecimal, padded to eight digits: 255 becomes 0x000000FF.
  chain.OnShowHex();
  chain.RequestDwellValue(QStringLiteral("R3"), 2);  // asks nothing
  chain.RequestDwellValue(QStringLiteral("R3+1"), 2);
  chain.OnJobReply(6, replyOf("WXP_AUSF_SHOW_DBGVAL", {"255"}));
  EXPECT_EQ(editor.tips.last(), (QPair<QString, int>{"R3 = 0x000000FF", 2}));
  // A NAK shows no tip.
  chain.RequestDwellValue(QStringLiteral("R3+1"), 2);
  chain.OnJobReply(21, replyOf("WXP_AUSF_SHOW_DBGVAL", {""}, st({kNak})));
  // Still the two tips from before. A refused hover also raises no message, since the user would
  // get one just for moving the mouse.
  EXPECT_EQ(editor.tips.size(), 2);
  EXPECT_TRUE(services.messages.isEmpty());
}

// Hover reads and breakpoint changes wait while the program is being sent
// (or another transfer runs), as the poll does: the send's own breakpoint
// job or the next poll tick carries the whole set; a hover asks nothing.
TEST_F(WxpRunTest, JobsOutsideTheChainWaitForTheSend) {
  // Sending lasts from the START_2 reply to the PROG_SEND notice. SentButBusy is a polled program
  // while some other transfer holds the line, and Sent is the same with the line free.
  enum class Phase { Sending, SentButBusy, Sent };
  enum class Action { Hover, MarginClick, RemoveAll };
  const QStringList newSet{"SWBC", "SWBS1", "SWBS8", "SWBS19"};
  const QStringList poll{"WXP_AUSF_START_TIMER", "ST", "SWR"};
  // A list of one string, so that adding a breakpoint set to it gives a complete job.
  const QStringList bpJob = QStringList{"WXP_AUSF_BP"};
  const QStringList marginJob = QStringList{"WXP_AUSF_BP_MARGIN"};
  const struct {
    const char* name;
    Phase phase;
    Action action;
    QList<QStringList> now;    // posted by the action
    QList<QStringList> later;  // posted once the send has ended / the next tick
  } rows[] = {
      {"hover while sending", Phase::Sending, Action::Hover, {}, {bpJob + QStringList{"SWBC", "SWBS8", "SWBS19"}}},
      {"hover during another transfer", Phase::SentButBusy, Action::Hover, {}, {poll}},
      {"hover after the send", Phase::Sent, Action::Hover, {{"WXP_AUSF_SHOW_DBGVAL", "R12R"}}, {}},
      {"margin click while sending", Phase::Sending, Action::MarginClick, {}, {bpJob + newSet}},
      {"margin click during another transfer", Phase::SentButBusy, Action::MarginClick, {}, {marginJob + newSet, poll}},
      {"margin click after the send", Phase::Sent, Action::MarginClick, {marginJob + newSet}, {}},
      {"remove all while sending", Phase::Sending, Action::RemoveAll, {}, {bpJob + QStringList{"SWBC"}}},
      {"remove all during another transfer", Phase::SentButBusy, Action::RemoveAll, {},
       {marginJob + QStringList{"SWBC"}, poll}},
      {"remove all after the send", Phase::Sent, Action::RemoveAll, {{"WXP_AUSF_CLEAR_BP", "SWBC"}}, {}},
  };
  // Services and editor are local to the loop and hide those of the fixture, which gives each row
  // a fresh run.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FakeRunServices services;
    FakeCodeEditor editor;
    WxpRunChain chain{services, editor};
    chain.OnExecStart();
    chain.OnJobReply(6, replyOf("WXP_AUSF_START_2", {""}));
    if (row.phase != Phase::Sending) {
      // These three replies take the chain through the breakpoint job and the program start until
      // it polls; the timer is the proof that it got there.
      chain.OnJobReply(0, synthetic("WXP_AUSF_START_PROG_SEND"));
      chain.OnJobReply(6, replyOf("WXP_AUSF_BP", {"", "", ""}));
      chain.OnJobReply(6, replyOf("WXP_AUSF_START_TIMER", {"", "", ""}));
      ASSERT_TRUE(services.timerSet);
    }
    // A transfer runs: the send for this run, or another one.
    services.busy = row.phase != Phase::Sent;
    services.posted.clear();
    switch (row.action) {
      case Action::Hover: chain.RequestDwellValue(QStringLiteral("R12=R13+1"), 4); break;
      case Action::MarginClick:
        editor.markers[MARKER_BREAKPOINT] = {0, 1, 3};
        chain.OnBreakpointToggled(0, true);
        break;
      case Action::RemoveAll: chain.OnRemoveBreakpoints(); break;
    }
    EXPECT_EQ(services.posted, row.now);
    if (services.busy) {
      chain.OnTimer();  // a tick while busy sends nothing
      EXPECT_EQ(services.posted, row.now);
    }
    services.posted.clear();
    services.busy = false;
    // What was held back goes out in one of two ways. During the run's own send, the notice of its
    // end posts the breakpoint job, which carries the current set. During another transfer, the
    // next tick posts the changed set first and then the poll.
    if (row.phase == Phase::Sending) chain.OnJobReply(0, synthetic("WXP_AUSF_START_PROG_SEND"));
    else if (row.phase == Phase::SentButBusy) chain.OnTimer();
    EXPECT_EQ(services.posted, row.later);
  }
}

TEST_F(WxpRunTest, EnablingAndKeys) {
  WxpRunChain chain{services, editor};
  EXPECT_TRUE(chain.CanStart());
  EXPECT_TRUE(chain.CanSave());
  EXPECT_FALSE(chain.CanStop());
  services.running = true;
  services.runFrame = 1;
  EXPECT_FALSE(chain.CanStart());
  EXPECT_TRUE(chain.CanPause());
  EXPECT_TRUE(chain.CanStop());
  EXPECT_FALSE(chain.CanSave());
  // With a step under way whose halt isn't shown yet, the key is swallowed, so holding it down
  // doesn't pile up further steps.
  chain.m_bHaltShown = false;
  EXPECT_TRUE(chain.SwallowsSingleStepKey());
  // Another frame is active while frame 1 owns the run: it can neither start a second run nor stop
  // this one.
  services.activeFrame = 2;
  EXPECT_FALSE(chain.CanStart());
  EXPECT_FALSE(chain.CanStop());
}

TEST_F(WxpRunTest, ClosingTheRunningViewEndsTheProgram) {
  WxpRunChain chain{services, editor};
  services.running = true;
  services.runFrame = 1;
  chain.OnViewClosing();
  EXPECT_EQ(services.posted, (QList<QStringList>{{"DESTROY", "QPE"}}));
  // The job goes out by the stop path, so closing the view doesn't depend on a later reply to end
  // the program.
  EXPECT_EQ(services.stops, services.posted);
  EXPECT_FALSE(services.running);
  EXPECT_EQ(services.runFrame, 0);
}

// The frame closes while the run's own program send holds the line: nothing
// of the run runs yet, so no stop goes (it would land in the program's
// write); the run ends here, its text comes back.
TEST_F(WxpRunTest, ClosingDuringTheRunsOwnSendPostsNoStop) {
  WxpRunChain chain{services, editor};
  chain.OnExecStart();
  chain.OnJobReply(6, replyOf("WXP_AUSF_START_2", {""}));
  ASSERT_TRUE(services.running);
  services.busy = true;  // the send is under way
  services.posted.clear();
  chain.OnFrameClosing();
  EXPECT_TRUE(services.posted.isEmpty());
  EXPECT_FALSE(services.running);
  EXPECT_EQ(editor.text, kFullText);
}

// Pause and Stop as the user gives them are never refused. During the run's
// own program send nothing of the run has started: Stop withdraws the run
// (the full text back, nothing posted; a late notice of the send stops the
// program, never starts it) and Pause has it start halted, in single-step
// mode. During another transfer the halt goes out at once as the worker's
// stop job; what follows waits for the line.
TEST_F(WxpRunTest, PauseAndStopDuringTransfers) {
  struct Row {
    const char* name;
    bool ownSend;  // else another transfer while the program runs
    // Called through .* on the chain below, so the commands are taken from RunChain and not from
    // the WXP class.
    void (RunChain::*command)();
    QList<comlink::JobReply> repliesDuringTransfer;
    QList<QStringList> atOnce;  // stop jobs
    QStringList afterwards;     // names of the jobs once the line is free (and the send's notice came)
    bool running;
  };
  const QList<comlink::JobReply> none;
  // In the last row, SWR is answered "0", meaning the program still runs, so SWA halts it during
  // the transfer. The question for the position, SHPOS_2, is no halt and waits until the line is
  // free.
  const Row rows[] = {
      {"own send, Stop", true, &RunChain::OnStopCommand, none, {}, {"WXP_AUSF_STOP"}, false},
      {"own send, Pause", true, &RunChain::OnPauseCommand, none, {}, {"WXP_AUSF_SINGLE_BP"}, true},
      {"another transfer, Stop", false, &RunChain::OnStopCommand, {replyOf("WXP_AUSF_STOP", {""})},
       {{"WXP_AUSF_STOP", "QPE"}}, {"WXP_AUSF_STOP"}, false},
      {"another transfer, Pause", false, &RunChain::OnPauseCommand,
       {replyOf("WXP_AUSF_SHPOS_1", {"0"}), replyOf("WXP_AUSF_SHPOS_END", {""})},
       {{"WXP_AUSF_SHPOS_1", "SWR"}, {"WXP_AUSF_SHPOS_END", "SWA"}}, {"WXP_AUSF_SHPOS_2"}, true},
  };
  for (const Row& row : rows) {
    FakeRunServices s;
    FakeCodeEditor e;
    WxpRunChain run{s, e};
    run.OnExecStart();
    run.OnJobReply(6, replyOf("WXP_AUSF_START_2", {""}));
    if (!row.ownSend) {
      run.OnJobReply(0, synthetic("WXP_AUSF_START_PROG_SEND"));
      run.OnJobReply(6, replyOf("WXP_AUSF_BP", {""}));
      run.OnJobReply(6, replyOf("WXP_AUSF_START_TIMER", {"", "", ""}));
    }
    ASSERT_TRUE(s.running) << row.name;
    s.busy = true;
    s.posted.clear();
    (run.*row.command)();
    for (const comlink::JobReply& reply : row.repliesDuringTransfer) run.OnJobReply(6, reply);
    // Posted jobs and stop jobs must be the same list: during a transfer nothing but the halt
    // itself may go out.
    EXPECT_EQ(s.posted, row.atOnce) << row.name;
    EXPECT_EQ(s.stops, row.atOnce) << row.name;
    EXPECT_TRUE(s.messages.isEmpty()) << row.name;
    EXPECT_EQ(s.running, row.running) << row.name;
    EXPECT_EQ(e.text, row.running ? kShownText : kFullText) << row.name;
    s.transferEnds();
    // The notice of the send comes even after a Stop. With the run withdrawn it leads to the stop
    // job; after a Pause it sends the single-step breakpoints.
    if (row.ownSend) run.OnJobReply(0, synthetic("WXP_AUSF_START_PROG_SEND"));
    QStringList names;
    // The list was not emptied after the command, so the jobs already checked above are skipped.
    for (const QStringList& job : s.posted.mid(row.atOnce.size())) names << job.value(0);
    EXPECT_EQ(names, row.afterwards) << row.name;
    if (row.name == QStringLiteral("own send, Pause")) {
      run.OnJobReply(6, replyOf("WXP_AUSF_SINGLE_BP", {"", ""}));
      // The start uses UPTEST and an empty last command, as in single-step mode, where a plain
      // start would use QPTEST; this is how the paused program begins halted.
      EXPECT_EQ(s.lastJob(), (QStringList{"WXP_AUSF_START_TIMER", "STC", "IFR", "UPTEST A", ""}));
    }
    if (row.name == QStringLiteral("another transfer, Stop")) {
      // QPE is missing here because it went out at once during the transfer; the rest of the usual
      // stop job follows now.
      EXPECT_EQ(s.lastJob(), (QStringList{"WXP_AUSF_STOP", "SWBC", "SWE", "IFL"}));
    }
  }
}

}  // namespace
}  // namespace documentstest
