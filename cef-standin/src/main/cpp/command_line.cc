/*
 * Holds a command line that can be parsed, changed and written out again. Both Init methods feed
 * tokens through AddToken, which sorts them into switches and arguments, and Argv puts the parts
 * back together for the other output forms. Lookups go through Find, which sees names in lower
 * case. The parts share one mutex, taken by the public methods and expected to be held by AddToken
 * and Find.
 */
#include "command_line.h"

#include <cctype>
#include <sstream>

#include "runtime.h"

namespace standin {
namespace {

// Chromium folds switch names to lower case.
std::string Lower(std::string text) {
  // tolower is undefined for negative values, which a plain char can hold for bytes beyond ASCII,
  // hence the cast.
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

CefRefPtr<CefCommandLine> CommandLine::Copy() {
  CefRefPtr<CommandLine> copy = new CommandLine();
  // Locking this object is enough: no other thread knows the copy yet.
  std::lock_guard<std::mutex> lock(mutex_);
  copy->wrappers_ = wrappers_;
  copy->program_ = program_;
  copy->switches_ = switches_;
  copy->arguments_ = arguments_;
  return copy;
}

// The caller holds mutex_ and passes the same switches_done for the whole line, so that after a
// "--" the remaining tokens all become arguments.
void CommandLine::AddToken(const std::string& token, bool& switches_done) {
  if (!switches_done && token == "--") {
    switches_done = true;
    return;
  }
  // A lone "-" fails the size test and is kept as an argument.
  if (!switches_done && token.size() > 1 && token[0] == '-') {
    // One dash or two are equal. The first "=" splits, so "--Foo=Bar=1" gives the name "foo" and
    // the value "Bar=1", whose case is kept.
    std::string body = token.substr(token[1] == '-' ? 2 : 1);
    size_t eq = body.find('=');
    if (eq == std::string::npos)
      switches_.push_back({Lower(body), "", false});
    else
      switches_.push_back({Lower(body.substr(0, eq)), body.substr(eq + 1), true});
    return;
  }
  arguments_.push_back(token);
}

void CommandLine::InitFromArgv(int argc, const char* const* argv) {
  std::lock_guard<std::mutex> lock(mutex_);
  wrappers_.clear();
  switches_.clear();
  arguments_.clear();
  // A null argv or an argc of 0 leaves an empty program, switches and arguments; earlier contents
  // are gone in either case.
  program_ = argc > 0 && argv && argv[0] ? argv[0] : "";
  bool switches_done = false;
  for (int i = 1; argv && i < argc; ++i) {
    if (argv[i])
      AddToken(argv[i], switches_done);
  }
}

void CommandLine::InitFromString(const CefString& command_line) {
  std::istringstream in(command_line.ToString());
  std::vector<std::string> tokens;
  for (std::string token; in >> token;)
    tokens.push_back(token);
  // These pointers reach into tokens, so tokens must be complete before this loop and unchanged
  // until InitFromArgv returns. The first token becomes the program. No lock is held here, because
  // InitFromArgv takes the same non-recursive mutex.
  std::vector<const char*> argv;
  for (const auto& token : tokens)
    argv.push_back(token.c_str());
  InitFromArgv(static_cast<int>(argv.size()), argv.data());
}

void CommandLine::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  wrappers_.clear();
  program_.clear();
  switches_.clear();
  arguments_.clear();
}

std::vector<std::string> CommandLine::Argv() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Wrappers come before the program, which has its place even when empty.
  std::vector<std::string> argv = wrappers_;
  argv.push_back(program_);
  // has_value keeps "--a" and "--a=" apart, though both have an empty value.
  for (const auto& s : switches_)
    argv.push_back("--" + s.name + (s.has_value ? "=" + s.value : ""));
  // The separator lets AddToken read an argument such as "-x" behind the switches as an argument
  // again.
  if (!arguments_.empty() && !switches_.empty())
    argv.push_back("--");
  argv.insert(argv.end(), arguments_.begin(), arguments_.end());
  return argv;
}

void CommandLine::GetArgv(std::vector<CefString>& argv) {
  argv.clear();
  for (const auto& arg : Argv())
    argv.emplace_back(arg);
}

CefString CommandLine::GetCommandLineString() {
  std::string text;
  // While text is still empty no space is added, so an empty program leaves no leading blank.
  for (const auto& arg : Argv())
    text += (text.empty() ? "" : " ") + arg;
  return text;
}

CefString CommandLine::GetProgram() {
  std::lock_guard<std::mutex> lock(mutex_);
  return program_;
}

void CommandLine::SetProgram(const CefString& program) {
  std::lock_guard<std::mutex> lock(mutex_);
  program_ = program.ToString();
}

bool CommandLine::HasSwitches() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !switches_.empty();
}

// The caller holds mutex_ for as long as it uses the result, which points into switches_ and is
// invalidated when that vector changes.
const CommandLine::Switch* CommandLine::Find(const std::string& name) const {
  const std::string key = Lower(name);
  // The last occurrence wins, as in Chromium.
  for (auto it = switches_.rbegin(); it != switches_.rend(); ++it) {
    if (it->name == key)
      return &*it;
  }
  return nullptr;
}

bool CommandLine::Has(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  return Find(name) != nullptr;
}

std::string CommandLine::Value(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  const Switch* s = Find(name);
  // The value is copied while the lock is held. A missing switch and one without a value both give
  // an empty string; Has tells them apart.
  return s ? s->value : std::string();
}

bool CommandLine::HasSwitch(const CefString& name) {
  return Has(name.ToString());
}

CefString CommandLine::GetSwitchValue(const CefString& name) {
  return Value(name.ToString());
}

void CommandLine::GetSwitches(SwitchMap& switches) {
  std::lock_guard<std::mutex> lock(mutex_);
  switches.clear();
  // Going forward, a repeated switch overwrites its earlier value, which agrees with Find's choice
  // of the last one.
  for (const auto& s : switches_)
    switches[CefString(s.name)] = CefString(s.value);
}

void CommandLine::AppendSwitch(const CefString& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An earlier switch of the same name stays in the list and in Argv, while lookups now find this
  // one.
  switches_.push_back({Lower(name.ToString()), "", false});
}

void CommandLine::AppendSwitchWithValue(const CefString& name, const CefString& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  switches_.push_back({Lower(name.ToString()), value.ToString(), true});
}

bool CommandLine::HasArguments() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !arguments_.empty();
}

void CommandLine::GetArguments(ArgumentList& arguments) {
  std::lock_guard<std::mutex> lock(mutex_);
  arguments.clear();
  for (const auto& arg : arguments_)
    arguments.emplace_back(arg);
}

void CommandLine::AppendArgument(const CefString& argument) {
  std::lock_guard<std::mutex> lock(mutex_);
  arguments_.push_back(argument.ToString());
}

void CommandLine::PrependWrapper(const CefString& wrapper) {
  std::istringstream in(wrapper.ToString());
  std::vector<std::string> tokens;
  for (std::string token; in >> token;)
    tokens.push_back(token);
  std::lock_guard<std::mutex> lock(mutex_);
  // The new tokens go in front of earlier wrappers in their own order: "nice", then "gdb --args",
  // gives "gdb --args nice".
  wrappers_.insert(wrappers_.begin(), tokens.begin(), tokens.end());
}

}  // namespace standin

CefRefPtr<CefCommandLine> CefCommandLine::CreateCommandLine() {
  return new standin::CommandLine();
}

CefRefPtr<CefCommandLine> CefCommandLine::GetGlobalCommandLine() {
  return standin::Runtime::Get().GlobalCommandLine();
}
