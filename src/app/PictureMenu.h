#pragma once

#include "scene/Glasses.h"

#include <QMenu>

class QAction;
class QActionGroup;

namespace stelvane {

// The picture's context menu. Its actions carry the window's shortcuts too (each has a modifier,
// since the edit controls take every plain key), so the owner also adds them to the window.
class PictureMenu : public QMenu {
  Q_OBJECT

public:
  explicit PictureMenu(QWidget* Parent = nullptr);

  // Puts Action at the top of the menu, apart from the picture's own actions.
  void AddFirst(QAction* Action);

  // The glasses ticked in the "Glasses" submenu; red/cyan at start.
  const GlassesPair& Glasses() const;

  QAction* FitToWindow; // checkable, clear at start
  QMenu* GlassesMenu;   // one exclusive, checkable action per pair, in the order of GlassesPairs
  QAction* SavePicture; // "Save Picture As..."
  QAction* CopyPicture; // to the clipboard
  QAction* ResetView;   // zoom 1, tilt 0

private:
  QActionGroup* glassesGroup;
};

} // namespace stelvane
