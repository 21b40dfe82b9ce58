/*
 * Keeps the tracked rectangle square by setting its height to its width.
 */
#include "motiondesigner/MyTracker.h"

namespace motiondesigner {

void CMyTracker::AdjustRect(int handle, platform::TrackRect* rect) {
  rect->bottom = rect->top + rect->Width();
  m_rect = *rect;
  RectTracker::AdjustRect(handle, rect);
}

}  // namespace motiondesigner
