// The file dialogs as a user meets them in the real main frame: each starts
// in the folder last used for its kind of file, the user's home folder on a
// fresh profile, never the folder the program was started from; a send with
// no editor open offers the kinds of file as the dialog's filter.
#include "ProgramFixture.h"
#include "UserInput.h"
#include "platform/Settings.h"
#include "platform/docview/Commands.h"
#include "shell/ShellIds.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using testsupport::AskedFile;
using testsupport::FakeDevice;
using testsupport::FakeFamily;
namespace settings = platform::settings;

// A dialog the user answers with a file of a kind, and what reaches the
// controller then.
struct DialogCase {
  const char* name;
  int controllerType;
  FakeFamily family;
  int command;
  AskedFile::Kind kind;
  const char* pattern;  // the kind of file the filter offers
  const char* file;     // the file the user chooses
  QByteArray bytes;
  const char* sentAs;   // the program's name on the controller
};
void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

class FileDialogs : public apptest::ProgramFixture, public testing::WithParamInterface<DialogCase> {};

TEST_P(FileDialogs, StartInTheFolderLastUsedForTheKindAndHomeOnAFreshProfile) {
  const DialogCase& c = GetParam();
  start(c.controllerType, c.family);
  if (HasFatalFailure()) return;

  // A fresh profile: the user's home; the kinds of file in the filter, no
  // pattern in the name field. Cancelled, nothing goes out.
  const AskedFile fresh = ask(c.command);
  EXPECT_EQ(fresh.kind, c.kind);
  EXPECT_EQ(fresh.startPath, QDir::homePath());
  EXPECT_NE(fresh.startPath, QDir::currentPath());
  EXPECT_NE(fresh.startPath, QCoreApplication::applicationDirPath());
  EXPECT_TRUE(fresh.filter.contains(QLatin1String(c.pattern))) << fresh.filter.toStdString();
  EXPECT_FALSE(fresh.startPath.contains(QLatin1Char('*')));
  ASSERT_TRUE(testsupport::waitFor([&] { return transferEnded(); }, 10s));
  EXPECT_FALSE(holdsProgram(c.sentAs));

  // A file chosen elsewhere is sent ...
  const QString chosen = QDir(folder(QStringLiteral("machine 7"))).filePath(QLatin1String(c.file));
  QFile file(chosen);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(c.bytes);
  file.close();
  dialogs.answerFile(chosen);
  transfertest::answerNameDialog();
  ask(c.command);
  ASSERT_TRUE(testsupport::waitFor([&] { return holdsProgram(c.sentAs) && transferEnded(); }, 30s));

  // ... and the next dialog of the kind starts in its folder.
  EXPECT_EQ(ask(c.command).startPath, QFileInfo(chosen).absolutePath());
}

INSTANTIATE_TEST_SUITE_P(
    Sends, FileDialogs,
    testing::Values(DialogCase{"WxpProgram", shell::CONTROLLER_WXP, FakeFamily::Wxp, shell::ID_SEND_PROGRAM,
                               AskedFile::OpenMany, "*.mpr", "FIRST.mpr", "START\r\nEND\r\n", "FIRST"},
                    DialogCase{"QtvProgram", shell::CONTROLLER_QTV, FakeFamily::Qtv, shell::ID_SEND_PROGRAM,
                               AskedFile::Open, "*.apr", "FIRST.apr", "R1S1\r\nR2S2\r\n", "FIRST"}),
    [](const testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

using FileDialogsOfDocuments = apptest::ProgramFixture;

// File > Open and Save As on a fresh profile start in the home folder; a
// file saved elsewhere makes its folder the start of both.
TEST_F(FileDialogsOfDocuments, OpenAndSaveAsStartAtHomeThenWhereTheUserSaved) {
  start(shell::CONTROLLER_QTV, FakeFamily::Qtv);
  if (HasFatalFailure()) return;
  EXPECT_EQ(ask(platform::cmd::FileOpen).startPath, QDir::homePath());
  ASSERT_TRUE(frame->ExecuteCommand(shell::ID_FILE_NEW_PROGRAM));
  const AskedFile save = ask(platform::cmd::FileSaveAs);
  EXPECT_EQ(save.kind, AskedFile::Save);
  EXPECT_EQ(QFileInfo(save.startPath).absolutePath(), QDir::homePath());
  EXPECT_TRUE(save.startPath.endsWith(QLatin1String(".apr"))) << save.startPath.toStdString();

  const QString saved = QDir(folder(QStringLiteral("programs"))).filePath(QStringLiteral("LINE.apr"));
  dialogs.answerFile(saved);
  ask(platform::cmd::FileSaveAs);
  ASSERT_TRUE(QFile::exists(saved));
  EXPECT_EQ(ask(platform::cmd::FileOpen).startPath, QFileInfo(saved).absolutePath());
  // With the program's window closed, a send of the same kind asks for the
  // file and starts there too.
  ASSERT_TRUE(frame->ExecuteCommand(platform::cmd::FileClose));
  EXPECT_EQ(ask(shell::ID_SEND_PROGRAM).startPath, QFileInfo(saved).absolutePath());
}

// The folders an earlier run stored keep their meaning.
TEST_F(FileDialogsOfDocuments, FoldersStoredByAnEarlierRunAreWhereTheDialogsStart) {
  const QString programs = folder(QStringLiteral("mpr files"));
  const QString any = folder(QStringLiteral("last used"));
  {
    QSettings stored(QSettings::IniFormat, QSettings::UserScope, platform::kCompanyKey, platform::kApplicationKey);
    stored.setValue(QStringLiteral("Folders/mpr"), programs);
    stored.setValue(QStringLiteral("Folders/Open"), any);
    stored.setValue(QStringLiteral("Folders/apm"), QDir(m_files.path()).filePath(QStringLiteral("gone")));
  }
  start(shell::CONTROLLER_WXP, FakeFamily::Wxp);
  if (HasFatalFailure()) return;
  EXPECT_EQ(ask(shell::ID_SEND_PROGRAM).startPath, programs);
  ASSERT_TRUE(testsupport::waitFor([&] { return transferEnded(); }, 10s));
  EXPECT_EQ(ask(platform::cmd::FileOpen).startPath, any);
  // A stored folder that is gone: the last one of any kind.
  EXPECT_EQ(ask(shell::ID_SEND_PARAMETER).startPath, any);
}

}  // namespace
