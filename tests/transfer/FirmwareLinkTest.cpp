// Firmware downloads with everything real between the firmware dialog and the
// fake controller: the dialog, the engines' chains, the worker thread and the
// serial link on a pseudo-terminal. Byte-exact frames, what the fake keeps in
// flash, and the end of a download on a time-out, a NAK and a vanished peer.

#include "HexFiles.h"

#include "link/ComThread.h"
#include "link/JobReplyReceiver.h"
#include "platform/StringTable.h"
#include "support/FakeController.h"
#include "support/ScriptedDialogs.h"
#include "support/WaitFor.h"
#include "transfer/DlgFWUpdate.h"
#include "transfer/Firmware.h"
#include "transfer/FirmwareTexts.h"
#include "transfer/Qtv.h"
#include "transfer/TransferTexts.h"
#include "transfer/Wxp.h"
#include "transfer/Zrb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace std::chrono_literals;
using namespace transfer::firmware;
using testsupport::FakeDevice;
using testsupport::FakeFamily;
using testsupport::FakeFault;
using testsupport::waitFor;

class PortWatcher : public QObject, public comlink::JobReplyReceiver {
 public:
  QList<bool> opened;
  void OnPortOpened(bool success) override { opened.append(success); }
};

QString text(unsigned id) { return platform::LoadResString(id); }

class FirmwareOverLink : public ::testing::Test {
 protected:
  void TearDown() override {
    m_dialog.reset();
    EXPECT_TRUE(m_thread.Shutdown());
    platform::StringTable::instance().setLanguage(m_language);
  }

  void start(int controllerType, FakeFamily family) {
    m_language = platform::StringTable::instance().language();
    platform::StringTable::instance().setLanguage(platform::LANG_ENGLISH);
    m_fake.setFamily(family);
    testsupport::installFirmwareCommands(m_fake, family);
    const QString path = m_fake.startPty();
    ASSERT_FALSE(path.isEmpty());
    m_thread.start();
    m_thread.SetControllerType(controllerType);
    m_thread.SetTimeoutMs(1500);
    m_thread.PostOpenPort(comlink::ReplyTarget(&m_watcher), path, QStringLiteral("115200, n, 8, 1"));
    ASSERT_TRUE(waitFor([&] { return !m_watcher.opened.isEmpty(); }, 20s));
    ASSERT_TRUE(m_watcher.opened.last());
    m_dialog = std::make_unique<CDlgFWUpdate>(nullptr, FirmwareEngines{m_qtv, m_zrb, m_wxp}, &m_thread,
                                              controllerType, &m_busy);
    m_dialog->OnInitDialog();
  }

