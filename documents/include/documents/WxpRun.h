#pragma once
// Running and debugging a WXP program from its code editor: preparing the
// run (the full text kept, the comment-free text shown read-only with its
// markers), Start, Pause, Stop, Single step, breakpoints by character
// position, the current and error lines, and the values of hovered words.
// A chain of jobs whose job name is its state. The editor is reached
// through WxpRunEditor, everything else through RunServices.

#include "documents/RunChain.h"
#include "link/JobProtocol.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace documents {

// The code editor as the run sees it. Lines count from 0; positions are
// byte positions of the 8-bit text.
class WxpRunEditor {
 public:
  virtual ~WxpRunEditor() = default;
  virtual void ConvertLineEndsToCrLf() = 0;
  virtual QList<int> MarkedLines(int marker) const = 0;
  virtual QByteArray Text() const = 0;
  // The text without comments (what the engine sends).
  virtual QByteArray ProgramText() const = 0;
  // Replaces the whole text, the first visible line kept; markers go.
  virtual void ReplaceText(const QByteArray& text) = 0;
  virtual void AddMarkers(const QList<int>& lines, int marker) = 0;
  virtual void RemoveMarkers(int marker) = 0;
  // The marker on this line only.
  virtual void MoveMarker(int line, int marker) = 0;
  virtual void SetReadOnly(bool readOnly) = 0;
  virtual void CollapseSelection() = 0;
  // Selects from..to and scrolls the line into view.
  virtual void SelectStatement(long from, long to, int line) = 0;
  virtual void RefreshVarWatch() = 0;
  virtual void ShowCallTip(const QString& text, long position) = 0;
};

class WxpRunChain : public RunChain {
 public:
  WxpRunChain(RunServices& services, WxpRunEditor& editor);

  void OnExecStart() override;
  void OnExecSingleStep() override;
  void OnExecPause() override;
  void OnExecStop() override;
  void OnRemoveBreakpoints() override;
  bool CanSave() const;
  // The editor shows the comment-free text of a run; m_strRunText holds
  // the full one.
  bool ShowsRunText() const { return m_bRunTextShown; }

  // A breakpoint marker was toggled on a line by a margin click.
  void OnBreakpointToggled(int line, bool set);
  // UM_FRAME_CLOSING: a run of this editor stops (its full text back)
  // before the frame asks whether to save.
  void OnFrameClosing();
  void OnJobReply(unsigned char status, const comlink::JobReply& reply);

  // Values on hover: asks the controller for the hovered word while a run
  // is prepared or under way.
  void RequestDwellValue(const QString& word, long position);
  void OnShowHex() { m_bShowHex = !m_bShowHex; }

  QByteArray m_strRunText;
  QList<int> m_anBreakpoints;
  QList<int> m_anBookmarks;
  int m_nErrorLine = -1;
  bool m_bErrorSeen = false;
  long m_nDwellPos = 0;
  QString m_strDwellWord;
  bool m_bShowHex = false;

 private:
  // How a run ends: Execute > Stop (and the ends of the chain), the frame
  // going (a stop that survives the program's end), or withdrawn during its
  // own program send (nothing to stop on the controller).
  enum class StopKind { Commanded, Closing, Withdrawn };
  void stopRun(StopKind kind);
  void withdrawRun() override;
  void prepareRun();
  void restoreText();
  void sendBreakpoints(const QString& jobName);
  void sendHeldBreakpoints() override;
  void requestPosition(bool halt);
  void onStep(const QString& job, const comlink::JobReply& reply) override;
  void onSendProgram();
  void onPoll(const comlink::JobReply& reply) override;
  void showPosition(const comlink::JobReply& reply, bool error);
  void showDwellValue(unsigned char status, const comlink::JobReply& reply);

  WxpRunEditor& m_editor;
  // The comment-free text is shown (and the full one kept in m_strRunText).
  bool m_bRunTextShown = false;
  // Hover requests posted and answered: only the newest one's answer shows.
  quint64 m_nDwellAsked = 0;
  quint64 m_nDwellAnswered = 0;
};

}  // namespace documents
