// The editing commands an embedder runs on the focused frame, as CEF's
// CefFrame offers them, by the names the line protocol gives them (mirrored
// by Java's EditCommand, checked by a test).
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_EDITCOMMANDS_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_EDITCOMMANDS_H_

#include <array>
#include <optional>
#include <string_view>

namespace ondrel {

enum class EditCommand {
  kUndo,
  kRedo,
  kCut,
  kCopy,
  kPaste,
  kPasteAndMatchStyle,
  kDelete,
  kSelectAll
};

struct NamedEditCommand {
  std::string_view name;
  EditCommand command;
};

inline constexpr std::array<NamedEditCommand, 8> kEditCommands{{
    {"undo", EditCommand::kUndo},
    {"redo", EditCommand::kRedo},
    {"cut", EditCommand::kCut},
    {"copy", EditCommand::kCopy},
    {"paste", EditCommand::kPaste},
    {"paste-and-match-style", EditCommand::kPasteAndMatchStyle},
    {"delete", EditCommand::kDelete},
    {"select-all", EditCommand::kSelectAll},
}};

// The command of |name|, or nothing for a name that is none.
inline std::optional<EditCommand> editCommandNamed(std::string_view name) {
  for (const NamedEditCommand& named : kEditCommands) {
    if (named.name == name)
      return named.command;
  }
  return std::nullopt;
}

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_EDITCOMMANDS_H_
