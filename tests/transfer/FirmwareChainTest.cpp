// The firmware chains of the three engines on recording fakes: what is
// posted, in which order with which settings, what the dialog shows, and that
// every end path enables the buttons and clears the busy flag.

#include "FakeFirmware.h"
#include "HexFiles.h"

#include "link/LinkTexts.h"
#include "platform/StringTable.h"
#include "support/ScriptedDialogs.h"
#include "transfer/Firmware.h"
#include "transfer/FirmwareTexts.h"
#include "transfer/Qtv.h"
#include "transfer/Wxp.h"
#include "transfer/Zrb.h"

#include <gtest/gtest.h>

namespace {

using namespace transfertest;
using namespace transfer::firmware;
using comlink::FirmwareMark;
using comlink::JOB_STATUS_ACK;
using comlink::JOB_STATUS_LINK_ERROR;
using comlink::JOB_STATUS_NAK;

// Plays the firmware loads and the erase of CQtv, CZrb and CWxp against FakeFirmware, with the
// tests giving the replies of the device. A session must have begun before a chain starts; the
// engine then posts a job, gets its reply and goes on until it ends the session or leaves it open
// for a restart. The fake link records jobs and settings in one event list, so their order can be
// checked, and the fake dialog keeps texts, marks and the bar's range. Refused files must post
// nothing and still release the session.
QString text(unsigned id) { return platform::LoadResString(id); }

// Takes the reply's name from the job, so it matches the step the engine waits for. The status is
// a single byte because these jobs carry one command each.
comlink::JobReply answerOf(const comlink::JobRequest& job, const QString& answer, char status = JOB_STATUS_ACK) {
  comlink::JobReply reply{job.value(0), answer};
  reply.m_answerStatus = QByteArray(1, status);
  return reply;
}

class FirmwareChain : public ::testing::Test {
 protected:
  // The session sets the busy flag before an engine is called, so even a file refused at once has
  // something to release.
  void SetUp() override { fw.session.Begin(); }

  void expectEnded() {
    EXPECT_TRUE(fw.dialog.buttonsEnabled());
    EXPECT_FALSE(fw.busy);
    EXPECT_FALSE(fw.session.Running());
  }

