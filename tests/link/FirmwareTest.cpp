// Firmware downloads and the long job on the real worker against the fake
// controller: QTV images block by block, erasing indexers, the ZRB/YKD loader
// and BIOS, and the whole-frame answers of long jobs.

#include "LinkTestSupport.h"

#include "link/FirmwareFrames.h"
#include "platform/StringTable.h"
#include "support/ScriptedDialogs.h"

namespace linktest {
namespace {

// First byte of the indexer blocks and commands; system blocks begin with STX instead, which is
// how firmwareFrames() recognizes both kinds.
constexpr char kEot = 0x04;

// An image of the given number of 256-byte blocks, all 0xFF but the listed
// ones, which hold their block number.
QByteArray imageWith(int blocks, std::initializer_list<int> withCode) {
  // The fill byte is the low eight bits of the block number: block 256 holds 0x00, block 257 holds
  // 0x01. A number ending in 0xFF gives a block that reads as blank.
  QByteArray image(blocks * 256, '\xFF');
  for (const int block : withCode) image.replace(block * 256, 256, QByteArray(256, char(block)));
  return image;
}

// Builds the record that PostQtvFirmware takes over. The size is taken from the image so that the
// two agree, and the dialog stays owned by the caller.
std::unique_ptr<QtvFirmwareRecord> qtvRecord(unsigned char kind, char selection,
                                             const QByteArray& image, RecordingDialog& dialog) {
  auto record = std::make_unique<QtvFirmwareRecord>();
  record->kind = kind;
  record->selection = selection;
  record->size = static_cast<quint32>(image.size());
  record->image = image;
  record->dialog = FirmwareDialogTarget(&dialog);
  return record;
}

// Runs firmware jobs on the serial fixture with the English texts switched on, because the tests
// compare literal dialog texts. The former language is kept in a member and set again after each
// test.
class Firmware : public SerialFixture {
 protected:
  void SetUp() override {
    SerialFixture::SetUp();
    language = platform::StringTable::instance().language();
    platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
  }
  void TearDown() override {
    SerialFixture::TearDown();
    platform::StringTable::instance().setLanguage(language);
  }

  // Posts the record and waits until the window holds one more result than before, so it can be
  // called repeatedly in a test. It uses EXPECT because ASSERT needs a void function; on a
  // time-out it returns a default JobResult and does not touch a possibly empty list.
  JobResult download(std::unique_ptr<QtvFirmwareRecord> record) {
    const qsizetype before = window.jobs.size();
    thread.PostQtvFirmware(target(), std::move(record));
    EXPECT_TRUE(waitFor([&] { return window.jobs.size() > before; }));
    return window.jobs.size() > before ? window.jobs.last() : JobResult{};
  }

  // Frames that are firmware blocks or indexer commands, in order.
  QList<QByteArray> firmwareFrames() const {
    // Leaves out other frames the fake has recorded, so a test can count and index firmware
    // traffic alone.
    QList<QByteArray> result;
    for (const QByteArray& frame : fake.frames())
      if (frame.startsWith(kEot) || frame.startsWith("\x02W")) result.append(frame);
    return result;
  }

