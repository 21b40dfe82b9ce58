#include "link/Frames.h"

#include <QList>

#include <gtest/gtest.h>

using namespace comlink;

namespace {

struct CommandCase {
  const char* address;
  const char* command;
  bool checksum;
  FrameEnd end;
  QByteArray wire;
};

class CommandFrameTest : public testing::TestWithParam<CommandCase> {};

TEST_P(CommandFrameTest, FramesByteExact) {
  const CommandCase& c = GetParam();
  EXPECT_EQ(BuildCommandFrame(c.address, c.command, c.checksum, c.end).toHex(' '), c.wire.toHex(' '));
}

INSTANTIATE_TEST_SUITE_P(
    Frames, CommandFrameTest,
    testing::Values(
        CommandCase{"1", "S", true, FrameEnd::Etx, QByteArray::fromHex("02 31 53 3A 35 38 03")},
        CommandCase{"1", "S", true, FrameEnd::EtxCrLf,
                    QByteArray::fromHex("02 31 53 3A 35 38 03 0D 0A")},
        CommandCase{"", "S", false, FrameEnd::EtxCrLf, QByteArray::fromHex("02 53 03 0D 0A")},
        CommandCase{"", "S", false, FrameEnd::Etx, QByteArray::fromHex("02 53 03")},
        CommandCase{"", "1P3R", true, FrameEnd::Etx, QByteArray("\x02" "1P3R:3A\x03")},
        // XOR of "0:" is 0x0A: the digits keep their leading zero.
        CommandCase{"", "0", true, FrameEnd::Etx, QByteArray("\x02" "0:0A\x03")},
        CommandCase{"A", "", true, FrameEnd::Etx, QByteArray("\x02" "A:7B\x03")}));

struct AnswerCase {
  QByteArray frame;
  bool checksum;
  FrameEnd end;
  unsigned char status;
  QByteArray data;
};

class AnswerCutTest : public testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerCutTest, CutsStatusAndData) {
  const AnswerCase& c = GetParam();
  EXPECT_EQ(AnswerStatus(c.frame), c.status);
  EXPECT_EQ(AnswerData(c.frame, c.checksum, c.end), c.data);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerCutTest,
    testing::Values(
        // A WXP answer without checksum while the switch is clear.
        AnswerCase{QByteArray::fromHex("02 06 31 32 03"), false, FrameEnd::Etx, 6, "12"},
        // Two bytes: status, no data.
        AnswerCase{QByteArray::fromHex("02 06"), false, FrameEnd::Etx, 6, ""},
        AnswerCase{QByteArray::fromHex("02 06 41 42 3A 31 46 03 0D 0A"), true, FrameEnd::EtxCrLf,
                   6, "AB"},
        AnswerCase{QByteArray::fromHex("02 06 41 42 03 0D 0A"), false, FrameEnd::EtxCrLf, 6, "AB"},
        AnswerCase{QByteArray::fromHex("02 15 3A 31 46 03"), true, FrameEnd::Etx, 0x15, ""},
        // The checksum switch alone decides: a checksummed answer read
        // without the switch keeps its checksum characters.
        AnswerCase{QByteArray::fromHex("02 06 41 3A 31 46 03"), false, FrameEnd::Etx, 6, "A:1F"},
        // Any status byte is passed on.
        AnswerCase{QByteArray("\x02?x\x03"), false, FrameEnd::Etx, '?', "x"},
        AnswerCase{QByteArray("\x03"), false, FrameEnd::Etx, 0, ""},
        AnswerCase{QByteArray(), true, FrameEnd::EtxCrLf, 0, ""}));

// An answer ends at its end mark; what follows in the same read (a stray
// byte, another answer) is not part of it.
struct FrameEndCase {
  const char* name;
  QByteArray received;
  FrameEnd end;
  qsizetype length;
};

TEST(AnswerEnd, IsTheFirstEtxWithItsCrLfOnTheZrbLine) {
  const FrameEndCase cases[] = {
      {"exact", "\x02\x06" "12\x03", FrameEnd::Etx, 5},
      {"a byte after", "\x02\x06" "12\x03X", FrameEnd::Etx, 5},
      {"a second answer after", "\x02\x06" "1\x03\x02\x06" "2\x03", FrameEnd::Etx, 4},
      {"ZRB exact", "\x02\x06" "AB\x03\r\n", FrameEnd::EtxCrLf, 7},
      {"ZRB a byte after", "\x02\x06" "AB\x03\r\nX", FrameEnd::EtxCrLf, 7},
      {"ZRB a second answer after", "\x02\x06" "A\x03\r\n\x02\x06" "B\x03\r\n", FrameEnd::EtxCrLf, 6},
      {"ZRB only CR so far", "\x02\x06" "AB\x03\r", FrameEnd::EtxCrLf, 6},
      {"ZRB without CR LF", "\x02\x06" "AB\x03X\r\n", FrameEnd::EtxCrLf, 5},
      {"ZRB LF without CR", "\x02\x06" "AB\x03\n", FrameEnd::EtxCrLf, 5},
      {"CR LF on the ETX line", "\x02\x06" "AB\x03\r\n", FrameEnd::Etx, 5},
      {"no ETX yet", "\x02\x06" "AB\r\n", FrameEnd::EtxCrLf, 0},
      {"status byte ETX", "\x02\x03" "x\x03", FrameEnd::Etx, 2},
      {"empty", "", FrameEnd::Etx, 0},
  };
  for (const FrameEndCase& c : cases) EXPECT_EQ(AnswerFrameLength(c.received, c.end), c.length) << c.name;
}

