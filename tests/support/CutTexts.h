#pragma once
// Finds what a user cannot read in a shown window: a label, button, check
// box, group box title, tree or list item or window title narrower than its
// text, a window smaller than its minimum size hint or lying outside its
// parent's area.
#include <QString>
#include <QStringList>

class QWidget;

namespace testsupport {

// One line per finding, naming the widget and its text; empty when every
// text shows whole. `window` must be shown (laid out) before.
QStringList CutTexts(const QWidget* window);

}  // namespace testsupport
