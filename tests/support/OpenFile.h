#pragma once
// File > Open as a user does it: the file is written with the given bytes,
// the file dialog is answered with it, and the view of the window that opened
// is returned (null where none of that kind opened).
#include "platform/docview/Commands.h"
#include "platform/docview/MdiChildFrame.h"
#include "platform/docview/MdiFrame.h"
#include "support/ScriptedDialogs.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace testsupport {

template <class View>
View* openThroughFileOpen(platform::MdiFrame& frame, ScriptedDialogs& dialogs, const QString& path,
                          const QByteArray& bytes) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
  file.close();
  dialogs.answerFile(path);
  frame.ExecuteCommand(platform::cmd::FileOpen);
  platform::MdiChildFrame* child = frame.MDIGetActive();
  return child ? qobject_cast<View*>(child->GetActiveView()) : nullptr;
}

}  // namespace testsupport
