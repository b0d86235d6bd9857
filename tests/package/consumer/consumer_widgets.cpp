// Shows a value in a TIOEdit made in code and in one made from a Designer form.
#include "ui_ValueForm.h"

#include <ioctrl/IOEdit.h>

#include <QApplication>
#include <iostream>

int main(int argc, char** argv) {
  QApplication Application(argc, argv);
  stelvane::TIOEdit Edit;
  Edit.SetDecimalPlaces(2);
  Edit.SetValue(12.5);

  QWidget Form;
  Ui::ValueForm Ui;
  Ui.setupUi(&Form);
  Ui.Edit->SetValue(0.5);
  std::cout << Edit.EditText() << ' ' << Ui.Edit->EditText() << '\n';
}
