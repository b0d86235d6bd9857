// Links the MQTT link without Qt: a value sent where no broker listens is reported on closing.
#include <comm/MqttLink.h>

#include <iostream>

int main() {
  stelvane::TCommInterface Comm;
  Comm.OnError = [](stelvane::TCommInterface&, std::string Text) { std::cout << Text << '\n'; };
  stelvane::TMqttSettings Settings;
  Settings.Host = "127.0.0.1";
  Settings.Port = 1;
  {
    stelvane::TMqttLink Link(Comm, Settings);
    Comm.SendReal(3, 1.0);
  }
}
