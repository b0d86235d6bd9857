#include "comm/qt/GuiMqttLink.h"

#include "MqttBroker.h"
#include "WidgetTestSupport.h"
#include "ioctrl/IOEdit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace stelvane;
using namespace std::chrono_literals;

namespace {

// Runs the GUI thread's events until Done holds; false after ten seconds.
bool ProcessEventsUntil(const std::function<bool()>& Done) {
  QElapsedTimer Clock;
  Clock.start();
  while (!Done()) {
    if (Clock.elapsed() > 10000)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  return true;
}

// A numeric field linked to the broker the way a control panel would link it: its new values
// go out as messages, and values of its CommID from elsewhere are taken over.
struct LinkedField {
  LinkedField(QWidget& Window, const TMqttSettings& Settings) : Edit(new TIOEdit(&Window)) {
    Window.layout()->addWidget(Edit);
    Edit->SetCommID(5);
    Edit->SetCommInterface(Comm);
    Edit->SetCommSync(true);
    Comm->OnReal = [this](TCommInterface&, std::int32_t ID, double Value) {
      OnGuiThread = OnGuiThread && QThread::currentThread() == qApp->thread();
      if (ID == -5) {
        Edit->SetCommSync(false);
        Edit->SetValue(Value);
        Edit->SetCommSync(true);
      }
    };
    Link = std::make_unique<TGuiMqttLink>(*Comm, Settings);
  }

  TIOEdit* Edit;
  std::shared_ptr<TCommInterface> Comm = std::make_shared<TCommInterface>();
  std::unique_ptr<TGuiMqttLink> Link;
  bool OnGuiThread = true;
};

TEST(GuiMqttLinkTest, TypedValueAppearsInTheOtherFieldOnTheGuiThread) {
  mqtttest::MqttBroker Broker;
  Broker.Start();
  TMqttSettings Settings;
  Settings.Host = "127.0.0.1";
  Settings.Port = Broker.Port();
  Settings.Topic = "stelvane/test/gui";
  Settings.ReconnectDelay = 10ms;

  QWidget Window;
  new QVBoxLayout(&Window);
  Settings.ClientName = "first";
  LinkedField First(Window, Settings);
  Settings.ClientName = "second";
  LinkedField Second(Window, Settings);
  ASSERT_TRUE(ShowActive(Window));
  ASSERT_TRUE(
      ProcessEventsUntil([&] { return First.Link->Link().Online() && Second.Link->Link().Online(); }));

  First.Edit->setFocus();
  TypeKeys(First.Edit, "<End><BS>42<Ret>");
  ASSERT_EQ(First.Edit->Value(), 42);
  EXPECT_TRUE(ProcessEventsUntil([&] { return Second.Edit->Value() == 42; }));

  Second.Edit->setFocus();
  TypeKeys(Second.Edit, "<End><BS><BS>7<Ret>");
  ASSERT_EQ(Second.Edit->Value(), 7);
  EXPECT_TRUE(ProcessEventsUntil([&] { return First.Edit->Value() == 7; }));
  EXPECT_TRUE(First.OnGuiThread);
  EXPECT_TRUE(Second.OnGuiThread);
}

TEST(GuiMqttLinkTest, HandlerErrorGoesToOnHandlerErrorAndLaterEventsStillFire) {
  mqtttest::MqttBroker Broker;
  Broker.Start();
  TMqttSettings Settings;
  Settings.Host = "127.0.0.1";
  Settings.Port = Broker.Port();
  Settings.ReceiveOwn = true;
  TCommInterface Comm;
  std::vector<std::int32_t> Received;
  Comm.OnInteger = [&](TCommInterface&, std::int32_t ID, std::int32_t) {
    Received.push_back(ID);
    if (ID == 1)
      throw EStelvaneError("handler failed");
  };
  TGuiMqttLink Link(Comm, Settings);
  std::vector<std::string> Errors;
  Link.OnHandlerError = [&](const std::exception& Error) { Errors.push_back(Error.what()); };
  ASSERT_TRUE(ProcessEventsUntil([&] { return Link.Link().Online(); }));
  for (std::int32_t ID : {1, 2, 3})
    Comm.SendInteger(ID, 0);
  EXPECT_TRUE(ProcessEventsUntil([&] { return Received.size() == 3; }));
  EXPECT_EQ(Received, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(Errors, std::vector<std::string>{"handler failed"});
}

} // namespace
