#include "app/PictureMenu.h"

#include <QActionGroup>

namespace stelvane {

namespace {

QAction* addShortcutAction(QMenu& Menu, const QString& Text, const QKeySequence& Keys) {
  QAction* action = Menu.addAction(Text);
  action->setShortcut(Keys);
  action->setShortcutVisibleInContextMenu(true);
  return action;
}

} // namespace

PictureMenu::PictureMenu(QWidget* Parent) : QMenu(Parent) {
  FitToWindow =
      addShortcutAction(*this, QStringLiteral("Fit picture to window"), QKeySequence(Qt::CTRL | Qt::Key_F));
  FitToWindow->setCheckable(true);
  ResetView =
      addShortcutAction(*this, QStringLiteral("Reset zoom and tilt"), QKeySequence(Qt::CTRL | Qt::Key_0));

  GlassesMenu = addMenu(QStringLiteral("Glasses"));
  glassesGroup = new QActionGroup(this);
  glassesGroup->setExclusive(true);
  for (std::size_t i = 0; i < GlassesPairs.size(); ++i) {
    const GlassesPair& pair = GlassesPairs[i];
    QAction* action =
        GlassesMenu->addAction(QString::fromLatin1(pair.Caption.data(), qsizetype(pair.Caption.size())));
    action->setCheckable(true);
    action->setData(int(i));
    action->setChecked(i == 0);
    glassesGroup->addAction(action);
  }

  addSeparator();
  SavePicture =
      addShortcutAction(*this, QStringLiteral("Save Picture As..."), QKeySequence(Qt::CTRL | Qt::Key_S));
  CopyPicture = addShortcutAction(*this, QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
}

void PictureMenu::AddFirst(QAction* Action) {
  QAction* first = actions().value(0);
  insertAction(first, Action);
  insertSeparator(first);
}

const GlassesPair& PictureMenu::Glasses() const {
  const QAction* ticked = glassesGroup->checkedAction();
  return GlassesPairs[ticked ? std::size_t(ticked->data().toInt()) : 0];
}

} // namespace stelvane
