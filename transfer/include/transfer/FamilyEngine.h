#pragma once
// The parameter and register chains of the QTV and ZRB/YKD engines, one
// implementation for both families: the family gives the job-name prefix,
// the parameters per axis set and when a parameter send sets the busy flag.
//
// Chains (job names with the family's prefix):
//   parameter receive  PAR_RCV_1 {"S"} -> PAR_RCV_2 {1P1R ... nPmR} -> new parameter document
//   parameter send     PAR_SEND_1 {1P1S<v> ...} -> PAR_SEND_2 {"SA"} -> message
//   register receive   REG_RCV {R1R ... R1000R} -> new register document
//   register send      REG_SEND {R1S<v> ... at most R1000S<v>} -> message
// One job is in flight at a time; the next is posted from the reply of the
// previous one. Every end of a chain clears the busy flag. A success message
// comes only when every answer of the chain was acknowledged and the link
// did not fail; a refused command is named instead.

#include "link/JobProtocol.h"
#include "transfer/ChainTables.h"
#include "transfer/EngineServices.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace transfer {

struct FamilyProfile {
  QString prefix;              // "QTV_" or "ZRB_"
  QString firmwareMarker;      // "QTV_FW_LOAD" or "ZRB_FW_LOAD_SYS"
  int parametersPerSet = 0;    // 49 QTV, 45 ZRB/YKD
  // ZRB/YKD sets the busy flag before the parameter file dialog, QTV only
  // once the values are about to go.
  bool busyBeforeParameterSource = false;
};

FamilyProfile QtvProfile();
FamilyProfile ZrbProfile();

// The step handlers a family engine does not share with this class (its
// program and firmware chains).
class FamilySteps {
 public:
  virtual ~FamilySteps() = default;
  virtual void OnProgramReceiveReply(const comlink::JobReply& reply, unsigned char status);
  virtual void OnProgramSendReply(const comlink::JobReply& reply, unsigned char status);
  virtual void OnProgramDeleteReply(const comlink::JobReply& reply, unsigned char status);
  virtual void OnFirmwareReply(const comlink::JobReply& reply, unsigned char status);
  // The reply of a program job in flight when the user ended the transfer
  // (FamilyEngine::Cancel): the chain ends as a cancelled one of the family
  // ends, instead of taking its next step.
  virtual void OnProgramCancelled(const comlink::JobReply& reply);
};

class FamilyEngine {
 public:
  explicit FamilyEngine(FamilyProfile profile);

  // The services of the running program (the main frame exists); until then
  // every operation does nothing.
  void Attach(EngineServices* services) { m_services = services; }
  EngineServices* Services() const { return m_services; }
  const FamilyProfile& Profile() const { return m_profile; }

  void ReceiveParameters();
  void SendParameters();
  void ReceiveRegisters();
  void SendRegisters();

  // A reply of one of the family's jobs: every step whose test matches the
  // job name, in table order; the steps this class does not own go to
  // others.
  void OnJobResult(const comlink::JobReply& reply, unsigned char status, FamilySteps& others);

  void OnParameterReceiveReply(const comlink::JobReply& reply, unsigned char status);
  void OnParameterSendReply(const comlink::JobReply& reply, unsigned char status);
  void OnRegistersReceived(const comlink::JobReply& reply, unsigned char status);
  void OnRegistersSent(const comlink::JobReply& reply, unsigned char status);

  // A job of this engine has been posted and its reply has not come yet.
  bool JobInFlight() const { return m_bJobInFlight; }
  // Its whole name ("QTV_PROG_SEND_3"); empty when none is in flight.
  QString JobInFlightName() const { return m_bJobInFlight ? m_strJobInFlight : QString(); }
  // The reply of the job in flight has come (engines that dispatch their
  // replies themselves). True when the user ended the transfer meanwhile
  // (Cancel): the reply then ends the chain instead of going on with it.
  bool JobAnswered() {
    m_bJobInFlight = false;
    return std::exchange(m_bCancelling, false);
  }
  // The user ends the transfer (quitting during it): the worker stops the
  // job in flight after the command being answered, and its reply ends the
  // chain as a cancelled transfer of the family ends (the write closed, the
  // progress bar gone, the busy flag clear). False when no job is in flight:
  // the chain has nothing on the line to end.
  bool Cancel();
  // Posts a job of the family (the name gets the prefix) and remembers its
  // commands, so that a refusal can name the command. A job the line
  // refuses ends the chain: the user is told, and the engine gets the job's
  // reply as a failed one from the event loop (its chain ends as after a
  // link failure). False then.
  bool PostJob(const QString& step, const QStringList& commands);
  // Where a refused job's failed reply goes: the owning engine's reply
  // handler.
  void OnRefusedPost(std::function<void(const comlink::JobReply&, unsigned char)> sink) {
    m_refusedPostSink = std::move(sink);
  }
  // The refused command of a reply of the job in flight ("" when every
  // answer was acknowledged).
  QString RefusedCommand(const comlink::JobReply& reply) const;
  // Ends a chain: busy flag clear.
  void EndChain();

