// Texts follow the interface language the user chose from the menu: the
// firmware dialog's Close button, and the reason a save or an open failed
// (the program's own words, not the file device's English ones).
#include "ProgramFixture.h"
#include "link/FirmwareDialogSink.h"
#include "platform/docview/Commands.h"
#include "shell/ShellIds.h"
#include "transfer/DlgFWUpdate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using testsupport::FakeFamily;

constexpr unsigned kCannotOpen = 61701;
constexpr unsigned kCannotSave = 61702;
constexpr unsigned kNoSuchFile = 61710;
constexpr unsigned kNoSuchFolder = 61711;
constexpr unsigned kIsFolder = 61712;

struct Language {
  const char* name;
  int command;
  int language;
};
void PrintTo(const Language& l, std::ostream* os) { *os << l.name; }

const Language kLanguages[] = {{"German", shell::ID_LANGUAGE_GERMAN, platform::LANG_GERMAN},
                               {"English", shell::ID_LANGUAGE_ENGLISH, platform::LANG_ENGLISH}};

class Texts : public apptest::ProgramFixture, public testing::WithParamInterface<Language> {
 protected:
  void startIn(const Language& language) {
    start(shell::CONTROLLER_QTV, FakeFamily::Qtv);
    if (HasFatalFailure()) return;
    // The other language first, so the chosen one is a switch the user made.
    const int other = language.command == shell::ID_LANGUAGE_GERMAN ? shell::ID_LANGUAGE_ENGLISH
                                                                    : shell::ID_LANGUAGE_GERMAN;
    ASSERT_TRUE(frame->ExecuteCommand(other));
    ASSERT_TRUE(frame->ExecuteCommand(language.command));
  }
  QString text(unsigned id) const {
    return platform::StringTable::instance().text(id, GetParam().language);
  }
};

TEST_P(Texts, FirmwareDialogClosesWithTheWordOfTheLanguage) {
  startIn(GetParam());
  if (HasFatalFailure()) return;
  QString shown;
  transfertest::driveModal<CDlgFWUpdate>([&shown](CDlgFWUpdate& dialog) {
    auto* close = dialog.findChild<QPushButton*>(QString::number(comlink::IDC_FW_CLOSE));
    if (close == nullptr) return false;
    shown = close->text();
    close->click();
    return true;
  });
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_FIRMWARE_UPDATE));
  EXPECT_EQ(shown, GetParam().language == platform::LANG_GERMAN ? QStringLiteral("Schließen")
                                                                  : QStringLiteral("Close"));
}

// Save As into a folder that does not exist, or onto a folder's name.
TEST_P(Texts, FailedSaveSaysWhyInTheLanguage) {
  startIn(GetParam());
  if (HasFatalFailure()) return;
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_FILE_NEW_PROGRAM));
  const struct {
    QString path;
    unsigned reason;
  } failures[] = {{QDir(folder(QStringLiteral("here"))).filePath(QStringLiteral("gone/LINE.apr")), kNoSuchFolder},
                  {folder(QStringLiteral("LINE.apr")), kIsFolder}};
  for (const auto& failure : failures) {
    dialogs.clear();
    dialogs.answerFile(failure.path);
    ASSERT_TRUE(frame->ExecuteCommand(platform::cmd::FileSaveAs));
    ASSERT_EQ(dialogs.messages().size(), 1) << failure.path.toStdString();
    EXPECT_EQ(dialogs.lastMessage(),
              text(kCannotSave).arg(QFileInfo(failure.path).absoluteFilePath(), text(failure.reason)));
  }
}

// A file the recent-file list names that is gone since.
TEST_P(Texts, FailedOpenSaysWhyInTheLanguage) {
  startIn(GetParam());
  if (HasFatalFailure()) return;
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_FILE_NEW_PROGRAM));
  const QString saved = QDir(folder(QStringLiteral("programs"))).filePath(QStringLiteral("LINE.apr"));
  dialogs.answerFile(saved);
  ASSERT_TRUE(frame->ExecuteCommand(platform::cmd::FileSaveAs));
  ASSERT_TRUE(frame->ExecuteCommand(platform::cmd::FileClose));
  ASSERT_TRUE(QFile::remove(saved));
  dialogs.clear();
  ASSERT_TRUE(frame->ExecuteCommand(platform::cmd::FileMruFirst));
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_EQ(dialogs.lastMessage(), text(kCannotOpen).arg(QFileInfo(saved).absoluteFilePath(), text(kNoSuchFile)));
}

INSTANTIATE_TEST_SUITE_P(Languages, Texts, testing::ValuesIn(kLanguages),
                         [](const testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

}  // namespace