  testsupport::ScriptedDialogs dialogs;
  RecordingDialog dialog;
  int language = platform::LANG_GERMAN;
};

TEST_F(Firmware, SystemImageSkipsBlocksBelowItsStartAndBlankBlocks) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  // Blocks 0 and 255 lie below 0x10000; 257 is blank.
  const QByteArray image = imageWith(260, {0, 255, 256, 258, 259});
  const JobResult result = download(qtvRecord(0, '1', image, dialog));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.reply, JobReply({"QTV_FW_LOADSYS"}));
  const QList<QByteArray> frames = firmwareFrames();
  ASSERT_EQ(frames.size(), 3);
  // Block 256 starts at 256 * 256 = 0x10000 and is filled with 256 & 0xFF = 0x00. Blocks 258 and
  // 259 follow at 0x10200 and 0x10300, so the blank block leaves a gap in the addresses.
  EXPECT_EQ(frames[0], QtvSystemBlockFrame(0x10000, QByteArray(256, char(256 & 0xFF))));
  EXPECT_EQ(frames[0].left(7), QByteArray("\x02W10000"));
  EXPECT_EQ(frames[1].left(7), QByteArray("\x02W10200"));
  EXPECT_EQ(frames[2].left(7), QByteArray("\x02W10300"));
  // The fake's flash holds the decoded bytes, so this compares the image itself and not its hex
  // text.
  fake.withDevice([&](FakeDevice& d) {
    EXPECT_EQ(d.flash.value("0:10300"), image.mid(259 * 256, 256));
  });
  // Steps from the 256th block on; the counter covers the blocks from the
  // start address, blank ones included.
  EXPECT_EQ(dialog.steps, 5);
  EXPECT_EQ(dialog.texts.value(IDC_FW_SYSTEM_BLOCKS), "Sent 4 of 4 blocks");
  EXPECT_EQ(dialog.events.value(0), "pos 0");
}

TEST_F(Firmware, BothIndexersOneAfterTheOther) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  // Index of the first block that is sent: 0x68000 / 256 = 1664. Block 3 holds code too but lies
  // below it, so no frame may carry it.
  const int start = kQtvIndexerStart / 256;
  const QByteArray image = imageWith(start + 2, {3, start, start + 1});
  const JobResult result = download(qtvRecord(1, '3', image, dialog));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.reply, JobReply({"QTV_FW_LOADIDX"}));
  QList<QByteArray> heads;
  for (const QByteArray& frame : firmwareFrames()) heads.append(frame.left(8));
  // Selection '3' programs both indexers, and the first gets its closing Z command before the
  // second gets its first block.
  EXPECT_EQ(heads, QList<QByteArray>({"\x04" "1W68000", "\x04" "1W68100", "\x04" "1Z\x06",
                                      "\x04" "2W68000", "\x04" "2W68100", "\x04" "2Z\x06"}));
  ASSERT_GE(firmwareFrames().size(), 2);
  EXPECT_EQ(firmwareFrames()[1],
            QtvIndexerBlockFrame('1', 0x68100, QByteArray(256, char(start + 1))));
  EXPECT_EQ(dialog.texts.value(IDC_FW_INDEXER1_RESULT), "Ok!");
  EXPECT_EQ(dialog.texts.value(IDC_FW_INDEXER2_RESULT), "Ok!");
  EXPECT_EQ(dialog.marks.value(IDC_FW_INDEXER2_RESULT), FirmwareMark::Ok);
  // The bar steps over the whole image in each pass, 2 * (1664 + 2) = 3332 steps, and is set back
  // to 0 for each pass. The counter covers just the two blocks from the start address.
  EXPECT_EQ(dialog.steps, 2 * (start + 2));
  EXPECT_EQ(dialog.events.count("pos 0"), 2);
  EXPECT_EQ(dialog.texts.value(IDC_FW_INDEXER_BLOCKS), "Sent 2 of 2 blocks");
}

// How the controller answers the first block of indexer 1, and what follows.
struct BlockAnswerCase {
  const char* name;
  FakeFault fault;
  // Result of the whole job: it is 0 as soon as indexer 1 fails, even though indexer 2 then
  // succeeds.
  unsigned char status;
  // A pass that runs through sends two blocks and the Z command, which makes three; a refused or
  // unanswered first block leaves two.
  qsizetype framesOfIndexer1;  // blocks and the end command
  const char* indexer1Result;
};

class IndexerBlockAnswer : public Firmware,
                           public testing::WithParamInterface<BlockAnswerCase> {};

