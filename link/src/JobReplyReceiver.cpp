#include "link/JobReplyReceiver.h"

namespace comlink {

// A receiver overrides the replies it asks for; the others are ignored.
void JobReplyReceiver::OnJobReply(unsigned char, const JobReply&) {}
void JobReplyReceiver::OnLongJobReply(unsigned char, const JobReply&) {}
void JobReplyReceiver::OnPortOpened(bool) {}
void JobReplyReceiver::OnSingleCommandReply(unsigned char, const QString&) {}
void JobReplyReceiver::OnInterfaceInfoReply(const QStringList&) {}
void JobReplyReceiver::OnSearchReply(bool, const QStringList&) {}
void JobReplyReceiver::OnAxisInfoReply(unsigned char, const QStringList*) {}
void JobReplyReceiver::OnDelayDone(unsigned) {}

}  // namespace comlink
