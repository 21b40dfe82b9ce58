#pragma once
// CDlgInterface: the serial page of the interface settings sheet. The user
// picks the port, its rate and format, the checksum mode and the update
// interval of the polling panels; the extended view reads the rates of the
// controller's own interfaces through the worker and sets them ("Set!").
//
// The sheet's owner fills the public fields before the sheet opens and reads
// them back after OK.

#include "link/JobReplyReceiver.h"
#include "link/SheetPage.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace comlink {

class CComThread;

class CDlgInterface : public CSheetPage, public JobReplyReceiver {
  Q_OBJECT
 public:
  // Control ids (object names).
  enum : int {
    IDC_PORT = 1000, IDC_BAUD = 1001, IDC_DATABITS = 1002, IDC_PARITY = 1003,
    IDC_STOPBITS = 1004, IDC_INTERVAL_SPIN = 1154, IDC_INTERVAL_EDIT = 1155,
    IDC_ADVANCED = 1156, IDC_RATE1 = 1157, IDC_NEWRATE1 = 1158, IDC_SET1 = 1159,
    IDC_SET2 = 1160, IDC_RATE2 = 1161, IDC_NEWRATE2 = 1162, IDC_RATE3 = 1163,
    IDC_NEWRATE3 = 1164, IDC_SET3 = 1165, IDC_CHECKSUM = 1325,
  };

  CDlgInterface(CComThread& comThread, int controllerType, QWidget* parent = nullptr);

  // Fills the controls from the fields and asks the worker for the
  // controller's interface settings.
  void OnInitDialog();
  void OnSetActive() override;
  void OnApply() override;

  void OnInterfaceInfoReply(const QStringList& answers) override;
  void OnJobReply(unsigned char status, const JobReply& reply) override;

  // ---- Fields ----
  QString m_strPortName;
  // On entry the current rate; after OK the whole settings text.
  QString m_strSettings;
  // The controller interface of the last "Set!": "1" or "2".
  QString m_strInterfaceNumber;
  int m_nChecksum = 0;
  int m_nStopBits = 0;  // 0 one, 1 one and a half, 2 two
  int m_nParity = 0;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
  int m_nDataBits = 8;
  int m_nInterval = 500;
  bool m_bExtended = false;

 private:
  void buildControls();
  void fillPortList();
  void selectFormat();
  void setIntervalRange(int baudRate);
  void showInterval(int milliseconds);
  void onBaudChanged();
  void onSetBaud(int interfaceNumber);
  void finishSetBaud(unsigned char status);
  void showExtended(bool shown);
  void closeWorkerPort();

  CComThread& m_comThread;
  int m_nControllerType;
  QComboBox* m_port = nullptr;
  QComboBox* m_baud = nullptr;
  QComboBox* m_dataBits = nullptr;
  QComboBox* m_parity = nullptr;
  QComboBox* m_stopBits = nullptr;
  QComboBox* m_checksum = nullptr;
  QSpinBox* m_intervalSpin = nullptr;
  QLineEdit* m_intervalEdit = nullptr;
  QPushButton* m_advanced = nullptr;
  QGroupBox* m_extended = nullptr;
  QLineEdit* m_rates[3] = {};
  QComboBox* m_newRates[3] = {};
  QPushButton* m_setButtons[3] = {};
  QString m_strPendingRate;
};

}  // namespace comlink
