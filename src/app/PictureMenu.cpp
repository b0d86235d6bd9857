#include "app/PictureMenu.h"

#include "app/AppSettings.h"

#include <QActionGroup>

namespace stelvane {

namespace {

QAction* addShortcutAction(QMenu& Menu, const QString& Text, const QKeySequence& Keys) {
  QAction* action = Menu.addAction(Text);
  action->setShortcut(Keys);
  action->setShortcutVisibleInContextMenu(true);
  return action;
}

QString text(std::string_view Text) {
  return QString::fromLatin1(Text.data(), qsizetype(Text.size()));
}

// The captions and the names (as kept in the settings) of a list of choices.
template <typename List> std::pair<QStringList, QStringList> captionsAndNames(const List& Choices) {
  QStringList captions, names;
  for (const auto& c : Choices) {
    captions << text(c.Caption);
    names << text(c.Name);
  }
  return {captions, names};
}

// How strongly eye-dome lighting darkens a depth step.
constexpr std::array<NamedChoice<double>, 3> ShadingStrengths{{
    {0.5, "light", "Light"},
    {1, "medium", "Medium"},
    {2, "strong", "Strong"},
}};

} // namespace

PictureMenu::PictureMenu(QWidget* Parent) : QMenu(Parent) {
  FitToWindow =
      addShortcutAction(*this, QStringLiteral("Fit picture to window"), QKeySequence(Qt::CTRL | Qt::Key_F));
  FitToWindow->setCheckable(true);
  ResetView =
      addShortcutAction(*this, QStringLiteral("Reset zoom and tilt"), QKeySequence(Qt::CTRL | Qt::Key_0));

  GlassesMenu = addMenu(QStringLiteral("Glasses"));
  const auto glasses = captionsAndNames(GlassesPairs);
  glassesGroup = addChoices(GlassesMenu, QStringLiteral("picture/glasses"), glasses.first, glasses.second);
  ColourMenu = addMenu(QStringLiteral("Colour"));
  ColourMenu->setToolTipsVisible(true); // a disabled mode's tip says why
  const auto colours = captionsAndNames(ColourModes);
  colourGroup = addChoices(ColourMenu, QStringLiteral("picture/colour"), colours.first, colours.second,
                           int(&ChoiceOf(ColourModes, ColourMode::Automatic) - ColourModes.data()));
  StereoMenu = addMenu(QStringLiteral("Stereo"));
  const auto formats = captionsAndNames(StereoFormats);
  stereoGroup = addChoices(StereoMenu, QStringLiteral("picture/stereo"), formats.first, formats.second);
  StereoMenu->addSeparator();
  MethodMenu = StereoMenu->addMenu(QStringLiteral("Colour anaglyph"));
  const auto methods = captionsAndNames(AnaglyphMethods);
  methodGroup = addChoices(MethodMenu, QStringLiteral("picture/anaglyph"), methods.first, methods.second);
  SizeMenu = addMenu(QStringLiteral("Point Size"));
  const auto sizes = captionsAndNames(PointSizes);
  sizeGroup = addChoices(SizeMenu, QStringLiteral("picture/point-size"), sizes.first, sizes.second);
  ShadingMenu = addMenu(QStringLiteral("Shading"));
  const auto shadings = captionsAndNames(Shadings);
  shadingGroup = addChoices(ShadingMenu, QStringLiteral("picture/shading"), shadings.first, shadings.second);
  ShadingMenu->addSeparator();
  const auto strengths = captionsAndNames(ShadingStrengths);
  strengthGroup = addChoices(ShadingMenu, QStringLiteral("picture/shading-strength"), strengths.first,
                             strengths.second, 1);
  FullScreen = addShortcutAction(*this, QStringLiteral("Full Screen"), QKeySequence(Qt::Key_F11));
  FullScreen->setCheckable(true);
  Rotate = addShortcutAction(*this, QStringLiteral("Rotate"), QKeySequence(Qt::CTRL | Qt::Key_R));
  Rotate->setCheckable(true);
  PointLimit = addAction(QStringLiteral("Point Limit..."));
  NodeCache = addAction(QStringLiteral("Node Cache..."));

  addSeparator();
  SavePicture =
      addShortcutAction(*this, QStringLiteral("Save Picture As..."), QKeySequence(Qt::CTRL | Qt::Key_S));
  CopyPicture = addShortcutAction(*this, QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
}

// One exclusive, checkable action per caption; the one whose name the settings keep under Key
// starts ticked (else Default), and a new choice goes back into the settings.
QActionGroup* PictureMenu::addChoices(QMenu* Menu, const QString& Key, const QStringList& Captions,
                                      const QStringList& Names, int Default) {
  auto* group = new QActionGroup(this);
  group->setExclusive(true);
  const qsizetype found = Names.indexOf(StelvaneSettings().value(Key).toString());
  const qsizetype kept = found >= 0 ? found : Default;
  for (qsizetype i = 0; i < Captions.size(); ++i) {
    QAction* action = Menu->addAction(Captions[i]);
    action->setCheckable(true);
    action->setData(int(i));
    action->setChecked(i == kept);
    group->addAction(action);
    connect(action, &QAction::triggered, this, [this, Key, Name = Names[i]] {
      StelvaneSettings().setValue(Key, Name);
      emit ChoiceChanged();
    });
  }
  return group;
}

void PictureMenu::AddFirst(QAction* Action) {
  QAction* first = actions().value(0);
  insertAction(first, Action);
  insertSeparator(first);
}

void PictureMenu::AddInspection(const QList<QAction*>& Actions) {
  QAction* before = PointLimit;
  insertActions(before, Actions);
  insertSeparator(Actions.value(0));
}

int PictureMenu::ticked(const QActionGroup* Group) const {
  const QAction* action = Group->checkedAction();
  return action ? action->data().toInt() : 0;
}

const GlassesPair& PictureMenu::Glasses() const {
  return GlassesPairs[std::size_t(ticked(glassesGroup))];
}
ColourMode PictureMenu::Colour() const {
  return ColourModes[std::size_t(ticked(colourGroup))].Choice;
}
StereoFormat PictureMenu::Stereo() const {
  return StereoFormats[std::size_t(ticked(stereoGroup))].Choice;
}
AnaglyphMethod PictureMenu::Method() const {
  return AnaglyphMethods[std::size_t(ticked(methodGroup))].Choice;
}

PointSize PictureMenu::Size() const {
  return PointSizes[std::size_t(ticked(sizeGroup))].Choice;
}
Shading PictureMenu::Shade() const {
  return Shadings[std::size_t(ticked(shadingGroup))].Choice;
}
double PictureMenu::ShadingStrength() const {
  return ShadingStrengths[std::size_t(ticked(strengthGroup))].Choice;
}

QList<QAction*> PictureMenu::ChoiceActions() const {
  return glassesGroup->actions() + colourGroup->actions() + stereoGroup->actions() + methodGroup->actions() +
         sizeGroup->actions() + shadingGroup->actions() + strengthGroup->actions();
}

QList<QAction*> PictureMenu::colourActions() const {
  return colourGroup->actions();
}

// A mode that cannot be drawn stays ticked if it was (the draw then shows its points plain) but
// cannot be chosen anew.
void PictureMenu::offerColour(QAction* Action, const QString& Missing) {
  Action->setEnabled(Missing.isEmpty());
  Action->setToolTip(Missing.isEmpty() ? Action->text() : Missing);
  Action->setStatusTip(Missing);
  Action->setWhatsThis(Missing);
}

} // namespace stelvane
