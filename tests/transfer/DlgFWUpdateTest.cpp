// The firmware dialog without a link: the start-up probe, the three family
// layouts, and the files it refuses before anything is posted.

#include "platform/StringTable.h"
#include "support/ScriptedDialogs.h"
#include "transfer/DlgFWUpdate.h"
#include "transfer/FirmwareTexts.h"
#include "transfer/Qtv.h"
#include "transfer/Wxp.h"
#include "transfer/Zrb.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace transfer::firmware;

// Engines and busy flag are members, so they outlive each dialog made in a test body; the dialog
// is given the flag's address.
class FirmwareDialog : public ::testing::Test {
 protected:
  // Calls OnInitDialog directly, which sets the dialog up without entering a modal loop, so the
  // test can call its handlers itself.
  std::unique_ptr<CDlgFWUpdate> make(int type) {
    auto dialog = std::make_unique<CDlgFWUpdate>(nullptr, FirmwareEngines{qtv, zrb, wxp}, nullptr, type, &busy);
    dialog->OnInitDialog();
    return dialog;
  }
  // Each call writes to the same path, and opening for writing empties the file first, so a case
  // sees only its own bytes. They are flushed when the QFile goes out of scope.
  QString writeFile(const QByteArray& bytes) {
    const QString path = dir.filePath(QStringLiteral("file.bin"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  static bool shown(const CDlgFWUpdate& dialog, int id) {
    // Controls are found by their number as object name. isHidden() is asked instead of
    // isVisible(), which would be false for every child as long as the dialog itself is not on
    // screen.
    return !dialog.findChild<QWidget*>(QString::number(id))->isHidden();
  }
  static bool enabled(const CDlgFWUpdate& dialog, int id) {
    return dialog.findChild<QWidget*>(QString::number(id))->isEnabled();
  }

  testsupport::ScriptedDialogs dialogs;
  QTemporaryDir dir;
  CQtv qtv;
  CZrb zrb;
  CWxp wxp;
  std::atomic<bool> busy{false};
};

TEST_F(FirmwareDialog, MeasureOnlyEndsAtOnceWithTheScale) {
  CDlgFWUpdate dialog(nullptr, FirmwareEngines{qtv, zrb, wxp}, nullptr, comlink::CONTROLLER_QTV, &busy);
  // Has to be set before DoModal(), which then returns at once with the scale filled in and
  // nothing shown.
  dialog.m_bMeasureOnly = true;
  EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
  EXPECT_GT(dialog.m_dScaleX, 0.0);
  EXPECT_GT(dialog.m_dScaleY, 0.0);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(FirmwareDialog, FamilyLayouts) {
  const auto qtvDialog = make(comlink::CONTROLLER_QTV);
  EXPECT_TRUE(qtvDialog->windowTitle().endsWith(QStringLiteral(" QTV")));
  EXPECT_TRUE(shown(*qtvDialog, 1258) && shown(*qtvDialog, 1278));
  // The || inside EXPECT_FALSE demands that none of the controls is shown; a && would already be
  // content with one hidden.
  EXPECT_FALSE(shown(*qtvDialog, 1273) || shown(*qtvDialog, 1277));

  const auto zrbDialog = make(comlink::CONTROLLER_ZRB_YKD);
  EXPECT_TRUE(zrbDialog->windowTitle().endsWith(QStringLiteral(" ZRB/YKD")));
  EXPECT_TRUE(shown(*zrbDialog, 1257) && shown(*zrbDialog, 1273) && shown(*zrbDialog, 1282));
  EXPECT_FALSE(shown(*zrbDialog, 1258) || shown(*zrbDialog, 1261) || shown(*zrbDialog, 1267));

  const auto wxpDialog = make(comlink::CONTROLLER_WXP);
  EXPECT_TRUE(wxpDialog->windowTitle().endsWith(QStringLiteral(" Sorvantix")));
  EXPECT_TRUE(shown(*wxpDialog, 1277) && shown(*wxpDialog, 1262));
  EXPECT_FALSE(shown(*wxpDialog, 1257) || shown(*wxpDialog, 1260) || shown(*wxpDialog, 1273));
}

TEST_F(FirmwareDialog, RefusedFilesLeaveTheButtonsUsable) {
  // One dialog serves all the cases, so anything a refusal leaves behind, such as a locked button,
  // would also disturb the next case.
  const auto dialog = make(comlink::CONTROLLER_QTV);
  struct Case {
    const char* name;
    QByteArray file;
    bool indexer;
    unsigned messageId;  // 0: the size message
  };
  QByteArray notIndexer(200, 'x');
  // The file that is too long is one byte over the limit and consists only of 'A', so its length
  // is the reason for refusal and not a missing marker.
  const Case cases[] = {
      {"indexer without AAAAAAAA", notIndexer, true, IDS_FW_NO_SYSTEM_FILE},
      {"indexer too long", QByteArray(kIndexerFileLimit + 1, 'A'), true, 0},
      {"system without its name", QByteArray(300, '0'), false, IDS_FW_NO_SYSTEM_FILE},
      {"empty system file", QByteArray(), false, 0},
  };
  for (const Case& c : cases) {
    dialogs.clear();
    // The answer has to be queued before the handler runs, because the handler asks for the file
    // right away.
    dialogs.answerFile(writeFile(c.file));
    if (c.indexer) dialog->OnLoadIndexer(1258);
    else dialog->OnLoadSystem(false);
    ASSERT_EQ(dialogs.messages().size(), 1) << c.name;
    // For the size message only its appearance is checked, by the count above, not its wording.
    if (c.messageId) {
      EXPECT_EQ(dialogs.lastMessage(), platform::LoadResString(c.messageId)) << c.name;
    }
    EXPECT_FALSE(dialog->IsBusy()) << c.name;
    EXPECT_FALSE(busy) << c.name;
    for (int id = 1257; id <= 1264; ++id) EXPECT_TRUE(enabled(*dialog, id)) << c.name << " " << id;
  }
}

TEST_F(FirmwareDialog, ZrbBiosIsRefusedWithoutAskingForAFile) {
  const auto dialog = make(comlink::CONTROLLER_ZRB_YKD);
  dialog->OnLoadIndexer(1257);
  // No file answer was scripted; the empty list shows that the refusal comes before the file
  // question.
  EXPECT_TRUE(dialogs.files().isEmpty());
  EXPECT_EQ(dialogs.lastMessage(), platform::LoadResString(IDS_FW_BIOS_NOT_AVAILABLE));
  EXPECT_FALSE(dialog->IsBusy());
  EXPECT_TRUE(enabled(*dialog, 1257));
}

TEST_F(FirmwareDialog, WxpWithoutSelectedModuleAsksNothing) {
  const auto dialog = make(comlink::CONTROLLER_WXP);
  dialog->OnLoadSystem(true);
  dialog->OnEraseSystem();
  EXPECT_TRUE(dialogs.files().isEmpty());
  // One message for each of the two calls; neither gets as far as asking for a file.
  ASSERT_EQ(dialogs.messages().size(), 2);
  EXPECT_EQ(dialogs.lastMessage(), platform::LoadResString(IDS_FW_NO_MODULE));
  EXPECT_FALSE(busy);
}

}  // namespace
