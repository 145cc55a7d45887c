// CefCommandLine in Chromium's shape: program, switches in the order they
// were given, then arguments.
#ifndef CEF_STANDIN_SRC_COMMAND_LINE_H_
#define CEF_STANDIN_SRC_COMMAND_LINE_H_

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "include/cef_command_line.h"

namespace standin {

// Public methods that touch the fields lock mutex_ themselves, and the private helpers rely on
// that lock. The mutex is not recursive, so a method holding it must not call one that locks, such
// as Argv or Has.
class CommandLine : public CefCommandLine {
 public:
  CommandLine() = default;

  // CefCommandLine methods:
  bool IsValid() override { return true; }
  bool IsReadOnly() override { return false; }
  CefRefPtr<CefCommandLine> Copy() override;
  void InitFromArgv(int argc, const char* const* argv) override;
  void InitFromString(const CefString& command_line) override;
  void Reset() override;
  void GetArgv(std::vector<CefString>& argv) override;
  CefString GetCommandLineString() override;
  CefString GetProgram() override;
  void SetProgram(const CefString& program) override;
  bool HasSwitches() override;
  bool HasSwitch(const CefString& name) override;
  CefString GetSwitchValue(const CefString& name) override;
  void GetSwitches(SwitchMap& switches) override;
  void AppendSwitch(const CefString& name) override;
  void AppendSwitchWithValue(const CefString& name, const CefString& value) override;
  bool HasArguments() override;
  void GetArguments(ArgumentList& arguments) override;
  void AppendArgument(const CefString& argument) override;
  void PrependWrapper(const CefString& wrapper) override;

  // UTF-8 forms for the stand-in itself.
  std::vector<std::string> Argv();
  // Ignores case in the name, as the stored names are in lower case.
  bool Has(const std::string& name);
  // Empty when the switch is missing or has no value.
  std::string Value(const std::string& name);

 private:
  // The name is stored without its dashes and in lower case; the value is kept as given.
  struct Switch {
    std::string name;
    std::string value;
    // False for "--a", true for "--a=", so that Argv can write either back.
    bool has_value;
  };

  void AddToken(const std::string& token, bool& switches_done);
  // Null when there is no such switch.
  const Switch* Find(const std::string& name) const;

  // Guards everything below: a command line may be read from any thread.
  std::mutex mutex_;
  std::vector<std::string> wrappers_;
  std::string program_;
  // Repeated names are kept, in order, as lookups depend on which came last.
  std::vector<Switch> switches_;
  std::vector<std::string> arguments_;

  IMPLEMENT_REFCOUNTING(CommandLine);
};

}  // namespace standin

#endif  // CEF_STANDIN_SRC_COMMAND_LINE_H_