TEST_P(IndexerBlockAnswer, EndsThePassOrGoesOn) {
  const BlockAnswerCase& c = GetParam();
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  const int start = kQtvIndexerStart / 256;
  // A slow acknowledgement is waited for; a busy machine that holds the
  // fake back must not make it a time-out.
  if (c.fault.kind == FakeFault::Late) thread.SetTimeoutMs(5000);
  // Queued after the port is open and before the download, so that the first block of indexer 1
  // meets the fault.
  fake.queueFault(c.fault);
  const JobResult result =
      download(qtvRecord(1, '3', imageWith(start + 2, {start, start + 1}), dialog));
  EXPECT_EQ(result.status, c.status);
  qsizetype indexer1 = 0;
  // The comparison yields 0 or 1, so the sum counts the frames addressed to indexer 1.
  for (const QByteArray& frame : firmwareFrames()) indexer1 += frame.startsWith("\x04" "1");
  EXPECT_EQ(indexer1, c.framesOfIndexer1);
  EXPECT_EQ(dialog.texts.value(IDC_FW_INDEXER1_RESULT), c.indexer1Result);
  // Indexer 2 is programmed and reported on its own.
  EXPECT_EQ(dialog.texts.value(IDC_FW_INDEXER2_RESULT), "Ok!");
}

// A lone ETX is accepted like an ACK, and a late ACK within the time-out is as good as a prompt
// one. NAK and silence have the same outcome: status 0 and an error text.
INSTANTIATE_TEST_SUITE_P(
    Cases, IndexerBlockAnswer,
    testing::Values(BlockAnswerCase{"Ack", {}, 1, 3, "Ok!"},
                    BlockAnswerCase{"Etx", {FakeFault::Garbage, 0, "\x03"}, 1, 3, "Ok!"},
                    BlockAnswerCase{"Nak", {FakeFault::Nak}, 0, 2, "ERROR!"},
                    BlockAnswerCase{"TimeOut", {FakeFault::NoAnswer}, 0, 2, "ERROR!"},
                    BlockAnswerCase{"SlowAck", {FakeFault::Late, 150}, 1, 3, "Ok!"}),
    [](const testing::TestParamInfo<BlockAnswerCase>& info) { return std::string(info.param.name); });

TEST_F(Firmware, SystemBlockWithoutAnswerEndsTheDownload) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  // An empty fault lets the first block be answered normally; the second then gets no answer, and
  // the third must not be sent.
  fake.queueFault({});
  fake.queueFault({FakeFault::NoAnswer});
  const JobResult result = download(qtvRecord(0, '1', imageWith(260, {256, 257, 258}), dialog));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(firmwareFrames().size(), 2);
  EXPECT_TRUE(thread.State().m_bTimedOut);
}

TEST_F(Firmware, DownloadOnAClosedPortSaysSoAndFails) {
  const JobResult result = download(qtvRecord(0, '1', imageWith(257, {256}), dialog));
  EXPECT_EQ(result.status, 0);
  // The message is waited for separately, since the job result may arrive before the dialog shows.
  EXPECT_TRUE(waitFor([&] { return !dialogs.messages().isEmpty(); }));
  EXPECT_EQ(dialogs.lastMessage(), "COM not open");
  EXPECT_EQ(fake.frameCount(), 0);
}

TEST_F(Firmware, ClosedDialogIsLeftAlone) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  // Held by pointer so that the dialog can be destroyed while the worker still has a target for
  // it.
  auto doomed = std::make_unique<RecordingDialog>();
  auto record = qtvRecord(0, '1', imageWith(258, {256, 257}), *doomed);
  thread.SetTimeoutMs(5000);  // the slow answer never times out on a busy machine
  fake.queueFault({FakeFault::Late, 100});
  thread.PostQtvFirmware(target(), std::move(record));
  // Once the first frame is out, its answer is still held back, so the dialog goes away in the
  // middle of the job. The download must carry on without it and end with status 1.
  ASSERT_TRUE(waitFor([&] { return fake.frameCount() >= 1; }));
  doomed.reset();
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }));
  EXPECT_EQ(window.jobs[0].status, 1);
}

