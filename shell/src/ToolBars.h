#pragma once
// The main frame's five tool bars: their buttons and pictures.

#include <QString>

#include <vector>

class QIcon;
class QToolBar;
class QWidget;

namespace shell {

// One button: its command, the menu picture it shares (file in the pictures
// folder) or, where there is none, a short text drawn as its picture.
// Command 0 is a separator.
struct ToolButton {
  int commandId;
  const char* bitmap;
  const char* glyph;
};

std::vector<ToolButton> ToolBarButtons(unsigned resourceId);

// A movable tool bar with the buttons of the resource; objectName is the
// resource id, each action's objectName and data its command id.
QToolBar* MakeToolBar(QWidget* parent, unsigned resourceId, const QString& pictureFolder);

// Tool tips (the part after the line feed of the command's string) and
// status prompts of a tool bar's buttons in the current language.
void SetToolBarTexts(QToolBar* bar);

// The address button's picture: the digit released, and pressed.
QIcon AddressIcon(int digit);

}  // namespace shell
