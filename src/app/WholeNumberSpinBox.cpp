/*
 * Both overrides lean on one parser, so what a field accepts and the value it yields follow the
 * same rules.
 */
#include "app/WholeNumberSpinBox.h"

#include <charconv>

namespace stelvane {

std::optional<int> WholeNumberOfText(std::string_view Text) {
  const auto first = Text.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return std::nullopt;
  Text = Text.substr(first, Text.find_last_not_of(' ') - first + 1);
  if (!Text.empty() && Text.front() == '+')
    Text.remove_prefix(1);
  int value = 0;
  // from_chars takes a minus but no plus, hence the stripping above. It stops at the first foreign
  // character, so "12a" leaves end short and gives 0, as overflow does.
  const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
  if (error != std::errc() || end != Text.data() + Text.size() || Text.empty() || Text.front() == '+')
    return 0;
  return value;
}

QValidator::State WholeNumberSpinBox::validate(QString& Text, int&) const {
  return WholeNumberOfText(Text.toStdString()) ? QValidator::Acceptable : QValidator::Intermediate;
}

int WholeNumberSpinBox::valueFromText(const QString& Text) const {
  return WholeNumberOfText(Text.toStdString()).value_or(value());
}

} // namespace stelvane
