/*
 * Keeps a process-wide record of settings, the command line, browser creations and calls to
 * browsers, and hands out copies of it. The recording functions do nothing unless the environment
 * turns them on; they build their text without the lock, then store it under one mutex and wake
 * waiters. The settings reach the log only together with the command line, so they must be
 * recorded before it. The polling wait retests its caller's condition as records change.
 */
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "include/internal/cef_string.h"
#include "log.h"
#include "probe_record.h"
#include "standin_probe.h"

namespace standin {
namespace probe {
namespace {

struct Records {
  std::mutex mutex;
  std::condition_variable changed;
  // Guarded by |mutex|.
  Fields settings;
  std::string command_line;
  std::vector<Fields> creates;
  std::map<int, std::vector<std::string>> calls;
};

// Created at the first use and never deleted, so a thread still running while the process exits
// does not meet a destroyed mutex.
Records& records() {
  static Records* instance = new Records();
  return *instance;
}

// The result is UTF-8. An empty string still gives a field with an empty value, not a missing one.
std::string Text(const cef_string_t& value) {
  return CefString(&value).ToString();
}

// Two fields a=1 and b=2 become "a=1 b=2". The separator is chosen before the append, so the first
// pair gets none.
std::string Join(const Fields& fields) {
  std::string text;
  for (const auto& [name, value] : fields)
    text += (text.empty() ? "" : " ") + name + "=" + value;
  return text;
}

// Only tests ask for a record: a program's calls (whole scripts among them)
// are not kept.
bool Enabled() {
  // Read once, at the first call: the variable must be set before anything is recorded, and a
  // later change has no effect. Only the exact text 1 counts.
  static const bool enabled = [] {
    const char* value = std::getenv("STANDIN_PROBE");
    return value && std::strcmp(value, "1") == 0;
  }();
  return enabled;
}

// A call's text as recorded: long ones cut.
constexpr size_t kLongestCall = 1000;

// Runs |store| on the records under the mutex and notifies after releasing it, so that a woken
// waiter does not run into a held lock. |store| must not call the readers below: the mutex is not
// recursive, and the thread would wait for itself.
template <class Fn>
void Store(Fn&& store) {
  {
    std::lock_guard<std::mutex> lock(records().mutex);
    store(records());
  }
  records().changed.notify_all();
}

}  // namespace

// Copies each value as text, so the record does not depend on the caller's struct staying alive. A
// second call replaces the first one's record.
void RecordSettings(const cef_settings_t& s) {
  if (!Enabled())
    return;
  Fields f;
  f["size"] = std::to_string(s.size);
  f["no_sandbox"] = std::to_string(s.no_sandbox);
  f["browser_subprocess_path"] = Text(s.browser_subprocess_path);
  f["framework_dir_path"] = Text(s.framework_dir_path);
  f["main_bundle_path"] = Text(s.main_bundle_path);
  f["multi_threaded_message_loop"] = std::to_string(s.multi_threaded_message_loop);
  f["external_message_pump"] = std::to_string(s.external_message_pump);
  f["windowless_rendering_enabled"] = std::to_string(s.windowless_rendering_enabled);
  f["command_line_args_disabled"] = std::to_string(s.command_line_args_disabled);
  f["cache_path"] = Text(s.cache_path);
  f["root_cache_path"] = Text(s.root_cache_path);
  f["persist_session_cookies"] = std::to_string(s.persist_session_cookies);
  f["user_agent"] = Text(s.user_agent);
  f["user_agent_product"] = Text(s.user_agent_product);
  f["locale"] = Text(s.locale);
  f["log_file"] = Text(s.log_file);
  f["log_severity"] = std::to_string(s.log_severity);
  f["log_items"] = std::to_string(s.log_items);
  f["javascript_flags"] = Text(s.javascript_flags);
  f["resources_dir_path"] = Text(s.resources_dir_path);
  f["locales_dir_path"] = Text(s.locales_dir_path);
  f["remote_debugging_port"] = std::to_string(s.remote_debugging_port);
  f["uncaught_exception_stack_size"] = std::to_string(s.uncaught_exception_stack_size);
  f["background_color"] = std::to_string(s.background_color);
  f["accept_language_list"] = Text(s.accept_language_list);
  f["cookieable_schemes_list"] = Text(s.cookieable_schemes_list);
  f["cookieable_schemes_exclude_defaults"] = std::to_string(s.cookieable_schemes_exclude_defaults);
  f["chrome_policy_id"] = Text(s.chrome_policy_id);
  f["chrome_app_icon_id"] = std::to_string(s.chrome_app_icon_id);
  f["disable_signal_handlers"] = std::to_string(s.disable_signal_handlers);
  // Logged after CefInitialize has opened the log; see RecordCommandLine.
  Store([&](Records& r) { r.settings = std::move(f); });
}

void RecordCommandLine(const std::string& command_line) {
  if (!Enabled())
    return;
  Fields settings;
  // One lock covers both the store and the copy of the settings. Logging follows after the
  // release, so slow log output does not hold up other recording threads.
  Store([&](Records& r) {
    r.command_line = command_line;
    settings = r.settings;
  });
  SLOG_VERBOSE << "probe: settings: " << Join(settings);
  SLOG_VERBOSE << "probe: command line: " << command_line;
}

// Adds one entry per call, in the order in which the calls get the lock. The bounds share one
// field as x,y,width,height, for example "0,0,800,600".
void RecordCreate(const cef_window_info_t& w,
                  const cef_browser_settings_t& s,
                  const std::string& url) {
  if (!Enabled())
    return;
  Fields f;
  f["window_name"] = Text(w.window_name);
  f["bounds"] = std::to_string(w.bounds.x) + "," + std::to_string(w.bounds.y) + "," +
                std::to_string(w.bounds.width) + "," + std::to_string(w.bounds.height);
  f["parent_window"] = std::to_string(w.parent_window);
  f["windowless_rendering_enabled"] = std::to_string(w.windowless_rendering_enabled);
  f["shared_texture_enabled"] = std::to_string(w.shared_texture_enabled);
  f["external_begin_frame_enabled"] = std::to_string(w.external_begin_frame_enabled);
  f["window"] = std::to_string(w.window);
  f["runtime_style"] = std::to_string(w.runtime_style);
  f["settings.size"] = std::to_string(s.size);
  f["settings.windowless_frame_rate"] = std::to_string(s.windowless_frame_rate);
  f["url"] = url;
  // Logged before the store, which moves the fields away.
  SLOG_VERBOSE << "probe: CreateBrowser: " << Join(f);
  Store([&](Records& r) { r.creates.push_back(std::move(f)); });
}

void RecordCall(int browser_id, const std::string& call) {
  if (!Enabled())
    return;
  // A call of 2500 bytes is kept as its first 1000 and "... (2500 bytes)"; one of exactly 1000
  // stays as it is.
  std::string recorded = call.substr(0, kLongestCall);
  if (call.size() > kLongestCall)
    recorded += "... (" + std::to_string(call.size()) + " bytes)";
  SLOG_VERBOSE << "probe: browser " << browser_id << ": " << recorded;
  Store([&](Records& r) { r.calls[browser_id].push_back(std::move(recorded)); });
}

Fields Settings() {
  std::lock_guard<std::mutex> lock(records().mutex);
  return records().settings;
}

std::string CommandLine() {
  std::lock_guard<std::mutex> lock(records().mutex);
  return records().command_line;
}

// A copy, so the caller can walk through it while other threads add entries.
std::vector<Fields> Creates() {
  std::lock_guard<std::mutex> lock(records().mutex);
  return records().creates;
}

std::vector<std::string> Calls(int browser_id) {
  std::lock_guard<std::mutex> lock(records().mutex);
  // Looked up with find, as operator[] would add an empty list for a browser that has made no
  // calls.
  auto it = records().calls.find(browser_id);
  return it == records().calls.end() ? std::vector<std::string>() : it->second;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  // The steady clock keeps the length of the wait right when the system time is set meanwhile.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The condition runs without the lock: it may read the probe itself.
    if (condition())
      return true;
    std::unique_lock<std::mutex> lock(records().mutex);
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline)
      return condition();
    // Waits for a change, but 10 ms at most: a notification sent between the test and this wait
    // would be missed, and a condition may depend on things that notify nobody here.
    records().changed.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(10)));
  }
}

}  // namespace probe
}  // namespace standin
