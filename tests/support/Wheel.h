#pragma once
// The mouse wheel in tests, as the user turns it.

class QWidget;

namespace testsupport {

// One notch of the wheel, downwards, over the middle of the control. From the
// mouse (fromTheMouse) the wheel arrives spontaneous at the innermost widget
// under the pointer (an editable combo box's or a spin box's edit field) and
// goes up from there until a widget takes it; an event the program sends
// (not fromTheMouse) goes to the control only. True when a widget took it.
bool turnWheelOver(QWidget* control, bool fromTheMouse = true);

}  // namespace testsupport
