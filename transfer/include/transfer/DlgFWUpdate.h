#pragma once
// CDlgFWUpdate (dialog 157): the firmware update of the selected controller
// family. QTV: erase and load indexer 1, 2 or both, erase and load the
// system. ZRB/YKD: the system (erase, load); the BIOS is refused (its loader
// code is not part of this system). WXP: the module list ("IV"/"IM" until
// NAK), erase and load the selected module, then the new version.
//
// The dialog checks the file (size first, then its identity), runs the
// engines' chains through a FirmwareSession and receives every reply of
// them; waits are requests to the worker, never sleeps. While an erase or a
// download runs the dialog cannot be closed (Esc, the close box and Close
// are refused) and the application's transfer-busy flag is set. No erase or
// load begins while a panel shows an axis moving or a stop is not confirmed
// (MotionRefusal.h).

#include "link/FirmwareDialogSink.h"
#include "link/JobReplyReceiver.h"
#include "transfer/Firmware.h"
#include "transfer/FirmwareSession.h"

#include <QDialog>
#include <QHash>
#include <QPixmap>

#include <atomic>
#include <memory>

class CQtv;
class CZrb;
class CWxp;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace comlink {
class CComThread;
}

struct FirmwareEngines {
  CQtv& qtv;
  CZrb& zrb;
  CWxp& wxp;
};

class CDlgFWUpdate : public QDialog, public comlink::JobReplyReceiver, public comlink::FirmwareDialogSink {
  Q_OBJECT

 public:
  CDlgFWUpdate(QWidget* parent, FirmwareEngines engines, comlink::CComThread* worker, int controllerType,
               std::atomic<bool>* busy);
  ~CDlgFWUpdate() override;

  // The start-up probe: measures the reference text and ends at once.
  bool m_bMeasureOnly = false;
  double m_dScaleX = 1.0;
  double m_dScaleY = 1.0;
  // Measures the scale; unless only measuring, lays the dialog out for the
  // family (WXP: starts the module list). DoModal runs it, then the dialog.
  void OnInitDialog();
  int DoModal();

  // Button handlers.
  void OnEraseIndexer(int indexer);        // 1260, 1261
  void OnEraseSystem();                    // 1264
  void OnLoadIndexer(int buttonId);        // 1257 to 1259
  void OnLoadSystem(bool eraseFirst);      // 1262, 1263

  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;
  void OnLongJobReply(unsigned char status, const comlink::JobReply& reply) override;
  void OnDelayDone(unsigned milliseconds) override;
  void OnDownloadDone();

  // FirmwareDialogSink: what the chains and the worker write.
  void StepProgress() override;
  void SetProgressPos(int position) override;
  void SetProgressRange(int lower, int upper) override;
  void SetProgressStep(int step) override;
  void ShowProgress(bool visible) override;
  void SetControlText(int controlId, const QString& text) override;
  void SetMark(int textControlId, comlink::FirmwareMark mark) override;
  void EnableControl(int controlId, bool enabled) override;

  bool IsBusy() const { return m_session && m_session->Running(); }
  QTreeWidget* ModuleList() const { return m_moduleList; }
  const QList<transfer::firmware::ModuleRow>& ModuleRows() const { return m_rows; }

 public:
  // Esc, Close and the close box: refused while busy.
  void reject() override;
  void done(int result) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  enum class AfterDelay { Nothing, EndSession, LoadIndexer, LoadSystem, DownloadDone };

  void buildControls();
  void layoutForFamily();
  QPushButton* addButton(int id, unsigned textId);
  QLabel* addLabel(int id, const QString& text = {});
  void showMark(int iconId, int state);
  std::optional<QByteArray> chooseAndReadFile(bool indexerOrBios);
  bool refuseWhileBusy();
  // A panel shows an axis moving or a stop is unconfirmed: told, true.
  bool refuseBesideMotion() const;
  void startModuleList();
  void onModuleReply(unsigned char status, const comlink::JobReply& reply);
  int selectedRow() const;
  void startLoad();
  void startIndexerLoad();
  void eraseSystemNow();
  void afterErase(bool erased);

  FirmwareEngines m_engines;
  comlink::CComThread* m_pWorker;
  int m_nControllerType;
  std::unique_ptr<transfer::FirmwareLink> m_link;
  std::unique_ptr<transfer::FirmwareSession> m_session;

  QHash<int, QWidget*> m_controls;
  QProgressBar* m_progress = nullptr;
  QTreeWidget* m_moduleList = nullptr;
  QPixmap m_marks[4];  // neutral, success, erased, error

  QString m_strModuleCommand;       // "IV" + the module being updated
  bool m_bEraseThenLoad = false;
  QByteArray m_firmwareData;        // the file waiting for its load
  char m_cIndexerSelection = '3';
  AfterDelay m_afterDelay = AfterDelay::Nothing;

  transfer::firmware::ModuleListBuilder m_builder;
  QList<transfer::firmware::ModuleRow> m_rows;
  int m_nNextModule = 1;
  int m_nUpdatingRow = -1;
};
