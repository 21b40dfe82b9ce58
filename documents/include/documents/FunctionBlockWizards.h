#pragma once
// The function-block wizards of the WXP editor: four modal dialogs
// (positioning, reference run, parameter, register) and two sheets of two
// pages (linear and circular interpolation; digital and analog input
// conditions). Each dialog or page fills the input record of its text
// generator (FunctionBlocks.h) from its controls and applies the enable
// rules; OK leaves the 8-bit text in m_strResult. Only the linear page talks
// to the controller: it takes the axes' current positions over with the job
// "FBINT_GETPOS".

#include "documents/FunctionBlocks.h"
#include "link/JobReplyReceiver.h"
#include "link/SheetPage.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class CFloatEdit;
class CDisplayView;
class CWXPEditorView;

namespace comlink {
class CComThread;
}

class CFBPositionieren : public QDialog {
  Q_OBJECT
 public:
  static constexpr int IDD = 226;
  explicit CFBPositionieren(QWidget* parent = nullptr);

  documents::fb::PositioningInput Input() const;
  void accept() override;

  QComboBox* m_cbCommand = nullptr;
  QCheckBox* m_chkWait = nullptr;
  QLineEdit* m_edModule = nullptr;
  QComboBox* m_cbAxis = nullptr;
  QCheckBox* m_chkChangeParameters = nullptr;
  QLineEdit* m_edVelocity = nullptr;
  QLineEdit* m_edRamp = nullptr;
  CFloatEdit* m_edPosition = nullptr;
  QByteArray m_strResult;

 private:
  void OnChangeParameters();
  void OnCommandChanged();
};

class CFBReferenz : public QDialog {
  Q_OBJECT
 public:
  static constexpr int IDD = 228;
  explicit CFBReferenz(QWidget* parent = nullptr);

  documents::fb::ReferenceInput Input() const;
  void accept() override;

  QComboBox* m_cbCommand = nullptr;
  QCheckBox* m_chkWait = nullptr;
  QLineEdit* m_edModule = nullptr;
  QComboBox* m_cbAxis = nullptr;
  QCheckBox* m_chkChangeParameters = nullptr;
  QLineEdit* m_edMaxFrequency = nullptr;
  QLineEdit* m_edMinFrequency = nullptr;
  QLineEdit* m_edRamp = nullptr;
  QCheckBox* m_chkChangeOffset = nullptr;
  CFloatEdit* m_edOffsetPlus = nullptr;
  CFloatEdit* m_edOffsetMinus = nullptr;
  QByteArray m_strResult;

 private:
  void OnChangeParameters();
  void OnChangeOffset();
};

// Reads the WXP parameter-name file of the interface language when it is
// made. Without the file it says so (string 10047) and OK stays disabled.
class CFBParameter : public QDialog {
  Q_OBJECT
 public:
  static constexpr int IDD = 232;
  explicit CFBParameter(QWidget* parent = nullptr);

  bool NamesRead() const { return m_bNamesRead; }
  documents::fb::ParameterInput Input() const;
  void accept() override;

  QComboBox* m_cbNumber = nullptr;
  CFloatEdit* m_edValue = nullptr;
  QLineEdit* m_edModule = nullptr;
  QComboBox* m_cbAxis = nullptr;
  QLabel* m_stHelpTitle = nullptr;
  QPlainTextEdit* m_edHelp = nullptr;
  QPushButton* m_btnOk = nullptr;
  QByteArray m_strResult;

 private:
  void OnNumberChanged(int index);

  documents::fb::WizardParameterNames m_names;
  bool m_bNamesRead = false;
};

class CFBRegister : public QDialog {
  Q_OBJECT
 public:
  static constexpr int IDD = 233;
  explicit CFBRegister(QWidget* parent = nullptr);

  documents::fb::RegisterInput Input() const;
  void accept() override;
  bool ArithmeticShown() const;

  QLineEdit* m_edNumber = nullptr;
  CFloatEdit* m_edValue = nullptr;
  QComboBox* m_cbFunction = nullptr;
  QRadioButton* m_rbAssign = nullptr;
  QRadioButton* m_rbArithmetic = nullptr;
  QRadioButton* m_rbValue = nullptr;
  QRadioButton* m_rbRegister = nullptr;
  QByteArray m_strResult;

 private:
  void FillFunctions();
  void UpdateValueField();
};

// A sheet of wizard pages with OK and Cancel and no Apply: showing a page
// activates it; OK applies every page that was shown.
class CFBSheet : public QDialog {
  Q_OBJECT
 public:
  CFBSheet(const QString& caption, QWidget* parent = nullptr);

  // Takes the page (the sheet becomes its parent).
  void AddPage(comlink::CSheetPage* page, const QString& title);
  void accept() override;

  QTabWidget* m_pTabs = nullptr;

 private:
  void Activate(int index);

