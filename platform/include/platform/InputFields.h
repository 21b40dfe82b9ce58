#pragma once
// Text fields that hand on exactly what the user typed. Two Qt defaults would
// put on the wire what nobody typed:
// - an editable combo box completes the typed text from its list ("1A100"
//   becomes "1A1000" when that line is in the history) and, on Enter, matches
//   its list without regard to case and replaces the typed text with the match;
// - a field the program focuses keeps its old text unselected, so the next
//   thing typed is appended to it instead of replacing it.
// Every editable combo box and every programmatic focus on a text field goes
// through these functions; the focus a window places on its first field when
// it opens is selected by one filter for the whole application.
//
// A third default changes values the user never touched: the mouse wheel
// passing over a combo box, spin box or slider changes it (and gives it the
// focus), and its owner may send the new value at once. One filter for the
// whole application keeps the wheel to the control that has the focus.

class QComboBox;
class QObject;
class QWidget;

namespace platform {

// Makes the combo box editable with no completer and no insertion of the typed
// text into the list; the list stays what the owner puts in it. Call it after
// any setLineEdit: Qt gives a new edit field a completer of its own.
void MakeEditableCombo(QComboBox* combo);

// Gives the widget the focus with all of its text selected, so typing replaces
// the text: a line edit, an editable combo box's edit field, a spin box. Any
// other widget just gets the focus. Works on a window not yet shown too: the
// selection is in place when the window opens.
void FocusWithTextSelected(QWidget* widget);

// From now on, whenever a window opens (or opens again after the program hid
// it) and its first focus lands on a text field, that field's text is
// selected: the field holds a proposal (a name, a number, the last command)
// that the user either keeps or types over, and typing must replace it, not
// extend it. Qt selects it only when the dialog named its focus field before
// it was shown. Minimising and restoring the window is no new opening: the
// field stays as the user left it. The filter lives as long as owner (the
// application object); a second call while one lives adds nothing.
void SelectTextOfFirstFocus(QObject* owner);

// From now on, the wheel changes a combo box, spin box or slider only while it
// has the focus, so a user scrolling a panel never changes a value that may
// go to the controller at once; over one without the focus the wheel goes on
// to what holds it, so a scroll area still scrolls. Nor does the wheel give
// such a control the focus: a click or Tab does. Scroll bars keep the wheel.
// The filter lives as long as owner; a second call while one lives adds
// nothing.
void WheelOnlyToFocusedControls(QObject* owner);

}  // namespace platform
