// TIOEdit's editing: keys, mouse, focus, the commit of a typed text and drops.
#include "ioctrl/Beep.h"
#include "ioctrl/IOEdit.h"

#include "common/Errors.h"

#include <QFocusEvent>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace stelvane {

std::string TIOEdit::EditTextOfValue(double V) const {
  // A value that the format cannot write leaves nothing to edit.
  return TryValueToEditText(FFormat, FDecimalPlaces, V).value_or(std::string());
}

void TIOEdit::MoveCaret(int Index) {
  FCaretIndex = Index;
  UpdateCaret();
  Repaint();
}

void TIOEdit::InsertAtCaret(char c) {
  FEditText.insert(std::size_t(FCaretIndex), 1, c);
  MoveCaret(FCaretIndex + 1);
}

// ---- Keys

void TIOEdit::KeyDown(std::uint16_t& Key, Qt::KeyboardModifiers Shift) {
  T1DInput::KeyDown(Key, Shift);
  const int L = int(FEditText.size());
  switch (Key) {
  case VK_END:
  case VK_DOWN:
    if (FCaretIndex < L)
      MoveCaret(L);
    break;
  case VK_HOME:
  case VK_UP:
    if (FCaretIndex > 0)
      MoveCaret(0);
    break;
  case VK_LEFT:
    if (FCaretIndex > 0)
      MoveCaret(FCaretIndex - 1);
    else
      Beep();
    break;
  case VK_RIGHT:
    if (FCaretIndex < L)
      MoveCaret(FCaretIndex + 1);
    else
      Beep();
    break;
  case VK_DELETE:
    if (FCaretIndex < L)
      FEditText.erase(std::size_t(FCaretIndex), 1);
    Repaint();
    break;
  default:
    break;
  }
}

void TIOEdit::KeyPress(char& Key) {
  switch (Key) {
  case '\b':
    TypeBackspace();
    break;
  case '\r':
    if (Commit()) {
      FCaretIndex = 0;
      UpdateCaret();
    }
    break;
  case '\x1b':
    Revert();
    break;
  case '-':
    TypeMinus();
    break;
  case '.':
    TypeDecimalPoint();
    break;
  case 'e':
  case 'E':
    TypeExponent();
    break;
  default:
    if (Key >= '0' && Key <= '9')
      InsertAtCaret(Key);
    else
      Beep();
  }
  Key = 0;
}

void TIOEdit::TypeBackspace() {
  if (FCaretIndex == 0) {
    Beep();
    return;
  }
  // Steps over a separator without deleting it.
  --FCaretIndex;
  if (std::size_t(FCaretIndex) < FEditText.size() && FEditText[std::size_t(FCaretIndex)] != '.')
    FEditText.erase(std::size_t(FCaretIndex), 1);
  UpdateCaret();
  Repaint();
}

void TIOEdit::TypeMinus() {
  const std::size_t k = std::size_t(FCaretIndex);
  const bool Leading = k == 0 && (FEditText.empty() || FEditText[0] != '-');
  const bool ExponentSign =
      k >= 1 && FEditText[k - 1] == 'e' && (k == FEditText.size() || FEditText[k] != '-');
  if (Leading || ExponentSign)
    InsertAtCaret('-');
  else
    Beep();
}

void TIOEdit::TypeDecimalPoint() {
  const std::size_t k = std::size_t(FCaretIndex);
  const std::size_t Exponent = FEditText.find('e');
  if (FFormat == dtScientific && Exponent != std::string::npos && k > Exponent) {
    Beep();
    return;
  }
  const int Limit = FieldCount(FFormat) - (FDecimalPlaces == 0 ? 1 : 0);
  if (std::count(FEditText.begin(), FEditText.begin() + std::ptrdiff_t(k), '.') >= Limit) {
    Beep();
    return;
  }
  // Moves into the next field, dropping what lies before it, or opens that field.
  const std::size_t NextDot = FEditText.find('.', k);
  if (NextDot != std::string::npos)
    FEditText.erase(k, NextDot - k);
  else
    FEditText.insert(k, 1, '.');
  if (k == 0 || FEditText[k - 1] == '.') {
    FEditText.insert(k, 1, '0'); // an empty field becomes "0"
    ++FCaretIndex;
  }
  MoveCaret(FCaretIndex + 1);
}