struct EraseCase {
  // Bits 1 and 2 erase indexer 1 and 2 (command E); bits 4 and 8 send them the end command Z. So 3
  // is both erasures, 12 is both end commands and 15 is all four, erasures first.
  unsigned bits;
  QList<QByteArray> frames;
  QStringList texts;  // 1267, 1268
};

class Erase : public Firmware, public testing::WithParamInterface<EraseCase> {};

TEST_P(Erase, SendsItsCommandsInOrder) {
  const EraseCase& c = GetParam();
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  // Erasing takes no result window, so the test looks at the frames and the dialog and has no job
  // result to wait for.
  thread.PostEraseIndexer(c.bits, FirmwareDialogTarget(&dialog));
  settledState();
  EXPECT_TRUE(waitFor([&] { return fake.frameCount() == c.frames.size(); }));
  EXPECT_EQ(fake.frames(), c.frames);
  EXPECT_EQ(QStringList({dialog.texts.value(IDC_FW_INDEXER1_RESULT),
                         dialog.texts.value(IDC_FW_INDEXER2_RESULT)}),
            c.texts);
  // The end command leaves the result fields alone, so a mark is expected just where indexer 1 was
  // erased.
  if (!c.texts[0].isEmpty()) {
    EXPECT_EQ(dialog.marks.value(IDC_FW_INDEXER1_RESULT), FirmwareMark::Deleted);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bits, Erase,
    testing::Values(EraseCase{3, {"\x04" "1E\x06", "\x04" "2E\x06"}, {"deleted", "deleted"}},
                    EraseCase{1, {"\x04" "1E\x06"}, {"deleted", ""}},
                    EraseCase{12, {"\x04" "1Z\x06", "\x04" "2Z\x06"}, {"", ""}},
                    EraseCase{15,
                              {"\x04" "1E\x06", "\x04" "2E\x06", "\x04" "1Z\x06", "\x04" "2Z\x06"},
                              {"deleted", "deleted"}}));

TEST_F(Firmware, EraseWithoutDialogDoesNothing) {
  openPort(CONTROLLER_QTV, FakeFamily::Qtv);
  // With a dialog these bits would send four commands; an empty target must stop all of them.
  thread.PostEraseIndexer(15, FirmwareDialogTarget());
  settledState();
  EXPECT_EQ(fake.frameCount(), 0);
}

TEST_F(Firmware, EraseOnAClosedPortIsNotReportedAsDeleted) {
  thread.PostEraseIndexer(1, FirmwareDialogTarget(&dialog));
  settledState();
  EXPECT_EQ(dialog.texts.value(IDC_FW_INDEXER1_RESULT), "ERROR!");
  EXPECT_EQ(dialog.marks.value(IDC_FW_INDEXER1_RESULT), FirmwareMark::Error);
}

// ---- ZRB/YKD loader and BIOS ----

class ZrbBios : public Firmware {
 protected:
  // Stand-in bytes of the maker's stub (32) and bootstrap loader (928).
  static QByteArray testLoader() { return QByteArray(32, 'S') + QByteArray(928, 'L'); }

  // Opens the port, tells the fake the BIOS size before the data can arrive, and posts the record.
  // It returns when button 2 is enabled again, which happens after a failure as well as after a
  // success, so failing tests can use it too.
  void start(const QByteArray& bios, bool withLoader = true) {
    openPort(CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd);
    fake.expectBiosDownload(bios.size());
    auto record = std::make_unique<ZrbBiosRecord>();
    record->data = bios;
    record->size = static_cast<quint32>(bios.size());
    record->dialog = FirmwareDialogTarget(&dialog);
    record->loader = withLoader ? testLoader() : QByteArray();
    thread.PostZrbBios(target(), std::move(record));
    ASSERT_TRUE(waitFor([&] { return dialog.has("enable 2 1"); }));
  }

  static QByteArray biosOf(int size) {
    QByteArray bios(size, '\0');
    // Since 7 is odd, the pattern repeats after 256 bytes and not sooner. Blocks of 1000 therefore
    // start differently, at 0, 7000 % 256 = 88 and 14000 % 256 = 176, and a lost or swapped block
    // shows.
    for (int i = 0; i < size; ++i) bios[i] = static_cast<char>(i * 7);
    return bios;
  }
};

TEST_F(ZrbBios, LoaderAndBiosInBlocksOfAThousand) {
  const QByteArray bios = biosOf(2500);
  start(bios);
  // Hiding the progress bar is the last thing a good download tells the dialog.
  ASSERT_TRUE(waitFor([&] { return dialog.has("show 0"); }));
  // The line carries one zero byte, then the 960 loader bytes, then the BIOS without any framing:
  // 1 + 960 + 2500 = 3461 bytes.
  EXPECT_EQ(fake.received(), QByteArray(1, '\0') + testLoader() + bios);
  EXPECT_EQ(fake.biosReceived(), bios);
  EXPECT_EQ(dialog.texts.value(IDC_FW_STAGE_URLOADER), "Urloader - Ok");
  EXPECT_EQ(dialog.texts.value(IDC_FW_STAGE_BOOTSTRAP), "Bootstraploader - Ok");
  EXPECT_EQ(dialog.texts.value(IDC_FW_STAGE_BIOS), "BIOS file - Ok");
  EXPECT_EQ(dialog.marks.value(IDC_FW_STAGE_COMPLETE), FirmwareMark::Ok);
  EXPECT_TRUE(dialog.has("range 0 3"));
  // An event reads "text 1265 " and then the text; mid(10) cuts off that prefix. The last block of
  // 1000 is only half full but counts, so 2500 bytes make 3 blocks, and the counter texts run from
  // 0 to 2.
  QStringList counters;
  for (const QString& event : dialog.events)
    if (event.startsWith("text 1265")) counters.append(event.mid(10));
  EXPECT_EQ(counters, QStringList({"Sent 0 of 3 blocks", "Sent 1 of 3 blocks", "Sent 2 of 3 blocks"}));
  EXPECT_EQ(dialog.steps, 3);
  ASSERT_FALSE(dialog.events.isEmpty());
  EXPECT_EQ(dialog.events.last(), "show 0");
  for (int button = IDC_FW_FIRST_BUTTON; button <= IDC_FW_LAST_BUTTON; ++button)
    EXPECT_TRUE(dialog.has(QString("enable %1 1").arg(button)));
}

// The first stage left unanswered, and what the dialog then shows.
struct StageCase {
  const char* name;
  int unansweredStage;  // 0 ROM, 1 bootstrap loader, 2 BIOS
  QList<int> okStages;
  int failedStage;
};

class ZrbBiosStage : public ZrbBios, public testing::WithParamInterface<StageCase> {};

TEST_P(ZrbBiosStage, StopsAtTheFirstUnansweredStage) {
  const StageCase& c = GetParam();
  // One empty fault for each stage that should succeed, so the unanswered one falls on the wanted
  // stage: for the BIOS, two empty faults come first.
  for (int stage = 0; stage < c.unansweredStage; ++stage) fake.queueFault({});
  fake.queueFault({FakeFault::NoAnswer});
  start(biosOf(1500));
  for (const int stage : c.okStages) EXPECT_TRUE(dialog.texts.value(stage).endsWith(" - Ok")) << stage;
  EXPECT_TRUE(dialog.texts.value(c.failedStage).endsWith(" - Err"));
  EXPECT_EQ(dialog.marks.value(c.failedStage), FirmwareMark::Error);
  // The stage fields have consecutive ids in the order of the work, so the fields after the failed
  // one must have received no text.
  for (int stage = c.failedStage + 1; stage <= IDC_FW_STAGE_BIOS; ++stage)
    EXPECT_FALSE(dialog.texts.contains(stage)) << stage;
  EXPECT_FALSE(dialog.marks.contains(IDC_FW_STAGE_COMPLETE));
  EXPECT_TRUE(dialog.has("enable 1257 1"));
}

INSTANTIATE_TEST_SUITE_P(
    Stages, ZrbBiosStage,
    testing::Values(StageCase{"Urloader", 0, {}, IDC_FW_STAGE_URLOADER},
                    StageCase{"Bootstrap", 1, {IDC_FW_STAGE_URLOADER}, IDC_FW_STAGE_BOOTSTRAP},
                    StageCase{"Bios", 2, {IDC_FW_STAGE_URLOADER, IDC_FW_STAGE_BOOTSTRAP},
                              IDC_FW_STAGE_BIOS}),
    [](const testing::TestParamInfo<StageCase>& info) { return std::string(info.param.name); });

TEST_F(ZrbBios, WithoutTheLoaderCodeNothingIsSent) {
  start(biosOf(1500), false);
  // Not even the leading zero byte goes out when the loader is empty, yet the bootstrap stage is
  // shown as failed.
  EXPECT_TRUE(fake.received().isEmpty());
  EXPECT_TRUE(dialog.texts.value(IDC_FW_STAGE_BOOTSTRAP).endsWith(" - Err"));
  EXPECT_FALSE(dialog.texts.contains(IDC_FW_STAGE_BIOS));
}

TEST_F(ZrbBios, ClosedPortFailsTheFirstStage) {
  // The record is built here because start() would open the port. The buttons must be enabled
  // again on this path too.
  auto record = std::make_unique<ZrbBiosRecord>();
  record->data = biosOf(10);
  record->size = 10;
  record->dialog = FirmwareDialogTarget(&dialog);
  record->loader = testLoader();
  thread.PostZrbBios(target(), std::move(record));
  ASSERT_TRUE(waitFor([&] { return dialog.has("enable 2 1"); }));
  EXPECT_EQ(dialog.texts.value(IDC_FW_STAGE_URLOADER), "Urloader - Err");
  EXPECT_TRUE(waitFor([&] { return dialogs.lastMessage() == "COM not open"; }));
}

// ---- Long jobs ----

class LongJob : public Firmware {
 protected:
  // Works like download(), but long jobs report into a list of their own. The first reply entry is
  // the job name, so the answer to command n stands at index n, counted from 1.
  JobResult runLong(std::initializer_list<QString> commands) {
    const qsizetype before = window.longJobs.size();
    thread.PostLongJob(target(), MakeJobRequest("ZRB_FW_JOB", commands));
    EXPECT_TRUE(waitFor([&] { return window.longJobs.size() > before; }));
    return window.longJobs.size() > before ? window.longJobs.last() : JobResult{};
  }
};

TEST_F(LongJob, AnswersAreWholeFramesAndCommandsCarryTheChecksum) {
  openPort(CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd);
  thread.SetEventChar(ETX);  // as the firmware work sets it
  fake.withDevice([](FakeDevice& d) { d.identification = "ZRB 2.10"; });
  const JobResult result = runLong({"IVR", "", "S"});
  EXPECT_EQ(result.status, JOB_STATUS_ACK);
  // An empty command sends nothing but keeps its place with an empty answer. The checksum is an
  // XOR up to and including the colon: 'S' ^ ':' is 0x53 ^ 0x3A = 0x69. In answers STX and the
  // status byte are left out: '2' ^ ':' = 0x08.
  EXPECT_EQ(result.reply, JobReply({"ZRB_FW_JOB", "\x02\x06ZRB 2.10:4D\x03\r\n", "",
                                    "\x02\x06" "2:08\x03\r\n"}));
  EXPECT_EQ(fake.frames(), QList<QByteArray>({"\x02IVR:77\x03\r\n", "\x02S:69\x03\r\n"}));
}

// A loader may answer with more than one frame in one read: the long job
// hands back all of it, frame characters included, and does not fail.
TEST_F(LongJob, TwoFramesInOneReadComeBackWhole) {
  openPort(CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd);
  thread.SetEventChar(ETX);
  installFirmwareCommands(fake, FakeFamily::ZrbYkd);
  // The trailer follows the normal answer to OL, so the first entry must hold both frames, and S
  // must still get its own answer.
  fake.faultOnCommand("OL", {FakeFault::Trailer, 0, "\x02\x06" "DONE:00\x03\r\n"});
  const JobResult result = runLong({"OL", "S"});
  EXPECT_EQ(result.status, JOB_STATUS_ACK);
  ASSERT_EQ(result.reply.size(), 3);
  EXPECT_TRUE(result.reply[1].endsWith("\x03\r\n\x02\x06" "DONE:00\x03\r\n")) << result.reply[1].toStdString();
  EXPECT_TRUE(result.reply[1].startsWith("\x02\x06"));
  EXPECT_EQ(result.reply[2], "\x02\x06" "2:08\x03\r\n");
  EXPECT_EQ(result.reply.m_answerCut, AnswerCut::None);
}

TEST_F(LongJob, StatusFollowsTheLastCommand) {
  openPort(CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd);
  thread.SetEventChar(ETX);
  // The empty command comes last and has no status, so the ACK for S before it does not show in
  // the result.
  EXPECT_EQ(runLong({"S", ""}).status, JOB_STATUS_NONE);
  fake.queueFault({FakeFault::Nak});
  EXPECT_EQ(runLong({"S"}).status, JOB_STATUS_NAK);
}

TEST_F(LongJob, FailedCommandEndsTheJobWithTheLinkError) {
  openPort(CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd);
  thread.SetEventChar(ETX);
  fake.queueFault({});
  fake.queueFault({FakeFault::NoAnswer});
  const JobResult result = runLong({"S", "IVR", "S"});
  EXPECT_EQ(result.status, JOB_STATUS_LINK_ERROR);
  // The job name and the answer to the first S; IVR brings no answer, and the second S is not
  // sent.
  EXPECT_EQ(result.reply.size(), 2);
  EXPECT_EQ(fake.frameCount(), 2);
}

TEST_F(LongJob, ClosedPortIsALinkErrorNeverAnEarlierStatus) {
  const JobResult result = runLong({"S"});
  EXPECT_EQ(result.status, JOB_STATUS_LINK_ERROR);
  // With the port closed the reply holds the job name alone, without an entry for S.
  EXPECT_EQ(result.reply, JobReply({"ZRB_FW_JOB"}));
  EXPECT_TRUE(waitFor([&] { return dialogs.lastMessage() == "COM not open"; }));
}

// ---- Over the controller TCP link ----

class TcpFirmware : public TcpFixture {
 protected:
  testsupport::ScriptedDialogs dialogs;
  RecordingDialog dialog;
};

TEST_F(TcpFirmware, SystemImageOverTcp) {
  connectController();
  const QByteArray image = imageWith(258, {256, 257});
  thread.PostQtvFirmware(target(), qtvRecord(0, '1', image, dialog));
  // This fixture is not based on Firmware and so has no download(); the window starts without
  // results, and the first one is awaited directly.
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }));
  EXPECT_EQ(window.jobs[0].status, 1);
  // Counts all frames the fake received, so over TCP nothing but the two blocks may be sent; block
  // 257 goes to 257 * 256 = 0x10100.
  ASSERT_EQ(fake.frames().size(), 2);
  EXPECT_EQ(fake.frames()[1], QtvSystemBlockFrame(0x10100, image.mid(257 * 256, 256)));
}

TEST_F(TcpFirmware, NotConnectedSaysSo) {
  // Selects the TCP link without connecting it, so the job must end with status 0 and the message.
  thread.SetLinkKind(LINK_CONTROLLER_TCP);
  thread.PostQtvFirmware(target(), qtvRecord(0, '1', imageWith(257, {256}), dialog));
  ASSERT_TRUE(waitFor([&] { return window.jobs.size() == 1; }));
  EXPECT_EQ(window.jobs[0].status, 0);
  EXPECT_TRUE(waitFor([&] { return dialogs.lastMessage() == "Not Connected"; }));
}

}  // namespace
}  // namespace linktest
