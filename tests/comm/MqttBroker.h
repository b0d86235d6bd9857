#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>

namespace stelvane::mqtttest {

// A private mosquitto broker on a free loopback port, with a minimal configuration and no
// persistence, that a test starts, stops and starts again on the same port.
class MqttBroker {
public:
  // ExtraConfig goes into the configuration file after the listener line.
  explicit MqttBroker(std::string ExtraConfig = {});
  MqttBroker(const MqttBroker&) = delete;
  MqttBroker& operator=(const MqttBroker&) = delete;
  ~MqttBroker();

  // Starts the broker and returns once it accepts connections; throws when it cannot.
  void Start();
  // Ends the broker and waits for it; its clients lose their connections at once.
  void Stop();
  int Port() const { return port; }
  // Replaces the extra configuration for the next Start.
  void SetExtraConfig(std::string ExtraConfig) { extraConfig = std::move(ExtraConfig); }
  // A scratch folder that lives as long as the broker (for password files, certificates).
  const std::filesystem::path& Folder() const { return folder; }

private:
  bool launch();
  void writeConfig() const;

  std::filesystem::path folder;
  std::string extraConfig;
  int port = 0;
  pid_t process = -1;
};

} // namespace stelvane::mqtttest
