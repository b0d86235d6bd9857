#include "ioctrl/IOEdit.h"
#include "WidgetTestSupport.h"

#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace stelvane;

namespace {

double Degrees(double D) {
  return D * std::numbers::pi / 180;
}

// A window with the control under test and a second control that takes the focus from it.
class EditWindow : public ::testing::Test {
protected:
  void SetUp() override {
    auto* Layout = new QVBoxLayout(&Window);
    Layout->addWidget(Other = new TIOEdit);
    Layout->addWidget(Edit = new TIOEdit);
    ASSERT_TRUE(ShowActive(Window));
    Other->setFocus();
  }

  // Tabs from the other control into Edit.
  void TabIntoEdit() {
    Other->setFocus();
    TypeKeys(Other, "<Tab>");
    ASSERT_TRUE(Edit->hasFocus());
  }

  QWidget Window;
  TIOEdit* Other = nullptr;
  TIOEdit* Edit = nullptr;
  BeepCounter Beeps;
};

// One editing case: the control is set up (Value, then Tab into it, then Setup keys), must show
// the edit text Before with the caret at BeforeCaret, takes Input and must end as After.
struct EditCase {
  TIODataType Format;
  std::uint16_t Places;
  double Start;
  std::string Setup;
  std::string Before;
  int BeforeCaret;
  std::string Input;
  std::string After;
  int AfterCaret;
  int BeepCount;
  double Value;
};

const std::string Clear = "<End><BS><BS><BS><BS><BS><BS><BS><BS><BS><BS><BS><BS>";
const std::string Right5 = "<Right><Right><Right><Right><Right>";

const EditCase EditCases[] = {
    {dtNumber, 0, 100, "", "100", 0, "5<Ret>", "5100", 0, 0, 5100},
    {dtNumber, 0, 12, "", "12", 0, "<Left>", "12", 0, 1, 12},
    {dtNumber, 0, 12, "", "12", 0, "<Home>", "12", 0, 0, 12},
    {dtNumber, 0, 12, "", "12", 0, "<Up>", "12", 0, 0, 12},
    {dtNumber, 0, 12, "<End>", "12", 2, "<Right>", "12", 2, 1, 12},
    {dtNumber, 0, 12, "<End>", "12", 2, "<End>", "12", 2, 0, 12},
    {dtNumber, 0, 12, "<End>", "12", 2, "<Down>", "12", 2, 0, 12},
    {dtNumber, 0, 12, "<End>", "12", 2, "<Del>", "12", 2, 0, 12},
    {dtNumber, 0, 12, "<Right>", "12", 1, "<Del>", "1", 1, 0, 12},
    {dtNumber, 2, 12, "<End><BS><BS>", "12.", 3, "<BS>", "12", 2, 0, 12},
    {dtAngleMin, 0, Degrees(12.5), "<Right><Right><Right>", "12.30", 3, "<BS>", "12.30", 2, 0, Degrees(12.5)},
    {dtNumber, 0, 12, "", "12", 0, "<BS>", "12", 0, 1, 12},
    {dtNumber, 2, 0, Clear, "", 0, ".", "0.", 2, 0, 0},
    {dtNumber, 2, 123.45, "<Right>", "123.45", 1, ".", "1.45", 2, 0, 123.45},
    {dtNumber, 2, 1.45, "<Right><Right><Right>", "1.45", 3, ".", "1.45", 3, 1, 1.45},
    {dtNumber, 0, 12, "<End>", "12", 2, ".", "12", 2, 1, 12},
    {dtAngleSec, 0, 0, Clear + "45.30.15", "45.30.15", 8, ".", "45.30.15", 8, 1, 0},
    {dtAngleSec, 0, 0, Clear + "45.30.15", "45.30.15", 8, "<Ret>", "45.30.15", 0, 0,
     Degrees(45 + 30.0 / 60 + 15.0 / 3600)},
    {dtAngleMin, 0, 0, Clear + "12", "12", 2, "<Ret>", "12.00", 0, 0, Degrees(12)},
    {dtTimeHr, 1, 0, Clear + "1.5", "1.5", 3, "<Ret>", "1.5", 0, 0, 0.0625},
    {dtTimeMin, 0, 0, Clear + "90", "90", 2, "<Ret>", "2160.00", 0, 0, 90},
    {dtPercent, 1, 0, Clear + "12.5", "12.5", 4, "<Ret>", "12.5", 0, 0, 0.125},
    {dtNumber, 0, 7, Clear, "", 0, "<Ret>", "0", 0, 0, 0},
    {dtNumber, 0, 7, Clear, "", 0, "007<Ret>", "7", 0, 0, 7},
    {dtNumber, 2, 7, Clear, "", 0, "12.5<Ret>", "12.50", 0, 0, 12.5},
    {dtNumber, 0, 100, "", "100", 0, "5<Esc>", "100", 0, 0, 100},
    {dtNumber, 0, 100, "", "100", 0, "x", "100", 0, 1, 100},
    {dtScientific, 3, 0, Clear + "1.5", "1.5", 3, "E", "1.5e", 4, 0, 0},
    {dtScientific, 3, 0, Clear + "-5<Left>", "-5", 1, "e", "-5", 1, 1, 0},
    {dtScientific, 3, 1235, Right5, "1.235e+3", 5, "e", "1.235e+3", 6, 0, 1235},
    {dtScientific, 3, 1235, Right5 + "<Right>", "1.235e+3", 6, "-", "1.235e-+3", 7, 0, 1235},
    {dtScientific, 3, 1235, Right5 + "<Right>", "1.235e+3", 6, "-<Ret>", "1.235e-3", 0, 0, 1.235e-3},
    {dtScientific, 3, 1235, Right5 + "<Right>-<Left>", "1.235e-+3", 6, "-", "1.235e-+3", 6, 1, 1235},
    {dtScientific, 3, 1235, Right5 + "<Right><Right>", "1.235e+3", 7, ".", "1.235e+3", 7, 1, 1235},
    {dtScientific, 3, 1235, "<Right><Right>", "1.235e+3", 2, "e", "1.e+3", 3, 0, 1235},
    {dtNumber, 0, -5, "", "-5", 0, "-", "-5", 0, 1, -5},
    {dtNumber, 0, 12, "<Right>", "12", 1, "-", "12", 1, 1, 12},
    // Texts the value routines cannot handle are refused like unreadable texts.
    {dtScientific, 3, 5, Clear + "1e400", "1e400", 5, "<Ret>", "1e400", 5, 1, 5},
    {dtNumber, 0, 5, Clear + "12345678901234567890", "12345678901234567890", 20, "<Ret>",
     "12345678901234567890", 20, 1, 5},
};

class EditTable : public EditWindow, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditTable, KeysChangeTextCaretAndValue) {
  const EditCase& C = GetParam();
  Edit->SetFormat(C.Format);
  Edit->SetDecimalPlaces(C.Places);
  Edit->SetValue(C.Start);
  TabIntoEdit();
  TypeKeys(Edit, C.Setup);
  ASSERT_EQ(Edit->EditText(), C.Before);
  ASSERT_EQ(Edit->CaretIndex(), C.BeforeCaret);
  Beeps.Reset();

  TypeKeys(Edit, C.Input);

  EXPECT_EQ(Edit->EditText(), C.After);
  EXPECT_EQ(Edit->CaretIndex(), C.AfterCaret);
  EXPECT_EQ(Beeps.Count(), C.BeepCount);
  EXPECT_DOUBLE_EQ(Edit->Value(), C.Value);
  EXPECT_TRUE(Edit->hasFocus());
}

INSTANTIATE_TEST_SUITE_P(Editing, EditTable, ::testing::ValuesIn(EditCases));

} // namespace
