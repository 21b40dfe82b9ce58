// The plain parts of the program transfers: names, QTV block texts, ZRB/YKD
// send texts and the slicing of a ZRB/YKD program answer.

#include "transfer/ProgramBlocks.h"

#include <gtest/gtest.h>

using namespace transfer;

namespace {

QString eots(qsizetype n) { return QString(n, kEot); }

}  // namespace

// The block count follows from the used length: one ETB, the name padded to at least eight
// characters, then the text. At least one EOT must come after that, so the count is used / 256 + 1
// in whole numbers: 255 gives 1, 256 gives 2, 512 gives 3.
TEST(ProgramBlocks, QtvBlockTextsFillToWholeBlocks) {
  struct Case {
    const char* what;
    QString name;
    QString text;
    int blocks;
    QString head;  // how the block text begins
  };
  const Case cases[] = {
      {"short", "P1", "A\r", 1, QString(kEtb) + "P1      A\r"},
      {"eight characters, no blank", "ABCDEFGH", "x\r", 1, QString(kEtb) + "ABCDEFGHx\r"},
      {"nine characters stay whole", "ABCDEFGHI", "x\r", 1, QString(kEtb) + "ABCDEFGHIx\r"},
      {"255 before the fill", "P", QString(246, 'a'), 1, QString(kEtb) + "P       a"},
      {"256: a whole block of EOT follows", "P", QString(247, 'a'), 2, QString(kEtb) + "P       a"},
      {"512: three blocks", "P1", QString(503, 'b'), 3, QString(kEtb) + "P1      b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QtvQueuedProgram program = QtvQueueEntry(c.text, c.name);
    EXPECT_EQ(program.name, c.name);
    EXPECT_EQ(program.text, c.text);
    EXPECT_EQ(program.blocks, c.blocks);
    ASSERT_EQ(program.blockText.size(), c.blocks * kQtvBlockSize);
    EXPECT_TRUE(program.blockText.startsWith(c.head));
    // A name longer than eight characters counts in full, so nine characters and "x\r" use 1 + 9 +
    // 2 = 12.
    const qsizetype used = 1 + std::max<qsizetype>(8, c.name.size()) + c.text.size();
    EXPECT_EQ(program.blockText.mid(used), eots(program.blockText.size() - used));
    // This is the rule that makes an exactly full text take one more block; without an EOT its end
    // could not be seen.
    EXPECT_GE(program.blockText.size() - used, 1);
    for (int k = 0; k < c.blocks; ++k) EXPECT_EQ(QtvBlock(program, k).size(), kQtvBlockSize);
  }
  // The first example of a send: 0x17, "P1" and six blanks, "A\r", 245 EOT.
  EXPECT_EQ(QtvBlock(QtvQueueEntry("A\r", "P1"), 0), QString(kEtb) + "P1      A\r" + eots(245));
  // 1 + 8 + 503 fills two blocks exactly, so the third carries no text at all.
  EXPECT_EQ(QtvBlock(QtvQueueEntry(QString(503, 'b'), "P1"), 2), eots(256));
}

TEST(ProgramBlocks, NamesAndTexts) {
  // Only a final ".apr", in either case, is cut: "a.b.apr" keeps its inner dot, and ".apr" leaves
  // an empty name.
  const std::pair<QString, QString> files[] = {
      {"PROG.apr", "PROG"}, {"X.APR", "X"}, {".apr", ""}, {"AB.C", "AB.C"}, {"NOEXT", "NOEXT"}, {"a.b.apr", "a.b"},
  };
  for (const auto& [file, name] : files) EXPECT_EQ(ProgramNameFromFile(file), name) << file.toStdString();

  EXPECT_TRUE(SameProgramName("P1  ", "P1"));
  EXPECT_TRUE(SameProgramName("P1", "P1"));
  EXPECT_FALSE(SameProgramName("P1", "P10"));
  EXPECT_EQ(WithoutTrailingBlanks(" a b  "), " a b");

  // Rows lose their blanks at both ends, and an empty row still gives a bare CR, so the line count
  // holds. The line variant below keeps blanks as they came.
  EXPECT_EQ(QtvTextOfRows({" A ", "", "B"}), "A\r\rB\r");
  EXPECT_EQ(QtvTextOfLines({" A ", "B"}), " A \rB\r");
  // The last CR closes a line and does not open another, so three CRs give three lines.
  EXPECT_EQ(QtvLinesOfText("A \r\rB\r"), QStringList({"A ", "", "B"}));
  EXPECT_EQ(QtvLinesOfText("A"), QStringList{"A"});
  EXPECT_TRUE(QtvIsProgramEnd(QString(kEot)));
  EXPECT_TRUE(QtvIsProgramEnd("ab" + QString(kEot)));
  EXPECT_FALSE(QtvIsProgramEnd("ab"));
}

TEST(ProgramBlocks, AnnouncedCounts) {
  // No value means the answer is no announcement; 0 means a capital O without a readable number.
  // Digits count up to the first other character, and larger numbers are capped, even one too long
  // for an int.
  const std::pair<QString, std::optional<int>> cases[] = {
      {"O12", 12},      {"O", 0},           {"Ox", 0},
      {"O12x", 12},     {"E", std::nullopt}, {"", std::nullopt},
      {"o5", std::nullopt}, {"O99999999999", kMaxProgramLines}, {"O300000", kMaxProgramLines},
  };
  for (const auto& [answer, count] : cases) EXPECT_EQ(AnnouncedCount(answer), count) << answer.toStdString();
}

TEST(ProgramBlocks, ZrbSendTextPadsNameAndRows) {
  const QString longRow(40, 'L');
  const QString text = ZrbSendText("P", {"A", longRow});
  EXPECT_EQ(text, QString(kAck) + kEtb + "P       " + "A" + QString(31, ' ') + longRow + kEot);
  // A 40-character row is sent whole: 8 more than 32 per line.
  EXPECT_EQ(text.size(), 2 + 8 + 2 * 32 + 8 + 1);
  // With no rows only the frame remains, and a nine-character name is neither cut nor padded.
  EXPECT_EQ(ZrbSendText("LONGNAME9", {}), QString(kAck) + kEtb + "LONGNAME9" + kEot);
}

TEST(ProgramBlocks, ZrbAnswersAreSlicedInto32CharacterLines) {
  // Head and tail take 9 + 2 = 11 characters, the least an answer can have; head and "x" make 10
  // and are rejected.
  const QString head = QString(kEtb) + "P       ";
  const QString tail = QString(kEot) + kEtb;
  const QString full = head + QString("first").leftJustified(32) + QString("  second  ").leftJustified(32) + tail;
  struct Case {
    const char* what;
    QString answer;
    int lines;
    // No value marks a damaged answer, which differs from an empty list, a sound program without
    // lines.
    std::optional<QStringList> expected;
  };
  // The announced count decides how many lines come out: surplus text is dropped and missing lines
  // come out empty. Trailing blanks go, leading ones stay.
  const Case cases[] = {
      {"two lines", full, 2, QStringList({"first", "  second"})},
      {"fewer lines announced", full, 1, QStringList({"first"})},
      {"short body: empty last line", full, 3, QStringList({"first", "  second", ""})},
      {"no line", head + tail, 0, QStringList()},
      {"exactly head and tail", head + tail, 1, QStringList({""})},
      {"shorter than head and tail", head + "x", 1, std::nullopt},
      {"empty", "", 0, std::nullopt},
      {"negative count", full, -4, QStringList()},
  };
  for (const Case& c : cases) EXPECT_EQ(ZrbReceivedLines(c.answer, c.lines), c.expected) << c.what;
}