  QString writeFile(const QByteArray& bytes) {
    const QString path = m_dir.filePath(QStringLiteral("firmware.hex"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  QString label(int id) const { return m_dialog->findChild<QLabel*>(QString::number(id))->text(); }
  bool buttonsEnabled() const {
    for (int id = 1257; id <= 1264; ++id) {
      if (!m_dialog->findChild<QPushButton*>(QString::number(id))->isEnabled()) return false;
    }
    return m_dialog->findChild<QPushButton*>(QStringLiteral("2"))->isEnabled();
  }
  QMap<QString, QByteArray> flash(const QString& prefix) {
    QMap<QString, QByteArray> result;
    m_fake.withDevice([&](FakeDevice& d) {
      for (auto it = d.flash.cbegin(); it != d.flash.cend(); ++it)
        if (it.key().startsWith(prefix)) result.insert(it.key().mid(prefix.size()), it.value());
    });
    return result;
  }
  // The image's non-blank blocks from `from` up to `size`, keyed as the fake keys them.
  static QMap<QString, QByteArray> blocksOf(const QByteArray& image, quint32 from, quint32 size, quint32 block) {
    QMap<QString, QByteArray> result;
    for (quint32 offset = from; offset < size; offset += block) {
      if (!IsBlank(image, offset, block))
        result.insert(QStringLiteral("%1").arg(offset, 5, 16, QLatin1Char('0')).toUpper(), image.mid(offset, block));
    }
    return result;
  }

  // A WXP controller with one KEGM module, its row selected.
  void startWxpWithModule() {
    m_fake.withDevice([](FakeDevice& d) { d.modules = {"KEGM01"}; });
    start(comlink::CONTROLLER_WXP, FakeFamily::Wxp);
    // The listing ends with the NAK to "IM2": no frame of it is left when a
    // test queues its faults.
    ASSERT_TRUE(waitFor([&] {
      return m_dialog->ModuleList()->topLevelItemCount() == 2 && m_fake.commands().contains("IM2");
    }, 20s));
    m_dialog->ModuleList()->topLevelItem(1)->setSelected(true);
  }

  static QByteArray wxpFile() {
    QByteArray code = "KEGM01 System";
    code += QByteArray(700, '\x11');
    return transfertest::wxpFileOf(0x10000, {{0x10000, code}, {0x10400, QByteArray(10, '\x22')}});
  }

  testsupport::ScriptedDialogs m_dialogs;
  QTemporaryDir m_dir;
  testsupport::FakeController m_fake;
  comlink::CComThread m_thread;
  PortWatcher m_watcher;
  CQtv m_qtv;
  CZrb m_zrb;
  CWxp m_wxp;
  std::atomic<bool> m_busy{false};
  std::unique_ptr<CDlgFWUpdate> m_dialog;
  int m_language = platform::LANG_GERMAN;
};

TEST_F(FirmwareOverLink, QtvSystemImageArrivesWholeWithItsChecksum) {
  start(comlink::CONTROLLER_QTV, FakeFamily::Qtv);
  QByteArray code = "QTV Tavrilo";
  code += QByteArray(600, '\x33');
  const QByteArray file = transfertest::hexFileOf({{0x10000, code}, {0x20000, QByteArray(5, '\x44')}});
  m_dialogs.answerFile(writeFile(file));
  m_dialog->OnLoadSystem(false);
  EXPECT_TRUE(m_busy);
  ASSERT_TRUE(waitFor([&] { return !m_dialog->IsBusy(); }, 60s));
  EXPECT_EQ(label(1270), text(IDS_FW_DOWNLOAD_COMPLETE));
  EXPECT_TRUE(buttonsEnabled());
  EXPECT_FALSE(m_busy);
  const HexImage image = BuildQtvSystemImage(file);
  EXPECT_EQ(flash(QStringLiteral("0:")), blocksOf(image.image, 0x10000, image.size, 256));
  EXPECT_TRUE(flash(QStringLiteral("0:")).contains(QStringLiteral("3FF00")));  // the checksum's block
  for (const QByteArray& frame : m_fake.frames()) {
    if (!frame.startsWith("\x02W")) continue;
    EXPECT_EQ(frame.size(), 1 + 1 + 5 + 512 + 1);
    EXPECT_TRUE(frame.endsWith('\x03'));
  }
  // The reset without the bus address, after the blocks.
  EXPECT_TRUE(waitFor([&] { return m_fake.commands().contains("C"); }, 20s));
}

// The indexer downloads ask the user to press Reset on the controller
// first. Nothing reaches the controller while that box is open but a stop
// pressed meanwhile (at once: the worker is free); the download follows
// the OK. "Delete and load" erases both indexers and waits before the box,
// so its box is asked for in the reply to that wait.
struct IndexerCase {
  const char* name;
  int button;
  QList<QByteArray> beforeTheBox;
  QList<char> indexers;
};

void PrintTo(const IndexerCase& c, std::ostream* out) { *out << c.name; }

class IndexerResetBox : public FirmwareOverLink, public ::testing::WithParamInterface<IndexerCase> {};

TEST_P(IndexerResetBox, TheDownloadWaitsForTheOkAndAStopDoesNot) {
  const IndexerCase& c = GetParam();
  start(comlink::CONTROLLER_QTV, FakeFamily::Qtv);
  // The identification: the last data bytes before the end record read "AAAAAAAA".
  QByteArray code(600, '\x11');
  code += QByteArray(4, '\xAA');
  m_dialogs.answerFile(writeFile(transfertest::hexFileOf({{0x68000, code}})));
  QElapsedTimer open;
  qint64 stopOnWireAfter = -1;
  QList<QByteArray> atOpen;
  QList<QByteArray> atOk;
  m_dialogs.leaveBoxesOpen([&] {
    if (m_dialogs.messages().isEmpty()) return true;  // the file dialog
    if (!open.isValid()) {
      open.start();
      atOpen = m_fake.commands();
      m_thread.PostStopJob(comlink::ReplyTarget(&m_watcher),
                           std::make_unique<comlink::JobRequest>(QStringList{"STOP", "1S", "2S"}));
    }
    if (stopOnWireAfter < 0 && m_fake.commands().contains("2S")) stopOnWireAfter = open.elapsed();
    // Room for a download posted behind the box to have begun.
    if (stopOnWireAfter < 0 || open.elapsed() < 1500) return false;
    atOk = m_fake.commands();
    return true;
  }, 30s);
  m_dialog->OnLoadIndexer(c.button);
  ASSERT_TRUE(waitFor([&] { return !m_dialog->IsBusy() && m_fake.commands().contains("CR"); }, 60s));
  ASSERT_EQ(m_dialogs.messages().size(), 1);
  EXPECT_EQ(m_dialogs.lastMessage(), text(IDS_FW_PRESS_RESET));
  EXPECT_EQ(atOpen, c.beforeTheBox);
  EXPECT_EQ(atOk, c.beforeTheBox + QList<QByteArray>({"1S", "2S"})) << "the download began before the OK";
  EXPECT_GE(stopOnWireAfter, 0);
  EXPECT_LT(stopOnWireAfter, 3000) << "the stop waited for the box";
  // After the OK: each indexer's blocks and its end, then the reset.
  const QList<QByteArray> after = m_fake.commands().mid(atOk.size());
  ASSERT_FALSE(after.isEmpty()) << "nothing went out after the OK";
  for (const char indexer : c.indexers) {
    const QByteArray prefix = QByteArray(1, indexer) + 'W';
    EXPECT_TRUE(std::any_of(after.cbegin(), after.cend(), [&](const QByteArray& k) { return k.startsWith(prefix); }))
        << indexer;
    EXPECT_TRUE(after.contains(QByteArray(1, indexer) + 'Z')) << indexer;
    EXPECT_FALSE(flash(QString(QLatin1Char(indexer)) + QLatin1Char(':')).isEmpty()) << indexer;
  }
  EXPECT_EQ(after.last(), QByteArray("CR"));
  EXPECT_TRUE(buttonsEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, IndexerResetBox,
    ::testing::Values(IndexerCase{"DeleteAndLoadBoth", 1257, {"1E", "2E"}, {'1', '2'}},
                      IndexerCase{"LoadFirst", 1258, {}, {'1'}}, IndexerCase{"LoadSecond", 1259, {}, {'2'}}),
    [](const ::testing::TestParamInfo<IndexerCase>& info) { return std::string(info.param.name); });

TEST_F(FirmwareOverLink, WxpImageGoesAsBlockJobsThenReset) {
  startWxpWithModule();
  const QByteArray file = wxpFile();
  m_dialogs.answerFile(writeFile(file));
  m_dialog->OnLoadSystem(false);
  ASSERT_TRUE(waitFor([&] { return m_fake.commands().contains("CR"); }, 60s));
  QList<QByteArray> blocks;
  for (const QByteArray& command : m_fake.commands())
    if (command.startsWith('W')) blocks.append(command);
  ASSERT_FALSE(blocks.isEmpty());
  EXPECT_TRUE(blocks.first().startsWith("W10000"));
  EXPECT_EQ(blocks.first().size(), 1 + 5 + 512);
  EXPECT_EQ(m_fake.commands().last(), QByteArray("CR"));
  const WxpImage image = BuildWxpImage(file);
  EXPECT_EQ(flash(QStringLiteral("W:")), blocksOf(image.image, 0x10000, image.size + 1, 256));
  ASSERT_TRUE(waitFor([&] { return label(1270) == text(IDS_FW_DOWNLOAD_COMPLETE); }, 20s));
  EXPECT_EQ(m_dialog->ModuleList()->topLevelItem(1)->text(1), QStringLiteral(" ---- "));
}

TEST_F(FirmwareOverLink, ZrbBlocksAroundTheAddressChangeAndAnErasedGap) {
  start(comlink::CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd);
  QByteArray file(0x10040, '\xFF');
  file.replace(0, 16, QByteArray(16, '\x01'));
  file.replace(0xFFC0, 12, "RZ/BKYXD1234");
  file.replace(0xFFF0, 16, QByteArray(16, '\x02'));  // block 4095
  file.replace(0x10000, 16, QByteArray(16, '\x03'));  // block 4096
  file.replace(0x10030, 16, QByteArray(16, '\x04'));  // after two erased blocks
  m_dialogs.answerFile(writeFile(file));
  m_dialog->OnLoadSystem(false);
  ASSERT_TRUE(waitFor([&] { return m_fake.commands().contains("OC"); }, 60s));
  QList<QByteArray> blocks;
  for (const QByteArray& command : m_fake.commands())
    if (command.startsWith("OS") || command.startsWith("OX")) blocks.append(command.left(6));
  EXPECT_EQ(blocks, QList<QByteArray>({"OS0000", "OSFFC0", "OSFFF0", "OX0000", "OX0030"}));
  EXPECT_EQ(flash(QStringLiteral("Z:")), blocksOf(file, 0, file.size(), 16));
  for (const QByteArray& frame : m_fake.frames()) EXPECT_TRUE(frame.endsWith("\x03\r\n"));
}

// The whole way: erase, the wait, the blocks, the reset, the restart wait
// and the identification.
TEST_F(FirmwareOverLink, ZrbEraseThenLoadToTheEnd) {
  start(comlink::CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd);
  m_fake.withDevice([](FakeDevice& d) { d.flash[QStringLiteral("Z:00100")] = QByteArray(16, '\x77'); });
  QByteArray file(0x10000, '\xFF');
  file.replace(0x20, 16, QByteArray(16, '\x05'));
  file.replace(0xFFC0, 12, "RZ/BKYXD1234");
  m_dialogs.answerFile(writeFile(file));
  m_dialog->OnLoadSystem(true);
  ASSERT_TRUE(waitFor([&] { return !m_dialog->IsBusy(); }, 60s));
  const QList<QByteArray> commands = m_fake.commands();
  ASSERT_GE(commands.size(), 6);
  EXPECT_EQ(commands.mid(0, 3), QList<QByteArray>({"OI", "OF2024-05-06A", "OL"}));
  EXPECT_EQ(commands.mid(commands.size() - 2), QList<QByteArray>({"OC", "OO"}));
  EXPECT_EQ(flash(QStringLiteral("Z:")), blocksOf(file, 0, file.size(), 16));  // the old block erased
  EXPECT_EQ(label(1269), text(IDS_FW_OK));
  EXPECT_TRUE(buttonsEnabled());
  EXPECT_FALSE(m_busy);
}

// A loader that answers the erase with two frames in one read: the long
// job hands back the whole text, and the erase goes through.
TEST_F(FirmwareOverLink, ZrbEraseWhoseLoaderAnswersWithTwoFramesInOneRead) {
  start(comlink::CONTROLLER_ZRB_YKD, FakeFamily::ZrbYkd);
  m_fake.withDevice([](FakeDevice& d) { d.flash[QStringLiteral("Z:00100")] = QByteArray(16, '\x77'); });
  m_fake.faultOnCommand("OL", {FakeFault::Trailer, 0, "\x02\x06" "ERASED\x03\r\n"});
  m_dialog->OnEraseSystem();
  ASSERT_TRUE(waitFor([&] { return !m_dialog->IsBusy(); }, 20s));
  EXPECT_EQ(m_fake.commands(), QList<QByteArray>({"OI", "OF2024-05-06A", "OL"}));
  EXPECT_TRUE(flash(QStringLiteral("Z:")).isEmpty());
  EXPECT_EQ(label(1269), text(IDS_FW_DELETED));
  EXPECT_FALSE(m_busy);
}

TEST_F(FirmwareOverLink, WxpVersionIsReadAfterTheRestart) {
  startWxpWithModule();
  m_fake.withDevice([](FakeDevice& d) { d.moduleVersions[1] = "KEGM01\r\nV2.5 new"; });
  m_dialogs.answerFile(writeFile(wxpFile()));
  m_dialog->OnLoadSystem(false);
  ASSERT_TRUE(waitFor([&] { return m_dialog->ModuleList()->topLevelItem(1)->text(1) == QStringLiteral("V2.5"); }, 60s));
  EXPECT_EQ(m_fake.commands().last(), QByteArray("IV1"));
  EXPECT_EQ(label(1269), text(IDS_FW_OK));
  EXPECT_FALSE(m_dialog->IsBusy());
  EXPECT_FALSE(m_busy);
}

struct FaultCase {
  const char* name;
  FakeFault fault;
  int times;  // the link repeats an unanswered command
};

class FirmwareFaults : public FirmwareOverLink, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FirmwareFaults, EndWithDownloadErrorAndUsableButtons) {
  startWxpWithModule();
  m_fake.queueFault({});  // the first block goes through
  for (int k = 0; k < GetParam().times; ++k) m_fake.queueFault(GetParam().fault);
  m_dialogs.answerFile(writeFile(wxpFile()));
  m_dialog->OnLoadSystem(false);
  ASSERT_TRUE(m_dialog->IsBusy());
  // Closing meanwhile is refused.
  m_dialog->show();
  m_dialog->reject();
  EXPECT_TRUE(m_dialog->isVisible());
  EXPECT_EQ(m_dialogs.lastMessage(), text(IDS_FW_BUSY_NO_CLOSE));
  ASSERT_TRUE(waitFor([&] { return !m_dialog->IsBusy(); }, 60s));
  EXPECT_EQ(label(1270), text(IDS_FW_DOWNLOAD_ERROR));
  EXPECT_EQ(label(1269), text(IDS_FW_ERROR));
  EXPECT_TRUE(buttonsEnabled());
  EXPECT_FALSE(m_busy);
  m_dialog->reject();
  EXPECT_FALSE(m_dialog->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FirmwareFaults,
    ::testing::Values(FaultCase{"TimeOut", {FakeFault::NoAnswer}, 4}, FaultCase{"Nak", {FakeFault::Nak}, 1},
                      FaultCase{"VanishedPeer", {FakeFault::Close}, 1}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST_F(FirmwareOverLink, WxpModuleListKeepsModuleNumbersAndErasesByThem) {
  m_fake.withDevice([](FakeDevice& d) { d.modules = {"KEGM01", "UNKNOWN", "KEGM01"}; });
  start(comlink::CONTROLLER_WXP, FakeFamily::Wxp);
  ASSERT_TRUE(waitFor([&] { return m_dialog->ModuleRows().size() == 3 && m_fake.commands().contains("IM4"); }, 20s));
  const QList<ModuleRow>& rows = m_dialog->ModuleRows();
  EXPECT_TRUE(rows[2].text.startsWith(QStringLiteral("[02]KEGM01"))) << rows[2].text.toStdString();
  EXPECT_EQ(rows[2].module, 3);
  m_dialog->ModuleList()->topLevelItem(2)->setSelected(true);
  m_dialog->OnEraseSystem();
  ASSERT_TRUE(waitFor([&] { return !m_dialog->IsBusy(); }, 20s));
  m_fake.withDevice([](FakeDevice& d) { EXPECT_EQ(d.kills, QList<QByteArray>({"KILLIO02"})); });
  EXPECT_EQ(label(1269), text(IDS_FW_DELETED));
}

TEST_F(FirmwareOverLink, RefusedEraseIsNotShownAsDeleted) {
  m_fake.withDevice([](FakeDevice& d) { d.modules = {"KEGM01"}; });
  start(comlink::CONTROLLER_WXP, FakeFamily::Wxp);
  ASSERT_TRUE(waitFor([&] { return m_dialog->ModuleRows().size() == 2 && m_fake.commands().contains("IM2"); }, 20s));
  m_dialog->ModuleList()->topLevelItem(1)->setSelected(true);
  m_fake.queueFault({FakeFault::Nak});
  m_dialog->OnEraseSystem();
  ASSERT_TRUE(waitFor([&] { return !m_dialog->IsBusy(); }, 20s));
  EXPECT_EQ(label(1269), text(IDS_FW_ERROR));
}

}  // namespace

namespace {

// No erase or download begins beside an axis that may be moving: a panel
// shows one moving, or a stop the user gave has not been confirmed by the
// controller (it fell silent while the stop went out). Every button that
// erases or loads is refused in words before a file is asked for, and
// nothing goes out; once the stop is confirmed the same button works.
class FirmwareBesideMotion : public FirmwareOverLink {
 protected:
  // Boxes that begin with the text (a refusal for a stop names the stops
  // it waits for below it).
  int shown(unsigned id) const {
    return int(std::count_if(m_dialogs.messages().cbegin(), m_dialogs.messages().cend(),
                             [&](const testsupport::AskedMessage& m) { return m.text.startsWith(text(id)); }));
  }
  // Each button of the dialog that erases or loads, clicked: refused with
  // the text, no file asked for, nothing on the wire.
  void clickEach(unsigned refusal) {
    for (int button = 1257; button <= 1264; ++button) {
      SCOPED_TRACE(button);
      m_dialogs.clear();
      const qsizetype before = m_fake.commands().size();
      m_dialog->findChild<QPushButton*>(QString::number(button))->click();
      EXPECT_EQ(shown(refusal), 1);
      EXPECT_TRUE(m_dialogs.files().isEmpty());
      EXPECT_FALSE(m_dialog->IsBusy());
      EXPECT_TRUE(buttonsEnabled());
      QList<QByteArray> sent = m_fake.commands().mid(before);
      sent.removeAll("1S");  // the stop sent again while it is not confirmed
      EXPECT_TRUE(sent.isEmpty()) << sent.join(' ').toStdString();
    }
  }
};

TEST_F(FirmwareBesideMotion, EveryEraseAndLoadIsRefusedUntilTheAxisIsAtRest) {
  start(comlink::CONTROLLER_QTV, FakeFamily::Qtv);
  m_fake.addCommand(QStringLiteral("[1-8]S"), [](const QRegularExpressionMatch&, FakeDevice&) {
    return testsupport::FakeAnswer{testsupport::kFakeAck, {}};
  });
  // A panel shows an axis moving.
  QObject panel;
  m_thread.SetShowsMotion(&panel, true);
  clickEach(transfer::IDS_AXIS_MOVING_NO_FIRMWARE);
  m_thread.SetShowsMotion(&panel, false);

  // The user's STOP while the controller is silent: not confirmed.
  m_thread.SetTimeoutMs(300);
  m_fake.setStandingFault({FakeFault::NoAnswer});
  m_thread.PostStopJob(comlink::ReplyTarget(&m_watcher),
                       std::make_unique<comlink::JobRequest>(QStringList{"STOP", "1S"}));
  ASSERT_TRUE(waitFor([&] { return m_thread.HasUnconfirmedStops(); }, 20s));
  clickEach(transfer::IDS_STOP_UNCONFIRMED_NO_FIRMWARE);

  // The controller answers again: the stop goes out once more and is
  // confirmed, and the erase goes.
  m_fake.setStandingFault({});
  ASSERT_TRUE(waitFor([&] { return !m_thread.HasUnconfirmedStops(); }, 20s));
  m_thread.SetTimeoutMs(1500);
  m_dialogs.clear();
  m_dialog->findChild<QPushButton*>(QStringLiteral("1260"))->click();
  ASSERT_TRUE(waitFor([&] { return !m_dialog->IsBusy(); }, 20s));
  EXPECT_TRUE(m_fake.commands().contains("1E"));
  EXPECT_EQ(shown(transfer::IDS_STOP_UNCONFIRMED_NO_FIRMWARE), 0);
  EXPECT_EQ(label(1267), text(IDS_FW_DELETED));
}

}  // namespace
