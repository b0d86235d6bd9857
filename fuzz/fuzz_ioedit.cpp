// Arbitrary sequences of keys, clicks and focus changes on a numeric edit control, in every format
// and 0 to 3 decimal places. The caret stays within the edit text, the edit text holds only what
// typing and formatting can put there and never more "." than the format's fields allow, and Value
// changes only when a commit (Return, or the focus leaving) reads the typed text.
#include "ioctrl/Beep.h"
#include "ioctrl/IOEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace stelvane;

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

// Whole-number fields of each format, in the order of TIODataType.
constexpr int fieldCounts[] = {1, 1, 1, 1, 1, 2, 3, 1, 2, 3};

struct Harness {
  QWidget window;
  TIOEdit* edit;
  QLineEdit* other;

  Harness() {
    auto* layout = new QVBoxLayout(&window);
    edit = new TIOEdit(&window);
    other = new QLineEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
      fail("the test window never became active");
  }
};

const Qt::Key keys[] = {Qt::Key_Home,   Qt::Key_End,    Qt::Key_Left,   Qt::Key_Right,     Qt::Key_Up,
                        Qt::Key_Down,   Qt::Key_Delete, Qt::Key_Return, Qt::Key_Escape,    Qt::Key_Tab,
                        Qt::Key_Backspace, Qt::Key_Space};
const char characters[] = "0123456789-.eE+x,:";

void checkInvariants(const TIOEdit& edit) {
  const std::string& text = edit.EditText();
  if (edit.CaretIndex() < 0 || std::size_t(edit.CaretIndex()) > text.size())
    fail("caret index " + std::to_string(edit.CaretIndex()) + " outside '" + text + "'");
  int points = 0;
  for (char c : text) {
    if (std::string_view("0123456789-.e+").find(c) == std::string_view::npos)
      fail("edit text '" + text + "' holds a character typing cannot put there");
    points += c == '.';
  }
  const int limit = fieldCounts[edit.Format()] - (edit.DecimalPlaces() == 0 ? 1 : 0);
  if (points > limit)
    fail("edit text '" + text + "' holds more '.' than the format allows");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Never destroyed: Qt's own statics may go first at exit.
  new QApplication(*argc, *argv);
  SetBeepHandler([] {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness& h = *new Harness;
  if (size < 2)
    return 0;
  h.other->setFocus();
  h.edit->SetFormat(TIODataType(data[0] % 10));
  h.edit->SetDecimalPlaces(std::uint16_t(data[1] % 4));
  h.edit->SetValue(100);

  for (std::size_t i = 2; i + 1 < size && i < 130; i += 2) {
    const std::uint8_t op = data[i], arg = data[i + 1];
    const double before = h.edit->Value();
    bool commits = false;
    switch (op % 4) {
    case 0: { // a key to the focused widget
      QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : h.edit;
      const Qt::Key key = keys[arg % std::size(keys)];
      commits = target == h.edit && (key == Qt::Key_Return || key == Qt::Key_Tab);
      QTest::keyClick(target, key);
      break;
    }
    case 1: { // a character to the focused widget
      QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : h.edit;
      QTest::keyClick(target, characters[arg % (std::size(characters) - 1)]);
      break;
    }
    case 2: { // a click into the control, with any button
      const Qt::MouseButton button = (arg & 0x80) ? Qt::RightButton : Qt::LeftButton;
      QTest::mouseClick(h.edit, button, Qt::NoModifier, QPoint(arg & 0x7F, 5));
      break;
    }
    default: // the focus moves away or back
      commits = (arg & 1) && h.edit->hasFocus();
      ((arg & 1) ? static_cast<QWidget*>(h.other) : h.edit)->setFocus();
      break;
    }
    checkInvariants(*h.edit);
    const double after = h.edit->Value();
    if (after != before && !commits)
      fail("Value changed without a commit");
    if (!std::isfinite(after))
      fail("a commit set a value that is not finite");
  }
  return 0;
}
