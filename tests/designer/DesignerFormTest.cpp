// A form made in Designer, compiled through uic: the controls take their stored properties and work.
#include "../ioctrl/WidgetTestSupport.h"
#include "comm/CommInterface.h"
#include "ui_PanelForm.h"

#include <gtest/gtest.h>
#include <memory>

using namespace stelvane;

namespace {

class PanelFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    Ui.setupUi(&Form);
    ASSERT_TRUE(ShowActive(Form));
  }
  QWidget Form;
  Ui::PanelForm Ui;
};

TEST_F(PanelFormTest, TheControlsTakeTheirStoredProperties) {
  EXPECT_EQ(Ui.Voltage->Value(), 1.5);
  EXPECT_EQ(Ui.Voltage->Format(), dtScientific);
  EXPECT_EQ(Ui.Voltage->DecimalPlaces(), 2);
  EXPECT_EQ(Ui.Voltage->BorderStyle(), bsNone);
  EXPECT_EQ(Ui.Voltage->CommID(), 7);
  EXPECT_TRUE(Ui.Voltage->CommSync());
  EXPECT_TRUE(Ui.Voltage->AcceptDrops());
  EXPECT_EQ(Ui.Voltage->EditText(), "1.50");

  EXPECT_EQ(Ui.Reading->Format(), dtUnitPrefix);
  EXPECT_EQ(Ui.Reading->UnitText(), " V");
  EXPECT_EQ(Ui.Reading->Alignment(), Qt::AlignLeft | Qt::AlignVCenter);

  EXPECT_EQ(Ui.Level->Maximum(), 1);
  EXPECT_EQ(Ui.Level->Step(), 0.05);
  EXPECT_EQ(Ui.Level->TickMarks().MajorSteps(), 4);
  EXPECT_EQ(Ui.Level->TickMarks().MinorSteps(), 5);
  EXPECT_EQ(Ui.Level->TickMarks().Labels(), tlMajor);
  EXPECT_EQ(Ui.Level->Ticks()[5].Label, "25%");
}

TEST_F(PanelFormTest, ATypedValueReachesTheDisplayAndTheMessageComponent) {
  auto Comm = std::make_shared<TCommInterface>();
  std::string Sent;
  Comm->OnSendString = [&](TCommInterface&, std::string Message) { Sent = Message; };
  Ui.Voltage->SetCommInterface(Comm);
  Ui.Voltage->SetDisplay(Ui.Reading);
  Ui.Voltage->setFocus();
  TypeKeys(Ui.Voltage, "<End><BS><BS><BS><BS>2.5e3<Ret>");
  EXPECT_EQ(Ui.Voltage->Value(), 2500);
  EXPECT_EQ(Ui.Reading->Text(), "2.5 kV");
  EXPECT_EQ(Sent.substr(0, 12), "0001F9FFFFFF"); // CommID 7 is sent as -7
}

TEST_F(PanelFormTest, TheSliderMovesByItsStepFromTheKeyboard) {
  Ui.Level->setFocus();
  TypeKeys(Ui.Level, "<Right><Right>");
  EXPECT_DOUBLE_EQ(Ui.Level->Value(), 0.1);
}

} // namespace