  testsupport::ScriptedDialogs dialogs;
  FakeFirmware fw;
};

// ---- QTV ----

TEST_F(FirmwareChain, QtvSystemResetGoesWithoutAddressAndShortTimeout) {
  CQtv qtv;
  EXPECT_TRUE(fw.busy);
  ASSERT_TRUE(qtv.LoadSystemFirmware(hexFileOf({{0x10000, QByteArray(300, '\x5A')}}), fw.session));
  ASSERT_TRUE(fw.link.qtvRecord);
  EXPECT_EQ(fw.link.qtvRecord->kind, 0);
  // The size is that of the whole image, 0x40000 bytes or 1024 blocks of 256, not that of the 300
  // bytes in the file. The bar's range is derived from the 1024.
  EXPECT_EQ(fw.link.qtvRecord->size, 0x40000u);
  EXPECT_EQ(fw.dialog.range, qMakePair(0, 1024 - 255));
  qtv.OnJobResult(comlink::JobReply{QStringLiteral("QTV_FW_LOADSYS")}, 1);
  // The reset needs a short time-out and no address. Both are set before the job and put back
  // after it, or later commands would go out with the settings of the reset. The chain ends
  // without waiting for a reply to the reset.
  EXPECT_EQ(fw.link.events, QStringList({"qtv 0", "timeout 100", "address ", "job QTV_FW_SYSRESET", "timeout 5000",
                                         "address 3"}));
  EXPECT_EQ(fw.link.lastCommand(), QStringLiteral("C"));
  EXPECT_EQ(fw.dialog.texts.value(1270), text(IDS_FW_DOWNLOAD_COMPLETE));
  EXPECT_EQ(fw.dialog.marks.value(1269), FirmwareMark::Ok);
  EXPECT_FALSE(fw.dialog.progressShown);
  expectEnded();
}

TEST_F(FirmwareChain, QtvFailedDownloadShowsError) {
  CQtv qtv;
  ASSERT_TRUE(qtv.LoadIndexerFirmware('2', hexFileOf({{0x68000, QByteArray(16, '\1')}}), fw.session));
  EXPECT_EQ(fw.link.qtvRecord->selection, '2');
  // 0x7D000 bytes are 2000 blocks of 256, so the range ends at 2010.
  EXPECT_EQ(fw.dialog.range, qMakePair(0, 0x7D000 / 256 + 10));
  qtv.OnFirmwareReply(comlink::JobReply{QStringLiteral("QTV_FW_LOADIDX")}, 0);
  EXPECT_EQ(fw.dialog.texts.value(1265), text(IDS_FW_DOWNLOAD_ERROR));
  // The reset is posted after a failed download too.
  EXPECT_EQ(fw.link.jobs.last(), comlink::JobRequest({"QTV_FW_IDXRESET", "CR"}));
  expectEnded();
}

TEST_F(FirmwareChain, QtvBrokenFileIsRefusedAndNothingPosted) {
  CQtv qtv;
  // The bytes of the record add up to 0x0E, so the checksum would have to be F2; F3 makes the line
  // invalid.
  EXPECT_FALSE(qtv.LoadSystemFirmware(":0400000001020304F3\r\n", fw.session));
  EXPECT_TRUE(fw.link.events.isEmpty());
  EXPECT_TRUE(dialogs.lastMessage().contains(QLatin1Char('1')));
  expectEnded();
}

// ---- ZRB/YKD ----

QByteArray zrbFile(qsizetype size) {
  // 0xFF is the erased state, so a block left as it is counts as blank. The identification is 12
  // bytes long and replaces 12, which keeps the size; size must reach beyond it, at least 0xFFCC.
  QByteArray file(size, static_cast<char>(0xFF));
  file.replace(0xFFC0, 12, "RZ/BKYXD1234");
  return file;
}

TEST_F(FirmwareChain, ZrbEraseChain) {
  CZrb zrb;
  zrb.EraseSystem(fw.session, false);
  // The event character is 3 while the chain runs and goes back to 10 at its end, also when a step
  // fails.
  EXPECT_EQ(fw.link.events.first(), QStringLiteral("eventchar 3"));
  EXPECT_EQ(fw.link.jobs.last(), comlink::JobRequest({"ZRB_FW_DEL_1", "OI"}));
  EXPECT_EQ(zrb.OnFirmwareEraseReply(answerOf(fw.link.jobs.last(), "\x02\x06xxx2024-05-06Zrest"), JOB_STATUS_ACK),
            CZrb::EraseStep::Running);
  // The code is cut out of the identification: five bytes are skipped, eleven are sent back with
  // "OF", and the rest is dropped.
  EXPECT_EQ(fw.link.lastCommand(), QStringLiteral("OF2024-05-06Z"));
  zrb.OnFirmwareEraseReply(answerOf(fw.link.jobs.last(), "OK"), JOB_STATUS_ACK);
  // "OL" follows only once "OF" has been answered with "OK"; its own "OK" makes the step Erased.
  EXPECT_EQ(fw.link.lastCommand(), QStringLiteral("OL"));
  EXPECT_EQ(zrb.OnFirmwareEraseReply(answerOf(fw.link.jobs.last(), "OK"), JOB_STATUS_ACK), CZrb::EraseStep::Erased);
  EXPECT_EQ(fw.dialog.marks.value(1269), FirmwareMark::Deleted);
  EXPECT_EQ(fw.link.events.last(), QStringLiteral("eventchar 10"));
  expectEnded();
}

struct EraseFault {
  const char* name;
  int step;            // reply that fails: 0 OI, 1 OF
  const char* answer;
  char status;
};

// Adds a parameter to the plain fixture, so the fault cases share its set-up and its end check.
class ZrbEraseFaults : public FirmwareChain, public ::testing::WithParamInterface<EraseFault> {};

TEST_P(ZrbEraseFaults, StopBeforeErasing) {
  const EraseFault& f = GetParam();
  CZrb zrb;
  zrb.EraseSystem(fw.session, true);
  // To let the second reply fail, the first one has to succeed.
  if (f.step == 1) zrb.OnFirmwareEraseReply(answerOf(fw.link.jobs.last(), "\x02\x06xxx2024-05-06Z"), JOB_STATUS_ACK);
  comlink::JobReply reply = answerOf(fw.link.jobs.last(), f.answer, f.status);
  // A link error means that nothing came back, so the reply carries neither an answer nor a status
  // byte.
  if (f.status == char(JOB_STATUS_LINK_ERROR)) reply = comlink::JobReply{fw.link.jobs.last().value(0)};
  EXPECT_EQ(zrb.OnFirmwareEraseReply(reply, static_cast<unsigned char>(f.status)), CZrb::EraseStep::Failed);
  // Looks through all jobs, not just the last: "OL" must not have gone out at any point.
  for (const comlink::JobRequest& job : fw.link.jobs) EXPECT_NE(job.value(1), QStringLiteral("OL"));
  EXPECT_EQ(fw.link.events.last(), QStringLiteral("eventchar 10"));
  if (f.status != char(JOB_STATUS_LINK_ERROR)) {
    EXPECT_FALSE(dialogs.lastMessage().isEmpty());
  }
  expectEnded();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ZrbEraseFaults,
    ::testing::Values(EraseFault{"ShortIdentification", 0, "\x02\x06xx", char(JOB_STATUS_ACK)},
                      EraseFault{"DateCodeRefused", 1, "NO", char(JOB_STATUS_ACK)},
                      EraseFault{"NakOnIdentification", 0, "", char(JOB_STATUS_NAK)},
                      EraseFault{"LinkError", 1, "", char(JOB_STATUS_LINK_ERROR)}),
    [](const ::testing::TestParamInfo<EraseFault>& info) { return std::string(info.param.name); });

TEST_F(FirmwareChain, ZrbDownloadSkipsErasedBlocksAndRunsToTheFileEnd) {
  CZrb zrb;
  // 0x10020 bytes are 4098 blocks of 16, numbered 0 to 4097, so the file ends two blocks above
  // 0x10000.
  QByteArray file = zrbFile(0x10020);
  file[0] = 1;                 // block 0
  file[0xFFF0] = 2;            // block 4095
  file[0x10000] = 3;           // block 4096
  file[0x10010] = 4;           // block 4097, the last, after a gap
  ASSERT_TRUE(zrb.CheckFirmwareFile(file));
  ASSERT_TRUE(zrb.StartFirmwareDownload(file, fw.session));
  QStringList commands;
  // The engine posts the next block from within the reply, and the loop ends when a job with
  // another name, the reset, is the last one.
  while (fw.link.jobs.last().value(0) == QLatin1String("ZRB_FW_LOAD_SYS_LOAD")) {
    commands << fw.link.lastCommand();
    zrb.OnJobResult(answerOf(fw.link.jobs.last(), "\x02\x06\x03\r\n"), JOB_STATUS_ACK);
  }
  ASSERT_EQ(commands.size(), 5);  // 0, the identification's block 4092, 4095, 4096, 4097
  // Four hex digits of address follow the command, then the data. They reach up to 0xFFFF; from
  // 0x10000 on the command is "OX" and the address counts from there, so 0x10010 becomes "OX0010".
  EXPECT_TRUE(commands[0].startsWith(QStringLiteral("OS000001FF")));
  EXPECT_TRUE(commands[1].startsWith(QStringLiteral("OSFFC0")));
  EXPECT_TRUE(commands[2].startsWith(QStringLiteral("OSFFF002FF")));
  EXPECT_TRUE(commands[3].startsWith(QStringLiteral("OX000003FF")));
  EXPECT_TRUE(commands[4].startsWith(QStringLiteral("OX001004FF")));
  EXPECT_EQ(fw.link.jobs.last(), comlink::JobRequest({"ZRB_FW_LOAD_SYS_RESET", "OC"}));
  zrb.OnFirmwareBlockReply(answerOf(fw.link.jobs.last(), "x"), JOB_STATUS_ACK);
  EXPECT_EQ(fw.link.events.last(), QStringLiteral("delay 10000"));
  // The device is restarting, so the session stays open and the buttons stay locked until the
  // version has been read.
  EXPECT_TRUE(fw.session.Running());
  // Called directly, in place of the delay recorded above.
  zrb.CheckAfterRestart();
  EXPECT_EQ(fw.link.lastCommand(), QStringLiteral("OO"));
  zrb.OnFirmwareCompleteReply(answerOf(fw.link.jobs.last(), "ZRB/YKD 5.0"), JOB_STATUS_ACK);
  EXPECT_EQ(fw.dialog.marks.value(1269), FirmwareMark::Ok);
  EXPECT_EQ(fw.link.events.last(), QStringLiteral("eventchar 10"));
  expectEnded();
}

TEST_F(FirmwareChain, ZrbRefusedOrUnansweredBlockFails) {
  for (const char status : {char(JOB_STATUS_NAK), char(JOB_STATUS_LINK_ERROR)}) {
    // Each status gets a fake of its own, because the failure ends the session.
    FakeFirmware local;
    local.session.Begin();
    CZrb zrb;
    QByteArray file = zrbFile(0x10000);
    file[0] = 1;
    ASSERT_TRUE(zrb.StartFirmwareDownload(file, local.session));
    zrb.OnFirmwareBlockReply(answerOf(local.link.jobs.last(), "", status), static_cast<unsigned char>(status));
    EXPECT_EQ(local.dialog.texts.value(1270), text(IDS_FW_DOWNLOAD_ERROR));
    EXPECT_EQ(local.dialog.marks.value(1269), FirmwareMark::Error);
    // A failed block must not be followed by the reset command.
    EXPECT_NE(local.link.jobs.last().value(1), QStringLiteral("OC"));
    EXPECT_TRUE(local.dialog.buttonsEnabled());
    EXPECT_FALSE(local.busy);
  }
}

TEST_F(FirmwareChain, ZrbOversizedFileAndBiosAreRefused) {
  CZrb zrb;
  // One block of 16 bytes over the limit.
  EXPECT_FALSE(zrb.StartFirmwareDownload(zrbFile(kZrbMaxFileSize + 16), fw.session));
  EXPECT_TRUE(fw.link.jobs.isEmpty());
  expectEnded();
  // The first refusal ended the session, so the second one needs a new one.
  fw.session.Begin();
  EXPECT_FALSE(zrb.PostBiosDownload(QByteArray(2000, '\1'), fw.session));
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_FW_BIOS_NOT_AVAILABLE));
  EXPECT_TRUE(fw.link.events.isEmpty());
  expectEnded();
}