 private:
  QString jobName(const char* step) const { return m_profile.prefix + QLatin1String(step); }
  bool testLink();
  // The values and set size of a send: the active view of the kind, or a
  // file the user picks; nothing when cancelled or unreadable.
  std::optional<ViewSource> sendSource(DataKind kind);
  // The result of a finished chain: the refusal, or the success text when
  // nothing failed.
  void reportResult(unsigned char status, const QString& refused, unsigned successId);

  // The reply that ends a chain the user cancelled: the parameter and
  // register chains end here, program chains in the family's steps.
  void endCancelled(const comlink::JobReply& reply, FamilySteps& others);

  FamilyProfile m_profile;
  EngineServices* m_services = nullptr;
  bool m_bJobInFlight = false;
  bool m_bCancelling = false;
  QString m_strJobInFlight;
  QStringList m_postedCommands;  // of the job in flight
  QString m_refusedEarlier;      // a refusal in PAR_SEND_1, told after "SA"
  int m_nRegistersAsked = 0;
  int m_nRegistersLeftOut = 0;
  std::function<void(const comlink::JobReply&, unsigned char)> m_refusedPostSink;
};

// The shared done handlers of the register chains, for every engine (the
// WXP engine's text registers included). Each removes the progress display,
// says how the chain went and clears the busy flag. asked is the number of
// registers the job asked for, refused the first refused command ("" when
// none was).
//   received: the values open in a new document of the kind. A receive
//             cut short (time-out, refusal, vanished device) opens nothing
//             and says in one message how many of how many arrived and why,
//             so that a partial list is never taken for the whole.
//   sent:     success only without a refusal or failure; leftOut values
//             beyond register 1000 are counted in a message.
void OnRegistersReceived(EngineServices& services, const comlink::JobReply& reply, unsigned char status,
                         int asked, const QString& refused);
void OnTextRegistersReceived(EngineServices& services, const comlink::JobReply& reply,
                             unsigned char status, int asked, const QString& refused);
void OnRegistersSent(EngineServices& services, unsigned char status, const QString& refused, int leftOut);

// The one message of a register receive cut short, or "" when the reply is
// complete: all asked values answered and accepted.
QString RegisterReceiveCutShortText(const comlink::JobReply& reply, unsigned char status, int asked,
                                    const QString& refused);

// The program send a run's Start or Single step posted, kept by every
// engine from the send's start to its end. Only that send names the
// program the run starts, hands over to the run once the program is on the
// controller, and takes the run with it when it fails or is cancelled; any
// other send, receive or delete is the user's own and leaves a run alone.
class RunSend {
 public:
  // A program send begins: it is the run's when the run posted it.
  void Begin(EngineServices& services) { m_bRunSend = services.execution.IsRunSend(); }
  // A receive or delete begins: never the run's.
  void Clear() { m_bRunSend = false; }
  bool IsRunSend() const { return m_bRunSend; }
  // The name the program goes under; the run starts it by that name.
  void Named(EngineServices& services, const QString& name) {
    if (m_bRunSend) services.execution.SetProgramName(name);
  }
  // The send ended without a program to run (failure, cancel): the run that
  // posted it ends.
  void Failed(EngineServices& services) {
    if (std::exchange(m_bRunSend, false)) services.execution.EndExecution();
  }
  // The send ends with the program on the controller: true when it was the
  // run's and the run still waits for it (the send then closes nothing and
  // says nothing; HandOver tells the run). Either way the send is over.
  bool EndsForWaitingRun(EngineServices& services) {
    return std::exchange(m_bRunSend, false) && services.execution.IsExecutionWaiting();
  }
  // EndsForWaitingRun, then job ("AUSF_START_PROG_SEND",
  // "WXP_AUSF_START_PROG_SEND") to the running program's view; false when
  // the send was no run's or the run went meanwhile.
  bool HandOver(EngineServices& services, const QString& job) {
    return EndsForWaitingRun(services) && services.execution.NotifyExecutionView(job);
  }

 private:
  bool m_bRunSend = false;
};

// "The controller refused the command ..." for a refused command.
void ShowRefusal(const QString& command);

}  // namespace transfer
