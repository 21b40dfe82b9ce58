#pragma once
// Icons whose pictures are made the first time one is drawn. The main
// window names far more pictures (tool-bar buttons behind the bar's
// extension button, menu items in closed menus, pictures for a display scale
// of 2, the program's icon at every size a desktop may ask for) than its
// first paint shows.

#include <QIcon>
#include <QPixmap>
#include <QSize>

#include <functional>
#include <vector>

namespace shell {

// One picture of an icon: its size in device pixels where known before it
// is made (an empty size: found by making it), the state it shows, and how
// it is made.
struct DeferredPicture {
  QSize size;
  QIcon::State state = QIcon::Off;
  std::function<QPixmap()> make;
};

// An icon that makes each picture when it is first drawn or asked for, and
// otherwise answers like an icon the pictures were added to. A picture of a
// known size counts as there before it is made.
QIcon DeferredIcon(std::vector<DeferredPicture> pictures);

}  // namespace shell