// ---- WXP ----

TEST_F(FirmwareChain, WxpSendsBlocksAboveTheStartThenResets) {
  CWxp wxp;
  const QByteArray file =
      wxpFileOf(0x10000, {{0x0, QByteArray(16, '\7')}, {0x10000, QByteArray(256, '\1')}, {0x10200, QByteArray(4, '\2')}});
  ASSERT_TRUE(wxp.LoadFirmware(file, fw.session));
  QStringList addresses;
  while (fw.link.jobs.last().value(0) == QLatin1String("WXP_FW_LOAD_LOAD")) {
    // "W" and five hex digits of address; the data behind them is cut off.
    addresses << fw.link.lastCommand().left(6);
    wxp.OnFirmwareReply(answerOf(fw.link.jobs.last(), ""), JOB_STATUS_ACK);
  }
  // Block 0 lies below the start; 0x10100 is blank; 0x7CF00 holds the start word and the CRC.
  EXPECT_EQ(addresses, QStringList({"W10000", "W10200", "W7CF00"}));
  EXPECT_EQ(fw.link.jobs.last(), comlink::JobRequest({"WXP_FW_LOAD_RESET", "CR"}));
  // 0x7D0 is the number of 256-byte blocks up to and including the one at 0x7CF00.
  EXPECT_EQ(fw.dialog.texts.value(1270), comlink::text::SentBlocksText(0x7D1, 0x7D0));
  wxp.OnFirmwareReply(answerOf(fw.link.jobs.last(), ""), JOB_STATUS_ACK);
  EXPECT_EQ(fw.dialog.texts.value(1270), text(IDS_FW_DOWNLOAD_COMPLETE));
  EXPECT_EQ(fw.link.events.last(), QStringLiteral("delay 11000"));
  EXPECT_TRUE(fw.session.Running());  // the dialog ends it after the version read
}

