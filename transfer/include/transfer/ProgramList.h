#pragma once
// The controller program list as plain logic: the listing walk ("IP1",
// "IP2", ... until NAK; "IR" registers, "ITR" text registers), the autorun
// jobs ("IBR", "IBS" + name) and how a chosen entry is cut by family.
// CDlgRecProgram is a thin window over it.

#include "link/JobProtocol.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace transfer {

// A controller that never answers NAK does not keep the list growing.
inline constexpr int kMaxListEntries = 1000;

// List kinds of the dialog.
inline constexpr int kListPrograms = 0;
inline constexpr int kListRegisters = 1;
inline constexpr int kListTextRegisters = 2;

// The listing command's stem: "IP", "IR" or "ITR" ("IP" for other kinds).
QString ListingStem(int listKind);
// stem + number, "%s%d".
QString ListingCommand(const QString& stem, int number);
// A selected entry as the caller gets it: ZRB/YKD keeps the first 8
// characters, WXP the first 16, each stripped of blanks at both ends; QTV
// (and any other family) keeps the whole text.
QString CutEntryName(const QString& entry, int controllerType);

// The job chain of the dialog: one job in flight at a time.
class ProgramListWalk {
 public:
  ProgramListWalk(int listKind, bool autorunMode);

  // What a reply asks of the dialog.
  struct Step {
    std::optional<comlink::JobRequest> next;  // the job to post next
    std::optional<QString> entry;             // an entry for the lists
    std::optional<QString> currentAutorun;    // the answer to "IBR"
    bool linkFailed = false;                  // "Interface TIMEOUT!", end as Cancel
    bool listComplete = false;                // NAK: nothing more to list
    bool cutOff = false;                      // the entry limit was reached
    bool autorunRefused = false;              // "IBS" answered NAK: warn
    bool autorunDone = false;                 // the "IBS" reply came: end as OK
  };

  // The first job: "IBR" in autorun mode, else the stem with 1.
  comlink::JobRequest Start();
  Step OnReply(unsigned char status, const comlink::JobReply& reply);
  // The job that makes name the autorun program.
  static comlink::JobRequest SetAutorun(const QString& name);

  const QString& Stem() const { return m_stem; }
  int NextNumber() const { return m_nNextNumber; }
  int Entries() const { return m_nEntries; }

 private:
  comlink::JobRequest listing(int number) const;

  QString m_stem;
  bool m_bAutorunMode;
  int m_nNextNumber = 2;
  int m_nEntries = 0;
};

}  // namespace transfer
