// The channel's read loop and dispatch on arbitrary input, with handlers
// that answer, fail, and register or remove commands while reading. Whatever
// it read, it writes whole protocol lines only.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

#include "IPCHandler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out;
  ondrel::IPCHandler channel(in, out);
  channel.registerCommand("ok", [](const std::string& p, std::string& r) { r = p; });
  channel.registerCommand(
      "fail", [](const std::string& p, std::string&) { throw std::invalid_argument(p); });
  channel.registerCommand("add", [&channel](const std::string& p, std::string&) {
    channel.registerCommand(p, [](const std::string&, std::string& r) { r = "added"; });
  });
  channel.registerCommand(
      "remove", [&channel](const std::string& p, std::string&) { channel.unregisterCommand(p); });
  // Requests of our own, so responses in the input find waiters.
  auto first = channel.sendCommand("req", "a");
  auto second = channel.sendCommand("req", "b");
  channel.run();
  for (auto* future : {&first, &second}) {
    try {
      future->get();
    } catch (const std::exception&) {
      // An error response or the closed channel: both are fine here.
    }
  }
  std::istringstream written(out.str());
  for (std::string line; std::getline(written, line);) {
    const size_t bar = line.find('|');
    const bool command =
        line[0] == ':' && bar != std::string::npos && line.find('|', bar + 1) != std::string::npos;
    if (!command && (line[0] != '>' || bar == std::string::npos))
      std::abort();
  }
  if (!out.str().empty() && out.str().back() != '\n')
    std::abort();
  return 0;
}