// The bytes arrive in chunks, each dropped before the answer's STX as it
// comes; once the answer has begun, an STX is data, wherever it stands.
TEST(AnswerStart, AnStxAmongTheDataOfABegunAnswerIsData) {
  const struct {
    const char* name;
    QList<QByteArray> chunks;
    QByteArray kept;
    qsizetype dropped;
  } cases[] = {
      {"a chunk beginning with STX", {"\x02\x06" "A", "\x02" "B\x03"}, "\x02\x06" "A\x02" "B\x03", 0},
      {"STX inside a chunk", {"\x02\x06", "A\x02" "B", "\x03"}, "\x02\x06" "A\x02" "B\x03", 0},
      {"STX as the status", {"\x02", "\x02" "A\x03"}, "\x02\x02" "A\x03", 0},
      {"noise, then STX twice in one chunk", {"ZZ", "Z\x02\x06\x02", "\x03"}, "\x02\x06\x02\x03", 3},
      {"noise only", {"Z\x03", "\r\n"}, "", 4},
  };
  for (const auto& c : cases) {
    QByteArray received;
    qsizetype dropped = 0;
    for (const QByteArray& chunk : c.chunks) {
      received += chunk;
      dropped += DropBeforeStx(received, chunk.size());
    }
    EXPECT_EQ(received, c.kept) << c.name;
    EXPECT_EQ(dropped, c.dropped) << c.name;
  }
}

TEST(AnswerText, StopsAtTheFirstZeroByte) {
  EXPECT_EQ(UpToFirstZero(QByteArray("\x02\x06" "ab\0cd\x03", 8)), QByteArray("\x02\x06" "ab"));
  EXPECT_EQ(UpToFirstZero("abc"), "abc");
}

// A status byte or an answer in a user text: what prints stays as it is,
// a control character reads as its name, anything else that does not
// print as its number; no raw control character is left.
TEST(StatusByteText, NamesWhatDoesNotPrint) {
  const struct {
    const char* what;
    QString answer;
    QString shown;
  } cases[] = {
      {"a letter", QStringLiteral("E"), QStringLiteral("E")},
      {"letters and digits", QStringLiteral("F7"), QStringLiteral("F7")},
      {"a blank", QStringLiteral(" "), QStringLiteral(" ")},
      {"nothing", QString(), QString()},
      {"EOT", QStringLiteral("\x04"), QStringLiteral("<EOT>")},
      {"ACK", QStringLiteral("\x06"), QStringLiteral("<ACK>")},
      {"NAK", QStringLiteral("\x15"), QStringLiteral("<NAK>")},
      {"NUL", QString(QChar(0)), QStringLiteral("<NUL>")},
      {"STX ETX", QStringLiteral("\x02\x03"), QStringLiteral("<STX><ETX>")},
      {"US", QStringLiteral("\x1f"), QStringLiteral("<US>")},
      {"DEL", QStringLiteral("\x7f"), QStringLiteral("<DEL>")},
      {"CR LF after a letter", QStringLiteral("O\r\n"), QStringLiteral("O<CR><LF>")},
      {"a byte no code page names", QString(QChar(0x81)), QStringLiteral("<0x81>")},
      {"a C1 control", QString(QChar(0x9B)), QStringLiteral("<0x9B>")},
      {"a letter beyond ASCII", QStringLiteral("\u00e4"), QStringLiteral("\u00e4")},
      {"a sign a code page gives", QStringLiteral("\u20ac"), QStringLiteral("\u20ac")},
      {"a character that is no character", QString(QChar(0xFFFF)), QStringLiteral("<0xFFFF>")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadableAnswerText(c.answer), c.shown);
    if (c.answer.size() == 1) {
      EXPECT_EQ(StatusByteText(c.answer.front()), c.shown);
    }
  }
  // Every byte: what comes out prints, whole.
  for (int byte = 0; byte < 0x100; ++byte) {
    const QString shown = StatusByteText(QChar(byte));
    for (const QChar c : shown) EXPECT_TRUE(c.isPrint()) << byte;
  }
}

}  // namespace

namespace {

// An answer cut short has begun only where its STX is followed by a status
// byte an answer carries: a lone STX, or one followed by anything else, may
// be line noise.
TEST(AnswerStart, OnlyAnStxWithItsStatusShowsABegunAnswer) {
  const struct {
    const char* name;
    QByteArray fromStx;
    bool begun;
  } cases[] = {
      {"STX ACK", "\x02\x06", true},
      {"STX NAK and data", "\x02\x15" "12", true},
      {"STX alone", "\x02", false},
      {"STX and no status", "\x02\x7f\x7f", false},
      {"STX STX", "\x02\x02\x06", false},
      {"STX and a zero byte", QByteArray("\x02\x00", 2), false},
      {"no STX", "\x06\x03", false},
      {"nothing", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(AnswerFrameBegun(c.fromStx), c.begun) << c.name;
}

}  // namespace
