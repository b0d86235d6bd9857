#pragma once

// GLUE: stands in for the numeric edit control until its branch lands; deleted then.
#include <QLineEdit>

namespace stelvane {

class TIOEdit : public QLineEdit {
public:
  explicit TIOEdit(QWidget* Parent) : QLineEdit(Parent) {}
  double Value() const { return text().toDouble(); }
  void SetValue(double V) { setText(QString::number(V)); }
};

} // namespace stelvane
