#pragma once
// CDlgRecProgram: the modal list of the programs, registers or text
// registers stored on the controller, from which the user picks entries
// (transfer engines), or the autorun program (Controller > Autorun
// program). It reads the controller through its own jobs, one at a time,
// walked by transfer::ProgramListWalk:
//   names mode   GET_PROGNAME "IP1", "IP2", ... until NAK (stem "IR" for
//                registers, "ITR" for text registers)
//   autorun mode AUTO_GET_AKTUAL "IBR", the listing, and on OK
//                AUTO_SET_PROG "IBS" + name; the dialog stays open until
//                that reply has come, so a refusal is shown.
// A link failure says "Interface TIMEOUT!" and ends the dialog as Cancel.

#include "link/JobReplyReceiver.h"
#include "transfer/ProgramList.h"

#include <QDialog>
#include <QFont>
#include <QString>
#include <QStringList>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace comlink {
class CComThread;
}

class CDlgRecProgram : public QDialog, public comlink::JobReplyReceiver {
  Q_OBJECT
 public:
  static constexpr int IDD = 143;
  static constexpr int IDC_NAMES = 1033;
  static constexpr int IDC_AUTORUN_LIST = 1035;
  static constexpr int IDC_GROUP = 1120;
  static constexpr int IDC_CURRENT_AUTORUN = 1136;

  // worker and controllerType default to the application's.
  explicit CDlgRecProgram(QWidget* parent = nullptr, comlink::CComThread* worker = nullptr,
                          int controllerType = -1);
  ~CDlgRecProgram() override;

  // Shows the dialog modally: IDOK (1) or IDCANCEL (2).
  int DoModal();

  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;

  QListWidget* m_listNames = nullptr;
  QListWidget* m_listAutorun = nullptr;
  QStringList m_astrNames;
  QFont m_font;
  QString m_strTitle;
  bool m_bAutorunMode = false;
  int m_nListKind = 0;
  QString m_strAutorunProgram;

  // The list of the current mode.
  QListWidget* CurrentList() const { return m_bAutorunMode ? m_listAutorun : m_listNames; }
  // Whether the dialog waits for the answer to "IBS".
  bool IsSettingAutorun() const { return m_bSettingAutorun; }

 public Q_SLOTS:
  void OnOK();
  void OnCancel();

 protected:
  bool OnInitDialog();
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void post(const comlink::JobRequest& request);
  void buildControls();
  void fitWidthToTitle();
  void fitListsTo(const QString& entry);

  comlink::CComThread* m_pWorker;
  int m_nControllerType;
  transfer::ProgramListWalk m_walk{0, false};
  QGroupBox* m_group = nullptr;
  QLabel* m_currentAutorun = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
  bool m_bEnded = false;
  bool m_bListingStopped = false;
  bool m_bSettingAutorun = false;
};
