#pragma once
// The controller password dialog: unlocks the controller with its password,
// changes or deletes it, and sets which kinds of data (programs, parameters,
// registers) are free without it. The controller keeps password and rights;
// the dialog only passes what the user types, after checking it can go out
// as one command.

#include "panels/DeviceDecoders.h"
#include "panels/PanelLink.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLineEdit;

namespace panels {

class CPasswort : public QDialog, public comlink::JobReplyReceiver {
  Q_OBJECT
 public:
  explicit CPasswort(QWidget* parent = nullptr, JobPoster& poster = AppJobPoster());
  ~CPasswort() override;

  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;
  PanelLink& Link() { return m_link; }

  void OnSendPassword();
  void OnChangePassword();
  void OnDeletePassword();
  void OnSetPermission();

  bool m_bUnlocked = false;

 public Q_SLOTS:
  // Enter sends the password; the dialog stays.
  void accept() override { OnSendPassword(); }
  void reject() override;

 private:
  void buildControls();
  void readStatus();
  void showStatus(const PasswordStatus& status);
  bool passwordMayGo(const QString& password);

  PanelLink m_link;
  QLineEdit* m_editPassword = nullptr;
  QLineEdit* m_editNewPw = nullptr;
  QLineEdit* m_editRepeatPw = nullptr;
};

}  // namespace panels
