#pragma once
// The motion designer's zoom band: a rectangle tracker that stays square
// (its height follows its width, whichever handle moves).

#include "platform/RectTracker.h"

namespace motiondesigner {

class CMyTracker : public platform::RectTracker {
 public:
  CMyTracker() = default;
  void AdjustRect(int handle, platform::TrackRect* rect) override;
};

}  // namespace motiondesigner