  QList<comlink::CSheetPage*> m_pages;
  QList<comlink::CSheetPage*> m_shown;
};

// Where a wizard page sends its job: the application's worker unless a test
// gives another. The page is the reply target.
using WizardJobPoster = std::function<void(comlink::ReplyTarget, std::unique_ptr<comlink::JobRequest>)>;

class CFBInterpolation : public comlink::CSheetPage, public comlink::JobReplyReceiver {
  Q_OBJECT
 public:
  static constexpr int IDD = 230;
  explicit CFBInterpolation(CWXPEditorView* view, QWidget* parent = nullptr);

  void OnSetActive() override;
  void OnApply() override;
  void OnJobReply(unsigned char status, const comlink::JobReply& reply) override;

  documents::fb::LinearInput Input() const;
  void SetJobPoster(WizardJobPoster poster) { m_poster = std::move(poster); }
  // Posts "FBINT_GETPOS" for the start (true) or end fields, unless a
  // take-over is already on the wire.
  void TakeOverPositions(bool startFields);
  bool RequestPending() const { return m_bRequestPending; }

  QLineEdit* m_edModule = nullptr;
  QCheckBox* m_chkWait = nullptr;
  QCheckBox* m_chkChange = nullptr;
  QPushButton* m_btnTakeStart = nullptr;
  QPushButton* m_btnTakeEnd = nullptr;
  std::array<QCheckBox*, documents::fb::kAxes> m_chkAxis{};
  std::array<CFloatEdit*, documents::fb::kAxes> m_edStart{};
  std::array<CFloatEdit*, documents::fb::kAxes> m_edEnd{};
  QByteArray m_strResult;

 private:
  void OnAxisClicked(int axis);
  void UpdateFields();

  QPointer<CWXPEditorView> m_pView;
  WizardJobPoster m_poster;
  bool m_bStartRequested = false;
  bool m_bRequestPending = false;
};

class CFBIntCircular : public comlink::CSheetPage {
  Q_OBJECT
 public:
  static constexpr int IDD = 231;
  explicit CFBIntCircular(CWXPEditorView* view, QWidget* parent = nullptr);

  void OnSetActive() override;
  void OnApply() override;

  documents::fb::CircularInput Input() const;

  QLineEdit* m_edModule = nullptr;
  QCheckBox* m_chkWait = nullptr;
  std::array<QCheckBox*, documents::fb::kAxes> m_chkAxis{};
  CFloatEdit* m_edRadius = nullptr;
  CFloatEdit* m_edStartAngle = nullptr;
  CFloatEdit* m_edSweepAngle = nullptr;
  QRadioButton* m_rbClockwise = nullptr;
  QRadioButton* m_rbCounterClockwise = nullptr;
  CDisplayView* m_wndPreview = nullptr;
  QByteArray m_strResult;

 private:
  void OnAxisClicked(int axis);
  void OnStartAngleChanged();
  void OnSweepAngleChanged();
  void OnDirectionChanged();

  QPointer<CWXPEditorView> m_pView;
};

class CFBDigitalIn : public comlink::CSheetPage {
  Q_OBJECT
 public:
  static constexpr int IDD = 235;
  explicit CFBDigitalIn(CWXPEditorView* view, QWidget* parent = nullptr);

  void OnSetActive() override;
  void OnApply() override;

  void OnAdd();
  documents::fb::Frame ChosenFrame() const;

  QComboBox* m_cbFunction = nullptr;
  QLineEdit* m_edModule = nullptr;
  QComboBox* m_cbInput = nullptr;
  QRadioButton* m_rbOn = nullptr;
  QRadioButton* m_rbOff = nullptr;
  std::array<QRadioButton*, 4> m_rbFrame{};  // if, while, do...while, command only
  QPushButton* m_btnAdd = nullptr;
  QPlainTextEdit* m_edCondition = nullptr;
  QByteArray m_strResult;

 private:
  void OnFunctionChanged();
  void Rebuild();

  QPointer<CWXPEditorView> m_pView;
  QString m_strCondition;
};

class CFBAnalogIn : public comlink::CSheetPage {
  Q_OBJECT
 public:
  static constexpr int IDD = 234;
  explicit CFBAnalogIn(CWXPEditorView* view, QWidget* parent = nullptr);

  void OnSetActive() override;
  void OnApply() override;

  documents::fb::AnalogInput Input() const;

  QComboBox* m_cbFunction = nullptr;
  QLineEdit* m_edModule = nullptr;
  QComboBox* m_cbInput = nullptr;
  CFloatEdit* m_edValue = nullptr;
  QRadioButton* m_rbValue = nullptr;
  QRadioButton* m_rbRegister = nullptr;
  QByteArray m_strResult;

 private:
  void OnFunctionChanged();

  QPointer<CWXPEditorView> m_pView;
};
