/*
 * Lets the peer read and change the cookie store through four commands that share one shape. The
 * command's thread waits for the runtime, parses the payload into a job and starts the store's
 * work with a callback. That callback later sends the outcome under the job's opId, which is how
 * the peer pairs it with its command.
 */
#include "CookieCommands.h"

#include "Cookies.h"
#include "ExtensionPayloads.h"
#include "FreeText.h"

namespace ondrel {
namespace {

// Never waits for the peer: CEF's UI thread tells it from here.
cookies::Done resultTo(IPCHandler& channel, std::string opId) {
  // Runs after the command has returned, so it owns its opId; the channel is only referenced and
  // must still exist then.
  return [&channel, opId = std::move(opId)](bool ok, const std::string& value) {
    std::string payload = opId + (ok ? "|t|" : "|f|");
    appendFreeText(payload, value);
    channel.sendEvent("cookies-result", payload);
  };
}

}  // namespace

void registerCookieCommands(IPCHandler& channel, std::shared_future<void> runtimeStarted) {
  // Before CEF has started there is no store to ask.
  auto whenStarted = [&channel, runtimeStarted](const char* name, auto work) {
    channel.registerCommand(name, [runtimeStarted, work](const std::string& payload, std::string&) {
      runtimeStarted.wait();
      work(payload);
    });
  };
  whenStarted("cookies-get", [&channel](const std::string& payload) {
    // The number counts the fields expected after the opId.
    const auto job = payloads::cookieJob(payload, 1);
    cookies::visit(job.url, resultTo(channel, job.opId));
  });
  whenStarted("cookies-set", [&channel](const std::string& payload) {
    const auto job = payloads::cookieJob(payload, 2);
    cookies::set(job.url, job.last, resultTo(channel, job.opId));
  });
  whenStarted("cookies-delete", [&channel](const std::string& payload) {
    const auto job = payloads::cookieJob(payload, 2);
    cookies::remove(job.url, job.last, resultTo(channel, job.opId));
  });
  whenStarted("cookies-flush", [&channel](const std::string& payload) {
    cookies::flush(resultTo(channel, payloads::cookieJob(payload, 0).opId));
  });
}

}  // namespace ondrel
