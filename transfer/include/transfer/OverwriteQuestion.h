#pragma once
// The controller's overwrite question: an announcement answered "V" (the
// program or file exists), and the controller waits for "J" (overwrite) or
// "N" (keep). No text is taken yet, so a stop of an axis goes out at once
// while the user is asked; a controller may take that stop as the end of the
// question. What follows must not be misread then: the text goes only after
// an "O", so a "J" the controller no longer waited for (answered NAK or
// anything but "O") sends nothing; the announcement goes once more instead,
// and its "V" is answered "J" at once, as the user's Yes stands. A "J" not
// answered "O" the second time is a refusal. Plain logic of the engines.

#include <QString>

#include <utility>

namespace transfer {

class OverwriteQuestion {
 public:
  // The program or file is announced for the first time.
  void Announced() {
    m_confirming = false;
    m_again = false;
  }
  // "J" goes out (the user's Yes, or the Yes that stands).
  void Confirming() { m_confirming = true; }
  // The "J" is in flight (its reply is judged next).
  bool IsConfirming() const { return m_confirming; }
  // The reply of the announcement or of the "J" came: true when the "J"
  // was not answered "O" for the first time, and the announcement is to go
  // once more.
  bool AnnounceAgain(const QString& answer) {
    if (!std::exchange(m_confirming, false) || answer == QLatin1String("O") || m_again) return false;
    m_again = true;
    return true;
  }
  // The announcement went again: its "V" is answered without asking.
  bool YesStands() const { return m_again; }

 private:
  bool m_confirming = false;
  bool m_again = false;
};

}  // namespace transfer
