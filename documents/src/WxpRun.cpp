#include "documents/WxpRun.h"

#include "RunTexts.h"
#include "documents/CodeEditor.h"
#include "documents/RunRules.h"
#include "platform/Codec.h"
#include "platform/StringTable.h"
#include "platform/UserDialogs.h"

namespace documents {
namespace {

using namespace runtexts;

const QString kStart1 = QStringLiteral("WXP_AUSF_START_1");
const QString kStart2 = QStringLiteral("WXP_AUSF_START_2");
const QString kProgSend = QStringLiteral("WXP_AUSF_START_PROG_SEND");
const QString kBp = QStringLiteral("WXP_AUSF_BP");
const QString kSingleBp = QStringLiteral("WXP_AUSF_SINGLE_BP");
const QString kStartTimer = QStringLiteral("WXP_AUSF_START_TIMER");
const QString kSingleStart = QStringLiteral("WXP_AUSF_SINGLE_START");
const QString kSingle1 = QStringLiteral("WXP_AUSF_SINGLE_1");
const QString kSingleEnd = QStringLiteral("WXP_AUSF_SINGLE_END");
const QString kShpos1 = QStringLiteral("WXP_AUSF_SHPOS_1");
const QString kShposEnd = QStringLiteral("WXP_AUSF_SHPOS_END");
const QString kShpos2 = QStringLiteral("WXP_AUSF_SHPOS_2");
const QString kShposErr = QStringLiteral("WXP_AUSF_SHPOS_ERR");
const QString kStop = QStringLiteral("WXP_AUSF_STOP");
const QString kBpMargin = QStringLiteral("WXP_AUSF_BP_MARGIN");
const QString kClearBp = QStringLiteral("WXP_AUSF_CLEAR_BP");
const QString kDestroy = QStringLiteral("DESTROY");
const QString kShowValue = QStringLiteral("WXP_AUSF_SHOW_DBGVAL");

constexpr int kStepStartWaitMs = 200;
constexpr int kRunsBit = 0x01;
constexpr int kErrorBit = 0x10;

// Jobs whose replies nothing waits for.
bool isUnattended(const QString& job) {
  return job == kStop || job == kDestroy || job == kBpMargin || job == kClearBp || job == kSingleEnd;
}

// Replies that belong to a run under way; once it has stopped they are late.
bool needsRun(const QString& job) {
  return job == kBp || job == kSingleBp || job == kStartTimer || job == kShpos1 || job == kShposEnd ||
         job == kShpos2 || job == kShposErr;
}

}  // namespace

WxpRunChain::WxpRunChain(RunServices& services, WxpRunEditor& editor)
    : RunChain(services, {kStartTimer, QStringLiteral("ST"), QStringLiteral("SWR")}, kClearBp), m_editor(editor) {}

// ---------------------------------------------------------------------------
// Commands

bool WxpRunChain::CanSave() const { return !m_services.Flags().running; }

void WxpRunChain::OnExecStart() {
  if (refusedWhileTransferRuns()) return;
  m_services.Flags().paused = false;
  OnJobReply(comlink::JOB_STATUS_NONE, comlink::JobReply{kStart1});
}

void WxpRunChain::OnExecSingleStep() {
  if (refusedWhileTransferRuns()) return;
  ExecFlags flags = m_services.Flags();
  if (flags.mode == 0) flags.mode = 1;
  m_editor.RemoveMarkers(MARKER_CURRENT_LINE);
  OnJobReply(comlink::JOB_STATUS_NONE, comlink::JobReply{kSingleStart});
}

void WxpRunChain::OnExecPause() {
  m_services.BringRunToFront();
  requestPosition(true);
}

// The halt state is asked first (a halted program is not halted again: its
// "SWA" would run a step); during a transfer both it and the halt go out at
// once, as a stop does.
void WxpRunChain::requestPosition(bool halt) {
  if (!halt) {
    post({kShposErr, QStringLiteral("INPR")});
    return;
  }
  ExecFlags flags = m_services.Flags();
  flags.paused = true;
  flags.mode = 1;
  postHalt({kShpos1, QStringLiteral("SWR")});
}

void WxpRunChain::OnExecStop() { stopRun(StopKind::Commanded); }

void WxpRunChain::withdrawRun() { stopRun(StopKind::Withdrawn); }

void WxpRunChain::stopRun(StopKind kind) {
  const bool sendUnderWay = ownSendUnderWay();
  restoreText();
  clearRunState();
  if (m_nErrorLine != -1) {
    m_editor.AddMarkers({m_nErrorLine}, MARKER_ERROR_LINE);
    m_nErrorLine = -1;
  }
  m_editor.RemoveMarkers(MARKER_CURRENT_LINE);
  // After a time-out the stop job would only fail once more; a run
  // withdrawn during its own send has nothing on the controller to stop.
  if (m_services.LinkTimedOut() || kind == StopKind::Withdrawn) return;
  if (kind == StopKind::Commanded) {
    postRunStop(kStop);
    return;
  }
  // The frame closing (the program may end right after) stops the program
  // with a stop that reaches the wire before the line closes; while the
  // run's own send is under way nothing of it runs yet, and the send ends
  // as a plain one.
  if (!sendUnderWay)
    postStop({kStop, QStringLiteral("QPE"), QStringLiteral("SWBC"), QStringLiteral("SWE"), QStringLiteral("IFL")});
}

void WxpRunChain::restoreText() {
  m_editor.SetReadOnly(false);
  if (!m_bRunTextShown) return;  // nothing was swapped: the editor holds the full text
  m_editor.ReplaceText(m_strRunText);
  m_editor.AddMarkers(m_anBreakpoints, MARKER_BREAKPOINT);
  m_editor.AddMarkers(m_anBookmarks, MARKER_BOOKMARK);
  m_bRunTextShown = false;
}

void WxpRunChain::OnRemoveBreakpoints() {
  postClearBreakpoints();
  m_editor.RemoveMarkers(MARKER_BREAKPOINT);
  m_anBreakpoints.clear();
}

void WxpRunChain::OnBreakpointToggled(int line, bool set) {
  if (!m_services.Flags().running) return;
  if (set) m_anBreakpoints.append(line);
  else m_anBreakpoints.removeOne(line);
  if (!holdBreakpointChange()) sendBreakpoints(kBpMargin);
}

void WxpRunChain::sendHeldBreakpoints() { sendBreakpoints(kBpMargin); }

void WxpRunChain::OnFrameClosing() {
  if (m_services.Flags().running && m_services.OwnsRun()) stopRun(StopKind::Closing);
}

// ---------------------------------------------------------------------------
// Preparing and sending

// The full text is kept; the editor shows the comment-free text that is
// sent, read-only from here on, so nothing typed during the send is lost
// when the stop puts the full text back.
void WxpRunChain::prepareRun() {
  // A run that ended without a stop (its state cleared elsewhere) still
  // shows the comment-free text: the full text comes back first, so it is
  // never taken for the full one.
  if (m_bRunTextShown) restoreText();
  m_editor.ConvertLineEndsToCrLf();
  m_anBreakpoints = m_editor.MarkedLines(MARKER_BREAKPOINT);
  m_anBookmarks = m_editor.MarkedLines(MARKER_BOOKMARK);
  m_strRunText = m_editor.Text();
  m_editor.ReplaceText(m_editor.ProgramText());
  m_editor.AddMarkers(m_anBreakpoints, MARKER_BREAKPOINT);
  m_editor.AddMarkers(m_anBookmarks, MARKER_BOOKMARK);
  m_bRunTextShown = true;
  m_editor.SetReadOnly(true);
  m_services.Flags().running = true;
}

void WxpRunChain::onSendProgram() {
  m_services.Flags().running = true;
  m_services.ClaimRun();
  // A send refused (the link is closed) leaves no run behind.
  if (m_services.SendProgram()) return;
  restoreText();
  clearRunState();
}

void WxpRunChain::sendBreakpoints(const QString& jobName) {
  if (!m_services.OwnsRun() || !m_services.Flags().running) return;
  post(QStringList{jobName} + WxpBreakpointCommands(m_editor.Text(), m_editor.MarkedLines(MARKER_BREAKPOINT)));
}

// ---------------------------------------------------------------------------
// Replies

void WxpRunChain::OnJobReply(unsigned char status, const comlink::JobReply& reply) {
  const QString job = reply.value(0);
  if (isUnattended(job)) return;
  if (job == kShowValue) ++m_nDwellAnswered;
  if (HandledBeforeSteps(status, reply, needsRun(job) || job == kShowValue)) return;
  if (job == kShowValue) {
    showDwellValue(status, reply);
    return;
  }
  RunStep(job, reply);
}

void WxpRunChain::onStep(const QString& job, const comlink::JobReply& reply) {
  ExecFlags flags = m_services.Flags();
  if (job == kStart1) {
    if (flags.running) {
      flags.mode = 2;
      m_editor.RemoveMarkers(MARKER_CURRENT_LINE);
      m_editor.CollapseSelection();
      post({kStartTimer, QStringLiteral("SWE")});
    } else {
      m_editor.ConvertLineEndsToCrLf();
      if (!flags.paused) prepareRun();
      post({kStart2, QStringLiteral("QPE")});
    }
  } else if (job == kSingleStart) {
    if (flags.running || flags.paused) {
      m_bHaltShown = false;
      post({kSingleEnd, QStringLiteral("SWA")});
    } else {
      prepareRun();
      post({kSingle1, QStringLiteral("QPE")});
    }
  } else if (job == kStart2 || job == kSingle1) {
    onSendProgram();
  } else if (job == kProgSend) {
    if (!flags.running) {
      OnExecStop();
      return;
    }
    programSent();
    sendBreakpoints(flags.mode == 0 ? kBp : kSingleBp);
  } else if (job == kBp || job == kSingleBp) {
    m_editor.SetReadOnly(true);
    const bool single = job == kSingleBp;
    QStringList start{kStartTimer, QStringLiteral("STC"), QStringLiteral("IFR"),
                      (single ? QStringLiteral("UP") : QStringLiteral("QP")) + m_services.ProgramName() +
                          QStringLiteral(" A")};
    // The empty fourth command makes the single-step start's reply five long.
    if (single) start << QString();
    post(start);
  } else if (job == kStartTimer) {
    if (reply.size() == 5) {
      // The controller needs a moment before the first step's position.
      m_services.SingleShot(kStepStartWaitMs, [this] {
        if (m_services.Flags().running) requestPosition(true);
      });
    }
    if (flags.mode == 2) flags.mode = 0;
    m_services.SetPollTimer();
  } else if (job == kShpos1) {
    if (reply.value(1) == QStringLiteral("0")) postHalt({kShposEnd, QStringLiteral("SWA")});
    else post({kShpos2, QStringLiteral("IPPR")});
  } else if (job == kShposEnd) {
    post({kShpos2, QStringLiteral("IPPR")});
  } else if (job == kShpos2 || job == kShposErr) {
    showPosition(reply, job == kShposErr);
  }
}

void WxpRunChain::onPoll(const comlink::JobReply& reply) {
  ExecFlags flags = m_services.Flags();
  const std::optional<int> status = firstAnswerRefused(reply) ? std::nullopt : WxpStatusWord(reply.value(1));
  if (!status) {
    stopWithMessage(platform::LoadResString(IDS_STATUS_UNREADABLE));
    return;
  }
  if (const QString refused = refusedCommand(reply); !refused.isEmpty()) {
    stopWithMessage(platform::LoadResString(IDS_COMMAND_REFUSED).arg(refused));
    return;
  }
  if ((*status & (kRunsBit | kErrorBit)) == kRunsBit) {
    if (reply.value(2) == QStringLiteral("2")) {
      if (flags.mode == 0 || !m_bHaltShown) OnExecPause();
      m_bHaltShown = true;
    }
  } else if (*status & kErrorBit) {
    m_bErrorSeen = true;
    requestPosition(false);
    return;
  } else {
    OnExecStop();
    return;
  }
  if (flags.mode == 2) flags.mode = 0;
  m_services.SetPollTimer();
}

void WxpRunChain::showPosition(const comlink::JobReply& reply, bool error) {
  // A position outside the shown text shows nothing.
  const std::optional<WxpStatement> statement = WxpStatementAt(m_editor.Text(), reply.value(1));
  if (statement && m_services.Flags().running) {
    m_editor.SelectStatement(statement->from, statement->to, statement->line);
    if (!error) m_editor.MoveMarker(statement->line, MARKER_CURRENT_LINE);
    m_editor.RefreshVarWatch();
  }
  if (!error) return;
  if (statement) {
    m_nErrorLine = statement->line;
    m_editor.MoveMarker(statement->line, MARKER_ERROR_LINE);
  }
  const QString text = statement ? platform::fromCp1252(statement->text) : QString();
  m_services.Report(platform::LoadResString(IDS_PROGRAMMING_ERROR) + QStringLiteral(": ") + text,
                    platform::MB_ICONERROR);
  OnExecStop();
}

// ---------------------------------------------------------------------------
// Values on hover

void WxpRunChain::RequestDwellValue(const QString& word, long position) {
  // Nothing to read before the program is on the controller; and a read
  // never goes in the middle of a transfer.
  if (!m_services.Flags().running || holdsRunJobs()) return;
  const std::optional<DwellRequest> request = DwellRequestFor(word);
  if (!request) return;
  m_strDwellWord = request->name;
  m_nDwellPos = position;
  ++m_nDwellAsked;
  post({kShowValue, request->command});
}

void WxpRunChain::showDwellValue(unsigned char status, const comlink::JobReply& reply) {
  // Replies come in the order asked: an answer to an older request is stale.
  if (m_nDwellAnswered != m_nDwellAsked) return;
  if (status == comlink::JOB_STATUS_NAK || reply.FirstRefusedAnswer() >= 0) return;
  m_editor.ShowCallTip(m_strDwellWord + QStringLiteral(" = ") + DwellValueText(reply.value(1), m_bShowHex),
                       m_nDwellPos);
}

}  // namespace documents
