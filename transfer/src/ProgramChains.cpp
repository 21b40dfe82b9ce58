/*
 * Provides the checks, the choice of source and the messages that come before and after a program
 * transfer. The check functions speak to the user themselves, so a caller that gets a refusal or
 * an empty source only has to stop. State is read from the services passed in, and nothing is kept
 * here.
 */
#include "ProgramChains.h"

#include "link/Frames.h"
#include "platform/FileDialogs.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"
#include "transfer/ChainTables.h"
#include "transfer/MotionRefusal.h"
#include "transfer/ProgramBlocks.h"
#include "transfer/ProgramTexts.h"
#include "transfer/TransferTexts.h"

#include <QFileInfo>

namespace transfer {
namespace {

constexpr unsigned IDS_FILE_CANNOT_OPEN = 61701;

}  // namespace

bool ProgramLinkUsable(EngineServices& services) {
  if (services.jobs.IsLinkUsable()) return true;
  platform::AfxMessageBox(IDS_INTERFACE_NOT_OPEN, platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
  return false;
}

// True means refused and already explained to the user. The list of waiting stops is passed along
// so that the message can name them.
bool RefuseSendWhileAxesMove(EngineServices& services) {
  return RefuseBesideMotion(services.jobs.ShowsMotion(), services.jobs.HasUnconfirmedStops(),
                            GuardedWork::ProgramSend, services.jobs.UnconfirmedStopsHere());
}

std::optional<ProgramSource> ProgramSendSource(EngineServices& services) {
  // An active program view wins over the file dialog. The last field records that origin, and the
  // name is the title of the view's frame.
  if (auto view = services.sources.ActiveView(DataKind::Program)) return ProgramSource{view->values, view->title, true};
  const QString path = platform::ChooseFileToOpen(nullptr, QString(), QStringLiteral(".apr"),
                                                  QStringLiteral("Programm Dateien (*.apr);;Alle Dateien (*.*)"));
  if (path.isEmpty()) return std::nullopt;
  QString error;
  // A program file is read as a value file is: the lines before the first
  // "$" line, at most 16 MB.
  const std::optional<ValueFile> file = ReadValueFile(path, &error);
  if (!file) {
    platform::AfxMessageBox(platform::LoadResString(IDS_FILE_CANNOT_OPEN).arg(path, error),
                            platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
    return std::nullopt;
  }
  // The name loses its extension only if that has three characters, so "PART.apr" is sent as
  // "PART".
  return ProgramSource{file->values, ProgramNameFromFile(QFileInfo(path).fileName()), false};
}

void InformUser(unsigned stringId) {
  platform::AfxMessageBox(stringId, platform::MB_OK | platform::MB_ICONINFORMATION | platform::MB_REPORT);
}

// The controller's answer may be a bare control character (an EOT sent out
// of turn): shown raw it would read as nothing.
QString NotTransmittedText(const QString& answer) {
  // Kept apart from the message box so that the text can be used without showing it.
  return platform::LoadResString(IDS_PROGRAM_NOT_TRANSMITTED) + comlink::ReadableAnswerText(answer);
}

void ShowNotTransmitted(const QString& answer) {
  platform::AfxMessageBox(NotTransmittedText(answer), platform::MB_OK | platform::MB_ICONERROR | platform::MB_REPORT);
}

}  // namespace transfer