TEST_F(FirmwareChain, WxpFailuresEndWithDownloadError) {
  for (const char status : {char(JOB_STATUS_NAK), char(JOB_STATUS_LINK_ERROR)}) {
    FakeFirmware local;
    local.session.Begin();
    CWxp wxp;
    const QByteArray file = wxpFileOf(0x10000, {{0x10000, QByteArray(1024, '\1')}});
    ASSERT_TRUE(wxp.LoadFirmware(file, local.session));
    wxp.OnFirmwareReply(answerOf(local.link.jobs.last(), "", status), static_cast<unsigned char>(status));
    // Unlike the ZRB/YKD download, a failed block is followed by the reset, and the error is shown
    // after its reply even though that reply is good.
    EXPECT_EQ(local.link.jobs.last(), comlink::JobRequest({"WXP_FW_LOAD_RESET", "CR"}));
    wxp.OnFirmwareReply(answerOf(local.link.jobs.last(), ""), JOB_STATUS_ACK);
    EXPECT_EQ(local.dialog.texts.value(1270), text(IDS_FW_DOWNLOAD_ERROR));
    EXPECT_EQ(local.dialog.texts.value(1269), text(IDS_FW_ERROR));
    EXPECT_TRUE(local.dialog.buttonsEnabled());
    EXPECT_FALSE(local.busy);
  }
}

