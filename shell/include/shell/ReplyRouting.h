#pragma once
// Where the main frame passes a job reply: the timeout message, the frame's
// own jobs (by exact name) and the transfer engines (by the family marker
// anywhere in the job name).

#include "link/JobProtocol.h"

#include <QString>

#include <vector>

namespace shell {

enum class Engine { Qtv, Zrb, Wxp };

// The frame's own jobs.
enum class OwnJob { None, SetTree, GetVersion, FirmwareInfo, CurrentSettings, DeleteRegisters };

// "MAIN_SET_TREE", "MAIN_GETVER", "FW_INFO", "CUR_SETTINGS", "DEL_REG".
OwnJob OwnJobOf(const QString& jobName);

// The message the frame shows for a reply (a string id), or 0 for none. A
// link error shows "Interface TIMEOUT!" once, except for the firmware
// reset, whose controller goes silent on purpose. A serial device that went
// away during the job is told once instead, and a failure on a device gone
// before it is not told again. The register receives report a cut-short
// list themselves, with its reason, in one message. A long answer cut off
// at its overall deadline says so instead of the time-out; one the user's
// stop ended (or kept from beginning) says that the program was not
// received. An answer not waited for because a stop went out first shows
// nothing: nothing failed, and the stop tells what it has to tell.
unsigned LinkFailureMessage(const QString& jobName, unsigned char status, comlink::LinkLoss loss,
                            comlink::AnswerCut cut = comlink::AnswerCut::None);

// The text of that message for the reply: an answer out of step names the
// command it was for (the one after the last answer).
QString LinkFailureText(unsigned message, const comlink::JobReply& reply);

// What the frame says in its status bar when a job of its own or of an
// engine was held back for a stop not confirmed at its address (a string
// id naming what was not done): the link shows the hold's one box, so this
// is a word beside it, never a second box.
unsigned HeldForStopMessage(const QString& jobName);

// The engines a reply goes to, in the order QTV, WXP, ZRB; each marker
// ("QTV_", "WXP_", "ZRB_") is tested on its own.
std::vector<Engine> EnginesFor(const QString& jobName);

}  // namespace shell