void TIOEdit::TypeExponent() {
  const std::size_t k = std::size_t(FCaretIndex);
  const bool MantissaLeft = k >= 2 || (k == 1 && FEditText[0] != '-');
  if (FFormat != dtScientific || FEditText.empty() || !MantissaLeft) {
    Beep();
    return;
  }
  const std::size_t Found = FEditText.find('e');
  const std::size_t p = Found == std::string::npos ? 0 : Found + 1; // position from 1, 0 for none
  if (p == 0) {
    FEditText.insert(k, 1, 'e');
    ++FCaretIndex;
  } else if (p == k + 1) {
    FCaretIndex = int(p);
  } else if (p > k + 1) {
    FEditText.erase(k, p - 1 - k);
    ++FCaretIndex;
  } else if (p < k) {
    Beep();
  }
  MoveCaret(FCaretIndex);
}

void TIOEdit::Revert() {
  FEditText = EditTextOfValue(Value());
  Repaint();
  FCaretIndex = 0;
  UpdateCaret();
}

// ---- Commit

bool TIOEdit::ReadEditText(double& V) const {
  try {
    if (!StrToValue(EditToDisplayText(FEditText, FFormat), V))
      return false;
  } catch (const EStelvaneError&) { // beyond the double range: as unreadable as any bad text
    return false;
  }
  if (FFormat == dtTimeHr) // the text is in hours, the value in days
    V = double(static_cast<long double>(V) / 24.0L);
  // A value that the format could not write back is refused like an unreadable text.
  return TryValueToEditText(FFormat, FDecimalPlaces, V).has_value();
}

bool TIOEdit::Commit() {
  // Nothing typed over a value that the format cannot write: the value stays as it is.
  if (FEditText.empty() && !TryValueToEditText(FFormat, FDecimalPlaces, Value()))
    return true;
  double V = 0;
  if (!ReadEditText(V)) {
    Beep();
    return false;
  }
  SetValue(V);
  FEditText = EditTextOfValue(Value());
  Repaint();
  return true;
}

// ---- Mouse, focus and drops

void TIOEdit::MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int X, int) {
  setFocus(Qt::MouseFocusReason);
  if (!hasFocus()) {
    // A first click into a window that is not active: the caret goes to the click once the
    // window, which the click activates, hands the control the focus.
    pendingClick = X;
    activateWindow();
    return;
  }
  PlaceCaretAt(X);
}

void TIOEdit::focusInEvent(QFocusEvent* Event) {
  const std::optional<int> Click = std::exchange(pendingClick, std::nullopt);
  T1DInput::focusInEvent(Event);
  if (Click && Event->reason() != Qt::TabFocusReason && Event->reason() != Qt::BacktabFocusReason)
    PlaceCaretAt(*Click);
}

// The caret goes to the rightmost character boundary at most 2 pixels right of X.
void TIOEdit::PlaceCaretAt(int X) {
  const int Offset = X - TextOrigin();
  FCaretIndex = int(FEditText.size());
  while (FCaretIndex > 0 && CaretOffset() > Offset + 2)
    --FCaretIndex;
  UpdateCaret();
}

void TIOEdit::DoEnter() {
  FEditText = EditTextOfValue(Value());
  Repaint();
  FTimer->start();
  FCaretIndex = 0;
  DrawCaret(0);
  T1DInput::DoEnter();
}

void TIOEdit::DoExit() {
  FTimer->stop();
  DrawCaret(-1);
  Commit();
  // The commit may have shortened the text (100.007 becomes 100.01); the caret waits at the start,
  // where the next DoEnter puts it anyway, so it never points past the text.
  FCaretIndex = 0;
  Repaint(); // after a failed commit this shows the text of the unchanged value
  T1DInput::DoExit();
}

void TIOEdit::FocusSuspended() {
  FTimer->stop();
  DrawCaret(-1);
}

void TIOEdit::FocusResumed() {
  FTimer->start();
  DrawCaret(CaretOffset());
}

void TIOEdit::DragDrop(QObject* Source, int X, int Y) {
  const auto* Output = qobject_cast<T1DOutput*>(Source);
  if (!Output) {
    T1DInput::DragDrop(Source, X, Y);
    return;
  }
  const bool Editing = Entered();
  if (Editing) {
    FEditText = EditTextOfValue(Output->Value());
    FCaretIndex = 0;
  }
  SetValue(Output->Value());
  if (Editing) { // the new edit text and caret are shown even when the value was already held
    UpdateCaret();
    Repaint();
  }
}

} // namespace stelvane
