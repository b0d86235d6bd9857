#pragma once

#include <QSpinBox>

#include <optional>
#include <string_view>

namespace stelvane {

// The whole number a spin edit's text stands for: the text, blanks around it aside, as a signed
// decimal number that fits an int; 0 for any other text; nothing for an empty text.
std::optional<int> WholeNumberOfText(std::string_view Text);

// A spin edit that takes any text, as a person may type it: a text that is not a whole number
// counts as 0, and only an empty field keeps the last value.
class WholeNumberSpinBox : public QSpinBox {
  Q_OBJECT

public:
  using QSpinBox::QSpinBox;

protected:
  QValidator::State validate(QString& Text, int& Position) const override;
  int valueFromText(const QString& Text) const override;
};

} // namespace stelvane