TEST_F(FirmwareChain, WxpWithoutStartAddressIsRefused) {
  CWxp wxp;
  // The records themselves are valid; what is missing is the start address that wxpFileOf puts in.
  EXPECT_FALSE(wxp.LoadFirmware(hexFileOf({{0x10000, QByteArray(256, '\1')}}), fw.session));
  EXPECT_EQ(dialogs.lastMessage(), text(IDS_FW_NO_SYSTEM_FILE));
  EXPECT_TRUE(fw.link.jobs.isEmpty());
  expectEnded();
}

}  // namespace

namespace {

// Broken files through every engine: refused with a message, nothing posted,
// the session ended.
TEST(FirmwareChainBrokenFiles, AreRefusedBeforeAnythingIsPosted) {
  // Apart from the checksum line, the faults differ in kind: a count of 08 with four data bytes
  // behind it, or a valid record whose upper address 0x0010 moves it to 0x100000.
  const QByteArray broken[] = {
      ":0400000001020304F3\r\n",                       // checksum
      ":0400\r\n",                                     // short line
      ":0800000001020304EE\n",                         // count overrun
      ":020000040010EA\n:0400000001020304F2\n",        // beyond every image
      ":0400000001020304F2\r\n\r\n:00000001FF\r\n",    // empty line (system files)
      "",                                              // nothing at all
  };
  for (const QByteArray& file : broken) {
    testsupport::ScriptedDialogs dialogs;
    // 0 is the QTV system loader, 1 the WXP loader and 2 the QTV indexer loader.
    for (int engine = 0; engine < 3; ++engine) {
      FakeFirmware fw;
      fw.session.Begin();
      CQtv qtv;
      CWxp wxp;
      const bool accepted = engine == 0   ? qtv.LoadSystemFirmware(file, fw.session)
                            : engine == 1 ? wxp.LoadFirmware(file, fw.session)
                                          : qtv.LoadIndexerFirmware('1', file, fw.session);
      // The indexer reader skips empty lines; that file is good for it.
      if (engine == 2 && file.contains("\r\n\r\n")) continue;
      EXPECT_FALSE(accepted) << engine << " " << file.toStdString();
      EXPECT_TRUE(fw.link.events.isEmpty()) << engine << " " << file.toStdString();
      EXPECT_FALSE(fw.busy);
      EXPECT_TRUE(fw.dialog.buttonsEnabled());
    }
    // The dialogs are shared by the three loaders, so this asks for at least one message per file,
    // not one from each.
    EXPECT_FALSE(dialogs.messages().isEmpty());
  }
}

}  // namespace
