#pragma once

#include "scene/Glasses.h"
#include "scene/StereoOptions.h"

#include <string_view>

#include <QMenu>

class QAction;
class QActionGroup;

namespace stelvane {

// The picture's context menu. Its actions carry the window's shortcuts too (each has a modifier,
// since the edit controls take every plain key), so the owner also adds them to the window. The
// choices of glasses, colour, stereo format and anaglyph method are kept between runs: a person's
// glasses and screen do not change from one run to the next.
class PictureMenu : public QMenu {
  Q_OBJECT

public:
  explicit PictureMenu(QWidget* Parent = nullptr);

  // Puts Action at the top of the menu, apart from the picture's own actions.
  void AddFirst(QAction* Action);
  // Puts the actions of inspecting a cloud after the choices of how it is drawn.
  void AddInspection(const QList<QAction*>& Actions);

  // The glasses ticked in the "Glasses" submenu; red/cyan at start.
  const GlassesPair& Glasses() const;
  // The choices ticked in the "Colour", "Stereo", "Point Size" and "Shading" submenus;
  // Automatic colour, the anaglyph, the plus and no shading at the first start.
  ColourMode Colour() const;
  StereoFormat Stereo() const;
  AnaglyphMethod Method() const;
  PointSize Size() const;
  Shading Shade() const;
  double ShadingStrength() const; // "Light", "Medium" (at the first start) or "Strong"
  // Disables the colour modes whose attribute the open cloud lacks, each saying why in its tip
  // and accessible description: Missing gives the reason for a mode, empty where it may be used.
  template <typename Reason> void OfferColours(Reason&& Missing) {
    for (QAction* action : colourActions()) {
      const std::string_view why = Missing(ColourModes[std::size_t(action->data().toInt())].Choice);
      offerColour(action, QString::fromLatin1(why.data(), qsizetype(why.size())));
    }
  }

  QAction* FitToWindow; // checkable, clear at start
  QMenu* GlassesMenu;   // one exclusive, checkable action per pair, in the order of GlassesPairs
  QMenu* ColourMenu;    // one exclusive, checkable action per mode, in the order of ColourModes
  QMenu* StereoMenu;    // the formats (in the order of StereoFormats), then the methods' submenu
  QMenu* MethodMenu;    // "Colour anaglyph": one action per method, in the order of AnaglyphMethods
  QMenu* SizeMenu;      // "Point Size": one action per size, in the order of PointSizes
  QMenu* ShadingMenu;   // "Shading": one action per shading, in the order of Shadings, then strengths
  QAction* FullScreen;  // checkable: the picture alone on the whole screen; F11
  QAction* Rotate;      // checkable: the Rotate box's twin, for a full screen that hides it; Ctrl+R
  QAction* PointLimit;  // "Point Limit...": the most points an open keeps
  QAction* NodeCache;   // "Node Cache...": the memory a COPC file's nodes may keep
  QAction* SavePicture; // "Save Picture As..."
  QAction* CopyPicture; // to the clipboard
  QAction* ResetView;   // zoom 1, tilt 0

  // Every choice action of the four submenus, for the owner to connect.
  QList<QAction*> ChoiceActions() const;

signals:
  // A choice was made; the picture should show it.
  void ChoiceChanged();

private:
  QActionGroup* addChoices(QMenu* Menu, const QString& Key, const QStringList& Captions,
                           const QStringList& Names, int Default = 0);
  QList<QAction*> colourActions() const;
  static void offerColour(QAction* Action, const QString& Missing);
  int ticked(const QActionGroup* Group) const;

  QActionGroup* glassesGroup;
  QActionGroup* colourGroup;
  QActionGroup* stereoGroup;
  QActionGroup* methodGroup;
  QActionGroup* sizeGroup;
  QActionGroup* shadingGroup;
  QActionGroup* strengthGroup;
};

} // namespace stelvane
