/*
 * Walks through a controller's list one entry at a time. Start gives the first request, and each
 * reply passed to OnReply gives a Step with what was learned and, while the walk goes on, the next
 * request. The caller does the posting, and has to call Start before the first reply because it
 * resets the counters.
 */
#include "transfer/ProgramList.h"

namespace transfer {
namespace {

const QString kGetProgName = QStringLiteral("GET_PROGNAME");
const QString kAutoGetCurrent = QStringLiteral("AUTO_GET_AKTUAL");
const QString kAutoSetProgram = QStringLiteral("AUTO_SET_PROG");

}  // namespace

QString ListingStem(int listKind) {
  switch (listKind) {
    case kListRegisters: return QStringLiteral("IR");
    case kListTextRegisters: return QStringLiteral("ITR");
    default: return QStringLiteral("IP");
  }
}

QString ListingCommand(const QString& stem, int number) { return stem + QString::number(number); }

// Entries carry the name in a leading field of 8 or 16 characters; what follows it is cut off.
// Other controller types keep the entry whole.
QString CutEntryName(const QString& entry, int controllerType) {
  switch (controllerType) {
    case comlink::CONTROLLER_ZRB_YKD: return entry.left(8).trimmed();
    case comlink::CONTROLLER_WXP: return entry.left(16).trimmed();
    default: return entry;
  }
}

// Autorun mode lists programs whatever kind was asked for.
ProgramListWalk::ProgramListWalk(int listKind, bool autorunMode)
    : m_stem(ListingStem(autorunMode ? kListPrograms : listKind)), m_bAutorunMode(autorunMode) {}

comlink::JobRequest ProgramListWalk::listing(int number) const {
  return {kGetProgName, ListingCommand(m_stem, number)};
}

comlink::JobRequest ProgramListWalk::Start() {
  // Number 1 is requested by Start itself, or after the autorun reply, so the counter goes on from
  // 2.
  m_nNextNumber = 2;
  m_nEntries = 0;
  if (m_bAutorunMode) return {kAutoGetCurrent, QStringLiteral("IBR")};
  return listing(1);
}

comlink::JobRequest ProgramListWalk::SetAutorun(const QString& name) {
  return {kAutoSetProgram, QStringLiteral("IBS") + name};
}

ProgramListWalk::Step ProgramListWalk::OnReply(unsigned char status, const comlink::JobReply& reply) {
  Step step;
  if (status == comlink::JOB_STATUS_LINK_ERROR) {
    step.linkFailed = true;
    return step;
  }
  const QString job = reply.value(0);
  if (job == kAutoGetCurrent) {
    step.currentAutorun = reply.value(1);
    step.next = listing(1);
  } else if (job == kGetProgName) {
    // A refused number marks the end of the list and is not an error.
    if (status == comlink::JOB_STATUS_NAK) {
      step.listComplete = true;
      return step;
    }
    step.entry = reply.value(1);
    ++m_nEntries;
    // The entry that reaches the limit is still delivered, but no further request follows.
    if (m_nEntries >= kMaxListEntries) {
      step.cutOff = true;
      return step;
    }
    step.next = listing(m_nNextNumber++);
  } else if (job == kAutoSetProgram) {
    step.autorunRefused = status == comlink::JOB_STATUS_NAK;
    step.autorunDone = true;
  }
  return step;
}

}  // namespace transfer
