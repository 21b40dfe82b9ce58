#pragma once
// Icons whose pictures are made the first time one is drawn or asked for.
// The main window names far more pictures (tool-bar buttons hidden behind
// the bar's extension button, menu items in closed menus, pictures for a
// display scale of 2) than its first paint shows.

#include <QIcon>
#include <QPixmap>

#include <functional>
#include <utility>
#include <vector>

namespace shell {

// The pictures of one icon, each for the state it shows; a picture's size
// in device pixels tells which requested size it serves best.
using IconPictures = std::vector<std::pair<QPixmap, QIcon::State>>;

// An icon that calls `make` once, when a picture, a size or its nullness is
// first asked for; it then answers like an icon the pictures were added to.
QIcon DeferredIcon(std::function<IconPictures()> make);

}  // namespace shell
