// The main window's additions on the picture: its context menu and what the menu's actions do.
#include "app/AppSettings.h"
#include "app/CloudNavigator.h"
#include "app/ErrorDisplay.h"
#include "app/PickController.h"
#include "app/PngFile.h"
#include "app/PointLimitDialog.h"
#include "formats/CopcReader.h"
#include "app/StelvaneMain.h"
#include "scene/ColourChoice.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPushButton>

namespace stelvane {

void TForm1::createPictureMenu() {
  Image1Menu = new PictureMenu(this);
  Image1Gestures = new PictureGestures(*this);
  Navigator = new CloudNavigator(*this);
  Picking = new PickController(*this, Inspector);
  Image1Menu->AddInspection({Picking->ShowInspector, Picking->Measure, Picking->Classes, Picking->HeightRange});
  connect(Image1Gestures, &PictureGestures::Clicked, this, [this](QPoint At) { Picking->ClickAt(At); });
  // The actions live on the window as well, so their shortcuts work wherever the focus is.
  addActions(Image1Menu->actions());
  addActions(Image1Menu->ChoiceActions());
  Image1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Image1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& At) { Image1Menu->popup(Image1->mapToGlobal(At)); });

  connect(Image1Menu->FitToWindow, &QAction::toggled, Image1, &ImageView::SetFitToWindow);
  connect(Image1Menu->ResetView, &QAction::triggered, this, [this] { Image1Gestures->ResetView(); });
  connect(Image1Menu->SavePicture, &QAction::triggered, this,
          [this] { RunHandler([&] { SavePictureAs(); }); });
  connect(Image1Menu->CopyPicture, &QAction::triggered, this, [this] { RunHandler([&] { CopyPicture(); }); });
  connect(Image1Menu->PointLimit, &QAction::triggered, this, [this] { EditPointLimit(); });
  connect(Image1Menu->NodeCache, &QAction::triggered, this, [this] { EditNodeCache(); });
  connect(Image1Menu->FullScreen, &QAction::triggered, this, [this](bool On) { SetFullScreen(On); });
  Image1Menu->Rotate->setChecked(CheckBox1->isChecked());
  connect(Image1Menu->Rotate, &QAction::triggered, CheckBox1, &QCheckBox::setChecked);
  connect(CheckBox1, &QCheckBox::toggled, Image1Menu->Rotate, &QAction::setChecked);
  // A new choice shows at once, also while the scene stands still.
  connect(Image1Menu, &PictureMenu::ChoiceChanged, Button1, &QPushButton::click);
}

void TForm1::offerColours() {
  const CloudPoints* const cloud = Points.Cloud.get();
  Image1Menu->OfferColours(
      [cloud](ColourMode Mode) { return cloud ? MissingFor(Mode, *cloud) : std::string_view{}; });
}

void TForm1::SetSaveDialogRunner(SaveDialogRunner Runner) {
  saveDialogRunner = std::move(Runner);
}

void TForm1::SavePictureAs() {
  QFileDialog& dialog = saveDialog();
  std::optional<QString> fileName;
  if (saveDialogRunner)
    fileName = saveDialogRunner(dialog);
  else if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    fileName = dialog.selectedFiles().constFirst();
  if (fileName) {
    completePicture();
    WritePng(shownPicture(), *fileName);
  }
}

void TForm1::CopyPicture() {
  completePicture();
  QGuiApplication::clipboard()->setImage(shownPicture().convertToFormat(QImage::Format_RGB888));
}

// Before the first hand-off the image shows nothing; the renderer's plain start picture stands in.
QImage TForm1::shownPicture() const {
  return Image1->Picture().isNull() ? PictureImage(Renderer->RedBitmap()) : Image1->Picture();
}

// Window-modal and not waited for, so that the scene goes on turning behind it.
void TForm1::EditPointLimit() {
  auto* dialog = new PointLimitDialog(PointLimitSetting(), this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this, [dialog] { SetPointLimitSetting(dialog->Limit()); });
  dialog->open();
}

void TForm1::EditNodeCache() {
  auto* dialog = new PointLimitDialog(NodeCacheSetting(), this,
                                      PointLimitDialog::NodeCacheTexts(DefaultNodeCacheBytes() >> 20));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this, [dialog] { SetNodeCacheSetting(dialog->Limit()); });
  dialog->open();
}

QFileDialog& TForm1::saveDialog() {
  if (!savePictureDialog) {
    savePictureDialog = new QFileDialog(this, QStringLiteral("Save Picture As"));
    savePictureDialog->setNameFilter(QStringLiteral("PNG pictures (*.png)"));
    savePictureDialog->setDefaultSuffix(QStringLiteral("png"));
    savePictureDialog->setFileMode(QFileDialog::AnyFile);
    savePictureDialog->setAcceptMode(QFileDialog::AcceptSave);
    savePictureDialog->selectFile(QStringLiteral("stelvane.png"));
  }
  return *savePictureDialog;
}

} // namespace stelvane
